// The sequential-refinement dialog of the plotting program: the engine's "seq" arguments for a numbered series of data files and the one-line script that runs them again.
#pragma once

#include <string>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_dialogs {

// Dialog 151 "Sequential mode of Vardex:".
inline constexpr int Dialog_Sequential = 151;
inline constexpr int Field_Seq_Control = 1326;
inline constexpr int Button_Seq_Select_Control = 1400;
inline constexpr int Field_Seq_Data_Code = 1407;
inline constexpr int Spin_Seq_First = 1401;
inline constexpr int Spin_Seq_Last = 1402;
inline constexpr int Check_Seq_Save_Prf = 1403;
inline constexpr int Check_Seq_Save_Hkl = 1404;
inline constexpr int Check_Seq_Save_Mic = 1405;
inline constexpr int Check_Seq_Save_Dis = 1406;
inline constexpr int Check_Seq_Calc = 1710;
inline constexpr int Field_Seq_Temperatures = 1674;
inline constexpr int Button_Seq_Select_Temperatures = 1711;
inline constexpr int Check_Seq_Script = 1736;

// The script the next OK writes when asked: the control file chosen last through button 1400 in this program run,
// without its extension, + "_VXseq.sh" ("_VXseq.bat" on Windows); blank until one is chosen. Only this dialog
// sets it.
struct Sequential_Script {
  std::string name;
};
struct Sequential_Script_Access;  // this dialog's write key, defined in vanex_sequential_dialog.cpp
using Sequential_Script_Record = vx::rt::Owned_State<Sequential_Script, Sequential_Script_Access, ::Vanex_Test_Access>;
inline const std::string& Sequential_Script_Name() { return Sequential_Script_Record::View.name; }

inline constexpr std::string_view Script_Needs_Control =
    "Choose the PCR file with its button to name the script";

// Runs dialog 151. After OK: ierr 0, message a single blank and command the engine's arguments ("seq", control
// file, data code, first and last number in I6, five Y/N words, "-temp" and the file when given); the script beside
// the control file holds "vardexc " + command when it was asked for. After Cancel: ierr -1, message "Cancelled".
// Called by the main window's command 40161, which runs the engine with these arguments.
void Sequential_Refinement_Dialog(vx::rt::TextRef command, int& ierr, vx::rt::TextRef message);

// Registers dialogs 151 and 184 with the kit.
void Register_Engine_Run_Dialogs();

}  // namespace vanex_dialogs
