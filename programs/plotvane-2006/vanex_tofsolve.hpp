// The plotting program's time-of-flight peak fit of profile 1 as the main window runs it: the core's fit told through the window.
#pragma once

#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace vanex_tofsolve {

// The final values and standard deviations of the job's vector in the information window.
void Write_Tof_Fit_Report();

// vanex_tof_fit::Run_Tof_Fit with its lines in the information window, its boxes and question in the kit's boxes
// and its plot in the main window.
void Run_Tofsolve(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error);

}  // namespace vanex_tofsolve
