// The plotting program's dialogs of the sum, average and difference of loaded profiles.
#pragma once

#include <vector>

#include "core/vanex_profile_arithmetic.hpp"
#include "rt/text.hpp"

namespace vanex_profile_sums {

inline constexpr int Dialog_Sum = 141;
inline constexpr int Text_Sum_Mode = 1338;
inline constexpr int Grid_Sum = 1331;
inline constexpr int Button_Select_All = 1332;
inline constexpr int Button_Deselect_All = 1333;
inline constexpr int Dialog_Difference = 139;
inline constexpr int Text_Profile_A = 1008;
inline constexpr int Text_Profile_B = 1031;
inline constexpr int List_Profile_A = 1226;
inline constexpr int List_Profile_B = 1227;

// mode 0 the sum, 1 the average of the profiles ticked in dialog 141. status 0 when a profile was appended; -1 when
// nothing was, msg then "Cancelled" or the reason.
void Sum_Profiles(int mode, int& status, vx::rt::Text<500>& msg);
// Profile A minus profile B, both chosen in dialog 139; status and msg as for the sum.
void Difference_Profiles(int& status, vx::rt::Text<500>& msg);

void Register_Sum_Dialogs();

}  // namespace vanex_profile_sums
