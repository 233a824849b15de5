#include <algorithm>
#include <cmath>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"

namespace Vardex_Reflections {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;

namespace {

// Slots of the phase in a time-of-flight pattern that carry the extinction and the two absorption parameters.
constexpr int Ext_Tof = RD::slot::Shape1;
constexpr int Tof_Abs1 = RD::slot::S_L;
constexpr int Tof_Abs2 = RD::slot::D_L;

struct Factor_And_Slopes {
  float A = 1.0f, D1 = 0.0f, D2 = 0.0f;  // the factor and its relative derivatives
};

// Absorption of the sample at the wavelength lambda of the reflection, model Iabscor.
Factor_And_Slopes absorption(int model, float lambda, float a1, float a2) {
  namespace IC = Vardex_Intensity_Corrections;
  const auto& c = IC::Cylinder_Absorption_Set;
  Factor_And_Slopes f;
  switch (model) {
    case 1: {
      const float t = a1 * lambda + a2;
      if (t <= 0.001f) {
        f.A = 1.0f - t * (1.0f - 2.0f * t / 3.0f);
        f.D2 = (4.0f * t / 3.0f - 1.0f) / f.A;
      } else {
        const float e = std::exp(-2.0f * t);
        f.A = (1.0f - e) / (2.0f * t);
        f.D2 = (e / f.A - 1.0f) / t;
      }
      f.D1 = lambda * f.D2;
      break;
    }
    case 2: {
      const float t = a1 * lambda;
      f.A = std::exp(-(c(1) + c(2) * t) * t);
      f.D1 = -lambda * (c(1) + 2.0f * c(2) * t);
      break;
    }
    case 3:
      f.A = std::exp(-a1 * lambda);
      f.D1 = -lambda;
      break;
    case 4: {
      const float t = a1 * lambda;
      if (t < 3.0f) {
        f.A = std::exp(-t * (c(3) + t * (c(4) + t * (c(5) + c(6) * t))));
        f.D1 = -lambda * (c(3) + 2.0f * c(4) * t + 3.0f * c(5) * t * t + 4.0f * c(6) * t * t * t);
      } else {
        const float base = 1.0f + c(8) * (t - 3.0f);
        f.A = c(10) + (c(7) - c(10)) / std::pow(base, c(9));
        f.D1 = -lambda * c(8) * c(9) * (c(7) - c(10)) / (std::pow(base, c(9) + 1.0f) * f.A);
      }
      break;
    }
    default:
      break;
  }
  return f;
}

// Extinction of a reflection of squared structure factor ff recorded at lambda, in a cell of volume v, seen by a bank
// at sin^2 theta_b: the Laue and Bragg limits mixed by the bank angle, and the slope of its logarithm in ExtTOF.
Factor_And_Slopes extinction(float ext, float ff, float lambda, float v, float sin2_b) {
  Factor_And_Slopes f;
  if (!(ext > 0.0f)) return f;
  const float lv = lambda / v;
  const float y = ff * lv * lv;
  const float x = ext * y;
  const float eb = 1.0f / std::sqrt(1.0f + x);
  const float deb = -0.5f * eb / (1.0f + x);
  float el = 0.0f, del = 0.0f;
  if (x < 1.0f) {
    el = 1.0f - x / 2.0f + x * x / 4.0f - 5.0f * x * x * x / 48.0f;
    del = -0.5f + 0.5f * x - 0.3125f * x * x;
  } else {
    const float k = std::sqrt(2.0f / (3.14159265f * x));
    const float s = 1.0f - 1.0f / (8.0f * x) - 3.0f / (128.0f * x * x) - 15.0f / (1024.0f * x * x * x);
    const float ds = 1.0f / (8.0f * x * x) + 6.0f / (128.0f * x * x * x) + 45.0f / (1024.0f * x * x * x * x);
    el = k * s;
    del = -0.5f * k * s / x + k * ds;
  }
  f.A = el * (1.0f - sin2_b) + eb * sin2_b;
  const float de = (1.0f - sin2_b) * del + sin2_b * deb;
  f.D1 = y * de / f.A;
  return f;
}

}  // namespace

void Preferred_Orientation_Tof(int pattern, int reflection, int phase, float q2, float s2, const V3<float>& h,
                               const M3<float>& metric, float& value, int deriv_flag) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const auto& num = pp.Num;
  const auto& code = pp.Code;
  const bool refs_held = D::REFS.allocated() && reflection >= 1 && reflection <= D::REFS.extent(1) &&
                         pattern >= 1 && pattern <= D::REFS.extent(3);
  const float two_sin = p.Glb(RD::glb::Lambda);  // 2 sin theta of the bank
  const float lambda = refs_held ? D::REFS(reflection, 4, pattern) * two_sin : 0.0f;

  const detail::Texture_Result t =
      detail::Texture_Factor(pattern, phase, q2, h, metric, 0.0f, RD::Run.N_Refined != 0 && deriv_flag != 0, true);
  const Factor_And_Slopes a = absorption(p.Iabscor, lambda, v(Tof_Abs1), v(Tof_Abs2));
  const bool ff_held = D::FF.allocated() && reflection >= 1 && reflection <= D::FF.extent(1) && pattern <= D::FF.extent(2);
  const float ff = ff_held ? D::FF(reflection, pattern) : 0.0f;
  const Factor_And_Slopes e = extinction(v(Ext_Tof), ff, lambda, RD::Phase_Cell_Volume(phase, pattern),
                                         two_sin * two_sin / 4.0f);
  const float B = std::exp(-2.0f * v(RD::slot::Bov) * s2);
  const float factor = a.A * t.P * B * e.A;
  const float value_in = value;
  if (!detail::Apply_Correction_Factor(pattern, reflection, factor, value, deriv_flag)) return;
  detail::Add_Derivative(num(RD::slot::Bov), code(RD::slot::Bov), -2.0f * s2 * value);
  detail::Add_Texture_Derivatives(pattern, phase, t, value_in * a.A * B * e.A);
  detail::Add_Derivative(num(Tof_Abs1), code(Tof_Abs1), a.D1 * value);
  detail::Add_Derivative(num(Tof_Abs2), code(Tof_Abs2), a.D2 * value);
  detail::Add_Derivative(num(Ext_Tof), code(Ext_Tof), e.D1 * value);
}

}  // namespace Vardex_Reflections
