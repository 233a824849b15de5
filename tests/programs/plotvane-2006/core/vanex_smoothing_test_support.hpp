// The noisy pattern of the plotting program's filter reference script, for the smoothing tests of the core and of its dialog.
#pragma once

#include <cmath>

#include "rt/array.hpp"

namespace vanex_smoothing_test {

// The pattern of the reference script: a peak over 100 with uniform noise, rounded to single precision.
inline vx::rt::Vec<float> pattern(int n) {
  vx::rt::Vec<float> y(n);
  unsigned long long x = 12345;
  for (int i = 1; i <= n; ++i) {
    x = (1103515245ULL * x + 12345ULL) % 2147483648ULL;
    const double u = static_cast<double>(x) / 2147483648.0;
    const double g = (i - n / 3.0) / (n / 20.0);
    y(i) = static_cast<float>(100.0 + 50.0 * std::exp(-g * g) + 10.0 * (u - 0.5));
  }
  return y;
}

}  // namespace vanex_smoothing_test
