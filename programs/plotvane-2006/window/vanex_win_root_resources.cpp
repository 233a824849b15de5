/*
 * Builds the main window's fixed parts, the menu, four toolbars and two dialogs, and hands them to
 * the kit under their identifiers. The command number ties the parts together: the same number
 * stands in a menu item, in a toolbar's list and in the string table from which a button takes its
 * text. The menu and bars are built as data when they are registered, while the dialogs are
 * registered as functions that fill in a specification. Apart from these, the working folder is
 * saved as one line of a file in the settings folder, replaced as a whole or not at all.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_win_root.hpp"
#include "window/vanex_win_root_commands.hpp"

namespace vanex_win_root {

namespace K = vx::kit;
using Item = K::Menu_Item;

namespace {

// Only three members are set; the rest keep the defaults of the kit's item. Checkable items are
// those that can show a tick, such as the x-space units.
Item item(int command, std::string text, bool checkable = false) {
  Item it;
  it.command = command;
  it.text = std::move(text);
  it.checkable = checkable;
  return it;
}
// An item left at its defaults stands for a separator. It takes up a position in its parent like a
// real entry.
Item sep() { return Item{}; }
// An item with entries below it. It has a command number of its own, so the popup itself can carry
// a tick, as "Profile fitting" and "Peak detection" do.
Item popup(int command, std::string text, std::vector<Item> items, bool checkable = false) {
  Item it = item(command, std::move(text), checkable);
  it.items = std::move(items);
  return it;
}

// The popups sit at fixed places of their parents, separators counted: "Save Data as..." is the tenth entry of
// "&File", "Smoothing", "Profile fitting", "Peak detection" and "Background" the sixth, eighth, ninth and tenth of
// "&Calculations", "Save peaks" the ninth of "Peak detection", "Spectral Lines" the third of "&Tools".
K::Menu_Resource main_menu() {
  // Because popups are found by position, an entry or separator put in before one of them moves it
  // on by one, and the code that counts on the place must follow. The five recent-file entries do
  // not have consecutive numbers (40038, then 40067 to 40070), so an entry's command cannot be had
  // by adding its index to the first. An ampersand in a text marks the letter that opens the entry
  // from the keyboard.
  K::Menu_Resource m;
  m.items = {
      popup(40001, "&File",
            {item(40014, "Open Pattern file (*.dat)"), item(40016, "Open Rietveld/Profile file (*.prf)"),
             item(40015, "Open Buffer file (*.buf)"), item(40157, "Open Raw Data file (Veridlab: 7k5, h07)"),
             item(40212, "Open Numor File (Ostralab)"), item(40211, "Open Ostralab Instrument + Numors"),
             item(40210, "View Header Numor..."), sep(), item(40009, "Save Buffer file..."),
             popup(40214, "Save Data as...",
                   {item(40208, "Free Format File (.dat)"), item(40209, "XY / XYS Data File (.xys)")}),
             item(40044, "Save Graphic into file..."), sep(), item(40030, "Quick View PRF"),
             item(40169, "Plotvane 2D"), item(40179, "Plotvane Generic Graphs"), sep(), item(40122, "Print..."),
             item(40019, "Reset"), sep(), item(40038, "1. <Empty>"), item(40067, "2. <Empty>"),
             item(40068, "3. <Empty>"), item(40069, "4. <Empty>"), item(40070, "5. <Empty>"), sep(),
             item(40005, "E&xit")}),
      popup(40004, "&Plot",
            {item(40021, "Focus"), item(40111, "View target at centre", true), sep(), item(40027, "Graph 2D"),
             item(40028, "Graph 3D"), item(40031, "Graph 2D Contour"), item(40125, "Graph 3D Surface"),
             item(40022, "OpenGL 3D model")}),
      popup(40152, "Profiles",
            {item(40141, "Shift"), item(40149, "Offset/Align"), item(40124, "Scaling X"), item(40115, "Scaling Y"),
             item(40036, "Focus Profile"), item(40026, "Normalize(Monitor)"), sep(), item(40102, "Copy profile"),
             item(40023, "Show"), item(40025, "Sorting"), item(40037, "Delete")}),
      popup(40003, "&Options",
            {item(40110, "Select excluded regions"), item(40151, "Insert excluded regions"),
             item(40034, "Admin excluded regions"), sep(), item(40158, "Playing"), sep(),
             item(40033, "Preferences...")}),
      popup(40006, "&X space",
            {item(40042, "2theta", true), item(40043, "Time (TOF)", true), item(40017, "d-space", true),
             item(40089, "Q-space", true), item(40081, "s-space", true), sep(), item(40087, "Change wavelength"),
             item(40088, "Change ddt1/dtt2")}),
      popup(40007, "&Calculations",
            {item(40100, "Summation"), item(40101, "Difference"), item(40162, "Multiply Y / Shift X / Normalize"),
             item(40123, "Average"), item(40163, "Apply Eff. Corr."),
             popup(40035, "Smoothing", {item(40020, "Fourier filtering"), item(40090, "Polynomial filtering")}),
             sep(),
             popup(40024, "Profile fitting",
                   {item(40095, "Enable"), item(40099, "Disabled"), item(40194, "Auto detection", true),
                    item(40146, "Clear all"), item(40150, "Start/Repeat Refinement"), item(40225, "Edit PIK-file"),
                    item(40224, "Load PIK/NEW file")},
                   true),
             popup(40091, "Peak detection",
                   {item(40096, "Enable"), item(40097, "Disabled"), item(40092, "Auto detection"),
                    item(40180, "Satellites detection"), item(40147, "Clear all"), item(40093, "Insert peak"),
                    item(40094, "Delete peak"), sep(),
                    popup(40008, "Save peaks",
                          {item(40010, "Free Format"), item(40098, "Dicvol Format"), item(40160, "Ito Format"),
                           item(40177, "Vecscan Format"), item(40191, "Treor Format")})},
                   true),
             popup(40120, "Background",
                   {item(40138, "Enable"), item(40139, "Disabled"), item(40159, "Auto detection"),
                    item(40148, "Clear all"), item(40144, "Insert point"), item(40145, "Delete point"),
                    item(40002, "Save background")},
                   true)}),
      popup(40011, "&Ext. Applications",
            {item(40128, "Open Cmd window"), item(40132, "Explorer"), item(40107, "Text editor"), sep(),
             item(40213, "Prepare a QVL file for Pairgen"), sep(), item(40135, "Run Vardex"),
             item(40117, "Run Ctlpad"), item(40129, "Run GDistangle"), item(40142, "Run Modefind"),
             item(40134, "Run Densovue"), item(40108, "Run Strucvue"), sep(), item(40188, "Run Dicvol"),
             item(40192, "Run Ito"), item(40178, "Run Vecscan"), item(40193, "Run Treor"), sep(),
             item(40197, "Run Runpull"), item(40207, "Run Pairgen")}),
      popup(40012, "&Tools",
            {item(40154, "HKL Gen"), item(40140, "Crystalographic Calc"),
             popup(40215, "Spectral Lines",
                   {item(40220, "Enable"), item(40221, "Disabled"), sep(), item(40216, "K-alpha1", true),
                    item(40217, "K-alpha2", true), item(40218, "K-beta", true), item(40219, "L-alpha1 (W)", true),
                    sep(), item(40222, "Settings")},
                   true)}),
      popup(40013, "&Help",
            {popup(40075, "User's guides",
                   {item(40082, "Vardex user's guide (ASCII)"),
                    popup(40083, "Vardex Manual", {item(40085, "PDF file"), item(40084, "HTML format")}),
                    item(40086, "Strucvue user's guide")}),
             item(40076, "Plotvane-2006 news?"),
             popup(40077, "Vardex news?", {item(40121, "VXnews Text Editor"), item(40156, "VXnews HTML")}), sep(),
             item(40130, "Plotvane-2006/Vardex Web Site"), item(40080, "Download Plotvane-2006"),
             item(40079, "Download Vardex Viduv"), sep(), item(40018, "About")}),
  };
  // The whole menu goes back by value; the registered copy does not depend on anything kept here.
  return m;
}

// The texts of the commands, built on the first call. The map is allocated and deliberately not
// destroyed, so a reference to it stays good even while other static objects are being taken down
// at exit. It holds toolbar commands for the most part and is not a full list of the menu: a
// command may be in one and not in the other.
const std::map<int, std::string>& string_table() {
  static const std::map<int, std::string>& t = *new std::map<int, std::string>{
      {40005, "Exit Program"},
      {40014, "Open Data File"},
      {40016, "Select a PRF file"},
      {40019, "Reset program"},
      {40021, "Focus option"},
      {40027, "Graphic 2D"},
      {40028, "Graphic 3D"},
      {40031, "Graphic 2D contour"},
      {40044, "Save Plot to File"},
      {40095, "Profile fitting enabled"},
      {40096, "Peak detection enabled"},
      {40097, "Peak detection disabled"},
      {40099, "Profile fitting disabled"},
      {40104, "Edit a PCR file"},
      {40105, "Shift all profiles graphically"},
      {40106, "Left"},
      {40108, "Run Strucvue"},
      {40109, "Right"},
      {40110, "Set a excluded region"},
      {40116, "All right"},
      {40117, "Launch PCR editor"},
      {40118, "Go Up"},
      {40119, "Go Down"},
      {40122, "Print Plot"},
      {40125, "Graphic 3D Surface"},
      {40128, "Open a console window"},
      // The single profile's bar holds this button where the bar of several profiles holds the CIF viewer's (40153).
      {40112, "View CIF file"},
      {40113, "End graphical shift"},
      {40129, "Run Distangle"},
      {40130, "Go Plotvane-2006 home page"},
      {40132, "Windows explorer"},
      {40133, "All left"},
      {40134, "Run Densovue"},
      {40135, "Run Vardex"},
      {40136, "Contract graph"},
      {40137, "Expand graph"},
      {40138, "Background detection enabled"},
      {40139, "Background detection disabled"},
      {40142, "Run  Modefind"},
      {40143, "Run Crystallographic Calculator"},
      {40153, "View CIF file"},
      {40155, "View result of sequential refinements"},
      {40161, "Run Vardex sequential refinement"},
      {40188, "Run DicVol"},
  };
  return t;
}

// Buttons appear in the order of the list, and a 0 in it makes a separator. The texts are looked
// up here, once, when the bar is built.
K::Toolbar_Resource toolbar(const std::vector<int>& commands) {
  K::Toolbar_Resource t;
  t.icon_size = 16;
  // A mode's bar is wider than the window at the width it opens with: its last buttons go on in a second row, with
  // the view bar beside them, rather than behind an overflow chevron.
  t.wrap = true;
  // A separator gets an empty text without a look-up. A command that is not in the table still
  // gets its button, only with an empty text.
  for (int c : commands) t.buttons.push_back(K::Toolbar_Button{c, "", c == 0 ? std::string() : Command_String(c)});
  return t;
}

// Close is the default button, so the Enter key closes the box and cannot clear the text by
// accident.
void build_clipboard(K::Dialog_Spec& d) {
  d.caption = "Plotvane ClipBoard";
  d.add(Field_Clipboard_Text, K::Field_Kind::MultiText);
  d.add(Button_Clipboard_Clear, K::Field_Kind::PushButton, "Clear");
  d.add(Button_Clipboard_Close, K::Field_Kind::PushButton, "Close");
  d.default_button = Button_Clipboard_Close;
}

// The icon, name and version fields are added without content; only the two lines with literal
// numbers and the button have their text from here. The button uses IDOK both as its identifier
// and as its answer.
void build_about(K::Dialog_Spec& d) {
  d.caption = "About";
  d.add(Field_About_Icon, K::Field_Kind::Image);
  d.add(Field_About_Name, K::Field_Kind::Label);
  d.add(Field_About_Version, K::Field_Kind::Label);
  d.add(1232, K::Field_Kind::Label, "A graphic tool of the Vardex Viduv suite for powder diffraction profiles");
  d.add(1233, K::Field_Kind::Label, "Written in C++20 with Qt 6 by the Vardex Viduv developers");
  d.add(K::IDOK, K::Field_Kind::PushButton, "OK").answer = K::IDOK;
  d.default_button = K::IDOK;
}

}  // namespace

// The empty string for a number without an entry, for example 40022 or 40140, which stand in
// toolbars but not in the table. The look-up does not add anything to the table.
std::string Command_String(int command) {
  const auto it = string_table().find(command);
  return it == string_table().end() ? std::string() : it->second;
}

// Registers the profile dialogs first, then the menu, the bars for the start, for one profile and
// for several, the view bar, and this module's own two dialogs. The three mode bars repeat their
// common buttons in full, so a button meant for all modes has to be put into each list.
void Register_Main_Window_Resources() {
  vanex_dialogs::Register_Profile_Dialogs();
  K::WMenuRegister(Main_Menu, main_menu());
  constexpr int S = 0;  // a separator
  // The bar without a mode: files, printing, outside programs, reset and exit, but no button that
  // works on a plot.
  K::WToolbarRegister(Toolbar_Start,
                      toolbar({40014, 40044, S, 40122, S, 40104, 40117, 40129, 40134, 40142, 40135, 40016, 40108,
                               40112, 40161, 40155, S, 40188, S, 40140, 40128, 40132, 40107, S, 40130, S, 40019, S,
                               40005}));
  // Adds to the start bar the enable and disable pairs for fitting (40095, 40099), peaks (40096,
  // 40097) and background (40138, 40139), and the excluded region.
  K::WToolbarRegister(Toolbar_Single,
                      toolbar({40014, 40044, S, 40122, S, 40095, 40099, S, 40096, 40097, S, 40138, 40139, S, 40110,
                               S, 40104, 40117, 40129, 40134, 40142, 40135, 40016, 40108, 40112, 40161, 40155, S,
                               40188, S, 40140, 40128, 40132, 40107, S, 40130, S, 40019, S, 40005}));
  // Offers the kinds of graph instead of those pairs. Two buttons differ in number from the other
  // bars: 40153 stands where they have 40112, and 40143 where they have 40140, so a handler or
  // state change for one must consider the other.
  K::WToolbarRegister(Toolbar_Multi,
                      toolbar({40014, 40044, S, 40122, S, 40027, 40031, 40028, 40125, 40022, S, 40110, S, 40104,
                               40117, 40129, 40134, 40142, 40135, 40016, 40108, 40153, 40161, 40155, S, 40188, S,
                               40143, 40128, 40132, 40107, S, 40130, S, 40019, S, 40005}));
  // Moves left and right, up and down, contracts and expands, ends or starts the graphical shift
  // of the profiles, and sets the focus. It has no file or program buttons, as it is shown beside
  // a mode's bar.
  K::WToolbarRegister(Toolbar_View, toolbar({40133, 40106, 40109, 40116, S, 40118, 40119, S, 40136, 40137, S, 40113,
                                             40105, S, 40021}));
  K::WDialogRegister(Dialog_Clipboard, build_clipboard);
  K::WDialogRegister(Dialog_About, build_about);
}

void Set_Resource_States() {
  // The calculator has no action: its item is greyed in the resource.
  K::WMenuSetState(Cmd_Crystallographic_Calc, K::ItemEnabled, 0);
}

// Blank when there is no settings folder, which a caller must take as nowhere to read or write.
// With the folder "/a/b" and the separator "/" the result is "/a/b/plotvane.dir".
std::string Folder_File_Path() {
  const std::string folder = vanex_configuration::Settings_Folder();
  if (folder.empty()) return "";
  return folder + vanex_shared_state::State().PathSep + "plotvane.dir";
}

// True only if the line was written in full, the file closed without error and the rename done.
// After any failure the earlier file, if there was one, still holds its old line.
bool Save_Working_Folder(std::string_view folder) {
  const std::string path = Folder_File_Path();
  // The path is tested first, so no folder is made when there is none to name. The folder must
  // exist before the next step, since mkstemp creates a file but not its directory.
  if (path.empty() || !vanex_configuration::Make_Settings_Folder()) return false;
  // A work file renamed over the old one: a failed write never leaves half a line to start in.
  std::string work = path + ".XXXXXX";
  // Replaces the six X in work by a unique ending, so from here on work names the real file. It
  // lies in the same folder as the target because a rename cannot cross file systems. Two running
  // programs get different work files and do not write into each other's.
  const int fd = ::mkstemp(work.data());
  // Nothing was created in this case, so there is nothing to remove.
  if (fd < 0) return false;
  std::string line = vx::rt::trim(folder);
  line += '\n';
  // A short write counts as a failure and is not continued: for "/data" and its newline 6 bytes
  // are expected, and a result of 4 or of -1 gives false. The size is cast to the signed type so
  // that -1 is compared as a negative number.
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // The close stands on the left of the and, so the descriptor is released even when the write has
  // failed. Its result counts too, because some file systems report a write error only at this
  // point.
  ok = (::close(fd) == 0) && ok;
  // Renamed only after a good write and close. POSIX replaces the target in one step, so a reader
  // sees either the old line or the new one.
  if (ok) ok = std::rename(work.c_str(), path.c_str()) == 0;
  // Without this each failed attempt would leave another file with a random ending in the settings
  // folder. After a successful rename the work name no longer exists and must not be removed.
  if (!ok) ::unlink(work.c_str());
  return ok;
}

}  // namespace vanex_win_root
