// Time-variable-step files: the point count from the range, counts brought to the mean counting time, failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/scan_reader_support.hpp"

namespace {

namespace DP = ORVL_Diffraction_Patterns;
using vxtest::Read_File;

// Writes small scan files or takes fixtures, reads them with Read_Time_Variable_Pattern and
// compares the resulting pattern. Scan builds a file from a range line and (time, counts) cells,
// so a test can vary one of them and leave the rest valid. The outcome of a read lies in the
// namespace-wide pattern_error and pattern_error_text, which the next read may change, so they are
// compared before another file is read.
class TimeVariableTest : public vxtest::Pattern_Folder_Test {
 protected:
  // Four header lines, the range, then the cells (time, counts) five to a line.
  std::string Scan(const std::string& range, const std::vector<std::pair<float, float>>& cells) {
    std::string text = "Title of the scan\nline 2\nline 3\nline 4\n" + range + "\n";
    for (size_t k = 0; k < cells.size(); ++k) {
      char cell[40];
      std::snprintf(cell, sizeof cell, "%6.2f%10.1f", static_cast<double>(cells[k].first),
                    static_cast<double>(cells[k].second));
      text += cell;
      // The second condition ends a last line of fewer than five cells; with a multiple of five
      // both hold at once and one newline is written, so no blank line follows the data.
      if (k % 5 == 4 || k + 1 == cells.size()) text += "\n";
    }
    return File("scan.dat", text);
  }
};

constexpr const char* Bad = " Error in  Intensity file, check your instr parameter!";

TEST_F(TimeVariableTest, CountsAreBroughtToTheMeanTime) {
  DP::Diffraction_Pattern p;
  // A value other than zero, so that the zero expected below must come from the reader.
  p.monitor = 7.0f;
  Read_File(DP::Read_Time_Variable_Pattern, vxtest::Pattern_Fixture("timevar_three.dat"), p);
  ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(p.title.trimmed(), "Three points counted for their own times");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(p.x(i), 10.0f + 0.05f * static_cast<float>(i - 1), 1e-5f);
    EXPECT_FLOAT_EQ(p.y(i), 20.0f);
    EXPECT_FLOAT_EQ(p.sigma(i), 20.0f);
  }
  EXPECT_FLOAT_EQ(p.xmax, 10.1f);
  EXPECT_FLOAT_EQ(p.ymin, 20.0f);
  EXPECT_FLOAT_EQ(p.ymax, 20.0f);
  EXPECT_EQ(p.monitor, 0.0f);
}

TEST_F(TimeVariableTest, ThePointCountRoundsTheRange) {
  // (100 - 10) / 0.05 + 1 is 1801. With 99.99 the quotient is 1799.8, which cutting off would turn
  // into 1800 points and rounding into 1801.
  for (const char* range : {"10 0.05 100", "10,0.05,99.99"}) {
    SCOPED_TRACE(range);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_Time_Variable_Pattern, Scan(range, std::vector<std::pair<float, float>>(1801, {1.0f, 5.0f})), p);
    ASSERT_FALSE(DP::pattern_error) << DP::pattern_error_text.trimmed();
    EXPECT_EQ(p.npts, 1801);
  }
}

TEST_F(TimeVariableTest, AZeroTimeInTheLastCellFailsAfterTheOtherAbscissae) {
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_Time_Variable_Pattern, Scan("10 0.05 10.1", {{1, 10}, {2, 20}, {0, 30}}), p);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), " Zero time in *.DAT");
  EXPECT_FLOAT_EQ(p.x(2), 10.05f);
  EXPECT_EQ(p.x(3), 0.0f);
  // The mean of the times 1, 2 and 0 is 1, so scaling would have made this count 20 * 1 / 2 = 10.
  EXPECT_EQ(p.y(2), 20.0f);  // nothing normalised
}

TEST_F(TimeVariableTest, Failures) {
  struct Case {
    const char* what;
    std::string range;
    int cells;
    int npts;
  };
  // The npts expected after a failure goes by lines of five: 7 cells stand on two lines and give
  // 10, 5 cells on one line give 5. A range that yields no points leaves 0.
  const Case cases[] = {
      {"a step of zero", "10 0 100", 5, 0},
      {"the upper limit well below the lower", "10 0.05 5", 5, 0},
      {"the file ends before the cells", "10 0.05 10.5", 7, 10},
      {"a count far beyond the file", "0 1e-6 1000", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DP::Diffraction_Pattern p;
    Read_File(DP::Read_Time_Variable_Pattern, Scan(c.range, std::vector<std::pair<float, float>>(c.cells, {1.0f, 5.0f})), p);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(DP::pattern_error_text.trimmed(), Bad);
    EXPECT_EQ(p.npts, c.npts);
  }
  DP::Diffraction_Pattern p;
  Read_File(DP::Read_Time_Variable_Pattern, File("short.dat", "title\nline 2\nline 3\n"), p);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), Bad);
  Read_File(DP::Read_Time_Variable_Pattern, File("bad.dat", "t\n2\n3\n4\n10 0.05 10.1\n  1.00      1x.0\n"), p);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), Bad);
}

}  // namespace
