// The calculator's text utilities on fixed-length texts.
#include "services/Tabrix_Text_Utilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TU = Tabrix_Text_Utilities;

namespace {

// Gives a text the blank-filled form of a fixed-length field. A text longer than n would be cut to
// n.
std::string padded(const std::string& s, std::size_t n) {
  std::string t = s;
  t.resize(n, ' ');
  return t;
}

// Apart from remove_quotes, whose results are 32 characters wide, the functions return a text as
// long as the one they were given. In \"cut at length\", \"A.B.C\" in six characters would become
// \"A::B::C\", which is seven, so the C is lost. In \"new holds old\" the inserted \"aa\" is not
// searched again, otherwise the replacement would never end.
TEST(TabrixTextUtilities, RemovalAndReplacementKeepTheDeclaredLength) {
  struct Case {
    const char* what;
    std::string got;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"remove quote", TU::remove_substring(padded("'ABC'", 10), "'"), padded("ABC", 10)},
      {"remove inner", TU::remove_substring(padded("A-B-C", 8), "-"), padded("ABC", 8)},
      {"remove last", TU::remove_substring(padded("ABC;", 6), ";"), padded("ABC", 6)},
      {"remove none", TU::remove_substring(padded("ABC", 6), "X"), padded("ABC", 6)},
      {"underscores", TU::replace_characters(padded("MY_SAMPLE_1", 16), "_", " "), padded("MY SAMPLE 1", 16)},
      {"point doubled", TU::replace_characters(padded("A.B/C", 12), ".", ".."), padded("A..B/C", 12)},
      {"point doubled no slash", TU::replace_characters(padded("A.B", 12), ".", ".."), padded("A..B", 12)},
      {"marker zero", TU::substitute_characters(padded("x!y/z.w", 12), ".", ".."), padded("x!y/z..w", 12)},
      {"cut at length", TU::replace_string(padded("A.B.C", 6), ".", "::"), "A::B::"},
      {"new holds old", TU::replace_string(padded("a b", 8), "a", "aa"), padded("aa b", 8)},
      {"word", TU::replace_string(padded("Fe2O3 Fe", 12), "Fe", "Co"), padded("Co2O3 Co", 12)},
      {"blank if contains", TU::blank_if_contains(padded("tmp_file", 10), "tmp"), std::string(10, ' ')},
      {"kept if not", TU::blank_if_contains(padded("file", 10), "tmp"), padded("file", 10)},
      {"quoted format", TU::remove_quotes("'3I4,2F8.2'"), padded("(3I4,2F8.2)", 32)},
      {"bracketed format", TU::remove_quotes("(A)"), padded("(A)", 32)},
      {"double quotes", TU::remove_quotes("\" (3F8.2) \""), padded("(3F8.2)", 32)},
  };
  // The brackets make trailing blanks visible in a failure message; the comparison covers the full
  // width, not the trimmed text.
  for (const Case& c : cases) EXPECT_EQ("[" + c.got + "]", "[" + c.expected + "]") << c.what;
}

// Yes and no are separate questions: an empty answer is neither, so a caller cannot take \"not
// yes\" to mean \"no\". A leading blank is not skipped, and \"No\" with a capital does not count
// as no.
TEST(TabrixTextUtilities, AnswersCharactersSignsAndMultiples) {
  for (const char* yes : {"yes", "Yes", "1", "y"}) EXPECT_TRUE(TU::answer_is_yes(yes)) << yes;
  for (const char* not_yes : {"true", "no", "", " y"}) EXPECT_FALSE(TU::answer_is_yes(not_yes)) << not_yes;
  for (const char* no : {"no", "0", "n"}) EXPECT_TRUE(TU::answer_is_no(no)) << no;
  for (const char* not_no : {"No", "N", "false", ""}) EXPECT_FALSE(TU::answer_is_no(not_no)) << not_no;

  // The two classes are wider than their names: underscore, backslash and # count as letters,
  // point and minus as numerals. Plus, star, blank and the null character belong to neither.
  struct Char_Case {
    char c;
    bool letter, numeral;
  };
  const std::vector<Char_Case> chars = {{'H', true, false}, {'z', true, false}, {'_', true, false}, {'\\', true, false},
                                        {'#', true, false}, {'7', false, true}, {'.', false, true}, {'-', false, true},
                                        {'+', false, false}, {' ', false, false}, {'\0', false, false},
                                        {'*', false, false}};
  for (const Char_Case& c : chars) {
    // Both flags start as the opposite of what is expected, so the call has to write both, also
    // when the answer is false.
    bool letter = !c.letter, numeral = !c.numeral;
    TU::check_character(c.c, letter, numeral);
    EXPECT_EQ(letter, c.letter) << int(c.c);
    EXPECT_EQ(numeral, c.numeral) << int(c.c);
  }
  EXPECT_EQ(TU::sign_of(-2.5f), -1.0f);
  // Zero takes the positive sign, so the result is never 0.
  EXPECT_EQ(TU::sign_of(0.0f), 1.0f);
  EXPECT_EQ(TU::sign_of(3.0f), 1.0f);
  EXPECT_TRUE(TU::is_multiple(6, 3));
  EXPECT_FALSE(TU::is_multiple(7, 3));
  EXPECT_TRUE(TU::is_multiple(0, 5));
  // A divisor of zero answers false instead of reaching an integer division by zero.
  EXPECT_FALSE(TU::is_multiple(5, 0));
}

}  // namespace
