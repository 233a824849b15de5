// Test support for values that two routes of the code form alike: the same bits where every operation rounds apart,
// a few units of the last place where the compiler contracts products and sums into fused multiply-adds.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vxtest {

// Whether this tree contracts (configured with -ffp-contract=fast or on in CMAKE_CXX_FLAGS): the compiler then fuses
// each route's products and sums where it chooses, so that two routes that give the same bits otherwise part there.
#ifdef VX_TESTS_FP_CONTRACTED
inline constexpr bool Rounding_Contracted = true;
#else
inline constexpr bool Rounding_Contracted = false;
#endif

// How far two routes of a contracted tree may part, in units of the last place: a fused multiply-add saves one
// rounding of half a unit, and the kernels' chains of dependent operations behind one value are a handful long.
inline constexpr float Contracted_Units = 4.0f;

// Whether got is want as the other route forms it: bit for bit (a NaN for a NaN), or in a contracted tree within
// Contracted_Units units of the last place of the larger of |want| and scale (the size of the terms that formed it).
inline bool same_rounding(float got, float want, float scale = 0.0f) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want)) return true;
  if (!Rounding_Contracted || !std::isfinite(want)) return false;
  const float size = std::max(std::fabs(want), scale);
  return std::fabs(got - want) <= Contracted_Units * std::numeric_limits<float>::epsilon() * size;
}

}  // namespace vxtest
