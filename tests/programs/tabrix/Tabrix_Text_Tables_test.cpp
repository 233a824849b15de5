// The calculator's fraction and accent tables, swept whole.
#include "tables/Tabrix_Text_Tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keywords/Tabrix_Argument_Parsers.hpp"

namespace TT = Tabrix_Text_Tables;

namespace {

// The table is empty of meaning until it has been set, so that call comes first. The three spot
// checks fix the order of the rows and the signs; the loop then compares each text with its stored
// value through the parser that reads the user's arguments.
TEST(TabrixTextTables, EveryFractionReadsAsItsValue) {
  TT::set_fractions_table();
  EXPECT_EQ(TT::fraction_table[0].fraction_text, "1/2");
  EXPECT_EQ(TT::fraction_table[34].neg_fraction_text, "-10/9");
  EXPECT_FLOAT_EQ(TT::fraction_table[2].fraction_value, 0.6666667f);
  for (const TT::Fraction_Row& r : TT::fraction_table) {
    float v = 0.f, n = 0.f, plus = 0.f;
    // A failed reading ends the test here, so an unread value is never compared.
    ASSERT_TRUE(Tabrix_Argument_Parsers::read_fraction(r.fraction_text, v)) << r.fraction_text;
    ASSERT_TRUE(Tabrix_Argument_Parsers::read_fraction(r.neg_fraction_text, n)) << r.neg_fraction_text;
    ASSERT_TRUE(Tabrix_Argument_Parsers::read_fraction("+" + r.fraction_text, plus)) << r.fraction_text;
    EXPECT_EQ(v, r.fraction_value) << r.fraction_text;  // the nearest single-precision value, exactly
    EXPECT_EQ(plus, r.fraction_value) << r.fraction_text;
    EXPECT_EQ(n, r.neg_fraction_value) << r.neg_fraction_text;
    EXPECT_EQ(r.neg_fraction_value, -r.fraction_value);
  }
}

// Each accented letter is one byte in Latin-1, and its CIF code is a backslash, an accent mark and
// the plain letter: 0xE9 gives \\'e.
TEST(TabrixTextTables, AccentCodes) {
  TT::set_special_characters_table();
  const std::vector<std::pair<unsigned char, std::string>> expected = {
      {0xE0, "\\`a"}, {0xE2, "\\^a"}, {0xE9, "\\'e"}, {0xE8, "\\`e"}, {0xEA, "\\^e"}, {0xEB, "\\\"e"}, {0xEE, "\\^i"},
      {0xEF, "\\\"i"}, {0xF4, "\\^o"}, {0xF9, "\\`u"}, {0xFB, "\\^u"}, {0xFC, "\\\"u"}, {0xE7, "\\,c"}, {0xF1, "\\~n"}};
  // The sizes must agree before the loop indexes both lists with the same i.
  ASSERT_EQ(TT::special_characters_table.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Where plain char is signed, 0xE0 is held as -32 and would not equal 224 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(TT::special_characters_table[i].special_character), expected[i].first) << i;
    EXPECT_EQ(TT::special_characters_table[i].CIF_code, expected[i].second) << i;
    EXPECT_EQ(TT::special_characters_table[i].CIF_code.size(), 3u);
  }
}

}  // namespace
