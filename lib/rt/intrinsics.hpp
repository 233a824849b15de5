// Numeric intrinsics with the run time's meanings (rounding, remainders, signs, integer powers).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vx::rt {

// Nearest integer, halves away from zero.
inline int nint(float x) { return static_cast<int>(std::lround(x)); }
inline int nint(double x) { return static_cast<int>(std::lround(x)); }
// Nearest whole number as a real, halves away from zero.
inline float anint(float x) { return std::round(x); }
inline double anint(double x) { return std::round(x); }
// Truncation towards zero as a real.
inline float aint(float x) { return std::trunc(x); }
inline double aint(double x) { return std::trunc(x); }

// Remainder with the sign of the first argument.
inline int mod(int a, int p) { return a % p; }
inline float mod(float a, float p) { return std::fmod(a, p); }
inline double mod(double a, double p) { return std::fmod(a, p); }

// Remainder with the sign of the second argument.
inline int modulo(int a, int p) {
  int r = a % p;
  if (r != 0 && ((r < 0) != (p < 0))) r += p;
  return r;
}
inline float modulo(float a, float p) {
  float r = std::fmod(a, p);
  if (r != 0.0f && ((r < 0.0f) != (p < 0.0f))) r += p;
  return r;
}
inline double modulo(double a, double p) {
  double r = std::fmod(a, p);
  if (r != 0.0 && ((r < 0.0) != (p < 0.0))) r += p;
  return r;
}

// Magnitude of a with the sign of b; a negative zero b counts as negative.
inline int sign(int a, int b) {
  int m = a < 0 ? -a : a;
  return b < 0 ? -m : m;
}
inline float sign(float a, float b) { return std::copysign(a, b); }
inline double sign(double a, double b) { return std::copysign(a, b); }

// Positive difference.
inline int dim(int a, int b) { return a > b ? a - b : 0; }
inline float dim(float a, float b) { return a > b ? a - b : 0.0f; }
inline double dim(double a, double b) { return a > b ? a - b : 0.0; }

// x**n as the run time evaluates it: repeated squaring, reciprocal for n < 0.
template <typename T>
inline T powi(T x, int n) {
  static_assert(std::is_floating_point_v<T>);
  if (n == 0) return T(1);
  bool neg = n < 0;
  std::uint32_t u = neg ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  T pow = T(1);
  for (;;) {
    if (u & 1u) pow *= x;
    u >>= 1;
    if (u == 0) break;
    x *= x;
  }
  return neg ? T(1) / pow : pow;
}
inline int powi(int x, int n) {
  if (n < 0) return (x == 1) ? 1 : (x == -1 ? ((n & 1) ? -1 : 1) : 0);
  int pow = 1;
  for (; n; n >>= 1) {
    if (n & 1) pow *= x;
    if (n > 1) x *= x;
  }
  return pow;
}

template <typename T> constexpr T huge() { return std::numeric_limits<T>::max(); }
template <typename T> constexpr T tiny() { return std::numeric_limits<T>::min(); }
template <typename T> constexpr T epsilon() { return std::numeric_limits<T>::epsilon(); }

}  // namespace vx::rt
