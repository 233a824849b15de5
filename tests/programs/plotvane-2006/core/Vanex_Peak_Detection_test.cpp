// The detection of the core: the peak and background lists replaced whole by a search of the pattern given, or left
// alone when the search finds more than a list holds.
#include "core/vanex_peak_detection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_search_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace D = vanex_detection;
namespace P = vanex_profile_store;
namespace S = vanex_search;
namespace W = vanex_shared_state;
namespace ST = vanex_search_test;

void fresh() {
  ST::fresh_search();
}

// A pattern of n well separated lines every 0.5 from 12, flat at 100, the plot showing all of it.
P::Diffraction_Pattern lines_profile(int n) {
  std::vector<ST::Line> lines;
  for (int k = 0; k < n; ++k) lines.push_back({12.0 + 0.5 * k, 1000.0, 0.1});
  const int points = static_cast<int>((4.0 + 0.5 * n) / 0.02);
  P::Diffraction_Pattern pat;
  ST::make_pattern(pat, points, 10.0, 0.02, lines);
  Vanex_Test_Access::shared().Plot_Xmin = pat.xmin;
  Vanex_Test_Access::shared().Plot_Xmax = pat.xmax;
  return pat;
}

struct Outcome {
  int status = 99;
  std::string message;
};
template <typename Command>
Outcome run(Command command) {
  Outcome o;
  vx::rt::Text<500> msg{"old"};
  command(o.status, vx::rt::TextRef(msg));
  o.message = msg.trimmed();
  return o;
}

TEST(VanexDetection, PeakListLimit) {
  ST::Scratch_Folder folder;
  for (int n : {301, 300}) {
    SCOPED_TRACE(n);
    fresh();
    const P::Diffraction_Pattern pat = lines_profile(n);
    Vanex_Test_Access::shared().Peak_List.n = 2;
    Vanex_Test_Access::shared().Peak_List.pos(1) = 1.0f;
    Vanex_Test_Access::shared().Peak_List.pos(2) = 2.0f;
    const Outcome o = run([&pat](int& status, vx::rt::TextRef msg) { D::Detect_Peaks(pat, false, status, msg); });
    if (n == 301) {
      EXPECT_EQ(o.status, -1);
      EXPECT_EQ(o.message, "Maximum number of peaks reached!");
      EXPECT_EQ(W::State().Peak_List.n, 2);
      EXPECT_EQ(W::State().Peak_List.pos(1), 1.0f);
    } else {
      EXPECT_EQ(o.status, 0) << o.message;
      ASSERT_EQ(W::State().Peak_List.n, 300);
      for (int i = 1; i <= 300; ++i) {
        EXPECT_NEAR(W::State().Peak_List.pos(i), 12.0f + 0.5f * static_cast<float>(i - 1), 0.01f);
        EXPECT_NEAR(W::State().Peak_List.intensity(i), 1100.0f, 5.0f);
        EXPECT_NEAR(W::State().Peak_List.background(i), 100.0f, 0.01f);
      }
    }
  }
}

// More than 300 background points (a flat pattern of 100,000 points has 316 intervals) leave the list alone.
TEST(VanexDetection, BackgroundListLimit) {
  ST::Scratch_Folder folder;
  fresh();
  P::Diffraction_Pattern pat;
  ST::make_pattern(pat, 100000, 10.0, 0.001, {{50.0, 1000.0, 0.05}});
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 1000.0f;
  Vanex_Test_Access::shared().Background_Points.n = 1;
  Vanex_Test_Access::shared().Background_Points.x(1) = 7.0f;
  const Outcome o = run([&pat](int& status, vx::rt::TextRef msg) { D::Detect_Background(pat, status, msg); });
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.message, "Max num. points for background");
  EXPECT_EQ(W::State().Background_Points.n, 1);
  EXPECT_EQ(W::State().Background_Points.x(1), 7.0f);
}

// The lists a detection gives are the user's work: unsaved until a file takes them or they are emptied, whereas a
// list found by no detection (a refused one, or a fit's) leaves the mark as it was.
TEST(VanexDetection, ADetectedListIsUnsavedUntilWrittenOrEmptied) {
  ST::Scratch_Folder folder;
  fresh();
  Vanex_Test_Access::shared().Peak_List_Edited = false;
  Vanex_Test_Access::shared().Background_Points_Edited = false;
  EXPECT_FALSE(W::Peak_List_Unsaved());
  const P::Diffraction_Pattern pat = lines_profile(3);
  ASSERT_EQ(run([&pat](int& status, vx::rt::TextRef msg) { D::Detect_Peaks(pat, false, status, msg); }).status, 0);
  EXPECT_TRUE(W::Peak_List_Unsaved()) << "a detected list";
  EXPECT_FALSE(W::Background_Points_Unsaved()) << "the background was not touched";
  W::Peak_List_Saved();
  EXPECT_FALSE(W::Peak_List_Unsaved()) << "a list written to its file";
  W::Take_Peak_List(W::State().Peak_List);
  EXPECT_FALSE(W::Peak_List_Unsaved()) << "a fit's list is no edit of the user's";
  W::Edit_Peak_List(W::State().Peak_List);
  EXPECT_TRUE(W::Peak_List_Unsaved()) << "a point put in by the pointer";
  W::Clear_Peak_List();
  EXPECT_FALSE(W::Peak_List_Unsaved()) << "an emptied list holds nothing to save";

  W::Background_List_Record one{};
  one.n = 1;
  W::Edit_Background_Points(one);
  EXPECT_TRUE(W::Background_Points_Unsaved());
  W::Background_Points_Saved();
  EXPECT_FALSE(W::Background_Points_Unsaved());
  W::Background_List_Record none{};
  W::Edit_Background_Points(none);
  EXPECT_FALSE(W::Background_Points_Unsaved()) << "the last point deleted leaves nothing to save";
}

}  // namespace
