// The small argument forms: two labels with a value, option words, fraction matrices, label ranges, parentheses.
#include "keywords/Tabrix_Small_Parsers.hpp"

#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SP = Tabrix_Small_Parsers;
using Words = std::vector<std::string>;

namespace {

// The parser takes the value from the end or the front of the list, and the other two words are
// the labels. Labels are cut to eight characters, so LONGLABEL1 comes back as LONGLABE. The labels
// are filled even when the call fails: {"1.5", "C1"} returns false yet leaves "1.5" and "C1" in
// them.
TEST(TabrixSmallParsers, TwoLabelsAndAValue) {
  struct Case {
    Words words;
    bool ok;
    std::string label1, label2;
    float value;
  };
  const std::vector<Case> cases = {
      {{"C1", "C2", "1.5"}, true, "C1", "C2", 1.5f},  {{"1.5", "C1", "C2"}, true, "C1", "C2", 1.5f},
      {{"C1", "C2", "0.0"}, true, "C1", "C2", 9.f},   {{"C1", "C2", "C3"}, false, "C1", "C2", 9.f},
      {{"C1"}, false, "C1", "?", 9.f},                 {{"LONGLABEL1", "C2", "2"}, true, "LONGLABE", "C2", 2.f},
      {{"1.5", "C1"}, false, "1.5", "C1", 9.f},
  };
  for (const Case& c : cases) {
    // Sentinels that show which outputs the call left alone. The "0.0" case returns true but still
    // expects 9: a zero is accepted without replacing the caller's value.
    float value = 9.f;
    std::string l1 = "?", l2 = "?";
    EXPECT_EQ(SP::read_two_labels_and_value(c.words, value, l1, l2), c.ok) << c.words[0];
    EXPECT_EQ(l1, c.label1) << c.words[0];
    EXPECT_EQ(l2, c.label2) << c.words[0];
    EXPECT_EQ(value, c.value) << c.words[0];
  }
}

TEST(TabrixSmallParsers, OptionWords) {
  // SHAPE_C writes to the global settings, so the test starts from the defaults and puts them back
  // at its end; otherwise the frame type would leak into later tests.
  Tabrix_Start_Values::set_global_defaults();
  Words w = {"C1", "SHAPE_C", "3.0"};
  EXPECT_TRUE(SP::take_option_word("SHAPE", w));
  EXPECT_EQ(w, (Words{"C1", "3.0"}));
  EXPECT_EQ(Tabrix_Settings::settings.cartesian_frame_type, "C");
  EXPECT_EQ(Tabrix_Settings::settings.cartesian_frame_axis, "c // x");
  w = {"BVS_1", "X", "BVS_2"};  // the last word with the prefix is the one taken
  EXPECT_TRUE(SP::take_option_word("BVS", w));
  EXPECT_EQ(w, (Words{"BVS_1", "X"}));
  // SHAPES begins with the prefix but has no underscore after it, so it is no option word and the
  // list keeps both words.
  w = {"SHAPES", "C1"};
  EXPECT_FALSE(SP::take_option_word("SHAPE", w));
  EXPECT_EQ(w.size(), 2u);
  Tabrix_Start_Values::set_global_defaults();
}

TEST(TabrixSmallParsers, FractionMatrices) {
  using M = std::array<std::array<float, 3>, 3>;
  M m{};
  // Nine words fill the matrix row by row: "1/2 -1/2 0" becomes the first row 0.5, -0.5, 0.
  ASSERT_TRUE(SP::read_fraction_matrix("1/2 -1/2 0 1/2 1/2 0 0 0 1", m));
  EXPECT_EQ(m, (M{{{0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {0.f, 0.f, 1.f}}}));
  ASSERT_TRUE(SP::read_fraction_matrix("+1 0 0 0 1 0 0 0 1", m));
  EXPECT_EQ(m, (M{{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}}));
  ASSERT_TRUE(SP::read_fraction_matrix("1/24 +1/2 7/5 0 1 0 0 0 1", m));  // read whole, never by the first characters
  // Reading only "1/2" out of "1/24" would give 0.5 instead of about 0.0417. Neither 1/24 nor 7/5
  // is exact in binary, hence the tolerant comparison, while 1/2 can be compared exactly.
  EXPECT_FLOAT_EQ(m[0][0], 1.f / 24.f);
  EXPECT_EQ(m[0][1], 0.5f);
  EXPECT_FLOAT_EQ(m[0][2], 1.4f);
  // A refused text must leave the caller's matrix as it was. The bad texts are eight numbers
  // instead of nine, a word that is no number, a zero denominator and an empty text.
  const M before = m;
  for (const char* bad : {"1 0 0 0 1 0 0 0", "1 0 0 0 X 0 0 0 1", "1/0 0 0 0 1 0 0 0 1", ""}) {
    EXPECT_FALSE(SP::read_fraction_matrix(bad, m)) << bad;
    EXPECT_EQ(m, before) << bad;
  }
}

// Refused ranges are reported on unit 6 as well as by the false result, so these tests need the
// fixture's capture.
class TabrixLabelRanges : public vxtest::UnitListingTest {
 protected:
  TabrixLabelRanges() : UnitListingTest("tabrix_ranges_") {}
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixLabelRanges, RangesAndTheirFaults) {
  Words w = {"O1", ">", "O3"};
  EXPECT_TRUE(Capture(6, [&] { EXPECT_TRUE(SP::expand_label_range(w)); }).empty());
  EXPECT_EQ(w, (Words{"O1", "O2", "O3"}));
  w = {"C12", ">", "C15"};
  SP::expand_label_range(w);
  EXPECT_EQ(w, (Words{"C12", "C13", "C14", "C15"}));
  // In order: a falling range, two different element letters, an end without a number, no numbers
  // at all, a missing end, and equal ends. All share one message, and the word list must stay
  // untouched.
  for (const Words& bad : {Words{"C5", ">", "C2"}, Words{"C1", ">", "N3"}, Words{"C1", ">", "CX"}, Words{"C", ">", "C"},
                           Words{"C1", ">"}, Words{"C3", ">", "C3"}}) {
    // The expansion works in place, so it gets a copy and the original remains for the comparison.
    Words v = bad;
    EXPECT_EQ(Capture(6, [&] { EXPECT_FALSE(SP::expand_label_range(v)); }), (vxtest::Lines{"  ! Wrong atomic labels !"}))
        << bad[0];
    EXPECT_EQ(v, bad);
  }
  // More labels than a line holds: refused, nothing written past the list.
  w = {"C1", ">", "C100000"};
  EXPECT_EQ(Capture(6, [&] { EXPECT_FALSE(SP::expand_label_range(w)); }),
            (vxtest::Lines{"  ! Too many atomic labels in the range (max. = 128) !"}));
  // The limit itself is allowed: C1 to C128 is exactly 128 labels.
  w = {"C1", ">", "C128"};
  EXPECT_TRUE(SP::expand_label_range(w));
  EXPECT_EQ(w.size(), 128u);
}

// The system is recognised from the beginning of the word in any letter case, so cub, CUBIC and
// Cubique agree; an unknown word gives P 1. A lattice letter that does not suit the system falls
// back to P: ortho with R gives P 2 2 2, number 16, while ortho with C gives C 2 2 2, number 21.
TEST(TabrixSmallParsers, CrystalSystemGroups) {
  struct Case {
    std::string word, lattice, symbol;
    int number;
  };
  const std::vector<Case> cases = {
      {"ortho", "C", "C 2 2 2", 21}, {"ortho", "?", "P 2 2 2", 16}, {"xyz", "C", "P 1", 1},
      {"Cubique", "F", "F 2 3", 196}, {"cub", "I", "I 2 3", 197}, {"CUBIC", "?", "P 2 3", 195},
      {"mono", "C", "C 2", 5},       {"monoclinique", "P", "P 2", 3}, {"trig", "R", "R 3", 146},
      {"trigonal", "?", "P 3", 143}, {"hexa", "R", "P 6", 168},       {"tetrag", "I", "I 4", 79},
      {"tetra", "F", "P 4", 75},     {"tricl", "I", "P 1", 1},        {"ortho", "R", "P 2 2 2", 16},
  };
  namespace CD = Tabrix_Crystal_Data::Test_Writes;
  for (const Case& c : cases) {
    // Without a reset for each case, a symbol left by the previous one could satisfy the check.
    CD::reset_crystal_data();
    CD::crystal_data.P4P_lattice_symbol = c.lattice;
    SP::set_crystal_system_group(c.word);
    EXPECT_EQ(CD::crystal_data.current_space_group_symbol, c.symbol) << c.word << " " << c.lattice;
    EXPECT_EQ(SP::crystal_system_group.Number, c.number) << c.word << " " << c.lattice;
  }
  CD::reset_crystal_data();
}

TEST(TabrixSmallParsers, Parentheses) {
  // Quotes are removed first, and a format that already has its parentheses does not get a second
  // pair.
  EXPECT_EQ(SP::wrap_in_parentheses("'(3I4,2F8.2)'"), "(3I4,2F8.2)");
  EXPECT_EQ(SP::wrap_in_parentheses("\"3I4\"  "), "(3I4)");
  // The result holds at most 32 characters: the opening parenthesis and 31 of the 40 letters, with
  // no room for a closing one.
  EXPECT_EQ(SP::wrap_in_parentheses(std::string(40, 'A')), "(" + std::string(31, 'A'));
}

}  // namespace
