// The plotting program's start of profile fitting: the fitting job built from profile 1, the plot's background line and its peak list, or from an automatic peak search.
#pragma once

#include "core/vanex_fit_job_start.hpp"

namespace vanex_fit_start {

inline constexpr int Max_Fit_Peaks = vanex_fit_job_start::Max_Fit_Peaks;

// Sets the job's range from the background-point list (from the plot's x limits, making the list those two points,
// when it is empty) and its peaks from the peak list (from a search set up in dialog 148 when it is empty), each
// with its top and, for 2theta and time-of-flight profiles, its width at half maximum (vanex_fit_job_start). Its
// own failures are told in message boxes; a cancelled dialog or a failed search leaves the job's peaks as they were.
void Start_Profile_Fitting();

}  // namespace vanex_fit_start
