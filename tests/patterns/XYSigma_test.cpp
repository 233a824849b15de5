/*
 * Tests the XYSIGMA reader and writer on small files written on the spot. Read stores a text and
 * parses it into a new record, while Pattern builds a synthetic record for the writer tests.
 * Success or failure is left in DP::pattern_error and its text, which Err trims, so both belong to
 * the latest call. In the record sigma normally holds variances, whereas the files carry standard
 * deviations, so many expected values are squares or roots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
using pattern_test::Lines;
using pattern_test::Write_File;

namespace {

std::string Err() { return DP::pattern_error_text.trimmed(); }

// Hands back the record even when reading failed; callers look at DP::pattern_error before
// trusting its points.
DP::Diffraction_Pattern Read(const std::string& name, const std::string& text) {
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Write_File(name, text), p, "XYSIGMA");
  return p;
}

TEST(XYSigma, PlainLayoutPointsAndVariances) {
  // The first line is the title even when it holds numbers; two columns give variances |y|.
  DP::Diffraction_Pattern p = Read("two_col.xy", "1.0 2.0\n10.0 -5\n10.1 6\n10.2 7\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.title.trimmed(), "1.0 2.0");
  ASSERT_EQ(p.npts, 3);
  // With no third column the variance is |y|, so the intensity -5 gives 5.
  EXPECT_FLOAT_EQ(p.sigma(1), 5.0f);
  EXPECT_FLOAT_EQ(p.sigma(3), 7.0f);
  EXPECT_NEAR(p.step, 0.1f, 1e-6f);
  EXPECT_FALSE(p.constant_step);
  // Some standard deviations 0: those get variance 1.
  p = Read("some_zero.xy", "t\n10.0 5 0\n10.1 6 2\n10.2 7 3\n");
  EXPECT_FLOAT_EQ(p.sigma(1), 1.0f);
  // A standard deviation of 2 is stored as its square, 4.
  EXPECT_FLOAT_EQ(p.sigma(2), 4.0f);
  // Three zeros among the first ten points are a point; after ten points they end the data.
  std::string text = "t\n";
  for (int i = 0; i < 5; ++i) text += std::to_string(10 + i) + " 5 1\n";
  text += "0 0 0\n";
  for (int i = 0; i < 6; ++i) text += std::to_string(20 + i) + " 5 1\n";
  text += "0 0 0\n99 9 9\n";
  p = Read("zeros.xy", text);
  ASSERT_FALSE(DP::pattern_error) << Err();
  // 5 points, the zero line as the sixth, then 6 more make 12; the second zero line ends the data
  // and 99 is not read.
  EXPECT_EQ(p.npts, 12);
  EXPECT_FLOAT_EQ(p.x(6), 0.0f);
  // The last point kept is 20 + 5; the 99 after the end mark must not count.
  EXPECT_FLOAT_EQ(p.xmax, 25.0f);
  // A keyword inside a comment line still takes effect.
  p = Read("legend.xy", "t\n! Legend_Y: Counts\n10 1\n11 2\n");
  EXPECT_EQ(p.y_label.trimmed(), "Counts");
}

TEST(XYSigma, Failures) {
  struct Row {
    const char* name;
    const char* text;
    const char* message;
  };
  // The XYDATA files here carry five header lines before the data: bad_inter.xy has all five and
  // fails on the x among its numbers, while short_xydata.xy stops after two.
  const Row rows[] = {
      {"empty.xy", "", " Error in Intensity/Profile file, Number of points negative or zero!"},
      {"header_only.xy", "title\n! nothing\n", " Error reading a profile DATA file of XYSigma format"},
      {"short_xydata.xy", "XYDATA\nTITLE x\nCOND\n", " Error reading a profile DATA file of XYSigma format"},
      {"bad_inter.xy", "XYDATA\nINTER  1.0 x 1 0.1\na\nb\nc\nd\n10 1\n11 2\n", " Error reading"},
      {"bad_data.xy", "t\n10 1\n11 x\n", " Error reading X,Y, Sigma Ycalc in profile DATA file"},
      {"one_point.xy", "t\n10 1\n", " Error in Intensity/Profile file, less than two points read!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The returned record is dropped because the verdict is in the namespace variables.
    Read(r.name, r.text);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(Err(), r.message);
  }
  // After a bad data line the record claims only the points read before it.
  EXPECT_EQ(Read("bad_later.xy", "t\n10 1\n11 2\n12 x\n13 4\n").npts, 2);
}

TEST(XYSigma, XydataHeader) {
  // The # line is not one of the five header lines; if it were, "fifth" would be taken for data.
  const std::string head = "XYDATA\n# a comment\nTITLE Quartz\nINTER  0.0 -2.0 0 0\nTEMP\nLegend_X=Angle\nfifth\n";
  DP::Diffraction_Pattern p = Read("xyd.xy", head + "10 4 1\n11 5 1\n12 6 1\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.title.trimmed(), "Quartz");
  EXPECT_EQ(p.x_label.trimmed(), "Angle");
  // TEMP without a number leaves the temperature at zero and is not an error.
  EXPECT_FLOAT_EQ(p.tsample, 0.0f);
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.y(1), 4.0f);  // multipliers 0 and -2 became 1
  EXPECT_FLOAT_EQ(p.x(3), 12.0f);
  p = Read("temp.xy", "XYDATA\nTEMP 295.5 300\nINTER 2.0 3.0 2 0.5\nc\nd\ne\n10 4 1\n11 5 1\n");
  EXPECT_FLOAT_EQ(p.tsample, 295.5f);
  EXPECT_FLOAT_EQ(p.tsetting, 295.5f);
  // The multipliers are 2 for x and 3 for y and sigma: 11 * 2 = 22, 5 * 3 = 15, and (1 * 3)
  // squared = 9. The points are not re-gridded, as a step of 0.5 from 20 would put 20.5 here.
  EXPECT_FLOAT_EQ(p.x(2), 22.0f);
  EXPECT_FLOAT_EQ(p.y(2), 15.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 9.0f);
  EXPECT_TRUE(p.constant_step);
  // The exports' "TITLE: ": the colon is the key's, not the title's.
  p = Read("colon.xys", "XYDATA\nTITLE: Quartz at 295 K\nb\nc\nd\ne\n10 4 1\n11 5 1\n");
  EXPECT_EQ(p.title.trimmed(), "Quartz at 295 K");
}

TEST(XYSigma, RegriddingKeepsThePointsTogether) {
  // A straight line read at a variable step and re-gridded at 0.05: x, y and sigma on the same grid.
  std::string text = "XYDATA\nINTER 1.0 1.0 1 0.05\nb\nc\nd\ne\n";
  // Uneven spacing from 10.0 to 10.5; because y is linear in x, interpolation must return the line
  // itself at any grid point.
  const float xs[] = {10.0f, 10.07f, 10.2f, 10.26f, 10.4f, 10.5f};
  for (float x : xs) text += std::to_string(x) + " " + std::to_string(100.0f + 10.0f * x) + " 2\n";
  DP::Diffraction_Pattern p = Read("regrid.xy", text);
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_TRUE(p.constant_step);
  ASSERT_EQ(p.npts, 11);  // int(0.5/0.05 + 1.05), within the 12 lines counted
  for (int k = 1; k <= 11; ++k) {
    // Computed from the index, not by adding steps, so rounding does not build up in the expected
    // values.
    const float x = 10.0f + 0.05f * static_cast<float>(k - 1);
    EXPECT_FLOAT_EQ(p.x(k), x);
    EXPECT_NEAR(p.y(k), 100.0f + 10.0f * x, 1e-3f);
  }
  // A grid larger than the lines counted keeps the points read with their mean step.
  text = "XYDATA\nINTER 1.0 1.0 1 0.01\nb\nc\nd\ne\n";
  for (float x : xs) text += std::to_string(x) + " " + std::to_string(100.0f + 10.0f * x) + " 2\n";
  p = Read("regrid_big.xy", text);
  ASSERT_FALSE(DP::pattern_error) << Err();
  // A step of 0.01 would need int(0.5/0.01 + 1.05) = 51 points against 12 lines counted, so the
  // six points stay and the mean step is 0.5/5 = 0.1.
  EXPECT_EQ(p.npts, 6);
  EXPECT_NEAR(p.step, 0.1f, 1e-6f);
  text = "XYDATA\nINTER 1.0 1.0 1 0.25\nb\nc\nd\ne\n";
  for (float x : xs) text += std::to_string(x) + " " + std::to_string(100.0f + 10.0f * x) + " 2\n";
  p = Read("regrid2.xy", text);
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(p.npts, 3);  // int(0.5/0.25 + 1.05)
  for (int k = 1; k <= 3; ++k) {
    const float x = 10.0f + 0.25f * static_cast<float>(k - 1);
    EXPECT_FLOAT_EQ(p.x(k), x);
    EXPECT_NEAR(p.y(k), 100.0f + 10.0f * x, 1e-3f);
    // Each standard deviation is 2, so the variance is 4 all along the grid.
    EXPECT_NEAR(p.sigma(k), 4.0f, 1e-4f);
  }
  EXPECT_FLOAT_EQ(p.xmax, 10.5f);
}

DP::Diffraction_Pattern Pattern(int n, float xmin, float step) {
  DP::Diffraction_Pattern p;
  // Must come before the loop, which writes into the arrays by index.
  DP::Allocate_Pattern(p, n);
  p.step = step;
  p.constant_step = true;
  p.title = "Test";
  p.kind = "xrays_cw";
  p.scat_var = "2theta";
  p.instrument = " 10  - XYSIGMA";
  p.x_conversion(1) = 1.54056f;
  p.x_conversion(2) = 1.54439f;
  p.x_conversion(3) = 0.5f;
  p.tsample = 295.0f;
  p.tsetting = 300.0f;
  p.monitor = 1000.0f;
  for (int i = 1; i <= n; ++i) {
    p.x(i) = xmin + static_cast<float>(i - 1) * step;
    p.y(i) = static_cast<float>(100 + i);
    // The variance equals the intensity, so the writer should print its root: 101 gives 10.04988.
    p.sigma(i) = p.y(i);
  }
  return p;
}

TEST(XYSigma, WriterHeader) {
  DP::Diffraction_Pattern p = Pattern(201, 10.0f, 0.05f);
  const std::string out = (pattern_test::Work_Dir() / "head.xys").string();
  DP::Write_XYSigma_Pattern(out, p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  const std::vector<std::string> l = Lines(out);
  const std::vector<std::string> want = {
      "XYDATA",
      "TITLE Test",
      "COND: xrays_cw-2theta- 10  - XYSIGMA",
      "FILE: " + out + "   Wavelengths:   1.54056  1.54439  0.50000",
      "TEMP   295.000   300.000",
      "INTER   1.0000  1.0000  2 0.05000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
      "! MONITOR & N POINTS      1000.00     201",
      "! Scatt. Var., Profile Intensity, Standard Deviation ",
      "!     2theta            Y          Sigma ",
      "      10.00000     101.00000      10.04988",
  };
  // Nine header lines and 201 points; asserted before the loop indexes the lines.
  ASSERT_EQ(l.size(), 210u);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(l[i], want[i]) << "line " << i + 1;

  // Fifty excluded points: the list keeps 256 characters; the count is of the lines written.
  vx::rt::Vec<int> excluded(201, 0);
  // These points lie at x = 17.5 to 19.95, beyond the limit of 12.0 passed below, so they do not
  // affect the number of lines written.
  for (int i = 151; i <= 200; ++i) excluded(i) = 1;
  p.scat_var = "TOF";
  // Sigma is now taken as a standard deviation and written unchanged, which is why the first data
  // line shows 101 in place of 10.04988.
  p.sigma_is_variance = false;
  DP::Write_XYSigma_Pattern(out, p, &excluded, std::nullopt, 12.0f);
  const std::vector<std::string> e = Lines(out);
  EXPECT_EQ(e[3], "FILE: " + out + "   TOF Dtt1, Dtt2:   1.54056  1.54439");
  // From 10.0 to 12.0 in steps of 0.05 there are 41 points.
  EXPECT_EQ(e[6], "! MONITOR & N POINTS      1000.00      41");
  EXPECT_EQ(e[8].size(), 39u + 256u);
  // Each excluded point takes six characters, and 256 = 42 * 6 + 4, so the 43rd, "   193", is cut
  // after its first four.
  EXPECT_EQ(e[8].substr(39 + 42 * 6), "   1");
  // The excluded line pushes the first point from index 9 to 10.
  EXPECT_EQ(e[10], "      10.00000     101.00000     101.00000");
}

TEST(XYSigma, WriterRoundTripForTofAndWideValues) {
  DP::Diffraction_Pattern p = Pattern(40, 1000.0f, 5.0f);
  p.scat_var = "TOF";
  p.y(3) = 2.0e8f;
  p.sigma(3) = 2.0e8f;
  p.step = 500.0f;
  // Changing the step does not move the points, so x is rebuilt to match it and now runs up to
  // 20500.
  for (int i = 1; i <= 40; ++i) p.x(i) = 1000.0f + 500.0f * static_cast<float>(i - 1);
  const std::string out = (pattern_test::Work_Dir() / "tof.xys").string();
  DP::Write_XYSigma_Pattern(out, p);
  ASSERT_FALSE(DP::pattern_error) << Err();
  DP::Diffraction_Pattern q;
  DP::Read_Pattern(out, q, "XYSIGMA");
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(q.npts, 40);
  EXPECT_TRUE(q.constant_step);
  EXPECT_FLOAT_EQ(q.step, 500.0f);
  EXPECT_EQ(q.scat_var.trimmed(), "TOF");
  for (int i = 1; i <= 40; ++i) {
    EXPECT_FLOAT_EQ(q.x(i), p.x(i)) << i;
    EXPECT_FLOAT_EQ(q.y(i), p.y(i)) << i;
    // The file holds a rounded standard deviation that is squared on reading, so the variance
    // returns only to a relative tolerance.
    EXPECT_NEAR(q.sigma(i), p.sigma(i), 1e-3f * p.sigma(i)) << i;
  }
  DP::Diffraction_Pattern s = Pattern(20, 1000.0f, 5.0f);
  s.scat_var = "TOF";
  DP::Write_XYSigma_Pattern(out, s);
  // Reads into the record that still holds the step of 500, so a value left over from the first
  // file would show.
  DP::Read_Pattern(out, q, "XYSIGMA");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(q.step, 5.0f);
  // 1000 + 19 * 5 = 1095.
  EXPECT_FLOAT_EQ(q.xmax, 1095.0f);
}

}  // namespace
