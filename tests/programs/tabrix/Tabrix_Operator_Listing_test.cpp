// The calculator's operator list at work: the kinds of the operators, the listing of one, the operators applied to
// an atom with its CIF-free lines, and SYMM completing a list of both forms.
#include "symmetry/Tabrix_Operator_Listing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"

namespace OL = Tabrix_Operator_Listing;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace SO = Tabrix_Symmetry_Operators;
using vxtest::Lines;

namespace {

// The operators, atoms and keyword requests are global, so they are cleared on both sides of each
// test; operators left by one test would shift the SYMM numbers of the next.
class TabrixOperatorListingTest : public vxtest::UnitListingTest {
 protected:
  TabrixOperatorListingTest() : UnitListingTest("tabrix_op_listing_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixOperatorListingTest, Kinds) {
  // Only the part of a translation that the rotation cannot absorb decides the kind. For
  // -x,y+1/2,-z the half lies along the axis and makes a screw; for -x+1/2,-y,z it lies across the
  // axis, merely moves it, and the kind stays a rotation. Likewise x+1/2,-y,z is a glide but
  // x,-y+1/2,z is a plain mirror, which is listed as a rotoinversion. Whole translations drop out,
  // so x,y,z+1 is the identity.
  struct Case {
    const char* text;
    const char* kind;
  } cases[] = {
      {"x,y,z", "Identity"},           {"-x,-y,-z", "Inversion"},          {"-x+1/2,-y+1/2,-z+1/2", "Inversion"},
      {"-x,-y,-z+1/4", "Inversion"},   {"-x,-y,-z-1/4", "Inversion"},      {"x,y,z-1/2", "Pure translation"},
      {"x+1/2,y+1/2,z", "Pure translation"}, {"x,y,z+1", "Identity"},    {"x,-y,z-1/2", "Glide plane"},
      {"x,-y,z+1/2", "Glide plane"},   {"y+1/2,x+1/2,z", "Glide plane"},   {"x,-y,z", "Rotoinversion"},
      {"x+1/2,-y,z", "Glide plane"},   {"x,-y+1/2,z", "Rotoinversion"},    {"-x,-y,z-1/2", "Screw axis"},
      {"-x,y+1/2,-z", "Screw axis"},   {"-x+1/2,-y,z", "Pure rotation"},   {"-y,x,z+1/4", "Screw axis"},
      {"-y,x-y,z+1/3", "Screw axis"},  {"-y,x-y,z", "Pure rotation"},      {"z,x,y", "Pure rotation"},
      {"y,-x,-z", "Rotoinversion"},    {"-z,-x,-y", "Rotoinversion"},      {"2x,y,z", "No valid symmetry operation"},
  };
  for (const Case& c : cases) {
    SO::Components texts;
    std::string t = c.text;
    for (SO::Components::size_type k = 0; k < 3; ++k) {
      const std::size_t comma = t.find(',');
      texts[k] = t.substr(0, comma);
      // After the last component find gives npos, and npos + 1 wraps to 0, which would bring the
      // whole text back; the empty string avoids that.
      t = comma == std::string::npos ? "" : t.substr(comma + 1);
    }
    SO::Rotation r{};
    SO::Translation tr{};
    // Decoding must succeed even for 2x,y,z: it is get_symm_op_type that turns such a matrix down,
    // not the parser.
    ASSERT_TRUE(SO::decode_op_components(texts, r, tr)) << c.text;
    std::string kind;
    const Lines l = Capture(6, [&] { kind = OL::get_symm_op_type(r, tr); });
    EXPECT_EQ(kind, c.kind) << c.text;
    // Only the invalid operator may print anything. The std::string makes this a comparison of
    // text, not of pointers.
    EXPECT_EQ(l.empty(), std::string(c.kind) != "No valid symmetry operation") << c.text;
  }
}

TEST_F(TabrixOperatorListingTest, ListingAndApplication) {
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM x,y,z"));
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM -x,y+1/2,-z"));
  // The numeric form gives each rotation row followed by its translation, so the first row 1 0 0 1
  // means x+1.
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM 1 0 0 1  0 1 0 0  0 0 1 0"));
  CD::Atom a;
  a.label = "Fe1";
  a.type = "Fe";
  a.coord = {0.5f, 0.2f, 0.3f};
  CD::crystal_data.atoms.push_back(a);
  // Two separate requests: the first prints the operators, the second moves the atoms.
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"WRITE_SYM_OP", "APPLY_OP"};
  const Lines l = Capture(6, [] { OL::decode_sym_op(); });
  const auto has = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
  EXPECT_TRUE(has("    >>> SYMMETRY OPERATORS: <<<"));
  EXPECT_TRUE(has("     . SYMM #  1:    x           y           z                  ==> Identity"));
  EXPECT_TRUE(has("       _det =  1.00"));
  EXPECT_TRUE(has("        * Matrix (r+t):     1.  0.  0.   0.000    0.  1.  0.   0.000    0.  0.  1.   0.000"));
  EXPECT_TRUE(has("     . SYMM #  3:    +x+ 1.000   +y          +z                 ==> Identity"));
  // A lattice translation is no symmetry of its own; the numeric operator has no matrix line of its own.
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("* Matrix (r+t):") != std::string::npos; }), 2);
  EXPECT_TRUE(has("        new_y =    0.0000 * x  +    1.0000 * y  +    0.0000 * z  +    0.5000"));
  // Applied, not taken back into the cell.
  EXPECT_TRUE(has("   * ATOM #  1: Fe1   :    0.50000   0.20000   0.30000"));
  EXPECT_TRUE(has("     . SYMM #  2:    -x,y+1/2,-z"));
  // The label gets the operator's number as a suffix. Operator 2 takes 0.5, 0.2, 0.3 to -0.5, 0.2
  // + 0.5 = 0.7 and -0.3; operator 3 adds 1 to x and gives 1.5.
  EXPECT_TRUE(has("              ATOM:    Fe1_2    Fe -0.50000  0.70000 -0.30000"));
  EXPECT_TRUE(has("              ATOM:    Fe1_3    Fe  1.50000  0.20000  0.30000"));
  // With a group the atoms are not moved: the site report runs when asked for.
  CD::crystal_data.space_group_defined = true;
  CD::crystal_data.current_space_group_symbol = "P 21/c";
  const Lines g = Capture(6, [] { OL::decode_sym_op(); });
  EXPECT_TRUE(std::find(g.begin(), g.end(), "    >>> SYMMETRY OPERATORS FOR: P 21/c <<<") != g.end());
  EXPECT_TRUE(std::find(g.begin(), g.end(), "    > New coordinates:") == g.end());
}

TEST_F(TabrixOperatorListingTest, AnEmptyList) {
  // No SYMM line has been given, so the title must appear alone, without any operator or
  // determinant lines.
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"WRITE_SYM_OP"};
  EXPECT_EQ(Capture(6, [] { OL::write_symm_op_mat(); }),
            (Lines{"   ", "   ", "    >>> SYMMETRY OPERATORS: <<<", "        ------------------", "   "}));
}

// Every distinct operator of cctbx's 530 Hall settings, typed as SYMM lines and listed by WRITE_SYM_OP: the kind and
// the determinant of each listed operator against cctbx's analysis of its rotation part (type) and translation
// part (intrinsic part modulo the lattice; an inversion is one wherever its centre lies).
TEST_F(TabrixOperatorListingTest, TheKindsOfTheOperatorsOfThe530HallSettingsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_operator_kinds.txt");
  ASSERT_TRUE(in.good());
  struct Row {
    std::string text, kind;
    int type = 0;
  };
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> field;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '|');) field.push_back(f);
    ASSERT_EQ(field.size(), 6u) << line;
    Row r;
    // Extraction with >> strips the blanks around the operator text. The kind below cannot be read
    // this way, since names such as Screw axis contain a space; there only the blank after the bar
    // is removed.
    std::istringstream(field[0]) >> r.text;
    std::istringstream(field[1]) >> r.type;
    r.kind = field[5].substr(1);
    rows.push_back(r);
  }
  // The exact count guards against a shortened data file, which would otherwise pass with fewer
  // checks.
  ASSERT_EQ(rows.size(), 1308u);
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"WRITE_SYM_OP"};
  std::size_t checked = 0;
  // The operator list has a fixed capacity, so the rows go through in batches of that size, the
  // last one possibly shorter. Clearing the list first makes each listing hold its own batch only.
  for (std::size_t first = 0; first < rows.size(); first += CD::Max_Symmetry_Operators) {
    const std::size_t last = std::min(rows.size(), first + CD::Max_Symmetry_Operators);
    CD::crystal_data.symmetry_operators.clear();
    for (std::size_t k = first; k < last; ++k) ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM " + rows[k].text)) << rows[k].text;
    const Lines l = Capture(6, [] { OL::decode_sym_op(); });
    // Listing and rows are matched by order alone: each line with an arrow takes the next row. The
    // check against last stops an extra line from reading beyond the batch, and the one after the
    // loop catches a missing line.
    std::size_t k = first;
    for (std::size_t i = 0; i < l.size(); ++i) {
      const std::size_t arrow = l[i].find("==> ");
      if (arrow == std::string::npos) continue;
      ASSERT_LT(k, last);
      const Row& r = rows[k++];
      EXPECT_EQ(l[i].substr(arrow + 4), r.kind) << r.text;
      ASSERT_LT(i + 1, l.size());
      // The determinant stands on the line right after the kind. The sign of the reference type
      // gives it: positive for a proper rotation, negative for one combined with inversion.
      EXPECT_EQ(l[i + 1], r.type > 0 ? "       _det =  1.00" : "       _det = -1.00") << r.text;
      ++checked;
    }
    EXPECT_EQ(k, last);
  }
  EXPECT_EQ(checked, rows.size());
}

}  // namespace

namespace {

class TabrixOperatorWritersTest : public vxtest::UnitListingTest {
 protected:
  TabrixOperatorWritersTest() : UnitListingTest("tabrix_op_writers_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Space_Group::forget_current_space_group();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    UnitListingTest::TearDown();
  }
  Lines Cards(const std::string& group, bool one_line) {
    CD::crystal_data.current_space_group_symbol = group;
    CD::crystal_data.space_group_defined = !group.empty();
    // The current group is kept between calls; it is forgotten here so that the writer works from
    // the symbol just set and not from the preceding case's group.
    Tabrix_Space_Group::forget_current_space_group();
    return Capture(6, [&] { one_line ? OL::write_symm_on_one_line() : OL::write_SHELX_symm_card(); });
  }
};

TEST_F(TabrixOperatorWritersTest, ShelxCardsAndTheOneLineForm) {
  // The identity and whatever the LATT card already implies get no SYMM card. P 1 21/c 1 has four
  // operators, two of them made by the inversion, which leaves one card; P -1 leaves none. For a
  // group without a centre the code is negative, as in -2 for I 41.
  struct Case {
    const char* group;
    Lines cards;
  } cases[] = {
      {"P 1 21/c 1", {"     LATT      1     ! Bravais P (centric)", "     SYMM -x,y+1/2,-z+1/2"}},
      {"I 41", {"     LATT     -2     ! Bravais I (acentric)", "     SYMM -y,x+1/2,z+1/4",
                "     SYMM -x+1/2,-y+1/2,z+1/2", "     SYMM y+1/2,-x,z+3/4"}},  // in the group's order
      {"P -1", {"     LATT      1     ! Bravais P (centric)"}},
      {"", {"     LATT      1     ! Bravais   (acentric)"}},  // no group
  };
  for (const Case& c : cases) EXPECT_EQ(Cards(c.group, false), c.cards) << c.group;
  const Lines fm3m = Cards("F m -3 m", false);
  // F m -3 m has 192 operators; dividing by 4 for the F centring and by 2 for the inversion leaves
  // 24. Without the identity that is 23 SYMM cards, plus the LATT card.
  ASSERT_EQ(fm3m.size(), 24u);
  EXPECT_EQ(fm3m[0], "     LATT      4     ! Bravais F (centric)");
  EXPECT_EQ(Cards("P 1 21/c 1", true), (Lines{"   ", "     Symmetry operators (for Opcalq [Plinthor]):", "   ",
                                             "     -x,y+1/2,-z+1/2"}));
  // Several operators share one line, joined by semicolons. P 1 has only the identity, which is
  // left out, so its output ends with the blank line.
  EXPECT_EQ(Cards("P 2 2 2", true).back(), "     x,-y,-z;-x,y,-z;-x,-y,z");
  EXPECT_EQ(Cards("P 1", true).back(), "   ");
}

// The LATT code of every group by its number, as cctbx's SHELX writer gives it.
TEST_F(TabrixOperatorWritersTest, LatticeCodeOfThe230GroupsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_shelx_latt.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    const int n = std::stoi(line.substr(0, bar)), latt = std::stoi(line.substr(bar + 1));
    ++rows;
    // The group is set by its number written as text, which the lookup accepts in place of a
    // symbol.
    CD::crystal_data.current_space_group_symbol = std::to_string(n);
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    // get_SHELX_nlatt is handed the current group, so the lookup has to come first; if it fails
    // the test stops here instead of comparing the code of another group.
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << line;
    EXPECT_EQ(OL::get_SHELX_nlatt(Tabrix_Space_Group::current_space_group), latt) << line;
  }
  // Ensures that the file held a row for every group and that none was passed over.
  EXPECT_EQ(rows, 230);
}

}  // namespace
