// The plotting program's time-of-flight peak fit of profile 1: the run with its listing, its final report, the calculated profile, the plot and the refined .pik file.
#pragma once

#include <string_view>

#include "core/vanex_fit_talk.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace vanex_tof_fit {

// The final values and standard deviations of the job's vector, told as lines of the information window.
void Write_Tof_Fit_Report(const vanex_fit_talk::Fit_Talk& talk);

// Fits the job to profile 1 (its file name and its pattern): the listing stem_pf.out, the calculated profile, the
// plot, the refined job and its .pik file. error becomes 1 when the run could not be made (work arrays or listing);
// otherwise it is 0. Its progress, report, boxes, question and plot go to talk.
void Run_Tof_Fit(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error,
                 const vanex_fit_talk::Fit_Talk& talk);

}  // namespace vanex_tof_fit
