// UDF scans: the header before RawScan, the point count from the range, eight counts a line.
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Read_File;

// Reads a full-length UDF fixture and a set of short damaged files through Read_UDF_Pattern. The
// good file pins the header values, the grid and the counts; the damaged ones pin the message for
// a header or data block that cannot be used. A header must give range and step before RawScan,
// since the point count, and with it the number of data lines, follows from them.
class UdfTest : public vxtest::Pattern_Folder_Test {};

constexpr const char* End = " Error reading a profile UDF-DATA file: end of file";

TEST_F(UdfTest, TenToEightyByTwoHundredthsGives3501Points) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_UDF_Pattern, vxtest::Pattern_Fixture("udf_scan.udf"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  EXPECT_EQ(p.title.trimmed(), "SampleIdent,Pattern of the reader tests ,/");
  ASSERT_EQ(p.npts, 3501);
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.x_conversion(1), 1.5406f);
  EXPECT_FLOAT_EQ(p.x_conversion(2), 1.54439f);
  EXPECT_FLOAT_EQ(p.x_conversion(3), 0.5f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 80.0f);
  EXPECT_NEAR(p.x(3501), 80.0f, 1e-3f);
  // 3501 points fill 437 lines of eight and leave five for the last: 1, 8 and 9 lie around the
  // first line break, 3496 ends the last full line and 3501 ends the short one.
  for (int i : {1, 8, 9, 3496, 3501}) {
    const float y = static_cast<float>(200 + (i - 1) % 53);
    EXPECT_FLOAT_EQ(p.y(i), y) << "point " << i;
    EXPECT_FLOAT_EQ(p.sigma(i), y) << "point " << i;
  }
}

TEST_F(UdfTest, Failures) {
  // (10.1 - 10) / 0.01 + 1 gives 11 points, hence two data lines; a file with one line of eight is
  // therefore incomplete.
  const std::string head = "Title line\nDataAngleRange,  10.0000,  10.1000,/\nScanStepSize,    0.010,/\nRawScan\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"no RawScan", "Title\nScanStepSize,    0.020,/\n", End},
      {"a range that gives no point", "T\nDataAngleRange,  80.0000,  10.0000,/\nScanStepSize,    0.020,/\nRawScan\n",
       End},
      {"RawScan before the step", "T\nRawScan\n       1,       2,/\n",
       " Attempt to allocate Diffraction_Pattern with 0-dimension"},
      {"a full line that does not read", head + "       1,       2,     abc,       4,       5,       6,       7,       8,\n",
       End},
      {"the last line missing", head + "       1,       2,       3,       4,       5,       6,       7,       8,\n", End},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_UDF_Pattern, File("case.udf", c.text), p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    // Holds after a failure too: a loop up to npts must stay inside the arrays.
    EXPECT_LE(p.npts, p.x.size());
  }
}

}  // namespace
