/*
 * Checks the readers that turn text into arrays of numbers, with or without sigmas, and the
 * routine that adds up the columns of a numeric format. They report through output arguments and
 * the module's error flag and message. The tables compare the elements past the count as well,
 * because the readers have to clear them. Conversion to float is also held against strtof and
 * against printed values of many magnitudes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "utilities/ORVL_Text_Tools.hpp"

namespace {
using namespace ORVL_Text_Tools;
using vx::rt::FVec;

// The integers are the reals cut towards zero, so 1.9 gives 1 and -.25 gives 0. An error keeps the
// numbers read before it: "4 5,6" returns 4 with a count of 1, while "12-3" fails in its first
// item and returns none. A plus sign in the exponent is refused, but blank text is no error.
TEST(NumberReaders, Getnum) {
  struct Case {
    const char* text;
    int count;
    std::vector<float> reals;
    std::vector<int> ints;
    const char* error;
  } cases[] = {
      {"12.5 -3 7e2", 3, {12.5f, -3.0f, 700.0f}, {12, -3, 7}, ""},
      {"1.5E+03", 0, {}, {}, "The variable cannot be computed as a number in GETNUM"},
      {"1.5E-03", 1, {0.0015f}, {1}, ""},
      {"1.2.3", 1, {1.23f}, {1}, ""},
      {"12-3", 0, {}, {}, "Limits of digit variable exceeded in GETNUM"},
      {"   ", 0, {}, {}, ""},
      {"1.9 .5 -.25", 3, {1.9f, 0.5f, -0.25f}, {1, 0, 0}, ""},
      {"4 5,6", 1, {4.0f}, {4}, "The variable cannot be computed as a number in GETNUM"},
      {"2E1x", 0, {}, {}, "The variable cannot be computed as a number in GETNUM"},
      {"3 1E2E", 1, {3.0f}, {3}, "Limits of digit variable exceeded in GETNUM"},
  };
  for (auto& c : cases) {
    FVec<float, 5> v;
    FVec<int, 5> iv;
    // Filled with 9 so that the zeros expected past the count can only come from GETNUM.
    v.fill(9.0f);
    iv.fill(9);
    int n = -1;
    GETNUM(c.text, v, iv, n);
    EXPECT_EQ(n, c.count) << c.text;
    for (int i = 1; i <= 5; ++i) {
      float want = i <= static_cast<int>(c.reals.size()) ? c.reals[static_cast<size_t>(i - 1)] : 0.0f;
      int iwant = i <= static_cast<int>(c.ints.size()) ? c.ints[static_cast<size_t>(i - 1)] : 0;
      EXPECT_FLOAT_EQ(v(i), want) << c.text << " item " << i;
      EXPECT_EQ(iv(i), iwant) << c.text << " item " << i;
    }
    EXPECT_EQ(Text_Error_Flag, *c.error != '\0') << c.text;
    EXPECT_EQ(Text_Error_Message.trimmed(), c.error) << c.text;
  }
}

// A number reads as the nearest float to what its digits write, so that a value printed and read again stays the
// value printed: a file saved over and over keeps its digits.
TEST(NumberReaders, GetnumReadsTheNearestFloatToItsDigits) {
  // Reads a text that holds one number and returns it; the count check names the text when it
  // fails.
  auto one = [](const std::string& text) {
    FVec<float, 1> v{};
    FVec<int, 1> iv{};
    int n = 0;
    GETNUM(text, v, iv, n);
    EXPECT_EQ(n, 1) << text;
    return v(1);
  };
  // The last text lies just above 1 + 2^-24, the midpoint between 1 and the next float, so it must
  // round up. Going through a double would drop its final digit, leave an exact tie and round to
  // 1.
  for (const char* text : {"11.2860", "11.285999", "11.285998", "3.764000", "0.0886", "-0.3333", "1.26000",
                           "2.5e-3", "-6.02214076E23", "1.17549435E-38", "3.40282346E38", "0.000000000000001234",
                           "123456789012345678901234567890", "1.00000005960464477539062500000001"})
    EXPECT_EQ(one(text), std::strtof(text, nullptr)) << text;
  // Beyond the range: infinity above, zero below, and a zero stays zero whatever its power.
  EXPECT_EQ(one("1E39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(one("-1E39"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(one("1E-50"), 0.0f);
  EXPECT_EQ(one("0E99999999999"), 0.0f);
  // Every float of a spread of magnitudes, printed with fixed decimals and with nine figures, reads back to itself.
  std::mt19937 gen(7);
  // The spread is over the exponent, so magnitudes run from 0.0001 to 10000 and small values are
  // drawn as often as large ones.
  std::uniform_real_distribution<float> spread(-4.0f, 4.0f);
  char text[64];
  for (int k = 0; k < 20000; ++k) {
    const float x = std::pow(10.0f, spread(gen)) * (k % 2 ? -1.0f : 1.0f);
    // Eight decimals in this notation make nine significant digits, enough to tell any two floats
    // apart, so x itself must come back.
    std::snprintf(text, sizeof text, "%.8E", static_cast<double>(x));
    std::string nine = text;
    nine.erase(std::remove(nine.begin(), nine.end(), '+'), nine.end());  // the reader takes no plus sign
    ASSERT_EQ(one(nine), x) << nine;
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(x));
    // Six fixed decimals can lose digits of x, as 0.000123456 prints as 0.000123, so the reference
    // is the text's own nearest float and not x.
    ASSERT_EQ(one(text), std::strtof(text, nullptr)) << text;
  }
}

TEST(NumberReaders, GetnumStopsAtTheArrayExtent) {
  FVec<float, 2> v{};
  FVec<int, 2> iv{};
  int n = 0;
  // Four numbers for two places: the first two are kept, the count stops at 2 and the error flag
  // tells the caller that the text held more.
  GETNUM("1 2 3 4", v, iv, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(v(2), 2.0f);
  EXPECT_TRUE(Text_Error_Flag);
}

// The sigma in parentheses counts in the value's last decimal: 1.234(5) gives 0.005, 10.25(12)
// gives 0.12 and 12(3) gives 3. A value without parentheses has sigma 0. An exclamation mark or a
// hash ends the text without an error, while a blank line is an error here, unlike in GETNUM.
TEST(NumberReaders, ReadValuesSigma) {
  struct Case {
    const char* text;
    int count;
    std::vector<float> values, sigmas;
    const char* error;
  } cases[] = {
      {"1.234(5) 12(3) 0.5", 3, {1.234f, 12.0f, 0.5f}, {0.005f, 3.0f, 0.0f}, ""},
      {"10.25(12) ! comment", 1, {10.25f}, {0.12f}, ""},
      {"1.5(2", 0, {}, {}, "Wrong format using Standard values"},
      {"1.5)2(", 0, {}, {}, "Wrong format using Standard values"},
      {"7 3)", 1, {7.0f}, {0.0f}, "Wrong format using Standard values"},
      {"1.2E3(4)", 1, {1200.0f}, {0.004f}, ""},
      {"   ", 0, {}, {}, "Blank line"},
      {"2.5 abc", 1, {2.5f}, {0.0f}, "Bad format"},
      {"2.5(x)", 1, {2.5f}, {0.0f}, "Bad format"},
      {"1.0 # 2.0", 1, {1.0f}, {0.0f}, ""},
      {"-0.125(3)xyz", 1, {-0.125f}, {0.003f}, ""},
  };
  for (auto& c : cases) {
    FVec<float, 4> v, s;
    // Both arrays start at 9, so elements past the count pass only when the reader has cleared
    // them.
    v.fill(9.0f);
    s.fill(9.0f);
    int n = -1;
    Read_Values_Sigma(c.text, v, s, n);
    EXPECT_EQ(n, c.count) << c.text;
    for (int i = 1; i <= 4; ++i) {
      float vw = i <= static_cast<int>(c.values.size()) ? c.values[static_cast<size_t>(i - 1)] : 0.0f;
      float sw = i <= static_cast<int>(c.sigmas.size()) ? c.sigmas[static_cast<size_t>(i - 1)] : 0.0f;
      EXPECT_FLOAT_EQ(v(i), vw) << c.text << " item " << i;
      EXPECT_FLOAT_EQ(s(i), sw) << c.text << " item " << i;
    }
    EXPECT_EQ(Text_Error_Message.trimmed(), c.error) << c.text;
  }
}

// Columns are repeat count times width, summed: (3I4,2X,2F8.2) gives 12 + 2 + 16 = 30. Decimals
// and exponent widths add nothing, so 2G12.5E3 is 24, and blanks and case do not matter. A text
// field, an empty item or an X without a count makes the whole format fail with 0 columns.
TEST(NumberReaders, ColumnsOfNumericFormats) {
  struct Case { const char* fmt; int columns; bool error; } cases[] = {
      {"(3I4,2X,2F8.2)", 30, false},
      {"(E12.4)", 12, false},
      {"(3I4,A8)", 0, true},
      {"( 2 i 5 , f10.3 )", 20, false},
      {"(I4,,F8.2)", 0, true},
      {"(X)", 0, true},
      {"(2G12.5E3)", 24, false},
  };
  for (auto& c : cases) {
    int cols = -1;
    NumCol_from_NumFmt(c.fmt, cols);
    EXPECT_EQ(Text_Error_Flag, c.error) << c.fmt;
    EXPECT_EQ(cols, c.columns) << c.fmt;
  }
  // An earlier failure does not stick to a valid format.
  int cols = 0;
  NumCol_from_NumFmt("(A8)", cols);
  ASSERT_TRUE(Text_Error_Flag);
  NumCol_from_NumFmt("(I4)", cols);
  EXPECT_FALSE(Text_Error_Flag);
  EXPECT_EQ(cols, 4);
  EXPECT_EQ(Text_Error_Message.trimmed(), "");
}
}  // namespace
