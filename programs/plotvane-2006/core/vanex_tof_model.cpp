/*
 * Calculates one point of the pattern and its derivatives by adding the peaks near it to a
 * background line. The calls share tables: point 1 fills them from the parameter vector, and later
 * points reuse them, so an evaluation must begin at point 1 and keep its parameters until its last
 * point.
 */
#include "core/vanex_tof_model.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_shared_state.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "rt/io.hpp"

struct vanex_tof_model::TOF_Model_Access {
  static constexpr TOF_Model_State& Values = TOF_Model_Record::Values;
};

namespace vanex_tof_model {

namespace {

TOF_Model_State& V = TOF_Model_Access::Values;

constinit ORVL_Least_Squares::LSQ_State_Vector Work{};

namespace F = vanex_fit_setup;
namespace W = vanex_shared_state;
namespace P = Vardex_Tof_Profiles;

// 2 sqrt(2 ln 2), the full width at half maximum of a Gaussian of unit sigma.
constexpr float Fwhm_Per_Sigma = 2.35482f;
constexpr float Ln4 = 1.3862944f;

void prepare(const ORVL_Least_Squares::LSQ_State_Vector& vs, int nb) {
  // An eta that is zero but refined still needs the Lorentzian part, or its derivative would be
  // missing.
  bool lorentz = std::fabs(vs.value(6)) > 1.0e-5f || vs.refine_code(6) == 1;
  V.Tables.np = 0;
  // A job that bypassed the dialog may hold no constant: every d would then be infinite.
  V.Tables.d2tof = F::State().Job.d2tof > 0.0f ? F::State().Job.d2tof : 6000.0f;
  if (vs.n_params >= nb + 7) {
    // Integer division drops the remainder: nb = 2 and n_params = 20 give 17 / 6 = 2 peaks.
    V.Tables.np = std::min((vs.n_params - nb - 1) / 6, Max_Peaks);
    for (int k = 1; k <= V.Tables.np; ++k) {
      const int b = nb + 7 + 6 * (k - 1);
      if (std::fabs(vs.value(b + 5)) > 1.0e-5f || vs.refine_code(b + 5) == 1) lorentz = true;
      // The variance is sig0 + sig1 d^2 + sig2 d^4: a position of 12000 with d2tof = 6000 has d =
      // 2, so the factors are 1, 4 and 16.
      const float d = vs.value(b) / V.Tables.d2tof, d2 = d * d, d4 = d2 * d2;
      const float v = vs.value(5) + vs.value(4) * d2 + vs.value(3) * d4;
      V.Tables.v(k) = v;
      V.Tables.intensity(k) = vs.value(b + 1);
      const bool usable = v > 1.0e-4f;
      V.Tables.dv_sig2(k) = usable ? d4 : 0.0f;
      V.Tables.dv_sig1(k) = usable ? d2 : 0.0f;
      V.Tables.dv_sig0(k) = usable ? 1.0f : 0.0f;
    }
  }
  P::Set_Tof_Lorentz_Flag(lorentz ? -1 : 0);
}

}  // namespace

void Tof_Profile_Derivatives(int i, float t, float& y, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives) {
  const int nb = F::State().Job.n_ba;
  const auto& bx = W::State().Background_Points.x;
  if (i == 1) prepare(vs, nb);
  for (int j = 1; j <= vs.n_params; ++j) vs.derivative(j) = 0.0f;

  int j0 = 0;
  for (int j = 1; j <= nb - 1; ++j)
    if (bx(j) <= t && t <= bx(j + 1)) {
      j0 = j;
      break;
    }
  // Outside the background line its first and last points set the slope.
  const int lo = j0 > 0 ? j0 : 1;
  const float x1 = bx(lo), x2 = j0 > 0 ? bx(j0 + 1) : bx(std::max(nb, 1));
  // Weight of the right-hand point: t = 1250 between 1000 and 2000 gives c = 0.25, hence
  // derivatives 0.75 and 0.25. Coinciding positions give 0 instead of a division by zero.
  const float c = x2 != x1 ? (t - x1) / (x2 - x1) : 0.0f;
  y = vs.value(6 + lo) + (vs.value(7 + lo) - vs.value(6 + lo)) * c;
  if (derivatives) {
    vs.derivative(6 + lo) = 1.0f - c;
    vs.derivative(7 + lo) = c;
  }

  P::Tof_Shape_Derivs g_d{};
  for (int k = 1; k <= V.Tables.np; ++k) {
    const int b = nb + 7 + 6 * (k - 1);
    const float dd = t - vs.value(b);
    const float alpha = vs.value(1) + vs.value(b + 3), beta = vs.value(2) + vs.value(b + 4);
    const float var = vs.value(b + 2) + V.Tables.v(k);
    const float h = Fwhm_Per_Sigma * std::sqrt(std::fabs(var));
    // The reach is 15 times the decay width plus the Gaussian width, with alpha before the peak
    // and beta after it: a decay of 0.1 and h = 10 give 15 (13.86 + 10), about 358.
    const float window = 15.0f * (Ln4 / (dd <= 0.0f ? alpha : beta) + h);
    // A window that is not a number (no width, no decay) has nothing to show.
    if (!std::isfinite(window) || !std::isfinite(h) || !(std::fabs(dd) <= window)) continue;
    const float eta = vs.value(6) + vs.value(b + 5);
    float g = 0.0f;
    P::Tof_B2b_Gauss(dd, alpha, beta, h, eta, g, derivatives ? &g_d : nullptr);
    const float ik = V.Tables.intensity(k);
    y += ik * g;
    if (!derivatives) continue;
    // H follows |variance|: below zero the variance moves the width the other way.
    const float dvar = (var < 0.0f ? -1.0f : 1.0f) * ik * g_d(4);
    // Each decay is a global value plus the peak's shift, so both receive the same derivative; the
    // global one sums over the peaks.
    vs.derivative(1) += ik * g_d(1);
    vs.derivative(b + 3) += ik * g_d(1);
    vs.derivative(2) += ik * g_d(2);
    vs.derivative(b + 4) += ik * g_d(2);
    vs.derivative(3) += V.Tables.dv_sig2(k) * dvar;
    vs.derivative(4) += V.Tables.dv_sig1(k) * dvar;
    vs.derivative(5) += V.Tables.dv_sig0(k) * dvar;
    vs.derivative(b + 2) += dvar;
    vs.derivative(6) += ik * g_d(6);
    vs.derivative(b + 5) += ik * g_d(6);
    // Negative because dd = t - position falls as the position rises.
    vs.derivative(b) -= ik * g_d(3);
    vs.derivative(b + 1) += g;
  }
}

void Tof_Fit_Model(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec, vx::rt::Mat<float>& fjac,
                   int& iflag) {
  // Supplies only the function for one point; tables, Work and Best_Chi2 persist between calls.
  vanex_cw_model::Fit_Model_Request(m, n, xfree, fvec, fjac, iflag, Work, V.Best_Chi2,
                                    [](int i, float t, float& y, ORVL_Least_Squares::LSQ_State_Vector& vs,
                                       bool derivatives) { Tof_Profile_Derivatives(i, t, y, vs, derivatives); });
}

}  // namespace vanex_tof_model
