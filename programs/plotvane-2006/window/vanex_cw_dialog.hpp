// The plotting program's dialog of the starting values of a constant-wavelength peak fit, and the names of its parameters.
#pragma once

#include "core/vanex_fit_setup.hpp"

namespace vanex_cw_dialog {

inline constexpr int Dialog_CW_Fit = 170;
inline constexpr int Field_Cycles = 1612;
inline constexpr int Radio_None = 1621, Radio_Irf = 1622, Radio_Ipc = 1623;
inline constexpr int Grid_Background = 1624, Grid_Wavelength = 1614, Grid_Global = 1615, Grid_Asymmetry = 1619,
                     Grid_Peaks = 1625;
inline constexpr int Field_Irf_Name = 1632;
inline constexpr int Button_Load_Irf = 1050;
inline constexpr int Button_Vary_Background = 1718, Button_Fix_Background = 1719;
inline constexpr int Button_Vary_Positions = 1727, Button_Fix_Positions = 1728;
inline constexpr int Button_Vary_Fwhm = 1729, Button_Fix_Fwhm = 1730;
inline constexpr int Button_Vary_Eta = 1731, Button_Fix_Eta = 1732;
inline constexpr int Button_Fix_Shifts = 1733, Button_Nullify_Shifts = 1726;
inline constexpr int Check_Plot_Peaks = 1738, Check_Save_Calc = 1737;

void Register_CW_Dialog();

// The names of the job's vector are the job's (vanex_fit_setup).
using vanex_fit_setup::Set_CW_Parameter_Names;

// Shows the job in dialog 170; status 0 after OK with the job and its vector filled, -1 otherwise.
void CW_Fitting_Dialog(int& status);

}  // namespace vanex_cw_dialog
