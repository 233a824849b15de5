// The plotting program's efficiency commands: the open dialog of the correction, and the dialog that shifts and multiplies profiles and keeps their totals.
#pragma once

#include <string_view>

#include "core/vanex_efficiency_files.hpp"
#include "rt/text.hpp"

namespace vanex_efficiency {

inline constexpr std::string_view Efficiency_Filter = "Input Efficiency File |*.eff;*.xy|";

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

// The file chosen in the open dialog applied to every point i of every profile: x + shift(i), y / eff(i), an
// efficiency below 1.0e-4 taken as 1.0. status -1 with msg when an error stopped it, else left as it was.
void Apply_Efficiency_Correction(int& status, vx::rt::Text<500>& msg);

// Dialog 159. Ends with status -1: msg "Cancelled" after "Close", the reason after an "Apply" with nothing ticked.
void Multiply_Shift_Profiles(int& status, vx::rt::Text<500>& msg);

void Register_Efficiency_Dialogs();

}  // namespace vanex_efficiency
