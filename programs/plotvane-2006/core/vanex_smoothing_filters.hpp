// The plotting program's five-point smoothing and Fourier low-pass filtering of profiles, with the real-data FFT pair they use.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "rt/array.hpp"

namespace vanex_smoothing {

// The quadratic least-squares smoothing over five points of a(1), a(1 + stride), ... (n values) in place; the two
// values at each end are kept, fewer than five values are left as they are.
void Low_Pass_Filter(float* a, int n, int stride = 1);
void Low_Pass_Filter(vx::rt::Vec<float>& a);

// y(1..n) filtered in place with the gain max(0, 1 - (k pts / L)^2) on an M = L/2 point transform, L the power of
// two at or above 2 pts + 2 n; the end points take their neighbours' values. Fewer than three points: unchanged.
void Fourier_Low_Pass(vx::rt::Vec<float>& y, int n, float pts);

// The transform of n real values (n a power of two) in data(1..n): forward (isign +1) F(0), F(n/2), then the real
// and imaginary parts of F(1) .. F(n/2 - 1), F(k) = sum x(j) exp(+2 pi i j k / n); the inverse (isign -1) of such
// a result gives n/2 times the data. Nothing happens for an n that is not a power of two of at least 4 or beyond
// the array.
void Real_FFT(vx::rt::Vec<float>& data, int n, int isign);
// The radix-2 transform of nn complex values (re, im pairs in data(1..2 nn)), sum x(j) exp(isign 2 pi i j k / nn),
// not normalised. Nothing happens for an nn that is not a power of two or beyond the array.
void Complex_FFT(vx::rt::Vec<float>& data, int nn, int isign);

// What the smoothing commands were asked for: the Fourier window's points, every profile or profile 1 alone, and for
// profile 1 a smoothed copy in place of the profile itself (of the Fourier filter, with the raw/smoothed ratios
// written as "plotvane-2006.eff").
struct Smoothing_Choice {
  int parameter = 0;
  bool all = false;
  bool new_profile = false;
  bool efficiency_file = false;
};

// The smoothed copy of the first profile, for the store to take.
struct Smoothed_Copy {
  vanex_profile_store::Diffraction_Pattern pattern;
  vanex_profile_store::Profile_Info info;
};

// The five-point smoothing of the first profile, of a copy of it, or of every profile (patterns[k] with infos[k])
// but PRF and MONO ones; the Fourier low-pass filter of the first profile, of a copy of it (none when there is no
// room_for_copy in the store), or of every DATA and SMOO profile. A copy comes back in copy. What the user is to be
// told comes back in boxes, in order (profiles passed over, a full store, an efficiency file not written).
void Smooth_Polynomial(std::span<vanex_profile_store::Diffraction_Pattern> patterns,
                       std::span<const vanex_profile_store::Profile_Info> infos, const Smoothing_Choice& c,
                       std::vector<std::string>& boxes, std::optional<Smoothed_Copy>& copy);
void Smooth_Fourier(std::span<vanex_profile_store::Diffraction_Pattern> patterns,
                    std::span<const vanex_profile_store::Profile_Info> infos, const Smoothing_Choice& c,
                    bool room_for_copy, std::vector<std::string>& boxes, std::optional<Smoothed_Copy>& copy);

}  // namespace vanex_smoothing
