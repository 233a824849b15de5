// Pattern utilities: the width at half maximum, merging onto one grid, noisy points and their report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/listing_support.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;

// Allocation sets npts and the arrays; the limits and the step are filled in by hand here. The
// variances equal the counts times var_scale, as counting statistics give them for a scale of 1. x
// is computed from the index instead of by adding steps, so rounding does not pile up.
DP::Diffraction_Pattern Pattern(float x1, float step, const std::vector<float>& y, float var_scale = 1.0f) {
  DP::Diffraction_Pattern p;
  DP::Allocate_Pattern(p, static_cast<int>(y.size()));
  p.ymin = 1e30f;
  p.ymax = -1e30f;
  for (int i = 1; i <= p.npts; ++i) {
    p.x(i) = x1 + static_cast<float>(i - 1) * step;
    p.y(i) = y[static_cast<size_t>(i - 1)];
    p.sigma(i) = var_scale * p.y(i);
    p.ymin = std::min(p.ymin, p.y(i));
    p.ymax = std::max(p.ymax, p.y(i));
  }
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  p.step = step;
  return p;
}

// A triangle of height 100 and base 0.4 on a zero background, sampled every 0.01 with its top at 10.
DP::Diffraction_Pattern Triangle() {
  std::vector<float> y;
  // k from -50 to 50 gives 101 points from 9.5 to 10.5. The flanks reach zero at |k| = 20, that is
  // at 9.8 and 10.2, and max keeps the background from going negative.
  for (int k = -50; k <= 50; ++k) y.push_back(std::max(0.0f, 100.0f - 500.0f * std::fabs(static_cast<float>(k) * 0.01f)));
  return Pattern(9.5f, 0.01f, y);
}

class UtilitiesTest : public vxtest::Pattern_Folder_Test {};

TEST_F(UtilitiesTest, WidthOfATrianglePeak) {
  const DP::Diffraction_Pattern p = Triangle();
  // Half height is 50, reached where 500 * d = 50, so d = 0.1 on either side and the width is 0.2.
  EXPECT_NEAR(DP::Pattern_FWHM(p, 10.0f, 100.0f, 0.0f), 0.2f, 1e-5f);
  EXPECT_FALSE(DP::pattern_error);
  // A window of 0.05 reaches no half level: both flanks fall back to the segment that ends at the located
  // point, which gives no width.
  EXPECT_NEAR(DP::Pattern_FWHM(p, 10.0f, 100.0f, 0.0f, 0.05f), 0.0f, 1e-6f);
  // At 0.05 from the top the triangle still stands at 75, above the half level of 50. That the
  // window is too narrow is not reported as an error, so a caller has to watch for a width of
  // zero.
  EXPECT_FALSE(DP::pattern_error);
}

// Each case carries its pattern, the position of the peak and the exact message. The window of 5
// spans every pattern used, so it is the data that cause the failure.
TEST_F(UtilitiesTest, WidthFailures) {
  struct Case {
    const char* what;
    DP::Diffraction_Pattern p;
    float x0;
    std::string message;
  };
  std::vector<Case> cases;
  // The position 1 is the first point, so there is no segment to its left on which the half level
  // could be crossed.
  cases.push_back({"a peak at the first point without a lower point before it", Pattern(1, 1, {100, 90, 10}), 1.0f,
                   "No half-maximum crossing inside the pattern on the left flank"});
  // The position 2 falls on the second point, and the segment before it joins 10 with 10: without
  // a difference in intensity no crossing can be interpolated.
  cases.push_back({"equal intensities at the crossing", Pattern(1, 1, {10, 10, 100, 90, 10}), 2.0f,
                   "Equal intensities at the half-maximum crossing on the left flank"});
  cases.push_back({"one point", Pattern(1, 1, {100}), 1.0f, "The width of a peak needs a pattern of two points at least"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A width of -1 marks a failure, which keeps it apart from the zero width of a window that is
    // too narrow.
    EXPECT_EQ(DP::Pattern_FWHM(c.p, c.x0, 100.0f, 0.0f, 5.0f), -1.0f);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
  }
}

TEST_F(UtilitiesTest, MergingOnePatternGivesItsOwnPoints) {
  vx::rt::Vec<DP::Diffraction_Pattern> list(1);
  // The scale of 2 makes the variances 10, 14, 18, 16, 12, different from the intensities, so
  // mixing up the two arrays would show.
  list(1) = Pattern(10.0f, 0.5f, {5, 7, 9, 8, 6}, 2.0f);
  vx::rt::FVec<bool, 1> flags{true};
  DP::Diffraction_Pattern m;
  DP::Merge_Patterns(list, 1, flags, m);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(m.npts, 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(m.x(i), list(1).x(i), 1e-5f);
    EXPECT_NEAR(m.y(i), list(1).y(i), 1e-4f);
    EXPECT_NEAR(m.sigma(i), list(1).sigma(i), 1e-4f);
    EXPECT_EQ(m.contributions(i), 1);
  }
  // The merged record takes the maximum intensity, 9 here, as its monitor.
  EXPECT_FLOAT_EQ(m.monitor, 9.0f);
  EXPECT_FLOAT_EQ(m.step, 0.5f);
}

TEST_F(UtilitiesTest, MergingCases) {
  DP::Diffraction_Pattern a = Pattern(10.0f, 0.5f, {100, 400, 1000, 300, 100});
  vx::rt::FVec<bool, 2> both{true, true};
  DP::Diffraction_Pattern m;
  {
    SCOPED_TRACE("two identical patterns: the same intensities and half the variances");
    // The merged intensity is the mean of the contributions, and the variance is their sum over
    // the square of their number: at the top (1000 + 1000) / 4 = 500.
    vx::rt::FVec<DP::Diffraction_Pattern, 2> list{a, a};
    DP::Merge_Patterns(list, 2, both, m);
    ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
    for (int i = 1; i <= 5; ++i) {
      EXPECT_NEAR(m.y(i), a.y(i), 1e-3f);
      EXPECT_NEAR(m.sigma(i), a.sigma(i) / 2.0f, 1e-3f);
      EXPECT_EQ(m.contributions(i), 2);
    }
  }
  {
    SCOPED_TRACE("maxima 1000 and 500: the second is scaled by 2, its variances by 4");
    DP::Diffraction_Pattern half = Pattern(10.0f, 0.5f, {50, 200, 500, 150, 50});
    vx::rt::FVec<DP::Diffraction_Pattern, 2> list{a, half};
    DP::Merge_Patterns(list, 2, both, m);
    ASSERT_FALSE(DP::pattern_error);
    // The second pattern is brought to the maximum of the first, so the mean is (1000 + 2 * 500) /
    // 2 = 1000. Its variance of 500 grows by the square of the factor, giving (1000 + 4 * 500) / 4
    // = 750.
    EXPECT_NEAR(m.y(3), 1000.0f, 1e-2f);
    EXPECT_NEAR(m.sigma(3), (1000.0f + 4.0f * 500.0f) / 4.0f, 1e-2f);
    EXPECT_FLOAT_EQ(m.monitor, 1000.0f);
  }
  {
    SCOPED_TRACE("10..20 with 15..30: above 20 the second pattern's own points");
    std::vector<float> y1(11), y2(16);
    for (int k = 0; k < 11; ++k) y1[static_cast<size_t>(k)] = 100.0f + static_cast<float>(k * k);
    // 7k mod 5 makes the values jump about, 300, 280, 260, 290, 270 and again, so a shift by one
    // point can't pass unseen.
    for (int k = 0; k < 16; ++k) y2[static_cast<size_t>(k)] = 300.0f - static_cast<float>(k * 7 % 5) * 10.0f;
    y1[10] = 300.0f;  // both maxima 300: no scaling
    vx::rt::FVec<DP::Diffraction_Pattern, 2> list{Pattern(10.0f, 1.0f, y1), Pattern(15.0f, 1.0f, y2)};
    DP::Merge_Patterns(list, 2, both, m);
    ASSERT_FALSE(DP::pattern_error);
    // The merged grid runs from the lowest to the highest x of the two at step 1: (30 - 10) / 1 +
    // 1 = 21 points.
    ASSERT_EQ(m.npts, 21);
    EXPECT_FLOAT_EQ(m.xmin, 10.0f);
    EXPECT_FLOAT_EQ(m.xmax, 30.0f);
    for (int i = 12; i <= 21; ++i) {
      // Merged point i lies at x = 9 + i and element j of y2 at x = 15 + j, hence j = i - 6: point
      // 12 is x = 21 and takes y2[6].
      EXPECT_NEAR(m.y(i), y2[static_cast<size_t>(i - 6)], 1e-3f) << "x " << m.x(i);
      EXPECT_EQ(m.contributions(i), 1) << "x " << m.x(i);
    }
    // Point 3 is x = 12, covered by the first pattern alone; point 8 is x = 17, inside both.
    EXPECT_EQ(m.contributions(3), 1);
    EXPECT_EQ(m.contributions(8), 2);
  }
  {
    SCOPED_TRACE("a partial selection merges the flagged patterns only");
    vx::rt::FVec<DP::Diffraction_Pattern, 2> list{a, Pattern(10.0f, 0.5f, {1, 2, 3, 2, 1})};
    vx::rt::FVec<bool, 2> first{true, false};
    DP::Merge_Patterns(list, 2, first, m);
    ASSERT_FALSE(DP::pattern_error);
    // Were the second pattern included, its 2 would be scaled by 1000 / 3 to about 667 and the
    // mean would come out near 533 instead of 400.
    EXPECT_NEAR(m.y(2), 400.0f, 1e-3f);
    EXPECT_EQ(m.contributions(2), 1);
  }
  {
    SCOPED_TRACE("the result may be one of the patterns merged");
    vx::rt::FVec<DP::Diffraction_Pattern, 2> list{a, a};
    // The result overwrites an input, so the merge may not change its output before it has
    // finished reading the list. The variance of 500 is the one found above for two separate
    // copies.
    DP::Merge_Patterns(list, 2, both, list(1));
    ASSERT_FALSE(DP::pattern_error);
    EXPECT_NEAR(list(1).sigma(3), 500.0f, 1e-2f);
  }
}

TEST_F(UtilitiesTest, MergingFailuresAndNoPattern) {
  DP::Diffraction_Pattern m;
  vx::rt::FVec<DP::Diffraction_Pattern, 2> list{Pattern(10.0f, 0.5f, {1, 2, 3}), Pattern(10.0f, 0.5f, {0, 0, 0})};
  // The stale 9 shows that a count of zero patterns empties the result; it is not treated as an
  // error.
  m.npts = 9;
  DP::Merge_Patterns(list, 0, vx::rt::FVec<bool, 2>{true, true}, m);
  EXPECT_FALSE(DP::pattern_error);
  EXPECT_EQ(m.npts, 0);
  struct Case {
    const char* what;
    vx::rt::FVec<bool, 2> flags;
    float step;
    std::string message;
  };
  const Case cases[] = {
      {"no pattern flagged", {false, false}, 0.5f, "No pattern is selected for merging! "},
      {"a maximum of zero", {true, true}, 0.5f, "The maximum intensity of the pattern to merge number 2 is zero! "},
      {"a step of zero", {true, false}, 0.0f, "Step size in the new Pattern was close to zero! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The grid step comes from the pattern's step field, not from its x values, so changing the
    // field alone is enough to provoke the last case. It is set in each round because the list is
    // shared.
    list(1).step = c.step;
    DP::Merge_Patterns(list, 2, c.flags, m);
    EXPECT_TRUE(DP::pattern_error);
    // The text has a fixed width padded with blanks, so only as many characters as the expected
    // message has are compared.
    EXPECT_EQ(DP::pattern_error_text.str().substr(0, c.message.size()), c.message);
    EXPECT_EQ(m.npts, 0);
    EXPECT_FALSE(m.x_allocated);
  }
}

// These are the 21 lines in front of the list of points; the line count further down relies on
// that number. The title is expected without its trailing blanks.
std::vector<std::string> Report_Head(const std::string& title) {
  return {" => Analysis of Noisy points of Pattern " + title,
          "",
          "",
          " => A Noisy point means the following:",
          "",
          "        NoMono .and. Iosci = .true. ",
          "",
          " where:",
          "",
          "     ci2 : counts at          left-left position",
          "     ci1 : counts at               left position",
          "     cc  : counts at            current position",
          "     cd1 : counts at              right position",
          "     cd2 : counts at              right position",
          "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
          "     dif1: cc -2.0*ci1+ci2",
          "     dif2: cc -2.0*cd1+cd2",
          "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
          "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
          "  cc(new): 0.5*(ci1+cd1)",
          ""};
}

TEST_F(UtilitiesTest, OneNoisyPointAndItsReport) {
  DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, {100, 100, 400, 100, 100});
  p.title = "Spike  ";
  int found = -1;
  DP::Remove_Noisy_Points(p, found, true);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // For the middle point sc = 8 * sqrt(400 / 4) = 80, and both differences are 400 - 200 + 100 =
  // 300, well above it. The five values are not monotonic either, so the point is replaced by the
  // mean of its neighbours, 100.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(p.y(3), 100.0f);
  // The variance keeps the 400 of the original count; only the intensity is replaced.
  EXPECT_EQ(p.sigma(3), 400.0f);
  std::vector<std::string> expected = Report_Head("Spike");
  // The line shows the count as measured and, in brackets, the value that replaced it.
  expected.push_back("   Counts-left:    100   100 Counts:    400 (   100) Counts-right:    100   100");
  expected.push_back("");
  expected.push_back(" => Only one noisy point was found for this Pattern!");
  vxtest::ExpectSameLines(vxtest::ReadLines("NoisyPoints.inf"), expected, "NoisyPoints.inf");
}

TEST_F(UtilitiesTest, PointsThatAreNotNoisy) {
  // In the first case the left difference at point 3 is 300, but the right one is 400 - 800 + 100
  // = -300, below sc, so a peak two points wide is left alone. The rise and the fall are
  // monotonic. In the fourth case the differences, 500 and 300, both exceed sc = 8 * sqrt(75),
  // about 69, and it is the zero that exempts the point. With four values no point has two
  // neighbours on either side.
  const std::vector<std::vector<float>> cases = {
      {100, 100, 400, 400, 100, 100},  // two neighbouring high points
      {1, 10, 100, 1000, 10000},       // a steep rise
      {10000, 1000, 100, 10, 1},       // a steep fall
      {100, 0, 400, 100, 100},         // a zero among the five
      {100, 100, 400, 100},            // too few points to test any
  };
  for (const auto& y : cases) {
    DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, y);
    int found = -1;
    DP::Remove_Noisy_Points(p, found);
    EXPECT_EQ(found, 0) << "first values " << y[0] << " " << y[1] << " " << y[2];
    // Besides the count, the data must be untouched, and exactly so.
    for (int i = 1; i <= p.npts; ++i) EXPECT_EQ(p.y(i), y[static_cast<size_t>(i - 1)]);
  }
}

TEST_F(UtilitiesTest, ReportClosingLines) {
  {
    // Four points leave nothing to test, yet the report is written in full, with the closing line
    // for no points.
    DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, {1, 2, 3, 4});
    p.title = "Short";
    int found = -1;
    DP::Remove_Noisy_Points(p, found, true);
    std::vector<std::string> expected = Report_Head("Short");
    expected.push_back("");
    expected.push_back(" => No noisy points were found for this Pattern!");
    vxtest::ExpectSameLines(vxtest::ReadLines("NoisyPoints.inf"), expected, "no point");
  }
  struct Case {
    int spikes;
    std::string closing;
  };
  // The count is printed in a field three wide, so 2 gets two blanks in front and 1000, which does
  // not fit, turns into stars. found still returns the true number.
  for (const Case& c : {Case{2, " => A   2 noisy points were found for this Pattern!"},
                        Case{1000, " => A *** noisy points were found for this Pattern!"}}) {
    std::vector<float> y;
    // Each block of {100, 100, 400} and the final pair give every spike two points of 100 on both
    // sides: two spikes make 8 points. Spikes three apart do not disguise one another.
    for (int k = 0; k < c.spikes; ++k) y.insert(y.end(), {100, 100, 400});
    y.insert(y.end(), {100, 100});
    DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, y);
    int found = -1;
    DP::Remove_Noisy_Points(p, found, true);
    EXPECT_EQ(found, c.spikes);
    const std::vector<std::string> lines = vxtest::ReadLines("NoisyPoints.inf");
    // The head, one line for each spike, a blank and the closing line: 25 lines for two spikes.
    // The exact count also shows that a call starts the report afresh instead of adding to the one
    // before.
    ASSERT_EQ(lines.size(), 21u + static_cast<size_t>(c.spikes) + 2u);
    EXPECT_EQ(lines.back(), c.closing);
  }
  DP::Diffraction_Pattern empty;
  int found = -1;
  DP::Remove_Noisy_Points(empty, found, true);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), "No Pattern points are defined");
  // An empty pattern is refused with a message, but found is still written, so the -1 put in
  // before the call does not come back.
  EXPECT_EQ(found, 0);
}

}  // namespace
