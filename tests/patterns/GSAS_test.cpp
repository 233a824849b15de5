/*
 * Reads small GSAS files, each built around a BANK line that gives the number of points, the
 * binning and the data type, and checks how their cells become positions, counts and variances.
 * The format word passed to the reader chooses between angle and time-of-flight data and can end
 * in the number of the wanted bank. Errors are left in the shared pattern_error state, which
 * describes the latest read.
 */
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
using pattern_test::Write_File;

namespace {

std::string Err() { return DP::pattern_error_text.trimmed(); }

DP::Diffraction_Pattern Read(const std::string& name, const std::string& text, const char* word = "GSAS") {
  DP::Diffraction_Pattern p;
  DP::Read_Pattern(Write_File(name, text), p, word);
  return p;
}

TEST(GSAS, StdConstantWavelength) {
  // Positions are in hundredths for this format word: 1000 and 5 become 10.0 and a step of 0.05,
  // so point 5 is at 10.2.
  const DP::Diffraction_Pattern p = Read("std.gsa", "BANK 1 5 1 CONST 1000.00 5.00 0 0 STD\n"
                                                    " 2   100 1   200 1   300 0   100 1   500\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_EQ(p.title.trimmed(), "BANK 1 5 1 CONST 1000.00 5.00 0 0 STD");  // the first line, a BANK line too
  ASSERT_EQ(p.npts, 5);
  EXPECT_FLOAT_EQ(p.x(1), 10.0f);
  EXPECT_FLOAT_EQ(p.x(5), 10.2f);
  // A cell is a two-character number of detectors and a six-character count, and the variance is
  // count / detectors: 100 / 2 = 50. A zero there, as in the fourth cell, counts as one.
  const float var[] = {50.0f, 200.0f, 300.0f, 100.0f, 500.0f};
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(p.sigma(i), var[i - 1]) << i;
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.ymax, 500.0f);
  // The same BANK line as time-of-flight data.
  const DP::Diffraction_Pattern t = Read("std_tof.gsa", "title\nBANK 1 3 1 CONST 1000.00 5.00 0 0\n     100     200     300\n",
                                         "GSASTOF");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // As time of flight the same header numbers are taken unscaled. No data type is given, and the
  // cells are read like STD, a blank detector number counting as one.
  EXPECT_FLOAT_EQ(t.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(t.step, 5.0f);
  EXPECT_FLOAT_EQ(t.sigma(2), 200.0f);
}

TEST(GSAS, AltData) {
  // Each cell is a position (8 characters), a value (7) and its error (5), four cells to a line.
  // Positions are in units of 1/32, so 3200 is 100.
  const std::string cells = "    3200     10    1    3232     20    2    3296     30    3    3360     40    4\n"
                            "    3424     50    5\n";
  DP::Diffraction_Pattern p = Read("ralf.gsa", "t\nBANK 1 5 2 RALF 3200 32 0 0 ALT\n" + cells);
  ASSERT_FALSE(DP::pattern_error) << Err();
  // RALF data are divided by the bin width, so the fifth cell just closes the fourth bin and four
  // points remain. Point 2 runs from 101 to 103: 20 * 1000 / 2 = 10000, and its error 2 * 1000 / 2
  // = 1000 is squared to 1.0e6.
  ASSERT_EQ(p.npts, 4);
  EXPECT_FLOAT_EQ(p.x(1), 100.0f);
  EXPECT_FLOAT_EQ(p.x(2), 101.0f);
  EXPECT_FLOAT_EQ(p.x(3), 103.0f);
  EXPECT_FLOAT_EQ(p.y(1), 10000.0f);
  EXPECT_FLOAT_EQ(p.y(2), 10000.0f);
  EXPECT_FLOAT_EQ(p.sigma(2), 1.0e6f);
  EXPECT_FLOAT_EQ(p.xmin, 100.0f);
  EXPECT_FLOAT_EQ(p.step, 1.0f);
  EXPECT_FLOAT_EQ(p.xmax, 105.0f);
  EXPECT_FALSE(p.constant_step);
  p = Read("altconst.gsa", "t\nBANK 1 5 2 CONST 3200 32 0 0 ALT\n" + cells);
  ASSERT_FALSE(DP::pattern_error) << Err();
  // CONST needs no bin width and keeps all five points, with the error squared as read: 3 * 3 = 9.
  // Start and step are the header's, while xmax is the last cell's 3424 / 32 = 107.
  EXPECT_EQ(p.npts, 5);
  EXPECT_FLOAT_EQ(p.xmin, 3200.0f);
  EXPECT_FLOAT_EQ(p.step, 32.0f);
  EXPECT_FLOAT_EQ(p.xmax, 107.0f);
  EXPECT_FLOAT_EQ(p.sigma(3), 9.0f);
  // Equal positions give no bin width.
  Read("equal.gsa", "t\nBANK 1 3 2 RALF 3200 32 0 0 ALT\n    3200     10    1    3200     20    2    3296     30    3\n");
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(Err(), " Error in Intensity file, equal positions at points 1 and 2 of RALF data!");
}

TEST(GSAS, Failures) {
  struct Row {
    const char* name;
    std::string text;
    const char* word;
    const char* message;
  };
  // Seven lines ahead of BANK are too many for it to be found. The 2 in GSASTOF2 asks for bank 2,
  // which that file does not have.
  const Row rows[] = {
      {"late.gsa", "1\n2\n3\n4\n5\n6\n7\nBANK 1 5 1 CONST 1000 5 0 0 STD\n", "GSAS",
       " => Error in the input GSAS-file: BANK not found!"},
      {"empty.gsa", "", "GSAS", " => Error in the input GSAS-file: BANK not found!"},
      {"zero.gsa", "t\nBANK 1 0 1 CONST 1000 5 0 0 STD\n", "GSAS", " Error in Intensity file, check your instr parameter!"},
      {"ralf_std.gsa", "t\nBANK 1 2 1 RALF 1000 5 0 0 STD\n 1  100 1  100\n", "GSAS",
       " => Only BINTYP=CONST is allowed for ESD data"},
      {"other_alt.gsa", "t\nBANK 1 2 1 SLOG 1000 5 0 0 ALT\n", "GSAS",
       " =>  Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"bank2.gsa", "t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n", "GSASTOF2", " Error in Intensity file, BANK number:  2 not found!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Read(r.name, r.text, r.word);
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(Err(), r.message);
  }
}

TEST(GSAS, ShortBlocksAndOtherDataTypes) {
  // A block that ends early is no failure: the points not read stay zero.
  DP::Diffraction_Pattern p = Read("short.gsa", "t\nBANK 1 12 2 CONST 1000 5 0 0 ESD\n   100.0    10.0   200.0    20.0\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // ESD cells are pairs of value and error, and the error is squared: 20 * 20 = 400.
  EXPECT_FLOAT_EQ(p.sigma(2), 400.0f);
  EXPECT_FLOAT_EQ(p.y(3), 0.0f);
  EXPECT_FLOAT_EQ(p.sigma(12), 0.0f);
  // ALT cells missing from the file have no position: the bank ends with the last cell read.
  p = Read("short_alt.gsa", "t\nBANK 1 5 2 RALF 3200 32 0 0 ALT\n    3200     10    1    3232     20    2    3296     30    3\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // Three cells give two bins, the last one starting at 3232 / 32 = 101. By the same rule the
  // single cell below leaves no point, which is an error.
  EXPECT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.xmax, 101.0f);
  Read("lone_alt.gsa", "t\nBANK 1 5 2 RALF 3200 32 0 0 ALT\n    3200     10    1\n");
  EXPECT_EQ(Err(), " Error in Intensity file, Number of points negative or zero!");
  // Lower-case or unknown data type: nothing is read.
  p = Read("lower.gsa", "t\nBANK 1 2 1 CONST 1000 5 0 0 std\n 1  100 1  100\n");
  ASSERT_FALSE(DP::pattern_error) << Err();
  EXPECT_FLOAT_EQ(p.y(1), 0.0f);
}

}  // namespace
