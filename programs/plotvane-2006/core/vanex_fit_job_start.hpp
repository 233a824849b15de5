// The plotting program's fitting job started from profile 1: its range from the plot's background line or limits, its peaks from the peak list or a search, with their tops and widths.
#pragma once

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"

namespace vanex_fit_job_start {

inline constexpr int Max_Fit_Peaks = 300;

// The job's range from the background-point list, or from the plot's x limits when the list is empty, which then
// becomes those two points with the profile's y there.
void Set_Fit_Range(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pat);

// The peak list made of a peak search of pat within the plot's x limits, with the search's settings as they stand;
// false, with message telling why and the list as it was, when the search failed or found more than the list holds.
bool Take_Searched_Peaks(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pat, std::string& message);

// Cuts the peak list to the peaks a job holds; true when it had more.
bool Cut_Peak_List();

// The job's peaks from the peak list, each with its top and, for 2theta and time-of-flight profiles, its width at
// half maximum and flank point; widths that are not positive take the mean of the good ones.
void Set_Fit_Peaks(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pat);

}  // namespace vanex_fit_job_start
