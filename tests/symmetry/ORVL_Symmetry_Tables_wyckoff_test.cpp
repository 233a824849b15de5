/*
 * Checks the table of special Wyckoff positions by three routes: against literal rows, against the
 * symmetry operators of a separate fixture, and against itself across related settings. Table rows
 * and text slots count from 1, while the vectors that texts_of builds from them count from 0, so
 * text k sits at index k-1. The geometric tests turn a text into an affine form, put numbers in
 * for its letters and let the operators of the setting act on the resulting point. The tables are
 * global state shared by the tests, so each test loads what it reads and does not rely on the
 * order in which tests run.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "symmetry_tables_support.hpp"

using namespace ORVL_Symmetry_Tables;
using symtest::Affine;
using symtest::Op;
using symtest::V;

namespace {

// Linear search that returns the first setting whose symbol matches. Setting rows start at 1,
// which leaves 0 free to mean "not found"; callers have to test for it or know that the symbol
// exists before they index with the result. Loading happens here, so a caller needs no earlier
// load of the setting table.
int setting_row(std::string_view hm) {
  Load_Setting_Table();
  for (int i = 1; i <= Setting_Table.size(); ++i)
    if (vx::rt::same(Setting_Table(i).HM_Symbol.view(), hm)) return i;
  return 0;
}

// Stops at Orbit_Count, so the blank slots behind the last text do not appear and the vector's
// size is the number of special positions. The row is not checked here; a lookup result of 0 must
// be caught by the caller.
std::vector<std::string> texts_of(int row) {
  std::vector<std::string> out;
  const Wyckoff_Entry& e = Wyckoff_Table(row);
  for (int k = 1; k <= e.Orbit_Count; ++k) out.push_back(e.Orbit_Texts(k).trimmed());
  return out;
}

// The separator goes in front of each text except the first, which gives the form of the literals
// in PrintedRows: "0,0,0" and "x,x,x" become "0,0,0 | x,x,x".
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : " | ") + t;
  return s;
}

// Counts distinct letters, not occurrences, which is the number of free parameters and so the
// dimension of the position: "1/4,1/4,1/4" gives 0 (a point), "0,y,-y" gives 1 (a line), "x,2x,z"
// gives 2 (a plane).
int letters(const std::string& t) {
  std::set<char> l;
  for (char c : t)
    if (c == 'x' || c == 'y' || c == 'z') l.insert(c);
  return static_cast<int>(l.size());
}

// Generic parameter values, so that a text's point has exactly the site symmetry of its position.
const V generic{0.1234567, 0.2718281, 0.3926990};

// EXPECT is used because the fatal ASSERT macros can't stand in a function that returns a value.
// After a parse failure the default Affine lets the calling test run on, so later failures for the
// same text may only be consequences of this one.
Affine parsed(const std::string& t) {
  auto a = symtest::parse_text(t);
  EXPECT_TRUE(a.has_value()) << t;
  return a.value_or(Affine{});
}

// Whether some operator carries the site of text a onto the site of text b.
bool same_position(const std::vector<Op>& ops, const std::string& a, const std::string& b) {
  // The test is containment, not equality: a point lying on a line counts as being on its site,
  // although the two are different positions. The answer means "same position" only if both texts
  // have the same number of letters and the same multiplicity, which the caller checks first.
  const Affine sa = parsed(a), sb = parsed(b);
  // Two parameter sets are used because a single point of a could meet the site of b by chance, as
  // where a line crosses a plane. Both points must arrive through the same operator; two different
  // operators, one for each point, would prove nothing.
  const V p1 = symtest::point(sa, generic);
  const V p2 = symtest::point(sa, V{0.4111, 0.0587, 0.2333});
  for (const Op& o : ops)
    if (symtest::on_site(sb, symtest::apply(o, p1)) && symtest::on_site(sb, symtest::apply(o, p2))) return true;
  return false;
}

}  // namespace

TEST(WyckoffTable, LoadReleaseAndReload) {
  // An earlier test in the same process may have left the table loaded, so the test first forces
  // the unallocated state. The second release below shows that releasing an unallocated table is
  // allowed.
  Release_Wyckoff_Table();
  EXPECT_FALSE(Wyckoff_Table.allocated());
  Release_Wyckoff_Table();
  Load_Wyckoff_Table();
  ASSERT_TRUE(Wyckoff_Table.allocated());
  ASSERT_EQ(Wyckoff_Table.size(), 273);
  EXPECT_EQ(Wyckoff_Table.lbound(), 1);
  // Kept to show that loading an allocated table refills it in place. The address is compared only
  // before the next release, after which it no longer means anything.
  const Wyckoff_Entry* storage = Wyckoff_Table.data();
  // The two spoiled slots test different duties of a reload. Slot 26 of row 59 holds a real text
  // that has to be restored; slot 1 of row 1 belongs to "P 1", which has no special positions, so
  // it has to be blanked again.
  Wyckoff_Table(59).Orbit_Texts(26) = "spoiled";
  Wyckoff_Table(1).Orbit_Texts(1) = "spoiled";
  Load_Wyckoff_Table();
  EXPECT_EQ(Wyckoff_Table.data(), storage);
  EXPECT_EQ(Wyckoff_Table(59).Orbit_Texts(26).trimmed(), "x,y,1/2");
  EXPECT_TRUE(Wyckoff_Table(1).Orbit_Texts(1).blank());
  Release_Wyckoff_Table();
  EXPECT_FALSE(Wyckoff_Table.allocated());
  Load_Wyckoff_Table();
  EXPECT_EQ(Wyckoff_Table(273).Group_Symbol.trimmed(), "I A -3 D");
}

TEST(WyckoffTable, RowsKeysAndCounts) {
  Load_Wyckoff_Table();
  Load_Setting_Table();
  struct Case { int row; const char* key; int count; };
  const Case cases[] = {{1, "P 1", 0},        {2, "P -1", 8},     {22, "P 21/C", 4},   {23, "P 21/N", 4},
                        {20, "P 2/N", 6},     {13, "C C", 0},     {10, "C M", 1},      {59, "P M M M", 26},
                        {60, "P N N N:1", 12}, {61, "P N N N", 12}, {109, "P 4 2 2", 15}, {176, "R 3", 1},
                        {177, "R 3:R", 1},    {248, "F 4 3 2", 9}, {273, "I A -3 D", 7}};
  // These literal row numbers pin the order of the table. Inserting or moving a row shifts the
  // rows behind it and shows up here, as well as in LookupByKey, which expects some of the same
  // numbers.
  for (const Case& c : cases) {
    EXPECT_EQ(Wyckoff_Table(c.row).Group_Symbol.trimmed(), c.key) << c.row;
    EXPECT_EQ(Wyckoff_Table(c.row).Orbit_Count, c.count) << c.key;
  }
  std::set<std::string> keys;
  std::set<int> numbers;
  int total = 0, previous = 0;
  std::vector<std::string> empty;
  for (int i = 1; i <= 273; ++i) {
    const Wyckoff_Entry& e = Wyckoff_Table(i);
    const std::string key = e.Group_Symbol.trimmed();
    // insert reports false for a key already present, so a duplicate symbol fails here. A lookup
    // by key could reach only one of two equal rows.
    EXPECT_TRUE(keys.insert(key).second) << key;
    // Ties the two tables together: each Wyckoff key must also be a symbol in the setting table.
    // The assertion that follows has to be fatal because s is used as an index right after it.
    const int s = setting_row(key);
    ASSERT_GT(s, 0) << key << " is no symbol of the setting table";
    const int n = Setting_Table(s).IT_Number;
    // Numbers may repeat, since one space group can have rows for several settings, but they may
    // not go down. With the later check for 230 distinct numbers, this leaves 43 of the 273 rows
    // as further settings of a group that already has one.
    EXPECT_GE(n, previous) << key;
    previous = n;
    numbers.insert(n);
    ASSERT_TRUE(e.Orbit_Count >= 0 && e.Orbit_Count <= 26) << key;
    for (int k = 1; k <= 26; ++k) {
      // One comparison covers both directions: slots up to Orbit_Count must hold a text and slots
      // behind it must be blank. With a count of 4, slots 1 to 4 are filled and 5 to 26 are blank,
      // so readers may stop at the count without missing a text.
      EXPECT_EQ(e.Orbit_Texts(k).blank(), k > e.Orbit_Count) << key << " text " << k;
    }
    total += e.Orbit_Count;
    if (e.Orbit_Count == 0) empty.push_back(key);
  }
  EXPECT_EQ(numbers.size(), 230u);
  EXPECT_EQ(total, 1783);
  // Compares a vector, so the order in which the rows without special positions occur is checked
  // along with their symbols.
  EXPECT_EQ(empty, (std::vector<std::string>{"P 1", "P 21", "P C", "C C", "P 21 21 21", "P C A 21", "P N A 21", "P 41",
                                             "P 43", "P 31", "P 32", "P 61", "P 65"}));
  // Rows of one number: cell choices 1-3, origin 1 before 2, hexagonal before rhombohedral axes.
  EXPECT_EQ(Wyckoff_Table(16).Group_Symbol.trimmed(), "C 2/M");
  EXPECT_EQ(Wyckoff_Table(17).Group_Symbol.trimmed(), "A 2/M");
  EXPECT_EQ(Wyckoff_Table(18).Group_Symbol.trimmed(), "I 2/M");
}

// Every text has the form that the operator-text reader takes and the table promises.
TEST(WyckoffTable, TextForm) {
  Load_Wyckoff_Table();
  // Fractions are in lowest terms and lie from 0 up to but not including 1. A "2/4", a "1" or a
  // negative constant is therefore rejected even though it could name the same point.
  const std::set<std::string> constants{"0", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6", "1/8", "3/8", "5/8", "7/8"};
  for (int i = 1; i <= 273; ++i) {
    const Wyckoff_Entry& e = Wyckoff_Table(i);
    for (int k = 1; k <= e.Orbit_Count; ++k) {
      const std::string t = e.Orbit_Texts(k).trimmed();
      const std::string where = e.Group_Symbol.trimmed() + " text " + std::to_string(k) + " " + t;
      EXPECT_LE(t.size(), 12u) << where;
      EXPECT_EQ(t.find(' '), std::string::npos) << where;
      auto comps = symtest::split(t, ',');
      ASSERT_EQ(comps.size(), 3u) << where;
      std::set<char> seen;
      for (int c = 0; c < 3; ++c) {
        std::string s = comps[c];
        ASSERT_FALSE(s.empty()) << where;
        EXPECT_NE(s[0], '+') << where;
        // Splits a component at its plus sign: "-y+1/4" gives the letter part "-y" and the
        // constant "1/4", while "2x" has no plus sign and leaves the constant empty. A shift
        // written with a minus, such as "x-1/4", is not split, ends in a digit and fails in the
        // constant branch below.
        std::string letter_part = s, constant;
        size_t plus = s.find('+');
        if (plus != std::string::npos) {
          letter_part = s.substr(0, plus);
          constant = s.substr(plus + 1);
          EXPECT_NE(constant, "0") << where;
        }
        // The empty case is real: a component that starts with "+" has already failed a check, but
        // that check does not stop the test, and back() on an empty string is undefined.
        const char l = letter_part.empty() ? 0 : letter_part.back();
        if (l == 'x' || l == 'y' || l == 'z') {
          const std::string coef = letter_part.substr(0, letter_part.size() - 1);
          EXPECT_TRUE(coef.empty() || coef == "-" || coef == "2") << where;
          // Only the first appearance of a letter is tied to its coordinate. In "x,x,z" the second
          // x is accepted because x was already seen in first place, whereas "0,x,0" fails, since
          // the free second coordinate has to be called y.
          if (!seen.count(l)) {
            EXPECT_EQ(l, "xyz"[c]) << where << ": a parameter is named after its first coordinate";
          }
          seen.insert(l);
          if (!constant.empty()) {
            EXPECT_TRUE(constants.count(constant)) << where;
          }
        } else {
          // Without a letter the whole component must be one listed constant, so an unreduced sum
          // such as "1/4+1/4" is refused.
          EXPECT_TRUE(plus == std::string::npos && constants.count(s)) << where;
        }
      }
      EXPECT_TRUE(symtest::parse_text(t).has_value()) << where;
    }
  }
}

// Geometry of every row against the operators of its setting: each text is a special point,
// line or plane of the dimension its letters say, with the multiplicity that its letter has
// in International Tables; no two texts name one position; the general position is not listed.
TEST(WyckoffTable, EveryRowMatchesTheOperatorsOfItsSetting) {
  Load_Wyckoff_Table();
  const auto& fx = symtest::fixture();
  ASSERT_EQ(fx.multiplicity.size(), 273u) << "fixture missing";
  for (int i = 1; i <= 273; ++i) {
    const Wyckoff_Entry& e = Wyckoff_Table(i);
    const std::string key = e.Group_Symbol.trimmed();
    // The fixture's settings are keyed by row number in the setting table, its multiplicities by
    // symbol. at() throws for a missing key, which fails this test instead of comparing against an
    // empty default.
    const auto& g = fx.setting.at(setting_row(key));
    const auto ops = g.all();
    const auto texts = texts_of(i);
    const auto& mult = fx.multiplicity.at(key);
    // Fatal because mult is indexed with k and j below, which is valid only while both lists have
    // the same length.
    ASSERT_EQ(texts.size(), mult.size()) << key << ": count of special positions";
    int last = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
      const V p = symtest::point(parsed(texts[k]), generic);
      // The multiplicity is worked out from the operators and a generic point on the site. Special
      // parameter values, such as x = 0 in "x,0,0", could land on a position of higher symmetry
      // and give too small a number.
      const int m = symtest::multiplicity(ops, p);
      EXPECT_EQ(m, mult[k]) << key << " text " << k + 1 << " " << texts[k];
      // A point that some operator besides the identity leaves in place has fewer images than a
      // general point. The strict comparison is what keeps "x,y,z" out of the rows.
      EXPECT_LT(m, g.order_z) << key << " " << texts[k];
      // Equal neighbours are allowed, only a decrease is an error: texts run from the highest site
      // symmetry to the lowest, as the Wyckoff letters do.
      EXPECT_GE(m, last) << key << ": multiplicity decreases at " << texts[k];
      last = m;
      // Catches a text that is too narrow for its site. If the points of "x,0,0" were held only by
      // a mirror plane, the fixed set would have dimension 2 against one letter.
      EXPECT_EQ(symtest::fixed_dimension(ops, p), letters(texts[k])) << key << " " << texts[k];
      for (size_t j = 0; j < k; ++j) {
        // Pairs that differ in letters or multiplicity are different positions anyway, and
        // same_position would mislead on them: 0,0,0 lies on the line x,0,0 without being the same
        // position.
        if (letters(texts[j]) == letters(texts[k]) && mult[j] == mult[k]) {
          EXPECT_FALSE(same_position(ops, texts[k], texts[j])) << key << ": " << texts[j] << " and " << texts[k];
        }
      }
    }
  }
}

// The rows the suite has always given in full; "P 4 2 2" and "F 4 3 2" in the letter order of
// International Tables.
TEST(WyckoffTable, PrintedRows) {
  // Each row is compared as one joined string, so a changed order, a missing text or an extra one
  // fails just as a wrong text does. Adjacent literals in the list are joined by the language,
  // which is why a broken line ends in " | ".
  Load_Wyckoff_Table();
  struct Case { const char* key; const char* texts; };
  const Case cases[] = {
      {"P -1", "0,0,0 | 0,0,1/2 | 0,1/2,0 | 1/2,0,0 | 1/2,1/2,0 | 1/2,0,1/2 | 0,1/2,1/2 | 1/2,1/2,1/2"},
      {"C 2/M", "0,0,0 | 0,1/2,0 | 0,0,1/2 | 0,1/2,1/2 | 1/4,1/4,0 | 1/4,1/4,1/2 | 0,y,0 | 0,y,1/2 | x,0,z"},
      {"A 2/M", "0,0,0 | 0,1/2,0 | 1/2,0,1/2 | 1/2,1/2,1/2 | 0,1/4,1/4 | 1/2,1/4,3/4 | 0,y,0 | 1/2,y,1/2 | x,0,z"},
      {"I 2/M", "0,0,0 | 0,1/2,0 | 1/2,0,0 | 1/2,1/2,0 | 3/4,1/4,3/4 | 1/4,1/4,3/4 | 0,y,0 | 1/2,y,0 | x,0,z"},
      {"C 2 2 2", "0,0,0 | 0,1/2,0 | 1/2,0,1/2 | 0,0,1/2 | x,0,0 | x,0,1/2 | 0,y,0 | 0,y,1/2 | 0,0,z | 0,1/2,z | 1/4,1/4,z"},
      {"P M M M", "0,0,0 | 1/2,0,0 | 0,0,1/2 | 1/2,0,1/2 | 0,1/2,0 | 1/2,1/2,0 | 0,1/2,1/2 | 1/2,1/2,1/2 | x,0,0 | "
                  "x,0,1/2 | x,1/2,0 | x,1/2,1/2 | 0,y,0 | 0,y,1/2 | 1/2,y,0 | 1/2,y,1/2 | 0,0,z | 0,1/2,z | "
                  "1/2,0,z | 1/2,1/2,z | 0,y,z | 1/2,y,z | x,0,z | x,1/2,z | x,y,0 | x,y,1/2"},
      {"P N N N:1", "0,0,0 | 1/2,0,0 | 0,0,1/2 | 0,1/2,0 | 1/4,1/4,1/4 | 3/4,3/4,3/4 | x,0,0 | x,0,1/2 | 0,y,0 | "
                    "1/2,y,0 | 0,0,z | 0,1/2,z"},
      {"P N N N", "1/4,1/4,1/4 | 3/4,1/4,1/4 | 1/4,1/4,3/4 | 1/4,3/4,1/4 | 1/2,1/2,1/2 | 0,0,0 | x,1/4,1/4 | "
                  "x,1/4,3/4 | 1/4,y,1/4 | 3/4,y,1/4 | 1/4,1/4,z | 1/4,3/4,z"},
      {"P M M N:1", "0,0,z | 0,1/2,z | 1/4,1/4,0 | 1/4,1/4,1/2 | 0,y,z | x,0,z"},
      {"P M M N", "1/4,1/4,z | 1/4,3/4,z | 0,0,0 | 0,0,1/2 | 1/4,y,z | x,1/4,z"},
      {"C C C A:1", "0,0,0 | 0,0,1/2 | 1/4,0,1/4 | 0,1/4,1/4 | x,0,0 | 0,y,0 | 0,0,z | 1/4,1/4,z"},
      {"C C C A", "0,1/4,1/4 | 0,1/4,3/4 | 1/4,3/4,0 | 0,0,0 | x,1/4,1/4 | 0,y,1/4 | 0,1/4,z | 1/4,0,z"},
      {"P 4/N N C:1", "0,0,0 | 0,0,1/2 | 1/2,0,0 | 1/2,0,1/4 | 0,0,z | 1/4,1/4,1/4 | 1/2,0,z | x,x,0 | x,0,0 | x,0,1/2"},
      {"P 4/N N C", "1/4,1/4,1/4 | 1/4,1/4,3/4 | 1/4,3/4,3/4 | 1/4,3/4,0 | 1/4,1/4,z | 0,0,0 | 1/4,3/4,z | x,x,1/4 | "
                    "x,1/4,1/4 | x,3/4,1/4"},
      {"F D -3 C:1", "0,0,0 | 1/8,1/8,1/8 | 3/8,3/8,3/8 | 1/4,0,0 | x,x,x | x,0,0 | 1/8,y,-y+1/4"},
      {"F D -3 C", "1/8,1/8,1/8 | 1/4,1/4,1/4 | 0,0,0 | 7/8,1/8,1/8 | x,x,x | x,1/8,1/8 | 1/4,y,-y"},
      {"P 4 2 2", "0,0,0 | 0,0,1/2 | 1/2,1/2,0 | 1/2,1/2,1/2 | 1/2,0,0 | 1/2,0,1/2 | 0,0,z | 1/2,1/2,z | 0,1/2,z | "
                  "x,x,0 | x,x,1/2 | x,0,0 | x,1/2,1/2 | x,0,1/2 | x,1/2,0"},
      {"R -3", "0,0,0 | 0,0,1/2 | 0,0,z | 1/2,0,1/2 | 1/2,0,0"},
      {"R -3:R", "0,0,0 | 1/2,1/2,1/2 | x,x,x | 1/2,0,0 | 0,1/2,1/2"},
      {"R 3 2", "0,0,0 | 0,0,1/2 | 0,0,z | x,0,0 | x,0,1/2"},
      {"R 3 2:R", "0,0,0 | 1/2,1/2,1/2 | x,x,x | 0,y,-y | 1/2,y,-y"},
      {"R 3", "0,0,z"},
      {"R 3:R", "x,x,x"},
      {"P 6/M M M", "0,0,0 | 0,0,1/2 | 1/3,2/3,0 | 1/3,2/3,1/2 | 0,0,z | 1/2,0,0 | 1/2,0,1/2 | 1/3,2/3,z | 1/2,0,z | "
                    "x,0,0 | x,0,1/2 | x,2x,0 | x,2x,1/2 | x,0,z | x,2x,z | x,y,0 | x,y,1/2"},
      {"P 6 2 2", "0,0,0 | 0,0,1/2 | 1/3,2/3,0 | 1/3,2/3,1/2 | 0,0,z | 1/2,0,0 | 1/2,0,1/2 | 1/3,2/3,z | 1/2,0,z | "
                  "x,0,0 | x,0,1/2 | x,-x,0 | x,-x,1/2"},
      {"P 62 2 2", "0,0,0 | 0,0,1/2 | 1/2,0,0 | 1/2,0,1/2 | 0,0,z | 1/2,0,z | x,0,0 | x,0,1/2 | x,2x,0 | x,2x,1/2"},
      {"P 64 2 2", "0,0,0 | 0,0,1/2 | 1/2,0,0 | 1/2,0,1/2 | 0,0,z | 1/2,0,z | x,0,0 | x,0,1/2 | x,2x,0 | x,2x,1/2"},
      {"F 4 3 2", "0,0,0 | 1/2,1/2,1/2 | 1/4,1/4,1/4 | 0,1/4,1/4 | x,0,0 | x,x,x | 0,y,y | 1/2,y,y | x,1/4,1/4"},
      {"F M -3 M", "0,0,0 | 1/2,1/2,1/2 | 1/4,1/4,1/4 | 0,1/4,1/4 | x,0,0 | x,x,x | x,1/4,1/4 | 0,y,y | 1/2,y,y | "
                   "0,y,z | x,x,z"},
      {"F D -3 M", "1/8,1/8,1/8 | 3/8,3/8,3/8 | 0,0,0 | 1/2,1/2,1/2 | x,x,x | x,1/8,1/8 | x,x,z | 0,y,-y"},
      {"P N -3 M", "1/4,1/4,1/4 | 0,0,0 | 1/2,1/2,1/2 | 1/4,3/4,3/4 | x,x,x | 1/2,1/4,3/4 | x,1/4,1/4 | x,1/4,3/4 | "
                   "1/2,y,y+1/2 | 1/2,y,-y | x,x,z"},
      {"I A -3 D", "0,0,0 | 1/8,1/8,1/8 | 1/8,0,1/4 | 3/8,0,1/4 | x,x,x | x,0,1/4 | 1/8,y,-y+1/4"},
  };
  for (const Case& c : cases) {
    const int row = Find_Wyckoff_Row(c.key);
    ASSERT_GT(row, 0) << c.key;
    EXPECT_EQ(joined(texts_of(row)), c.texts) << c.key;
  }
  // Single texts named elsewhere.
  EXPECT_EQ(Wyckoff_Table(Find_Wyckoff_Row("P 4 B M")).Orbit_Texts(2).trimmed(), "0,1/2,z");
  EXPECT_EQ(Wyckoff_Table(Find_Wyckoff_Row("I B A 2")).Orbit_Texts(2).trimmed(), "0,1/2,z");
  EXPECT_EQ(Wyckoff_Table(Find_Wyckoff_Row("P 2/C")).Orbit_Texts(5).trimmed(), "0,y,1/4");
  EXPECT_EQ(Wyckoff_Table(Find_Wyckoff_Row("P 2/N")).Orbit_Texts(5).trimmed(), "3/4,y,3/4");
  EXPECT_EQ(Wyckoff_Table(Find_Wyckoff_Row("P 2/A")).Orbit_Texts(5).trimmed(), "1/4,y,0");
}

// Spot checks against International Tables Vol. A: multiplicity and first triplet of each letter.
TEST(WyckoffTable, InternationalTablesSpotChecks) {
  Load_Wyckoff_Table();
  // pos is in letter order: its first entry belongs to letter a. The numbers are multiplicities in
  // the cell of the listed setting, so centring is included, as in "F M -3 M", where 0,0,0 has 4.
  struct Case { const char* key; std::vector<std::pair<int, const char*>> pos; };
  const Case cases[] = {
      {"P 21/C", {{2, "0,0,0"}, {2, "1/2,0,0"}, {2, "0,0,1/2"}, {2, "1/2,0,1/2"}}},
      {"P N M A", {{4, "0,0,0"}, {4, "0,0,1/2"}, {4, "x,1/4,z"}}},
      {"P 4/M M M", {{1, "0,0,0"}, {1, "0,0,1/2"}, {1, "1/2,1/2,0"}, {1, "1/2,1/2,1/2"}, {2, "0,1/2,1/2"},
                     {2, "0,1/2,0"}, {2, "0,0,z"}, {2, "1/2,1/2,z"}, {4, "0,1/2,z"}, {4, "x,x,0"}, {4, "x,x,1/2"},
                     {4, "x,0,0"}, {4, "x,0,1/2"}, {4, "x,1/2,0"}, {4, "x,1/2,1/2"}, {8, "x,y,0"}, {8, "x,y,1/2"},
                     {8, "x,x,z"}, {8, "x,0,z"}, {8, "x,1/2,z"}}},
      {"R -3 M", {{3, "0,0,0"}, {3, "0,0,1/2"}, {6, "0,0,z"}, {9, "1/2,0,1/2"}, {9, "1/2,0,0"}, {18, "x,0,0"},
                  {18, "x,0,1/2"}, {18, "x,-x,z"}}},
      {"P 63/M M C", {{2, "0,0,0"}, {2, "0,0,1/4"}, {2, "1/3,2/3,1/4"}, {2, "1/3,2/3,3/4"}, {4, "0,0,z"},
                      {4, "1/3,2/3,z"}, {6, "1/2,0,0"}, {6, "x,2x,1/4"}, {12, "x,0,0"}, {12, "x,y,1/4"},
                      {12, "x,2x,z"}}},
      {"F M -3 M", {{4, "0,0,0"}, {4, "1/2,1/2,1/2"}, {8, "1/4,1/4,1/4"}, {24, "0,1/4,1/4"}, {24, "x,0,0"},
                    {32, "x,x,x"}, {48, "x,1/4,1/4"}, {48, "0,y,y"}, {48, "1/2,y,y"}, {96, "0,y,z"}, {96, "x,x,z"}}},
      {"I A -3 D", {{16, "0,0,0"}, {16, "1/8,1/8,1/8"}, {24, "1/8,0,1/4"}, {24, "3/8,0,1/4"}, {32, "x,x,x"},
                    {48, "x,0,1/4"}, {48, "1/8,y,-y+1/4"}}},
  };
  const auto& fx = symtest::fixture();
  for (const Case& c : cases) {
    const int row = Find_Wyckoff_Row(c.key);
    ASSERT_GT(row, 0) << c.key;
    const auto texts = texts_of(row);
    ASSERT_EQ(texts.size(), c.pos.size()) << c.key;
    // Multiplicities are counted here from the operators and compared with the literals above, not
    // with the fixture's own multiplicity list. This makes the test an independent check on that
    // list for these rows.
    const auto ops = fx.setting.at(setting_row(c.key)).all();
    for (size_t k = 0; k < texts.size(); ++k) {
      // Slot k maps straight to a letter, with index 0 giving "a". The alphabet's 26 letters match
      // the 26 text slots of a row.
      EXPECT_EQ(texts[k], c.pos[k].second) << c.key << " letter " << "abcdefghijklmnopqrstuvwxyz"[k];
      EXPECT_EQ(symtest::multiplicity(ops, symtest::point(parsed(texts[k]), generic)), c.pos[k].first)
          << c.key << " " << texts[k];
    }
  }
}

// Cell choices 2 and 3 carry the texts of cell choice 1 slot by slot.
TEST(WyckoffTable, CellChoicesFollowCellChoiceOne) {
  Load_Wyckoff_Table();
  struct Case { const char* choice1; const char* choice2; const char* choice3; };
  const Case cases[] = {{"C 2", "A 2", "I 2"},       {"C M", "A M", "I M"},       {"C 2/M", "A 2/M", "I 2/M"},
                        {"P 2/C", "P 2/N", "P 2/A"}, {"P 21/C", "P 21/N", "P 21/A"}, {"C 2/C", "A 2/N", "I 2/A"}};
  // x, y, z of cell choice 1 in cell choices 2 and 3.
  const int map[2][3][3] = {{{0, 0, -1}, {0, 1, 0}, {1, 0, -1}}, {{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
  // Each row of a matrix gives one new coordinate. Choice 2 has x' = -z, y' = y, z' = x-z; choice
  // 3 has x' = z-x, y' = y, z' = -x. For "C 2/M", the text 1/4,1/4,1/2 becomes 1/2,1/4,3/4 in "A
  // 2/M" and 1/4,1/4,3/4 in "I 2/M", once reduced to the range from 0 to below 1.
  for (const Case& c : cases) {
    const auto base = texts_of(Find_Wyckoff_Row(c.choice1));
    const char* others[2] = {c.choice2, c.choice3};
    for (int ch = 0; ch < 2; ++ch) {
      const auto texts = texts_of(Find_Wyckoff_Row(others[ch]));
      ASSERT_EQ(texts.size(), base.size()) << others[ch];
      for (size_t k = 0; k < base.size(); ++k) {
        const Affine a = parsed(base[k]);
        std::string expect;
        for (int i = 0; i < 3; ++i) {
          bool free = false;
          int num = 0;  // in 24ths
          for (int j = 0; j < 3; ++j) {
            // A new coordinate is free as soon as one parameter reaches it with a nonzero factor.
            // The test binds as free || (product != 0).
            for (int v = 0; v < 3; ++v) free = free || map[ch][i][j] * a.coef[j][v] != 0;
            // Sums in whole 24ths avoid rounding, so the result can be written back as an exact
            // text. This needs denominators that divide 24, which holds for the constants that
            // TextForm admits.
            num += map[ch][i][j] * a.num[j] * (24 / a.den[j]);
          }
          std::string comp;
          if (free) {
            // Sign and constant are dropped, because a free parameter takes them up. The plane
            // x,0,z turns into -z,0,x-z for choice 2; its two free coordinates vary independently,
            // so "x,0,z" names the same plane.
            comp = std::string(1, "xyz"[i]);
          } else {
            // Brings negative sums back into one cell before reducing: -1/4 is -6, becomes 18, and
            // with a common divisor of 6 is written "3/4".
            num = symtest::mod24(num);
            int g = num == 0 ? 24 : std::gcd(num, 24);
            comp = num == 0 ? "0" : std::to_string(num / g) + "/" + std::to_string(24 / g);
          }
          expect += (i ? "," : "") + comp;
        }
        EXPECT_EQ(texts[k], expect) << others[ch] << " text " << k + 1 << " from " << base[k];
      }
    }
  }
}

// Origin choices: text k of origin choice 2 names the position of text k of origin choice 1
// once moved by the change of origin.
TEST(WyckoffTable, OriginChoicesNameTheSamePositions) {
  Load_Wyckoff_Table();
  const auto& fx = symtest::fixture();
  // t is added to coordinates of origin choice 1 to get those of choice 2. For "P N N N", 1/2,0,0
  // plus 1/4,1/4,1/4 gives 3/4,1/4,1/4, the second text of the choice 2 row.
  struct Case { const char* key; V t; };
  const Case cases[] = {
      {"P N N N", {0.25, 0.25, 0.25}},   {"P 4/N N C", {0.25, 0.25, 0.25}},  {"P B A N", {0.25, 0.25, 0}},
      {"P M M N", {0.25, 0.25, 0}},      {"P 4/N B M", {0.25, 0.25, 0}},     {"C C C A", {0, 0.25, 0.25}},
      {"F D D D", {0.875, 0.875, 0.875}}, {"F D -3", {0.875, 0.875, 0.875}}, {"F D -3 M", {0.875, 0.875, 0.875}},
      {"P 4/N", {0.75, 0.25, 0}},        {"P 4/N M M", {0.75, 0.25, 0}},     {"P 4/N C C", {0.75, 0.25, 0}},
      {"P 42/N", {0.75, 0.75, 0.75}},    {"P N -3", {0.75, 0.75, 0.75}},     {"P N -3 N", {0.75, 0.75, 0.75}},
      {"P N -3 M", {0.75, 0.75, 0.75}},  {"P 42/N B C", {0.75, 0.25, 0.75}}, {"P 42/N N M", {0.75, 0.25, 0.75}},
      {"P 42/N M C", {0.75, 0.25, 0.75}}, {"P 42/N C M", {0.75, 0.25, 0.75}}, {"I 41/A", {0, 0.75, 0.875}},
      {"I 41/A M D", {0, 0.25, 0.875}},  {"I 41/A C D", {0, 0.25, 0.875}},   {"F D -3 C", {0.625, 0.625, 0.625}},
  };
  for (const Case& c : cases) {
    // The key with ":1" is origin choice 1 and the bare key is choice 2. The check below also
    // requires the two rows to be neighbours in that order.
    const std::string o1 = std::string(c.key) + ":1";
    const int r1 = Find_Wyckoff_Row(o1), r2 = Find_Wyckoff_Row(c.key);
    ASSERT_TRUE(r1 > 0 && r2 == r1 + 1) << c.key;
    const auto t1 = texts_of(r1), t2 = texts_of(r2);
    ASSERT_EQ(t1.size(), t2.size()) << c.key;
    // The operators belong to choice 2, since the moved points and the texts in t2 are both in
    // that frame. Using those of choice 1 would mix two origins.
    const auto ops = fx.setting.at(setting_row(c.key)).all();
    for (size_t k = 0; k < t1.size(); ++k) {
      const Affine a = parsed(t1[k]);
      V p1 = symtest::point(a, generic), p2 = symtest::point(a, V{0.4111, 0.0587, 0.2333});
      for (int i = 0; i < 3; ++i) p1[i] += c.t[i], p2[i] += c.t[i];
      const Affine b = parsed(t2[k]);
      bool found = false;
      // The moved point need not satisfy the other text directly. In "C C C A" the third text
      // 1/4,0,1/4 moves to 1/4,1/4,1/2, while the row has 1/4,3/4,0; an operator has to link the
      // two. As in same_position, one operator must serve both sample points.
      for (const Op& o : ops)
        found = found || (symtest::on_site(b, symtest::apply(o, p1)) && symtest::on_site(b, symtest::apply(o, p2)));
      EXPECT_TRUE(found) << c.key << " text " << k + 1 << ": " << t1[k] << " moved is not " << t2[k];
    }
  }
}

// Rhombohedral axes: text k carried to hexagonal axes lies in the position of text k there.
TEST(WyckoffTable, RhombohedralAxesNameTheSamePositions) {
  Load_Wyckoff_Table();
  const auto& fx = symtest::fixture();
  for (const char* key : {"R 3", "R -3", "R 3 2", "R 3 M", "R 3 C", "R -3 M", "R -3 C"}) {
    const auto th = texts_of(Find_Wyckoff_Row(key));
    const auto tr = texts_of(Find_Wyckoff_Row(std::string(key) + ":R"));
    ASSERT_EQ(th.size(), tr.size()) << key;
    // Operators of the hexagonal setting, because the rhombohedral points are converted to
    // hexagonal axes before they are compared.
    const auto ops = fx.setting.at(setting_row(key)).all();
    for (size_t k = 0; k < tr.size(); ++k) {
      const Affine a = parsed(tr[k]);
      // Turns rhombohedral coordinates into hexagonal ones. A point x,x,x becomes 0,0,x and so
      // lies on "0,0,z". For "R -3:R", 1/2,0,0 becomes 1/3,1/6,1/6; adding the centring
      // 2/3,1/3,1/3 gives 0,1/2,1/2 within the cell, which the threefold axis carries to
      // 1/2,0,1/2, the fourth hexagonal text.
      auto hex = [](const V& p) {
        return V{(2 * p[0] - p[1] - p[2]) / 3, (p[0] + p[1] - 2 * p[2]) / 3, (p[0] + p[1] + p[2]) / 3};
      };
      const V p1 = hex(symtest::point(a, generic)), p2 = hex(symtest::point(a, V{0.4111, 0.0587, 0.2333}));
      const Affine b = parsed(th[k]);
      bool found = false;
      for (const Op& o : ops)
        found = found || (symtest::on_site(b, symtest::apply(o, p1)) && symtest::on_site(b, symtest::apply(o, p2)));
      EXPECT_TRUE(found) << key << ":R text " << k + 1 << " " << tr[k] << " against " << th[k];
    }
  }
}

TEST(WyckoffTable, LookupByKey) {
  Load_Wyckoff_Table();
  // A result of 0 does not mean that the symbol is unknown: "P 1 2 1" and "P M 3" are settings
  // without a row of their own, which LookupThroughTheHallSymbol resolves by another route. The
  // lower-case "p m m m" shows that case counts.
  struct Case { std::string symbol; int row; };
  const Case cases[] = {
      {"P 21/C", 22},
      {vx::rt::fit("P 21/C", 20), 22},
      {"P 21/N", 23},
      {"P 2/N", 20},
      {"C C", 13},
      {"R 3", 176},
      {"R 3:R", 177},
      {"P M M M", 59},
      {"p m m m", 0},
      {"P 2 M M", 0},
      {"P 1 1 2", 0},
      {"A N", 0},
      {"P M 3", 0},
      {"P 1 2 1", 0},
      {"P 21/C      extra", 22},  // only the first 12 characters count
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find_Wyckoff_Row(c.symbol), c.row) << "'" << c.symbol << "'";
  }
}

// The space-group constructor reads the reference rows one orbit at a time, as compiled in: they must be the
// rows the loadable table and the whole reference table hold, and nothing outside them.
TEST(WyckoffTable, ReferenceOrbitsAsTheTablesHoldThem) {
  Load_Wyckoff_Table();
  const auto& reference = Reference_Wyckoff_Table();
  ASSERT_EQ(reference.size(), 273);
  for (int i = 1; i <= 273; ++i) {
    EXPECT_EQ(Reference_Wyckoff_Orbit_Count(i), Wyckoff_Table(i).Orbit_Count) << i;
    EXPECT_EQ(reference(i).Group_Symbol.view(), Wyckoff_Table(i).Group_Symbol.view()) << i;
    // Runs over the 26 slots and not just to Orbit_Count, so the copies must also agree on which
    // slots are unused.
    for (int k = 1; k <= 26; ++k) {
      EXPECT_EQ(reference(i).Orbit_Texts(k).view(), Wyckoff_Table(i).Orbit_Texts(k).view()) << i << " " << k;
      const std::string expected = k <= Wyckoff_Table(i).Orbit_Count ? Wyckoff_Table(i).Orbit_Texts(k).trimmed() : "";
      EXPECT_EQ(Reference_Wyckoff_Orbit_Text(i, k), expected) << i << " " << k;
    }
  }
  EXPECT_EQ(Reference_Wyckoff_Orbit_Text(59, 26), "x,y,1/2");
  // Each pair breaks one bound: row 0 and row 274 lie outside the table, slots 0 and 27 outside
  // the 26 slots. The last two are valid slots behind the count, as row 22 has 4 texts and row 1
  // has none.
  struct Outside { int row, k; } outside[] = {{0, 1}, {274, 1}, {59, 0}, {59, 27}, {22, 5}, {1, 1}};
  for (const Outside& o : outside) EXPECT_TRUE(Reference_Wyckoff_Orbit_Text(o.row, o.k).empty()) << o.row << " " << o.k;
  EXPECT_EQ(Reference_Wyckoff_Orbit_Count(0), 0);
  EXPECT_EQ(Reference_Wyckoff_Orbit_Count(274), 0);
}

// A setting without a row of its own finds the positions of the row with its Hall symbol.
TEST(WyckoffTable, LookupThroughTheHallSymbol) {
  Load_Wyckoff_Table();
  Load_Setting_Table();
  // A null via marks a setting that has no equivalent row, for which the lookup must return 0.
  // Otherwise the expected row is found through the key in via, so this list does not depend on
  // row numbers.
  struct Case { const char* symbol; const char* via; };
  const Case cases[] = {{"P 1 2 1", "P 2"},       {"C 1 2/M 1", "C 2/M"}, {"P 1 21/C 1", "P 21/C"},
                        {"P M 3", "P M -3"},      {"P N 3", "P N -3"},     {"F D 3 M", "F D -3 M"},
                        {"A 1 2/M 1", "A 2/M"},   {"P 1 1 2", nullptr},    {"A N", nullptr},
                        {"P 2 M M", nullptr},     {"B 21/M", nullptr}};
  for (const Case& c : cases) {
    const int s = setting_row(c.symbol);
    ASSERT_GT(s, 0) << c.symbol;
    const int row = Find_Wyckoff_Row_Of_Setting(c.symbol, Setting_Table(s).Hall_Symbol.view());
    EXPECT_EQ(row, c.via ? Find_Wyckoff_Row(c.via) : 0) << c.symbol;
  }
  // Every setting reached this way has exactly the operators of the row's own setting.
  int with_positions = 0;
  for (int i = 1; i <= 612; ++i) {
    const Setting_Entry& e = Setting_Table(i);
    const int row = Find_Wyckoff_Row_Of_Setting(e.HM_Symbol.view(), e.Hall_Symbol.view());
    // Settings without a matching row are legitimate and skipped. The total expected below is 317,
    // which leaves 295 of the 612 settings without positions.
    if (row == 0) continue;
    ++with_positions;
    // Goes back from the found row to the setting that carries its key, so that the Hall symbols
    // of two settings can be compared. For a setting that has its own row, both sides are the same
    // entry.
    const int own = setting_row(Wyckoff_Table(row).Group_Symbol.view());
    EXPECT_EQ(Setting_Table(own).Hall_Symbol, e.Hall_Symbol.view()) << e.HM_Symbol.trimmed();
  }
  // The keys, 26 full monoclinic symbols (row 113 repeating row 111), 17 cubic symbols without
  // the bar, and "C C C B:1", which has the operators of "C C C A:1".
  EXPECT_EQ(with_positions, 273 + 26 + 17 + 1);
  EXPECT_EQ(Find_Wyckoff_Row_Of_Setting("P 1 2 1", ""), 0);
}
