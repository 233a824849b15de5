// The viewer's reset to the no-file state and its start-up frame: the settings file and the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "core/recivue_settings.hpp"
#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace RCVU_INIT {

// Puts the program state into the no-file condition; the cells, the group, the zone, the electron-diffraction
// planes, the folders and the input file's name are kept.
void INIT_GLOBAL_PARAMETERS();

// Resources of the main window.
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Toolbar_2D = 30102;
inline constexpr int Toolbar_3D = 30103;
inline constexpr int About_Dialog = 122;

// Command numbers of the menu, the toolbars and the accelerators.
inline constexpr int Cmd_About = 40005;
inline constexpr int Cmd_Help = 40006;
inline constexpr int Cmd_Open = 40007;
inline constexpr int Cmd_Export_PS = 40008;
inline constexpr int Cmd_Export_EMF = 40009;
inline constexpr int Cmd_Close = 40010;
inline constexpr int Cmd_Res_Circles = 40012;
inline constexpr int Cmd_I_Obs = 40013;
inline constexpr int Cmd_I_Calc = 40014;
inline constexpr int Cmd_I_Diff = 40017;
inline constexpr int Cmd_Editor_File = 40018;
inline constexpr int Cmd_Unit_Cells = 40019;
inline constexpr int Cmd_Space_Group = 40020;
inline constexpr int Cmd_Dmin = 40021;
inline constexpr int Cmd_List_Reflections = 40022;
inline constexpr int Cmd_ED_Angles = 40023;
inline constexpr int Cmd_Dynamic_Cell = 40024;
inline constexpr int Cmd_XYZ_Limits = 40025;
inline constexpr int Cmd_Find_Cell = 40027;
inline constexpr int Cmd_View_B = 40101;
inline constexpr int Cmd_View_C = 40102;
inline constexpr int Cmd_View_User = 40103;
inline constexpr int Cmd_Up = 40104;
inline constexpr int Cmd_Show_Obs = 40105;
inline constexpr int Cmd_Absences = 40106;
inline constexpr int Cmd_Print = 40107;
inline constexpr int Cmd_Help_Button = 40108;
inline constexpr int Cmd_Plot_Cell = 40109;
inline constexpr int Cmd_Down = 40110;
inline constexpr int Cmd_Res_Circles_On = 40111;
inline constexpr int Cmd_View_3D = 40112;
inline constexpr int Cmd_Exit = 40113;
inline constexpr int Cmd_View_A = 40114;
inline constexpr int Cmd_Edit_Input = 40115;
inline constexpr int Cmd_Rot_Z = 40116;
inline constexpr int Cmd_View_2D = 40117;
inline constexpr int Cmd_Rot_XY = 40118;
inline constexpr int Cmd_Zoom = 40119;
inline constexpr int Cmd_Shift = 40120;
inline constexpr int Cmd_New_Centre = 40122;

// The environment, the system's tag and separator, the start-up folder, then the remembered folder.
void LOAD_SETTINGS_RCVU();

// Writes the current folder as the last one and goes back to the start-up folder; false, with a warning on
// standard output, when the file could not be written (the old file is then left as it was).
bool SAVE_SETTINGS_RCVU();

// The folder of the first command-line argument becomes the working folder; the file it names is handed back (its
// bare name once its folder is the working one, the whole argument otherwise), blank without an argument.
std::string LINE_ARGUMENTS();

// The menu 30001, the toolbars 30101 to 30103 and the About dialog, registered with the kit.
void Register_Resources();
// The tooltip of a toolbar button's command; blank for a number no button shows.
std::string Tooltip(int command);

// The readers' and list builders' failures shown in the kit's error box as they happen.
void Show_Failures_In_Boxes();
// The kit up, the main window "Recivue Program" with its menu, first toolbar and status bar; no contour window.
void MAIN_WINDOW();
// The seven parts of the status bar and their three labels.
void CREATE_STATUSBAR();

// The texts the status-bar writers put in parts 2, 4 and 6.
std::string Cell_Statusbar_Text(const ORVL_Cell_Metrics::Cell_Type& cell);
std::string Spgr_Statusbar_Text(const ORVL_Crystallographic_Symmetry::Space_Group& group);
std::string HKL_Statusbar_Text(const vx::rt::V3<int>& h);
void WRITE_CELL_STATUSBAR(const ORVL_Cell_Metrics::Cell_Type& cell);
void WRITE_SPGR_STATUSBAR(const ORVL_Crystallographic_Symmetry::Space_Group& group);
void WRITE_HKL_STATUSBAR(const vx::rt::V3<int>& h);

// The open-file dialog: Input_File becomes the chosen file's name and its folder the working folder; blank when
// the dialog is cancelled.
void SELECT_FILE();
// The About box, shown modally.
void ABOUT();

}  // namespace RCVU_INIT
