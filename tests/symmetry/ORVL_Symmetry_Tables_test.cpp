/*
 * Checks the tables of space-group settings, generator texts and setting conventions, both row by
 * row and for consistency with one another. Each test loads the table it reads, since tests that
 * release tables may have run before; the generator texts are filled by the first lookup instead.
 * Texts from the tables are read into exact operators with translations in 24ths, which are
 * multiplied, closed into groups and compared with the groups held by the symtest fixture. The row
 * searches at the top link the tables, going from a symbol or number to a row of the setting
 * table.
 */
#include "symmetry/ORVL_Symmetry_Tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "symmetry_tables_support.hpp"

using namespace ORVL_Symmetry_Tables;
using symtest::Op;

namespace {

// The searches the space-group constructor makes (first matching row wins).
int row_by_number(int n) {
  // Rows count from 1, so 0 can stand for not found. A group with several settings gives its
  // first: number 48 finds row 283, not 284.
  for (int i = 1; i <= Setting_Table.size(); ++i)
    if (Setting_Table(i).IT_Number == n) return i;
  return 0;
}
int row_by_hm(std::string_view symbol) {
  // The key is turned into capitals, as the stored symbols are, and cut or padded to 12
  // characters. Anything typed beyond the twelfth character is therefore ignored.
  const std::string key = vx::rt::fit(vx::rt::upper(symbol), 12);
  for (int i = 1; i <= Setting_Table.size(); ++i)
    if (vx::rt::same(Setting_Table(i).HM_Symbol.view(), key)) return i;
  return 0;
}
int row_by_hall(std::string_view symbol) {
  const std::string key = vx::rt::fit(vx::rt::upper(symbol), 16);
  // Hall symbols hold small letters, as in -P 2yc, so the stored side is turned into capitals too;
  // otherwise a key in capitals would never match. The width here is 16 characters.
  for (int i = 1; i <= Setting_Table.size(); ++i)
    if (vx::rt::same(vx::rt::upper(Setting_Table(i).Hall_Symbol.view()), key)) return i;
  return 0;
}

// Order of each point group by its code, and the Laue class that it belongs to.
constexpr int pg_order[40] = {0, 1, 2, 2, 2, 4, 4, 4, 4, 4, 8, 4, 4, 8, 8, 8, 8, 8, 16, 3,
                              6, 6, 6, 12, 6, 6, 12, 6, 6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
// Codes 6 and 7 do not appear, because they are the trigonal classes on rhombohedral axes, which
// the point group alone does not tell. The test of the codes puts them in place of 8, 9 and 10 for
// such rows.
constexpr int pg_laue[40] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 8,
                             8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 14, 14, 14};
// True where the point group holds the inversion. Each Laue code used above has exactly one such
// group, the one with the highest order: for code 5 it is point group 18 with 16 operators.
constexpr bool pg_centric[40] = {false, false, true, false, false, true, false, false, false, false,
                                 true, false, false, true, false, false, false, false, true, false,
                                 true, false, false, true, false, false, true, false, false, true,
                                 false, false, false, false, true, false, true, false, false, true};

}  // namespace

// ------------------------------------------------------------------------- setting table

TEST(SettingTable, LoadReleaseAndReload) {
  Release_Setting_Table();
  EXPECT_FALSE(Setting_Table.allocated());
  Release_Setting_Table();  // nothing to free
  EXPECT_FALSE(Setting_Table.allocated());
  Load_Setting_Table();
  ASSERT_TRUE(Setting_Table.allocated());
  ASSERT_EQ(Setting_Table.size(), 612);
  EXPECT_EQ(Setting_Table.lbound(), 1);
  const Setting_Entry* storage = Setting_Table.data();
  // A spoiled row shows that a second load writes the rows anew although it keeps the storage.
  // Pointers into the table thus survive another load, but not a release.
  Setting_Table(5).HM_Symbol = "spoiled";
  Load_Setting_Table();
  EXPECT_EQ(Setting_Table.data(), storage) << "a second load must keep the allocation";
  EXPECT_EQ(Setting_Table(5).HM_Symbol.trimmed(), "I 1");
  Release_Setting_Table();
  EXPECT_FALSE(Setting_Table.allocated());
  Load_Setting_Table();
  ASSERT_EQ(Setting_Table.size(), 612);
  EXPECT_EQ(Setting_Table(611).HM_Symbol.trimmed(), "I A -3 D");
  EXPECT_EQ(Setting_Table(612).HM_Symbol.trimmed(), "I A 3 D");
}

TEST(SettingTable, OrderAndCrystalSystemRanges) {
  Load_Setting_Table();
  // Row numbers first and last against group numbers lo and hi, one range for each crystal system.
  // The row ranges join without gaps from 1 to 612, so every row is checked.
  struct Range { int first, last, lo, hi; } ranges[] = {
      {1, 14, 1, 2}, {15, 162, 3, 15}, {163, 409, 16, 74}, {410, 494, 75, 142},
      {495, 526, 143, 167}, {527, 553, 168, 194}, {554, 612, 195, 230}};
  for (const auto& r : ranges)
    for (int i = r.first; i <= r.last; ++i)
      EXPECT_TRUE(Setting_Table(i).IT_Number >= r.lo && Setting_Table(i).IT_Number <= r.hi) << "row " << i;
  std::set<int> numbers;
  for (int i = 2; i <= 612; ++i) {
    EXPECT_LE(Setting_Table(i - 1).IT_Number, Setting_Table(i).IT_Number) << i;
  }
  // The range checks keep all numbers between 1 and 230, so finding 230 different ones means that
  // no group is left out.
  for (int i = 1; i <= 612; ++i) numbers.insert(Setting_Table(i).IT_Number);
  EXPECT_EQ(numbers.size(), 230u);
  // The first seven rows are group 1 in each of the seven lattices and the next seven are group 2
  // in the same order. A minus sign before the lattice letter of a Hall symbol adds the inversion,
  // and it is the only difference between the two sets.
  const char lattices[] = "PABCIRF";
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(Setting_Table(i).HM_Symbol(1), lattices[i - 1]);
    EXPECT_EQ(Setting_Table(i + 7).HM_Symbol(1), lattices[i - 1]);
    EXPECT_EQ(Setting_Table(i + 7).Hall_Symbol.trimmed(), std::string("-") + lattices[i - 1] + " 1");
  }
  // Row 113 repeats row 111 in all three texts. A search from the top therefore stops at 111, and
  // the test of unique symbols has to leave 113 out.
  EXPECT_EQ(Setting_Table(113).HM_Symbol, Setting_Table(111).HM_Symbol.view());
  EXPECT_EQ(Setting_Table(113).Hall_Symbol, Setting_Table(111).Hall_Symbol.view());
  EXPECT_EQ(Setting_Table(113).Setting_Code, Setting_Table(111).Setting_Code.view());
}

TEST(SettingTable, PrintedLookups) {
  Load_Setting_Table();
  // A null hm or code means that the field is not compared. The field how selects which of the
  // three searches is used.
  struct Case { const char* how; std::string key; int row; const char* hm; const char* hall; const char* code; int laue; };
  // The answer depends on how a group is asked for: number 48 gives its first row, origin choice
  // 1, while the symbol without a suffix belongs to choice 2 in the next row. In the last case the
  // symbol is padded to 12 characters first, so the XYZ falls outside the part that is compared.
  const Case cases[] = {
      {"number", "48", 283, "P N N N:1", "P 2 2 -1n", "1", 3},
      {"hm", "P N N N", 284, "P N N N", "-P 2ab 2bc", "2", 3},
      {"hm", "p n n n:1", 283, "P N N N:1", "P 2 2 -1n", "1", 3},
      {"number", "146", 498, "R 3", "R 3", "H", 8},
      {"hm", "R 3:R", 499, "R 3:R", "P 3*", "R", 6},
      {"hall", "-P 2yc", 111, nullptr, "-P 2yc", nullptr, 2},
      {"hall", "P 2y", 15, "P 1 2 1", "P 2y", "b", 2},
      {"hm", "P M 3", 560, "P M 3", "-P 2 2 3", "", 13},
      {"hm", "P M -3", 559, "P M -3", "-P 2 2 3", "", 13},
      {"hm", vx::rt::fit("P 1 21/C 1", 12) + "XYZ", 125, "P 1 21/C 1", "-P 2ybc", "b1", 2},
  };
  for (const Case& c : cases) {
    int row = c.how == std::string("number") ? row_by_number(std::stoi(c.key))
              : c.how == std::string("hm")   ? row_by_hm(c.key)
                                             : row_by_hall(c.key);
    ASSERT_EQ(row, c.row) << c.how << " " << c.key;
    const Setting_Entry& e = Setting_Table(row);
    if (c.hm) {
      EXPECT_EQ(e.HM_Symbol.trimmed(), c.hm) << c.key;
    }
    EXPECT_EQ(e.Hall_Symbol.trimmed(), c.hall) << c.key;
    if (c.code) {
      EXPECT_EQ(e.Setting_Code.trimmed(), c.code) << c.key;
    }
    EXPECT_EQ(e.Laue_Code, c.laue) << c.key;
  }
}

TEST(SettingTable, PrintedAsymmetricUnitLimits) {
  Load_Setting_Table();
  // The limits are in 24ths of a cell edge, the three lower ones first and then the three upper
  // ones. For P 4/N the numbers -6, -6, 0, 6, 6, 12 mean -1/4 to 1/4 along the first two axes and
  // 0 to 1/2 along the third.
  struct Case { int row; const char* hm; std::array<int, 6> lim; };
  const Case cases[] = {
      {1, "P 1", {0, 0, 0, 24, 24, 24}},        {8, "P -1", {0, 0, 0, 12, 24, 24}},
      {15, "P 1 2 1", {0, 0, 0, 24, 24, 12}},   {17, "P 1 1 2", {0, 0, 0, 12, 24, 24}},
      {18, "P 2 1 1", {0, 0, 0, 24, 12, 24}},   {125, "P 1 21/C 1", {0, 0, 0, 24, 6, 24}},
      {283, "P N N N:1", {0, 0, 0, 6, 12, 24}}, {284, "P N N N", {0, -6, 0, 6, 6, 24}},
      {421, "P 4/N", {-6, -6, 0, 6, 6, 12}},    {495, "P 3", {0, 0, 0, 16, 16, 24}},
      {498, "R 3", {0, 0, 0, 16, 16, 8}},       {526, "R -3 C:R", {6, 6, 6, 30, 30, 18}},
      {537, "P 61 2 2", {0, 0, 0, 24, 24, 2}},  {588, "I -4 3 D", {6, 6, 0, 12, 12, 12}},
      {592, "P N -3 N", {6, 6, 6, 18, 18, 18}}, {604, "F D -3 M", {-3, -3, -6, 9, 0, 0}},
      {611, "I A -3 D", {-3, -3, 0, 3, 3, 6}},
  };
  for (const Case& c : cases) {
    const Setting_Entry& e = Setting_Table(c.row);
    EXPECT_EQ(e.HM_Symbol.trimmed(), c.hm);
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(e.Asu_Limits(k), c.lim[k - 1]) << c.hm << " limit " << k;
    }
  }
}

TEST(SettingTable, EverySymbolIsWellFormed) {
  Load_Setting_Table();
  std::map<std::string, int> hm_rows;
  for (int i = 1; i <= 612; ++i) {
    const Setting_Entry& e = Setting_Table(i);
    const std::string hm = e.HM_Symbol.trimmed();
    // The search by symbol turns only its key into capitals and compares characters one by one, so
    // a small letter or a double blank in the table would make that row impossible to find.
    EXPECT_EQ(hm, vx::rt::upper(hm)) << i;
    EXPECT_EQ(hm.find("  "), std::string::npos) << i;
    EXPECT_NE(std::string("PABCIRF").find(hm[0]), std::string::npos) << i;
    EXPECT_EQ(hm[1], ' ') << i;
    const std::string hall = e.Hall_Symbol.trimmed();
    // The lattice letter follows the minus sign if there is one. It is the only capital allowed in
    // the loop below; all other letters of a Hall symbol must be small.
    const char lattice = hall[0] == '-' ? hall[1] : hall[0];
    EXPECT_NE(std::string("PABCIRF").find(lattice), std::string::npos) << i << " " << hall;
    for (char c : hall) {
      EXPECT_TRUE(c == ' ' || c == '-' || c == '"' || c == '*' || c == '(' || c == ')' || (c >= '0' && c <= '9') ||
          (c >= 'a' && c <= 'z') || c == lattice)
          << i << " " << hall;
    }
    // The one symbol that stands twice, in rows 111 and 113, would fail here.
    if (i != 113) {
      EXPECT_TRUE(hm_rows.emplace(hm, i).second) << "symbol repeated: " << hm;
    }
    const std::string code = e.Setting_Code.trimmed();
    if (hm.size() > 2 && hm.substr(hm.size() - 2) == ":R") {
      EXPECT_EQ(code, "R") << i;
    }
  }
}

// 58 Hall symbols stand in more than one row, always of one group: a full monoclinic symbol
// and its short form, a cubic symbol with the bar and without it, two origin-choice-1 forms.
TEST(SettingTable, SharedHallSymbols) {
  Load_Setting_Table();
  std::map<std::string, std::vector<int>> rows;
  // Rows are added in rising order, so the lists compared below are sorted. They need not be
  // neighbours: C 2 2 -1bc stands in rows 382 and 384.
  for (int i = 1; i <= 612; ++i) rows[Setting_Table(i).Hall_Symbol.trimmed()].push_back(i);
  int shared = 0;
  for (const auto& [hall, list] : rows) {
    if (list.size() < 2) continue;
    ++shared;
    for (int r : list) EXPECT_EQ(Setting_Table(r).IT_Number, Setting_Table(list[0]).IT_Number) << hall;
  }
  EXPECT_EQ(shared, 58);
  EXPECT_EQ(rows.at("-P 2yc"), (std::vector<int>{111, 112, 113}));
  EXPECT_EQ(rows.at("P 2y"), (std::vector<int>{15, 16}));
  EXPECT_EQ(rows.at("-P 2 2 3"), (std::vector<int>{559, 560}));
  EXPECT_EQ(rows.at("C 2 2 -1bc"), (std::vector<int>{382, 384}));
}

// Codes against the group of each row: the order and the centre of the point group.
TEST(SettingTable, LaueAndPointGroupCodesMatchTheOperators) {
  Load_Setting_Table();
  const auto& fx = symtest::fixture();
  // Stops the test at once, because the loop asks the fixture for every row and would only fail
  // again and again without it.
  ASSERT_EQ(fx.setting.size(), 612u) << "fixture missing";
  for (int i = 1; i <= 612; ++i) {
    const Setting_Entry& e = Setting_Table(i);
    const auto& g = fx.setting.at(i);
    ASSERT_TRUE(e.Point_Group_Code >= 1 && e.Point_Group_Code <= 39) << i;
    // The representatives leave out the centring copies, so their number is the order of the point
    // group. Multiplied by the number of centring vectors, it gives the order of the whole group
    // checked at the end of the loop.
    EXPECT_EQ(pg_order[e.Point_Group_Code], static_cast<int>(g.reps.size())) << i << " " << e.HM_Symbol.trimmed();
    // Only the rotation part is compared. The centre need not lie at the origin: in the first
    // setting of group 48 the inversion carries a translation, and the group is still centric.
    bool centric = std::any_of(g.reps.begin(), g.reps.end(), [](const Op& o) {
      return o.r == std::array<std::array<int, 3>, 3>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    });
    EXPECT_EQ(pg_centric[e.Point_Group_Code], centric) << i;
    const bool rhombohedral = e.HM_Symbol.trimmed().size() > 2 && e.HM_Symbol.trimmed().substr(e.HM_Symbol.trimmed().size() - 2) == ":R";
    int laue = pg_laue[e.Point_Group_Code];
    // On rhombohedral axes class 8 becomes 6, and both 9 and 10 become 7, since the two
    // orientations of -3m are not told apart there.
    if (rhombohedral) laue = laue == 8 ? 6 : 7;
    EXPECT_EQ(e.Laue_Code, laue) << i << " " << e.HM_Symbol.trimmed();
    EXPECT_EQ(static_cast<int>(g.reps.size() * g.centring.size()), g.order_z) << i;
  }
  // In groups 25 to 46 the code says where the two-fold axis stands.
  EXPECT_EQ(Setting_Table(row_by_hm("P M M 2")).Point_Group_Code, 7);
  EXPECT_EQ(Setting_Table(row_by_hm("P 2 M M")).Point_Group_Code, 9);
  EXPECT_EQ(Setting_Table(row_by_hm("P M 2 M")).Point_Group_Code, 8);
}

// Each box must hold an asymmetric unit: every point of the cell has an image in it.
TEST(SettingTable, AsymmetricUnitBoxesHoldAnAsymmetricUnit) {
  Load_Setting_Table();
  const auto& fx = symtest::fixture();
  unsigned seed = 12345u;
  // A small generator with a fixed seed, so each run tests the same points. The unsigned product
  // wraps around as intended, and the upper 24 of 32 bits divided by 2 to the power 24 give a
  // value from 0 up to, but not including, 1.
  auto next = [&seed] { seed = seed * 1103515245u + 12345u; return ((seed >> 8) & 0xFFFFFF) / 16777216.0; };
  for (int i = 1; i <= 612; ++i) {
    const Setting_Entry& e = Setting_Table(i);
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = e.Asu_Limits(k + 1) / 24.0;
      hi[k] = e.Asu_Limits(k + 4) / 24.0;
      ASSERT_LT(lo[k], hi[k]) << i;
    }
    const auto ops = fx.setting.at(i).all();
    int misses = 0;
    for (int s = 0; s < 60; ++s) {
      symtest::V p{next(), next(), next()};
      bool inside = false;
      for (const Op& o : ops) {
        symtest::V q = symtest::apply(o, p);
        bool all = true;
        for (int k = 0; k < 3 && all; ++k) {
          // Brings the coordinate into the cell, from where the next step looks for a whole-cell
          // shift that puts it into the box.
          double v = q[k] - std::floor(q[k]);
          // The smallest shift that reaches the lower limit; if it passes the upper limit, no
          // other can fit. For a box from -1/4 to 1/4, v = 0.9 gets n = -1 and lands at -0.1,
          // inside; v = 0.5 gets n = 0 and stays outside. The small margin keeps points on a face
          // from being lost to rounding.
          double n = std::ceil(lo[k] - v - 1e-9);
          all = v + n <= hi[k] + 1e-9;
        }
        if (all) { inside = true; break; }
      }
      if (!inside) ++misses;
    }
    EXPECT_EQ(misses, 0) << "row " << i << " " << e.HM_Symbol.trimmed();
  }
}

// ------------------------------------------------------------------------- generator texts

TEST(GeneratorTexts, LayoutOfEveryText) {
  vx::rt::Text<130> out;
  // The texts are filled by the first lookup and there is no separate load, so this call has to
  // come before any reading of the table. The result itself is not used.
  Get_Group_Generators("1", out);
  ASSERT_TRUE(Generator_Texts_Filled);
  Load_Setting_Table();
  std::set<std::string> symbols;
  for (int n = 1; n <= 230; ++n) {
    const auto& t = Generator_Texts(n);
    // Columns 1 to 10 hold the symbol, 11 a colon, 12 a blank, and the generators begin in column
    // 13. The later tests cut the texts at these same places.
    const std::string sym = t.sub(1, 10);
    EXPECT_EQ(t(11), ':') << n;
    EXPECT_EQ(t(12), ' ') << n;
    EXPECT_NE(t(13), ' ') << n;
    EXPECT_LE(t.len_trim() - 11, 103) << n;
    EXPECT_TRUE(symbols.insert(vx::rt::upper(sym)).second) << n;
    int row = row_by_hm(sym);
    ASSERT_GT(row, 0) << sym;
    EXPECT_EQ(Setting_Table(row).IT_Number, n) << sym;
    const std::string list = t.sub(13, 120);
    // Separators are a semicolon and a blank, except after the second generator on in 227 and 228.
    int tight = 0;
    for (size_t k = list.find(';'); k != std::string::npos; k = list.find(';', k + 1)) {
      // Counts the separators that are not followed by a blank.
      tight += list[k + 1] != ' ';
    }
    EXPECT_EQ(tight > 0, n == 227 || n == 228) << n;
  }
  EXPECT_EQ(Generator_Texts(14).trimmed(), "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z");
  EXPECT_EQ(Generator_Texts(227).sub(1, 11), "F d -3 m  :");
}

// The generators of each text close to the group of the standard setting (origin choice 2,
// hexagonal axes), operator for operator.
TEST(GeneratorTexts, GenerateTheStandardGroup) {
  Load_Setting_Table();
  vx::rt::Text<130> out;
  Get_Group_Generators("1", out);
  const auto& fx = symtest::fixture();
  for (int n = 1; n <= 230; ++n) {
    const std::string list = Generator_Texts(n).sub(13, 120);
    std::vector<Op> gens;
    for (const std::string& piece : symtest::split(vx::rt::trim(list), ';')) {
      auto o = symtest::op_of(symtest::strip(piece));
      ASSERT_TRUE(o.has_value()) << n << ": '" << piece << "'";
      EXPECT_NE(std::abs(symtest::det(o->r)), 0) << n;
      // Translations are brought into the cell, so that operators differing by whole cells become
      // the same element. Without this the set below would not stay finite.
      gens.push_back(symtest::reduced(*o));
    }
    // Starts from the identity and multiplies each new element by every generator until nothing
    // new appears. Inverses need no step of their own, because in a finite group they are powers
    // of the elements.
    std::set<Op> group{Op{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}};
    std::vector<Op> todo(group.begin(), group.end());
    // No space group has more than 192 operators in its cell, a number reached by F m -3 m. Wrong
    // generators could go beyond it, so the loop then ends and the comparison fails instead of
    // running on.
    while (!todo.empty() && group.size() <= 192) {
      Op a = todo.back();
      todo.pop_back();
      for (const Op& g : gens) {
        Op c = symtest::reduced(symtest::compose(g, a));
        if (group.insert(c).second) todo.push_back(c);
      }
    }
    const int row = row_by_hm(Generator_Texts(n).sub(1, 10));
    const auto all = fx.setting.at(row).all();
    std::set<Op> expected(all.begin(), all.end());
    EXPECT_EQ(group, expected) << "group " << n << " " << Generator_Texts(n).sub(1, 10) << ": " << group.size()
                               << " operators generated, " << expected.size() << " expected";
  }
}

// Spot checks against International Tables: number of operators of the general position.
TEST(GeneratorTexts, GeneralMultiplicityAcrossCrystalSystems) {
  struct Case { int n; const char* symbol; int order; };
  const Case cases[] = {{1, "P 1", 1},       {2, "P -1", 2},       {14, "P 21/c", 4},    {15, "C 2/c", 8},
                        {19, "P 21 21 21", 4}, {62, "P n m a", 8},   {70, "F d d d", 32},  {88, "I 41/a", 16},
                        {123, "P 4/m m m", 16}, {142, "I 41/a c d", 32}, {148, "R -3", 18}, {166, "R -3 m", 36},
                        {176, "P 63/m", 12}, {194, "P 63/m m c", 24}, {205, "P a -3", 24}, {225, "F m -3 m", 192},
                        {227, "F d -3 m", 192}, {230, "I a -3 d", 96}};
  const auto& fx = symtest::fixture();
  Load_Setting_Table();
  vx::rt::Text<130> out;
  for (const Case& c : cases) {
    Get_Group_Generators(c.symbol, out);
    ASSERT_FALSE(Tables_Error) << c.symbol;
    vx::rt::Text<130> by_number;
    Get_Group_Generators(std::to_string(c.n), by_number);
    EXPECT_EQ(out.view(), by_number.view()) << c.symbol;
    // The order counts the centring copies: F m -3 m has 48 operators times 4 lattice points,
    // which makes 192.
    EXPECT_EQ(fx.setting.at(row_by_hm(c.symbol)).order_z, c.order) << c.symbol;
  }
}

TEST(GeneratorTexts, LookupByNumberOrSymbol) {
  // The results begin with a blank because they are cut from column 12, just after the colon, to
  // column 120, which is 109 characters.
  const std::string p21c = " -x,y+1/2,-z+1/2; -x,-y,-z";
  const std::string p1 = " x,y,z";
  struct Case { std::string arg; bool error; std::string expect; };  // expect: trimmed result; "=" unchanged
  // There are two kinds of failure. A readable number outside 1 to 230 sets the error but still
  // delivers the text of group 1; a symbol that is not found, a blank, or a number too large to
  // read leaves the result untouched. A shortened symbol such as C 2/ finds a group that begins
  // with it, but the full symbol P 1 21/c 1 is not known here.
  const Case cases[] = {
      {"14", false, p21c},
      {"  14  ", false, p21c},
      {"+14,", false, p21c},
      {"p 21/c", false, p21c},
      {"P 21/C", false, p21c},
      {vx::rt::fit("P 21/c", 20), false, p21c},
      {"P 1 21/c 1", true, "="},
      {"0", true, p1},
      {"231", true, p1},
      {"-5", true, p1},
      {"", true, "="},
      {"     ", true, "="},
      {"P 4", false, " -x,-y,z; -y,x,z"},
      {"C 2/", false, " x+1/2,y+1/2,z; -x,y,-z; -x,-y,-z"},
      {"P 21/c    x", true, "="},
      {"99999999999", true, "="},
  };
  for (const Case& c : cases) {
    // Filled with a character that no generator text holds, so that an untouched result can be
    // told from one padded with blanks.
    std::string out(130, '#');
    // Success does not clear the message, so it is emptied before each case; otherwise one from an
    // earlier failure could satisfy the check below.
    Tables_Error_Message = "";
    Get_Group_Generators(c.arg, vx::rt::TextRef(out));
    EXPECT_EQ(Tables_Error, c.error) << "'" << c.arg << "'";
    if (c.expect == "=") {
      EXPECT_EQ(out, std::string(130, '#')) << "'" << c.arg << "'";
    } else {
      EXPECT_EQ(vx::rt::trim(out), c.expect) << "'" << c.arg << "'";
      EXPECT_EQ(out.size(), 130u);
      EXPECT_EQ(out.substr(109), std::string(21, ' ')) << "the result is 109 characters, padded";
    }
    if (c.error) {
      EXPECT_EQ(Tables_Error_Message.trimmed(), " Error in the symbol or number of the space group");
    }
  }
  // Group 227 keeps its separators without blanks; a short result text is cut.
  std::string out(130, ' ');
  Get_Group_Generators("227", vx::rt::TextRef(out));
  EXPECT_NE(out.find("z+1/2;-x+3/4,-y+1/4,z+1/2;"), std::string::npos) << out;
  std::string shorter(8, ' ');
  Get_Group_Generators("14", vx::rt::TextRef(shorter));
  EXPECT_EQ(shorter, " -x,y+1/");
  // A failure followed by a success clears the flag and keeps the message.
  Get_Group_Generators("231", vx::rt::TextRef(out));
  Get_Group_Generators("2", vx::rt::TextRef(out));
  EXPECT_FALSE(Tables_Error);
  EXPECT_EQ(Tables_Error_Message.trimmed(), " Error in the symbol or number of the space group");
}

// ------------------------------------------------------------------------- convention table

TEST(ConventionTable, LoadReleaseAndReload) {
  Release_Convention_Table();
  EXPECT_FALSE(Convention_Table.allocated());
  Load_Convention_Table();
  ASSERT_EQ(Convention_Table.size(), 230);
  // An entry is exactly its 91 characters, with nothing added, which matches the last column of
  // the last field.
  EXPECT_EQ(sizeof(Convention_Entry), 91u);
  const Convention_Entry* storage = Convention_Table.data();
  const std::string row48 = Convention_Table(48).str();
  // Blanking a row and loading again shows that the content is restored in the same storage.
  Convention_Table(48) = "";
  Load_Convention_Table();
  EXPECT_EQ(Convention_Table.data(), storage);
  EXPECT_EQ(Convention_Table(48).str(), row48);
  Release_Convention_Table();
  Release_Convention_Table();
  EXPECT_FALSE(Convention_Table.allocated());
  Load_Convention_Table();
  EXPECT_EQ(Convention_Table(48).str(), row48);
}

TEST(ConventionTable, PrintedRowsCutAtFixedPositions) {
  Load_Convention_Table();
  // The fields are the label in columns 1 to 6, ml in 7 to 23, ko in 24 to 41, bc in 42 to 73 and
  // za in 74 to 91. The texts may be indented within their fields, so the blanks on the left are
  // removed before comparing.
  struct Case { int n; const char* label; const char* ml; const char* ko; const char* bc; const char* za; };
  const Case cases[] = {
      {1, "C1_1", "x,y,z", "x,y,z", "x,y,z", "x,y,z"},
      {3, "C1_2", "z,x,y", "-z,x,-y", "-x,z,y", "z,x,y"},
      {48, "D2_2h", "x-1/4,y-1/4,z-1/4", "x-1/4,y-1/4,z-1/4", "-y+1/4,x-1/4,z-1/4", "x-1/4,y-1/4,z-1/4"},
      {70, "D24_2h", "x-7/8,y-7/8,z-7/8", "x-7/8,y-7/8,z-7/8", "x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8", "x-7/8,y-7/8,z-7/8"},
      {122, "D12_2d", "x,y,z", "x+1/2,y,z+1/4", "x+z,-y+z,x-y", "x,y,z"},
      {142, "D20_4h", "x,y-1/4,z-7/8", "x,y-1/4,z-9/8", "y+z,x+z-1/2,x+y+1/2", "x,y,z"},
      {166, "D5_3d", "y,-x+y,z", "-2x+y,-x-y,z", "x+z,-x+y+z,-y+z", "y,-x+y,3z"},
      {174, "C1_3h", "x,y,z", "x,y,z", "x,y,z", "x,y,z"},
      {230, "O10_h", "x,y,z", "x,y,z", "y+z,x+z,x+y", "x,y,z"},
  };
  for (const Case& c : cases) {
    const Convention_Entry& e = Convention_Table(c.n);
    EXPECT_EQ(vx::rt::trim(e.sub(1, 6)), c.label) << c.n;
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(e.sub(7, 23))), c.ml) << c.n;
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(e.sub(24, 41))), c.ko) << c.n;
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(e.sub(42, 73))), c.bc) << c.n;
    EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(e.sub(74, 91))), c.za) << c.n;
  }
  // In these rows the KO text touches the BC text without a blank between them. The fields can
  // therefore be cut by column only, not by looking for blanks.
  for (int n : {48, 56, 203, 226, 227, 228}) {
    EXPECT_NE(Convention_Table(n)(41), ' ') << n << ": KO text runs to the end of its field";
    EXPECT_EQ(Convention_Table(n)(42), '-') << n;
  }
  EXPECT_EQ(Convention_Table(70)(42), ' ');
  EXPECT_NE(Convention_Table(70)(73), ' ');
  // The ML text fills its whole field here: x-1/4,y-1/4,z-1/4 is 17 characters, exactly columns 7
  // to 23. One more character would run into the next field.
  for (int n : {48, 70, 86, 126, 133, 134, 137, 138, 201, 203, 222, 224}) {
    EXPECT_NE(Convention_Table(n)(7), ' ') << n;
    EXPECT_NE(Convention_Table(n)(23), ' ') << n;
  }
  for (int n : {34, 74, 134}) {
    EXPECT_NE(Convention_Table(n)(6), ' ') << n << ": six-character label";
  }
}

// Every field reads as an invertible transformation with constants in 24ths; the determinant
// is 1 but where a cell changes.
TEST(ConventionTable, EveryFieldIsAnInvertibleTransformation) {
  Load_Convention_Table();
  const int cut[4][2] = {{7, 23}, {24, 41}, {42, 73}, {74, 91}};
  // The groups with a rhombohedral lattice. Their KO and ZA fields change to a cell of another
  // volume: y,-x+y,3z of group 166 has determinant 3.
  const std::set<int> rhombohedral{146, 148, 155, 160, 161, 166, 167};
  // In these five groups the KO field exchanges axes in a way that reverses the handedness, so its
  // determinant is -1.
  const std::set<int> swapped{26, 30, 62, 63, 64};
  int identity_rows = 0;
  for (int n = 1; n <= 230; ++n) {
    bool identity = true;
    for (int f = 0; f < 4; ++f) {
      const std::string text = vx::rt::trim(vx::rt::adjustl(Convention_Table(n).sub(cut[f][0], cut[f][1])));
      auto op = symtest::op_of(text);
      ASSERT_TRUE(op.has_value()) << n << " field " << f << ": " << text;
      const int d = symtest::det(op->r);
      identity = identity && text == "x,y,z";
      // The BC field may lead to a different cell, so the determinant can be up to 4. Group 230
      // with y+z,x+z,x+y has 2, and the field of group 70 has 4.
      if (f == 2) {
        EXPECT_TRUE(d == 1 || d == 2 || d == 3 || d == 4) << n << " BC " << text;
      } else if (f == 1 && swapped.count(n)) {
        EXPECT_EQ(d, -1) << n << " KO " << text;
      } else if ((f == 1 || f == 3) && rhombohedral.count(n)) {
        EXPECT_EQ(d, 3) << n << " " << text;
      } else {
        EXPECT_EQ(d, 1) << n << " field " << f << " " << text;
      }
      for (int k = 0; k < 3; ++k) {
        // Constants are in 24ths and are not reduced into the cell. The lower bound is reached in
        // group 70, where -15/8 is -45; the upper bound of 18 stands for 3/4.
        EXPECT_TRUE(op->t[k] >= -45 && op->t[k] <= 18) << n << " " << text;
      }
    }
    // A row counts only if all four of its fields read x,y,z, as in groups 1 and 174.
    if (identity) ++identity_rows;
  }
  EXPECT_EQ(identity_rows, 68);
}

// Row 3: the two-fold rotation along b of the reference setting is along c in the ML setting.
TEST(ConventionTable, ChangeOfSettingExample) {
  Load_Convention_Table();
  auto p = symtest::op_of(vx::rt::trim(vx::rt::adjustl(Convention_Table(3).sub(7, 23))));
  ASSERT_TRUE(p.has_value());
  Op pinv;  // a permutation: its inverse is its transpose
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) pinv.r[i][j] = p->r[j][i];
  auto w = symtest::op_of("-x,y,-z");
  // Goes back to the reference setting, applies the rotation there, and returns. Here p is z,x,y
  // and its inverse y,z,x: (x, y, z) goes to (y, z, x), the rotation makes it (-y, z, -x), and p
  // turns that into (-x, -y, z), a twofold rotation along c.
  Op changed = symtest::compose(*p, symtest::compose(*w, pinv));
  EXPECT_EQ(changed, *symtest::op_of("-x,-y,z"));
}
