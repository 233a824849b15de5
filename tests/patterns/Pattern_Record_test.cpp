/*
 * Checks the pattern record and the low-level text reading under the pattern readers. The first
 * tests follow a Diffraction_Pattern through allocation, refusal, reallocation and purging, where
 * npts, the arrays and their allocated flags have to be judged together. The rest take
 * Line_Source, which hands out lines, and the functions that turn fields into floats, comparing
 * the fast conversion bit by bit with the run time's list-directed read. Error state is shared by
 * the module, so tests clear it with reset_err_pattern before a call whose outcome they look at.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/listio.hpp"

namespace DP = ORVL_Diffraction_Patterns;

namespace {

TEST(PatternRecord, NewRecordHasVariancesAndNoPoints) {
  DP::Diffraction_Pattern p;
  EXPECT_TRUE(p.sigma_is_variance);
  EXPECT_EQ(p.npts, 0);
  EXPECT_FALSE(p.x_allocated || p.y_allocated || p.sigma_allocated || p.status_allocated || p.ycalc_allocated ||
               p.bgr_allocated);
  EXPECT_TRUE(p.title.blank());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.x_conversion(i), 0.0f);
}

TEST(PatternRecord, AllocateZeroKeepsOldArraysAndSetsMessage) {
  DP::Diffraction_Pattern p;
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p, 3);
  ASSERT_FALSE(DP::pattern_error);
  p.y(2) = 7.0f;
  DP::Allocate_Pattern(p, 0);
  EXPECT_TRUE(DP::pattern_error);
  // Compares the untrimmed text, so the message has to be padded with blanks to its full 150
  // characters.
  EXPECT_EQ(DP::pattern_error_text.str(),
            vx::rt::fit(" Attempt to allocate Diffraction_Pattern with 0-dimension ", 150));
  // After a refusal the count is 0 while the arrays still have their 3 elements: npts and the
  // array sizes disagree, and code that goes by the sizes would see old data.
  EXPECT_EQ(p.npts, 0);
  ASSERT_EQ(p.y.size(), 3);
  EXPECT_EQ(p.y(2), 7.0f);
  // A count beyond what any pattern holds, as a damaged header gives it, is refused the same way.
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p, DP::Max_Pattern_Points + 1);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), " Attempt to allocate Diffraction_Pattern with too many points");
  EXPECT_EQ(p.y.size(), 3);
  DP::reset_err_pattern();
  EXPECT_FALSE(DP::pattern_error);
  EXPECT_TRUE(DP::pattern_error_text.blank());
}

TEST(PatternRecord, AllocateWithoutCountUsesNptsAndReplacesOtherLengths) {
  DP::Diffraction_Pattern p;
  p.title = "kept";
  p.sigma_is_variance = false;
  DP::Allocate_Pattern(p, 9);
  p.x(1) = 3.0f;
  // Without a count the call takes npts, so setting it by hand is the way to ask for 5 points. The
  // arrays had 9, so they are replaced, and the 3 stored in x(1) must not survive.
  p.npts = 5;
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p);
  EXPECT_FALSE(DP::pattern_error);
  for (const auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.bgr}) {
    ASSERT_EQ(v->size(), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*v)(i), 0.0f);
  }
  ASSERT_EQ(p.status.size(), 5);
  ASSERT_EQ(p.contributions.size(), 5);
  for (int i = 1; i <= 5; ++i) {
    // A fresh point has status 1 and no contributions, while the other arrays start at zero.
    EXPECT_EQ(p.status(i), 1);
    EXPECT_EQ(p.contributions(i), 0);
  }
  EXPECT_TRUE(p.x_allocated && p.y_allocated && p.sigma_allocated && p.status_allocated && p.ycalc_allocated &&
              p.bgr_allocated);
  EXPECT_EQ(p.title.trimmed(), "kept");
  EXPECT_FALSE(p.sigma_is_variance);
}

// Each row gives the word and which arrays are left after it. Case and trailing blanks do not
// count, and a word that is not known, such as "DAT", drops nothing.
TEST(PatternRecord, PurgeByUseWord) {
  struct Row {
    std::string_view word;
    bool x, y, sigma, status, ycalc, bgr;
  };
  const Row rows[] = {
      {"DATA", true, true, false, false, false, false},  {"data", true, true, false, false, false, false},
      {"DATAS", true, true, true, false, false, false},  {"RIETV", true, true, true, false, true, true},
      {"GRAPH", true, true, true, true, false, false},   {"DAT", true, true, true, true, true, true},
      {"rietv   ", true, true, true, false, true, true},
  };
  for (const Row& r : rows) {
    DP::Diffraction_Pattern p;
    DP::Allocate_Pattern(p, 4);
    DP::reset_err_pattern();
    DP::Purge_Pattern(p, r.word);
    SCOPED_TRACE(std::string(r.word));
    EXPECT_FALSE(DP::pattern_error);
    EXPECT_EQ(p.x_allocated, r.x);
    EXPECT_EQ(p.y_allocated, r.y);
    EXPECT_EQ(p.sigma_allocated, r.sigma);
    EXPECT_EQ(p.status_allocated, r.status);
    EXPECT_EQ(p.ycalc_allocated, r.ycalc);
    EXPECT_EQ(p.bgr_allocated, r.bgr);
    // The flag and the array itself are checked apart, since a purge has to change both together.
    EXPECT_EQ(p.sigma.allocated(), r.sigma);
    EXPECT_EQ(p.status.allocated(), r.status);
    EXPECT_EQ(p.ycalc.allocated(), r.ycalc);
    EXPECT_EQ(p.bgr.allocated(), r.bgr);
    // The contributions stay whatever the word is, and so does npts, which is what lets the call
    // without a count below restore the arrays at their old length.
    EXPECT_EQ(p.contributions.size(), 4);
    EXPECT_EQ(p.npts, 4);
    // A purged record gets all seven arrays back.
    DP::Allocate_Pattern(p);
    EXPECT_TRUE(p.status_allocated && p.sigma_allocated && p.ycalc_allocated && p.bgr_allocated);
    EXPECT_EQ(p.status(4), 1);
  }
}

TEST(LineSource, LinesPushBackRewindAndBounds) {
  // The text mixes a CR LF ending, an empty line, and a last line with no newline; all of them
  // count, which makes 4.
  DP::detail::Line_Source src(std::string("first\r\n\nthird line\nlast"));
  ASSERT_EQ(src.Count(), 4u);
  std::string_view line;
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "");
  // The limit of 5 cuts what is returned, not what is consumed: the source moves on by a whole
  // line, and after one step back the next call gives that line in full.
  ASSERT_TRUE(src.Next(line, 5));
  EXPECT_EQ(line, "third");
  src.Back();
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "third line");
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(src.Next(line));
  EXPECT_TRUE(src.At_End());
  // Stepping back further than the beginning stops at position 0 instead of wrapping round, which
  // an unsigned position would otherwise do.
  src.Back(10);
  EXPECT_EQ(src.Position(), 0u);
  src.Rewind();
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "first");
  // Line counts from 1 and does not depend on the reading position; 0 and numbers past the end
  // give an empty view.
  EXPECT_EQ(src.Line(3), "third line");
  EXPECT_EQ(src.Line(0), "");
  EXPECT_EQ(src.Line(5), "");
  EXPECT_EQ(DP::detail::Line_Source(std::string()).Count(), 0u);
  // A newline ends a line and does not open another, so "a\n" is one line and the empty text none.
  EXPECT_EQ(DP::detail::Line_Source(std::string("a\n")).Count(), 1u);
}

// What a value of a pattern file has always meant: the run time's list-directed read of the field, refused when it
// holds a slash or a repeat count or is not finite.
bool List_Directed_Real(std::string_view field, float& value) {
  // In a list-directed read a slash ends the input and a star marks a repeat count: "1/2" would be
  // taken as 1 and "3*4" as 4. Both are turned away before the read, and value is written on
  // success alone.
  if (field.empty() || field.find_first_of("/*") != std::string_view::npos) return false;
  float v = 0.0f;
  if (!vx::rt::read_list_from(field, v).ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

void Expect_Same_Real(std::string_view field) {
  // Both targets start at the same odd value, so the comparison below also covers refused fields,
  // where neither function may touch its target.
  float fast = -7.0f, slow = -7.0f;
  const bool ok_fast = DP::detail::Free_Real(field, fast);
  const bool ok_slow = List_Directed_Real(field, slow);
  ASSERT_EQ(ok_fast, ok_slow) << "[" << field << "]";
  // Comparing the bits tells -0 from +0, which == would treat as equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(slow)) << "[" << field << "]";
}

TEST(FreeValues, EveryFieldReadsAsTheListDirectedReadTakesIt) {
  for (std::string_view f :
       {"1.", ".5", "+.5", "-.5", "-0", "+0.0", "0", "7", "-7", "00012.5000", "1e5", "1E5", "1e+05", "1.5e-3", "1.e5",
        "1d3", "1D-2", "2q1", "1+3", "1.5-2", "3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "1e-38", "1e-39",
        "1e-45", "7e-46", "1e-46", "1e-5000", "1.40129846e-45", "123456789012345678901234567890",
        "0.000000000000000000000000000000000000000123", "99999999999999999999999999999999999999999999999.5",
        "1.2.3", "1e", "1e+", "e5", ".", "-", "+", "--1", "+-1", "0x1p3", "inf", "-Infinity", "NaN", "nan(1)", "1.5f",
        ",4", "5,", "1/2", "3*4", "2*", " 6", "6 ", "\t6", "  -1.5e3\t ", " 1 2", "  ", "\t", " 1.5,", "(1,2)",
        "'5'", "T", "1e5.0", "１"})
    Expect_Same_Real(f);
  // Generated fields of every shape the grammar allows, and a few letters and signs in the wrong places.
  std::mt19937 gen(20261230);
  // The fixed seed repeats the same run of random numbers each time, so a failure can be
  // reproduced.
  const std::string alphabet = "0123456789.+-eEdD";
  for (int i = 0; i < 100000; ++i) {
    std::string f;
    // Even rounds draw 1 to 12 characters freely from the alphabet, which mostly gives malformed
    // fields. Odd rounds build a number in order, for example "-12.345E-7", though with no digits
    // on either side it may shrink to a lone sign or point.
    if (i % 2 == 0) {
      const int len = 1 + static_cast<int>(gen() % 12);
      for (int k = 0; k < len; ++k) f.push_back(alphabet[gen() % alphabet.size()]);
    } else {
      if (gen() % 3 == 0) f.push_back("+-"[gen() % 2]);
      const int whole = static_cast<int>(gen() % 12), frac = static_cast<int>(gen() % 12);
      for (int k = 0; k < whole; ++k) f.push_back(static_cast<char>('0' + gen() % 10));
      if (gen() % 4 != 0) f.push_back('.');
      for (int k = 0; k < frac; ++k) f.push_back(static_cast<char>('0' + gen() % 10));
      // Exponents run from 0 to 49 with either sign, far enough to pass both the largest float,
      // near 3.4e38, and the smallest subnormal, near 1.4e-45.
      if (gen() % 2 == 0) f.append(gen() % 2 ? "e" : "E").append(gen() % 3 == 0 ? "-" : "").append(std::to_string(gen() % 50));
    }
    // Blanks, tabs and a second value around it, as the comma-separated layouts hand their fields over.
    if (i % 5 == 0) f = std::string(gen() % 3, ' ') + f + std::string(gen() % 2, '\t') + (gen() % 4 == 0 ? " 9" : "");
    Expect_Same_Real(f);
    // An ASSERT in the helper ends the helper and not this loop, so the test stops here at the
    // first field that differs instead of reporting thousands.
    if (HasFatalFailure() || HasFailure()) return;
  }
}

// A reader's count of values: nothing is stored unless the text has them all, the values before a bad one are.
TEST(FreeValues, ValuesOfTextAndOfLines) {
  float v[3] = {-1.0f, -1.0f, -1.0f};
  // Two fields for three values: the count is checked first, so even the valid 1.5 is not stored.
  EXPECT_FALSE(DP::detail::Free_Reals_Of_Text("1.5 2.5", v, 3));
  EXPECT_EQ(v[0], -1.0f);
  // Here three fields are present, so storing begins and 1.5 is kept; the failure comes at x.
  EXPECT_FALSE(DP::detail::Free_Reals_Of_Text("1.5,x 2.5", v, 3));
  EXPECT_EQ(v[0], 1.5f);
  // Two commas in a row act as one separator instead of an empty value, so 5 comes second. The
  // word after the third value is not looked at.
  EXPECT_TRUE(DP::detail::Free_Reals_Of_Text(" 4,,5\t6e1 junk", v, 3));
  EXPECT_EQ(v[1], 5.0f);
  EXPECT_EQ(v[2], 60.0f);
  // Four values are gathered across lines: 1 and 2, nothing from the blank line, then 3 and 4. The
  // 5 behind them is given up with the rest of its line.
  DP::detail::Line_Source src(std::string("1 2\n\n 3,4 5\n6 7\n"));
  float w[4] = {0, 0, 0, 0};
  int stored = 0;
  EXPECT_TRUE(DP::detail::Read_Free_Values(src, w, 4, DP::detail::Line_Source::Unbounded, &stored));
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(w[3], 4.0f);
  // The rest of the last line read is skipped.
  std::string_view line;
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "6 7");
  DP::detail::Line_Source bad(std::string("1 2 3d0 x 5\n"));
  EXPECT_FALSE(DP::detail::Read_Free_Values(bad, w, 5, DP::detail::Line_Source::Unbounded, &stored));
  // 3d0 is read as 3 with a D exponent, so three values are stored before x stops the read, and
  // stored tells how many are good.
  EXPECT_EQ(stored, 3);
  EXPECT_EQ(w[2], 3.0f);
}

}  // namespace
