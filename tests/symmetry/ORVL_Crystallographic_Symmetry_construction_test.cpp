/*
 * Builds space groups from Hermann-Mauguin symbols, Hall symbols, numbers and operator lists, and
 * derives symbols, lattice letters, inversion centres and Wyckoff orbits back from operators.
 * Sweeps over the setting table compare with the reference data of symtest::fixture(), the smaller
 * tests with results written out by hand. Both sides of a group comparison become sets of
 * symtest::Op, so the order of operators counts only where texts are compared. The lookup tables
 * and the error state are shared: tests that index a table load it first, and an error has to be
 * read before the next call replaces it.
 */
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "symmetry_tables_support.hpp"

using namespace ORVL_Crystallographic_Symmetry;
using ORVL_Symmetry_Tables::Setting_Table;
using symtest::Op;

namespace {

// Brings a built group into the form of the reference data: integer rotations, translations in
// twenty-fourths, then symtest::reduced as the common normal form. The library counts from 1 and
// Op from 0, hence the shifted indices. Being a set, the result hides repeated operators, so tests
// that care compare Multiplicity with its size as well.
std::set<Op> ops_of(const Space_Group& g) {
  std::set<Op> s;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    Op o;
    for (int i = 0; i < 3; ++i) {
      // Rounding, not truncation: 1/3 is not exact in single precision, and a product just below 8
      // would otherwise become 7.
      o.t[static_cast<size_t>(i)] = vx::rt::nint(24.0f * g.Operators(k).Translation(i + 1));
      for (int j = 0; j < 3; ++j) o.r[static_cast<size_t>(i)][static_cast<size_t>(j)] = g.Operators(k).Rotation(i + 1, j + 1);
    }
    s.insert(symtest::reduced(o));
  }
  return s;
}

// The row is the number of the setting in Setting_Table, counted from 1, which is also the key of
// the reference data.
std::set<Op> reference_ops(int row) {
  std::vector<Op> all = symtest::fixture().setting.at(row).all();
  return std::set<Op>(all.begin(), all.end());
}

// Used for failure messages: at most n operators are joined, and fewer when the group has fewer,
// so the caller may ask for 48 of any group.
std::string texts(const Space_Group& g, int n) {
  std::string s;
  for (int k = 1; k <= n && k <= g.Multiplicity; ++k) s += (k > 1 ? "; " : "") + g.Operator_Texts(k).trimmed();
  return s;
}

// Reduced operators of a symbol as texts, in their order.
std::string hm_texts(std::string_view symbol, int* centro = nullptr, int* count = nullptr) {
  int sys = 0, c = 0, lat = 0, n = 0;
  Arr3<int> R(3, 3, 384);
  Mat<float> T(3, 384);
  Text<2> ls;
  HM_Symbol_Operators(sys, c, lat, n, R, T, ls, symbol);
  // The outputs are handed over before the error is looked at, so the caller gets them on failure
  // too, with whatever values the call left.
  if (centro) *centro = c;
  if (count) *count = n;
  // An error comes back as text in place of the operators, so a comparison that fails for this
  // reason prints the message.
  if (Symmetry_Error) return "error:" + Symmetry_Error_Message.trimmed();
  std::string s;
  for (int k = 1; k <= n; ++k) {
    M3<int> r{};
    V3<float> t{T(1, k), T(2, k), T(3, k)};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r(i, j) = R(i, j, k);
    Text<50> tx;
    Operator_Text(r, t, tx);
    s += (k > 1 ? "; " : "") + tx.trimmed();
  }
  return s;
}

std::string tl(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// Several settings can share one Hermann-Mauguin symbol, so the search stops at the first row that
// bears it. The result is 0 when there is none, since rows are counted from 1.
int first_row_of_hm(std::string_view hm) {
  for (int d = 1; d <= Setting_Table.size(); ++d)
    if (vx::rt::same(Setting_Table(d).HM_Symbol.view(), hm)) return d;
  return 0;
}

// Gives the row of group n whose setting code is "2", or the first row of that number when no row
// has this code. The first row is remembered on the way, so one pass is enough; 0 means that the
// number is not in the table.
int origin_two_row(int n) {
  int first = 0;
  for (int d = 1; d <= Setting_Table.size(); ++d)
    if (Setting_Table(d).IT_Number == n) {
      if (first == 0) first = d;
      if (vx::rt::same(Setting_Table(d).Setting_Code.view(), "2")) return d;
    }
  return first;
}

}  // namespace

// Every setting row: the symbol road and the Hall road build the operators of International
// Tables, and identification of those operators gives back the row's Hall symbol.
TEST(SetSpaceGroup, EverySettingRowFromBothSymbols) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  int failures = 0;
  // The sweep ends after 20 failing rows, which keeps the output readable when one mistake breaks
  // many settings.
  for (int d = 1; d <= Setting_Table.size() && failures < 20; ++d) {
    const auto& e = Setting_Table(d);
    std::string hm = e.HM_Symbol.trimmed(), hall = e.Hall_Symbol.trimmed();
    int hm_row = first_row_of_hm(hm);
    // The two roads may lead to different settings: a Hermann-Mauguin symbol is expected to give
    // the first row that bears it, while the Hall symbol is expected to give row d itself.
    std::set<Op> expected_hm = reference_ops(hm_row), expected_hall = reference_ops(d);
    const auto& ref = symtest::fixture().setting.at(d);

    Space_Group g1, g2;
    Set_SpaceGroup(hm, g1);
    // The error state is copied at once because the second Set_SpaceGroup replaces it.
    bool e1 = Symmetry_Error;
    std::string m1 = Symmetry_Error_Message.trimmed();
    Set_SpaceGroup(hall, g2, "HAL");
    bool e2 = Symmetry_Error;
    std::string m2 = Symmetry_Error_Message.trimmed();
    // The multiplicity is compared with the size of the reference set because equal sets alone
    // would not show an operator listed twice.
    bool ok = !e1 && !e2 && ops_of(g1) == expected_hm && ops_of(g2) == expected_hall &&
              g2.Multiplicity == static_cast<int>(expected_hall.size()) &&
              g2.Centring_Count == static_cast<int>(ref.centring.size()) && g2.Number == e.IT_Number;
    // Centrosymmetry: the inversion (about any point) is in the group exactly when it is centric.
    bool centric = std::any_of(expected_hall.begin(), expected_hall.end(), [](const Op& o) {
      return o.r == std::array<std::array<int, 3>, 3>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    });
    // Code 1 means no inversion. Codes 0 (inversion away from the origin) and 2 (inversion at the
    // origin) both count as centric here.
    ok = ok && ((g2.Centrosymmetry_Code != 1) == centric);
    Text<5> laue, pg;
    Laue_Class_Text(e.Laue_Code, laue);
    Point_Group_Text(e.Point_Group_Code, pg);
    ok = ok && vx::rt::same(g2.Laue_Class.view(), laue.view()) && vx::rt::same(g2.Point_Group.view(), pg.view());
    // Identification of the built operators.
    Space_Group g3 = g2;
    // The number and the Hall symbol are wiped from the copy so that the identification has to
    // find them from the operators and cannot read back what the construction stored.
    g3.Number = 0;
    g3.Hall_Symbol = "";
    Hall_Symbol_From_Operators(g3);
    bool e3 = Symmetry_Error;
    ok = ok && !e3 && tl(g3.Hall_Symbol) == hall && g3.Number == e.IT_Number;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "row " << d << " '" << hm << "' / '" << hall << "': hm err=" << e1 << " '" << m1
                    << "' same=" << (ops_of(g1) == expected_hm) << " hall err=" << e2 << " '" << m2
                    << "' same=" << (ops_of(g2) == expected_hall) << " mult " << g2.Multiplicity << "/"
                    << expected_hall.size() << " centro " << g2.Centrosymmetry_Code << " centric " << centric
                    << " ident '" << tl(g3.Hall_Symbol) << "' err=" << e3 << " HM ops: " << texts(g1, 6);
    }
  }
}

// Each group is requested by its number as text. Where a group has a setting with code "2", that
// is the one the generators must produce, hence the row from origin_two_row and not simply the
// first of the number.
TEST(SetSpaceGroup, ItcGeneratorsOfEveryNumber) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  for (int n = 1; n <= 230; ++n) {
    Space_Group g;
    Set_SpaceGroup(std::to_string(n), g, "ITC");
    int d = origin_two_row(n);
    EXPECT_FALSE(Symmetry_Error) << n << ": " << Symmetry_Error_Message.trimmed();
    EXPECT_EQ(ops_of(g), reference_ops(d)) << n << " " << Setting_Table(d).HM_Symbol.trimmed() << ": " << texts(g, 8);
    EXPECT_EQ(g.Number, n);
    EXPECT_EQ(g.Setting_Text.trimmed(), "Generated from explicit IT generators");
  }
}

// The list and its order are both pinned. Leading blanks, repeated blanks and the case of the
// first letter must not matter, as the three spellings of P 21/c show.
TEST(HMSymbolOperators, ReducedListsOfSymbols) {
  struct Case {
    const char* symbol;
    int centro;
    const char* ops;  // prefix of the reduced list
  };
  // A reduced list leaves out the centring translations and the partners made by the inversion. F
  // d d d has 4 reduced operators, which the inversion doubles and the four F translations
  // multiply to 32.
  const Case cases[] = {
      {"P 21/c", 2, "x,y,z; -x,y+1/2,-z+1/2"},
      {"p 21/c", 2, "x,y,z; -x,y+1/2,-z+1/2"},
      {"  P   1 21/c 1", 2, "x,y,z; -x,y+1/2,-z+1/2"},
      {"P n m a", 2, "x,y,z; x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x+1/2,-y,z+1/2"},
      {"C m c a", 2, "x,y,z; x+1/2,-y+1/2,-z; -x+1/2,y,-z+1/2; -x,-y+1/2,z+1/2"},
      {"I m m a", 2, "x,y,z; x+1/2,-y+1/2,-z+1/2; -x+1/2,y,-z+1/2; -x,-y+1/2,z"},
      {"P m n 21", 1, "x,y,z; -x,y,z; x+1/2,-y,z+1/2; -x+1/2,-y,z+1/2"},
      {"P 21 21 21", 1, "x,y,z; x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x+1/2,-y,z+1/2"},
      {"P 2 2 21", 1, "x,y,z; x,-y,-z; -x,y,-z+1/2"},
      {"P 21 21 2", 1, "x,y,z; x+1/2,-y+1/2,-z; -x+1/2,y+1/2,-z"},
      {"F d d 2", 1, "x,y,z; -x+1/4,y+1/4,z+1/4; x+1/4,-y+1/4,z+1/4; -x,-y,z"},
      {"F d d d", 2, "x,y,z; x,-y+1/4,-z+1/4; -x+1/4,y,-z+1/4; -x+1/4,-y+1/4,z"},
      {"B b c m", 2, "x,y,z; x,-y+1/2,-z+1/2; -x+1/2,y+1/2,-z; -x+1/2,-y,z+1/2"},
      {"P 4/n b m", 2, "x,y,z; -y+1/2,x,z; -x+1/2,-y+1/2,z; y,-x+1/2,z; -x,y+1/2,z; y+1/2,x+1/2,z; x+1/2,-y,z; -y,-x,z"},
      {"P 42/n m c", 2, "x,y,z; -y+1/2,x,z+1/2"},
      {"I 41/a", 2, "x,y,z; -y+3/4,x+1/4,z+1/4; -x+1/2,-y,z+1/2; y+3/4,-x+3/4,z+3/4"},
      {"I 41/a m d", 2,
       "x,y,z; -y+1/4,x+3/4,z+1/4; -x+1/2,-y,z+1/2; y+1/4,-x+1/4,z+3/4; -x,y,z; y+3/4,x+3/4,z+1/4; x+1/2,-y,z+1/2; "
       "-y+3/4,-x+1/4,z+3/4"},
      {"I -4 2 d", 1, "x,y,z; y,-x,-z; -x,-y,z; -y,x,-z; x,-y+1/2,-z+1/4; y,x+1/2,z+1/4; -x,y+1/2,-z+1/4; -y,-x+1/2,z+1/4"},
      {"P 4 m", 1, "x,y,z; -y,x,z; -x,-y,z; y,-x,z"},
      {"P 31 2 1", 1, "x,y,z; -y,x-y,z+1/3; -x+y,-x,z+2/3; y,x,-z; x-y,-y,-z+2/3; -x,-x+y,-z+1/3"},
      {"R -3 c", 2, "x,y,z; -y,x-y,z; -x+y,-x,z; -y,-x,z+1/2; -x+y,y,z+1/2; x,x-y,z+1/2"},
      {"P -6 2 c", 1,
       "x,y,z; -y,x-y,z; -x+y,-x,z; x,y,-z+1/2; -y,x-y,-z+1/2; -x+y,-x,-z+1/2; y,x,-z; x-y,-y,-z; -x,-x+y,-z; "
       "y,x,z+1/2; x-y,-y,z+1/2; -x,-x+y,z+1/2"},
      {"P 65 2 2", 1,
       "x,y,z; x-y,x,z+5/6; -y,x-y,z+2/3; -x,-y,z+1/2; -x+y,-x,z+1/3; y,-x+y,z+1/6; y,x,-z+2/3; x,x-y,-z+5/6; "
       "x-y,-y,-z; -y,-x,-z+1/6; -x,-x+y,-z+1/3; -x+y,y,-z+1/2"},
      {"P -1", 2, "x,y,z"},
      {"P 1", 1, "x,y,z"},
      {"P -6", 1, "x,y,z; -y,x-y,z; -x+y,-x,z; x,y,-z; -y,x-y,-z; -x+y,-x,-z"},
      {"P", 1, "x,y,z; x,-y,z"},
      {"P 21/c/a", 2, "x,y,z; -x+1/2,y+1/2,-z"},
      {"P 2 2 2 2", 1, "x,y,z; x,-y,-z; -x,y,-z; -x,-y,z"},
  };
  for (const Case& c : cases) {
    int centro = -1;
    std::string got = hm_texts(c.symbol, &centro);
    // Only as many characters are compared as the table gives, so a long group can be pinned by
    // its first few operators.
    EXPECT_EQ(got.substr(0, std::string(c.ops).size()), c.ops) << c.symbol << " -> " << got;
    EXPECT_EQ(centro, c.centro) << c.symbol;
  }
  // Operators 13 of the cubic second halves and the screw arrangement of operator 2.
  struct Pick {
    const char* symbol;
    int k;
    const char* op;
  };
  const Pick picks[] = {{"F d -3 m", 13, "y,x,z"},
                        {"F d -3 m", 2, "x,-y+1/4,-z+1/4"},
                        {"I a -3 d", 2, "x+1/2,-y+1/2,-z"},
                        {"I a -3 d", 13, "y+1/4,x+1/4,z+1/4"},
                        {"P 43 3 2", 2, "x+1/2,-y+1/2,-z"},
                        {"P 43 3 2", 13, "y+1/4,x+3/4,-z+3/4"}};
  for (const Pick& p : picks) {
    // The added separator closes the last operator as well, so the search for the end of an
    // operator works for every position in the list.
    std::string all = hm_texts(p.symbol) + "; ";
    size_t pos = 0;
    // Skips k - 1 separators of two characters each. In "x,y,z; -x,y,z; " operator 2 starts at 5 +
    // 2 = 7 and the next separator is at 13, so six characters are cut out. The list must hold at
    // least k operators.
    for (int k = 1; k < p.k; ++k) pos = all.find("; ", pos) + 2;
    EXPECT_EQ(all.substr(pos, all.find("; ", pos) - pos), p.op) << p.symbol << " op " << p.k;
  }
}

// The messages are part of the contract, down to the leading blank and the carriage return inside
// the two longer ones. The symbol needs a blank after the lattice letter here: P21/c is refused by
// this routine.
TEST(HMSymbolOperators, SymbolChecks) {
  struct Case {
    const char* symbol;
    std::string message;
  };
  const Case cases[] = {
      {"P 5", " The fivefold axis is not allowed"},
      {"P 2 e 2", " The symbol: E is not allowed"},
      {"P 22", " The symbol: 2 has been repeated within the same symmetry direction"},
      {"P 23", " Screw axis: 2 3 not allowed"},
      {"X 2", " Wrong space-group symbol: X 2"},
      {"P 4/n b m:2", " The symbol: : is not allowed"},
      {"P21/c", " Wrong space-group symbol: P21/c"},
      {"", " Wrong space-group symbol: "},
      {"P 2m", std::string(" A rotation axis cannot be immediately followed by a plane") + '\r' +
                   " within the same symmetry direction"},
      {"P m2", std::string(" A mirror plane cannot be immediately followed by a rotation axis") + '\r' +
                   " within the same symmetry direction"},
      {"P 2/m/n", " There is more than one plane within the same symmetry direction"},
  };
  for (const Case& c : cases) {
    hm_texts(c.symbol);
    EXPECT_TRUE(Symmetry_Error) << c.symbol;
    // Only trailing blanks are dropped, on both sides, so the leading blank of a message is still
    // compared.
    EXPECT_EQ(Symmetry_Error_Message.trimmed(), vx::rt::trim(c.message)) << c.symbol;
  }
  int n = 0;
  // Written apart, 6 and 3 are two symmetry directions and not a screw axis, so the symbol is
  // accepted; "P 23" above, written together, is refused as a screw axis.
  hm_texts("P 6 3", nullptr, &n);
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(Is_Digit_Text("7"));
  // The text is not tested digit by digit: 789 passes, while 79 is refused although both of its
  // characters are digits.
  EXPECT_TRUE(Is_Digit_Text("789"));
  EXPECT_FALSE(Is_Digit_Text("79"));
  // Plane letters are expected in capitals, so a caller must convert the symbol first; the axis
  // letters below are accepted in lower case.
  EXPECT_TRUE(Is_Plane_Letter("M "));
  EXPECT_FALSE(Is_Plane_Letter("m"));
  EXPECT_TRUE(Is_Axis_Letter("y"));
  EXPECT_TRUE(Is_Rotation_Digit("6"));
  EXPECT_FALSE(Is_Rotation_Digit("7"));
}

// Full symbols are not Hall symbols: each builds its own group, the one of its short symbol.
TEST(SetSpaceGroup, FullSymbolsBuildTheirOwnGroups) {
  // Both symbols are built and their operators compared, so the short symbol serves as the
  // reference and no operators need to be written out.
  struct Case {
    const char* full;
    const char* short_symbol;
  };
  const Case cases[] = {{"P 2/m 2/m 2/m", "P m m m"},
                        {"P 4/m 2/m 2/m", "P 4/m m m"},
                        {"P 6/m 2/m 2/m", "P 6/m m m"},
                        {"F 4/m -3 2/m", "F m -3 m"},
                        {"P 21/n 21/m 21/a", "P n m a"}};
  for (const Case& c : cases) {
    Space_Group g, s;
    Set_SpaceGroup(c.full, g);
    EXPECT_FALSE(Symmetry_Error) << c.full << ": " << Symmetry_Error_Message.trimmed();
    Set_SpaceGroup(c.short_symbol, s);
    EXPECT_EQ(ops_of(g), ops_of(s)) << c.full << ": " << texts(g, 48);
    EXPECT_EQ(g.Setting_Text.trimmed(), "IT (Generated from Hermann-Mauguin symbol)") << c.full;
  }
}

// Symbols as spglib and pymatgen write them, and with the double-glide letter e: each is the tables' row of the
// symbol the tables spell, symbol and operators alike; a compact text of no symbol is none.
TEST(SetSpaceGroup, CompactAndDoubleGlideSpellings) {
  // The pairs cover the underscore of a screw axis, missing blanks, an origin choice after a
  // colon, and the letter e, which stands for a pair of glides: Cmce is listed as C m c a and Aem2
  // as A b m 2.
  const std::pair<const char*, const char*> cases[] = {
      {"P-1", "P -1"},          {"P1", "P 1"},          {"P2_1/c", "P 21/c"},     {"Fd-3m", "F d -3 m"},
      {"Fd-3m:1", "F d -3 m:1"}, {"I4_1/amd", "I 41/a m d"}, {"R-3m", "R -3 m"},  {"P3_221", "P 32 2 1"},
      {"P6_3/mmc", "P 63/m m c"}, {"P-31m", "P -3 1 m"}, {"Cmce", "C m c a"},     {"C m c e", "C m c a"},
      {"Aem2", "A b m 2"},      {"Ccce:1", "C c c a:1"},
  };
  for (const auto& [given, table] : cases) {
    Space_Group g, t;
    Set_SpaceGroup(given, g);
    ASSERT_FALSE(Symmetry_Error) << given << ": " << Symmetry_Error_Message.trimmed();
    Set_SpaceGroup(table, t);
    EXPECT_EQ(g.HM_Symbol.trimmed(), t.HM_Symbol.trimmed()) << given;
    EXPECT_EQ(g.Number, t.Number) << given;
    // Without this, two groups that both failed to be identified would agree in number 0 and pass.
    EXPECT_NE(g.Number, 0) << given;
    EXPECT_EQ(ops_of(g), ops_of(t)) << given;
  }
  EXPECT_EQ(Spaced_HM_Symbol("P2_1/c"), "P 21/c");
  // An empty result also comes back for "P 21/c", which is spaced already, so it does not by
  // itself mean that the symbol is bad.
  for (const char* none : {"P 21/c", "2_1", "P7", "P2_", "P-"}) EXPECT_EQ(Spaced_HM_Symbol(none), "") << none;
  Space_Group g;
  Set_SpaceGroup("Q-1", g);
  EXPECT_TRUE(Symmetry_Error);
  // The refusal above was wanted; the shared error state is cleared so that it does not outlast
  // the test.
  Reset_Symmetry_Error();
}

// One record is used for the whole series, so a field that a call leaves over from the previous
// group shows up as a wrong value.
TEST(SetSpaceGroup, RoadsAndRecordFields) {
  Space_Group g;
  Set_SpaceGroup("P 21/c", g);
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.HM_Symbol.trimmed(), "P 21/c");
  EXPECT_EQ(g.Setting_Text.trimmed(), "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.Generator_Count, 1);
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Centrosymmetry_Code, 2);
  EXPECT_EQ(g.Centrosymmetry_Text.trimmed(), "Centric (-1 at origin)");
  EXPECT_EQ(g.Crystal_System.trimmed(), "Monoclinic");

  // A text of digits alone is taken as a group number, and the group is then built through the
  // Hall symbol, as the setting text tells.
  Set_SpaceGroup("62", g);
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Number, 62);
  EXPECT_EQ(g.Setting_Text.trimmed(), "Generated from Hall symbol");

  // The two values lie just outside the range of 1 to 230.
  for (const char* bad : {"231", "0"}) {
    Set_SpaceGroup(bad, g);
    EXPECT_TRUE(Symmetry_Error) << bad;
    EXPECT_EQ(tl(Symmetry_Error_Message), "Number of Space Group out of limits");
  }
  // Two settings of one group that take different roads: the first must be built from its Hall
  // symbol, the second from the Hermann-Mauguin symbol. The setting text is how a caller can tell
  // which road was used.
  Set_SpaceGroup("P N M 21", g);
  EXPECT_EQ(g.Setting_Text.trimmed(), "Generated from Hall symbol");
  Set_SpaceGroup("P M N 21", g);
  EXPECT_EQ(g.Setting_Text.trimmed(), "IT (Generated from Hermann-Mauguin symbol)");

  Set_SpaceGroup("Q 2 2 2", g, "ITC");
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(tl(Symmetry_Error_Message),
            "Problems in SpaceGroup: Q 2 2 2 => the HM symbol or the number is incorrect");
  // The symbol is valid; it is the unknown mode that must be refused.
  Set_SpaceGroup("P 1", g, "XYZ");
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(tl(Symmetry_Error_Message), "Problems in SpaceGroup");

  Set_SpaceGroup("P n n n:1", g);
  EXPECT_FALSE(Symmetry_Error);
  // In this origin choice the inversion is not at the origin, so the code is 0 although the group
  // is centric. Testing for a code other than 1 finds both kinds.
  EXPECT_EQ(g.Centrosymmetry_Code, 0);
  std::string ct = g.Centrosymmetry_Text.trimmed();
  // Pins the layout of the full list: the reduced operators come first, and the one right after
  // them is the inversion that generates the rest.
  EXPECT_EQ(ct, "Centric (-1 not at origin)  Gen(-1):" + g.Operator_Texts(g.Reduced_Operator_Count + 1).trimmed());

  Set_SpaceGroup("P -1", g);
  // The eight inversion centres of the cell, at 0 or 1/2 along each axis. The general position, of
  // multiplicity 2, is not counted among the orbits.
  ASSERT_EQ(g.Wyckoff.Orbit_Count, 8);
  EXPECT_EQ(g.Wyckoff.Orbits(1).Position_Texts(1).trimmed(), "0,0,0");
  for (int o = 1; o <= 8; ++o) {
    EXPECT_EQ(g.Wyckoff.Orbits(o).Position_Count, 1) << o;
    EXPECT_EQ(g.Wyckoff.Orbits(o).Multiplicity, 1) << o;
  }
  Set_SpaceGroup("P 2 2 2", g, "HMS");
  EXPECT_EQ(g.Number, 16);
  Set_SpaceGroup("p 2/m 2/m 2/m", g, "HMS");
  // This spelling is not matched to a group number, which stays 0, and the symbol is kept as
  // typed. The multiplicity, the Laue class and the limits of the asymmetric unit must be filled
  // all the same.
  EXPECT_EQ(g.Number, 0);
  EXPECT_EQ(g.HM_Symbol.trimmed(), "p 2/m 2/m 2/m");
  EXPECT_EQ(g.Multiplicity, 8);
  EXPECT_EQ(g.Laue_Class.trimmed(), "mmm");
  EXPECT_EQ(g.Asymmetric_Unit(1, 2), 1.0f);
}

// Operators given in full (FIX) or as generators (GEN), against hand-checked groups.
// The group is built from the tables as compiled in, whether the caller has released the loadable
// tables or changed their rows; released tables are there again after the call.
TEST(SetSpaceGroup, TablesReleasedOrChangedByTheCaller) {
  // Joins fields that come from both tables into one text, so a single comparison covers them. For
  // -P 2ybc these are number 14, symbol, setting choice, multiplicity 4, four special orbits, and
  // the second position of the first orbit.
  auto built = [](std::string_view hall) {
    Space_Group g;
    Set_SpaceGroup(hall, g, "HAL");
    EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
    return std::to_string(g.Number) + " " + g.HM_Symbol.trimmed() + " " + g.Setting_Choice.trimmed() + " " +
           std::to_string(g.Multiplicity) + " " + std::to_string(g.Wyckoff.Orbit_Count) + " " +
           g.Wyckoff.Orbits(1).Position_Texts(2).trimmed();
  };
  const std::string expected = "14 P 1 21/c 1 b1 4 4 0,1/2,1/2";
  // The tables are whole again after the case, whatever it stopped at.
  struct Reload {
    ~Reload() {
      ORVL_Symmetry_Tables::Load_Setting_Table();
      ORVL_Symmetry_Tables::Load_Wyckoff_Table();
    }
  } reload;
  ORVL_Symmetry_Tables::Release_Setting_Table();
  ORVL_Symmetry_Tables::Release_Wyckoff_Table();
  EXPECT_EQ(built("-P 2ybc"), expected);
  // The construction has to bring the released tables back itself; the lines below index into
  // them, so the test cannot go on without them.
  ASSERT_TRUE(Setting_Table.allocated());
  ASSERT_TRUE(ORVL_Symmetry_Tables::Wyckoff_Table.allocated());
  const int row = ORVL_Symmetry_Tables::Reference_Row_Of_Upper_Hall("-P 2YBC");
  ASSERT_GT(row, 0);
  const int wyckoff = ORVL_Symmetry_Tables::Reference_Wyckoff_Row_Of_Setting("P 1 21/C 1", "-P 2ybc");
  ASSERT_GT(wyckoff, 0);
  // The values are recognisable on purpose: had the construction read the loaded tables and not
  // the compiled ones, the text would hold "spoiled", 99 or positions at 1/3.
  Setting_Table(row).HM_Symbol = "spoiled";
  Setting_Table(row).IT_Number = 99;
  ORVL_Symmetry_Tables::Wyckoff_Table(wyckoff).Orbit_Texts(1) = "1/3,1/3,1/3";
  EXPECT_EQ(built("-P 2ybc"), expected);
}

// The indexed lookups find the rows that searches from the top of the tables find.
TEST(SymmetryTablesIndex, LookupsAgreeWithSearchesOfTheTables) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  const auto& w = ORVL_Symmetry_Tables::Wyckoff_Table;
  for (int d = 1; d <= Setting_Table.size(); ++d) {
    const auto& e = Setting_Table(d);
    int hm = 0, hall = 0, number = 0, origin_two = 0;
    // The search runs from the last row to the first and overwrites its findings, so what remains
    // is the topmost match, the row the indexed lookups must return.
    for (int k = Setting_Table.size(); k >= 1; --k) {
      if (vx::rt::same(Setting_Table(k).HM_Symbol.view(), e.HM_Symbol.view())) hm = k;
      const std::string k_hall = vx::rt::upper(Setting_Table(k).Hall_Symbol.view());
      if (vx::rt::same(k_hall, vx::rt::upper(e.Hall_Symbol.view()))) hall = k;
      if (Setting_Table(k).IT_Number == e.IT_Number) {
        number = k;
        if (vx::rt::same(Setting_Table(k).Setting_Code.view(), "2")) origin_two = k;
      }
    }
    const std::string what = "row " + std::to_string(d) + " " + e.HM_Symbol.trimmed();
    // The added blanks check that the index treats a padded symbol like the bare one.
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_HM(e.HM_Symbol.trimmed() + "   "), hm) << what;
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_Upper_Hall(vx::rt::upper(e.Hall_Symbol.view())), hall) << what;
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_Number(e.IT_Number, false), number) << what;
    // With true the setting of code "2" is preferred, but a group without one must still give its
    // first row and not 0.
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_Number(e.IT_Number, true), origin_two > 0 ? origin_two : number)
        << what;
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Wyckoff_Row_Of_Setting(e.HM_Symbol.view(), e.Hall_Symbol.trimmed()),
              ORVL_Symmetry_Tables::Find_Wyckoff_Row_Of_Setting(e.HM_Symbol.view(), e.Hall_Symbol.trimmed()))
        << what;
  }
  for (int i = 1; i <= w.size(); ++i)
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Wyckoff_Row(w(i).Group_Symbol.view()),
              ORVL_Symmetry_Tables::Find_Wyckoff_Row(w(i).Group_Symbol.view()))
        << w(i).Group_Symbol.trimmed();
  // Near misses: a symbol with something added, one that differs in case, and one with an unknown
  // lattice letter must give 0 and not the closest row.
  struct Miss {
    const char* symbol;
  } misses[] = {{""}, {"P 1 21/C 1 X"}, {"p 1 21/c 1"}, {"Q 1"}};
  for (const Miss& m : misses) {
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_HM(m.symbol), 0) << m.symbol;
    EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Wyckoff_Row_Of_Setting(m.symbol, ""), 0) << m.symbol;
  }
  EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_Number(0, false), 0);
  EXPECT_EQ(ORVL_Symmetry_Tables::Reference_Row_Of_Number(231, true), 0);
}

// With FIX the list is taken as the complete group, while with GEN it is multiplied out until
// closed. Both need the list and its length, and the last lines check the message when either is
// left out.
TEST(SetSpaceGroup, FixedListsAndGenerators) {
  std::vector<std::string> four{"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"};
  Space_Group g;
  Set_SpaceGroup(" ", g, &four, 4, "FIX");
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  EXPECT_EQ(g.Multiplicity, 4);
  // The list is kept as given: the C translation is not split off, so all four operators count as
  // reduced. Generator_Count is 3 because the identity is left out.
  EXPECT_EQ(g.Reduced_Operator_Count, 4);
  EXPECT_EQ(g.Generator_Count, 3);
  EXPECT_EQ(g.HM_Symbol.trimmed(), "unknown");
  EXPECT_EQ(g.Setting_Choice.trimmed(), "Fixed");

  // C 2/m listed in International Tables' order: the last inversion has a centring translation.
  std::vector<std::string> c2m{"x,y,z",         "-x,y,-z",         "-x,-y,-z",         "x,-y,z",
                               "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"};
  Set_SpaceGroup("C", g, &c2m, 8, "FIX");
  EXPECT_FALSE(Symmetry_Error);
  EXPECT_EQ(g.Centrosymmetry_Code, 2);
  EXPECT_EQ(g.Lattice_Letter.trimmed(), "Z");
  Set_SpaceGroup(" ", g, &c2m, 8, "FIX");
  EXPECT_EQ(g.Centrosymmetry_Code, 2);
  std::vector<std::string> shifted{"x,y,z", "-x+1/2,-y,-z"};
  Set_SpaceGroup(" ", g, &shifted, 2, "FIX");
  EXPECT_EQ(g.Centrosymmetry_Code, 0);
  // The inversion -x+1/2 leaves the point with x = 1/2 - x in place, which is x = 1/4: half of the
  // translation.
  EXPECT_NEAR(g.Inversion_Centre(1), 0.25f, 1e-6f);

  struct Gen {
    std::vector<std::string> gens;
    const char* same_as;  // symbol of the group they generate, in the same setting
  };
  // The generators are enough but not complete. The last case has a single one: y,-x+y,-z is the
  // inversion combined with a three-fold rotation, and its third power is the inversion, so it
  // yields all 6 operators of P -3.
  const Gen cases[] = {
      {{"-x,-y,z", "-x,-y,-z"}, "P 1 1 2/m"},
      {{"-x,y+1/2,-z+1/2", "-x,-y,-z"}, "P 21/c"},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, "C 1 1 2"},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2", "-x,-y,z", "-x,y,-z", "-x,-y,-z"}, "F m m m"},
      {{"-x,y,z", "x,-y,z", "x,y,-z"}, "P m m m"},
      {{"-y,x,z", "-x,y,z", "-x,-y,-z"}, "P 4/m m m"},
      {{"-y,x-y,z", "-y,-x,-z"}, "P 3 1 2"},
      {{"x-y,x,z+1/2", "y,x,-z"}, "P 63 2 2"},
      {{"z,x,y", "-x,-y,z", "-x,y,-z", "y,x,z", "-x,-y,-z"}, "P m -3 m"},
      {{"-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "-x,-y,-z"}, "P b c a"},
      {{"-y,x,z", "x+1/2,y+1/2,z+1/2"}, "I 4"},
      {{"y,-x+y,-z"}, "P -3"},
  };
  for (const Gen& c : cases) {
    Space_Group gen, ref;
    Set_SpaceGroup("", gen, &c.gens, static_cast<int>(c.gens.size()), "GEN");
    EXPECT_FALSE(Symmetry_Error) << c.same_as << ": " << Symmetry_Error_Message.trimmed();
    Set_SpaceGroup(c.same_as, ref, "HMS");
    EXPECT_EQ(ops_of(gen), ops_of(ref)) << c.same_as << ": " << texts(gen, 48);
    // The numbers agree only if the Hall symbol derived from the generated operators was
    // identified, so this checks more than the operators.
    EXPECT_EQ(gen.Number, ref.Number) << c.same_as << " hall '" << gen.Hall_Symbol.trimmed() << "'";
    EXPECT_FALSE(gen.Generalized_Hall_Symbol.blank()) << c.same_as;
  }
  // 0.2 is 2.4 twelfths, which is not on the grid of translations and must be refused instead of
  // rounded.
  std::vector<std::string> off_grid{"-x,-y,z+0.2"};
  Set_SpaceGroup("", g, &off_grid, 1, "GEN");
  EXPECT_TRUE(Symmetry_Error);
  Set_SpaceGroup("", g, &four, std::nullopt, "GEN");
  EXPECT_EQ(tl(Symmetry_Error_Message), "Generators should be provided in GEN calling Set_SpaceGroup");
  Set_SpaceGroup("", g, nullptr, 4, "FIX");
  EXPECT_EQ(tl(Symmetry_Error_Message), "Generators should be provided if FIX option is Used");
}

// Generators that no lattice group has are refused with a message before the closure could
// overflow the integers: a rotation that is no lattice symmetry, a translation beyond what single
// precision holds in twelfths, and rotations whose products grow without end.
TEST(SetSpaceGroup, GeneratorsOfNoLatticeGroupAreRefused) {
  const std::string nines(40, '9');  // read as an infinite translation
  struct Case {
    std::vector<std::string> gens;
    std::string message;
  };
  // The first entry is y - 4y = -3y, with determinant -3. The last three pass the determinant test
  // and still have no finite group: the powers of x+y,x,z hold the Fibonacci numbers 1, 1, 2, 3,
  // 5. In the final pair each operator is its own inverse, and only their product grows without
  // end.
  const Case cases[] = {
      {{"x,y-4y,z"}, "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {{"x,y,z+1/12345678901"}, " The above operator is wrong: x,y,z+1/12345678901"},
      {{"-x,-y,z+2000000000"}, " Generator translation out of range: operator 1"},
      {{"-x,-y,-z+3000000000"}, " Generator translation out of range: operator 1"},
      {{"-x,-y,z", "x+1/2,y,z+1000000000"}, " Generator translation out of range: operator 2"},
      {{"-x,-y,z", "x,y,-z+" + nines}, " Generator translation out of range: operator 2"},
      // The powers of x+y,x,z grow slowly and fill the table first; those below overflow first.
      {{"x+y,x,z"}, " Dimension of Table exceeded (II):    25"},
      {{"9x+y,x,z"}, " Dimension of Table exceeded (II):    25"},
      {{"y,x,z", "-x,9x+y,z"}, " Dimension of Table exceeded (II):    25"},
  };
  for (const Case& c : cases) {
    Space_Group g;
    Set_SpaceGroup("", g, &c.gens, static_cast<int>(c.gens.size()), "GEN");
    const std::string label = c.gens.back();
    EXPECT_TRUE(Symmetry_Error) << label;
    EXPECT_EQ(Symmetry_Error_Message.trimmed(), c.message) << label;
    // A refused list must leave no partial group behind that a caller could take for a valid one.
    EXPECT_EQ(g.Multiplicity, 0) << label;
  }
}

TEST(ReducedOperatorsFromGenerators, LatticeAndCentrosymmetry) {
  struct Case {
    std::vector<std::string> gens;
    const char* letter;
    int centro;
    int count;
  };
  // The translations follow from products. -x,-y,z followed by -x+1/2,-y+1/2,z is the pure
  // translation (1/2,1/2,0), hence C with 2 reduced operators. The three mirrors multiply to the
  // inversion, so m m m has code 2 and 4 reduced operators.
  const Case cases[] = {
      {{"x,y,z"}, "P", 1, 1},
      {{"-x,-y,-z"}, "P", 2, 1},
      {{"-x+1/2,-y,-z"}, "P", 0, 1},
      {{"-x,-y,z", "x+1/2,y+1/2,z"}, "C", 1, 2},
      {{"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"}, "F", 1, 1},
      {{"-x,-y,z", "-x+1/2,-y+1/2,z"}, "C", 1, 2},
      {{"-x,-y,z", "x,y,-z"}, "P", 2, 2},
      // The square of the four-fold screw-less two-fold is the translation (0,0,1/2).
      {{"-x,-y,z+1/4", "x,y,-z+1/4"}, "Z", 0, 2},
      {{"x,y,z+1/2"}, "Z", 1, 1},
      {{"x+1/2,y+1/2,z+1"}, "C", 1, 1},
      {{"x+1/2,y+1/2,z+1/2", "x,y+1/2,z+1/2"}, "Z", 1, 1},
      {{"y,-x+y,-z"}, "P", 2, 3},
      {{"-x,y,z", "x,-y,z", "x,y,-z"}, "P", 2, 4},
      {{"x+1,y,z", "-x,-y,z"}, "P", 1, 2},
  };
  for (const Case& c : cases) {
    // n goes in as the number of generators and comes back as the number of reduced operators, so
    // it has to be set anew for each case.
    int sys = 0, centro = 0, lat = 0, n = static_cast<int>(c.gens.size()), ng = 0;
    Arr3<int> R(3, 3, 384);
    Mat<float> T(3, 384);
    for (int k = 1; k <= n; ++k) {
      M3<int> r{};
      V3<float> t{};
      Read_Operator_Text(c.gens[static_cast<size_t>(k - 1)], 1, r, t);
      for (int i = 1; i <= 3; ++i) {
        T(i, k) = t(i);
        // The operator number is the last index of R and T, with the rotation or translation of
        // one operator in the leading ones.
        for (int j = 1; j <= 3; ++j) R(i, j, k) = r(i, j);
      }
    }
    Text<2> ls;
    V3<float> centre{};
    Text<20> letter;
    Reduced_Operators_From_Generators(sys, centro, lat, n, R, T, ls, centre, ng, letter);
    std::string label = c.gens[0] + (c.gens.size() > 1 ? " + " + c.gens[1] : "");
    EXPECT_FALSE(Symmetry_Error) << label << ": " << Symmetry_Error_Message.trimmed();
    EXPECT_EQ(letter.trimmed(), c.letter) << label;
    EXPECT_EQ(centro, c.centro) << label;
    EXPECT_EQ(n, c.count) << label;
  }
}

TEST(ReducedOperatorsFromGenerators, ImpliedTranslationsAreKept) {
  // I with A implies (1/2,0,0): the lattice is the completed set, not I.
  int sys = 0, centro = 0, lat = 0, n = 2, ng = 0;
  Arr3<int> R(3, 3, 384);
  Mat<float> T(3, 384);
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 3; ++i) R(i, i, k) = 1;
  T(1, 1) = T(2, 1) = T(3, 1) = 0.5f;
  T(2, 2) = T(3, 2) = 0.5f;
  Text<2> ls;
  V3<float> centre{};
  Text<20> letter;
  Reduced_Operators_From_Generators(sys, centro, lat, n, R, T, ls, centre, ng, letter);
  EXPECT_EQ(lat, 8);
  EXPECT_EQ(Current_Lattice_Letter.trimmed(), "Z");
  // The count includes the zero translation: 0, I, A and their difference (1/2,0,0) make four.
  EXPECT_EQ(Current_Centring_Count, 4);
  // A translation off the twelfths grid is refused, not rounded.
  n = 1;
  // The first call worked in these arrays and changed n, so count, rotations and translations must
  // be reset before they can serve as input again.
  R.fill(0);
  T.fill(0.0f);
  R(1, 1, 1) = -1; R(2, 2, 1) = -1; R(3, 3, 1) = 1;
  T(3, 1) = 0.2f;
  Reduced_Operators_From_Generators(sys, centro, lat, n, R, T, ls, centre, ng, letter);
  EXPECT_TRUE(Symmetry_Error);
}

// The vectors are completed to a closed set before the letter is chosen, and n returns the number
// of vectors without the zero one. (1/2,1/2,0) and (1/2,0,1/2) add up to (0,1/2,1/2), which gives
// F and 3; a vector given twice counts once.
TEST(LatticeLetterFromCentrings, Decisions) {
  struct Case {
    std::vector<V3<float>> v;
    const char* letter;
    int count;
  };
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  const Case cases[] = {
      {{}, "P", 0},
      {{{h, h, h}, {h, h, h}}, "I", 1},
      {{{0.0f, h, h}}, "A", 1},
      {{{h, 0.0f, h}}, "B", 1},
      {{{h, h, 0.0f}}, "C", 1},
      {{{t1, t2, t2}}, "R", 2},
      {{{h, h, 0.0f}, {h, 0.0f, h}}, "F", 3},
      {{{0.0f, 0.0f, h}}, "Z", 1},
      {{{1.0f, h, h}}, "Z", 2},
      {{{0.0f, 0.0f, 0.0001f}}, "Z", 0},
      {{{h, h, h}, {0.0f, h, h}}, "Z", 3},
  };
  for (const Case& c : cases) {
    // The array is far wider than the input because the completed vectors are written back into
    // it.
    Mat<float> m(3, 192, 0.0f);
    int n = static_cast<int>(c.v.size());
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= 3; ++i) m(i, k) = c.v[static_cast<size_t>(k - 1)](i);
    Text<1> l;
    Lattice_Letter_From_Centrings(n, m, l);
    EXPECT_EQ(l.trimmed(), c.letter) << c.v.size() << " " << c.letter;
    EXPECT_EQ(n, c.count) << c.letter;
  }
}

TEST(HallSymbolOperators, SymbolsAndFailures) {
  struct Case {
    const char* hall;
    int centro;
    int count;
    const char* ops;
    const char* lattice_symbol;
  };
  // The trailing triple in parentheses moves the origin in twelfths. The lattice symbol joins a
  // letter for the crystal system with the centring, such as tI for a tetragonal body-centred
  // cell. The inversion may come from a leading minus or from a separate -1, and both give code 2
  // when it lies at the origin.
  const Case cases[] = {
      {"P 1", 1, 1, "x,y,z", "aP"},
      {"-P 1", 2, 1, "x,y,z", "aP"},
      {"P -1", 2, 1, "x,y,z", "aP"},
      {"-I 4bd 2", 2, 8, "x,y,z; -y+1/4,x+3/4,z+1/4; x,-y,-z; -x+1/2,-y,z+1/2", "tI"},
      {"P 61 2 (0 0 -1)", 1, 12, "x,y,z; x-y,x,z+1/6; -y,-x,-z+5/6; -y,x-y,z+1/3", "hP"},
      {"P 31 2c (0 0 1)", 1, 6, "x,y,z; -y,x-y,z+1/3; -y,-x,-z+2/3", "hP"},
      {"P 4ab 2ab -1ab", 0, 8, "x,y,z; -y+1/2,x+1/2,z", "tP"},
      {"P 2 2 -1", 2, 4, "x,y,z; -x,-y,z; x,-y,-z; -x,y,-z", "oP"},
      {"R 3 -2\"c", 1, 6, "x,y,z", "hR"},
      {"-F 4vw 2vw 3", 2, 24, "x,y,z", "cF"},
      {"-p 2yc", 2, 2, "x,y,z; -x,y,-z+1/2", "mP"},
  };
  for (const Case& c : cases) {
    int sys = 0, centro = 0, lat = 0, n = 0, ng = 0;
    Arr3<int> R(3, 3, 384);
    Mat<float> T(3, 384);
    Text<2> ls;
    V3<float> centre{};
    Hall_Symbol_Operators(sys, centro, lat, n, R, T, ls, centre, ng, c.hall);
    EXPECT_FALSE(Symmetry_Error) << c.hall << ": " << Symmetry_Error_Message.trimmed();
    EXPECT_EQ(centro, c.centro) << c.hall;
    EXPECT_EQ(n, c.count) << c.hall;
    EXPECT_EQ(ls.trimmed(), c.lattice_symbol) << c.hall;
    std::string s;
    for (int k = 1; k <= n; ++k) {
      M3<int> r{};
      V3<float> t{T(1, k), T(2, k), T(3, k)};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) r(i, j) = R(i, j, k);
      Text<50> tx;
      Operator_Text(r, t, tx);
      s += (k > 1 ? "; " : "") + tx.trimmed();
    }
    EXPECT_EQ(s.substr(0, std::string(c.ops).size()), c.ops) << c.hall << " -> " << s;
    // The letters ab give the inversion the translation (1/2,1/2,0). Its centre is half of that,
    // (1/4,1/4,0), and the code is therefore 0.
    if (std::string(c.hall) == "P 4ab 2ab -1ab") {
      EXPECT_NEAR(centre(1), 0.25f, 1e-6f);
      EXPECT_NEAR(centre(2), 0.25f, 1e-6f);
    }
  }
  struct Bad {
    const char* hall;
    const char* message;  // nullptr: any message
  };
  const Bad bad[] = {{"Q 2", " IBRAVL is Equal Zero"}, {"P 7", nullptr}, {"P 21", nullptr}, {"P 2\"", nullptr},
                     {"P 4 3", " Dimension of Table exceeded (II)"}, {"P 2/m", nullptr}};
  for (const Bad& b : bad) {
    int sys = 0, centro = 0, lat = 0, n = 0, ng = 0;
    Arr3<int> R(3, 3, 384);
    Mat<float> T(3, 384);
    Text<2> ls;
    V3<float> centre{};
    Hall_Symbol_Operators(sys, centro, lat, n, R, T, ls, centre, ng, b.hall);
    EXPECT_TRUE(Symmetry_Error) << b.hall;
    // Where the exact wording is not pinned, there must at least be a message, so that a failure
    // is never reported without a reason.
    if (b.message) EXPECT_EQ(Symmetry_Error_Message.trimmed(), vx::rt::trim(b.message)) << b.hall;
    else EXPECT_FALSE(Symmetry_Error_Message.blank()) << b.hall;
  }
}

// A change of basis moves the whole group, the inversion of a leading "-" included.
TEST(HallSymbolOperators, ShiftMovesTheInversion) {
  Space_Group shifted, reference;
  Set_SpaceGroup("-P 2 2 (1 0 0)", shifted, "HAL");
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  EXPECT_EQ(shifted.Centrosymmetry_Code, 0);
  EXPECT_NEAR(shifted.Inversion_Centre(1), 1.0f / 12.0f, 1e-6f);
  // The same group written with the origin shift as translations: -1 at (1/12,0,0), 2-folds through it.
  std::vector<std::string> gens{"-x+1/6,-y,z", "x,-y,-z", "-x+1/6,-y,-z"};
  // A shift of 1/12 along x turns -x into -x + 2/12 = -x + 1/6, while operators that keep x are
  // unchanged. That is why the two-fold axis along x has no translation in this list.
  Set_SpaceGroup("", reference, &gens, 3, "GEN");
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  EXPECT_EQ(ops_of(shifted), ops_of(reference));
}

TEST(HallSymbolFromOperators, DerivedSymbols) {
  struct Case {
    const char* symbol;  // built from this Hermann-Mauguin symbol
    const char* hall;
  };
  const Case cases[] = {{"P 21/c", "-P 2ybc"}, {"P 4/m m m", "-P 4 2"}, {"P 6/m m m", "-P 6 2"},
                        {"P 1", "P 1"},        {"P -1", "-P 1"},      {"P 21 21 21", "P 2ac 2ab"}};
  for (const Case& c : cases) {
    Space_Group g;
    Set_SpaceGroup(c.symbol, g);
    // The symbol stored by the construction is removed, so the expected one has to be derived from
    // the operators.
    g.Hall_Symbol = "";
    Text<20> out;
    Hall_Symbol_From_Operators(g, out);
    EXPECT_EQ(tl(g.Hall_Symbol), c.hall) << c.symbol;
    // The result is delivered twice, in the record and in the caller's text, and the two must
    // agree.
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(out.view())), c.hall) << c.symbol;
  }
}

TEST(GeneralizedHallSymbol, LatticePartAndElements) {
  struct Case {
    std::vector<std::string> texts;
    const char* starts;
    const char* ends;
  };
  // A translation is absorbed into the lattice letter and an inversion at the origin into the
  // leading minus, so neither appears as an element. An inversion elsewhere is written out with
  // its centre, half of its translation: -x+1/2 gives (1/4,0,0).
  const Case cases[] = {
      {{}, "P", "P"},
      {{"-x,-y,-z", "x+1/2,y+1/2,z"}, "-C", "-C"},
      {{"-x+1/2,-y,-z", "-x,y,-z"}, "P ", "-1(1/4,0,0)"},
      {{"-C", "-x,-y,-z"}, "-P", "-P"},
      {{"X,Y,-Z"}, "P ", ""},
  };
  for (const Case& c : cases) {
    Text<90> s;
    Generalized_Hall_Symbol_From_Generators(c.texts, static_cast<int>(c.texts.size()), s);
    std::string t = s.trimmed();
    EXPECT_EQ(t.substr(0, std::string(c.starts).size()), c.starts) << t;
    std::string e = c.ends;
    // The length is tested first because the subtraction is unsigned and would wrap round for a
    // result shorter than the expected ending.
    EXPECT_TRUE(t.size() >= e.size() && t.substr(t.size() - e.size()) == e) << t;
  }
}

// The Wyckoff block of every setting: the orbit sizes of International Tables.
TEST(SetSpaceGroup, WyckoffMultiplicitiesOfEverySetting) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  int checked = 0;
  for (int d = 1; d <= Setting_Table.size(); ++d) {
    Space_Group g;
    Set_SpaceGroup(Setting_Table(d).Hall_Symbol.trimmed(), g, "HAL");
    ASSERT_FALSE(Symmetry_Error) << d;
    int row = ORVL_Symmetry_Tables::Find_Wyckoff_Row_Of_Setting(g.HM_Symbol.view(), g.Hall_Symbol.trimmed());
    // Not every setting has a row in the Wyckoff table; those without one are passed over, and the
    // count at the end makes sure that the sweep did not skip nearly everything.
    if (row <= 0) continue;
    std::string key = ORVL_Symmetry_Tables::Wyckoff_Table(row).Group_Symbol.trimmed();
    const auto& m = symtest::fixture().multiplicity.at(key);
    // The number of orbits must agree before the loop, which uses it to index the reference list.
    ASSERT_EQ(g.Wyckoff.Orbit_Count, static_cast<int>(m.size())) << d << " " << key;
    for (int o = 1; o <= g.Wyckoff.Orbit_Count; ++o)
      EXPECT_EQ(g.Wyckoff.Orbits(o).Multiplicity, m[static_cast<size_t>(o - 1)]) << d << " " << key << " orbit " << o;
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

// The images of an orbit's position are told apart by their exact values where the tolerance of the fractions
// is fine enough (up to 5e-4) and by their texts beyond it. A tolerance of 6e-4 writes the same texts for the
// fractions of the tables (twenty-fourths, 0.0018 apart at the least), so every setting's orbits, positions and
// operator texts must be the same bytes both ways; one record takes every group in turn, so that what one
// group leaves behind in it shows too.
TEST(SetSpaceGroup, WyckoffOrbitsTheSameByValuesAndByTexts) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  Space_Group by_values, by_texts;
  int orbits = 0;
  for (int d = 1; d <= Setting_Table.size(); ++d) {
    const std::string hall = Setting_Table(d).Hall_Symbol.trimmed();
    Set_SpaceGroup(hall, by_values, "HAL");
    ASSERT_FALSE(Symmetry_Error) << hall;
    // The tolerance is global and so affects every later call. It is put back straight after the
    // construction and before the next assertion, because a failing ASSERT leaves the test at once
    // and would carry the coarse tolerance into other tests.
    orvl_math_general::set_epsg(6.0e-4f);
    Set_SpaceGroup(hall, by_texts, "HAL");
    orvl_math_general::set_epsg_default();
    ASSERT_FALSE(Symmetry_Error) << hall;
    ASSERT_EQ(by_values.Multiplicity, by_texts.Multiplicity) << hall;
    for (int k = 1; k <= by_values.Multiplicity; ++k)
      EXPECT_EQ(by_values.Operator_Texts(k).str(), by_texts.Operator_Texts(k).str()) << hall << " operator " << k;
    EXPECT_EQ(by_values.Wyckoff.Orbit_Count, by_texts.Wyckoff.Orbit_Count) << hall;
    // All 26 places are compared and not only those in use, so that positions left over from a
    // larger group processed before are noticed.
    for (int o = 1; o <= 26; ++o) {
      const Wyckoff_Orbit& a = by_values.Wyckoff.Orbits(o);
      const Wyckoff_Orbit& b = by_texts.Wyckoff.Orbits(o);
      EXPECT_EQ(a.Multiplicity, b.Multiplicity) << hall << " orbit " << o;
      EXPECT_EQ(a.Position_Count, b.Position_Count) << hall << " orbit " << o;
      // Compares the raw bytes, so characters left in the unused part of a text count as a
      // difference even where the visible text is the same.
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << hall << " orbit " << o;
    }
    orbits += by_values.Wyckoff.Orbit_Count;
  }
  EXPECT_GT(orbits, 2000);
}

TEST(LatticeTypeOfOperators, LettersAndInversions) {
  struct Case {
    std::vector<std::string> ops;
    std::optional<std::string> given;
    const char* letter;
    int centro;
    float centre_x;
  };
  // An inversion at the origin wins over a shifted one whichever comes first, giving code 2 and
  // centre 0. If only the shifted one is there, the code is 0 and the centre 1/4. A given letter
  // is not simply believed: C without a centring vector still comes out as P.
  const Case cases[] = {
      {{"x,y,z", "x+1/2,y+1/2,z"}, "Z", "Z", 1, 0.0f},
      {{"x,y,z", "x+1/2,y+1/2,z"}, std::nullopt, "C", 1, 0.0f},
      {{"x,y+1/2,z+1/2", "x+1/2,y+1/2,z"}, std::nullopt, "F", 1, 0.0f},
      {{"x+1/4,y+1/4,z+1/4"}, std::nullopt, "Z", 1, 0.0f},
      {{"x+1/2,y+1/2,z+1/2", "x+2/3,y+1/3,z+1/3"}, std::nullopt, "R", 1, 0.0f},
      {{"x,y,z"}, "C", "P", 1, 0.0f},
      {{"-x,-y,-z", "-x+1/2,-y,-z"}, std::nullopt, "P", 2, 0.0f},
      {{"-x+1/2,-y,-z", "-x,-y,-z"}, std::nullopt, "P", 2, 0.0f},
      {{"-x+1/2,-y,-z"}, std::nullopt, "P", 0, 0.25f},
      {{"x,y,z", "x+1,y,z"}, std::nullopt, "Z", 1, 0.0f},
  };
  for (const Case& c : cases) {
    int n = static_cast<int>(c.ops.size());
    Arr3<int> R(3, 3, 384);
    Mat<float> T(3, 384);
    for (int k = 1; k <= n; ++k) {
      M3<int> r{};
      V3<float> t{};
      Read_Operator_Text(c.ops[static_cast<size_t>(k - 1)], 1, r, t);
      for (int i = 1; i <= 3; ++i) {
        T(i, k) = t(i);
        for (int j = 1; j <= 3; ++j) R(i, j, k) = r(i, j);
      }
    }
    int sys = 0, centro = 0, lat = 0;
    Text<2> ls;
    V3<float> centre{};
    Text<1> letter;
    // The given letter is an optional trailing argument, so the call without it has to be written
    // separately.
    if (c.given)
      Lattice_Type_Of_Operators(sys, centro, lat, n, R, T, ls, centre, letter, *c.given);
    else
      Lattice_Type_Of_Operators(sys, centro, lat, n, R, T, ls, centre, letter);
    std::string label = c.ops[0] + (n > 1 ? " + " + c.ops[1] : "");
    EXPECT_EQ(letter.trimmed(), c.letter) << label;
    EXPECT_EQ(centro, c.centro) << label;
    EXPECT_NEAR(centre(1), c.centre_x, 1e-6f) << label;
  }
}

TEST(CheckHMSymbol, TableOfDirections) {
  struct Case {
    const char* d1;
    const char* d2;
    const char* d3;
    const char* message;  // empty: accepted
  };
  // Each direction must be written with four characters, padded with blanks, because the loop
  // below reads exactly four from each string.
  const Case cases[] = {{"21/c", "    ", "    ", ""},
                        {"2/m ", "2/m ", "2/m ", ""},
                        {"65  ", "2   ", "2   ", ""},
                        {"5   ", "    ", "    ", " The fivefold axis is not allowed"},
                        {"2   ", "e   ", "    ", " The symbol: E is not allowed"},
                        {"mn  ", "    ", "    ", " There is more than one plane within the same symmetry direction"},
                        {"34  ", "    ", "    ", " Screw axis: 3 4 not allowed"}};
  for (const Case& c : cases) {
    HM_Direction_Table t{};
    const char* d[3] = {c.d1, c.d2, c.d3};
    for (int i = 1; i <= 3; ++i)
      for (int p = 1; p <= 4; ++p) t(i, p) = d[i - 1][p - 1];
    Check_HM_Symbol(t);
    // An empty message stands for an accepted symbol, so the error flag is expected exactly where
    // a text is given.
    EXPECT_EQ(Symmetry_Error, std::string(c.message).size() > 0) << c.d1 << "|" << c.d2;
    EXPECT_EQ(Symmetry_Error_Message.trimmed(), vx::rt::trim(c.message)) << c.d1 << "|" << c.d2;
  }
}

TEST(HallSymbolFromOperators, InversionOffTheOrigin) {
  struct Case {
    float c;
    const char* hall;
  };
  // The inversion carries twice the centre as its translation: 0.125 gives 1/4 along each axis,
  // written d in a Hall symbol, and 0.25 gives 1/2 along each axis, written n.
  const Case cases[] = {{0.125f, "P 1 -1d"}, {0.25f, "P 1 -1n"}};
  for (const Case& c : cases) {
    Space_Group g;
    // The record is filled by hand and must be consistent: one reduced operator, the identity,
    // followed by the inversion as operator 2, with code 0 and the centre set to match its
    // translation.
    g.Reduced_Operator_Count = 1;
    g.Multiplicity = 2;
    g.Operators.allocate(2);
    g.Operators(1).Rotation = M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    g.Operators(2).Rotation = -g.Operators(1).Rotation;
    g.Operators(2).Translation = V3<float>{2 * c.c, 2 * c.c, 2 * c.c};
    g.Centrosymmetry_Code = 0;
    g.Inversion_Centre = V3<float>{c.c, c.c, c.c};
    g.Lattice_Letter = "P";
    Text<20> out;
    Hall_Symbol_From_Operators(g, out);
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(out.view())), c.hall) << c.c;
  }
}

TEST(LatticeLetterFromCentrings, CapacityOfTheCallersArray) {
  // (1/4,0,0) completes to three vectors; an array of two columns cannot hold them.
  Mat<float> m(3, 2, 0.0f);
  m(1, 1) = 0.25f;
  int n = 1;
  Text<1> l;
  Lattice_Letter_From_Centrings(n, m, l);
  EXPECT_EQ(l.trimmed(), "Z");
  // The completion adds 1/2 and 3/4 to the given 1/4. With room for two, n must stop at the number
  // of columns, so that a caller looping up to n stays inside the array.
  EXPECT_EQ(n, 2);
}
