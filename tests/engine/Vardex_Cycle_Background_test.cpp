// Background at the start of a cycle: the polynomial, the series, the Debye-like terms and the point list against
// their formulas, the clipping of calculated backgrounds and the kinds this build does not evaluate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
using Vardex_Cycle_Background::Background_Derivatives;
using Vardex_Cycle_Background::Evaluate_Background;

namespace {

constexpr int Max_Points = 60;

// Run-sized arrays for one small pattern, presets of a refinement job with a 2theta pattern.
class Arrays {
 public:
  Arrays() {
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = Max_Points;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 50;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 20;
    D::Allocate_Arrays();
    RD::Set_Control_Defaults();
  }
  ~Arrays() {
    engine_test::restore_standard_arrays();
  }
};

// Pattern 1 as equally spaced points thmin, thmin + step, ... ; the abscissae also given to TXV.
RD::Pattern_Record& pattern(float thmin, float step, int npts, int job = 3) {
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Job = job;
  p.Thmin = thmin;
  p.Step = step;
  p.NPTS = npts;
  p.Thmax = thmin + static_cast<float>(npts - 1) * step;
  p.Step_Constant = 1;
  p.Ymax = 1.0e6f;
  for (int i = 1; i <= npts; ++i) D::TXV(i, 1) = thmin + static_cast<float>(i - 1) * step;
  return p;
}

void set_kind(RD::Pattern_Record& p, int nba) {
  p.Nba = std::abs(nba);
  p.Nba_Sign = nba < 0 ? -1 : 1;
}

// Polynomial of the cycles, in double: x' = max(x, 0.1), t = x'/Bkpos - 1.
double polynomial_reference(const std::vector<double>& s, double bkpos, double x) {
  const double xp = std::max(x, 0.1);
  const double t = xp / bkpos - 1.0;
  double bk = 0.0;
  for (int m = 0; m <= 8; ++m) bk += s[static_cast<size_t>(m)] * std::pow(t, m);
  for (int m = 1; m <= 3; ++m) bk += s[static_cast<size_t>(8 + m)] / std::pow(xp, m);
  return bk;
}

// The background through the points: their first height before the first, the last one after the last,
// straight lines in between.
double lines_reference(const std::vector<double>& pos, const std::vector<double>& h, double x) {
  if (x <= pos.front()) return h.front();
  if (x >= pos.back()) return h.back();
  size_t j = 1;
  while (pos[j] <= x) ++j;
  return h[j - 1] + (x - pos[j - 1]) * (h[j] - h[j - 1]) / (pos[j] - pos[j - 1]);
}

}  // namespace

TEST(Cycle_Background, PolynomialAgainstItsFormula) {
  struct Case {
    const char* what;
    int nba;
    float bkpos;
    std::vector<double> s;  // slots 14 to 25
    float thmin, step;
  };
  const Case cases[] = {
      {"six terms in x/Bkpos - 1", 0, 40.0f, {120.0, -15.0, 3.0, -0.5, 0.25, 0.125, 0, 0, 0, 0, 0, 0}, 5.0f, 2.5f},
      {"all nine powers", 0, 60.0f, {80.0, -5.0, 4.0, -3.0, 2.0, -1.5, 1.0, -0.5, 0.25, 0, 0, 0}, 10.0f, 3.0f},
      {"inverse powers", -3, 50.0f, {30.0, 2.0, 0, 0, 0, 0, 0, 0, 0, 200.0, -150.0, 400.0}, 4.0f, 2.0f},
      // Abscissae below 0.1 and negative ones are taken at 0.1 by every term.
      {"abscissae below 0.1", 0, 20.0f, {10.0, 1.0, 0.5, 0, 0, 0, 0, 0, 0, 0.01, 0.001, 1.0e-4}, -0.3f, 0.1f},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(c.thmin, c.step, 40);
    set_kind(p, c.nba);
    p.Bkpos = c.bkpos;
    for (int k = 0; k < 12; ++k) p.Glb(14 + k) = static_cast<float>(c.s[static_cast<size_t>(k)]);
    Evaluate_Background(1);
    for (int i = 1; i <= p.NPTS; ++i) {
      const double x = static_cast<double>(D::TXV(i, 1));
      const double want = polynomial_reference(c.s, static_cast<double>(c.bkpos), x);
      EXPECT_NEAR(static_cast<double>(D::BK(i, 1)), want, 2.0e-5 * std::max(1.0, std::fabs(want)))
          << c.what << " point " << i << " x " << x;
    }
  }
}

// The series kinds and the Debye-like terms against their formulas in double; the Chebychev points outside the
// range take the ends of the scale.
TEST(Cycle_Background, SeriesAndDebyeTermsAgainstTheirFormulas) {
  constexpr double pi = 3.14159265358979323846;
  struct Case {
    const char* what;
    int nba;
    std::vector<double> s;  // slots from 14 on
  };
  const Case cases[] = {
      {"cosine series", -4, {100, 10, -8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {"Chebychev series", -5, {100, 10, -8, 6, 4, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"Debye-like terms", -1, {100, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, -25, 0, 0, 0, 7, 2.8, 3.9, 0, 0, 0, 0.0}},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(10.0f, 2.5f, 40);
    set_kind(p, c.nba);
    p.Bkpos = 50.0f;
    p.Lambda1 = 1.54f;
    for (size_t k = 0; k < c.s.size(); ++k) p.Glb(14 + static_cast<int>(k)) = static_cast<float>(c.s[k]);
    // Two points beyond the range on either side.
    D::TXV(1, 1) = 2.0f;
    D::TXV(40, 1) = 120.0f;
    Evaluate_Background(1);
    const double lo = static_cast<double>(p.Thmin), hi = static_cast<double>(p.Thmax);
    for (int i = 1; i <= p.NPTS; ++i) {
      const double x = static_cast<double>(D::TXV(i, 1));
      double want = 0.0;
      if (c.nba == -4) {
        for (int m = 0; m < 18; ++m) want += c.s[static_cast<size_t>(m)] * std::cos(m * x * pi / 180.0);
      } else if (c.nba == -5) {
        const double u = std::clamp(2.0 * (x - (lo + hi) / 2.0) / (hi - lo), -1.0, 1.0);
        for (int m = 0; m < 24; ++m) want += c.s[static_cast<size_t>(m)] * std::cos(m * std::acos(u));
      } else {
        want = polynomial_reference(std::vector<double>(c.s.begin(), c.s.begin() + 12), 50.0, x);
        const double q = 4.0 * pi * std::sin(x * pi / 360.0) / 1.54;
        for (int j = 0; j < 6; ++j) {
          const double a = c.s[static_cast<size_t>(12 + j)], r = c.s[static_cast<size_t>(18 + j)];
          want += r != 0.0 ? a * std::sin(q * r) / (q * r) : a;
        }
      }
      EXPECT_NEAR(static_cast<double>(D::BK(i, 1)), want, 2.0e-4 * std::max(1.0, std::fabs(want)))
          << c.what << " point " << i << " x " << x;
    }
  }
}

TEST(Cycle_Background, PointListAgainstStraightLines) {
  struct Case {
    const char* what;
    float thmin, step;
    int npts;
    int step_constant;
    std::vector<double> pos, h;
  };
  const Case cases[] = {
      // Thmin 10, step 0.5: points up to 12 carry the first height, the last one continues to Thmax 29.5.
      {"first point inside, last before Thmax", 10.0f, 0.5f, 40, 1, {12.0, 15.0, 21.0, 26.0}, {50.0, 80.0, 20.0, 35.0}},
      // 12.2 is nearest to the point at 12.0 (5.9 -> 5), which still lies before it.
      {"first point between two data points", 10.0f, 0.5f, 40, 1, {12.2, 15.0, 21.0, 26.0}, {50.0, 80.0, 20.0, 35.0}},
      {"first point below Thmin", 10.0f, 0.5f, 40, 1, {5.0, 18.0, 40.0}, {10.0, 30.0, 90.0}},
      // Several background points between two data points: the search takes every interval it needs.
      {"points denser than the data", 10.0f, 2.0f, 12, 1,
       {9.0, 10.5, 11.0, 11.25, 11.5, 13.9, 14.1, 14.3, 25.0, 40.0}, {1.0, 2.0, 4.0, 8.0, 16.0, 3.0, 9.0, 27.0, 5.0, 7.0}},
      {"abscissae in TXV, not equally spaced", 10.0f, 0.5f, 40, 0, {12.0, 15.0, 21.0, 26.0}, {50.0, 80.0, 20.0, 35.0}},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(c.thmin, c.step, c.npts);
    p.Step_Constant = c.step_constant;
    if (c.step_constant == 0)
      for (int i = 1; i <= c.npts; ++i) D::TXV(i, 1) = c.thmin + c.step * static_cast<float>((i - 1) * (i - 1)) / 20.0f;
    p.Thmax = D::TXV(c.npts, 1);
    const int n = static_cast<int>(c.pos.size());
    set_kind(p, n);
    for (int k = 1; k <= n; ++k) {
      p.Back_Pos(k) = static_cast<float>(c.pos[static_cast<size_t>(k - 1)]);
      p.Glb(13 + k) = static_cast<float>(c.h[static_cast<size_t>(k - 1)]);
    }
    const float slot_after = p.Glb(14 + n);
    for (int i = 1; i <= c.npts; ++i) D::BK(i, 1) = -99.0f;  // nothing of an earlier cycle may remain
    Evaluate_Background(1);
    for (int i = 1; i <= c.npts; ++i) {
      const double x = static_cast<double>(D::TXV(i, 1));
      const double want = lines_reference(c.pos, c.h, x);
      EXPECT_NEAR(static_cast<double>(D::BK(i, 1)), want, 2.0e-5 * std::max(1.0, std::fabs(want)))
          << c.what << " point " << i << " x " << x;
    }
    // The extension to Thmax is working storage: the list and its slots are unchanged.
    EXPECT_EQ(p.Glb(14 + n), slot_after) << c.what;
    EXPECT_EQ(p.Nba, n) << c.what;
  }
}

TEST(Cycle_Background, PointListEdges) {
  Arrays arrays;
  RD::Pattern_Record& p = pattern(10.0f, 1.0f, 11);
  // Two points closer than 1e-4 make a flat segment at the first one's height; the points after the last
  // background point carry its height after a refined change of it as well.
  set_kind(p, 3);
  p.Back_Pos(1) = 12.0f;
  p.Back_Pos(2) = 12.00005f;
  p.Back_Pos(3) = 30.0f;
  p.Glb(14) = 10.0f;
  p.Glb(15) = 20.0f;
  p.Glb(16) = 20.0f;
  Evaluate_Background(1);
  EXPECT_FLOAT_EQ(D::BK(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(D::BK(3, 1), 10.0f);
  EXPECT_NEAR(D::BK(4, 1), 20.0f, 1.0e-4f);

  // A list that ends at 15: beyond it, up to the last point at Thmax, the last height, in every cycle.
  p.Back_Pos(3) = 15.0f;
  for (float last : {20.0f, 33.0f}) {
    p.Glb(16) = last;
    Evaluate_Background(1);
    EXPECT_FLOAT_EQ(D::BK(6, 1), last);
    EXPECT_FLOAT_EQ(D::BK(11, 1), last) << "the point at Thmax";
  }

  // A full list of IBACP points: the extension does not touch the slot after the heights.
  set_kind(p, D::IBACP);
  for (int k = 1; k <= D::IBACP; ++k) {
    p.Back_Pos(k) = 9.0f + 0.01f * static_cast<float>(k);
    p.Glb(13 + k) = 5.0f;
  }
  p.Glb(291) = 123.0f;
  Evaluate_Background(1);
  EXPECT_EQ(p.Glb(291), 123.0f);
  EXPECT_FLOAT_EQ(D::BK(11, 1), 5.0f);
}

TEST(Cycle_Background, ClippingOnlyForObservedPatterns) {
  struct Case {
    int job;
    bool clipped;
  };
  const Case cases[] = {{0, true}, {1, true}, {-1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(10.0f, 1.0f, 5, c.job);
    p.Ymax = 100.0f;
    set_kind(p, 2);
    p.Back_Pos(1) = 10.0f;
    p.Back_Pos(2) = 14.0f;
    p.Glb(14) = -20.0f;
    p.Glb(15) = 180.0f;  // -20, 30, 80, 130, 180
    Evaluate_Background(1);
    const float want[] = {-20.0f, 30.0f, 80.0f, 130.0f, 180.0f};
    for (int i = 1; i <= 5; ++i) {
      const float w = want[i - 1];
      const float expected = (c.clipped && (w < 0.0f || w > 100.0f)) ? 0.0f : w;
      EXPECT_NEAR(D::BK(i, 1), expected, 1.0e-4f) << "Job " << c.job << " point " << i;
    }
  }
}

TEST(Cycle_Background, KindsNotEvaluatedHereLeaveTheColumn) {
  for (int nba : {1, -2}) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(10.0f, 1.0f, 5, 0);
    set_kind(p, nba);
    p.Glb(14) = 50.0f;
    for (int i = 1; i <= 5; ++i) D::BK(i, 1) = static_cast<float>(i);
    Evaluate_Background(1);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(D::BK(i, 1), static_cast<float>(i)) << "Nba " << nba;
  }
}

TEST(Cycle_Background, Gates) {
  struct Case {
    const char* what;
    std::function<void(RD::Pattern_Record&)> set;
    std::string line;
  };
  const Case cases[] = {
      {"origin at 0", [](RD::Pattern_Record& p) { p.Bkpos = 0.0f; p.Glb(15) = 1.0f; },
       " =>  Background polynomial with its origin at 0: give a non-zero Bkpos"},
  };
  for (const Case& c : cases) {
    engine_test::Scratch_Folder folder("cycle_background_gates");
    std::optional<int> code;
    std::vector<std::string> screen;
    {
      engine_test::Screen_Capture cap;
      Arrays arrays;
      RD::Pattern_Record& p = pattern(10.0f, 1.0f, 5, 0);
      c.set(p);
      D::BK(1, 1) = -7.0f;
      try {
        Evaluate_Background(1);
      } catch (const vx::rt::Stop_Request& s) {
        code = s.code();
      }
      EXPECT_EQ(D::BK(1, 1), -7.0f) << c.what;
      screen = cap.lines();
    }
    EXPECT_EQ(code, 1) << c.what;
    ASSERT_FALSE(screen.empty()) << c.what;
    EXPECT_EQ(screen.back(), c.line) << c.what;
  }
}

TEST(Cycle_Background, DerivativesAgainstCentralDifferences) {
  struct Case {
    const char* what;
    int nba, job;
    float ymax;
    std::vector<float> pos;  // background points (a list kind)
    std::vector<float> s;    // slots from 14 on
    int step_constant;
  };
  const Case cases[] = {
      {"polynomial", 0, 3, 0.0f, {}, {120, -15, 3, -0.5f, 0.25f, 0.125f, 0.1f, -0.05f, 0.02f, 20, -40, 80}, 1},
      {"polynomial clipped", 0, 0, 125.0f, {}, {120, -15, 3, -0.5f, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"lines", 4, 3, 0.0f, {12.2f, 15.0f, 21.0f, 26.0f}, {50, 80, 20, 35}, 1},
      {"lines, dense points", 8, 3, 0.0f, {9.0f, 10.1f, 10.3f, 10.35f, 14.0f, 14.00005f, 22.0f, 40.0f}, {1, 2, 4, 8, 16, 3, 9, 27}, 1},
      {"lines in TXV", 3, 3, 0.0f, {12.0f, 15.0f, 18.0f}, {50, 80, 20}, 0},
      {"lines clipped", 3, 1, 62.0f, {12.0f, 15.0f, 18.0f}, {50, 80, 20}, 1},
      {"cosine series", -4, 3, 0.0f, {}, {90, 8, -6, 5, -4, 3, -2, 1, 0.5f, -0.5f, 0.25f, 0.2f, -0.1f, 0.1f, 0.05f, 0.02f, 0.01f, 0.005f}, 1},
      {"Chebychev series", -5, 3, 0.0f, {},
       {90, 8, -6, 5, -4, 3, -2, 1, 0.5f, -0.5f, 0.25f, 0.2f, -0.1f, 0.1f, 0.05f, 0.02f, 0.01f, 0.005f, 0.004f, 0.003f, 0.002f, 0.001f, -0.001f, 0.0005f},
       1},
      // The last distance is 0: the term is its amplitude, flat in the distance.
      {"Debye-like terms", -1, 3, 0.0f, {},
       {120, -15, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, -25, 10, 5, 2, 30, 2.8f, 3.9f, 5.6f, 1.5f, 7.0f, 0.0f}, 1},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& p = pattern(10.0f, 0.5f, 40, c.job);
    p.Lambda1 = 1.54f;
    if (c.ymax > 0.0f) p.Ymax = c.ymax;
    p.Step_Constant = c.step_constant;
    p.Bkpos = 25.0f;
    set_kind(p, c.pos.empty() ? c.nba : static_cast<int>(c.pos.size()));
    for (size_t k = 0; k < c.pos.size(); ++k) p.Back_Pos(static_cast<int>(k) + 1) = c.pos[k];
    for (size_t k = 0; k < c.s.size(); ++k) p.Glb(14 + static_cast<int>(k)) = c.s[k];
    const int last_slot = 13 + static_cast<int>(c.s.size());
    for (int i = 1; i <= p.NPTS; ++i) {
      Vardex_Cycle_Background::Derivative_Slots slot{};
      Vardex_Cycle_Background::Derivative_Values value{};
      const int count = Background_Derivatives(1, i, slot, value);
      for (int sl = 14; sl <= last_slot; ++sl) {
        float analytic = 0.0f;
        for (int k = 1; k <= count; ++k)
          if (slot(k) == sl) analytic += value(k);
        const float s0 = p.Glb(sl);
        const float h = 1.0e-3f;
        p.Glb(sl) = s0 + h;
        Evaluate_Background(1);
        const double up = static_cast<double>(D::BK(i, 1));
        p.Glb(sl) = s0 - h;
        Evaluate_Background(1);
        const double down = static_cast<double>(D::BK(i, 1));
        p.Glb(sl) = s0;
        const double numeric = (up - down) / (2.0 * static_cast<double>(h));
        EXPECT_NEAR(static_cast<double>(analytic), numeric, 2.0e-2 * std::max(1.0, std::fabs(numeric)))
            << c.what << " point " << i << " slot " << sl;
      }
    }
  }
}
