#include "Strucvue_Resources.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Numbers.hpp"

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

namespace {

// The pictures are drawn by the program in the kit's units, one unit a pixel with y upwards, so that no picture
// file has to travel with it.
constexpr int Navy = 0x800000, Red = 0x0000E0, Dark_Grey = 0x404040, Green = 0x008000, Blue = 0xC04020;
constexpr double Degrees = 3.14159265358979 / 180.0;

int start_picture(int width, int height) {
  int bitmap = 0;
  K::WBitmapCreate(bitmap, width, height);
  K::IGrSelect(K::TargetBitmap, bitmap);
  K::IGrUnits(0.0, 0.0, width, height);
  K::IGrBackground(0xFFFFFF);
  K::IGrAreaClear();
  return bitmap;
}

// The bitmap goes once its copy is on the field, and the kit's target with it: the main window is selected again.
void finish_picture(int dialog, int field, int bitmap) {
  K::WDialogSelect(dialog);
  K::WDialogPutImage(field, bitmap);
  K::WBitmapDestroy(bitmap);
}

void pen(int colour, int width) {
  K::IGrColourN(colour);
  K::IGrLineWidth(width);
  K::IGrFillPattern(K::FillOutline);
}

void disc(double x, double y, double r, int colour) {
  K::IGrColourN(colour);
  K::IGrFillPattern(K::FillSolid);
  K::IGrCircle(x, y, r);
}

// A curved band between two radii, counter-clockwise from one angle to the other (degrees), filled: a thick arc
// without the notches of short wide lines.
void band(double cx, double cy, double r_in, double r_out, double from, double to, int colour) {
  std::vector<double> x, y;
  const int steps = std::max(2, static_cast<int>((to - from) / 5.0));
  for (int k = 0; k <= steps; ++k) {
    const double t = (from + (to - from) * k / steps) * Degrees;
    x.push_back(cx + r_out * std::cos(t));
    y.push_back(cy + r_out * std::sin(t));
  }
  for (int k = steps; k >= 0; --k) {
    const double t = (from + (to - from) * k / steps) * Degrees;
    x.push_back(cx + r_in * std::cos(t));
    y.push_back(cy + r_in * std::sin(t));
  }
  K::IGrColourN(colour);
  K::IGrLineWidth(1);
  K::IGrFillPattern(K::FillSolid);
  K::IGrPolygonSimple(x, y, static_cast<int>(x.size()));
}

// A filled arrow head from the base's middle bx, by to the tip x, y.
void head_between(double bx, double by, double x, double y, int colour) {
  const double size = std::hypot(x - bx, y - by), ux = (x - bx) / size, uy = (y - by) / size, s = 0.5 * size;
  K::IGrColourN(colour);
  K::IGrLineWidth(1);
  K::IGrFillPattern(K::FillSolid);
  K::IGrTriangle(x, y, bx - s * uy, by + s * ux, bx + s * uy, by - s * ux);
}

// A filled arrow head along the angle (degrees) with its tip at x, y.
void head(double x, double y, double angle, double size, int colour) {
  head_between(x - size * std::cos(angle * Degrees), y - size * std::sin(angle * Degrees), x, y, colour);
}

// The head at the counter-clockwise end of an arc of radius r ending at the angle: its base on the arc's end, its tip
// on the circle a head's length further on.
void head_after(double cx, double cy, double r, double angle, double size, int colour) {
  const double from = angle * Degrees, to = from + size / r;
  head_between(cx + r * std::cos(from), cy + r * std::sin(from), cx + r * std::cos(to), cy + r * std::sin(to), colour);
}

// Turning: an arrow around a ball.
void turn_picture() {
  const int b = start_picture(32, 32);
  disc(16.0, 16.0, 4.5, Red);
  band(16.0, 16.0, 9.5, 12.5, 70.0, 320.0, Navy);
  head_after(16.0, 16.0, 11.0, 320.0, 9.0, Navy);
  finish_picture(Strucvue_Main::Main_Dialog, Strucvue_Main::Mouse_Turn, b);
}

// Zooming: a magnifying glass with a plus.
void zoom_picture() {
  const int b = start_picture(32, 32);
  pen(Dark_Grey, 5);
  K::IGrJoin(19.5, 12.5, 28.0, 4.0);
  pen(Navy, 3);
  K::IGrCircle(13.0, 19.0, 8.5);
  pen(Navy, 2);
  K::IGrJoin(9.0, 19.0, 17.0, 19.0);
  K::IGrJoin(13.0, 15.0, 13.0, 23.0);
  finish_picture(Strucvue_Main::Main_Dialog, Strucvue_Main::Mouse_Zoom, b);
}

// Shifting: a cross of four arrows.
void shift_picture() {
  const int b = start_picture(32, 32);
  pen(Navy, 3);
  K::IGrJoin(5.0, 16.0, 27.0, 16.0);
  K::IGrJoin(16.0, 5.0, 16.0, 27.0);
  head(31.0, 16.0, 0.0, 7.0, Navy);
  head(16.0, 31.0, 90.0, 7.0, Navy);
  head(1.0, 16.0, 180.0, 7.0, Navy);
  head(16.0, 1.0, 270.0, 7.0, Navy);
  finish_picture(Strucvue_Main::Main_Dialog, Strucvue_Main::Mouse_Shift, b);
}

// Centring: cross hairs on a ring around a dot.
void centre_picture() {
  const int b = start_picture(32, 32);
  pen(Navy, 2);
  K::IGrCircle(16.0, 16.0, 9.0);
  K::IGrJoin(2.0, 16.0, 11.0, 16.0);
  K::IGrJoin(21.0, 16.0, 30.0, 16.0);
  K::IGrJoin(16.0, 2.0, 16.0, 11.0);
  K::IGrJoin(16.0, 21.0, 16.0, 30.0);
  disc(16.0, 16.0, 3.0, Red);
  finish_picture(Strucvue_Main::Main_Dialog, Strucvue_Main::Pan_Reset_Button, b);
}

// Reading again and again: two arrows chasing each other round.
void reread_picture() {
  const int b = start_picture(24, 24);
  band(12.0, 12.0, 6.0, 8.5, 40.0, 125.0, Green);
  band(12.0, 12.0, 6.0, 8.5, 220.0, 305.0, Green);
  head_after(12.0, 12.0, 7.25, 125.0, 6.0, Green);
  head_after(12.0, 12.0, 7.25, 305.0, 6.0, Green);
  finish_picture(Strucvue_Main::Main_Dialog, Strucvue_Main::Continuous_Box, b);
}

// The credits: a body-centred cell in oblique view beside the program's name.
void about_picture() {
  constexpr int Width = 360, Height = 150;
  const int b = start_picture(Width, Height);
  const double x0 = 25.0, y0 = 20.0, side = 80.0, dx = 32.0, dy = 26.0;
  std::vector<std::pair<double, double>> corners;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) corners.emplace_back(x0 + side * i + dx * k, y0 + side * j + dy * k);
  const double cx = x0 + 0.5 * (side + dx), cy = y0 + 0.5 * (side + dy);
  pen(0xA0A0A0, 1);
  for (const auto& [x, y] : corners) K::IGrJoin(cx, cy, x, y);
  pen(Dark_Grey, 2);
  // Corner a and corner a | bit share an edge when bit is not set in a (bit 1 along x, 2 along y, 4 backwards).
  for (std::size_t a = 0; a < corners.size(); ++a) {
    for (std::size_t bit : {1u, 2u, 4u}) {
      if ((a & bit) != 0) continue;
      K::IGrJoin(corners[a].first, corners[a].second, corners[a | bit].first, corners[a | bit].second);
    }
  }
  for (const auto& [x, y] : corners) disc(x, y, 7.0, Blue);
  disc(cx, cy, 10.0, Red);
  K::IGrColourN(Navy);
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontSans, K::TextBold, 0.04, 0.16);
  K::WGrTextString(262.0, 85.0, "Strucvue");
  K::WGrTextFont(K::FontSans, 0, 0.025, 0.1);
  K::WGrTextString(262.0, 62.0, "Ver-2.0");
  K::WGrTextString(262.0, 38.0, "3-D structure viewer");
  K::IGrCharJustify("L");
  finish_picture(Strucvue_Main::About_Dialog, 1054, b);
}

}  // namespace

void put_dialog_pictures() {
  turn_picture();
  zoom_picture();
  shift_picture();
  centre_picture();
  reread_picture();
  about_picture();
  // What the drawing state was before: the rest of the program counts on it.
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrColourN(0);
  K::IGrLineWidth(1);
  K::IGrFillPattern(K::FillOutline);
  K::WGrTextFont(K::FontSans, 0, 0.0, 0.02);
  K::WDialogSelect(Strucvue_Main::Main_Dialog);
}

}  // namespace Strucvue_Resources
