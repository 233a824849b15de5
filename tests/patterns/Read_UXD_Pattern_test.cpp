// UXD scan files: the header keys, the four layouts of the data block, separators and the sizing of the arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Pattern_Fixture;
using vxtest::Read_File;

// Runs Read_UXD_Pattern over fixtures and over files written in place, and compares points,
// variances and messages. The header gives start, step, and optionally a step count and a step
// time; the data key then chooses how lines are split and whether values are counts or rates.
// Expect_Points does the comparison for the successful layouts, building the expected abscissae
// from start and step alone. Failures are told apart by pattern_error_text, with npts showing how
// far the read came.
class UxdTest : public vxtest::Pattern_Folder_Test {};

// The length of y is the expected point count, and var needs at least as many values. Pattern
// arrays count from 1 and the vectors from 0, hence the i - 1. sigma is compared with var
// directly, as it holds variances here and not their roots.
void Expect_Points(const DP::Diffraction_Pattern& p, float x1, float step, const std::vector<float>& y,
                   const std::vector<float>& var) {
  // Stops this helper before a longer pattern could index past the end of y; the calling test goes
  // on.
  ASSERT_EQ(p.npts, static_cast<int>(y.size()));
  for (int i = 1; i <= p.npts; ++i) {
    EXPECT_NEAR(p.x(i), x1 + static_cast<float>(i - 1) * step, 1e-5f) << "point " << i;
    EXPECT_FLOAT_EQ(p.y(i), y[static_cast<size_t>(i - 1)]) << "point " << i;
    EXPECT_FLOAT_EQ(p.sigma(i), var[static_cast<size_t>(i - 1)]) << "point " << i;
  }
}

TEST_F(UxdTest, CountsWithStepCountGiveTheHeaderGridAndCountsAsVariances) {
  DP::Diffraction_Pattern p;
  // title and tsample are set beforehand to show the two treatments: the reader leaves the title
  // alone but puts tsample back to zero.
  p.title = "kept";
  p.tsample = 300.0f;
  Read_File(DP::Read_UXD_Pattern, Pattern_Fixture("uxd_counts.uxd"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  Expect_Points(p, 10.0f, 0.02f, {100, 200, 300, 400, 500}, {100, 200, 300, 400, 500});
  EXPECT_NEAR(p.xmax, 10.08f, 1e-5f);
  EXPECT_FLOAT_EQ(p.x_conversion(1), 1.5406f);
  EXPECT_FLOAT_EQ(p.x_conversion(2), 1.54439f);
  EXPECT_FLOAT_EQ(p.x_conversion(3), 0.5f);
  EXPECT_FLOAT_EQ(p.ymin, 100.0f);
  EXPECT_FLOAT_EQ(p.ymax, 500.0f);
  EXPECT_EQ(p.title.trimmed(), "kept");
  EXPECT_EQ(p.tsample, 0.0f);
}

TEST_F(UxdTest, LayoutsAndSeparators) {
  struct Case {
    const char* file;
    float x1, step;
    std::vector<float> y, var;
  };
  // A rate of 100 over 2 s stands for 200 counts with variance 200; dividing by the time squared
  // gives 200 / 4 = 50, which is 100 / 2. Over 4 s a rate of 10 has variance 2.5 in the same way.
  const Case cases[] = {
      // Count rates counted 2 s a step: the variance of a rate is the rate over the time.
      {"uxd_cps_steptime.uxd", 10.0f, 0.02f, {100, 200, 300, 400, 500}, {50, 100, 150, 200, 250}},
      // Angle and count separated by ";": the angles of the file do not move x.
      {"uxd_2theta_semicolon.uxd", 20.0f, 0.1f, {11, 12, 13, 14}, {11, 12, 13, 14}},
      // Angle and three rates a line, tab-separated, counted 4 s a step.
      {"uxd_2theta_cps_tab.uxd", 5.0f, 0.01f, {10, 20, 30, 40, 50, 60}, {2.5f, 5, 7.5f, 10, 12.5f, 15}},
      // A data key with "=": the comment line after it is passed over.
      {"uxd_key_equals.uxd", 30.0f, 0.04f, {7, 8, 9}, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_UXD_Pattern, Pattern_Fixture(c.file), p);
    ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
    Expect_Points(p, c.x1, c.step, c.y, c.var);
  }
}

TEST_F(UxdTest, WithoutStepCountTheArraysReach160DegreesAndTheCountIsTheValuesRead) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_UXD_Pattern, Pattern_Fixture("uxd_no_stepcount.uxd"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // The room is (160 - 10) / 0.05 + 1 = 3001 points, while npts and xmax follow the 1000 values
  // found, so the size of x is no measure of the data.
  EXPECT_EQ(p.x.size(), 3001);
  EXPECT_EQ(p.npts, 1000);
  EXPECT_FLOAT_EQ(p.xmax, 10.0f + 999.0f * 0.05f);
  EXPECT_FLOAT_EQ(p.y(1000), static_cast<float>(1000 + 999 % 37));
}

TEST_F(UxdTest, DataBlocksWritten) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<float> y;
  };
  const Case cases[] = {
      {"a line of text ends the data and keeps every value before it",
       "_START=1\n_STEPSIZE=1\n_COUNTS\n1 2 3\n4 5\nend of data\n6\n", {1, 2, 3, 4, 5}},
      {"one separator without angle column gives two points a line", "_START=1\n_STEPSIZE=1\n_COUNTS\n1;2\n3;4\n",
       {1, 2, 3, 4}},
      {"a field that does not read ends the data after the fields before it",
       "_START=1\n_STEPSIZE=1\n_COUNTS\n1,2,3\n4,x,6\n7,8,9\n", {1, 2, 3, 4}},
      {"a header key with leading blanks is passed over", "_START=1\n _STEPSIZE=5\n_STEPSIZE=1\n_COUNTS\n1 2\n",
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_UXD_Pattern, File("case.uxd", c.text), p);
    ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
    // y serves as its own variance because these blocks all use _COUNTS, and start and step are 1
    // throughout.
    Expect_Points(p, 1.0f, 1.0f, c.y, c.y);
  }
}

TEST_F(UxdTest, FailuresAndTheirMessages) {
  const std::string mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
  const std::string instr = " Error on Socabim UXD Intensity file, check your instr parameter!";
  const std::string count = " Error in Intensity file, Number of points negative or zero!";
  struct Case {
    const char* what;
    const char* text;
    std::string message;
    int npts;
  };
  // Without a step count the size comes from (160 - start) / step, which needs a positive step and
  // a start below 160: a start of 170 makes it negative. Rates need a step time because their
  // variance is divided by it. In the last case the five values exceed the three points declared,
  // and npts stays at 3, within the arrays.
  const Case cases[] = {
      {"no data key", "_START=10\n_STEPSIZE=0.02\n", mode, 0},
      {"the file ends after a key line with =", "_START=10\n_STEPSIZE=0.02\n_COUNTS =", mode, 0},
      {"no step count and no step", "_START=10\n_COUNTS\n1 2 3\n", count, 0},
      {"no step count and a start beyond 160 degrees", "_START=170\n_STEPSIZE=0.02\n_COUNTS\n1 2 3\n", count, 0},
      {"no data line after the key", "_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=3\n_COUNTS\n\n", instr, 0},
      {"count rates without a counting time", "_START=10\n_STEPSIZE=0.02\n_CPS\n1 2 3\n",
       " Error on Socabim UXD Intensity file, count rates without a positive _STEPTIME!", 0},
      {"more values than the step count", "_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=3\n_COUNTS\n1 2\n3 4 5\n",
       " Error on Socabim UXD Intensity file: 5 intensities for 3 points", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_UXD_Pattern, File("case.uxd", c.text), p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    EXPECT_EQ(p.npts, c.npts);
    EXPECT_LE(p.npts, p.x.size());
  }
}

TEST_F(UxdTest, AnEarlierPatternNeverSizesOrPlacesTheNextOne) {
  DP::Diffraction_Pattern p;
  // Leftovers that would pass for a header: with start 7 and step 0.5 the range up to 160 degrees
  // would give 307 points and the read would succeed. The file names neither start nor step, so it
  // has to fail.
  p.npts = 50;
  p.step = 0.5f;
  p.xmin = 7.0f;
  Read_File(DP::Read_UXD_Pattern, File("case.uxd", "_COUNTS\n1 2 3\n"), p);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), " Error in Intensity file, Number of points negative or zero!");
}

TEST_F(UxdTest, AStepCountBeyondTheFileIsReadWithoutArraysOfThatSize) {
  DP::Diffraction_Pattern p;
  // The step count acts as an upper limit, not as a promise: three values give three points.
  // Sizing the arrays from the header would ask for two thousand million elements for a file of a
  // few lines.
  Read_File(DP::Read_UXD_Pattern, File("case.uxd", "_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=2000000000\n_COUNTS\n4 5 6\n"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  EXPECT_EQ(p.npts, 3);
  EXPECT_LE(p.x.size(), 65536);
  EXPECT_FLOAT_EQ(p.y(3), 6.0f);
}

}  // namespace
