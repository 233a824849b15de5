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
#include "Densovue_Map.hpp"
#include "Densovue_Plot_Window.hpp"
#include "Densovue_Settings.hpp"
#include "Densovue_State.hpp"

namespace Densovue_Main {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace D = Densovue_Dialogs;
namespace F = Densovue_Files;
namespace P = Densovue_Plot_Window;
namespace ST = Densovue_Settings;

namespace {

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

void after_display() {
  if (DS::State.os_tag == "UNIX") draw_title_picture();
}

}  // namespace

std::string date_text(int day, int month, int year) {
  auto column = [](int value, size_t width) {
    std::string t = std::to_string(value);
    return t.size() >= width ? t : std::string(width - t.size(), ' ').append(t);
  };
  return "Date: " + column(day, 2) + "-" + column(month, 2) + "-" + column(year, 4);
}

void show_current_file(std::string_view name) {
  K::WindowSelect(0);
  K::WindowOutStatusBar(2, std::string("File: ").append(vx::rt::trim(name)));
}

void init_viewer_state() {
  DS::Viewer_State& s = DS::State;
  const int listing = s.listing_window;
  s = DS::Viewer_State{};
  // The listing window outlives an Open: it is the program's, not the job's.
  s.listing_window = listing;
  s.os_tag = K::WInfoOpSystem(1) == K::OsWindows ? "WIND" : "UNIX";
  s.path_sep = K::IOsSeparator();
  DS::Instructions = DS::Fourier_Instructions{};
  DS::Instructions.title = "****---- Densovue Program ----****";
  DS::Map.map_limits = {};
  DS::Map.grid_step = {};
}

void init_display_state() {
  DS::Display = DS::Display_State{};
  reset_graphics_area();
}

void reset_graphics_area() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
}

void draw_title_picture() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  K::IGrColour("Blue");
  // Centred on their places: the first line is wider than the half of the window it would have from the left.
  K::IGrCharJustify("C");
  K::WGrTextFont(K::FontMono, K::TextItalic | K::TextBold, 0.04, 0.1);
  K::WGrTextString(0.5, 0.6, std::string(Main_Title).append(" ").append(Version));
  K::WGrTextFont(K::FontMono, K::TextBold, 0.018, 0.05);
  K::WGrTextString(0.5, 0.5, "A graphical tool for Fourier Maps");
  K::WGrTextString(0.5, 0.45, "(X-ray & Neutron Data)");
  K::IGrCharJustify("L");
  K::WGrTextFont(K::FontSans, 0, 0.013333, 0.04);
  K::IGrColour("Black");
}

void open_main_window() {
  K::WInitialise();
  register_menu();
  F::register_dialogs();
  D::register_dialogs();
  ST::register_dialogs();
  K::WindowOpen(Main_Title, 0.8, 0.8, Main_Menu);
  K::WMenuToolbar(Main_Toolbar, 1);
  K::WindowStatusBarParts(3, {5000, 3000, 2000});
  for (int command : {Menu_Edit, Menu_Calculations, Cmd_Plot, Cmd_Save, Cmd_Fourier_Program, Cmd_Output_Fourier})
    K::WMenuSetState(command, K::ItemEnabled, 0);
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  K::WindowOutStatusBar(3, date_text(now.day, now.month, now.year));
  ST::apply_colour_set(1);
  DS::Settings.colour_set = 1;
  for (int k = 0; k < DS::Level_Count; ++k) DS::Settings.levels[static_cast<size_t>(k)] = {DS::First_Level_Index + k, 0, 1};
  ST::load_densovue_settings("VARDEX");
  init_display_state();
}

void exit_sequence() {
  if (DS::State.modified) {
    ORVL_GUI_Messages::Ask_Question("Do you want to save the last modifications?");
    if (K::WInfoDialog(K::ExitButtonCommon) == 1) Densovue_Input_File::write_fourier_input();
  }
  if (DS::State.settings_changed) {
    ORVL_GUI_Messages::Ask_Question("Do you want to save the present settings?");
    if (K::WInfoDialog(K::ExitButtonCommon) == 1) ST::save_densovue_settings("DENSOVUE");
  }
  ST::load_last_directory("write");
  if (Exit_Observer) Exit_Observer();
  K::WindowClose();
}

bool Handle_Message(int itype, const K::Win_Message& msg) {
  DS::Viewer_State& s = DS::State;
  switch (itype) {
    case K::CommandRequested:
      switch (msg.value1) {
        case Cmd_New: F::new_fourier_input(); break;
        case Cmd_Open:
          F::load_fourier_input();
          if (!s.error_flag && s.input_kind >= 1 && s.input_kind <= 3) {
            P::plot_fourier_map();
            after_display();
          }
          break;
        case Cmd_Save: F::save_fourier_input(); break;
        case Cmd_Print_File: F::print_fourier_file(); break;
        case Cmd_Exit:
        case Cmd_Quit: exit_sequence(); return false;
        case Cmd_Fourier_Program:
          // The flags tell of the last step; a run asked for anew starts clean, or one failed run (or one cancelled
          // dialog) would keep every later run from starting.
          s.error_flag = false;
          s.cancelled = false;
          F::run_fourier_program();
          if (s.run_ok) {
            Densovue_Map::read_map_file();
            P::plot_fourier_map();
            after_display();
          }
          break;
        case Cmd_Output_Fourier: F::load_fourier_output(); break;
        case Cmd_Plot:
          P::plot_fourier_map();
          after_display();
          break;
        case Cmd_Help: ST::show_help_file(); break;
        case Cmd_About: ST::show_about_box(); break;
        case Cmd_Edit_Title: D::edit_title(); break;
        case Cmd_Edit_Files: D::edit_data_files(); break;
        case Cmd_Edit_Cell: D::edit_cell_parameters(); break;
        case Cmd_Edit_Space_Group: D::edit_space_group(); break;
        case Cmd_Edit_Atoms: D::edit_atoms(); break;
        case Cmd_Edit_List: D::edit_list_options(); break;
        case Cmd_Edit_Procedure: D::edit_fourier_procedure(); break;
        case Cmd_Edit_Reflections: D::edit_reflections(); break;
        case Cmd_Edit_Peaks: D::edit_scan_peaks(); break;
        default: break;
      }
      break;
    case K::PushButton:
      if (msg.value1 == Help_Button) ST::show_help_file(false);
      break;
    case K::Expose: draw_title_picture(); break;
    case K::Resize:
      reset_graphics_area();
      draw_title_picture();
      break;
    case K::CloseRequest:
      if (msg.dialog) break;
      if (msg.win == 0) {
        exit_sequence();
        return false;
      }
      if (s.listing_window > 0) K::WindowCloseChild(s.listing_window);
      s.listing_window = -1;
      K::WindowSelect(0);
      break;
    default: break;
  }
  return true;
}

int densovue_main() {
  DS::State = DS::Viewer_State{};
  DS::Settings = DS::Viewer_Settings{};
  init_viewer_state();
  if (!K::Start_Or_Say("The window program")) return 1;
  open_main_window();
  if (vx::rt::command_argument_count() >= 1)
    DS::State.code = vx::rt::trim(vx::rt::adjustl(vx::rt::get_command_argument(1)));
  if (!DS::State.code.empty()) {
    F::open_command_line_file();
    if (!DS::State.error_flag) Densovue_Map::read_map_file();
    if (!DS::State.error_flag) P::plot_fourier_map();
    after_display();
  } else {
    ST::load_last_directory("");
    draw_title_picture();
  }
  int itype = 0;
  K::Win_Message msg;
  for (;;) {
    K::WMessage(itype, msg);
    const bool goes_on = Handle_Message(itype, msg);
    if (Message_Observer) Message_Observer(itype, msg);
    if (!goes_on) return 0;
  }
}

}  // namespace Densovue_Main
