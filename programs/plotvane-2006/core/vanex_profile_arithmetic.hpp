// The plotting program's sum, average and difference of loaded profiles, each appended to the store as a new profile.
#pragma once

#include <span>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/text.hpp"

namespace vanex_profile_sums {

// Profiles of the refinement and peak-fitting result files (kinds PRF and MONO): their intensities are not to be
// combined.
bool Is_Result_Profile(int i);

// The sum (mode 0) or the average (mode 1) of the store's profiles rows (in ascending order) appended as a new
// profile. status 0 when it was appended; -1 when nothing was, msg then the reason (fewer than two rows, points of
// other numbers or positions, a full store).
void Sum_Rows(const std::vector<int>& rows, int mode, int& status, vx::rt::Text<500>& msg);
// Profile a minus profile b appended as a new profile; status and msg as for the sum.
void Subtract_Profiles(int a, int b, int& status, vx::rt::Text<500>& msg);

// The intensities of result made the sum (mode 0) or the average (mode 1) of the sources, in their order, the first
// of which result already copies; then result's y limits from the sum. The sources must hold as many points.
void Sum_Intensities(vanex_profile_store::Diffraction_Pattern& result,
                     std::span<const vanex_profile_store::Diffraction_Pattern* const> sources, int mode);

}  // namespace vanex_profile_sums
