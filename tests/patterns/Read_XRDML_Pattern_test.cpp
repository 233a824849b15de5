// XRDML files: the wavelength group, the first 2theta position list, the scans of the measurement summed.
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Read_File;

// Assembles XRDML measurements from interchangeable pieces and reads them with Read_XRDML_Pattern.
// Group, Positions and Scan supply the wavelengths, the 2theta limits and the counts, and
// Measurement wraps them in the enclosing elements, so a case is made by leaving out or altering
// one piece. The order matters: wavelengths, then positions, then scans, as the reader works
// forward through the lines. The message names the piece it was looking for when the file or the
// measurement ran out.
class XrdmlTest : public vxtest::Pattern_Folder_Test {
 protected:
  // A measurement with the given wavelength lines, position lines and scan lines.
  std::string Measurement(const std::string& body) {
    return File("case.xrdml", "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement>\n" + body +
                                  "</xrdMeasurement>\n</xrdMeasurements>\n");
  }
};

// The four elements stand on consecutive lines; a blank line or a comment between them makes the
// group incomplete.
const std::string Group =
    "<kAlpha1 unit=\"Angstrom\">1.540598</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.544426</kAlpha2>\n"
    "<kBeta unit=\"Angstrom\">1.39225</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n";
// The start has to stand on a line after the opening one. The step is not written: it is the range
// over the intervals, 0.06 / 3 = 0.02 for four counts and 0.03 for three.
const std::string Positions =
    "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.00</startPosition>\n<endPosition>10.06</endPosition>\n";

// Opening tag, counts and closing tag share one line, and a scan without the closing tag on that
// line is refused.
std::string Scan(const std::string& counts) { return "<intensities unit=\"counts\">" + counts + "</intensities>\n"; }

const std::string Prefix = " Error reading a profile XRDML-DATA file: ";

TEST_F(XrdmlTest, OneScanOfFourCounts) {
  DP::Diffraction_Pattern p;
  p.title = "kept";
  Read_File(DP::Read_XRDML_Pattern, vxtest::Pattern_Fixture("xrdml_one_scan.xrdml"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(p.npts, 4);
  EXPECT_NEAR(p.step, 0.02f, 1e-6f);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(p.x(i), 10.0f + 0.02f * static_cast<float>(i - 1), 1e-5f);
    EXPECT_FLOAT_EQ(p.y(i), 10.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(p.sigma(i), p.y(i));
  }
  const float conversion[4] = {1.540598f, 1.544426f, 0.5f, 1.39225f};
  for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(p.x_conversion(k), conversion[k - 1]) << k;
  EXPECT_EQ(p.title.trimmed(), "kept");
}

TEST_F(XrdmlTest, ScansAreSummedAndOnlyTheFirstCompleteGroupAndPositionListCount) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_XRDML_Pattern, vxtest::Pattern_Fixture("xrdml_two_scans.xrdml"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(p.npts, 4);
  EXPECT_FLOAT_EQ(p.x_conversion(1), 1.540598f);  // the group broken by a comment is not taken
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 10.06f);
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(p.y(i), 11.0f * static_cast<float>(i));
}

TEST_F(XrdmlTest, ScansOfOtherLengths) {
  DP::Diffraction_Pattern p;
  // The first scan fixes the number of points at three: the third sum is 3 + 30 = 33 and the
  // fourth count, 40, is dropped. A later scan that is shorter cannot fill the points and fails,
  // as the next read shows.
  Read_File(DP::Read_XRDML_Pattern, Measurement(Group + Positions + Scan("1 2 3") + Scan("10 20 30 40")), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.y(3), 33.0f);
  Read_File(DP::Read_XRDML_Pattern, Measurement(Group + Positions + Scan("1 2 3") + Scan("10 20")), p);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), Prefix + "end of file while trying to read \"counts\"");
}

TEST_F(XrdmlTest, Failures) {
  struct Case {
    const char* what;
    std::string body;
    std::string message;
  };
  const std::string wl = "end of file while trying to read Wavelength";
  // A case fails at the first piece it lacks, so pieces that come later may be absent as well. A
  // single count is an error of its own because the step would be divided by 1 - 1 = 0 intervals.
  const Case cases[] = {
      {"no wavelength group", Positions + Scan("1 2"), wl},
      {"a group broken by a blank line",
       "<kAlpha1 unit=\"Angstrom\">1.5</kAlpha1>\n\n<kAlpha2 unit=\"Angstrom\">1.5</kAlpha2>\n" + Positions, wl},
      {"no position list", Group + Scan("1 2"), "end of file while trying to read positions axis=\"2Theta\" "},
      {"the start on the position-list line",
       Group + "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>10</startPosition>\n<endPosition>11</endPosition>\n" +
           Scan("1 2"),
       "end of file while trying to read 2Theta_min"},
      {"no end position", Group + "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n",
       "end of file while trying to read <endPosition>"},
      {"no scan", Group + Positions, "end of file while trying to read <intensities unit=\"counts\">"},
      {"counts with a decimal point", Group + Positions + Scan("10.5 20 30"), "end of file while trying to read \"counts\""},
      {"a single count", Group + Positions + Scan("7"), "a single count gives no step"},
      {"a scan cut short on its line", Group + Positions + "<intensities unit=\"counts\">1 2 3\n",
       "end of file while trying to read \"counts\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_XRDML_Pattern, Measurement(c.body), p);
    EXPECT_TRUE(DP::pattern_error);
    // The message for a missing position list ends in a blank, which trimmed() removes from the
    // actual text, so the expected text is trimmed likewise.
    EXPECT_EQ(DP::pattern_error_text.trimmed(), vx::rt::trim(Prefix + c.message));
    EXPECT_LE(p.npts, p.x.size());
  }
}

TEST_F(XrdmlTest, AFileCutBeforeTheEndOfItsMeasurementIsRefused) {
  // Cut after its first scan, the file would otherwise give that scan alone as the sum.
  DP::Diffraction_Pattern p;
  // Everything needed for three points is present; the closing tag of the measurement is the one
  // thing lacking.
  Read_File(DP::Read_XRDML_Pattern, File("cut.xrdml", "<xrdMeasurement>\n" + Group + Positions + Scan("1 2 3")), p);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), Prefix + "end of file while trying to read </xrdMeasurement>");
}

TEST_F(XrdmlTest, AScanAfterTheMeasurementIsNeverTaken) {
  // The scan of the measurement stands before its position list: the one after the measurement's end is not
  // one of the counted scans.
  const std::string text = "<xrdMeasurement>\n" + Group + Scan("1 2 3") + Positions + "</xrdMeasurement>\n" +
                           Scan("4 5 6 7 8") + "\n";
  DP::Diffraction_Pattern p;
  // The five counts after the closing tag would make a valid scan for these positions, so a reader
  // that ran past the end of the measurement would succeed here with five points.
  Read_File(DP::Read_XRDML_Pattern, File("after.xrdml", text), p);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), Prefix + "end of file while trying to read <intensities unit=\"counts\">");
}

}  // namespace
