// Constant-wavelength profile calculation on the NaCl job read and set up for real: the calculated pattern
// against an independent double-precision sum, every derivative against central differences, the width fixes,
// the skipped reflections, the backgrounds, the weights and the gated paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;

int n_refl() {
  int n = 0;
  for (int p = 1; p <= RD::Run.Nph; ++p) n += RD::Phase_Pattern(p, 1).N_Refl;
  return n;
}

// The polynomial background of the pattern, as the cycle leaves it in BK.
void fill_background() {
  const RD::Pattern_Record& pat = RD::Pattern(1);
  for (int i = 1; i <= pat.NPTS; ++i) {
    const double u = dbl(D::TXV(i, 1)) / dbl(pat.Bkpos) - 1.0;
    double b = 0.0, um = 1.0;
    for (int m = 0; m <= 5; ++m, um *= u) b += dbl(pat.Glb(14 + m)) * um;
    D::BK(i, 1) = static_cast<float>(b);
  }
}

// One pass of the cycle's point loop over the pattern: each reflection prepared once, before its first point.
void calc_pass(std::vector<std::vector<float>>* derivs = nullptr) {
  const int npts = RD::Pattern(1).NPTS;
  fill_background();
  int prepared = 0, hg = 0, hl = 0;
  if (derivs) derivs->assign(static_cast<size_t>(npts) + 1, std::vector<float>(RD::Run.N_Refined + 1, 0.0f));
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code w = D::KR(i, 1);
    D::YC(i, 1) = 0.0f;
    if (w == D::MaxREFLX) continue;
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().First_Refl_Of_Point(1) = VO::First_Refl(w, D::MaxREFLX);
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Last_Refl_Of_Point(1) = VO::Last_Refl(w, D::MaxREFLX);
    if (PC::First_Refl_Of_Point(1) == 0 || PC::Last_Refl_Of_Point(1) == 0) {
      if (!RD::is_true(PC::Bkg_Refined(1))) continue;
    } else {
      while (prepared < PC::Last_Refl_Of_Point(1)) PC::Reflections_Cw(++prepared, 1, hg, hl);
    }
    PC::Calc_Yi_Cw(i, 1, D::TXV(i, 1));
    if (derivs)
      for (int p = 1; p <= RD::Run.N_Refined; ++p) (*derivs)[static_cast<size_t>(i)][static_cast<size_t>(p)] = D::DERIV(p);
  }
  PC::Flush_Normal_Equations();
}

class NaCl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new engine_test::Scratch_Folder("profile_calc");
    engine_test::write_file("nacl_n.pcr", read_text(Data_Dir + "nacl_n.pcr"));
    engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
    ASSERT_EQ(engine_test::read_and_set_up_job("nacl_n"), 0);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Bkg_Refined(1) = RD::L_True;
    Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Disp_Form_Flag(1) = RD::L_True;  // Job 1: neutrons
  }
  static void TearDownTestSuite() {
    engine_test::close_job();
    delete folder;
  }
  static engine_test::Scratch_Folder* folder;
};
engine_test::Scratch_Folder* NaCl::folder = nullptr;

// The calculated pattern: every point against Scale x (mult x LP) x F^2 x pseudo-Voigt summed in double, with
// positions, TCH widths and mixing formed here from the cell, U V W Y and the wavelength.
TEST_F(NaCl, CalculatedPatternMatchesAnIndependentSum) {
  calc_pass();
  const RD::Pattern_Record& pat = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const double a = RD::Phase(1).Cell->Lengths(1), lambda = pat.Lambda1;
  const double U = pp.Val(3), V = pp.Val(4), W = pp.Val(5), Yl = pp.Val(16), scale = pp.Val(1);
  const double ln2 = std::log(2.0), pi = std::acos(-1.0);
  struct Peak {
    double pos, H, eta, I;
  };
  std::vector<Peak> peaks;
  std::vector<double> ratio_f;
  const int nr = n_refl();
  ASSERT_GT(nr, 10);
  for (int k = 1; k <= nr; ++k) {
    const int c = std::abs(D::IREFS(k, 1));
    const int h = ((c >> 16) & 255) - 128, kk = ((c >> 8) & 255) - 128, l = (c & 255) - 128;
    const double s2 = (h * h + kk * kk + l * l) / (a * a);  // 1/d^2
    const double st = lambda * std::sqrt(s2) / 2.0;
    const double th = std::asin(st), tn = std::tan(th);
    const double hg = std::sqrt(U * tn * tn + V * tn + W), hl = Yl / std::cos(th);
    const double H = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                  4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                              0.2);
    const double q = hl / H, eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    // F of the rock salt: 4 (b_Na +- b_Cl) exp(-B s^2); the engine's scale of F^2 is one constant.
    const double sgn = (h % 2 == 0) ? 1.0 : -1.0;
    const double f = 4.0 * (0.363 + sgn * 0.9577) * std::exp(-1.0 * s2 / 4.0);
    ratio_f.push_back(dbl(D::FF(k, 1)) / (f * f));
    peaks.push_back({2.0 * th * 180.0 / pi, H, eta, scale * dbl(D::REFS(k, 3, 1)) * dbl(D::FF(k, 1)) * dbl(D::CORR(k, 1))});
    EXPECT_NEAR(D::REFS(k, 2, 1), 2.0 * th * 180.0 / pi, 2e-4) << k;
  }
  for (double r : ratio_f) EXPECT_NEAR(r / ratio_f[0], 1.0, 2e-3);
  double worst = 0.0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const double x = D::TXV(i, 1);
    double y = 0.0;
    for (const Peak& p : peaks) {
      const double dx = x - p.pos;
      if (dx * dx > dbl(pat.Wdt * pat.Wdt) * p.H * p.H) continue;
      const double g = 2.0 * std::sqrt(ln2 / pi) / p.H * std::exp(-4.0 * ln2 * dx * dx / (p.H * p.H));
      const double lz = 2.0 / (pi * p.H) / (1.0 + 4.0 * dx * dx / (p.H * p.H));
      y += p.I * (p.eta * lz + (1.0 - p.eta) * g);
    }
    const double calc = dbl(D::YC(i, 1)) + dbl(D::BK(i, 1)), ref = y + dbl(D::BK(i, 1));
    worst = std::max(worst, std::fabs(calc - ref) / ref);
  }
  EXPECT_LT(worst, 1e-4);
}

// Every refined parameter: the derivative at each point against a central difference of the pass itself,
// each place carrying the parameter moved by its multiplier times the step.
// Returns, for each parameter of the list, the largest difference over the points (window edges left out)
// relative to the largest derivative of the pattern.
// Step of each parameter of the job relative to its value (absolute when the value is 0): large enough for the
// float counts, small enough for the curvature; the cell takes Richardson's combination of h and h/2, since it
// moves far peaks by a good part of a width.
struct Step {
  float size;
  bool richardson;
};
Step step_of(int p) {
  switch (p) {
    case 1: return {2e-3f, false};
    case 2: case 3: return {1.0f, false};
    case 4: case 5: case 10: return {1e-2f, false};
    case 11: return {3e-4f, true};
    default: return {1e-3f, false};
  }
}

std::vector<double> derivative_errors(const std::vector<int>& params) {
  const int npar = RD::Run.N_Refined;
  std::vector<double> errors;
  std::vector<std::vector<float>> d;
  calc_pass(&d);
  const int npts = RD::Pattern(1).NPTS;
  auto pattern = [&]() {
    calc_pass();
    std::vector<double> y(static_cast<size_t>(npts) + 1);
    for (int i = 1; i <= npts; ++i) y[static_cast<size_t>(i)] = dbl(D::YC(i, 1)) + dbl(D::BK(i, 1));
    return y;
  };
  // Every value place numbered p, with its multiplier; an atom value with its row and slot, through which it is
  // written (the rows' write access, which the kernels that keep atom values see).
  struct Place {
    float* value;
    float mult;
    int row = 0, slot = 0;
    void put(float v) const {
      if (row > 0)
        RD::Atoms(row).Val(slot) = v;
      else
        *value = v;
    }
  };
  // Points at a window's edge jump when a step moves the edge across them: they have no derivative.
  std::vector<bool> edge(static_cast<size_t>(npts) + 1, false);
  for (int i = 1; i <= npts; ++i)
    for (int k = 1; k <= n_refl(); ++k) {
      const float z = std::fabs(D::TXV(i, 1) - D::REFS(k, 2, 1)) / D::REFS(k, 1, 1);
      if (std::fabs(z - RD::Pattern(1).Wdt) < 0.05f) edge[static_cast<size_t>(i)] = true;
    }
  for (int p : params) {
    std::vector<Place> places;
    RD::Pattern_Record& pat = RD::Pattern(1);
    for (int j = 1; j <= D::NGL; ++j)
      if (pat.Glb_Num(j) == p) places.push_back({&pat.Glb(j), pat.Glb_Code(j)});
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    for (int j = 1; j <= D::MPAR; ++j)
      if (pp.Num(j) == p) places.push_back({&pp.Val(j), pp.Code(j)});
    for (int at = 1; at <= RD::Phase(1).Nat; ++at)
      for (int j = 1; j <= D::NAT_P; ++j)
        if (RD::Atoms(at).Num(j) == p) places.push_back({&RD::Atoms(at).Val(j), RD::Atoms(at).Code(j), at, j});
    EXPECT_FALSE(places.empty()) << p;
    if (places.empty() || p > npar) return {};
    float ref = 0.0f;
    for (const Place& pl : places) ref = std::max(ref, std::fabs(*pl.value));
    const Step st = step_of(p);
    const float step = ref > 0.0f ? st.size * ref : st.size;
    std::vector<float> saved;
    for (const Place& pl : places) saved.push_back(*pl.value);
    auto move = [&](float by) {
      for (size_t q = 0; q < places.size(); ++q) places[q].put(saved[q] + places[q].mult * by);
    };
    move(step);
    const std::vector<double> plus = pattern();
    move(-step);
    const std::vector<double> minus = pattern();
    move(0.5f * step);
    const std::vector<double> plus2 = pattern();
    move(-0.5f * step);
    const std::vector<double> minus2 = pattern();
    move(0.0f);
    double dmax = 0.0;
    for (int i = 1; i <= npts; ++i) dmax = std::max(dmax, std::fabs(static_cast<double>(d[static_cast<size_t>(i)][static_cast<size_t>(p)])));
    EXPECT_GT(dmax, 0.0) << p;
    double worst = 0.0;
    for (int i = 1; i <= npts; ++i) {
      if (edge[static_cast<size_t>(i)]) continue;
      const size_t u = static_cast<size_t>(i);
      const double d1 = (plus[u] - minus[u]) / (2.0 * dbl(step)), d2 = (plus2[u] - minus2[u]) / dbl(step);
      const double fd = st.richardson ? (4.0 * d2 - d1) / 3.0 : d1;
      worst = std::max(worst, std::fabs(fd - dbl(d[static_cast<size_t>(i)][static_cast<size_t>(p)])) / dmax);
    }
    errors.push_back(worst);
  }
  calc_pass();
  return errors;
}

// Parameter numbers of the job: 1 Zero, 2-3 background, 4-5 Biso of Na and Cl, 6 Scale, 7-9 U V W, 10 Y, 11 a.
TEST_F(NaCl, DerivativesMatchCentralDifferences) {
  ASSERT_EQ(RD::Run.N_Refined, 11);
  const std::vector<int> params{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<double> e = derivative_errors(params);
  ASSERT_EQ(e.size(), params.size());
  for (size_t q = 0; q < params.size(); ++q) EXPECT_LT(e[q], 1e-3) << "parameter " << params[q];
}

// The cell moves the position, both widths (through tan theta and 1/cos theta) and the Debye-Waller factors:
// with widths that do not depend on the angle and no temperature factors only the position is left, with the
// job's values every term takes part, and both match the pattern.
TEST_F(NaCl, CellDerivativeFollowsEveryTermOfTheCell) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const float u = pp.Val(3), v = pp.Val(4), y = pp.Val(16);
  pp.Val(3) = 0.0f;
  pp.Val(4) = 0.0f;
  pp.Val(16) = 0.0f;
  const float b1 = RD::Atoms(1).Val(4), b2 = RD::Atoms(2).Val(4);
  RD::Atoms(1).Val(4) = 0.0f;
  RD::Atoms(2).Val(4) = 0.0f;
  const std::vector<double> frozen = derivative_errors({11, 1});
  RD::Atoms(1).Val(4) = b1;
  RD::Atoms(2).Val(4) = b2;
  pp.Val(3) = u;
  pp.Val(4) = v;
  pp.Val(16) = y;
  ASSERT_EQ(frozen.size(), 2u);
  EXPECT_LT(frozen[1], 1e-3);
  EXPECT_LT(frozen[0], 1e-3);
  // The steps of this pass move the far peaks by a good part of their width: a little more room than above.
  const std::vector<double> job = derivative_errors({11});
  ASSERT_EQ(job.size(), 1u);
  EXPECT_LT(job[0], 3e-3);
}

}  // namespace

namespace {

// Runs the routine; true when it stopped the run.
template <typename F>
bool stops(F&& f) {
  engine_test::Screen_Capture screen;
  try {
    f();
  } catch (const vx::rt::Stop_Request&) {
    return true;
  }
  return false;
}

std::string last_listing_line(const std::string& folder) {
  vx::rt::flush(7);
  const std::vector<std::string> l = engine_test::file_lines(folder + "/nacl_n.out");
  return l.empty() ? std::string() : l.back();
}

}  // namespace

// Phase types and profiles whose routines this build does not carry stop the run at the reflection or point.
TEST_F(NaCl, PathsOutsideTheBuildStop) {
  struct Case {
    const char* what;
    int jbt, npr, more;
  };
  const Case cases[] = {{"phase type outside the build", 7, 7, 0},
                        {"time-of-flight profile in a 2theta pattern", 0, 9, 0},
                        {"time-of-flight moderator profile in a 2theta pattern", 0, 13, 0}};
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  RD::Pattern_Record& pat = RD::Pattern(1);
  const int jbt = ph.Jbt, npr = pp.Npr, more = pat.More;
  for (const Case& c : cases) {
    ph.Jbt = c.jbt;
    pp.Npr = c.npr;
    pat.More = c.more;
    int hg = 0, hl = 0;
    const bool at_reflection = stops([&] { PC::Reflections_Cw(1, 1, hg, hl); });
    const bool at_point = !at_reflection && stops([&] {
      Vardex_Test_Access::values<PC::Profile_Calculation_Store>().First_Refl_Of_Point(1) = 1;
      Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Last_Refl_Of_Point(1) = 1;
      PC::Calc_Yi_Cw(1, 1, D::TXV(1, 1));
    });
    EXPECT_TRUE(at_reflection || at_point) << c.what;
  }
  ph.Jbt = jbt;
  pp.Npr = npr;
  pat.More = more;
  calc_pass();
}

// A negative squared Gaussian width or Lorentzian width is fixed, flagged and reported; a zero one is given
// the same tiny width without flag or line.
TEST_F(NaCl, WidthsThatAreNotPositive) {
  struct Case {
    float u, v, w, y;
    float halfg, halfl;
    int hg_flag, hl_flag;
    const char* line_start;
    const char* line_end;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0.05f, 1.0e-10f, -1.0f, 0, 0, nullptr, nullptr},
      {0.0f, 0.0f, -1.0f, 0.05f, 1.0e-10f, -1.0f, -1, 0, " => Square of FWHM(G) < 0 at 2theta: ",
       " for phase no.    1 -> Fixing to HG=1.0e-10"},
      {0.15f, -0.2f, 0.12f, 0.0f, -1.0f, 1.0e-10f, 0, 0, nullptr, nullptr},
      {0.15f, -0.2f, 0.12f, -1.0f, -1.0f, 1.0e-10f, 0, -1, " => Lorentzian FWHM < 0 at 2theta: ",
       " for phase no.    1 -> Fixing to HL=1.0e-10"},
  };
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const float u = pp.Val(3), v = pp.Val(4), w = pp.Val(5), y = pp.Val(16);
  for (const Case& c : cases) {
    pp.Val(3) = c.u;
    pp.Val(4) = c.v;
    pp.Val(5) = c.w;
    pp.Val(16) = c.y;
    const std::string before = last_listing_line(folder->path());
    int hg = 0, hl = 0;
    PC::Reflections_Cw(1, 1, hg, hl);
    if (c.halfg > 0.0f) {
      EXPECT_EQ(D::HALFG(1, 1), c.halfg);
    }
    if (c.halfl > 0.0f) {
      EXPECT_EQ(D::HALFL(1, 1), c.halfl);
    }
    EXPECT_GT(D::REFS(1, 1, 1), 0.0f);
    EXPECT_EQ(hg, c.hg_flag);
    EXPECT_EQ(hl, c.hl_flag);
    const std::string after = last_listing_line(folder->path());
    if (c.line_start) {
      EXPECT_EQ(after.rfind(c.line_start, 0), 0u) << after;
      EXPECT_GE(after.size(), std::string(c.line_end).size());
      if (after.size() >= std::string(c.line_end).size()) {
        EXPECT_EQ(after.substr(after.size() - std::string(c.line_end).size()), c.line_end);
      }
    } else {
      EXPECT_EQ(after, before);
    }
  }
  pp.Val(3) = u;
  pp.Val(4) = v;
  pp.Val(5) = w;
  pp.Val(16) = y;
  calc_pass();
}

// A reflection left out of a cycle (phase not in the pattern, or beyond 180 degrees) keeps no intensity and
// no derivative row from the cycle before.
TEST_F(NaCl, SkippedReflectionsAreCleared) {
  struct Case {
    const char* what;
    int contributes;
    float lambda;
  };
  const Case cases[] = {{"phase left out", 0, 1.54f}, {"beyond 180 degrees", 1, 10.0f}};
  RD::Pattern_Record& pat = RD::Pattern(1);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const float lambda = pat.Lambda1;
  const int k = n_refl();
  for (const Case& c : cases) {
    calc_pass();
    const int s = k % D::MaxOVERL + 1;
    ASSERT_GT(D::FF(k, 1), 0.0f);
    pp.Contributes = c.contributes;
    pat.Lambda1 = c.lambda;
    int hg = 0, hl = 0;
    PC::Reflections_Cw(k, 1, hg, hl);
    EXPECT_EQ(D::FF(k, 1), 0.0f) << c.what;
    for (int p = 1; p <= RD::Run.N_Refined; ++p) EXPECT_EQ(D::DERSTO(s, p), 0.0f) << c.what << " " << p;
    pp.Contributes = 1;
    pat.Lambda1 = lambda;
  }
  calc_pass();
}

// The interpolated background: a point several background points further on moves the interval as far as
// needed, and its two heights share the point in proportion.
TEST_F(NaCl, InterpolatedBackgroundAdvancesAsFarAsNeeded) {
  RD::Pattern_Record& pat = RD::Pattern(1);
  const RD::Pattern_Record saved = pat;
  for (int b = 1; b <= 10; ++b) pat.Back_Pos(b) = 9.0f + static_cast<float>(b);  // 10, 11, ... 19
  for (int j = 14; j <= 40; ++j) pat.Glb_Num(j) = 0;
  pat.Glb_Num(18) = 2;  // height of background point 5 (abscissa 14)
  pat.Glb_Num(19) = 3;  // and of point 6 (abscissa 15)
  pat.Glb_Code(18) = pat.Glb_Code(19) = 1.0f;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Bkg_Interpolated(1) = RD::L_True;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().First_Refl_Of_Point(1) = 0;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Last_Refl_Of_Point(1) = 0;
  PC::Calc_Yi_Cw(1, 1, 10.2f);
  EXPECT_EQ(PC::Bkg_Interval(1), 1);
  PC::Calc_Yi_Cw(2, 1, 14.25f);
  EXPECT_EQ(PC::Bkg_Interval(1), 5);
  EXPECT_NEAR(D::DERIV(2), 0.75f, 1e-5f);
  EXPECT_NEAR(D::DERIV(3), 0.25f, 1e-5f);
  PC::Calc_Yi_Cw(1, 1, 10.5f);  // a new pass starts again at the first interval
  EXPECT_EQ(PC::Bkg_Interval(1), 1);
  pat = saved;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Bkg_Interpolated(1) = RD::L_False;
  calc_pass();
}

// Weights: a calculation-only pattern adds nothing to the normal equations; with the counting weight a point
// with no counts and nothing calculated gets the counting factor as variance instead of an infinite weight.
TEST_F(NaCl, WeightsAndTheNormalEquations) {
  RD::Pattern_Record& pat = RD::Pattern(1);
  const RD::Pattern_Record saved = pat;
  const int npar = RD::Run.N_Refined;
  auto normal_sum = [&] {
    double t = 0.0;
    for (int j = 1; j <= npar; ++j) {
      t += std::fabs(dbl(D::VX(j)));
      for (int l = j; l <= npar; ++l) t += std::fabs(dbl(D::RJAC(j, l)));
    }
    return t;
  };
  for (int j = 1; j <= npar; ++j) {
    D::VX(j) = 0.0f;
    for (int l = 1; l <= npar; ++l) D::RJAC(j, l) = 0.0f;
  }
  pat.Job = 3;
  calc_pass();
  EXPECT_EQ(normal_sum(), 0.0);
  // An electron pattern is refined: it fills the normal equations.
  pat.Job = 4;
  calc_pass();
  EXPECT_GT(normal_sum(), 0.0);
  pat.Job = 1;
  pat.Iwg = 1;
  pat.Cnorm = 2.0f;
  const float bk = D::BK(1, 1), y = D::Y(1, 1);
  const int iww = D::IWW(1, 1);
  D::BK(1, 1) = 0.0f;
  D::Y(1, 1) = 0.0f;
  D::IWW(1, 1) = 0;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().First_Refl_Of_Point(1) = 0;
  Vardex_Test_Access::values<PC::Profile_Calculation_Store>().Last_Refl_Of_Point(1) = 0;
  PC::Calc_Yi_Cw(1, 1, D::TXV(1, 1));
  PC::Flush_Normal_Equations();
  EXPECT_EQ(D::VAR(1, 1), 2.0f);
  EXPECT_TRUE(std::isfinite(normal_sum()));
  EXPECT_GT(normal_sum(), 0.0);
  D::BK(1, 1) = bk;
  D::Y(1, 1) = y;
  D::IWW(1, 1) = iww;
  pat = saved;
  calc_pass();
}

// The general family (Gaussian, Lorentzian, modified Lorentzians, pseudo-Voigt) on the same job: every
// parameter it acts on against central differences.
TEST_F(NaCl, GeneralFamilyDerivativesMatchCentralDifferences) {
  struct Case {
    int npr;
    float eta0;
  };
  const Case cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {5, 0.4f}};
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const int npr = pp.Npr;
  const float eta0 = pp.Val(17);
  const std::vector<int> params{1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (const Case& c : cases) {
    pp.Npr = c.npr;
    pp.Val(17) = c.eta0;
    const std::vector<double> e = derivative_errors(params);
    ASSERT_EQ(e.size(), params.size()) << c.npr;
    for (size_t q = 0; q < params.size(); ++q) EXPECT_LT(e[q], 1e-3) << "profile " << c.npr << " parameter " << params[q];
  }
  pp.Npr = npr;
  pp.Val(17) = eta0;
  calc_pass();
}
