// The simulator's main window: its menu, dialog 102 as its content, the message loop and the dialog's reactions, the result viewers.
#pragma once

#include "core/Diffsim_Calculation.hpp"
#include "kit/kit.hpp"

namespace Diffsim_Window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Cmd_Open = 40002;
inline constexpr int Cmd_Save = 40003;
inline constexpr int Cmd_New = 40004;
inline constexpr int Cmd_Close = 40005;
inline constexpr int Cmd_Save_As = 40006;
inline constexpr int Cmd_Print = 40007;
inline constexpr int Cmd_Exit = 40008;
inline constexpr int Cmd_Calculate = 40009;
inline constexpr int Cmd_Manual = 40011;
inline constexpr int Cmd_About = 40012;
inline constexpr int Cmd_View = 40013;
inline constexpr int Cmd_Template = 40014;

// The plotting program started on the pattern file.
inline constexpr const char* Plot_Program = "plotvane-2006";

// The session is made by diffsim_main and passed to every routine below.
// Steps 1 to 4 of the program's start: the kit, the main window with its menu and dialog, the default job, every
// job command and field disabled.
void open_main_window(Diffsim_Calculation::Simulation& sim);
// One message of the loop; false when the program is to end.
bool handle_message(Diffsim_Calculation::Simulation& sim, int itype, const vx::kit::Win_Message& msg);
// The program: the session, the window and its message loop until Exit or the close box.
int diffsim_main();

// A menu command; a failure it leaves in the session is shown in its error box.
void diffsim_menu(Diffsim_Calculation::Simulation& sim, int command);
void set_default_job(Diffsim_Calculation::Simulation& sim);
void new_pattern_job(Diffsim_Calculation::Simulation& sim);
void show_job_in_dialog(Diffsim_Calculation::Simulation& sim);
void handle_field_change(Diffsim_Calculation::Simulation& sim, int field);
void browse_work_directory(Diffsim_Calculation::Simulation& sim);
void view_powder_listing(const Diffsim_Calculation::Simulation& sim);
void view_pattern_results(Diffsim_Calculation::Simulation& sim);
// Enables (1) or disables (0) the job commands and fields together; the box side, the supercell and the atom grid
// are disabled by it, since they follow their check box and the atom count.
void set_job_controls_state(int state);

}  // namespace Diffsim_Window
