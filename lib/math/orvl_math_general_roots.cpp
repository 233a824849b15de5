// Brent's root finder, shared by the programs that split a pseudo-Voigt width into its Gaussian and Lorentzian parts.
#include "math/orvl_math_general_roots.hpp"

#include <algorithm>
#include <cmath>

namespace orvl_math_general {

// On a bracketing interval b holds the best estimate, c the end across the root and a the previous
// b. Each pass restores that arrangement, tests for convergence, then moves b by an interpolated
// step or by half the bracket.
float brent_root(const std::function<float(float)>& f, float x1, float x2, float tol) {
  constexpr float EPS = 3.0e-8f;
  constexpr int Max_Evaluations = 100;
  init_err_mathgen();
  float a = x1, b = x2, fa = f(a), fb = f(b);
  if ((fa > 0.f && fb > 0.f) || (fa < 0.f && fb < 0.f)) {
    Err_MathGen = true;
    Err_MathGen_Mess = "brent_root: the interval does not bracket a root";
  }
  float c = b, fc = fb, d = 0.f, e = 0.f;
  for (int evaluation = 1; evaluation <= Max_Evaluations; ++evaluation) {
    if ((fb > 0.f && fc > 0.f) || (fb < 0.f && fc < 0.f)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const float tol1 = 2.f * EPS * std::fabs(b) + 0.5f * tol;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) < tol1 || std::fabs(fb) < EPS) break;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float p = 0.f, q = 0.f;
      // With a equal to c only two points are known, so the step is a secant: for x - 0.75 on [0,
      // 1], s = -1/3 and xm = -0.5 give d = -0.25 and b = 0.75.
      if (std::fabs(a - c) < EPS) {
        p = 2.f * xm * s;
        q = 1.f - s;
      } else {
        const float qq = fa / fc, r = fb / fc;
        p = s * (2.f * xm * qq * (qq - r) - (b - a) * (r - 1.f));
        q = (qq - 1.f) * (r - 1.f) * (s - 1.f);
      }
      if (p > 0.f) q = -q;
      p = std::fabs(p);
      // Interpolation is kept only if it goes less than three quarters of the way to c and less
      // than half the step before last; otherwise the bracket is halved.
      if (2.f * p < std::min(3.f * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
  }
  return b;
}

}  // namespace orvl_math_general
