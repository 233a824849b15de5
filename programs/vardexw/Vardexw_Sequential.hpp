// The window's sequential series: one control file refined against numbered data files, from a command text or
// from the series options dialog, with one result line per file on the pane and the jobs' lines in the log.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.hpp"

namespace Vardexw_Sequential {

using vx::rt::Text;

// The series options dialog and its fields.
inline constexpr int Options_Dialog = 101;
inline constexpr int Field_Browse = 1002;
inline constexpr int Field_Control_File = 1007;
inline constexpr int Field_Data_Root = 1009;
inline constexpr int Field_Extension = 1011;
inline constexpr int Field_First = 1014;
inline constexpr int Field_Last = 1015;
inline constexpr int Field_Keep_Prf = 1017;
inline constexpr int Field_Keep_Hkl = 1018;
inline constexpr int Field_Keep_Mic = 1019;
inline constexpr int Field_Keep_Dis = 1020;
inline constexpr int Field_Keep_Calc = 1001;

// The keep flags of a series: which result files of each job are copied to names built from its data file.
struct Keep_Flags {
  bool Keep_PRF = false;
  bool Keep_HKL = false;
  bool Keep_MIC = false;
  bool Keep_DIS = false;
  bool Keep_CALC = false;
};

// The series: from the command text when it is not blank (the words it reads are taken from it, so the text keeps
// only what was not parsed), else from the options dialog. A malformed text stops the program with status 1.
void Run_Sequential(std::string& command);
// The options dialog; every output blank, zero or false first, and cancelled true when the user cancelled it.
void Sequential_Options_Dialog(Text<512>& control_file, Text<256>& data_root, Text<6>& extension, int& first, int& last,
                               Keep_Flags& keep, bool& cancelled);
// Registers the options dialog with the kit (the program does it at start).
void Register_Options_Dialog();

}  // namespace Vardexw_Sequential
