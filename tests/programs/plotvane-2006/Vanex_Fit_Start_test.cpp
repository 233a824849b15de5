// The start of profile fitting as the window runs it: a peak list cut to the job with its box, and the search through
// dialog 148 when the list is empty.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_fit_start.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_fit_test_support.hpp"
#include "core/vanex_search_test_support.hpp"
#include "vanex_detection.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
namespace D = vanex_detection;
namespace F = vanex_fit_setup;
namespace FS = vanex_fit_start;
namespace S = vanex_search;
namespace ST = vanex_search_test;

void fresh() {
  fresh_window();
  vanex_fit_test::fresh_start_job();
}

// Profile 1 from 10 to 100 by 0.02 with the given lines, the plot showing x from lo to hi.
void profile(const std::vector<ST::Line>& lines, const char* scat_var = "2theta", float lo = 20.0f, float hi = 80.0f) {
  vanex_fit_test::start_profile(lines, scat_var, lo, hi);
}

const std::vector<ST::Line> Three = {{30.0, 1000.0, 0.1}, {45.0, 600.0, 0.16}, {61.0, 800.0, 0.12}};

TEST(VanexFitStart, PeakListOfMoreThan300IsCut) {
  fresh();
  profile(Three, "distance");
  Vanex_Test_Access::shared().Peak_List.n = 350;
  for (int k = 1; k <= 300; ++k) {
    Vanex_Test_Access::shared().Peak_List.pos(k) = 20.0f + 0.1f * static_cast<float>(k);
    Vanex_Test_Access::shared().Peak_List.intensity(k) = 200.0f;
  }
  FS::Start_Profile_Fitting();
  EXPECT_EQ(K::test::last_box().text, "The maximum number of peaks to fit was reached!");
  EXPECT_EQ(W::State().Peak_List.n, 300);
  EXPECT_EQ(F::State().Job.n_peak, 300);
  EXPECT_EQ(F::State().Job.peaks(300).pos, W::State().Peak_List.pos(300));
}

// An empty peak list: the search through dialog 148.
TEST(VanexFitStart, SearchThroughDialog148) {
  ST::Scratch_Folder folder;
  // Cancelled: no box, the range set, nothing else.
  fresh();
  profile(Three);
  Vanex_Test_Access::fit_setup().Job.n_peak = 5;
  when_shown(D::Dialog_Peak_Detection, [] {
    K::test::click_button(D::Dialog_Peak_Detection, D::Radio_Cu_Doublets);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDCANCEL);
  });
  FS::Start_Profile_Fitting();
  EXPECT_EQ(K::test::last_box().text, "");
  EXPECT_EQ(F::State().Job.x_ini, 20.0f);
  EXPECT_EQ(W::State().Background_Points.n, 2);
  EXPECT_EQ(F::State().Job.n_peak, 5);
  EXPECT_EQ(F::State().Job.Lambda1, 9.0f);
  EXPECT_EQ(W::State().Peak_Type, 1);

  // 12 lines found with the Cu doublets chosen: the wavelengths, the list and the job with widths.
  fresh();
  std::vector<ST::Line> twelve;
  for (int k = 0; k < 12; ++k) twelve.push_back({22.0 + 4.5 * k, 500.0 + 50.0 * k, 0.1 + 0.01 * k});
  profile(twelve, "2theta", 20.0f, 80.0f);
  when_shown(D::Dialog_Peak_Detection, [] {
    K::test::click_button(D::Dialog_Peak_Detection, D::Radio_Cu_Doublets);
    K::test::click_button(D::Dialog_Peak_Detection, K::IDOK);
  });
  FS::Start_Profile_Fitting();
  EXPECT_EQ(F::State().Job.Lambda1, 1.540599f);
  EXPECT_EQ(F::State().Job.Lambda2, 1.54439f);
  EXPECT_EQ(F::State().Job.ratio, 0.5f);
  ASSERT_EQ(W::State().Peak_List.n, 12);
  ASSERT_EQ(F::State().Job.n_peak, 12);
  for (int k = 1; k <= 12; ++k) {
    const ST::Line& l = twelve[static_cast<size_t>(k - 1)];
    EXPECT_NEAR(F::State().Job.peaks(k).pos, l.pos, 0.01);
    EXPECT_NEAR(F::State().Job.peaks(k).shift_sigma, l.fwhm, 0.02);
    EXPECT_TRUE(F::State().Job.peaks(k).flank_marked);
  }

  // No peak: the search's message in the error box, the list empty, the job's peaks as they were.
  fresh();
  profile({});
  ST::make_pattern(Vanex_Test_Access::pattern(1), 4501, 10.0, 0.02, {{50.0, -40.0, 8.0}});
  Vanex_Test_Access::pattern(1).x_conversion(1) = 1.3f;
  Vanex_Test_Access::fit_setup().Job.n_peak = 4;
  when_shown(D::Dialog_Peak_Detection, [] { K::test::click_button(D::Dialog_Peak_Detection, K::IDOK); });
  K::test::answer_box(1);
  FS::Start_Profile_Fitting();
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::test::last_box().text, " ! No peak detected !");
  EXPECT_EQ(W::State().Peak_List.n, 0);
  EXPECT_EQ(F::State().Job.n_peak, 4);
  EXPECT_EQ(F::State().Job.Lambda1, 1.3f) << "single peaks: profile 1's wavelength, set before the search";
  EXPECT_EQ(K::test::unanswered(), 0);
}

}  // namespace
