// The plotting program's smoothing commands: dialog 140 of the five-point smoothing and of the Fourier low-pass filter.
#pragma once

#include "core/vanex_smoothing_filters.hpp"

namespace vanex_smoothing {

inline constexpr int Dialog_Smoothing = 140;
inline constexpr int Text_Parameter = 1329;
inline constexpr int Spin_Parameter = 1282;
inline constexpr int Group_Apply_Over = 1001;
inline constexpr int Radio_First_Profile = 1020;
inline constexpr int Radio_All_Profiles = 1021;
inline constexpr int Check_New_Profile = 1330;
inline constexpr int Check_Efficiency_File = 1647;

// Dialog 140, then the five-point smoothing of profile 1, of a copy of it, or of every profile but PRF and MONO ones.
void Polynomial_Smoothing();
// Dialog 140, then the Fourier low-pass filter of profile 1, of a copy of it (optionally writing the raw/smoothed
// ratios as "plotvane-2006.eff"), or of every DATA and SMOO profile.
void Fourier_Filtering();

void Register_Smoothing_Dialogs();

}  // namespace vanex_smoothing
