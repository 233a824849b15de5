#include "Strucvue_Resources.hpp"

#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Main.hpp"

namespace Strucvue_Resources {

namespace K = vx::kit;
namespace M = Strucvue_Main;

namespace {

using K::Field_Kind;

// The tool tips of the toolbar buttons (the string table of the commands).
const char* tip(int command) {
  switch (command) {
    case 40101: return "Change cell color";
    case 40102: return "Display multiple cells";
    case 40103: return "Hide Cell";
    case 40104: return "Display single cell";
    case 40105: return "Display axes";
    case 40106: return "Hide atoms";
    case 40107: return "Hide axes";
    case 40108: return "Background color";
    case 40109: return "Hide bonds";
    case 40110: return "Display atoms";
    case 40111: return "Hide H atoms";
    case 40112: return "Display bonds";
    case 40113: return "Display moments";
    case 40114: return "Hide moments";
    case 40115: return "New File";
    case 40116: return "Display H atoms";
    case 40117: return "Open File";
    case 40118: return "Reload File";
    case 40119: return "Save File";
    case 40120: return "Save as ...";
    case 40121: return "Edit *.svz file";
    default: return "";
  }
}

K::Toolbar_Resource toolbar(const std::vector<int>& commands) {
  K::Toolbar_Resource t;
  t.icon_size = 16;
  for (int c : commands) t.buttons.push_back({c, "", c == 0 ? "" : tip(c)});
  return t;
}

void register_menu() {
  K::Menu_Resource m;
  K::Menu_Item file{0, "&File", {}, false, ""};
  file.items = {{M::Cmd_New, "&New", {}, false, ""},         {M::Cmd_Open, "&Open", {}, false, ""},
                {M::Cmd_Save, "&Save", {}, false, ""},       {M::Cmd_Save_As, "S&ave as", {}, false, ""},
                {M::Cmd_Close, "&Close", {}, false, ""},     {0, "", {}, false, ""},
                {M::Cmd_Export, "Export Graphics", {}, false, ""}, {0, "", {}, false, ""},
                {M::Cmd_Exit, "E&xit", {}, false, ""}};
  K::Menu_Item crystal{0, "&Crystal", {}, false, ""};
  crystal.items = {{M::Cmd_Symmetry, "Symmetry", {}, false, ""},
                   {M::Cmd_Lattice, "Lattice parameters", {}, false, ""},
                   {M::Cmd_Atoms, "Atoms", {}, false, ""},
                   {M::Cmd_Bonds, "Bonds", {}, false, ""},
                   {M::Cmd_Polyhedra, "Polyhedra", {}, false, ""}};
  K::Menu_Item magnetic{0, "&Magnetic", {}, false, ""};
  magnetic.items = {{M::Cmd_K_Vectors, "Lattice and K vectors", {}, false, ""},
                    {M::Cmd_Magnetic_Operators, "Magnetic Operators", {}, false, ""},
                    {M::Cmd_Magnetic_Atoms, "Magnetic atoms", {}, false, ""},
                    {M::Cmd_List_Moments, "List magnetic moments", {}, false, ""},
                    {M::Cmd_Moment, "Magnetic moment", {}, false, ""}};
  K::Menu_Item view{0, "&View", {}, false, ""};
  view.items = {{M::Cmd_Graphics, "Graphics", {}, false, ""},
                {M::Cmd_Lamp, "Lamp", {}, false, ""},
                {M::Cmd_Box, "Box limits", {}, false, ""},
                {M::Cmd_Axes, "Axes", {}, false, ""}};
  K::Menu_Item help{0, "&Help", {}, false, ""};
  help.items = {{M::Cmd_Manual, "Manual", {}, false, ""}, {M::Cmd_About, "&About", {}, false, ""}};
  m.items = {file, crystal, magnetic, view, help};
  K::WMenuRegister(Main_Menu, m);
  K::WToolbarRegister(Display_Toolbar, toolbar({40108, 0, 40103, 40104, 40102, 40101, 0, 40107, 40105, 0, 40106,
                                                40110, 40116, 40111, 0, 40109, 40112, 0, 40114, 40113}));
  K::WToolbarRegister(File_Toolbar, toolbar({40115, 40117, 40118, 40119, 40120, 40121}));
}

}  // namespace

void register_resources() {
  register_menu();
  Strucvue_Dialogs::register_dialogs();
  Strucvue_Atom_Bond_Dialogs::register_dialogs();
  Strucvue_Magnetic_Dialogs::register_dialogs();
}

void draw_splash_picture() {
  K::WDialogSelect(M::Splash_Dialog);
  K::IGrSelect(K::TargetField, M::Splash_Picture);
  if (K::Err_Kit) return;
  K::IGrBackground(0x803010);
  K::IGrAreaClear();
  K::IGrColourN(0xFFFFFF);
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontSans, K::TextBold, 0.06, 0.1);
  K::WGrTextString(0.5, 0.55, "Strucvue");
  K::WGrTextFont(K::FontSans, 0, 0.03, 0.05);
  K::WGrTextString(0.5, 0.4, "Ver-2.0");
  K::IGrBackground(0xFFFFFF);
}

}  // namespace Strucvue_Resources
