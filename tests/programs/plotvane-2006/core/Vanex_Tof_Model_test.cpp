// The time-of-flight peak model: the Jacobian against central differences for every kind of parameter, Gaussian
// only and mixed, the Lorentzian switch, the variance and its slopes, the background's fallback, the guards, and the
// model routine's chi-square and counters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_tof_model.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "vanex_fit_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_fit_test;
namespace F = vanex_fit_setup;
namespace M = vanex_tof_model;
using LSV = ORVL_Least_Squares::LSQ_State_Vector;

// Background points (t, y), the globals Alpha, Beta, Sig-2, Sig-1, Sig-0, Eta, and peaks (P, I, sS, sA, sB, sE).
struct Model {
  std::vector<std::pair<float, float>> bkg;
  std::vector<float> glb;
  std::vector<std::vector<float>> peaks;
  float d2tof = 7000.0f;
};

void load(const Model& md) {
  Vanex_Test_Access::fit_setup().Job.n_ba = static_cast<int>(md.bkg.size());
  Vanex_Test_Access::fit_setup().Job.d2tof = md.d2tof;
  Vanex_Test_Access::shared().Background_Points.n = F::State().Job.n_ba;
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  v = {};
  int i = 0;
  for (float g : md.glb) v.value(++i) = g;
  for (size_t j = 0; j < md.bkg.size(); ++j) {
    Vanex_Test_Access::shared().Background_Points.x(static_cast<int>(j) + 1) = md.bkg[j].first;
    v.value(++i) = md.bkg[j].second;
  }
  for (const auto& p : md.peaks)
    for (float e : p) v.value(++i) = e;
  v.n_params = i;
}

const Model two_peaks{{{10000.0f, 10.0f}, {15000.0f, 12.0f}, {20000.0f, 15.0f}},
                      {0.3f, 0.05f, 1.0f, 40.0f, 5.0f, 0.0f},
                      {{14000.0f, 5000.0f, 10.0f, 0.01f, 0.005f, 0.0f}, {17500.0f, 3000.0f, -4.0f, -0.02f, 0.01f, 0.0f}}};

// Every parameter's analytic slope against central differences of the value, at points on both flanks of both
// peaks, between them, and before the background line (the fallback on parameters 7 and 8).
TEST(VanexTofModel, JacobianAgainstCentralDifferences) {
  for (const bool mixed : {false, true}) {
    SCOPED_TRACE(mixed ? "pseudo-Voigt" : "Gaussian");
    fresh_state();
    Model md = two_peaks;
    if (mixed) {
      md.glb[5] = 0.2f;
      md.peaks[0][5] = 0.05f;
      md.peaks[1][5] = -0.03f;
    }
    load(md);
    const int n = F::State().Fit_Vector.n_params;
    ASSERT_EQ(n, 6 + 3 + 12);
    // Steps above single-precision noise and small beside the widths (FWHM about 30 us) and the decays.
    const double glb_step[6] = {1.0e-3, 2.0e-4, 1.0e-2, 0.1, 0.5, 1.0e-2};
    const double peak_step[6] = {0.1, 10.0, 0.5, 1.0e-3, 2.0e-4, 1.0e-2};
    for (float t : {13950.0f, 14000.0f, 14045.0f, 14120.0f, 12000.0f, 17470.0f, 17520.0f, 17650.0f, 9000.0f}) {
      SCOPED_TRACE(t);
      LSV v = F::State().Fit_Vector;
      float y = 0.0f;
      M::Tof_Profile_Derivatives(1, t, y, v, true);
      for (int j = 1; j <= n; ++j) {
        SCOPED_TRACE(j);
        if (!mixed && j == 6) continue;  // without the Lorentzian part eta has no slope, and a step would switch it on
        if (!mixed && j > 9 && (j - 9) % 6 == 0) continue;
        const double step = j <= 6 ? glb_step[j - 1] : j <= 9 ? 0.5 : peak_step[(j - 10) % 6];
        double f[2];
        for (int s = 0; s < 2; ++s) {
          LSV w = F::State().Fit_Vector;
          w.value(j) = static_cast<float>(static_cast<double>(w.value(j)) + (s ? step : -step));
          float yy = 0.0f;
          M::Tof_Profile_Value(1, t, yy, w);
          f[s] = yy;
        }
        const double numeric = (f[1] - f[0]) / (2.0 * step);
        const double noise = 4.0e-7 * (std::fabs(static_cast<double>(y)) + 1.0) / step;
        EXPECT_NEAR(static_cast<double>(v.derivative(j)), numeric, 0.02 * std::fabs(numeric) + noise);
      }
    }
  }
}

// The variance of each peak from the constant and the Sig terms, and its factors; a variance at or below 1.0e-4
// zeroes them; a constant of 0 is taken as 6000.0.
TEST(VanexTofModel, PeakTables) {
  fresh_state();
  Model md = two_peaks;
  md.peaks.push_back({7000.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  md.glb = {0.3f, 0.05f, 1.0f, 40.0f, 5.0f, 0.0f};
  load(md);
  float y = 0.0f;
  M::Tof_Profile_Value(1, 14000.0f, y, Vanex_Test_Access::fit_setup().Fit_Vector);
  ASSERT_EQ(M::State().Tables.np, 3);
  EXPECT_FLOAT_EQ(M::State().Tables.v(1), 5.0f + 40.0f * 4.0f + 16.0f);
  EXPECT_FLOAT_EQ(M::State().Tables.dv_sig2(1), 16.0f);
  EXPECT_FLOAT_EQ(M::State().Tables.dv_sig1(2), 6.25f);
  EXPECT_FLOAT_EQ(M::State().Tables.dv_sig0(3), 1.0f);
  EXPECT_FLOAT_EQ(M::State().Tables.intensity(2), 3000.0f);

  auto& job_vector = Vanex_Test_Access::fit_setup().Fit_Vector;
  job_vector.value(3) = job_vector.value(4) = job_vector.value(5) = 0.0f;
  Vanex_Test_Access::fit_setup().Job.d2tof = 0.0f;
  LSV v = F::State().Fit_Vector;
  M::Tof_Profile_Derivatives(1, 14000.0f, y, v, true);
  EXPECT_FLOAT_EQ(M::State().Tables.d2tof, 6000.0f);
  EXPECT_EQ(M::State().Tables.v(1), 0.0f);
  EXPECT_EQ(M::State().Tables.dv_sig1(1), 0.0f);
  // shift_sigma 10 still gives the first peak its width: finite values and slopes, none on the Sig terms.
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_GT(y, 12.0f);
  EXPECT_EQ(v.derivative(4), 0.0f);
  EXPECT_NE(v.derivative(12), 0.0f);
}

// The Lorentzian switch: Eta or any peak's eta shift beyond 1.0e-5, or any of their codes 1, turns it on for all.
TEST(VanexTofModel, LorentzianSwitch) {
  struct Case {
    float eta;
    int eta_code;
    float shift;  // of peak 2
    int shift_code;
    int flag;
  };
  for (const Case& c : std::vector<Case>{{0.0f, 0, 0.0f, 0, 0},
                                         {1.0e-5f, 0, -1.0e-5f, 0, 0},
                                         {2.0e-5f, 0, 0.0f, 0, -1},
                                         {0.0f, 1, 0.0f, 0, -1},
                                         {0.0f, 0, -2.0e-5f, 0, -1},
                                         {0.0f, 0, 0.0f, 1, -1},
                                         {0.0f, 0, 0.0f, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.eta) + " " + std::to_string(c.shift_code));
    fresh_state();
    Model md = two_peaks;
    md.glb[5] = c.eta;
    md.peaks[1][5] = c.shift;
    load(md);
    Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(6) = static_cast<std::int16_t>(c.eta_code);
    Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(21) = static_cast<std::int16_t>(c.shift_code);
    float y = 0.0f;
    M::Tof_Profile_Value(1, 14000.0f, y, Vanex_Test_Access::fit_setup().Fit_Vector);
    EXPECT_EQ(Vardex_Tof_Profiles::Tof_Lorentz_Flag, c.flag);
  }
  // Without peak parameters only Eta and its code decide.
  fresh_state();
  Model md = two_peaks;
  md.peaks.clear();
  md.glb[5] = 0.5f;
  load(md);
  float y = 0.0f;
  M::Tof_Profile_Value(1, 14000.0f, y, Vanex_Test_Access::fit_setup().Fit_Vector);
  EXPECT_EQ(Vardex_Tof_Profiles::Tof_Lorentz_Flag, -1);
  EXPECT_EQ(M::State().Tables.np, 0);
  EXPECT_FLOAT_EQ(y, 10.0f + 2.0f * 0.8f);
}

// A peak without a usable window (alpha 0, or a variance and shift giving no number) adds nothing and no slope;
// the background outside the line follows its first and last points.
TEST(VanexTofModel, GuardsAndBackground) {
  fresh_state();
  Model md = two_peaks;
  md.glb[0] = 0.0f;
  md.peaks[0][3] = 0.0f;  // alpha of peak 1: 0
  md.peaks[1][2] = std::nanf("");
  load(md);
  for (float t : {13990.0f, 14010.0f, 17500.0f}) {
    LSV v = F::State().Fit_Vector;
    float y = 0.0f;
    M::Tof_Profile_Derivatives(1, t, y, v, true);
    EXPECT_TRUE(std::isfinite(y)) << t;
    if (t < 14000.0f || t > 17000.0f) {
      EXPECT_FLOAT_EQ(y, t < 15000.0f ? 10.0f + 2.0f * (t - 10000.0f) / 5000.0f : 12.0f + 3.0f * (t - 15000.0f) / 5000.0f)
          << t;
      EXPECT_EQ(v.derivative(11), 0.0f);
      EXPECT_EQ(v.derivative(17), 0.0f);
    }
  }
  // Beyond the line on either side: parameters 7 and 8 with c from the whole line.
  for (float t : {9000.0f, 21000.0f}) {
    LSV v = F::State().Fit_Vector;
    v.n_params = 9;
    float y = 0.0f;
    M::Tof_Profile_Derivatives(1, t, y, v, true);
    const float c = (t - 10000.0f) / 10000.0f;
    EXPECT_FLOAT_EQ(y, 10.0f + 2.0f * c) << t;
    EXPECT_FLOAT_EQ(v.derivative(7), 1.0f - c);
    EXPECT_FLOAT_EQ(v.derivative(8), c);
    EXPECT_EQ(v.derivative(9), 0.0f);
  }
}

// The model routine: residuals over sigma, chi-square over max(m - n, 1) with improving lines only, the Jacobian
// as minus the free parameters' slopes over sigma, and both counters.
TEST(VanexTofModel, ModelRoutineChiSquareAndCounters) {
  fresh_state();
  load(two_peaks);
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  for (int j : {7, 10, 11}) v.refine_code(j) = 1;
  auto& p = vanex_cw_model::Points_For_Fit();
  const int m = 12;
  p.m = m;
  for (auto* a : {&p.x, &p.yobs, &p.sig, &p.ycalc, &p.bgr, &p.w}) a->allocate(m);
  for (int i = 1; i <= m; ++i) {
    p.x(i) = 13900.0f + 20.0f * static_cast<float>(i);
    p.yobs(i) = 50.0f;
    p.sig(i) = 2.0f;
  }
  vx::rt::Vec<float> xfree(3), fvec(m);
  vx::rt::Mat<float> fjac(m, 3);
  xfree(1) = v.value(7);
  xfree(2) = 14010.0f;
  xfree(3) = v.value(11);
  Vanex_Test_Access::values<M::TOF_Model_Record>().Best_Chi2 = 1.0e30f;
  Vanex_Test_Access::fit_setup().Conditions.n_function_calls = 4;
  Vanex_Test_Access::fit_setup().Conditions.n_jacobian_calls = 0;
  int flag = 1;
  M::Tof_Fit_Model(m, 3, xfree, fvec, fjac, flag);
  LSV w = v;
  w.value(10) = 14010.0f;
  double ss = 0.0;
  for (int i = 1; i <= m; ++i) {
    float y = 0.0f;
    M::Tof_Profile_Value(i, p.x(i), y, w);
    EXPECT_FLOAT_EQ(fvec(i), (50.0f - y) / 2.0f);
    ss += static_cast<double>(fvec(i)) * static_cast<double>(fvec(i));
  }
  EXPECT_NEAR(M::State().Best_Chi2, ss / 9.0, 1e-4 * ss);
  EXPECT_EQ(F::State().Conditions.n_function_calls, 5);
  EXPECT_EQ(F::State().Fit_Vector.value(10), 14000.0f) << "the job's vector is left alone";
  xfree(3) = 1.0e6f;
  M::Tof_Fit_Model(m, 3, xfree, fvec, fjac, flag);
  EXPECT_EQ(F::State().Conditions.n_function_calls, 5) << "a worse evaluation shows no line";
  xfree(3) = 5000.0f;
  flag = 2;
  M::Tof_Fit_Model(m, 3, xfree, fvec, fjac, flag);
  EXPECT_EQ(F::State().Conditions.n_jacobian_calls, 1);
  for (int i = 1; i <= m; ++i) {
    LSV d = w;
    float y = 0.0f;
    M::Tof_Profile_Derivatives(i, p.x(i), y, d, true);
    EXPECT_FLOAT_EQ(fjac(i, 1), -d.derivative(7) / 2.0f);
    EXPECT_FLOAT_EQ(fjac(i, 2), -d.derivative(10) / 2.0f);
    EXPECT_FLOAT_EQ(fjac(i, 3), -d.derivative(11) / 2.0f);
  }
  // As many points as free parameters: divided by 1.
  Vanex_Test_Access::values<M::TOF_Model_Record>().Best_Chi2 = 1.0e30f;
  flag = 1;
  M::Tof_Fit_Model(3, 3, xfree, fvec, fjac, flag);
  double s3 = 0.0;
  for (int i = 1; i <= 3; ++i) s3 += static_cast<double>(fvec(i)) * static_cast<double>(fvec(i));
  EXPECT_NEAR(M::State().Best_Chi2, s3, 1e-4 * s3 + 1e-6);
}

}  // namespace
