#include "profile/Vardex_Axial_Divergence.hpp"

#include <cmath>

namespace Vardex_Axial_Divergence {

namespace {

// Legendre polynomial P_n and its derivative at x, by the three-term recurrence.
void legendre(int n, double x, double& p, double& dp) {
  double p0 = 1.0, p1 = x;
  for (int k = 2; k <= n; ++k) {
    const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  p = n == 0 ? 1.0 : p1;
  dp = n * (x * p1 - p0) / (x * x - 1.0);
}

}  // namespace

void Gauss_Legendre_Tables() {
  GL_Abscissae(0) = 0.0f;
  GL_Weights(0) = 0.0f;
  const double pi = 3.14159265358979323846;
  for (int r = 1; r <= GL_Rules; ++r) {
    const int n = GL_Counts(r);
    const int half = n / 2;
    // Root j of P_n counted from the largest; stored from the smallest positive one.
    for (int j = 1; j <= half; ++j) {
      double x = std::cos(pi * (j - 0.25) / (n + 0.5));
      double p = 0.0, dp = 0.0;
      for (int it = 0; it < 100; ++it) {
        legendre(n, x, p, dp);
        const double dx = p / dp;
        x -= dx;
        if (std::fabs(dx) < 1.0e-16) break;
      }
      legendre(n, x, p, dp);
      const double w = 2.0 / ((1.0 - x * x) * dp * dp);
      const int at = GL_Offsets(r) + half + 1 - j;
      GL_Abscissae(at) = static_cast<float>(x);
      GL_Weights(at) = static_cast<float>(w);
    }
  }
  GL_Tables_Filled = -1;
}

}  // namespace Vardex_Axial_Divergence
