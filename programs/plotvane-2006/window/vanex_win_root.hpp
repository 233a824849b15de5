// The plotting program's main window: its resources (menu, toolbars, clipboard and About dialogs), its dispatcher and its closing sequence.
#pragma once

#include <string>
#include <string_view>

namespace vanex_win_root {

inline constexpr int Main_Menu = 30001;
inline constexpr int Toolbar_Start = 30101;   // the start screen
inline constexpr int Toolbar_Single = 30102;  // one profile
inline constexpr int Toolbar_Multi = 30103;   // several profiles and the stacked views
inline constexpr int Toolbar_View = 30104;    // view movement, fourth place

inline constexpr int Dialog_Clipboard = 128;
inline constexpr int Field_Clipboard_Text = 1264;
inline constexpr int Button_Clipboard_Clear = 1266;
inline constexpr int Button_Clipboard_Close = 1267;

inline constexpr int Dialog_About = 103;
inline constexpr int Field_About_Name = 1230;
inline constexpr int Field_About_Version = 1231;
inline constexpr int Field_About_Icon = 1288;

inline constexpr int Cmd_Exit = 40005;
inline constexpr int Cmd_Export_Graphic = 40044;
inline constexpr int Cmd_Target_At_Centre = 40111;
inline constexpr int Cmd_Crystallographic_Calc = 40140;
// The recent-file items, entries 1 to 5.
inline constexpr int Recent_Item[5] = {40038, 40067, 40068, 40069, 40070};

// The program's string of a command number (the tip of its toolbar button); blank when it has none.
std::string Command_String(int command);
// Menu 30001, the four toolbars and dialogs 128 and 103, registered with the kit before the main window opens.
void Register_Main_Window_Resources();
// The states that the menu resource gives its items, set once the main window shows menu 30001.
void Set_Resource_States();

// The folder file of the closing sequence: the settings folder, the separator and "plotvane.dir"; blank when there
// is no settings folder.
std::string Folder_File_Path();
// Writes the working folder into the folder file whole or not at all; false when it could not.
bool Save_Working_Folder(std::string_view folder);
// The working folder to the folder file, the recent-file list, every window closed; the program ends with status 0.
[[noreturn]] void Closing_Sequence();
// Whether the program may end: work not yet saved (the editor's text, the peaks or background points the user
// changed) is saved, left or kept at the user's word, asked once; nothing unsaved ends at once.
bool May_End();
// File > Exit and the main window's close box: the closing sequence once the program may end.
void Leave_Program();

}  // namespace vanex_win_root
