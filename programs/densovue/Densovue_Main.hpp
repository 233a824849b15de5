// The Fourier-map viewer's frame: start-up, the main window with its menu, toolbar and status bar, the message loop, the title picture and the exit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/kit.hpp"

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

// Called after each message of the loop has been handled (tests look at the state there); empty by default.
inline std::function<void(int itype, const vx::kit::Win_Message& msg)> Message_Observer{};
// Called at the end of the exit sequence before the main window closes; empty by default.
inline std::function<void()> Exit_Observer{};

// The program: start-up, the command-line file, the message loop; the exit status (0 when the user leaves, 1 when
// no display can be had).
int densovue_main();
// Kit, main window, menu, toolbar, status bar with the date, level colours, settings file, display reset.
void open_main_window();
// Start values of the viewer's state and of the instruction data.
void init_viewer_state();
// Start values of the display's state, then the drawing area reset.
void init_display_state();
// The kit's drawing area and units: the whole main window, 0 to 1 both ways, cleared.
void reset_graphics_area();
// The main window's picture while no map is drawn.
void draw_title_picture();
// One message of the loop; false when it ends the program.
bool Handle_Message(int itype, const vx::kit::Win_Message& msg);
// Asks about unsaved instructions and settings, writes the last folder, closes the main window.
void exit_sequence();
// "Date: " and the date as day-month-year in 2, 1, 2, 1 and 4 columns.
std::string date_text(int day, int month, int year);
// "File: " and the name in status part 2.
void show_current_file(std::string_view name);

}  // namespace Densovue_Main
