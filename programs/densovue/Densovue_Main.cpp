// The viewer runs everything from one message loop: each command finishes (a run of fourier included, during which
// the kit keeps the windows painted) before the next message is taken.
#include "Densovue_Main.hpp"

#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit_start.hpp"
#include "rt/clock.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "Densovue_Dialogs.hpp"
#include "Densovue_Files.hpp"
#include "Densovue_Input_File.hpp"
#include "Densovue_Level_Styles.hpp"
#include "Densovue_Map.hpp"
#include "Densovue_Plot_Window.hpp"
#include "Densovue_Settings.hpp"
#include "core/Densovue_State.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Main {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace D = Densovue_Dialogs;
namespace F = Densovue_Files;
namespace P = Densovue_Plot_Window;
namespace ST = Densovue_Settings;

namespace {

// Builds the menu bar and the toolbar as plain data and registers them under Main_Menu and
// Main_Toolbar. open_main_window passes those same identifiers to the kit, so this has to run
// before the window is opened. The toolbar buttons carry the menu's own command numbers, so one
// case in Handle_Message covers both.
void register_menu() {
  K::Menu_Item file{Menu_File, "&File", {}, false, ""};
  file.items = {{Cmd_New, "&New", {}, false, ""},
                {Cmd_Open, "&Open", {}, false, ""},
                {Cmd_Save, "&Save", {}, false, ""},
                {0, "", {}, false, ""},
                {Cmd_Print_File, "Print &File", {}, false, ""},
                {0, "", {}, false, ""},
                {Cmd_Exit, "E&xit", {}, false, ""}};
  K::Menu_Item edit{Menu_Edit, "&Edit", {}, false, ""};
  edit.items = {{Cmd_Edit_Title, "&Title", {}, false, ""},
                {Cmd_Edit_Files, "Data Files", {}, false, ""},
                {Cmd_Edit_Cell, "&Cell Parameters", {}, false, ""},
                {Cmd_Edit_Space_Group, "&Space Group", {}, false, ""},
                {Cmd_Edit_Atoms, "&Atoms", {}, false, ""},
                {Cmd_Edit_List, "&List Informations", {}, false, ""},
                {Cmd_Edit_Procedure, "&Fourier Procedure", {}, false, ""},
                {Cmd_Edit_Reflections, "&Reflections", {}, false, ""},
                {Cmd_Edit_Peaks, "Scan &Peaks", {}, false, ""}};
  K::Menu_Item calculations{Menu_Calculations, "&Calculations", {}, false, ""};
  calculations.items = {{Cmd_Fourier_Program, "Fourier Program", {}, false, ""},
                        {Cmd_Output_Fourier, "Output Fourier", {}, false, ""}};
  K::Menu_Item help{Menu_Help, "&Help", {}, false, ""};
  help.items = {{Cmd_Help, "H&elp", {}, false, ""}, {Cmd_About, "&About...", {}, false, ""}};
  K::Menu_Resource m;
  // Plot and Quit sit on the bar itself with no items below them, so they are commands like the
  // entries of the menus. Quit here and Exit in the File menu lead to the same exit_sequence.
  m.items = {file, edit, calculations, {Cmd_Plot, "&Plot", {}, false, ""}, help, {Cmd_Quit, "&Quit", {}, false, ""}};
  K::WMenuRegister(Main_Menu, m);

  K::Toolbar_Resource t;
  t.icon_size = 16;
  t.buttons = {{Cmd_New, "", "Interactive Input Data"},
               {Cmd_Open, "", "Open an Input Data File"},
               {Cmd_Save, "", "Save the Current Data in a File"},
               {0, "", ""},
               {Cmd_Fourier_Program, "", "Fourier Calculations"},
               {Cmd_Output_Fourier, "", "View the Fourier Calculations Output"},
               {0, "", ""},
               {Cmd_Plot, "", "Plot the Fourier Maps"},
               {0, "", ""},
               {Cmd_Help, "", "Help File"},
               {0, "", ""},
               {Cmd_Quit, "", "Exit of the Graphic Part"}};
  K::WToolbarRegister(Main_Toolbar, t);
}

// Follows a plot made from the message loop or at start-up; it draws only when os_tag is exactly
// "UNIX" and does nothing for other values.
void after_display(Densovue_Window::Session& session) {
  if (session.state.os_tag == "UNIX") draw_title_picture();
}

}  // namespace

std::string date_text(int day, int month, int year) {
  // Pads on the left with blanks and never cuts: 5, 3, 2024 gives "Date:  5- 3-2024". The size
  // test comes first because width - t.size() is unsigned and would wrap to a huge count for a
  // longer number.
  auto column = [](int value, size_t width) {
    std::string t = std::to_string(value);
    return t.size() >= width ? t : std::string(width - t.size(), ' ').append(t);
  };
  return "Date: " + column(day, 2) + "-" + column(month, 2) + "-" + column(year, 4);
}


void open_main_window(Densovue_Window::Session& session) {
  K::WInitialise();
  register_menu();
  F::register_dialogs();
  D::register_dialogs();
  ST::register_dialogs();
  K::WindowOpen(Main_Title, 0.8, 0.8, Main_Menu);
  K::WMenuToolbar(Main_Toolbar, 1);
  K::WindowStatusBarParts(3, {5000, 3000, 2000});
  // Nothing is loaded yet, so the commands that need instructions or a map start disabled; New and
  // Open stay available as the way in.
  for (int command : {Menu_Edit, Menu_Calculations, Cmd_Plot, Cmd_Save, Cmd_Fourier_Program, Cmd_Output_Fourier})
    K::WMenuSetState(command, K::ItemEnabled, 0);
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  K::WindowOutStatusBar(3, date_text(now.day, now.month, now.year));
  // The built-in colours and levels go in before the settings file is read, so whatever the file
  // sets replaces them. Loading first would let these defaults overwrite the user's values.
  Densovue_Level_Styles::apply_colour_set(session, 1);
  session.settings.colour_set = 1;
  // Each level takes its own consecutive colour index: level 0 gets First_Level_Index, level 1 the
  // next one, and so on.
  for (int k = 0; k < DS::Level_Count; ++k) session.settings.levels[static_cast<size_t>(k)] = {DS::First_Level_Index + k, 0, 1};
  ST::load_densovue_settings(session, "VARDEX");
  init_display_state(session);
}

bool exit_sequence(Densovue_Window::Session& session) {
  DS::Viewer_State& s = session.state;
  if (s.modified) {
    const int answer = ORVL_GUI_Messages::Ask_Save_Modifications();
    // 0 means stay, 1 means save first, and any other answer leaves without saving the
    // instructions.
    if (answer == 0) return false;
    if (answer == 1) {
      // A save that is cancelled or fails keeps the program, with its instructions, for the user's next step.
      s.error_flag = false;
      // The writer returns nothing, so its outcome can only be read from the state's flags.
      Densovue_Input_File::write_fourier_input(session);
      if (s.cancelled || s.error_flag) return false;
    }
  }
  // Reached only once the instructions are dealt with. Unlike the question above, this one cannot
  // stop the exit: any answer but 1 just skips the saving.
  if (session.state.settings_changed) {
    ORVL_GUI_Messages::Ask_Question("Do you want to save the present settings?");
    if (K::WInfoDialog(K::ExitButtonCommon) == 1) ST::save_densovue_settings(session, "DENSOVUE");
  }
  ST::load_last_directory(session, "write");
  // The hook runs while the main window is still open; nothing after this point can turn the exit
  // back.
  if (session.hooks.at_exit) session.hooks.at_exit();
  K::WindowClose();
  return true;
}

// Returns false only after exit_sequence has succeeded, which means the main window is already
// closed. Messages and commands not listed are ignored and the loop goes on.
bool Handle_Message(Densovue_Window::Session& session, int itype, const K::Win_Message& msg) {
  DS::Viewer_State& s = session.state;
  switch (itype) {
    case K::CommandRequested:
      switch (msg.value1) {
        case Cmd_New: F::new_fourier_input(session); break;
        case Cmd_Open:
          F::load_fourier_input(session);
          // Only input kinds 1 to 3 are plotted straight after opening; with another kind, or
          // after an error, the command ends with the load.
          if (!s.error_flag && s.input_kind >= 1 && s.input_kind <= 3) {
            P::plot_fourier_map(session);
            after_display(session);
          }
          break;
        case Cmd_Save: F::save_fourier_input(session); break;
        case Cmd_Print_File: F::print_fourier_file(); break;
        case Cmd_Exit:
        case Cmd_Quit:
          if (exit_sequence(session)) return false;
          break;
        case Cmd_Fourier_Program:
          // The flags tell of the last step; a run asked for anew starts clean, or one failed run (or one cancelled
          // dialog) would keep every later run from starting.
          s.error_flag = false;
          s.cancelled = false;
          F::run_fourier_program(session);
          // run_ok, not error_flag, decides whether there is a new map to read and plot.
          if (s.run_ok) {
            F::read_map_file(session);
            P::plot_fourier_map(session);
            after_display(session);
          }
          break;
        case Cmd_Output_Fourier: F::load_fourier_output(session); break;
        case Cmd_Plot:
          P::plot_fourier_map(session);
          after_display(session);
          break;
        case Cmd_Help: ST::show_help_file(session); break;
        case Cmd_About: ST::show_about_box(); break;
        case Cmd_Edit_Title: D::edit_title(session); break;
        case Cmd_Edit_Files: D::edit_data_files(session); break;
        case Cmd_Edit_Cell: D::edit_cell_parameters(session); break;
        case Cmd_Edit_Space_Group: D::edit_space_group(session); break;
        case Cmd_Edit_Atoms: D::edit_atoms(session); break;
        case Cmd_Edit_List: D::edit_list_options(session); break;
        case Cmd_Edit_Procedure: D::edit_fourier_procedure(session); break;
        case Cmd_Edit_Reflections: D::edit_reflections(session); break;
        case Cmd_Edit_Peaks: D::edit_scan_peaks(session); break;
        default: break;
      }
      break;
    case K::PushButton:
      if (msg.value1 == Help_Button) ST::show_help_file(session, false);
      break;
    case K::Expose: draw_title_picture(); break;
    case K::Resize:
      reset_graphics_area();
      draw_title_picture();
      break;
    case K::CloseRequest:
      // Requests that come from a dialog are not handled here. Without this test they would fall
      // through to the window checks below and could start the exit or close the listing.
      if (msg.dialog) break;
      if (msg.win == 0) {
        if (exit_sequence(session)) return false;
        break;
      }
      // Any window other than 0 is taken to be the listing. Setting the handle to -1 marks it as
      // gone, so a second request finds no positive handle and closes nothing; the main window is
      // then selected again.
      if (s.listing_window > 0) K::WindowCloseChild(s.listing_window);
      s.listing_window = -1;
      K::WindowSelect(0);
      break;
    default: break;
  }
  return true;
}

int densovue_main(Densovue_Window::Session& session) {
  // State and settings start afresh for each call, while the caller's hooks are left in place.
  session.state = DS::Viewer_State{};
  session.settings = DS::Viewer_Settings{};
  init_viewer_state(session);
  if (!K::Start_Or_Say("The window program")) return 1;
  open_main_window(session);
  // Only the first argument is used, with its outer blanks removed; without one, code keeps what
  // init_viewer_state gave it.
  if (vx::rt::command_argument_count() >= 1)
    session.state.code = vx::rt::trim(vx::rt::adjustl(vx::rt::get_command_argument(1)));
  if (!session.state.code.empty()) {
    F::open_command_line_file(session);
    // Each step runs only if the one before left error_flag clear. A failure does not end the
    // program: the message loop still starts and the user can open another file.
    if (!session.state.error_flag) F::read_map_file(session);
    if (!session.state.error_flag) P::plot_fourier_map(session);
    after_display(session);
  } else {
    ST::load_last_directory(session, "");
    draw_title_picture();
  }
  int itype = 0;
  K::Win_Message msg;
  for (;;) {
    K::WMessage(itype, msg);
    // The result is kept rather than acted on at once, so that the hook below also sees the
    // message that ends the program. By then the main window is closed, so a hook must not count
    // on it.
    const bool goes_on = Handle_Message(session, itype, msg);
    if (session.hooks.main_message) session.hooks.main_message(itype, msg);
    if (!goes_on) return 0;
  }
}

int densovue_main() {
  // The session lives as long as the window's loop, which is the program.
  Densovue_Window::Session session;
  return densovue_main(session);
}

}  // namespace Densovue_Main
