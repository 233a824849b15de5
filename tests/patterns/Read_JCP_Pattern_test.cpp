// JCAMP-DX style scans: the keyed lines, five counts a data line after its abscissa, the declared point count.
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Read_File;

class JcpTest : public vxtest::Pattern_Folder_Test {};

// The text depends on the step that fails: the first is expected when the END line is missing, the
// second when a keyed value or a data line does not read.
constexpr const char* End = " Error reading a profile JCP-DATA file: end of file";
constexpr const char* Value = " Error reading a profile XRDML-DATA file: end of file";

TEST_F(JcpTest, EachDataLineGivesFivePointsFromItsAbscissa) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_JCP_Pattern, vxtest::Pattern_Fixture("jcp_scan.jcp"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  EXPECT_EQ(p.title.trimmed(), "##TITLE= JCP pattern of the reader tests");
  ASSERT_EQ(p.npts, 11);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.x_conversion(1), 1.540598f);
  EXPECT_FLOAT_EQ(p.x_conversion(3), 0.5f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 10.2f);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_NEAR(p.x(i), 10.0f + 0.02f * static_cast<float>(i - 1), 1e-5f) << "point " << i;
    EXPECT_FLOAT_EQ(p.y(i), 50.0f + static_cast<float>(i - 1)) << "point " << i;
    EXPECT_FLOAT_EQ(p.sigma(i), p.y(i)) << "point " << i;
  }
}

TEST_F(JcpTest, TheDeclaredCountHoldsAndSpareValuesOfTheLastLineAreNotStored) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_JCP_Pattern, vxtest::Pattern_Fixture("jcp_partial_last_line.jcp"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  // Twelve points end at the second value of the third data line. The maximum is then the count of
  // point 12, so values beyond the declared number affect neither the points nor the limits.
  ASSERT_EQ(p.npts, 12);
  EXPECT_FLOAT_EQ(p.y(12), 61.0f);
  EXPECT_FLOAT_EQ(p.ymax, 61.0f);
}

TEST_F(JcpTest, KeysAndFieldsAsWritten) {
  // LASTX with a digit in column 10 is not the key; an abscissa without a decimal point has three implied ones.
  const std::string text =
      "title\n## DELTAX= 0.5\n## LASTX=99\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n    10000         1.0        2.0\n## END=\n";
  DP::Diffraction_Pattern p;
  // A value no scan would give, so the check below can tell an ignored LASTX line from one that
  // was read as 99.
  p.xmax = -1.0f;
  Read_File(DP::Read_JCP_Pattern, File("case.jcp", text), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  EXPECT_EQ(p.xmax, -1.0f);
  ASSERT_EQ(p.npts, 2);
  // The field 10000 is read as 10.000, and the second point lies one DELTAX further, at 10.5.
  EXPECT_FLOAT_EQ(p.x(1), 10.0f);
  EXPECT_FLOAT_EQ(p.x(2), 10.5f);
  EXPECT_FLOAT_EQ(p.y(2), 2.0f);
}

TEST_F(JcpTest, Failures) {
  // Ends without an END line on purpose: the first case uses it as it is, and the wavelength cases
  // add the line so that only the wavelength is at fault.
  const std::string data = "## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000       1.000      2.000\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Order matters to the reader: the arrays are made at the XYDATA line, so a point count that has
  // not been given by then counts as zero and is refused.
  const Case cases[] = {
      {"no END line after the data", "t\n" + data, End},
      {"a first wavelength that is not a number", "t\n##$WAVELENGTH ALPHA1= abc\n" + data + "## END=\n",
       " Error reading a profile  file: end of file"},
      {"a second wavelength that is not a number", "t\n##$WAVELENGTH ALPHA2= abc\n" + data + "## END=\n", Value},
      {"a point count of zero", "t\n## NPOINTS= 0\n", Value},
      {"a data line that does not read", "t\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000       abc\n## END=\n", Value},
      {"the data before the point count", "t\n## XYDATA= X++<Y..Y>\n", " Attempt to allocate Diffraction_Pattern with 0-dimension"},
      {"an END line without data", "t\n## NPOINTS= 2\n## END=\n", " Error reading a profile JCP-DATA file: no ## XYDATA= block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_JCP_Pattern, File("case.jcp", c.text), p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), c.message);
    // Whatever the failure, npts may not exceed the array size, so a loop over the points stays
    // within bounds.
    EXPECT_LE(p.npts, p.x.size());
  }
}

}  // namespace
