// Backgrounds: the estimate from the pattern's own points, background files in both modes, interpolation and polynomials.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vx::rt::Vec;

// A constant-step pattern of the intensities from x1 by step.
DP::Diffraction_Pattern Pattern(float x1, float step, const std::vector<float>& y) {
  // The x values come from the index and not from a running sum, so rounding does not build up
  // along the pattern. The ends are read back from the first and last points, so the list of
  // intensities must not be empty. Pattern(1, 1, {5, 6, 7, 8, 9}) gives x = 1 to 5 with xmin 1 and
  // xmax 5.
  DP::Diffraction_Pattern p;
  DP::Allocate_Pattern(p, static_cast<int>(y.size()));
  for (int i = 1; i <= p.npts; ++i) {
    p.x(i) = x1 + static_cast<float>(i - 1) * step;
    p.y(i) = y[static_cast<size_t>(i - 1)];
  }
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  p.step = step;
  p.constant_step = true;
  return p;
}

// Shifts a zero-based list into the one-based vector the routines take: v[0] becomes l(1).
Vec<float> List(const std::vector<float>& v) {
  Vec<float> l(static_cast<int>(v.size()), 0.0f);
  for (int k = 1; k <= l.size(); ++k) l(k) = v[static_cast<size_t>(k - 1)];
  return l;
}

class BackgroundTest : public vxtest::Pattern_Folder_Test {};

TEST_F(BackgroundTest, EstimateWithoutCyclesIsTheClippedCopyInsideTheRange) {
  // The step and start of 1 make x equal to the index, so the range limits below can be read as
  // point numbers.
  DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, {10, 10, 10, 100, 10, 10, 10, 10});
  DP::Estimate_Background(p, 0, 2);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // mean 21.25, lowest 10: everything above 21.25 + 2 * 11.25 = 43.75 is clipped.
  EXPECT_FLOAT_EQ(p.bgr(4), 43.75f);
  EXPECT_FLOAT_EQ(p.bgr(1), 10.0f);
  // The same pattern again, now limited to x from 3 to 6. Points 1 and 7 must become zero although
  // the first call gave point 1 a value of 10, so what lies outside the range is overwritten and
  // not kept. Point 3 sits exactly on the lower limit and counts as inside.
  DP::Estimate_Background(p, 0, 2, 3.0f, 6.0f);
  EXPECT_EQ(p.bgr(1), 0.0f);
  EXPECT_EQ(p.bgr(7), 0.0f);
  EXPECT_FLOAT_EQ(p.bgr(3), 10.0f);
}

TEST_F(BackgroundTest, EachCyclePullsASpikeDownAndNeverRisesAboveTheCounts) {
  std::vector<float> y(21, 50.0f);
  y[10] = 500.0f;
  // The dip at point 4 has neighbours of 50, so a smoothing that raised the background above the
  // counts would show up there. It also sets the lowest value for the clipping: the mean is 1490 /
  // 21 = 70.95, which puts the limit without cycles at 70.95 + 2 * 30.95 = 132.9, already below
  // the spike of 500.
  y[3] = 40.0f;
  DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, y);
  float last = 500.0f;
  for (int cycles = 0; cycles <= 3; ++cycles) {
    DP::Estimate_Background(p, cycles, 2);
    ASSERT_FALSE(DP::pattern_error);
    // The fall has to be strict for 0 and 1 cycles. From 2 cycles on the spike may have reached
    // the level of its neighbours, where it can fall no further.
    if (cycles < 2) EXPECT_LT(p.bgr(11), last) << "cycles " << cycles;
    else EXPECT_LE(p.bgr(11), last) << "cycles " << cycles;
    last = p.bgr(11);
    for (int i = 1; i <= p.npts; ++i) EXPECT_LE(p.bgr(i), p.y(i)) << "cycles " << cycles << " point " << i;
  }
  EXPECT_FLOAT_EQ(last, 50.0f);
}

// Each failure must set the error state with its own message and leave the background alone. The
// points are at x = 1 to 5, so 2.5 to 3.5 holds just x = 3 and 3.2 to 3.8 holds none.
TEST_F(BackgroundTest, EstimateFailures) {
  struct Case {
    const char* what;
    std::optional<float> lo, hi;
    int n;
    std::string message;
  };
  const Case cases[] = {
      {"a range of one point", 2.5f, 3.5f, 2, "Lower and Upper index for Xmin and Xmax are the same"},
      {"a range without a point", 3.2f, 3.8f, 2, "No background points was determined into the range"},
      {"a limit taken within 1e-4 beyond the first point", 1.00002f, 3.5f, 2,
       "Error in total numbers of points into the defined range"},
      {"a window of no neighbour", std::nullopt, std::nullopt, 0,
       "The half-width of the smoothing window must be at least one point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p = Pattern(1.0f, 1.0f, {5, 6, 7, 8, 9});
    // Puts xmin 5e-5 above the first point, which stays at 1.0. The limit 1.00002 of the third
    // case then lies beyond the first point and yet below xmin, by less than 1e-4.
    p.xmin = 1.00005f;
    // A marker no estimate would leave here: finding it after the call shows that nothing was
    // written.
    p.bgr.fill(-1.0f);
    DP::Estimate_Background(p, 1, c.n, c.lo, c.hi);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    EXPECT_EQ(p.bgr(1), -1.0f);
  }
  DP::Diffraction_Pattern empty;
  DP::Estimate_Background(empty, 1, 2);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), "No Pattern points are defined");
}

TEST_F(BackgroundTest, FilesOfBothModes) {
  struct Case {
    const char* file;
    const char* mode;
    std::vector<std::pair<float, float>> expected;  // (x, background)
  };
  // The mode is accepted in upper, lower and mixed case. At x = 25 the value lies halfway between
  // 200 and 150, hence 175; for the polynomial, x = 75 gives t = 0.5 and 1 + 2 * 0.5 = 2.
  const Case cases[] = {
      // Three comment lines, then points joined by lines; flat at the last one up to the pattern's end.
      {"bkg_points.bgr", "INT", {{10, 100}, {15, 150}, {20, 200}, {25, 175}, {30, 150}, {40, 150}}},
      {"bkg_points.bgr", "int", {{15, 150}}},
      // 1 + 2 t with t = x / 50 - 1.
      {"bkg_polynomial.bgr", "POL", {{50, 1}, {100, 3}, {0, -1}}},
      {"bkg_polynomial.bgr", "Pol", {{75, 2}}},
      // An indented comment is a comment, a note after the values is cut: both data lines are stored.
      {"bkg_notes.bgr", "INT", {{10, 100}, {15, 200}, {20, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.mode);
    std::vector<float> y(41, 1.0f);
    DP::Diffraction_Pattern p = Pattern(0.0f, 2.5f, y);  // 0 to 100
    DP::Read_Background_File(vxtest::Pattern_Fixture(c.file), c.mode, p);
    ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
    for (const auto& [x, b] : c.expected) {
      // The added half rounds to the nearest point before the cast cuts the fraction: x = 15 gives
      // 6.5, cut to 6, and so point 7, whose x is 6 * 2.5 = 15.
      const int i = static_cast<int>(x / 2.5f + 0.5f) + 1;
      EXPECT_NEAR(p.bgr(i), b, 1e-4f) << "x " << x;
    }
  }
}

TEST_F(BackgroundTest, FileFailuresLeaveTheBackgroundAsItWas) {
  struct Case {
    const char* what;
    const char* text;
    const char* mode;
    const char* message;
  };
  // In the first case a good data line comes before the bad one, so a failure halfway must not
  // leave part of a background behind. The messages start with a blank, which trimmed() keeps.
  const Case cases[] = {
      {"a data line of one number", "! points\n10 100\n20\n", "INT", " Error reading background file!"},
      {"a mode of neither kind", "10 100\n", "LIN", " Not a valid mode"},
      {"no background point", "! nothing but comments\n", "INT", " Error reading background file: no background point!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p = Pattern(0.0f, 1.0f, {1, 2, 3});
    p.bgr.fill(-1.0f);
    DP::Read_Background_File(File("case.bgr", c.text), c.mode, p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    EXPECT_EQ(p.bgr(2), -1.0f);
  }
  DP::Diffraction_Pattern p = Pattern(0.0f, 1.0f, {1, 2, 3});
  // The trailing blanks of the name do not appear in the message.
  DP::Read_Background_File("no_such.bgr  ", "INT", p);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), " The file no_such.bgr doesn't exist");
}

TEST_F(BackgroundTest, InterpolationCases) {
  struct Case {
    const char* what;
    std::vector<float> a, b;
    std::vector<float> expected;  // bgr at x = 0, 1, ..., 5
  };
  // The expected values are not held down to the counts, which are 1 at all points. In the fourth
  // case the abscissae 3 and 3.00005 are 5e-5 apart: x = 3 still gets 40 and x = 4 gets 90, with
  // no division by the tiny gap showing up in the result.
  const Case cases[] = {
      {"the first point at xmin", {0, 2, 4}, {10, 30, 50}, {10, 20, 30, 40, 50, 50}},
      {"the last point below xmax stays flat", {0, 2}, {10, 30}, {10, 20, 30, 30, 30, 30}},
      {"a first point beyond xmax fills every point with its value", {9, 12}, {7, 8}, {7, 7, 7, 7, 7, 7}},
      {"two points closer than 1e-4 give a flat segment", {0, 3, 3.00005f, 5}, {10, 40, 90, 90}, {10, 20, 30, 40, 90, 90}},
      {"points before the first abscissa take its value", {2, 4}, {20, 40}, {20, 20, 20, 30, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p = Pattern(0.0f, 1.0f, {1, 1, 1, 1, 1, 1});
    // The lists carry a spare entry, which the routine must not touch.
    std::vector<float> a = c.a, b = c.b;
    a.push_back(-7.0f);
    b.push_back(-7.0f);
    Vec<float> av = List(a), bv = List(b);
    // The background values go in before the abscissae. The count is that of the case's own list,
    // one less than the size of the vectors, so the spare -7 lies just past the end of the data.
    DP::Interpolate_Background(p, bv, av, static_cast<int>(c.a.size()));
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(p.bgr(i), c.expected[static_cast<size_t>(i - 1)], 1e-4f) << "x " << i - 1;
    EXPECT_EQ(av(av.size()), -7.0f);
    EXPECT_EQ(bv(bv.size()), -7.0f);
  }
}

TEST_F(BackgroundTest, PolynomialAboutAnOrigin) {
  DP::Diffraction_Pattern p = Pattern(0.0f, 10.0f, {1, 1, 1});
  // Takes the background array away and clears its flag, so the routine has to allocate it itself
  // to the pattern's three points.
  p.bgr.deallocate();
  p.bgr_allocated = false;
  // With coefficients 1, 2, 3 the sum is 1 + 2t + 3t^2: 1 - 2 + 3 = 2 at t = -1, and 1 + 2 + 3 = 6
  // at t = 1.
  DP::Polynomial_Background(p, 10.0f, List({1.0f, 2.0f, 3.0f}), 3);
  ASSERT_TRUE(p.bgr_allocated);
  ASSERT_EQ(p.bgr.size(), 3);
  // t = x / 10 - 1: -1, 0, 1.
  EXPECT_FLOAT_EQ(p.bgr(1), 2.0f);
  EXPECT_FLOAT_EQ(p.bgr(2), 1.0f);
  EXPECT_FLOAT_EQ(p.bgr(3), 6.0f);
  // A count of zero leaves an empty sum, so the 6 of the call before is replaced by 0 even though
  // the list holds a coefficient.
  DP::Polynomial_Background(p, 10.0f, List({1.0f}), 0);
  EXPECT_EQ(p.bgr(3), 0.0f);
}

}  // namespace
