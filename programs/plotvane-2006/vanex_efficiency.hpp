// The plotting program's efficiency files, their correction of every loaded profile, and the dialog that shifts and multiplies profiles and keeps their totals.
#pragma once

#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vanex_efficiency {

inline constexpr std::string_view Efficiency_Filter = "Input Efficiency File |*.eff;*.xy|";
inline constexpr std::string_view Saved_File = "plotvane-2006.eff";
inline constexpr std::string_view Unable_To_Write = "Unable to write the file plotvane-2006.eff";

inline constexpr int Dialog_Multiply = 159;
inline constexpr int Text_Multiply_Heading = 1008;
inline constexpr int Grid_Multiply = 1527;
inline constexpr int Button_Select_All = 1332;
inline constexpr int Button_Deselect_All = 1333;
inline constexpr int Field_Shift = 1530;
inline constexpr int Button_Set_Shift = 1528;
inline constexpr int Field_Multiplier = 1531;
inline constexpr int Button_Set_Multiplier = 1529;
inline constexpr int Field_Maximum = 1666;
inline constexpr int Button_Normalize = 1665;
inline constexpr int Button_Apply = 1532;
inline constexpr int Button_Save = 1534;
inline constexpr int Button_Close = 1533;

// One record of an efficiency file: the index in five columns, the shift and the efficiency in fourteen, 5 decimals.
std::string Efficiency_Record(int index, float shift, float efficiency);

// Reads at most n records of the efficiency file path into shift(1..n) and eff(1..n), a later record for an index
// replacing an earlier one; a record whose index lies outside 1..n is passed over, the first record that cannot be
// read ends the reading. False when the file cannot be opened for reading (tables untouched).
bool Read_Efficiency_File(std::string_view path, int n, vx::rt::Vec<float>& shift, vx::rt::Vec<float>& eff);

// The file chosen in the open dialog applied to every point i of every profile: x + shift(i), y / eff(i), an
// efficiency below 1.0e-4 taken as 1.0. status -1 with msg when an error stopped it, else left as it was.
void Apply_Efficiency_Correction(int& status, vx::rt::Text<500>& msg);

// Dialog 159. Ends with status -1: msg "Cancelled" after "Close", the reason after an "Apply" with nothing ticked.
void Multiply_Shift_Profiles(int& status, vx::rt::Text<500>& msg);

// The running totals of positions 1..n written to "plotvane-2006.eff" in the working folder, a total multiplier of 0
// written as the efficiency 0.0; false when the file could not be written whole (the old file then stays).
bool Save_Shift_Totals(int n);

void Register_Efficiency_Dialogs();

}  // namespace vanex_efficiency
