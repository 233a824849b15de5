// The automatic search of background points, peaks and satellites on generated patterns of known lines, its files
// and its failures, and the sort of the main window's point lists.
#include "core/vanex_search.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "rt/array.hpp"
#include "vanex_search_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace S = vanex_search;
namespace W = vanex_shared_state;
using namespace vanex_search_test;

// The settings as the program starts, peak type 1.
void default_settings() {
  Vanex_Test_Access::values<S::Search_Record>().peak_threshold = 0.02f;
  Vanex_Test_Access::values<S::Search_Record>().shoulder_threshold = 2.0f;
  Vanex_Test_Access::values<S::Search_Record>().bkg_threshold = 0.05f;
  Vanex_Test_Access::values<S::Search_Record>().Iterations = 3;
  Vanex_Test_Access::shared().Peak_Type = 1;
}

S::Search_Result search(const Diffraction_Pattern& pat, float lo, float hi, const std::string& mode) {
  S::Search_Result r;
  S::Automatic_Search(pat, lo, hi, mode, r);
  return r;
}

std::string message() { return S::State().Search_Message.trimmed(); }

// 400 points from 10 by 0.02 (to 17.98), flat at 100, one noise-free Gaussian of height 1000 at 14.
void one_gaussian(Diffraction_Pattern& pat) { make_pattern(pat, 400, 10.0, 0.02, {{14.0, 1000.0, 0.12}}); }

TEST(VanexSearch, SingleGaussianGivesOnePeakOnTheFlatLevel) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  one_gaussian(pat);
  const S::Search_Result r = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  ASSERT_EQ(r.n, 1);
  EXPECT_NEAR(r.x(1), 14.0f, 0.01f) << "within one resampled step of the maximum";
  EXPECT_NEAR(r.y(1), 1100.0f, 5.0f);
  EXPECT_NEAR(r.bg(1), 100.0f, 1.0e-3f) << "the background spline through flat points is the flat level";

  const S::Search_Result b = search(pat, 0.0f, 100.0f, "background");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  EXPECT_GE(b.n, 2);
  EXPECT_LE(b.n, 20);
  for (int i = 1; i <= b.n; ++i) {
    EXPECT_TRUE(std::fabs(b.x(i) - 14.0f) > 0.2f) << "background point on the peak at " << b.x(i);
    EXPECT_NEAR(b.y(i), 100.0f, 1.0e-3f);
  }
}

// Where the zone lies, seen through the background points of a flat pattern with one peak: in a flat interval the
// first of equal minima wins, so each point is the first zone point of its interval (the second in interval 1).
TEST(VanexSearch, ZoneCases) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  one_gaussian(pat);
  struct Case {
    const char* what;
    float lo, hi;
    float first_x;  // x of the first background point
    float last_x_at_most;
    int max_points;
  };
  const std::vector<Case> cases = {
      {"window around the data: the whole pattern", 0.0f, 100.0f, 10.02f, 17.96f, 20},
      {"window right of the data: the whole pattern", 50.0f, 100.0f, 10.02f, 17.96f, 20},
      {"zone of 100 points from 13.00 to 14.98", 12.999f, 14.981f, 13.02f, 14.96f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const S::Search_Result b = search(pat, c.lo, c.hi, "background");
    ASSERT_FALSE(S::State().Search_Failed) << message();
    EXPECT_LE(b.n, c.max_points);
    EXPECT_FLOAT_EQ(b.x(1), c.first_x);
    EXPECT_LE(b.x(b.n), c.last_x_at_most) << "never the last zone point";
    for (int i = 2; i <= b.n; ++i) EXPECT_GE(b.x(i), b.x(i - 1));
  }
  // Zones of 0, 3 and 4 points: the first two are never resampled; four points end there too, the flat data
  // giving no derivative scale.
  const std::vector<std::pair<float, float>> small = {{0.0f, 5.0f}, {10.0f, 10.05f}, {10.0f, 10.07f}};
  for (auto [lo, hi] : small) {
    for (const char* mode : {"background", " "}) {
      const S::Search_Result r = search(pat, lo, hi, mode);
      EXPECT_TRUE(S::State().Search_Failed);
      EXPECT_EQ(S::State().Search_Message.view(), vx::rt::Text<120>{S::Too_Few_Background}.view()) << lo << " " << hi;
      EXPECT_EQ(r.n, 0);
    }
  }
}

TEST(VanexSearch, BackgroundOfANoisySlopeStaysInsideItsNoise) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  // 100 points: 10 intervals.
  make_pattern(pat, 100, 20.0, 0.05, {{22.0, 800.0, 0.3}, {23.5, 400.0, 0.25}}, 200.0, 10.0, 3.0);
  const S::Search_Result b = search(pat, 0.0f, 100.0f, "background");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  EXPECT_LE(b.n, 10);
  for (int i = 1; i <= b.n; ++i) {
    EXPECT_GT(b.x(i), pat.x(1));
    EXPECT_LT(b.x(i), pat.x(100));
    EXPECT_NEAR(b.y(i), 200.0f + 10.0f * (b.x(i) - 20.0f), 3.0f) << "at " << b.x(i);
  }
}

// Flat, all-zero and all-negative data have no derivative at all: no background point passes.
TEST(VanexSearch, FlatDataHasTooFewBackgroundPoints) {
  Scratch_Folder folder;
  default_settings();
  for (double level : {0.0, 250.0, -40.0}) {
    Diffraction_Pattern pat;
    make_pattern(pat, 200, 5.0, 0.1, {}, level);
    for (const char* mode : {"background", " "}) {
      search(pat, 0.0f, 100.0f, mode);
      EXPECT_TRUE(S::State().Search_Failed) << level;
      EXPECT_EQ(message(), S::Too_Few_Background);
    }
  }
}

TEST(VanexSearch, NoPeakDetected) {
  Scratch_Folder folder;
  default_settings();
  // A broad dip: background points but no crossing from rising to falling, hence no candidate at all; a single line
  // left of the first background point, whose only candidate the height test drops; a line that no swing passes.
  Diffraction_Pattern dip, early, line;
  make_pattern(dip, 300, 5.0, 0.1, {{20.0, -50.0, 4.0}});
  make_pattern(early, 400, 10.0, 0.02, {{10.1, 900.0, 0.08}});
  one_gaussian(line);
  for (const Diffraction_Pattern* p : {&dip, &early, &line}) {
    Vanex_Test_Access::values<S::Search_Record>().peak_threshold = p == &line ? 1.0e30f : 0.02f;
    const S::Search_Result r = search(*p, 0.0f, 100.0f, " ");
    EXPECT_TRUE(S::State().Search_Failed);
    EXPECT_EQ(S::State().Search_Message.view(), vx::rt::Text<120>{S::No_Peak}.view());
    EXPECT_EQ(r.n, 0);
  }
  EXPECT_FALSE(folder.exists("peak.aps"));

  // A failed search does not stay failed: the next good one reports nothing.
  default_settings();
  Diffraction_Pattern good;
  one_gaussian(good);
  const S::Search_Result r = search(good, 0.0f, 100.0f, "");
  EXPECT_FALSE(S::State().Search_Failed);
  EXPECT_EQ(message(), "");
  EXPECT_EQ(r.n, 1);
}

// The copper doublet 30.000 / 30.077 (sine ratio 1.00251) with half the net height: type 2 drops the second line.
TEST(VanexSearch, DoubletPartnerRemovedByPeakType) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  make_pattern(pat, 1200, 28.0, 0.005, {{30.0, 1000.0, 0.03}, {30.077, 500.0, 0.03}, {32.0, 600.0, 0.03}});
  struct Case {
    int type;
    std::vector<float> found;
  };
  for (const Case& c : std::vector<Case>{{1, {30.0f, 30.077f, 32.0f}}, {2, {30.0f, 32.0f}}, {4, {30.0f, 32.0f}}}) {
    SCOPED_TRACE(c.type);
    Vanex_Test_Access::shared().Peak_Type = c.type;
    const S::Search_Result r = search(pat, 0.0f, 100.0f, " ");
    ASSERT_FALSE(S::State().Search_Failed) << message();
    ASSERT_EQ(r.n, static_cast<int>(c.found.size()));
    for (int i = 1; i <= r.n; ++i) EXPECT_NEAR(r.x(i), c.found[static_cast<size_t>(i - 1)], 0.0025f);
  }
  // The partner as high as the first line is no alpha2 line: both stay.
  make_pattern(pat, 1200, 28.0, 0.005, {{30.0, 1000.0, 0.03}, {30.077, 1000.0, 0.03}});
  Vanex_Test_Access::shared().Peak_Type = 2;
  const S::Search_Result r = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  EXPECT_EQ(r.n, 2);
}

// A weak line on the high flank of a strong one, with no maximum of its own, is found as a shoulder.
TEST(VanexSearch, ShoulderOnTheFlankIsFound) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  make_pattern(pat, 600, 40.0, 0.01, {{42.0, 2000.0, 0.2}, {42.17, 400.0, 0.12}});
  const S::Search_Result r = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  ASSERT_EQ(r.n, 2);
  EXPECT_NEAR(r.x(1), 42.0f, 0.01f);
  EXPECT_NEAR(r.x(2), 42.17f, 0.05f);
}

// A line before the first background point has the background -1 and is dropped; the one after it stays.
TEST(VanexSearch, CandidateLeftOfTheFirstBackgroundPointIsDropped) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  make_pattern(pat, 400, 10.0, 0.02, {{10.1, 900.0, 0.08}, {14.0, 1000.0, 0.12}});
  const S::Search_Result b = search(pat, 0.0f, 100.0f, "background");
  ASSERT_FALSE(S::State().Search_Failed);
  ASSERT_GT(b.x(1), 10.15f);
  const S::Search_Result r = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  ASSERT_EQ(r.n, 1);
  EXPECT_NEAR(r.x(1), 14.0f, 0.01f);
}

// Satellites: the observed minus the calculated plus its background. The satellite's top point has observed 500,
// calculated 450 and background 100, so it enters with 150; points far below the calculated profile enter as 0.
TEST(VanexSearch, SatellitesSearchWhatTheCalculatedProfileLeaves) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  make_pattern(pat, 500, 10.0, 0.02, {{13.0, 3000.0, 0.1}, {16.0, 2000.0, 0.1}});
  pat.ycalc.allocate(500);
  pat.bgr.allocate(500);
  for (int i = 1; i <= 500; ++i) {
    pat.bgr(i) = 100.0f;
    pat.ycalc(i) = pat.y(i);
  }
  // The satellite at point 200 (x 13.98): net 50 above the calculated profile, the calculated 450 there.
  for (int i = 185; i <= 215; ++i) {
    const float d = static_cast<float>(i - 200);
    pat.ycalc(i) = 450.0f;
    pat.y(i) = 450.0f + 50.0f * std::exp(-d * d / 18.0f);
  }
  // Far below the calculated profile: enters as 0, not as -900.
  for (int i = 400; i <= 402; ++i) pat.y(i) = pat.ycalc(i) - 1000.0f;
  EXPECT_EQ(pat.y(200), 500.0f);
  // A peak search sees the two strong lines; the satellite search the satellite alone.
  const S::Search_Result peaks = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  EXPECT_GE(peaks.n, 2);
  const S::Search_Result sat = search(pat, 0.0f, 100.0f, "satellites");
  ASSERT_FALSE(S::State().Search_Failed) << message();
  ASSERT_EQ(sat.n, 1);
  EXPECT_NEAR(sat.x(1), pat.x(200), 0.01f);
  EXPECT_NEAR(sat.y(1), 150.0f, 1.0f);
  EXPECT_NEAR(sat.bg(1), 100.0f, 1.0f);

  // Without a calculated profile there is nothing to subtract.
  Diffraction_Pattern data;
  one_gaussian(data);
  const S::Search_Result none = search(data, 0.0f, 100.0f, "satellites  ");
  EXPECT_TRUE(S::State().Search_Failed);
  EXPECT_EQ(S::State().Search_Message.view(), vx::rt::Text<120>{S::No_Calculated_Profile}.view());
  EXPECT_EQ(none.n, 0);
}

std::string f15(float v) {
  char b[64];
  std::snprintf(b, sizeof b, "%15.5f", static_cast<double>(v));
  return b;
}

TEST(VanexSearch, FilesHoldTheResultAsLaidOut) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  make_pattern(pat, 400, 10.0, 0.02, {{12.0, 1000.0, 0.12}, {15.5, 700.0, 0.1}});
  pat.file_name = "/data/run 7.dat   ";
  pat.instrument = "XYSIGMA";
  const S::Search_Result b = search(pat, 0.0f, 100.0f, "background");
  ASSERT_FALSE(S::State().Search_Failed);
  std::vector<std::string> want = {"! Data file: /data/run 7.dat", "! Format:    XYSIGMA",
                                   "! position      background_value"};
  for (int i = 1; i <= b.n; ++i) want.push_back(f15(b.x(i)) + f15(b.y(i)));
  EXPECT_EQ(folder.lines("background.xy"), want);

  const S::Search_Result p = search(pat, 0.0f, 100.0f, " ");
  ASSERT_FALSE(S::State().Search_Failed);
  ASSERT_EQ(p.n, 2);
  want = {"! Data file: /data/run 7.dat", "! Format:    XYSIGMA", "! peak_position   peak_intensity   background"};
  for (int i = 1; i <= p.n; ++i) want.push_back(f15(p.x(i)) + f15(p.y(i)) + f15(p.bg(i)));
  EXPECT_EQ(folder.lines("peak.aps"), want);
}

// A file that cannot be made or written is no result.
TEST(VanexSearch, FileFailuresGiveNoResult) {
  Scratch_Folder folder;
  default_settings();
  Diffraction_Pattern pat;
  one_gaussian(pat);
  fs::create_directory(folder.dir / "background.xy");
  S::Search_Result r = search(pat, 0.0f, 100.0f, "background");
  EXPECT_TRUE(S::State().Search_Failed);
  EXPECT_EQ(message(), " Problem opening the 'background.xy' file");
  EXPECT_EQ(r.n, 0);

  fs::create_symlink("/dev/full", folder.dir / "peak.aps");
  r = search(pat, 0.0f, 100.0f, " ");
  EXPECT_TRUE(S::State().Search_Failed);
  EXPECT_EQ(message(), " Unable to write the file peak.aps !");
  EXPECT_EQ(r.n, 0);
  EXPECT_TRUE(fs::is_symlink(folder.dir / "peak.aps"));
}

// Bad input ends with a result or a message, never past an array.
TEST(VanexSearch, BadInputEndsWithAResultOrAMessage) {
  Scratch_Folder folder;
  struct Case {
    const char* what;
    float peak, shoulder, bkg;
    int iterations;
  };
  const std::vector<Case> settings = {{"defaults", 0.02f, 2.0f, 0.05f, 3},
                                      {"zero thresholds", 0.0f, 0.0f, 0.0f, 0},
                                      {"negative", -1.0f, -1.0f, -1.0f, -5},
                                      {"huge", 1.0e30f, 1.0e30f, 1.0e30f, 50}};
  Diffraction_Pattern noisy, uneven, nan, falling;
  make_pattern(noisy, 500, 10.0, 0.02, {{12.0, 100.0, 0.1}, {15.0, 300.0, 0.2}}, 50.0, 1.0, 20.0);
  make_pattern(uneven, 300, 10.0, 0.02, {{12.0, 900.0, 0.2}});
  for (int i = 1; i <= 300; ++i)
    uneven.x(i) = 10.0f + 0.02f * static_cast<float>(i - 1) + 0.0001f * static_cast<float>(i * i % 17);
  make_pattern(nan, 300, 10.0, 0.02, {{12.0, 900.0, 0.2}});
  nan.y(40) = std::numeric_limits<float>::quiet_NaN();
  nan.y(150) = std::numeric_limits<float>::quiet_NaN();
  make_pattern(falling, 300, 10.0, 0.02, {{12.0, 900.0, 0.2}});
  for (int i = 1; i <= 300; ++i) falling.x(i) = 20.0f - falling.x(i);
  for (const Case& c : settings)
    for (const Diffraction_Pattern* p : {&noisy, &uneven, &nan, &falling})
      for (const char* mode : {"background", " ", "satellites"}) {
        SCOPED_TRACE(std::string(c.what) + " " + mode);
        Vanex_Test_Access::values<S::Search_Record>().peak_threshold = c.peak;
        Vanex_Test_Access::values<S::Search_Record>().shoulder_threshold = c.shoulder;
        Vanex_Test_Access::values<S::Search_Record>().bkg_threshold = c.bkg;
        Vanex_Test_Access::values<S::Search_Record>().Iterations = c.iterations;
        for (int type = 1; type <= 4; ++type) {
          Vanex_Test_Access::shared().Peak_Type = type;
          const S::Search_Result r = search(*p, -1.0e30f, 1.0e30f, mode);
          if (S::State().Search_Failed) {
            EXPECT_EQ(r.n, 0);
            EXPECT_FALSE(message().empty());
          } else {
            EXPECT_GT(r.n, 0);
            EXPECT_EQ(r.x.size(), r.n);
          }
        }
      }
}

// A million points of a noisy pattern: the search ends.
TEST(VanexSearch, MillionPointsEnd) {
  Scratch_Folder folder;
  default_settings();
  std::vector<Line> lines;
  for (int k = 0; k < 50; ++k) lines.push_back({12.0 + 1.5 * k, 500.0 + 10.0 * k, 0.1});
  Diffraction_Pattern pat;
  make_pattern(pat, 1000000, 10.0, 0.0001, lines, 100.0, 0.0, 5.0);
  const S::Search_Result r = search(pat, 0.0f, 1000.0f, " ");
  if (!S::State().Search_Failed)
    EXPECT_GT(r.n, 0);
  else
    EXPECT_FALSE(message().empty());
}

// The stepping evaluation of the spline and of its derivative gives the library's values bit for bit, on even,
// uneven, repeated, falling and single-value tables, at points inside, beyond either end, on the knots and no number.
TEST(VanexSearch, SplineStepsGiveTheLibraryValues) {
  namespace MG = orvl_math_general;
  using vx::rt::Vec;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::vector<float>> tables = {
      {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f},
      {0.0f, 0.1f, 0.15f, 0.7f, 0.71f, 2.0f, 2.05f, 9.0f},
      {1.0f, 2.0f, 2.0f, 3.0f, 5.0f, 5.0f, 6.0f},
      {7.0f, 6.0f, 4.0f, 3.5f, 1.0f, 0.0f},
      {2.0f, 3.0f},
  };
  std::vector<float> span(200);
  for (size_t i = 0; i < span.size(); ++i) span[i] = 10.0f + 0.02f * static_cast<float>(i);
  tables.push_back(span);
  for (const std::vector<float>& t : tables) {
    const int n = static_cast<int>(t.size());
    Vec<float> x(n), y(n), y2(n);
    for (int i = 1; i <= n; ++i) {
      x(i) = t[static_cast<size_t>(i - 1)];
      y(i) = std::sin(1.7f * static_cast<float>(i)) * 100.0f + static_cast<float>(i * i);
    }
    MG::second_derivative(x, y, n, y2);
    std::vector<float> q = {x(1) - 1.0f, x(1), nan};
    for (int i = 1; i <= n; ++i) q.push_back(x(i));
    for (int k = 0; k <= 40; ++k) q.push_back(x(1) + (x(n) - x(1)) * static_cast<float>(k) / 37.0f);
    q.push_back(x(n) + 3.0f);
    Vec<float> qx(static_cast<int>(q.size())), ours(qx.size()), lib(qx.size());
    for (int i = 1; i <= qx.size(); ++i) qx(i) = q[static_cast<size_t>(i - 1)];
    S::detail::Splint_At(x, y, y2, n, qx, qx.size(), ours);
    for (int i = 1; i <= qx.size(); ++i) MG::splint(x, y, y2, n, qx(i), lib(i));
    Vec<float> d_ours(n), d_lib(n);
    S::detail::First_Derivative(x, y, n, y2, d_ours);
    MG::first_derivative(x, y, n, y2, d_lib);
    for (int i = 1; i <= qx.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(ours(i)), std::bit_cast<uint32_t>(lib(i))) << n << " at " << qx(i);
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(d_ours(i)), std::bit_cast<uint32_t>(d_lib(i))) << n << " slope " << i;
  }
}

TEST(VanexSearch, SortPointsByX) {
  vx::rt::FVec<float, 3> x{3.0f, 1.0f, 2.0f}, y{30.0f, 10.0f, 20.0f}, z{300.0f, 100.0f, 200.0f};
  S::Sort_Points_By_X(x, y, 3, &z);
  EXPECT_EQ(x, (vx::rt::FVec<float, 3>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(y, (vx::rt::FVec<float, 3>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(z, (vx::rt::FVec<float, 3>{100.0f, 200.0f, 300.0f}));
  vx::rt::Vec<float> a(3), b(3);
  a(1) = 3.0f, a(2) = 1.0f, a(3) = 2.0f;
  b(1) = 30.0f, b(2) = 10.0f, b(3) = 20.0f;
  S::Sort_Points_By_X(a, b, 1);
  EXPECT_EQ(a(1), 3.0f) << "fewer than two points: unchanged";
  S::Sort_Points_By_X(a, b, 9);  // cut to the arrays
  EXPECT_EQ(a(1), 1.0f);
  EXPECT_EQ(b(3), 30.0f);
}

}  // namespace
