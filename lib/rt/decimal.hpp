// Short decimal numbers converted exactly: the nearest float or double of an integer over a power of ten.
#pragma once

#include <cstdint>
#include <type_traits>

namespace vx::rt {

// The value nearest to whole / 10^decimals, as the C library's conversion of its digits gives it, where both whole
// and 10^decimals are exact in T: one division, rounded once. False (out untouched) where they are not.
template <typename T>
bool exact_decimal(std::uint64_t whole, int decimals, T& out) {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
  constexpr bool single = std::is_same_v<T, float>;
  constexpr std::uint64_t exact_below = std::uint64_t{1} << (single ? 24 : 53);
  constexpr int max_power = single ? 10 : 22;  // 5^10 < 2^24, 5^22 < 2^53
  static constexpr T Powers[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                                 T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
                                 T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};
  if (whole > exact_below || decimals < 0 || decimals > max_power) return false;
  T value = static_cast<T>(whole);
  if (decimals > 0) value /= Powers[decimals];
  out = value;
  return true;
}

}  // namespace vx::rt
