/*
 * Works out two intensity corrections: the extinction factor with its derivatives, and the
 * absorption of a cylinder. Absorption goes in two steps: the angle first gives ten coefficients,
 * then these and t give the transmission and its log slope. Only the set for a bank angle is kept
 * in the store; the transmission takes its coefficients as an argument and never reads that set.
 */
#include "pattern_data/Vardex_Intensity_Corrections.hpp"

#include <cmath>

struct Vardex_Intensity_Corrections::Intensity_Corrections_Access {
  static constexpr Intensity_Corrections_Variables& Values = Intensity_Corrections_Store::Values;
};
namespace {
auto& V = Vardex_Intensity_Corrections::Intensity_Corrections_Access::Values;
}

namespace Vardex_Intensity_Corrections {

void Reset_Intensity_Corrections_Variables() { V = Intensity_Corrections_Variables{}; }

void Extinction_Becker_Coppens(float f2, const Extinction_Coefficients& coef, float r, float g, int model, float& y,
                               float* dy_dr, float* dy_dg) {
  const float t = coef(1), a = coef(2), ca = coef(3), cb = coef(4);
  const float c = 1.5f * r / a;
  // Phi stays 0 for any other model, which makes x 0 and y exactly 1.
  float phi = 0.0f;
  if (model == 1) phi = 1.0f / std::sqrt(1.0f + c * c / (2.0f * g * g));
  else if (model == 2) phi = 1.0f / (1.0f + c / (1.5f * g));
  const float x = (t * f2 / 1.5f) * c * phi;
  const float bx = 1.0f + cb * x;
  y = 1.0f / std::sqrt(1.0f + 2.0f * x + ca * x * x / bx);
  if (dy_dr == nullptr && dy_dg == nullptr) return;
  // Since x varies as c * phi, c * phi * tt is the relative loss of phi per relative rise of c,
  // and equally its gain per relative rise of g.
  float tt = 0.0f;
  if (model == 1) tt = c * phi / (2.0f * g * g);
  else if (model == 2) tt = 1.0f / (1.5f * g);
  const float dy_dx = -y * y * y * (1.0f + ca * x * (2.0f + cb * x) / (2.0f * bx * bx));
  // Divides by r, so r must not be zero when this derivative is asked for.
  if (dy_dr != nullptr) *dy_dr = x * dy_dx * (1.0f - c * phi * tt) / r;
  if (dy_dg != nullptr) *dy_dg = c * phi * x * tt * dy_dx / g;
}

Cylinder_Coefficients Cylinder_Absorption_At(float x) {
  // x must not be negative, or the square root below gives NaN.
  const float s = x * x;
  // The fitted form in y = sin^2 theta: its square root is x itself.
  const float y = s, ry = x, qy = std::sqrt(x);
  Cylinder_Coefficients c;
  c(1) = 1.71133f - 0.0368f * s;
  c(2) = -0.0927f - 0.375f * s;
  c(3) = 1.697653f;
  c(4) = (25.99978f - 0.01911f * qy) * std::exp(-0.024514f * y) - 26.0456f + 0.109561f * ry;
  c(5) = (0.871081f * y + 1.219077f) * y * ry - 0.02489f - 0.2327f * y * y * y - 0.39499f * y - 1.31268f * y * y;
  c(6) = 0.018167f * y + 0.003045f - 0.03305f * y * y;
  c(7) = (((0.1002088f - 0.0336778f * y) * y - 0.0877629f) * y + 0.11075504f) * y + 0.01433902f;
  c(8) = (0.013869f - 0.01249f * y) * std::exp(3.27094f * y) +
         (13.77317f * y + 0.337894f) / std::pow(1.0f + 11.53544f * y, 1.555039f);
  c(9) = 1.933433f / std::pow(1.0f + 23.12967f * y, 1.686715f) + 1.163198f - 0.13576f * ry;
  c(10) = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * y, 148.4202f);
  return c;
}

void Cylinder_Absorption_Coefficients(float x) { V.Cylinder_Absorption_Set = Cylinder_Absorption_At(x); }

Cylinder_Transmission Cylinder_Absorption(const Cylinder_Coefficients& c, float t) {
  Cylinder_Transmission r;
  if (t < 3.0f) {
    // At t = 0 this gives A = 1 and a slope of -c(3).
    r.A = std::exp(-t * (c(3) + t * (c(4) + t * (c(5) + c(6) * t))));
    r.Dlog_Dt = -(c(3) + 2.0f * c(4) * t + 3.0f * c(5) * t * t + 4.0f * c(6) * t * t * t);
  } else {
    // At t = 3 base is 1, so A starts at c(7); for positive c(8) and c(9) it then tends to c(10).
    const float base = 1.0f + c(8) * (t - 3.0f);
    r.A = c(10) + (c(7) - c(10)) / std::pow(base, c(9));
    r.Dlog_Dt = -c(8) * c(9) * (c(7) - c(10)) / (std::pow(base, c(9) + 1.0f) * r.A);
  }
  return r;
}

}  // namespace Vardex_Intensity_Corrections
