// The fitting job started from profile 1: its range from the background line or the plot's limits, its peaks from the
// peak list with their widths at half maximum and the mean fill-in, the list cut to the job, and a search's peaks.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_fit_job_start.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_search.hpp"
#include "vanex_fit_test_support.hpp"
#include "vanex_search_test_support.hpp"

namespace {

using namespace vanex_fit_test;
namespace F = vanex_fit_setup;
namespace J = vanex_fit_job_start;
namespace S = vanex_search;
namespace ST = vanex_search_test;

void fresh() {
  fresh_state();
  vanex_fit_test::fresh_start_job();
}

// Profile 1 from 10 to 100 by 0.02 with the given lines, the plot showing x from lo to hi.
void profile(const std::vector<ST::Line>& lines, const char* scat_var = "2theta", float lo = 20.0f, float hi = 80.0f) {
  vanex_fit_test::start_profile(lines, scat_var, lo, hi);
}

// y of the last point at or below x, found by walking (1 below the first point).
float y_below(float x) {
  const P::Diffraction_Pattern& p = P::Pattern(1);
  int i = 1;
  while (i < p.npts && p.x(i + 1) <= x) ++i;
  return p.y(i);
}

void give_peaks(const std::vector<ST::Line>& lines, float background = 100.0f) {
  Vanex_Test_Access::shared().Peak_List.n = static_cast<int>(lines.size());
  for (int k = 1; k <= W::State().Peak_List.n; ++k) {
    const ST::Line& l = lines[static_cast<size_t>(k - 1)];
    Vanex_Test_Access::shared().Peak_List.pos(k) = static_cast<float>(l.pos);
    Vanex_Test_Access::shared().Peak_List.intensity(k) = background + static_cast<float>(l.height);
    Vanex_Test_Access::shared().Peak_List.background(k) = background;
  }
}

const std::vector<ST::Line> Three = {{30.0, 1000.0, 0.1}, {45.0, 600.0, 0.16}, {61.0, 800.0, 0.12}};

// The start with the peak list as it stands, as the window runs it when the list is not empty.
void start() {
  J::Set_Fit_Range(P::Pattern(1));
  J::Cut_Peak_List();
  J::Set_Fit_Peaks(P::Pattern(1));
}

TEST(VanexFitJobStart, RangeFromThePlotLimitsOrTheBackgroundLine) {
  struct Case {
    const char* what;
    float lo, hi;
    std::vector<float> line;  // the background line before: x values (y = 7)
    float x_ini, x_fin;
  };
  const std::vector<Case> cases = {
      {"plot 20 to 80 on 10 to 100", 20.0f, 80.0f, {}, 20.0f, 80.0f},
      {"a plot limit below the first point and one above the last", 5.0f, 120.0f, {}, 5.0f, 120.0f},
      {"the background line's ends", 20.0f, 80.0f, {25.0f, 40.0f, 70.0f}, 25.0f, 70.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    profile(Three, "2theta", c.lo, c.hi);
    give_peaks(Three);
    Vanex_Test_Access::shared().Background_Points.n = static_cast<int>(c.line.size());
    for (int i = 1; i <= W::State().Background_Points.n; ++i) {
      Vanex_Test_Access::shared().Background_Points.x(i) = c.line[static_cast<size_t>(i - 1)];
      Vanex_Test_Access::shared().Background_Points.y(i) = 7.0f;
    }
    start();
    EXPECT_TRUE(F::State().Job.ini_set);
    EXPECT_TRUE(F::State().Job.fin_set);
    EXPECT_EQ(F::State().Job.x_ini, c.x_ini);
    EXPECT_EQ(F::State().Job.x_fin, c.x_fin);
    if (c.line.empty()) {
      EXPECT_EQ(F::State().Job.y_ini, y_below(c.lo));
      EXPECT_EQ(F::State().Job.y_fin, y_below(c.hi));
      ASSERT_EQ(W::State().Background_Points.n, 2);
      EXPECT_EQ(W::State().Background_Points.x(1), c.x_ini);
      EXPECT_EQ(W::State().Background_Points.y(1), F::State().Job.y_ini);
      EXPECT_EQ(W::State().Background_Points.x(2), c.x_fin);
      EXPECT_EQ(W::State().Background_Points.y(2), F::State().Job.y_fin);
    } else {
      EXPECT_EQ(F::State().Job.y_ini, 7.0f);
      EXPECT_EQ(W::State().Background_Points.n, 3) << "the list is not changed";
    }
    EXPECT_EQ(F::State().Job.n_peak, 3);
    EXPECT_EQ(F::State().Job.Lambda1, 9.0f) << "the wavelengths change on the search's path only";
  }
  // The point below the first one: y of point 1; above the last: y of the last.
  fresh();
  profile(Three, "2theta", 5.0f, 120.0f);
  give_peaks(Three);
  start();
  EXPECT_EQ(F::State().Job.y_ini, P::Pattern(1).y(1));
  EXPECT_EQ(F::State().Job.y_fin, P::Pattern(1).y(4501));
}

// Three peaks at step 0.02: the window is 0.2; each record has its top, its width and (2theta) its left
// half-maximum point; tof keeps 0 there; distance profiles take positions and tops only.
TEST(VanexFitJobStart, PeaksByScatteringVariable) {
  for (const char* var : {"2theta", "TOF", "distance"}) {
    SCOPED_TRACE(var);
    fresh();
    profile(Three, var);
    give_peaks(Three);
    for (int k = 1; k <= 3; ++k) {
      Vanex_Test_Access::fit_setup().Job.peaks(k).shift_sigma = 0.05f * static_cast<float>(k);
      auto& peak = Vanex_Test_Access::fit_setup().Job.peaks(k);
      peak.shift_alpha = peak.shift_beta = 3.0f;
    }
    start();
    ASSERT_EQ(F::State().Job.n_peak, 3);
    const std::string v = var;
    for (int k = 1; k <= 3; ++k) {
      const ST::Line& l = Three[static_cast<size_t>(k - 1)];
      const F::Fit_Peak& pk = F::State().Job.peaks(k);
      EXPECT_EQ(pk.pos, static_cast<float>(l.pos));
      EXPECT_EQ(pk.intensity, static_cast<float>(100.0 + l.height));
      EXPECT_TRUE(pk.top_marked);
      if (v == "distance") {
        EXPECT_EQ(pk.shift_sigma, 0.05f * static_cast<float>(k)) << "former widths kept";
        EXPECT_EQ(pk.shift_alpha, 3.0f);
        EXPECT_FALSE(pk.flank_marked);
        continue;
      }
      EXPECT_NEAR(pk.shift_sigma, l.fwhm, 0.02) << "within one step of the generator's width";
      EXPECT_TRUE(pk.flank_marked);
      if (v == "2theta") {
        EXPECT_EQ(pk.shift_alpha, pk.pos - pk.shift_sigma / 2.0f);
        EXPECT_EQ(pk.shift_beta, 100.0f + static_cast<float>(l.height) / 2.0f);
      } else {
        EXPECT_EQ(pk.shift_alpha, 0.0f);
        EXPECT_EQ(pk.shift_beta, 0.0f);
      }
    }
  }
}

// Widths that are not positive take the mean of the positive ones, or 0 when there is none. A 2theta peak
// outside the profile (width -1) gets the mean and its flank point from the mean.
TEST(VanexFitJobStart, WidthFillIn) {
  struct Case {
    std::vector<float> before, after;
  };
  for (const Case& c : std::vector<Case>{{{0.1f, -1.0f, 0.3f}, {0.1f, 0.2f, 0.3f}},
                                         {{0.0f, -1.0f, -2.0f}, {0.0f, 0.0f, 0.0f}}}) {
    fresh();
    profile(Three, "distance");
    give_peaks(Three);
    for (int k = 1; k <= 3; ++k)
      Vanex_Test_Access::fit_setup().Job.peaks(k).shift_sigma = c.before[static_cast<size_t>(k - 1)];
    start();
    for (int k = 1; k <= 3; ++k)
      EXPECT_FLOAT_EQ(F::State().Job.peaks(k).shift_sigma, c.after[static_cast<size_t>(k - 1)]);
  }
  fresh();
  profile(Three);
  give_peaks({{30.0, 1000.0, 0.1}, {150.0, 500.0, 0.1}, {61.0, 800.0, 0.12}});
  start();
  const float mean = (F::State().Job.peaks(1).shift_sigma + F::State().Job.peaks(3).shift_sigma) / 2.0f;
  EXPECT_FLOAT_EQ(F::State().Job.peaks(2).shift_sigma, mean);
  EXPECT_FLOAT_EQ(F::State().Job.peaks(2).shift_alpha, 150.0f - mean / 2.0f);
  EXPECT_TRUE(F::State().Job.peaks(2).flank_marked);
}

// The list cut to the peaks a job holds, and only then; a search's peaks make the list, a failed one leaves it and
// says why.
TEST(VanexFitJobStart, CutListAndSearchedPeaks) {
  fresh();
  Vanex_Test_Access::shared().Peak_List.n = 300;
  EXPECT_FALSE(J::Cut_Peak_List());
  Vanex_Test_Access::shared().Peak_List.n = 301;
  EXPECT_TRUE(J::Cut_Peak_List());
  EXPECT_EQ(W::State().Peak_List.n, 300);

  ST::Scratch_Folder folder;  // the search writes its file in the current folder
  fresh();
  profile(Three);
  std::string message = "old";
  ASSERT_TRUE(J::Take_Searched_Peaks(P::Pattern(1), message));
  EXPECT_EQ(message, "");
  ASSERT_EQ(W::State().Peak_List.n, 3);
  EXPECT_NEAR(W::State().Peak_List.pos(2), 45.0f, 0.02f);

  fresh();
  profile({});
  give_peaks(Three);
  EXPECT_FALSE(J::Take_Searched_Peaks(P::Pattern(1), message));
  EXPECT_EQ(message, " ! No peak detected !");
  EXPECT_EQ(W::State().Peak_List.n, 3) << "the list as it was";
}

}  // namespace
