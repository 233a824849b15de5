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
  float phi = 0.0f;
  if (model == 1) phi = 1.0f / std::sqrt(1.0f + c * c / (2.0f * g * g));
  else if (model == 2) phi = 1.0f / (1.0f + c / (1.5f * g));
  const float x = (t * f2 / 1.5f) * c * phi;
  const float bx = 1.0f + cb * x;
  y = 1.0f / std::sqrt(1.0f + 2.0f * x + ca * x * x / bx);
  if (dy_dr == nullptr && dy_dg == nullptr) return;
  float tt = 0.0f;
  if (model == 1) tt = c * phi / (2.0f * g * g);
  else if (model == 2) tt = 1.0f / (1.5f * g);
  const float dy_dx = -y * y * y * (1.0f + ca * x * (2.0f + cb * x) / (2.0f * bx * bx));
  if (dy_dr != nullptr) *dy_dr = x * dy_dx * (1.0f - c * phi * tt) / r;
  if (dy_dg != nullptr) *dy_dg = c * phi * x * tt * dy_dx / g;
}

void Cylinder_Absorption_Coefficients(float x) {
  const float s = x * x, rx = std::sqrt(x), qx = std::sqrt(rx);
  vx::rt::FVec<float, 10>& c = V.Cylinder_Absorption_Set;
  c(1) = 1.71133f - 0.0368f * s;
  c(2) = -0.0927f - 0.375f * s;
  c(3) = 1.697653f;
  c(4) = (25.99978f - 0.01911f * qx) * std::exp(-0.024514f * x) - 26.0456f + 0.109561f * rx;
  c(5) = (0.871081f * x + 1.219077f) * x * rx - 0.02489f - 0.2327f * x * x * x - 0.39499f * x - 1.31268f * s;
  c(6) = 0.018167f * x + 0.003045f - 0.03305f * s;
  c(7) = (((0.1002088f - 0.0336778f * x) * x - 0.0877629f) * x + 0.11075504f) * x + 0.01433902f;
  c(8) = (0.013869f - 0.01249f * x) * std::exp(3.27094f * x) +
         (13.77317f * x + 0.337894f) / std::pow(1.0f + 11.53544f * x, 1.555039f);
  c(9) = 1.933433f / std::pow(1.0f + 23.12967f * x, 1.686715f) + 1.163198f - 0.13576f * rx;
  c(10) = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * x, 148.4202f);
}

}  // namespace Vardex_Intensity_Corrections
