// The viewer's names for its main window: its version, title, menu, toolbar and command numbers, and the units of the files it opens, shared by the frame, the dialogs, the file commands and the plot window.
#pragma once

#include <string_view>

namespace Densovue_Main {

inline constexpr std::string_view Version = "04.06";
inline constexpr std::string_view Main_Title = "Densovue Program";

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;

// The pop-up menus, named so that a whole menu can be disabled.
inline constexpr int Menu_File = 40001;
inline constexpr int Menu_Edit = 40011;
inline constexpr int Menu_Calculations = 40021;
inline constexpr int Menu_Help = 40023;

inline constexpr int Cmd_New = 40025;
inline constexpr int Cmd_Open = 40026;
inline constexpr int Cmd_Save = 40027;
inline constexpr int Cmd_Print_File = 40028;
inline constexpr int Cmd_Exit = 40007;
inline constexpr int Cmd_Edit_Title = 40010;
inline constexpr int Cmd_Edit_Files = 40017;
inline constexpr int Cmd_Edit_Cell = 40013;
inline constexpr int Cmd_Edit_Space_Group = 40014;
inline constexpr int Cmd_Edit_Atoms = 40009;
inline constexpr int Cmd_Edit_List = 40019;
inline constexpr int Cmd_Edit_Procedure = 40015;
inline constexpr int Cmd_Edit_Reflections = 40012;
inline constexpr int Cmd_Edit_Peaks = 40020;
inline constexpr int Cmd_Fourier_Program = 40005;
inline constexpr int Cmd_Output_Fourier = 40008;
inline constexpr int Cmd_Plot = 40022;
inline constexpr int Cmd_Help = 40029;
inline constexpr int Cmd_About = 40016;
inline constexpr int Cmd_Quit = 40024;

// The Help button of every dialog.
inline constexpr int Help_Button = 9;

}  // namespace Densovue_Main

namespace Densovue_Files {

// The instruction file and the maps opened by Open stay on these units.
inline constexpr int Input_Unit = 41;
inline constexpr int Binary_Unit = 42;
inline constexpr int Text_Map_Unit = 43;

}  // namespace Densovue_Files
