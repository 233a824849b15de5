// The three-component and split pseudo-Voigts, Pearson VII, the numerical profile, the three-component
// derivatives and the TCH steps by mode, against closed forms, integrals and central differences.
#include "profile/Vardex_Peak_Shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "test_access.hpp"

namespace PK = Vardex_Peak_Shapes;

namespace {

using engine_test::dbl;
constexpr double Pi = 3.14159265358979323846;

PK::Profile_Current_Type& current() { return Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current; }
PK::Peak_Shapes_Tables& tables() { return Vardex_Test_Access::tables<PK::Peak_Shapes_Store>(); }

class PeakShapes : public ::testing::Test {
 protected:
  void SetUp() override { PK::Reset_Peak_Shapes_Variables(); }
  void TearDown() override { PK::Reset_Peak_Shapes_Variables(); }
};

// Profile npr of phase 1, pattern 1 at offset delta: FWHM h, and for profile 11 the right side's FWHM hr, which
// also gives x on that side.
float profile_at(int npr, float delta, float h, float hr = 0.0f, float position = 30.0f) {
  PK::Profile_Current_Type& pc = current();
  pc.Phase_Index = 1;
  pc.Fwhm = h;
  pc.Fwhm_Right = hr;
  pc.Delta = delta;
  const float side = (npr == 11 && delta > 0.0f) ? hr : h;
  const float x = (delta / side) * (delta / side);
  return PK::Profile_Value(1, npr, x, position);
}

// Integral over Delta of the profile, through Delta = s tan u on each side (s the side's half width), so the
// tails are taken whole.
double area(const std::function<float(float)>& f, double left, double right) {
  const int m = 20000;
  double sum = 0.0;
  for (double s : {-left, right}) {
    double a = 0.0;
    for (int i = 1; i < m; ++i) {
      const double u = 0.5 * Pi * i / m;
      const double w = i % 2 == 1 ? 4.0 : 2.0;
      const double c = std::cos(u);
      a += w * dbl(f(static_cast<float>(s * std::tan(u)))) * std::fabs(s) / (c * c);
    }
    sum += a * 0.5 * Pi / m / 3.0;
  }
  return sum;
}

void set_pearson(float m) {
  tables().Shape_Ph(1, 1) = m;
  current().Phase_Index = 1;
  PK::Pearson_Vii(1);
}

}  // namespace

TEST_F(PeakShapes, UnitAreaOfTheNewProfiles) {
  struct Case {
    std::string name;
    int npr;
    float shape, shape_right, h, hr, w1, w2, offset;
    double tolerance;
  };
  const std::vector<Case> cases{
      // The single-precision constants and offsets hold the areas to a few 1e-5.
      {"three-component", 4, 0.4f, 0.0f, 0.3f, 0.0f, 0.2f, 0.15f, 0.12f, 5e-5},
      // Pearson VII: the norm comes from linear interpolation in the ratio table (within 3e-5 there).
      {"Pearson VII m 1.37", 6, 1.37f, 0.0f, 0.3f, 0.0f, 0, 0, 0, 5e-5},
      {"Pearson VII m 2.5", 6, 2.5f, 0.0f, 0.2f, 0.0f, 0, 0, 0, 5e-5},
      {"Pearson VII m 8", 6, 8.0f, 0.0f, 0.5f, 0.0f, 0, 0, 0, 5e-5},
      {"split pseudo-Voigt", 11, 0.3f, 0.8f, 0.25f, 0.45f, 0, 0, 0, 5e-5},
  };
  for (const Case& c : cases) {
    tables().Shape_Ph(1, 1) = c.shape;
    tables().Shape_Right_Ph(1, 1) = c.shape_right;
    if (c.npr == 6) set_pearson(c.shape);
    current().Trip_W1 = c.w1;
    current().Trip_W2 = c.w2;
    current().Trip_Offset = c.offset;
    const double a = area([&](float d) { return profile_at(c.npr, d, c.h, c.hr); }, 0.5 * dbl(c.h),
                          0.5 * dbl(c.npr == 11 ? c.hr : c.h));
    EXPECT_NEAR(a, 1.0, c.tolerance) << c.name;
  }
}

TEST_F(PeakShapes, LimitsEqualTheClassicProfiles) {
  const float h = 0.3f;
  for (float r : {0.0f, 0.2f, 0.7f, 2.0f, 6.0f}) {
    const float d = r * h;
    // Pearson VII with m = 1, 2 and 1.5 is the Lorentzian and the two modified Lorentzians.
    for (const auto& [m, npr] : std::vector<std::pair<float, int>>{{1.0f, 1}, {2.0f, 2}, {1.5f, 3}}) {
      set_pearson(m);
      float dlog6 = 0.0f;
      const float p6 = profile_at(6, d, h);
      dlog6 = PK::Profile_Current.Dlog;
      const float ref = profile_at(npr, d, h);
      EXPECT_NEAR(dbl(p6), dbl(ref), 2e-6 * dbl(ref)) << "m " << m << " r " << r;
      EXPECT_NEAR(dbl(dlog6), dbl(PK::Profile_Current.Dlog), 2e-6 * dbl(dlog6)) << "m " << m << " r " << r;
    }
    // Equal sides at eta 0 and 1: the split pseudo-Voigt is the Gaussian and the Lorentzian.
    for (float eta : {0.0f, 1.0f}) {
      tables().Shape_Ph(1, 1) = eta;
      tables().Shape_Right_Ph(1, 1) = eta;
      for (float sd : {-d, d}) {
        const float p11 = profile_at(11, sd, h, h);
        const float dlog11 = PK::Profile_Current.Dlog;
        const float p5 = profile_at(5, sd, h);
        EXPECT_NEAR(dbl(p11), dbl(p5), 1e-6 * dbl(p5) + 1e-30) << "eta " << eta << " delta " << sd;
        if (p5 > 1e-6f) {
          EXPECT_NEAR(dbl(dlog11), dbl(PK::Profile_Current.Dlog), 1e-5) << "eta " << eta;
        }
      }
    }
    // No side components: the three-component form is the pseudo-Voigt.
    tables().Shape_Ph(1, 1) = 0.45f;
    current().Trip_W1 = current().Trip_W2 = 0.0f;
    current().Trip_Offset = 0.1f;
    const float p4 = profile_at(4, d, h);
    const float dlog4 = PK::Profile_Current.Dlog;
    EXPECT_FLOAT_EQ(p4, profile_at(5, d, h)) << r;
    EXPECT_FLOAT_EQ(dlog4, PK::Profile_Current.Dlog) << r;
  }
}

TEST_F(PeakShapes, PearsonConstantsAndTheirLimit) {
  set_pearson(1.37f);
  const PK::Pearson_Vii_Constants& c = PK::Pvii(1, 1);
  EXPECT_NEAR(dbl(c.Norm), 0.7443227, 3e-5);  // the table's linear interpolation
  EXPECT_NEAR(dbl(c.Dx), 3.356563, 2e-6);
  EXPECT_NEAR(dbl(c.Mslope), 3.608882, 2e-6);
  // d ln C / dm against a central difference of the norm (the slope table holds about four figures).
  const auto norm = [](float m) {
    set_pearson(m);
    return dbl(PK::Pvii(1, 1).Norm);
  };
  for (float m : {0.8f, 1.37f, 2.2f, 4.1f}) {
    const double fd = (std::log(norm(m + 0.01f)) - std::log(norm(m - 0.01f))) / 0.02;
    set_pearson(m);
    EXPECT_NEAR(dbl(PK::Pvii(1, 1).Dlnc), fd, 2e-3 * std::fabs(fd) + 2e-4) << m;
  }
  // m = 1.6 goes through the recurrence from the first row: the table's own row at 1.6 within the six figures
  // of the first.
  set_pearson(1.6f);
  const float f = std::sqrt(std::pow(2.0f, 1.0f / 1.6f) - 1.0f);
  EXPECT_NEAR(dbl(PK::Pvii(1, 1).Norm), 2.0 * 0.939207 * dbl(f) / std::sqrt(Pi), 5e-6);

  engine_test::Scratch_Folder folder("pearson_limit");
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "listing.out", o);
  tables().Shape_Ph(1, 1) = 0.59f;
  const auto [line, status] = engine_test::stop_of([] { PK::Pearson_Vii(1); });
  vx::rt::close(7);
  EXPECT_EQ(line, " =>  Pearson VII M-value unacceptable!");
  EXPECT_EQ(status, 1);
  const std::vector<std::string> listing = engine_test::file_lines("listing.out");
  EXPECT_NE(std::find(listing.begin(), listing.end(), " => Unacceptable M value in calculating Pearson VII function  0.59"),
            listing.end());
}

TEST_F(PeakShapes, LogSlopesOfTheNewProfiles) {
  // Dlog = -d ln(value) / dx at fixed side widths, against a central difference in x.
  struct Case {
    int npr;
    float shape, shape_right;
  };
  for (const Case& c : std::vector<Case>{{6, 1.8f, 0}, {11, 0.3f, 0.7f}}) {
    tables().Shape_Ph(1, 1) = c.shape;
    tables().Shape_Right_Ph(1, 1) = c.shape_right;
    if (c.npr == 6) set_pearson(c.shape);
    for (float sign : {-1.0f, 1.0f})
      for (float x : {0.1f, 0.6f, 2.5f}) {
        PK::Profile_Current_Type& pc = current();
        pc.Fwhm = 0.3f;
        pc.Fwhm_Right = 0.5f;
        pc.Delta = sign * 0.1f;
        const float dx = 1e-3f;
        const double vp = dbl(PK::Profile_Value(1, c.npr, x + dx, 30.0f));
        const double vm = dbl(PK::Profile_Value(1, c.npr, x - dx, 30.0f));
        PK::Profile_Value(1, c.npr, x, 30.0f);
        const double fd = -(std::log(vp) - std::log(vm)) / dbl(2.0f * dx);
        EXPECT_NEAR(dbl(PK::Profile_Current.Dlog), fd, 1e-3 * std::fabs(fd)) << c.npr << " x " << x << " " << sign;
      }
  }
}

TEST_F(PeakShapes, ThreeComponentDerivativesAgainstCentralDifferences) {
  const float h = 0.3f;
  struct State {
    float eta = 0.4f, w1 = 0.2f, w2 = 0.15f, offset = 0.08f;
  };
  // H times the profile 4 value at Delta for the given state.
  const auto hvalue = [&](const State& s, float delta) {
    tables().Shape_Ph(1, 1) = s.eta;
    current().Trip_W1 = s.w1;
    current().Trip_W2 = s.w2;
    current().Trip_Offset = s.offset;
    return dbl(profile_at(4, delta, h)) * dbl(h);
  };
  for (float delta : {-0.25f, -0.05f, 0.0f, 0.11f, 0.4f}) {
    for (int mode = 1; mode <= 4; ++mode) {
      const float step = 1e-3f;
      State p, m;
      float* fp = mode == 1 ? &p.eta : mode == 2 ? &p.w1 : mode == 3 ? &p.w2 : &p.offset;
      float* fm = mode == 1 ? &m.eta : mode == 2 ? &m.w1 : mode == 3 ? &m.w2 : &m.offset;
      *fp += step;
      *fm -= step;
      const double fd = (hvalue(p, delta) - hvalue(m, delta)) / dbl(2.0f * step);
      hvalue(State{}, delta);
      float got = -99.0f;
      PK::Triple_Pv_Derivatives(1, mode, got);
      EXPECT_NEAR(dbl(got), fd, 2e-3 * std::fabs(fd) + 2e-4) << "mode " << mode << " delta " << delta;
    }
    float untouched = -99.0f;
    PK::Triple_Pv_Derivatives(1, 5, untouched);
    EXPECT_EQ(untouched, -99.0f);
  }
}

TEST_F(PeakShapes, TchStepsByModeEqualTheWholeRoutines) {
  for (const auto& [hg, hl] : std::vector<std::pair<float, float>>{{0.1f, 0.05f}, {0.02f, 0.3f}, {0.2f, 0.0f}}) {
    float H = 0, q = 0, eta = 0;
    PK::Tch_By_Mode(0, hg, hl, H, q, &eta);
    float H_ref = 0, eta_ref = 0;
    PK::Tch_Fwhm_Eta(hg, hl, H_ref, eta_ref);
    EXPECT_EQ(H, H_ref);
    EXPECT_EQ(eta, eta_ref);
    EXPECT_FLOAT_EQ(q, hl / H_ref);
    float dg = 0, dl = 0;
    PK::Tch_By_Mode(1, hg, hl, H, q, nullptr, &dg, &dl);
    float rg = 0, rl = 0, eg = 0, el = 0;
    const float deta_dq_ref = PK::Tch_Derivatives(hg, hl, H, rg, rl, eg, el);
    EXPECT_FLOAT_EQ(dg, rg);
    EXPECT_FLOAT_EQ(dl, rl);
    float deta_dq = 0;
    PK::Tch_By_Mode(2, hg, hl, H, q, nullptr, nullptr, nullptr, &deta_dq);
    EXPECT_FLOAT_EQ(deta_dq, deta_dq_ref);
    // Missing outputs and other modes change nothing.
    float h2 = -1, q2 = -1;
    PK::Tch_By_Mode(1, hg, hl, h2, q2, nullptr, &dg, nullptr);
    PK::Tch_By_Mode(3, hg, hl, h2, q2, &eta);
    EXPECT_EQ(h2, -1.0f);
    EXPECT_EQ(q2, -1.0f);
  }
}

// A numerical profile of two pseudo-Voigt shapes (eta 0.3 at 2theta 20, eta 0.7 at 80) on 150 offsets.
TEST_F(PeakShapes, NumericalProfileInterpolatesItsTable) {
  PK::Numerical_Profile_Type& np = Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Numerical_Profile;
  np = PK::Numerical_Profile_Type{};
  np.NB = 2;
  np.NP = 150;
  np.T(1) = 20.0f;
  np.T(2) = 80.0f;
  const float etas[2] = {0.3f, 0.7f};
  for (int i = 1; i <= np.NP; ++i) {
    np.t(i) = -4.0f + 8.0f * static_cast<float>(i - 1) / 149.0f;
    for (int b = 1; b <= 2; ++b) np.Q(i, b) = PK::Pseudo_Voigt_Value(etas[b - 1], np.t(i) * np.t(i));
  }
  const float h = 0.2f;
  for (const auto& [position, eta] : std::vector<std::pair<float, float>>{{20.0f, 0.3f}, {50.0f, 0.5f},
                                                                          {80.0f, 0.7f}, {120.0f, 0.7f}}) {
    for (float t : {-2.0f, -0.4f, 0.0f, 0.3f, 1.7f}) {
      const float v = profile_at(8, t * h, h, 0.0f, position);
      // Linear interpolation on steps of 8/149 in t: the error is below s^2/8 times the curvature (at most 8).
      const double expected = dbl(PK::Pseudo_Voigt_Value(eta, t * t)) / dbl(h);
      EXPECT_NEAR(dbl(v), expected, 0.0036 / dbl(h)) << "position " << position << " t " << t;
    }
  }
  // At and beyond the last offset: nothing; below the first: the first interval carried on.
  EXPECT_EQ(profile_at(8, 4.0f * h, h, 0.0f, 30.0f), 0.0f);
  EXPECT_EQ(PK::Profile_Current.Dlog, 0.0f);
  EXPECT_EQ(profile_at(8, 9.0f * h, h, 0.0f, 30.0f), 0.0f);
  np.NB = 1;
  const float s = (np.Q(2, 1) - np.Q(1, 1)) / (np.t(2) - np.t(1));
  EXPECT_FLOAT_EQ(profile_at(8, -4.5f * h, h, 0.0f, 30.0f), (np.Q(1, 1) + s * (-4.5f - np.t(1))) / h);
}
