// The plotting program's dialog of the starting values of a time-of-flight peak fit, and the names of its parameters.
#pragma once

#include "core/vanex_fit_setup.hpp"

namespace vanex_tof_dialog {

inline constexpr int Dialog_TOF_Fit = 178;
inline constexpr int Field_Cycles = 1051;
inline constexpr int Field_D2tof = 1631;
inline constexpr int Grid_Background = 1052, Grid_Global = 1053, Grid_Peaks = 1630;
inline constexpr int Field_Irf_Name = 1035;
inline constexpr int Button_Load_Irf = 1050;
inline constexpr int Button_Vary_Background = 1718, Button_Fix_Background = 1719;
inline constexpr int Button_Vary_Positions = 1723, Button_Fix_Positions = 1724;
inline constexpr int Button_Vary_Sigma = 1720, Button_Fix_Sigma = 1721;
inline constexpr int Button_Fix_Shifts = 1722, Button_Fix_All = 1725, Button_Nullify_Shifts = 1726;
inline constexpr int Check_Plot_Peaks = 1738, Check_Save_Calc = 1737;

void Register_TOF_Dialog();

// The names of the job's vector are the job's (vanex_fit_setup).
using vanex_fit_setup::Set_TOF_Parameter_Names;

// Shows the job in dialog 178; status 0 after OK with the job and its vector filled, -1 otherwise.
void TOF_Fitting_Dialog(int& status);

}  // namespace vanex_tof_dialog
