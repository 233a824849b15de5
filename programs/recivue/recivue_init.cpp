// The viewer's reset to the no-file state and its start-up frame: the settings file and the command line.
#include "recivue_init.hpp"

#include <string>

#include "Staged_Output.hpp"
#include "core/recivue_proc.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace RCVU_INIT {

namespace P = RCVU_PARAM;

// Resets the data first and then the view state. The contour window's handle, the folders and the
// system tag are left alone, as they belong to the session and not to a file.
void INIT_GLOBAL_PARAMETERS() {
  Reset_Data();
  const vx::rt::M3<float> identity{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  P::V().Zoom_3D = 1.0f;
  P::V().Plane_Vec.fill(0.0f);
  // With both modes off, the mouse handlers ignore presses and moves in the main window.
  P::V().Mode_2D = false;
  P::V().Mode_3D = false;
  P::V().ED_Dialog_Open = false;
  P::V().RecCell_Dialog_Open = false;
  P::V().Show_Absences = false;
  P::V().Show_Obs = false;
  P::V().Plot_Cell.fill(false);
  P::V().Mouse_Down = false;
  P::V().Rot_XY_Mode = false;
  P::V().Rot_Z_Mode = false;
  P::V().Shift_Mode = false;
  P::V().Zoom_Mode = false;
  P::V().Plot_RecCell = false;
  P::V().Move_Cell.fill(true);
  // Colours are packed as r + 256 g + 65536 b: this red is 255, and the magenta of the absences
  // 16711935.
  P::V().Grid_Colour = P::Packed_Colour(255, 0, 0);
  P::V().Node_Colour = P::Packed_Colour(255, 255, 255);
  P::V().Absence_Colour = P::Packed_Colour(255, 0, 255);
  // Modes 1 to 3 make the node search replace one index by the shown layer's; 0 leaves the indices
  // as listed.
  P::V().View_Mode = 0;
  P::V().Shift_X = 0.0f;
  P::V().Shift_Y = 0.0f;
  // Not zero, because a shift drag divides the pointer's movement by the scale.
  P::V().Scale = 1.0f;
  P::V().Rot_Mat = identity;
  P::V().Cell_Rot = identity;
  P::V().Show_Res_Circles = false;
  P::V().NRes_Circles = 0;
  for (int i = 1; i <= P::Max_Res_Circles; ++i) P::V().Res_Circle(i) = {P::Default_Res_Colour(i), -1.0f};
  P::V().Int_Colour = P::Default_Int_Colour;
  P::V().Int_Kind = 0;
  // The middle of the range 0 to 45 that dragging in the contour window keeps to.
  P::V().Surf_Elev = 22.5f;
  P::V().Surf_Azim = 0.0f;
  // The bitmap's handle is only forgotten: File > Close has released the bitmap before.
  P::V().Bitmap_3D = 0;
  P::V().Axis_Colour = P::Default_Axis_Colour;
}

namespace {

// The settings file's place, or blank when there is none to use: on Unix without HOME the file would land in a
// folder at the root, so no settings are kept at all.
std::string settings_path(bool make_folder) {
  // The separator and the system tag must be set before this is called; LOAD_SETTINGS_RCVU sets
  // both.
  const std::string sep = P::V().Dir_Sep.trimmed();
  if (vx::rt::same(P::V().OS_Tag, "WIND")) {
    const std::string dir = vx::rt::trim(vx::rt::adjustl(std::string(P::V().Viduv_Dir.trimmed())));
    // Without a folder the bare name is used, which is then looked up in the working folder of the
    // moment.
    return dir.empty() ? std::string("rcvu.set") : dir + sep + "rcvu.set";
  }
  std::string home(512, ' ');
  vx::kit::IOsVariable("HOME", home);
  home = vx::rt::trim(vx::rt::adjustl(home));
  if (home.empty()) return "";
  const std::string folder = home + sep + ".vxsu";
  // The folder is made only when saving; loading asks for the path without touching the disk. With
  // HOME at /home/user the file is /home/user/.vxsu/rcvu.set.
  if (make_folder && !vx::kit::IOsDirExists(folder)) vx::kit::IOsDirMake(folder);
  return folder + sep + "rcvu.set";
}

// The kit fills a blank-padded buffer of 512 characters, so the padding is cut off before the name
// is joined to anything.
std::string current_folder() {
  std::string dir(512, ' ');
  vx::kit::IOsDirName(dir);
  return vx::rt::trim(dir);
}

// A folder change to a folder that is not there changes nothing.
void change_folder(const std::string& dir) {
  if (!dir.empty() && vx::kit::IOsDirExists(dir)) vx::kit::IOsDirChange(dir);
}

}  // namespace

// Gathers the environment and then reads the settings. The first three values must be in place
// before settings_path, which builds its result from them.
void LOAD_SETTINGS_RCVU() {
  std::string value(150, ' ');
  vx::kit::IOsVariable("VARDEX", value);
  P::V().Viduv_Dir = value;
  P::V().OS_Tag = vx::kit::WInfoOpSystem(1) == vx::kit::OsWindows ? "WIND" : "UNIX";
  P::V().Dir_Sep = std::string(1, vx::kit::IOsSeparator());
  const std::string path = settings_path(false);
  // Taken before the settings are read, and before the early return, because SAVE_SETTINGS_RCVU
  // goes back to this folder even when there is no settings file.
  P::V().Start_Dir = current_folder();
  if (path.empty()) return;
  Read_Settings_File(path);
}

// Records the working folder, writes the file and returns to the start folder. The result is false
// only when a write was tried and failed; having no place for the file counts as success.
bool SAVE_SETTINGS_RCVU() {
  const std::string path = settings_path(true);
  // Must come before the change back to the start folder, or that folder would be recorded in
  // place of the last one worked in.
  RCVU_PROC::Set_Last_Folder(current_folder());
  bool written = true;
  if (!path.empty()) {
    // The old file stays whole until the new one is complete: written under a work name beside it, then renamed.
    const vx::rt::IoStatus st = Staged_Output::Write_Lines(
        path, {"! Last Working Directory ", std::string("  LastDirectory = ").append(P::Last_Dir.trimmed()), "   "});
    written = st.ok();
    if (!written) vx::rt::write_line(6, std::string(" => WARNING: settings file not written: ").append(path));
  }
  // Done whether or not the file was written; a start folder that has since disappeared leaves the
  // working folder as it is.
  change_folder(vx::rt::trim(P::V().Start_Dir.trimmed()));
  return written;
}

// Splits the first argument into folder and file, moves to the folder and returns the file's name,
// or blank without an argument. For data/a.qvl with separator / the last separator is at position
// 5, so the folder is data and the result a.qvl.
std::string LINE_ARGUMENTS() {
  if (vx::rt::command_argument_count() < 1) return "";
  // A name longer than 512 characters is cut to that length.
  const std::string arg = vx::rt::trim(vx::rt::fit(vx::rt::get_command_argument(1), 512));
  const int last = vx::rt::index(arg, P::V().Dir_Sep.trimmed(), true);
  // Position 0 means no separator, and 1 a name directly under the root; neither has a folder part
  // to change to, so the name goes back whole.
  if (last <= 1) return arg;
  const std::string folder = vx::rt::trim(arg.substr(0, static_cast<std::size_t>(last - 1)));
  // A folder that is not there leaves the working folder, and the whole name is what the message names.
  if (folder.empty() || !vx::kit::IOsDirExists(folder)) return arg;
  change_folder(folder);
  // The rest names the file, opened by its bare name as File > Open opens the one it was given.
  return arg.substr(static_cast<std::size_t>(last));
}

// ---- main window, status bar, file choice, About ----

std::string Cell_Statusbar_Text(const ORVL_Cell_Metrics::Cell_Type& cell) {
  // Three fields of 12 and three of 8 make 60 characters, within the 80 kept. A value that fills
  // less than its field keeps its leading blanks, so the columns stay in step.
  const std::string t = vx::rt::sformat("(3f12.4,3f8.2)", cell.Lengths(1), cell.Lengths(2), cell.Lengths(3),
                                        cell.Angles(1), cell.Angles(2), cell.Angles(3));
  return vx::rt::trim(vx::rt::fit(t, 80));
}

// The Hermann-Mauguin symbol is preferred, then the Hall symbol; a group with neither is shown as
// Unknown, so the field is never blank.
std::string Spgr_Statusbar_Text(const ORVL_Crystallographic_Symmetry::Space_Group& group) {
  const std::string hm = vx::rt::trim(vx::rt::adjustl(group.HM_Symbol.trimmed()));
  if (!hm.empty()) return hm;
  const std::string hall = vx::rt::trim(vx::rt::adjustl(group.Hall_Symbol.trimmed()));
  return hall.empty() ? std::string("Unknown") : hall;
}

// Each index is stripped of its padding and two blanks set them apart: 1, -2 and 10 give "1  -2
// 10".
std::string HKL_Statusbar_Text(const vx::rt::V3<int>& h) {
  std::string t;
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) t.append("  ");
    t.append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i5)", h(i)))));
  }
  return t;
}

void CREATE_STATUSBAR() {
  // The bar belongs to the main window, number 0. The writers below select it too, since another
  // window may be current when they are called, and it stays selected afterwards.
  vx::kit::WindowSelect(0);
  // The kit takes the widths as weights of the bar's width: the proportions stay those of the table at every
  // window size. The style codes (sunken parts for the values) have no counterpart in the kit.
  // The labels' and the cell's shares hold their texts from the narrowest window the program opens (819 pixels, on
  // a screen of 1024), the group's a long extended symbol and the indices' three figures each from 1024 pixels on.
  vx::kit::WindowStatusBarParts(7, {1150, 3700, 920, 900, 340, 650, 150});
  // Odd parts 1, 3 and 5 hold the fixed labels, and the even parts after them the values set by
  // the three writers below; part 7 gets no text here. The weights add up to 7810, so the cell's
  // 3700 is about 388 of 819 pixels.
  vx::kit::WindowOutStatusBar(1, "Cell Parameters:");
  vx::kit::WindowOutStatusBar(3, "Space group:");
  vx::kit::WindowOutStatusBar(5, "HKL:");
}

void WRITE_CELL_STATUSBAR(const ORVL_Cell_Metrics::Cell_Type& cell) {
  vx::kit::WindowSelect(0);
  vx::kit::WindowOutStatusBar(2, Cell_Statusbar_Text(cell));
}

void WRITE_SPGR_STATUSBAR(const ORVL_Crystallographic_Symmetry::Space_Group& group) {
  vx::kit::WindowSelect(0);
  vx::kit::WindowOutStatusBar(4, Spgr_Statusbar_Text(group));
}

// The mouse handler calls this only when the pointer is on a node, so the last indices stay on
// show after it moves off.
void WRITE_HKL_STATUSBAR(const vx::rt::V3<int>& h) {
  vx::kit::WindowSelect(0);
  vx::kit::WindowOutStatusBar(6, HKL_Statusbar_Text(h));
}

// Sends the failure messages of RCVU_PROC to an error box. The boxes come from the kit, so
// MAIN_WINDOW installs this after WInitialise.
void Show_Failures_In_Boxes() {
  RCVU_PROC::Set_Failure_Sink([](std::string_view message) { ORVL_GUI_Messages::Show_Error_Message(message); });
}

// The order matters: the kit is initialised first, the menus and toolbars are registered before
// the window and toolbar calls name them by id, and the status bar needs the open window.
void MAIN_WINDOW() {
  vx::kit::WInitialise();
  Show_Failures_In_Boxes();
  Register_Resources();
  // The two factors are shares of the screen: 0.8 of a width of 1024 is the 819 pixels the status
  // bar's widths are reckoned for.
  vx::kit::WindowOpen("Recivue Program", 0.8, 0.8, Main_Menu);
  vx::kit::WMenuToolbar(Main_Toolbar, 1);
  // Colours are passed packed (r + 256 g + 65536 b) everywhere: the kit has no palette model to switch from.
  CREATE_STATUSBAR();
  // Handles of an open contour window start at 1, so with -1 no mouse message is taken as coming
  // from it.
  P::V().Contour_Handle = -1;
}

// Lets the user choose a file and leaves its bare name as the input file. The name is emptied
// before the exit button is tested, so a cancelled choice leaves it blank and not at the previous
// file.
void SELECT_FILE() {
  // The string both proposes the folder and pattern and receives the choice, so it is padded to
  // 512 characters.
  std::string file = vx::rt::fit(current_folder() + P::V().Dir_Sep.trimmed() + "*.qvl", 512);
  vx::kit::WSelectFile("Recivue File|*.qvl|", vx::kit::DirChange, file, "Recivue Files");
  RCVU_PROC::Set_Input_File("");
  if (vx::kit::WInfoDialog(vx::kit::ExitButtonCommon) != 1) return;
  const std::string chosen = vx::rt::trim(file);
  const int last = vx::rt::index(chosen, P::V().Dir_Sep.trimmed(), true);
  // The folder part can be dropped because DirChange makes the kit move to the chosen file's
  // folder. From /data/a.qvl the name kept is a.qvl; a name without a separator is kept whole.
  RCVU_PROC::Set_Input_File(last > 0 ? chosen.substr(static_cast<std::size_t>(last)) : chosen);
}

// The texts go in after loading, since the registered labels are empty, and before the modal show,
// which returns only when the box is closed; the dialog can then be unloaded.
void ABOUT() {
  vx::kit::WDialogLoad(About_Dialog);
  vx::kit::WDialogPutString(1180, P::Version);
  vx::kit::WDialogPutString(1181, vx::rt::trim(P::Version_Date));
  vx::kit::WDialogPutString(1179, P::Credit_Line);
  vx::kit::WDialogShow(-1, -1, 0, vx::kit::DialogModal);
  vx::kit::WDialogUnload(About_Dialog);
}

// Describes the menus, toolbars and the About box to the kit under their ids. Nothing is shown
// here; MAIN_WINDOW and ABOUT use the ids later.
void Register_Resources() {
  using vx::kit::Menu_Item;
  Menu_Item file{0, "&File", {}, false, ""};
  // An entry with id 0 carries no command: with a text it heads a submenu, and with an empty one
  // it separates groups. The same holds for the menus below.
  file.items = {{Cmd_Open, "Open", {}, false, "Ctrl+O"},
                {Cmd_Edit_Input, "Edit input QVL file", {}, false, ""},
                {Cmd_Editor_File, "Open a file in editor", {}, false, ""},
                {Cmd_Close, "Close", {}, false, ""},
                {0, "", {}, false, ""},
                {Cmd_Print, "Print", {}, false, ""},
                {0, "Export Plot", {{Cmd_Export_PS, "PostScript File", {}, false, ""},
                                    {Cmd_Export_EMF, "Scalable Vector Graphics (SVG) File", {}, false, ""}}, false, ""},
                {0, "", {}, false, ""},
                {Cmd_Exit, "Exit", {}, false, ""}};
  Menu_Item view{0, "&View", {}, false, ""};
  view.items = {{0, "Direction", {{Cmd_View_A, "a*", {}, true, ""},
                                  {Cmd_View_B, "b*", {}, true, ""},
                                  {Cmd_View_C, "c*", {}, true, ""}}, false, ""},
                {0, "", {}, false, ""},
                {0, "Intensities", {{Cmd_I_Obs, "I_Obs", {}, true, ""},
                                    {Cmd_I_Calc, "I_Calc", {}, true, ""},
                                    {Cmd_I_Diff, "( I_Obs - I_Calc)", {}, true, ""}}, false, ""},
                {0, "", {}, false, ""},
                {Cmd_List_Reflections, "List Reflections", {}, false, ""}};
  Menu_Item settings{0, "&Settings", {}, false, ""};
  settings.items = {{Cmd_Res_Circles, "Resolucion circles", {}, false, ""},
                    {Cmd_Unit_Cells, "Change Unit Cells", {}, false, ""},
                    {Cmd_Dynamic_Cell, "Dynamic Change of Unit Cell", {}, false, ""},
                    {Cmd_Space_Group, "Change Space Group", {}, false, ""},
                    {Cmd_Dmin, "Change d_min", {}, false, ""},
                    {Cmd_XYZ_Limits, "Setting Limits in XYZ", {}, false, ""},
                    {Cmd_ED_Angles, "Change ED-planes angles", {}, false, ""}};
  Menu_Item calculations{0, "&Calculations", {}, false, ""};
  calculations.items = {{Cmd_Find_Cell, "Determine Unit Cell", {}, false, ""}};
  Menu_Item help{0, "&Help", {}, false, ""};
  help.items = {{Cmd_About, "About Recivue", {}, false, ""}, {Cmd_Help, "Recivue Help", {}, false, "F1"}};
  vx::kit::Menu_Resource m;
  m.items = {file, view, settings, calculations, help};
  // Help texts are given for these commands only; the others have none registered here.
  m.help = {{Cmd_Exit, "Exit of the Recivue Program"},
            {Cmd_Export_PS, "Export current plot to PostScript File"},
            {Cmd_Export_EMF, "Export current Plot to SVG file"},
            {Cmd_Print, "Print current plot"},
            {Cmd_Res_Circles, "Set resolution circles"}};
  vx::kit::WMenuRegister(Main_Menu, m);

  // Builds a toolbar from a list of commands. A 0 in the list is a gap between groups and gets no
  // tooltip.
  const auto bar = [](std::initializer_list<int> commands) {
    vx::kit::Toolbar_Resource t;
    t.icon_size = 16;
    for (const int c : commands) t.buttons.push_back({c, "", c == 0 ? std::string() : Tooltip(c)});
    return t;
  };
  // Buttons reuse the menu's ids where both offer a command, so Open has the same number from
  // either place.
  vx::kit::WToolbarRegister(Main_Toolbar, bar({Cmd_Open, Cmd_Close, 0, Cmd_Edit_Input, 0, Cmd_Print, 0,
                                               Cmd_View_2D, Cmd_View_3D, 0, Cmd_Help_Button, 0, Cmd_Exit}));
  // Commands shared by the 2-D and 3-D bars, such as Cmd_Show_Obs, keep one id and so one tooltip.
  vx::kit::WToolbarRegister(Toolbar_2D, bar({Cmd_View_A, Cmd_View_B, Cmd_View_C, 0, Cmd_View_User, 0, Cmd_Up,
                                             Cmd_Down, 0, Cmd_Res_Circles_On, 0, Cmd_Show_Obs, Cmd_Absences, 0,
                                             Cmd_Plot_Cell}));
  vx::kit::WToolbarRegister(Toolbar_3D, bar({Cmd_Show_Obs, Cmd_Plot_Cell, 0, Cmd_Rot_XY, Cmd_Rot_Z, 0, Cmd_Shift,
                                             Cmd_New_Centre, 0, Cmd_Zoom}));

  // The three labels without text are the ones ABOUT fills by number, so a change of id here must
  // be made there too.
  vx::kit::WDialogRegister(About_Dialog, [](vx::kit::Dialog_Spec& d) {
    d.id = About_Dialog;
    d.caption = "About...";
    d.add(1001, vx::kit::Field_Kind::Image);
    d.add(1215, vx::kit::Field_Kind::Label, "Recivue");
    d.add(1180, vx::kit::Field_Kind::Label);
    d.add(1181, vx::kit::Field_Kind::Label);
    d.add(1179, vx::kit::Field_Kind::Label);
  });
}

// Each command on the three toolbars has a case here. A button added without one would still be
// registered, but with a blank tooltip.
std::string Tooltip(int command) {
  switch (command) {
    case Cmd_Open: return "Open Data File";
    case Cmd_Close: return "Close Data File";
    case Cmd_View_B: return "View in b*";
    case Cmd_View_C: return "View in c*";
    case Cmd_View_User: return "View on User choice";
    case Cmd_Up: return "Up direction";
    case Cmd_Show_Obs: return "Observed reflections";
    case Cmd_Absences: return "Show the Systematic abscenses";
    case Cmd_Print: return "Print Plot";
    case Cmd_Help_Button: return "Help";
    case Cmd_Plot_Cell: return "Plot reciprocal cell";
    case Cmd_Down: return "Down direction";
    case Cmd_Res_Circles_On: return "Active the resolution circles";
    case Cmd_View_3D: return "3D Visualization";
    case Cmd_Exit: return "Exit of the Recivue Program";
    case Cmd_View_A: return "View in a*";
    case Cmd_Edit_Input: return "Edit input file";
    case Cmd_Rot_Z: return "Rotation on Z axis";
    case Cmd_View_2D: return "2D Visualization";
    case Cmd_Rot_XY: return "Rotation on X or Y axis";
    case Cmd_Zoom: return "Zoom";
    case Cmd_Shift: return "Traslation";
    case Cmd_New_Centre: return "Locate new center";
    default: return "";
  }
}

}  // namespace RCVU_INIT
