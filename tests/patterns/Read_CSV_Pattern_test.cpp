// PANalytical CSV scans: the keyed header, the data lines with or without a comma, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Read_File;

class CsvTest : public vxtest::Pattern_Folder_Test {};

TEST_F(CsvTest, TheHeaderAndAHundredPointsAsTheFileGivesThem) {
  DP::Diffraction_Pattern p;
  // Set to true beforehand so that the check below proves the reader clears it.
  p.constant_step = true;
  Read_File(DP::Read_CSV_Pattern, vxtest::Pattern_Fixture("csv_scan.csv"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // The separator after the key stays part of the title.
  EXPECT_EQ(p.title.trimmed(), ",My scan");
  ASSERT_EQ(p.npts, 100);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.x_conversion(1), 1.540598f);
  EXPECT_FLOAT_EQ(p.x_conversion(2), 1.544426f);
  EXPECT_FLOAT_EQ(p.x_conversion(3), 0.5f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  // The last of the 100 angles is 10 + 0.02 * 99 = 11.98, so a range taken from the points would
  // fail here.
  EXPECT_FLOAT_EQ(p.xmax, 12.0f);  // the header's range, not the last angle
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  for (int i = 1; i <= 100; ++i) {
    // Intensities repeat every 11 points: point 11 has 150 and point 12 is back at 100, which
    // gives the ymin and ymax checked at the end.
    const float x = 10.0f + 0.02f * static_cast<float>(i - 1), y = 100.0f + 5.0f * static_cast<float>((i - 1) % 11);
    EXPECT_NEAR(p.x(i), x, 1e-4f) << "point " << i;
    EXPECT_FLOAT_EQ(p.y(i), y) << "point " << i;
    // Sigma holds the variance, equal to the count itself, and not its square root.
    EXPECT_FLOAT_EQ(p.sigma(i), y) << "point " << i;
  }
  EXPECT_FLOAT_EQ(p.ymin, 100.0f);
  EXPECT_FLOAT_EQ(p.ymax, 150.0f);
}

TEST_F(CsvTest, DataLinesWithoutACommaAndNegativeIntensities) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_CSV_Pattern, vxtest::Pattern_Fixture("csv_blanks.csv"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.x(2), 20.05f);
  EXPECT_FLOAT_EQ(p.y(3), 7.5f);
  Read_File(DP::Read_CSV_Pattern, File("neg.csv", "No. of points,2\n[Scan points]\nAngle,Intensity\n1,-4\n2,5\n"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // The variance is the size of the intensity without its sign, so -4 gives 4 and never a negative
  // variance.
  EXPECT_FLOAT_EQ(p.sigma(1), 4.0f);
}

TEST_F(CsvTest, Failures) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
    // Points that the record must still report after the failure. When point 3 of 4 cannot be
    // read, npts drops from the declared 4 to 2, so the declared number is never left standing for
    // points without data.
    int npts;
  };
  const Case cases[] = {
      {"no [Scan points]", "Title 1,x\nNo. of points,3\n", " Error reading a profile CSV-DATA file: end of file", 0},
      {"no column headings", "No. of points,3\n[Scan points]\n", " Error reading a profile CSV-DATA file: end of file", 0},
      {"no point count", "[Scan points]\nAngle,Intensity\n1,2\n",
       " Error in (Csv)Intensity file, Number of points negative or zero!", 0},
      {"fewer lines than points", "No. of points,4\n[Scan points]\nAngle,Intensity\n1,2\n2,3\n",
       " Error reading a profile CSV-DATA file: point 3 of 4 cannot be read", 2},
      {"an intensity that does not read", "No. of points,3\n[Scan points]\nAngle,Intensity\n1,2\n2,abc\n3,4\n",
       " Error reading a profile CSV-DATA file: point 2 of 3 cannot be read", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    // The same file name is written again for each case, while the record is new, so npts can only
    // come from this read.
    Read_File(DP::Read_CSV_Pattern, File("case.csv", c.text), p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    EXPECT_EQ(p.npts, c.npts);
  }
}

}  // namespace
