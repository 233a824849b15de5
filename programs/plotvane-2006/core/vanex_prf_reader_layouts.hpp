// Internal to the profile-file reader: the layouts read after the common steps, and the label and range rules they share.
#pragma once

#include <string>
#include <string_view>

#include "core/vanex_prf_reader_fields.hpp"
#include "core/vanex_profile_store.hpp"

namespace vanex_prf_reader::detail {

using vanex_profile_store::Diffraction_Pattern;
using vanex_profile_store::Profile_Info;

// Each reads its layout from the line after line 2 on; false with msg set on failure.
bool Read_Classic_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg);
bool Read_Single_Crystal_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg);
bool Read_Pair_Distribution_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg);
bool Read_Pksv_Layout(Line_Source& src, Diffraction_Pattern& pat, Profile_Info& info, std::string& msg);

// The three label forms: with the vector v of phase p (lambda_after_vector joins it to the wavelength index), with
// the contribution name of v, and with the wavelength index alone.
std::string Reflection_Label(const Profile_Info& info, int h, int k, int l, int p, int v, int w, long long nvk_sum,
                             std::string_view lambda_after_vector);
// Largest y (and ycalc when asked) of the points outside every excluded region, limits included; never below 0.
float Ymax_Outside_Excluded(const Diffraction_Pattern& pat, const Profile_Info& info, bool with_ycalc);
// A count the pattern and reflection arrays cannot take.
bool Too_Many(long long n);
// The point and phase counts of a header line checked before the points are allocated (npts_message for fewer than
// one point): false with the message in msg.
bool Points_And_Phases_Fit(long long npts, int nph, std::string_view npts_message, std::string& msg);

}  // namespace vanex_prf_reader::detail
