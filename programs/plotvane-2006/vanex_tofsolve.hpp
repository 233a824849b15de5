// The plotting program's time-of-flight peak fit of profile 1: the run with its listing, its final report, the calculated profile, the plot and the refined .pik file.
#pragma once

#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace vanex_tofsolve {

// The final values and standard deviations of the job's vector in the information window.
void Write_Tof_Fit_Report();

// Fits the job to profile 1 (its file name and its pattern): the listing stem_pf.out, the calculated profile, the
// plot, the refined job and its .pik file. error becomes 1 when the run could not be made (work arrays or listing);
// otherwise it is 0.
void Run_Tofsolve(std::string_view file_name, ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error);

}  // namespace vanex_tofsolve
