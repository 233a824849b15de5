/*
 * Checks Read_Multi_Patterns on small files that the tests write themselves, mostly in the ISIS
 * layout of several banks. The count n goes in as the number of patterns there is room for and
 * comes back as the number found. Results land in the vector p, failures in the module's shared
 * pattern_error and its text, which Err trims for comparison. Several tests reuse p for more than
 * one call, so they also check that nothing of an earlier mode carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "support/pattern_test_support.hpp"

namespace DP = ORVL_Diffraction_Patterns;
using pattern_test::Write_File;

namespace {

std::string Err() { return DP::pattern_error_text.trimmed(); }

// Point i has x = 1000b + 10i and y = 5 + i times the factor, with a deviation of 0.5. Bank(2, 3)
// gives x 2000, 2010, 2020 and y 5, 6, 7, so a value tells which bank it came from.
std::string Bank(int b, int n, float factor_free = 1.0f, const char* extra = "") {
  std::string s = "BANK " + std::to_string(b) + extra + "\n";
  for (int i = 0; i < n; ++i)
    s += std::to_string(1000 * b + 10 * i) + " " + std::to_string(factor_free * static_cast<float>(5 + i)) + " 0.5\n";
  return s;
}

TEST(MultiPatterns, IsisBanksAndLabels) {
  const std::string file = Write_File("two_banks.dat", "title\nfac_y 1000\nfac_y 1\n" + Bank(1, 4) + Bank(2, 3));
  vx::rt::Vec<DP::Diffraction_Pattern> p(7);
  int n = 7;
  DP::Read_Multi_Patterns(file, p, n, "isis");
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(n, 2);
  EXPECT_EQ(p(1).npts, 4);
  EXPECT_EQ(p(2).npts, 3);
  EXPECT_FLOAT_EQ(p(1).y(1), 5.0f);  // fac_y 1: the last one wins
  // The file gives a standard deviation of 0.5, the record keeps the variance 0.5 * 0.5.
  EXPECT_FLOAT_EQ(p(1).sigma(1), 0.25f);
  EXPECT_FLOAT_EQ(p(2).xmin, 2000.0f);
  EXPECT_FLOAT_EQ(p(2).step, 10.0f);
  EXPECT_EQ(p(2).title.trimmed(), "title");
  // The labels go to all seven patterns handed in, also to the five that get no bank.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(p(i).instrument.view(), vx::rt::fit(" 14  - isis", 20));
    EXPECT_EQ(p(i).x_label.trimmed(), "TOF (micro-seconds)");
    EXPECT_EQ(p(i).file_name.trimmed(), "two_banks.dat");
  }
  EXPECT_EQ(p(5).npts, 0);
}

TEST(MultiPatterns, IsisFactorZeroLinesAndRalf) {
  // Standard deviations of 0 take the factor first and then, all being 0, |y|.
  std::string text = "t\nBANK 1\n10 1 0\n20 2 0\n30 3 0\n";
  vx::rt::Vec<DP::Diffraction_Pattern> p(2);
  int n = 2;
  DP::Read_Multi_Patterns(Write_File("zero_sd.dat", text), p, n, "ISIS");
  ASSERT_FALSE(DP::pattern_error) << Err();
  // Without a fac_y line the intensities are multiplied by 1000, so the second point has y = 2 *
  // 1000, and that is taken as its variance.
  EXPECT_FLOAT_EQ(p(1).sigma(2), 2000.0f);
  // A small point ends the bank; RALF divides by the bin width and drops the last point.
  text = "t\nBANK 1 RALF\n10 1 1\n20 2 1\n40 3 1\n0.05 0.01 0.02\n";
  n = 2;
  DP::Read_Multi_Patterns(Write_File("ralf.dat", text), p, n, "ISIS");
  ASSERT_FALSE(DP::pattern_error) << Err();
  ASSERT_EQ(p(1).npts, 2);
  // Point 1 gives 1 * 1000 / (20 - 10) and point 2 gives 2 * 1000 / (40 - 20), both 100. The
  // deviation of point 2 becomes 1000 / 20 = 50 and its variance 2500. The last point has no
  // following x to give a width.
  EXPECT_FLOAT_EQ(p(1).y(1), 100.0f);
  EXPECT_FLOAT_EQ(p(1).y(2), 100.0f);
  EXPECT_FLOAT_EQ(p(1).sigma(2), 2500.0f);
  // Three points span 40 - 10 = 30, and the two kept ones have one difference, hence 30 / 1.
  EXPECT_FLOAT_EQ(p(1).step, 30.0f);  // the sum over every point read, over the kept differences
  // A later call on a file without RALF reads in the normal mode.
  n = 2;
  DP::Read_Multi_Patterns(Write_File("normal.dat", "t\nBANK 1\n10 1 1\n20 2 1\n40 3 1\n"), p, n, "ISIS");
  EXPECT_EQ(p(1).npts, 3);
}

TEST(MultiPatterns, Failures) {
  vx::rt::Vec<DP::Diffraction_Pattern> p(7);
  int n = 2;
  // Three banks with room for two are refused before any array is allocated, and n keeps its
  // value.
  DP::Read_Multi_Patterns(Write_File("three.dat", "t\n" + Bank(1, 3) + Bank(2, 3) + Bank(3, 3)), p, n, "ISIS");
  EXPECT_EQ(Err(), " Error in Intensity file, wrong number of patterns !");
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(p(1).x_allocated);
  struct Row {
    const char* name;
    std::string text;
    const char* mode;
    const char* message;
  };
  const Row rows[] = {
      {"blank.dat", "t\nBANK 1\n10 1 1\n\n20 2 1\n", "ISIS", " Error reading an ISIS profile DATA file"},
      {"empty_bank.dat", "t\nBANK 1\nBANK 2\n10 1 1\n20 2 1\n", "ISIS", " Attempt to allocate Diffraction_Pattern with 0-dimension"},
      {"one_point.dat", "t\nBANK 1\n10 1 1\n", "ISIS", " Error in Intensity file, too few points in bank 1 !"},
      {"mode.dat", "t\n", " ISIS", "Invalid Mode"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A successful call lowers n to the number of banks, so the room is set anew for each row.
    n = 7;
    DP::Read_Multi_Patterns(Write_File(r.name, r.text), p, n, std::string_view(r.mode));
    EXPECT_TRUE(DP::pattern_error);
    EXPECT_EQ(Err(), r.message);
  }
  n = 7;
  // A leading blank makes the mode " ISIS" invalid, whereas "gsas" passes without an error even on
  // a file that holds a title alone.
  DP::Read_Multi_Patterns(Write_File("mode2.dat", "t\n"), p, n, "gsas");
  EXPECT_FALSE(DP::pattern_error);
  DP::Read_Multi_Patterns("no_such_multi.dat", p, n, "ISIS");
  EXPECT_EQ(Err(), " The file no_such_multi.dat doesn't exist");
}

}  // namespace
