// The calculator's operator texts and matrices: the reading and writing cases, and every operator of cctbx's Hall
// settings read, written back and read again.
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "symmetry/Tabrix_Symmetry_Operators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


namespace SO = Tabrix_Symmetry_Operators;
namespace CD = Tabrix_Crystal_Data::Test_Writes;

namespace {

// One text with the row and translation it must give. Both are compared even where ok is false, so
// a refused text has a defined result too: \"x+q\" still gives the row of x and a translation of
// 0.
struct Read_Case {
  const char* text;
  std::array<float, 3> row;
  float trans;
  bool ok;
};

TEST(TabrixSymmetryOperators, ComponentsRead) {
  const Read_Case cases[] = {
      {"x", {1, 0, 0}, 0.f, true},
      {"-X+1/2", {-1, 0, 0}, 0.5f, true},
      {" - x + 1 / 2 ", {-1, 0, 0}, 0.5f, true},
      {"y+3/2", {0, 1, 0}, 1.5f, true},
      {"x-1/6", {1, 0, 0}, -0.1666667f, true},
      {"z+0.5", {0, 0, 1}, 0.5f, true},
      {"x+1/8", {1, 0, 0}, 0.125f, true},  // any fraction exactly, never its numerator
      {"x+5/12", {1, 0, 0}, 5.f / 12.f, true},
      {"-z-3/8", {0, 0, -1}, -0.375f, true},
      {"x-y", {1, -1, 0}, 0.f, true},
      {"-x+y+1/3", {-1, 1, 0}, 0.3333333f, true},
      {"y-x+1/2", {-1, 1, 0}, 0.5f, true},
      {"2x", {2, 0, 0}, 0.f, true},
      {"-2y+z", {0, -2, 1}, 0.f, true},
      {"+x-.5", {1, 0, 0}, -0.5f, true},
      {"x+-.5", {1, 0, 0}, 0.f, false},
      {"1/2+y", {0, 1, 0}, 0.5f, true},
      {"", {0, 0, 0}, 0.f, true},
      // A coefficient character that is not a digit counts as 1; what is left that is not a number counts as 0.
      {"*x", {1, 0, 0}, 0.f, false},
      {"-/y", {0, -1, 0}, 0.f, false},
      {"x+q", {1, 0, 0}, 0.f, false},
      {"x+1/0", {1, 0, 0}, 0.f, false},
      {"x+x", {1, 0, 0}, 0.f, false},
      {"z+nan", {0, 0, 1}, 0.f, false},
  };
  for (const Read_Case& c : cases) {
    // The nines are values that no case expects, so a decoder that left an output untouched would
    // fail, on refused and empty texts as well.
    std::array<float, 3> row{9, 9, 9};
    float t = 9.f;
    const bool ok = SO::decode_op_component(c.text, row, t);
    EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
    EXPECT_EQ(row, c.row) << "'" << c.text << "'";
    EXPECT_FLOAT_EQ(t, c.trans) << "'" << c.text << "'";
  }
}

// The position counts from 1 and points at the axis letter: in \"1/2-2z\" the z is character 6.
// The letter goes together with its coefficient and sign, which leaves \"1/2\". Positions 0 and 9
// lie outside the three characters of \"x-y\" and change nothing.
TEST(TabrixSymmetryOperators, TermsRemoved) {
  struct Case {
    const char* text;
    std::size_t pos;
    const char* rest;
  } cases[] = {{"x+1/2", 1, "+1/2"}, {"-y+1/2", 2, "+1/2"}, {"1/2-2z", 6, "1/2"},
               {"2x+1/4", 2, "+1/4"}, {"x-y", 0, "x-y"},     {"x-y", 9, "x-y"}};
  for (const Case& c : cases) EXPECT_EQ(SO::remove_op_term(c.text, c.pos), c.rest) << c.text << " at " << c.pos;
}

// Translations close to a known fraction are written as that fraction: 0.4995 becomes 1/2, but
// 0.498 stays a decimal. Decimals have three places in a field of six, hence the blank in \"+
// 0.125\". Values as small as 0.0009 vanish. The last case would need 13 characters, \"+x+y+z+
// 0.125\", and so loses its final 5.
TEST(TabrixSymmetryOperators, ComponentsWritten) {
  struct Case {
    std::array<float, 3> row;
    float trans;
    const char* text;
  } cases[] = {
      {{1, 0, 0}, 0.f, "+x"},          {{-1, 0, 0}, 0.5f, "-x+1/2"},     {{1, -1, 0}, 0.f, "+x-y"},
      {{1, 0, 0}, 0.125f, "+x+ 0.125"}, {{1, 0, 0}, -0.125f, "+x-0.125"}, {{0, 1, 0}, 1.5f, "+y+ 1.500"},
      {{1, 0, 0}, -0.1666667f, "+x-1/6"}, {{0, 0, 1}, 0.5f, "+z+1/2"},  {{1, 0, 0}, 12.5f, "+x+12.500"},
      {{0, 0, 0}, 0.f, ""},             {{0, 0, 0}, 0.0009f, ""},        {{0, 0, 0}, -0.0009f, ""},
      {{0, 0, 0}, 0.4995f, "+1/2"},     {{0, 0, 0}, 0.498f, "+ 0.498"},  {{1.5f, 0, 0}, 0.f, "+x"},
      {{2.96f, 0, 0}, 0.f, ""},         {{2, 0, -2}, 0.f, "+2x-2z"},     {{-1, 1, 0}, 0.6666667f, "-x+y+2/3"},
      // Each piece joins the trimmed component, which keeps its first 12 characters.
      {{1, 1, 1}, 0.125f, "+x+y+z+ 0.12"},
  };
  for (const Case& c : cases) {
    SO::Rotation r{};
    // The case goes into the middle row with the y translation, so the answer must appear in the
    // second component; the other two rows stay zero.
    r[1] = c.row;
    const SO::Components out = SO::get_symm_op_string(r, {0.f, c.trans, 0.f});
    EXPECT_EQ(out[1], c.text) << c.row[0] << " " << c.row[1] << " " << c.row[2] << " | " << c.trans;
  }
  const SO::Components id = SO::get_symm_op_string({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.f, 0.f, 0.f});
  EXPECT_EQ(id, (SO::Components{"+x", "+y", "+z"}));
}

TEST(TabrixSymmetryOperators, ListReadInPlace) {
  // There is no fixture here, so the test itself clears the shared operator list before adding to
  // it and again at the end.
  CD::reset_crystal_data();
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM X, Y, Z"));
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM -X+1/2, y+1/2 , -Z"));
  // The numeric form gives, for each row, three coefficients and then the translation: \"0 1 0
  // 0.25\" is y+1/4.
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM 0 1 0 0.25  -1 0 0 0  0 0 1 0.5"));
  // Fills rotation and translation of the operators that were given as text, in the same list the
  // keyword wrote to.
  SO::get_op_mat();
  const auto& ops = CD::crystal_data.symmetry_operators;
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].rotation, (SO::Rotation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(ops[0].translation, (SO::Translation{0, 0, 0}));
  EXPECT_EQ(ops[1].rotation, (SO::Rotation{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(ops[1].translation, (SO::Translation{0.5f, 0.5f, 0}));
  // The text was entered with capitals and blanks, \"-X+1/2, y+1/2 , -Z\", and is held in lower
  // case without them.
  EXPECT_EQ(ops[1].text, (SO::Components{"-x+1/2", "y+1/2", "-z"}));  // the stored texts stay
  // The numeric operator keeps the matrix it was given.
  EXPECT_EQ(ops[2].rotation, (SO::Rotation{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}));
  EXPECT_EQ(ops[2].translation, (SO::Translation{0.25f, 0, 0.5f}));
  CD::reset_crystal_data();
}

// Every distinct operator of the 530 Hall settings: cctbx's text gives cctbx's matrix and translation, the
// canonical text of those fits its 12 characters and gives them again.
TEST(TabrixSymmetryOperators, EveryCctbxOperatorBothWays) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_operators.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are not operators and stay out of the row count.
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    const std::size_t bar1 = line.find(" | "), bar2 = line.find(" | ", bar1 + 3);
    // This check also covers a line with no separator at all: the sum bar1 + 3 then wraps round to
    // 2, and the second search finds nothing either.
    ASSERT_NE(bar2, std::string::npos) << line;
    SO::Components texts;
    {
      std::istringstream s(line.substr(0, bar1));
      for (std::string& t : texts) std::getline(s, t, ',');
    }
    SO::Rotation want_r{};
    SO::Translation want_t{};
    {
      // The middle field holds nine numbers, row by row, separated by blanks.
      std::istringstream s(line.substr(bar1 + 3, bar2 - bar1 - 3));
      for (auto& r : want_r)
        for (float& x : r) s >> x;
      std::istringstream u(line.substr(bar2 + 3));
      for (float& t : want_t) {
        std::string f;
        u >> f;
        // The translation must be written with a slash, zero included, as in 0/1. Without one,
        // both substrings would be the whole text, and 2 would read as 2 / 2 = 1.
        const std::size_t slash = f.find('/');
        t = std::stof(f.substr(0, slash)) / std::stof(f.substr(slash + 1));
      }
    }
    SO::Rotation r{};
    SO::Translation t{};
    ASSERT_TRUE(SO::decode_op_components(texts, r, t)) << line;
    // Rotation elements are small whole numbers and must agree exactly; the translations are
    // single-precision quotients and get a small tolerance.
    EXPECT_EQ(r, want_r) << line;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], want_t[i], 1e-6) << line;
    SO::Components canonical = SO::get_symm_op_string(r, t);
    SO::Rotation r2{};
    SO::Translation t2{};
    // The writer cuts a component at 12 characters. A cut text could still be readable yet give a
    // wrong translation, which is why the values are compared again below.
    for (const std::string& c : canonical) EXPECT_LE(c.size(), 12u) << line;
    ASSERT_TRUE(SO::decode_op_components(canonical, r2, t2)) << line << " -> " << canonical[0] << ","
                                                             << canonical[1] << "," << canonical[2];
    EXPECT_EQ(r2, want_r) << line;
    // The tolerance is wider than on the first reading, because the writer may round a translation
    // to three decimals.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t2[i], want_t[i], 0.001) << line;
  }
  // Guards against a shortened data file, with which the loop would pass after testing less.
  EXPECT_EQ(rows, 1308);
}

}  // namespace
