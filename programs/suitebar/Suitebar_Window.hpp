// The toolbar's window: start and end of the program, its arguments, menu, toolbar and status bar, the message loop, the current file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"

namespace Suitebar_Window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int About_Dialog = 102;
inline constexpr const char* Main_Title = "Vardex Viduv ToolBar";
inline constexpr const char* Not_Defined = "---- Not Defined ----";

inline constexpr int Cmd_Search_Input_Files = 40005;
inline constexpr int Cmd_Exit = 40009;
inline constexpr int Cmd_Settings = 40010;
inline constexpr int Cmd_About = 40014;
inline constexpr int Cmd_External_Programs = 40044;  // the popup
inline constexpr int Cmd_Script = 40070;
inline constexpr int Cmd_Dimensions = 40071;
inline constexpr int Cmd_Tool_1 = 40117;
inline constexpr int Cmd_Tool_2 = 40112;
inline constexpr int Cmd_Tool_3 = 40114;

// Registers menu 30001, toolbar 30101 and the launcher's dialogs (done by open_main_window).
void register_resources();
// The working folder, file name, code and type from the first command-line argument, the current folder entered.
void read_toolbar_arguments();
// The kit started, the main window with its bars open, the eight status parts filled.
void open_main_window();
// Status part 2, 4, 6 or 8 shown again from the current job (the folder shortened).
void show_job_status();
// The items of the external programs from the settings' tools; popup 40044 enabled when one is defined.
void set_external_programs_menu();
// Each File-menu kind enabled when a file of the current folder matches its pattern.
void file_type_list();
// Toolbar 40005: the current file through the seven-filter dialog (code up to the last ".", type in capitals).
// False when cancelled.
bool select_viduv_file();
// A File-menu kind's dialog with its filter (code up to the first ".", type in capitals). False when cancelled.
bool select_file_of_kind(std::string_view filter);
// Code and type cleared, the file name kept.
void clear_current_file();
// Dialog 102.
void toolbar_about();
// Takes the kit's messages until "&Exit" or a confirmed close request.
void toolbar_loop();
// The program: settings, arguments, window, loop, settings written, kit closed.
void suitebar_main();

}  // namespace Suitebar_Window
