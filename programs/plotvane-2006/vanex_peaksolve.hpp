// The plotting program's constant-wavelength peak fit of profile 1 as the main window runs it: the core's fit told through the window.
#pragma once

#include <string_view>

#include "core/vanex_cw_fit.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace vanex_peaksolve {

// The width split and its state are the core's.
using vanex_cw_fit::Brent_Root;
using vanex_cw_fit::State;
using vanex_cw_fit::Tch_Eta_Residual;
using vanex_cw_fit::Tch_Fwhm_Residual;

// The final values and standard deviations of the job's vector in the information window.
void Write_CW_Fit_Report();

// vanex_cw_fit::Run_CW_Fit with its lines in the information window, its boxes and question in the kit's boxes and
// its plot in the main window.
void Run_Peaksolve(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error);

}  // namespace vanex_peaksolve
