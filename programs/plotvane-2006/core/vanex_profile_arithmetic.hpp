// The plotting program's sum, average and difference of profiles, each made as a new profile for the store.
#pragma once

#include <span>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/text.hpp"

namespace vanex_profile_sums {

// Profiles of the refinement and peak-fitting result files (kinds PRF and MONO): their intensities are not to be
// combined.
bool Is_Result_Profile(const vanex_profile_store::Profile_Info& info);

// The sum (mode 0) or the average (mode 1) of the patterns chosen (in ascending store order) as a new profile: a copy
// of the first (whose information is first_info) with the combined intensities, its kind, title and name. False with
// msg the reason when fewer than two are chosen or their points differ in number or position.
bool Sum_Of(std::span<const vanex_profile_store::Diffraction_Pattern* const> patterns,
            const vanex_profile_store::Profile_Info& first_info, int mode,
            vanex_profile_store::Diffraction_Pattern& sum, vanex_profile_store::Profile_Info& sum_info,
            vx::rt::Text<500>& msg);
// Profile a minus profile b as a new profile, a copy of a; false with msg the reason when either is a result profile
// or their points differ in number or position.
bool Difference_Of(const vanex_profile_store::Diffraction_Pattern& a, const vanex_profile_store::Profile_Info& a_info,
                   const vanex_profile_store::Diffraction_Pattern& b, const vanex_profile_store::Profile_Info& b_info,
                   vanex_profile_store::Diffraction_Pattern& diff, vanex_profile_store::Profile_Info& diff_info,
                   vx::rt::Text<500>& msg);

// The intensities of result made the sum (mode 0) or the average (mode 1) of the sources, in their order, the first
// of which result already copies; then result's y limits from the sum. The sources must hold as many points.
void Sum_Intensities(vanex_profile_store::Diffraction_Pattern& result,
                     std::span<const vanex_profile_store::Diffraction_Pattern* const> sources, int mode);

}  // namespace vanex_profile_sums
