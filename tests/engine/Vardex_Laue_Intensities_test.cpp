// The Laue corrections (spectrum, efficiency, extinction) against hand values and central differences, and the
// accumulation of a phase's observations into the normal equations.
#include "cycle/Vardex_Laue_Intensities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace LI = Vardex_Laue_Intensities;
namespace LD = Vardex_Laue_Data;

const LI::Spectrum_Range Range{0.8f, 3.2f, 2.0f};

// At lambda 2.6 the variable is 0.5 and at Lambda_norm 0: D = (0.5, 0.5, -1); at 3.2 (and beyond) D = (1, 2, 1).
TEST(Laue_Spectrum, ChebyshevSumsAndFlux) {
  const std::vector<float> c{0.1f, 0.2f, 0.3f};
  struct Case {
    float lambda;
    int m;
    float sum;
    std::vector<float> d;
  };
  const Case cases[] = {
      {2.6f, 3, 0.05f + 0.1f - 0.3f, {0.5f, 0.5f, -1.0f}},
      {2.0f, 3, 0.0f, {0.0f, 0.0f, 0.0f}},       // at Lambda_norm every D is 0
      {3.2f, 3, 0.1f + 0.4f + 0.3f, {1.0f, 2.0f, 1.0f}},
      {4.0f, 3, 0.1f + 0.4f + 0.3f, {1.0f, 2.0f, 1.0f}},  // beyond the range: clamped to its end
      {0.8f, 2, -0.1f + 0.4f, {-1.0f, 2.0f}},
      {2.6f, 0, 0.0f, {}},
  };
  for (const Case& k : cases) {
    std::vector<float> d, df;
    EXPECT_NEAR(LI::Chebyshev_Difference_Sum(Range, k.lambda, k.m, c, &d), k.sum, 1e-6f) << k.lambda;
    ASSERT_EQ(d.size(), k.d.size()) << k.lambda;
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], k.d[i], 1e-6f) << k.lambda << " D" << i + 1;
    const float flux = LI::Chebyshev_Flux(Range, k.lambda, k.m, c, &df);
    EXPECT_NEAR(flux, k.m < 1 ? 1.0f : std::exp(-k.sum), 1e-6f) << k.lambda;
    for (std::size_t i = 0; i < df.size(); ++i) EXPECT_NEAR(df[i], -flux * k.d[i], 1e-6f) << k.lambda;
  }
}

TEST(Laue_Spectrum, HistogramFlux) {
  const std::vector<float> w{1.0f, 2.0f, 3.0f}, c{10.0f, 20.0f, 40.0f};
  const std::vector<int> num{5, 0, 7};
  struct Case {
    float lambda;
    bool found;
    float flux;
    int p1;
    float w1;
    int p2;
    float w2;
  };
  const Case cases[] = {
      {1.5f, true, 15.0f, 5, 0.5f, 0, 0.0f}, {2.5f, true, 30.0f, 0, 0.0f, 7, 0.5f},
      {3.0f, true, 40.0f, 0, 0.0f, 7, 1.0f},  // exactly at W(N): c(N), its whole weight
      {1.0f, true, 10.0f, 5, 1.0f, 0, 0.0f},  {0.5f, false, 1.0f, 0, 0.0f, 0, 0.0f},
      {3.01f, false, 1.0f, 0, 0.0f, 0, 0.0f},
  };
  for (const Case& k : cases) {
    const LI::Histogram_Point h = LI::Histogram_Flux(w, c, num, k.lambda);
    EXPECT_EQ(h.Found, k.found) << k.lambda;
    EXPECT_FLOAT_EQ(h.Flux, k.flux) << k.lambda;
    EXPECT_EQ(h.P1, k.p1) << k.lambda;
    EXPECT_FLOAT_EQ(h.W1, k.w1) << k.lambda;
    EXPECT_EQ(h.P2, k.p2) << k.lambda;
    EXPECT_FLOAT_EQ(h.W2, k.w2) << k.lambda;
  }
  // The fixed spectrum stays within its points.
  EXPECT_FLOAT_EQ(LI::Fixed_Spectrum(w, c, 2.5f), 30.0f);
  EXPECT_FLOAT_EQ(LI::Fixed_Spectrum(w, c, 3.0f), 40.0f);
  EXPECT_FLOAT_EQ(LI::Fixed_Spectrum(w, c, 9.0f), 40.0f);
  EXPECT_FLOAT_EQ(LI::Fixed_Spectrum(w, c, 0.1f), 10.0f);
}

// Every model refined: the spectrum's four coefficients (1-4), two efficiency coefficients (5, 6), the anisotropic
// extinction (7-12).
LI::Correction_Model full_model() {
  LI::Correction_Model m;
  m.Inc_Spect = 1;
  m.Det_Eff = 1;
  m.Range = Range;
  m.Flux = {0.3f, -0.2f, 0.1f, 0.05f, 0.0f, 0.7f};  // the zero ends the count: the 0.7 is not used
  m.Flux_Num = {1, 2, 3, 4, 0, 13};
  m.Eff(1) = 0.2f;
  m.Eff(2) = -0.1f;
  m.Eff_Num(1) = 5;
  m.Eff_Num(2) = 6;
  m.Ext_Model = 4;
  m.Jtyp = 1;
  m.Ext = {0.5f, 0.4f, 0.3f, 0.02f, 0.03f, 0.01f};
  m.Ext_Num = {7, 8, 9, 10, 11, 12};
  return m;
}

float* slot_of(LI::Correction_Model& m, int p) {
  if (p <= 4) return &m.Flux[static_cast<std::size_t>(p - 1)];
  if (p <= 6) return &m.Eff(p - 4);
  return &m.Ext(p - 6);
}

TEST(Laue_Correction, LogDerivativesMatchCentralDifferences) {
  const vx::rt::V3<float> hr{2.0f, -1.0f, 3.0f};
  const float s = 0.35f, lambda = 1.3f, f2 = 150.0f, nu = 25.0f, f0 = 4.0f;
  const LI::Correction_Model m = full_model();
  vx::rt::Vec<float> deriv(13);
  deriv.fill_zero();
  const LI::Correction_Result r = LI::Observation_Correction(m, f0, 0, hr, s, lambda, f2, nu, deriv, 13, nullptr);
  EXPECT_EQ(deriv(13), 0.0f);  // past the first zero coefficient
  for (int p = 1; p <= 12; ++p) {
    const double h = 1.0e-3;
    double v[2];
    for (int side = 0; side < 2; ++side) {
      LI::Correction_Model q = m;
      *slot_of(q, p) += static_cast<float>(side == 0 ? h : -h);
      vx::rt::Vec<float> scratch(13);
      scratch.fill_zero();
      v[side] = std::log(static_cast<double>(
          LI::Observation_Correction(q, f0, 0, hr, s, lambda, f2, nu, scratch, 13, nullptr).CORR));
    }
    const double numeric = (v[0] - v[1]) / (2.0 * h);
    EXPECT_NEAR(static_cast<double>(deriv(p)), numeric, 2e-3 * std::max(1.0, std::fabs(numeric))) << "parameter " << p;
  }
  EXPECT_GT(r.CORR, 0.0f);
}

TEST(Laue_Correction, ModelSelectorsAndLimits) {
  const vx::rt::V3<float> hr{1.0f, 1.0f, 0.0f};
  vx::rt::Vec<float> deriv(4);
  // Every selector 0: no starting factor, no flux, no efficiency; the record keeps what it had.
  {
    LI::Correction_Model m;
    LD::Laue_Record rec;
    rec.Flux = 7.0f;
    const auto r = LI::Observation_Correction(m, 4.0f, 0, hr, 0.2f, 1.0f, 100.0f, 60.0f, deriv, 4, &rec);
    EXPECT_EQ(r.CORR, 1.0f);
    EXPECT_EQ(rec.Flux, 7.0f);
    EXPECT_EQ(rec.h, 0);
  }
  // 1/cos(nu) at 60 degrees doubles; a flat spectrum (c(1) = 0) leaves 1 whatever follows.
  {
    LI::Correction_Model m;
    m.Inc_Spect = 1;
    m.Range = Range;
    m.Flux = {0.0f, 0.5f};
    m.Flux_Num = {1, 2};
    LD::Laue_Record rec;
    deriv.fill_zero();
    const auto r = LI::Observation_Correction(m, 4.0f, 0, {1.6f, -0.5f, 2.5f}, 0.2f, 1.0f, 100.0f, 60.0f, deriv, 4, &rec);
    EXPECT_NEAR(r.CORR, 8.0f, 1e-5f);
    EXPECT_EQ(rec.Flux, 1.0f);
    EXPECT_NEAR(rec.Efficiency, 2.0f, 1e-6f);
    EXPECT_EQ((std::vector<int>{rec.h, rec.k, rec.l}), (std::vector<int>{2, -1, 3}));  // halves away from zero
    EXPECT_EQ(deriv(1), 0.0f);
    // The origin keeps its starting factor and its record.
    LD::Laue_Record untouched;
    EXPECT_EQ(LI::Observation_Correction(m, 4.0f, 0, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 1.0f, 60.0f, deriv, 4, &untouched)
                  .CORR,
              4.0f);
    EXPECT_EQ(untouched.Efficiency, 1.0f);
  }
  // Beyond the limiting sphere the anisotropic model gives up the whole correction, with the warning.
  {
    LI::Correction_Model m = full_model();
    LD::Laue_Record rec;
    const auto r = LI::Observation_Correction(m, 4.0f, 0, {2.0f, 0.0f, 0.0f}, 0.5f, 2.5f, 100.0f, 10.0f, deriv, 4, &rec);
    EXPECT_TRUE(r.Warning);
    EXPECT_EQ(r.CORR, 4.0f);
    EXPECT_EQ(rec.Flux, 1.0f);
    EXPECT_EQ(r.Warning_Text.size(), 120u);
    EXPECT_EQ(r.Warning_Text.substr(0, r.Warning_Text.find_last_not_of(' ') + 1),
              " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     2.00    0.00    0.00  Check cell "
              "parameters !!!");
  }
  // A negative isotropic coefficient is taken as 1e-5; a histogram that does not cover lambda gives flux 1.
  {
    LI::Correction_Model m;
    m.Ext_Model = 1;
    m.Ext(1) = -3.0f;
    m.Inc_Spect = 3;
    m.W = {1.0f, 2.0f, 3.0f};
    m.Flux = {2.0f, 2.0f, 2.0f};
    m.Flux_Num = {0, 0, 0};
    m.Det_Eff = 2;
    const auto r = LI::Observation_Correction(m, 4.0f, 0, hr, 0.2f, 3.5f, 100.0f, 0.0f, deriv, 4, nullptr);
    EXPECT_TRUE(r.Ext1_Reset);
    EXPECT_TRUE(r.Outside_Histogram);
    const float s2t = std::sin(2.0f * std::asin(0.7f));
    EXPECT_NEAR(r.CORR, 4.0f / std::sqrt(1.0f + 1.0e-5f * 0.001f * 100.0f * 3.5f * 3.5f * 3.5f / s2t), 1e-5f);
  }
  // A +-k phase with effective moments weighs its satellites by the stored vector count.
  {
    LI::Correction_Model m;
    m.Det_Eff = 2;
    m.Moment_Count = 4;
    EXPECT_EQ(LI::Observation_Correction(m, 3.0f, 1, hr, 0.2f, 1.0f, 1.0f, 0.0f, deriv, 4, nullptr).CORR, 12.0f);
    EXPECT_EQ(LI::Observation_Correction(m, 3.0f, 0, hr, 0.2f, 1.0f, 1.0f, 0.0f, deriv, 4, nullptr).CORR, 3.0f);
  }
}

// Two generated reflections (F2 4 and 9, dF2/dp1 1 and 2), a correction of 2 with d ln CORR / dp2 = 0.5, scale 0.5
// refined as p3. Observations: a single one; a group of two tied to the same reflection; one without its
// reflection; one excluded (code 0); a group left open at the end.
TEST(Accumulate_Laue_Phase, GroupsScalesAndSharedStructureFactors) {
  LI::Phase_In in;
  in.Npar = 3;
  in.Ngen = 3;
  in.Generated_Used = {true, true, false};
  in.Scale(1) = 0.5f;
  in.Scale_Num(1) = 3;
  const auto obs = [](int link, int icod, float io) {
    LI::Observation_In o;
    o.Link = link;
    o.ICOD = icod;
    o.FOBS = io;
    o.SIGM = 1.0f;
    return o;
  };
  in.Observations = {obs(1, 1, 10.0f), obs(2, 1, -1.0f), obs(2, 1, 30.0f), obs(0, 1, 5.0f), obs(1, 0, 3.0f),
                     obs(1, 1, -2.0f)};
  in.Weights.Rmua = 1.0f;
  int sf_calls = 0;
  const LI::Generated_Structure_Factor sf = [&](int i, vx::rt::Vec<float>& d) {
    ++sf_calls;
    d(1) = static_cast<float>(i);
    return i == 1 ? 4.0f : 9.0f;
  };
  std::vector<int> records;
  const LI::Observation_Correction_Call corr = [&](int, int n, float, vx::rt::Vec<float>& d) {
    records.push_back(n);
    d(2) = 0.5f;
    return 2.0f;
  };
  vx::rt::Mat<float> rjac(3, 3);
  rjac.fill_zero();
  vx::rt::Vec<float> vx(3);
  vx.fill_zero();
  LI::Phase_Out out;
  LI::Accumulate_Laue_Phase(in, sf, corr, rjac, vx, out);
  EXPECT_EQ(sf_calls, 2);  // each matched reflection once, however many observations share it
  EXPECT_EQ(records, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(out.Used, 4);
  EXPECT_EQ(out.Observations, 3);  // the single one, the group, the excluded one (nothing to add)
  EXPECT_EQ(out.Dropped, 2);       // the one without its reflection, the open group
  EXPECT_EQ(out.FF, (std::vector<float>{4.0f, 9.0f, 9.0f, 0.0f, 0.0f, 4.0f}));
  EXPECT_EQ(out.CORR, (std::vector<float>{2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 2.0f}));
  EXPECT_EQ(out.Calculated, (std::vector<float>{4.0f, 0.0f, 18.0f, 0.0f, 0.0f, 0.0f}));
  // acc = Ical d ln Ical: (1, 2, 8) for the single one, (4, 9, 36) for the group, weights 1.
  EXPECT_EQ((std::vector<float>{vx(1), vx(2), vx(3)}), (std::vector<float>{54.0f, 120.0f, 480.0f}));
  const float upper[6] = {17.0f, 38.0f, 152.0f, 85.0f, 340.0f, 1360.0f};
  int n = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = i; j <= 3; ++j) EXPECT_FLOAT_EQ(rjac(i, j), upper[n++]) << i << "," << j;
  EXPECT_EQ(rjac(2, 1), 0.0f);
}

// Two twin domains, Scale1 2 (p1) and the fraction of domain 1 0.25 (p2), the last domain 0.75: observations of F2 10
// (domain 1) and 20 (domain 2), no correction; a code beyond the domains has no scale.
TEST(Accumulate_Laue_Phase, DomainFractionsScaleEachCode) {
  LI::Phase_In in;
  in.Npar = 2;
  in.Ngen = 3;
  in.Generated_Used = {true, true, true};
  in.N_Domains = 2;
  in.Scale(1) = 2.0f;
  in.Scale(2) = 0.25f;
  in.Scale_Num(1) = 1;
  in.Scale_Num(2) = 2;
  in.Weights.Rmua = 1.0f;
  const auto obs = [](int link, int icod, float io) {
    LI::Observation_In o;
    o.Link = link;
    o.ICOD = icod;
    o.FOBS = io;
    o.SIGM = 1.0f;
    return o;
  };
  in.Observations = {obs(1, 1, 6.0f), obs(2, -2, 28.0f), obs(3, 3, 1.0f)};
  const LI::Generated_Structure_Factor sf = [](int i, vx::rt::Vec<float>&) { return 10.0f * static_cast<float>(i); };
  const LI::Observation_Correction_Call corr = [](int, int, float, vx::rt::Vec<float>&) { return 1.0f; };
  vx::rt::Mat<float> rjac(2, 2);
  rjac.fill_zero();
  vx::rt::Vec<float> vx(2);
  vx.fill_zero();
  LI::Phase_Out out;
  LI::Accumulate_Laue_Phase(in, sf, corr, rjac, vx, out);
  // Ical 5 and 30; dIcal/dScale1 = D(k) F2 (2.5, 15), dIcal/dD1 = +-Scale1 F2 (20, -40); the third has Ical 0.
  EXPECT_EQ(out.Calculated, (std::vector<float>{5.0f, 30.0f, 0.0f}));
  EXPECT_FLOAT_EQ(vx(1), 1.0f * 2.5f - 2.0f * 15.0f);
  EXPECT_FLOAT_EQ(vx(2), 1.0f * 20.0f + 2.0f * 40.0f);
  EXPECT_FLOAT_EQ(rjac(1, 1), 2.5f * 2.5f + 15.0f * 15.0f);
  EXPECT_FLOAT_EQ(rjac(1, 2), 2.5f * 20.0f - 15.0f * 40.0f);
  EXPECT_FLOAT_EQ(rjac(2, 2), 20.0f * 20.0f + 40.0f * 40.0f);
}

}  // namespace

namespace {

// A group of two members and its leader, an excluded observation and one below 3 sigma; scale 0.5.
LI::Listing_In listing_case(int mode) {
  LI::Listing_In in;
  in.Mode = mode;
  in.Pattern = 1;
  in.Phase = 2;
  in.Nvk = 1;
  in.Scale(1) = 0.5f;
  in.Weights.Rmub = 3.0f;
  const auto obs = [](int h, int code, float fo, float sigma, float ff, float corr) {
    LI::Listing_Observation o;
    o.h = h;
    o.k = 1;
    o.l = 0;
    o.Code = code;
    o.Fo = fo;
    o.Sigma = sigma;
    o.FF = ff;
    o.CORR = corr;
    o.S = 0.25f;
    o.Lambda = 1.5f;
    return o;
  };
  in.Observations = {obs(1, 1, -1.0f, 1.0f, 10.0f, 2.0f), obs(2, 1, -1.0f, 1.0f, 20.0f, 1.0f),
                     obs(3, 1, 30.0f, 2.0f, 5.0f, 2.0f), obs(4, 0, 50.0f, 2.0f, 9.0f, 1.0f),
                     obs(5, 1, 1.0f, 2.0f, 4.0f, 1.0f)};
  in.Statistics.Nobserv = 2;
  in.Statistics.SumF2 = in.Statistics.SumF2_Main = 58.3431f;
  in.Statistics.SumF = in.Statistics.SumF_Main = 10.0f;
  in.Phase_Param_Count = 1;
  return in;
}

TEST(Laue_Obs_Calc, GroupsFactorsAndLayouts) {
  const LI::Listing_Out out = LI::Laue_Obs_Calc(listing_case(1));
  // The leader's Fo against the sum of the three: D = 30 - 25, w = 1/4.
  EXPECT_NEAR(out.RF2, 8.57f, 1e-4f);
  EXPECT_NEAR(out.Chi2, 6.25f, 1e-5f);
  EXPECT_NEAR(out.RF2w, 100.0f * std::sqrt(6.25f / 225.0f), 1e-3f);
  EXPECT_NEAR(out.RF, 10.0f * std::fabs(std::sqrt(30.0f) - 5.0f), 1e-4f);
  EXPECT_FLOAT_EQ(out.SumF2w, 225.0f);
  EXPECT_EQ(out.Calculated, (std::vector<float>{10.0f, 10.0f, 5.0f, 0.0f, 2.0f}));
  const std::vector<std::string> expected = {
      " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
      "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb"
      "     Lambda ",
      "   1   1   0   0     1                   10.0000        0.0000                   2.00000            0.25000"
      "       1.50000  ",
      "   2   1   0   0     1                   10.0000        0.0000                   1.00000            0.25000"
      "       1.50000  ",
      "   3   1   0   0     1      30.0000       5.0000        0.0000        2.5000     2.00000            0.25000"
      "       1.50000",
      "   4   1   0   0     0      50.0000       0.0000        0.0000        0.0000     1.00000 Excl       0.25000"
      "       1.50000",
      "   5   1   0   0     1       1.0000       2.0000        0.0000        0.0000     1.00000 Excl       0.25000"
      "       1.50000",
      "",
      "     -----------------------------------------------------",
      "     R-Factors and Chi2 for Integrated Intensity Pattern #  1",
      "     -----------------------------------------------------",
      " => Phase:  2",
      " =>    RF2 -factor :   8.57    ",
      " =>    RF2w-factor :   16.7    ",
      " =>    RF  -factor :   4.77    ",
      " =>    Chi2(Intens):   6.25    ",
      " =>    RF2 - fundamental reflections:  0.857E+01",
  };
  ASSERT_GE(out.Listing.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out.Listing[i], expected[i]) << "line " << i;
  EXPECT_EQ(out.Listing.back(), " =>    RF2w- satellite   reflections:  0.000E+00");
  EXPECT_EQ(out.Summary.size(), 3u + 5u + 6u);
  EXPECT_TRUE(out.Screen.empty());
}

TEST(Laue_Obs_Calc, ModesAndTheTwoLineForm) {
  // The cycle's mode writes nothing; the measuring mode gives the block and the screen messages.
  LI::Listing_In in = listing_case(2);
  LI::Listing_Out out = LI::Laue_Obs_Calc(in);
  EXPECT_TRUE(out.Listing.empty());
  EXPECT_TRUE(out.Summary.empty());
  EXPECT_NEAR(out.Chi2, 6.25f, 1e-5f);
  in.Mode = 0;
  out = LI::Laue_Obs_Calc(in);
  EXPECT_EQ(out.Listing.size(), 5u);
  EXPECT_FLOAT_EQ(out.Max_Dif_Sig, 2.5f);
  ASSERT_EQ(out.Screen.size(), 7u);
  EXPECT_EQ(out.Screen[0].Text, " => Phase:");
  EXPECT_EQ(out.Screen.back().Text, " => RF -satellites : ");
  // A stored chi2 above 0.1 scales the variances once Rmuc exceeds 0.9.
  in.Mode = 2;
  in.Weights.Rmuc = 1.0f;
  in.Weights.Last_Chi2 = 2.0f;
  EXPECT_NEAR(LI::Laue_Obs_Calc(in).Chi2, 3.125f, 1e-5f);
  // ipow 1: the leader in two lines.
  in = listing_case(1);
  in.Ipow = 1;
  out = LI::Laue_Obs_Calc(in);
  EXPECT_EQ(out.Listing[4], "   3   1   0   0     1                    5.0000        0.0000                   2.00000            "
                            "0.25000       1.50000");
  EXPECT_EQ(out.Listing[5], "                            30.0000      25.0000                      2.5000");
}

// The side files of the final listing on the set above: the bad reflections beyond 0.6 of the largest |Dif/sig|, the
// profile records of the counted leaders sorted by s, and the progress curve.
TEST(Laue_Obs_Calc, BadReflectionAndProfileFiles) {
  LI::Listing_In in = listing_case(1);
  in.Prf = 1;
  in.Job_Code = "anglesite";
  in.Title = "COMM  Anglesite Laue";
  in.Progress = true;
  LI::Listing_Out out = LI::Laue_Obs_Calc(in);
  const std::vector<std::string> bad = {
      "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
      "  ------------------------------------------------------------",
      "  => PCR-file:anglesite.pcr",
      "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
      "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ",
      "   3   1   0   0     1      30.0000       5.0000        2.5000",
  };
  EXPECT_EQ(out.Bad, bad);
  const std::vector<std::string> prf = {
      "  Anglesite Laue",  // COMM taken away, the blanks after it kept
      " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        Additional information   "
      "         ",
      "     0.25000       30.00       25.00        2.00        2.50   3   1   0    0",
  };
  EXPECT_EQ(out.Profile, prf);
  ASSERT_EQ(out.Progress.size(), 1u);
  EXPECT_FLOAT_EQ(out.Progress[0].Calc, 25.0f);
  EXPECT_TRUE(out.Fourier.empty());  // Fou 0

  // Every Dif/sig 0: the header alone. A simulation writes no bad-reflection file; Prf 0 no profile file.
  in.Observations.resize(2);
  in.Observations.push_back(in.Observations[0]);
  in.Observations.back().Fo = 1.0f;
  in.Prf = 0;
  out = LI::Laue_Obs_Calc(in);
  EXPECT_EQ(out.Bad.size(), 5u);
  EXPECT_TRUE(out.Profile.empty());
  in.Cry = 4;
  EXPECT_TRUE(LI::Laue_Obs_Calc(in).Bad.empty());
}

// A group whose middle member is excluded: Fourier records for the others, each with its own Fc, the leader's ratio
// am = sqrt(Fo / S) = 2 and sigma; the phase line for |Fou| 1 and 2 only; nothing under Cry 0.
TEST(Laue_Obs_Calc, FourierRecordsByLayout) {
  LI::Listing_In in;
  in.Mode = 1;
  in.Phase = 1;
  in.Phase_Name = "Anglesite";
  in.Scale(1) = 1.0f;
  const auto obs = [](int h, int code, float fo, float ff) {
    LI::Listing_Observation o;
    o.h = h;
    o.Code = code;
    o.Fo = fo;
    o.FF = ff;
    o.S = 0.25f;
    o.A = 1.5f;
    o.B = -0.5f;
    o.Phase = 1.5707964f;
    return o;
  };
  in.Observations = {obs(1, 1, -1.0f, 4.0f), obs(2, 0, -1.0f, 9.0f), obs(3, 1, 20.0f, 1.0f)};
  const std::string phase_line = " Phase no.:   1 Anglesite                     ";
  struct Case {
    int fou;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, {phase_line, "    1    0    0    2.0000   90.0000    4.0000    0.0500",
           "    3    0    0    1.0000   90.0000    2.0000    0.0500"}},
      {-2, {phase_line, "   1   0   0    4.00    0.05", "   3   0   0    2.00    0.05"}},
      {2, {phase_line, "   1   0   0    4.00    0.05", "   3   0   0    2.00    0.05"}},
      {3, {"   1   0   0    1.5000   -0.5000    4.0000 0.25000", "   3   0   0    1.5000   -0.5000    2.0000 0.25000"}},
      {-4, {"   1   0   0      4.0000      2.0000     90.0000", "   3   0   0      2.0000      1.0000     90.0000"}},
      {5, {"   1   0   0      2.000000     90.000000      4.000000      0.050000      0.250000",
           "   3   0   0      1.000000     90.000000      2.000000      0.050000      0.250000"}},
  };
  for (const Case& c : cases) {
    in.Fou = c.fou;
    EXPECT_EQ(LI::Laue_Obs_Calc(in).Fourier, c.lines) << "Fou " << c.fou;
  }
  in.Cry = 0;
  in.Fou = 1;
  EXPECT_EQ(LI::Laue_Obs_Calc(in).Fourier, std::vector<std::string>{phase_line});
  // A leader without intensity has no propagated sigma: 0.001 Fobs, never a division by 0.
  in.Cry = 1;
  in.Fou = 5;
  in.Observations[2].Fo = 0.0f;
  EXPECT_EQ(LI::Laue_Obs_Calc(in).Fourier[1],
            "   3   0   0      1.000000     90.000000      0.000000      0.000000      0.250000");
}

// A group one of whose observations has no generated reflection is left out of the sums, as the fit leaves it out.
TEST(Laue_Obs_Calc, GroupWithoutItsReflectionIsNotCounted) {
  LI::Listing_In in = listing_case(1);
  in.Observations[1].Linked = false;
  const LI::Listing_Out out = LI::Laue_Obs_Calc(in);
  EXPECT_FLOAT_EQ(out.RF2, 0.0f);
  EXPECT_FLOAT_EQ(out.SumF2w, 0.0f);
  EXPECT_EQ(out.Listing[4].substr(out.Listing[4].size() - 33, 5), " Excl");
  // The next group is counted again.
  in.Observations[4].Fo = 10.0f;
  EXPECT_GT(LI::Laue_Obs_Calc(in).SumF2w, 0.0f);
}

// The table of corrections in increasing wavelength, equal ones in their order.
TEST(Laue_Obs_Calc, CorrectionTableByWavelength) {
  std::vector<LD::Laue_Record> r(3);
  r[0] = {2.5f, 1.1f, 1.0f, 0.9f, 0.99f, 1, 2, 3};
  r[1] = {0.9f, 2.0f, 1.0f, 0.8f, 1.0f, -1, 0, 4};
  r[2] = {2.5f, 1.2f, 1.0f, 0.7f, 0.98f, 0, 0, 2};
  const std::vector<std::string> expected = {
      "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction",
      "  -1   0   4     0.90000     2.00000     1.00000     0.80000     1.00000",
      "   1   2   3     2.50000     1.10000     1.00000     0.90000     0.99000",
      "   0   0   2     2.50000     1.20000     1.00000     0.70000     0.98000",
  };
  EXPECT_EQ(LI::Correction_Table(r), expected);
}

}  // namespace
