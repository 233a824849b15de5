// The toolbar window's bars and current file: the job in the status bar, the File-menu kinds and the external
// programs in the menu, the file dialogs that choose the current file, and the About dialog.
#pragma once

#include <string_view>

namespace Suitebar_Window {

inline constexpr int About_Dialog = 102;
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

// The current file's name, code and type from a file name: the code up to the first (or last) ".", up to five
// characters of the type (in capitals when asked).
void take_file_name(std::string_view name, bool last_dot, bool capitals);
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

}  // namespace Suitebar_Window
