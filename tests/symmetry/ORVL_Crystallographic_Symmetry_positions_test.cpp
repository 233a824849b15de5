/*
 * Tests how many symmetry-equivalent points a position has, by comparing independent routes to the
 * same number: the multiplicity, the occupancy factor, the order of the site's stabiliser, the
 * list of orbit texts and the list of equivalent coordinates. Position texts are turned into
 * numeric points by giving their free parameters fixed values, and the results are held against
 * tabulated multiplicities and site symmetries. Groups come from helper functions, from the symbol
 * constructor or from generator texts. The lookup tables must be loaded before a Wyckoff row is
 * searched, and the error flag and the tolerance are global state that calls can change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ORVL_Crystallographic_Symmetry_groups.hpp"
#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::V3;
using vx::rt::Vec;

namespace {

// A point of the position text with generic values of its free parameters.
V3<float> point_of(const std::string& text) {
  // The text is read as an operator: the matrix holds the coefficients of x, y, z and the vector
  // the constants. With the values below, x,x,1/4 becomes (0.1234, 0.1234, 0.25).
  M3<int> p{};
  V3<float> t{};
  cs::Read_Operator_Text(text, 1, p, t, false);
  // The values are unequal and are no simple fractions. A parameter of 0 or 1/4 could drop the
  // point onto a more symmetric position, and its multiplicity would then be too small.
  const V3<float> free{0.1234f, 0.2718f, 0.3862f};
  V3<float> x{};
  for (int i = 1; i <= 3; ++i) {
    x(i) = t(i);
    for (int k = 1; k <= 3; ++k) x(i) += static_cast<float>(p(i, k)) * free(k);
  }
  return x;
}

// The group and its Wyckoff positions come from different tables with different spellings, so both
// symbols are kept. The shift moves the group's origin to the one that the position texts refer
// to.
struct SpecialPositions {
  const char* group;      // generator-table symbol
  const char* wyckoff;    // Wyckoff-table symbol
  V3<float> origin_shift;
  std::vector<int> multiplicities;  // International Tables, letters a, b, ...
};

const std::vector<SpecialPositions>& special_positions() {
  // Static, so the list is built once and the returned reference stays valid.
  static const std::vector<SpecialPositions> cases = {
      {"P m -3 m", "P M -3 M", {}, {1, 1, 3, 3, 6, 6, 8, 12, 12, 12, 24, 24, 24}},
      {"F d -3 m", "F D -3 M", {}, {8, 8, 16, 16, 32, 48, 96, 96}},
      // Origin choice 1: the origin at -43m, 1/8,1/8,1/8 from the inversion centre.
      {"F d -3 m", "F D -3 M:1", {0.125f, 0.125f, 0.125f}, {8, 8, 16, 16, 32, 48, 96, 96}},
      {"P 63/m m c", "P 63/M M C", {}, {2, 2, 2, 2, 4, 4, 6, 6, 12, 12, 12}},
      {"R -3 m", "R -3 M", {}, {3, 3, 6, 9, 9, 18, 18, 18}},
      {"I m -3 m", "I M -3 M", {}, {2, 6, 8, 12, 12, 16, 24, 24, 48, 48, 48}},
      {"C 2/m", "C 2/M", {}, {2, 2, 2, 2, 4, 4, 4, 4, 4}},
      {"P -1", "P -1", {}, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  return cases;
}

}  // namespace

TEST(SymmetryPositions, MultiplicitiesAndStabilisersOfSpecialPositions) {
  // The table must be filled before rows are looked up. The search gives 0 for a symbol it does
  // not find, which is why the row is asserted to be positive.
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  for (const SpecialPositions& c : special_positions()) {
    cs::Space_Group g = symtest::group_named(c.group, c.origin_shift);
    ASSERT_GT(g.Multiplicity, 0) << c.group;
    int row = ORVL_Symmetry_Tables::Find_Wyckoff_Row(c.wyckoff);
    ASSERT_GT(row, 0) << c.wyckoff;
    const auto& e = ORVL_Symmetry_Tables::Wyckoff_Table(row);
    // Also protects the loop below, which uses the orbit number to index the expected
    // multiplicities.
    ASSERT_EQ(e.Orbit_Count, static_cast<int>(c.multiplicities.size())) << c.wyckoff;
    for (int k = 1; k <= e.Orbit_Count; ++k) {
      const std::string text = e.Orbit_Texts(k).trimmed();
      const int expected = c.multiplicities[static_cast<size_t>(k - 1)];
      V3<float> x = point_of(text);
      EXPECT_EQ(cs::Position_Multiplicity(x, g), expected) << c.wyckoff << " " << text;
      // The factor is the multiplicity divided by the group order. For position a of F d -3 m that
      // is 8/192.
      EXPECT_FLOAT_EQ(cs::Site_Occupancy_Factor(x, g),
                      static_cast<float>(expected) / static_cast<float>(g.Multiplicity))
          << c.wyckoff << " " << text;
      int n = 0;
      // The arrays are as long as the group order, which is the most operators that can fix a
      // point.
      Vec<int> ops(g.Multiplicity, 0);
      Mat<float> translations(3, g.Multiplicity, 0.0f);
      // The point is first brought into the unit cell, because the stabiliser search covers a
      // limited range of lattice translations; the edge-case test below shows a pair lost at x =
      // 1.5. The count comes back both as return value and as argument.
      int value = cs::Site_Stabilizer(cs::detail::reduced(x), g, n, ops, translations);
      EXPECT_EQ(value, n);
      // Orbit size times stabiliser order equals the group order: 192 / 8 = 24 operators for
      // position a of F d -3 m, the order of -43m.
      EXPECT_EQ(n, g.Multiplicity / expected) << c.wyckoff << " " << text;
      for (int s = 1; s <= n; ++s) {
        cs::Symmetry_Operator o = g.Operators(ops(s));
        // Each operator found must carry the point back onto itself once its stored lattice
        // translation is added. This catches a list with the right length but the wrong members.
        V3<float> image = cs::Apply_Operator(o, cs::detail::reduced(x)) +
                          V3<float>{translations(1, s), translations(2, s), translations(3, s)};
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(image(i), cs::detail::reduced(x)(i), 4e-4f) << c.wyckoff << " " << text;
      }
      int count = 0;
      // Forty-eight entries are enough, because images that differ by a centring vector are listed
      // once and no crystallographic point group has more than 48 elements.
      vx::rt::FVec<Text<40>, 48> texts;
      cs::Position_Orbit_Texts(g, text, count, texts);
      EXPECT_FALSE(cs::Symmetry_Error);
      // The texts leave out centring copies, so the count is multiplied by the number of centring
      // vectors, the null one included: 2 texts times 4 for an F lattice give 8.
      EXPECT_EQ(count * g.Centring_Count, expected) << c.wyckoff << " " << text;
      EXPECT_EQ(texts(1).trimmed(), text);
      int merged = 0;
      Mat<float> orbit(3, g.Multiplicity, 0.0f);
      // With true, points related by a centring vector are merged and the product gives the
      // multiplicity. The call without it lists the full orbit, which must give the same number
      // directly.
      cs::Equivalent_Positions(x, g, merged, orbit, true);
      EXPECT_EQ(merged * g.Centring_Count, expected) << c.wyckoff << " " << text;
      int all = 0;
      cs::Equivalent_Positions(x, g, all, orbit);
      EXPECT_EQ(all, expected) << c.wyckoff << " " << text;
    }
  }
}

namespace {

// The rotation types of a site-symmetry group of International Tables, orientation left out:
// how many of its operators are of each type (1, -1, 2, m = -2, 3, -3, 4, -4, 6, -6).
std::map<int, int> site_group_types(const std::string& symbol) {
  // The counts of a row add up to the group's order, for example 1 + 1 + 2 = 4 for mm2. Comparing
  // by type separates groups of equal order, such as 2 and m. A symbol that is not in the table
  // makes at() throw.
  static const std::map<std::string, std::map<int, int>> groups = {
      {"1", {{1, 1}}},
      {"2", {{1, 1}, {2, 1}}},
      {"m", {{1, 1}, {-2, 1}}},
      {"2/m", {{1, 1}, {2, 1}, {-1, 1}, {-2, 1}}},
      {"mm2", {{1, 1}, {2, 1}, {-2, 2}}},
      {"3m", {{1, 1}, {3, 2}, {-2, 3}}},
      {"-3m", {{1, 1}, {3, 2}, {2, 3}, {-1, 1}, {-3, 2}, {-2, 3}}},
      {"-6m2", {{1, 1}, {3, 2}, {2, 3}, {-6, 2}, {-2, 4}}},
      {"4mm", {{1, 1}, {2, 1}, {4, 2}, {-2, 4}}},
      {"4/mmm", {{1, 1}, {2, 5}, {4, 2}, {-1, 1}, {-4, 2}, {-2, 5}}},
      {"-43m", {{1, 1}, {2, 3}, {3, 8}, {-4, 6}, {-2, 6}}},
      {"m-3m", {{1, 1}, {2, 9}, {3, 8}, {4, 6}, {-1, 1}, {-2, 9}, {-3, 8}, {-4, 6}}},
  };
  return groups.at(symbol);
}

struct Site {
  int multiplicity;
  const char* symmetry;  // International Tables' site symmetry without its orientation dots
};

struct BuiltGroup {
  const char* symbol;
  std::vector<Site> sites;  // letters a, b, ... (general position left out)
};

}  // namespace

// Groups from the constructor: each Wyckoff orbit it attaches has the multiplicity of
// International Tables, and the stabiliser of its first position is the site-symmetry group
// listed there (order and rotation types), every element of it fixing the point.
TEST(SymmetryPositions, SpecialPositionsOfConstructedGroups) {
  // Sites stand in letter order, since the loop below matches them to the constructor's orbits by
  // position.
  const std::vector<BuiltGroup> cases = {
      {"P m -3 m",
       {{1, "m-3m"}, {1, "m-3m"}, {3, "4/mmm"}, {3, "4/mmm"}, {6, "4mm"}, {6, "4mm"}, {8, "3m"}, {12, "mm2"},
        {12, "mm2"}, {12, "mm2"}, {24, "m"}, {24, "m"}, {24, "m"}}},
      {"F d -3 m",
       {{8, "-43m"}, {8, "-43m"}, {16, "-3m"}, {16, "-3m"}, {32, "3m"}, {48, "mm2"}, {96, "m"}, {96, "2"}}},
      {"F d -3 m:1",
       {{8, "-43m"}, {8, "-43m"}, {16, "-3m"}, {16, "-3m"}, {32, "3m"}, {48, "mm2"}, {96, "m"}, {96, "2"}}},
      {"P 63/m m c",
       {{2, "-3m"}, {2, "-6m2"}, {2, "-6m2"}, {2, "-6m2"}, {4, "3m"}, {4, "3m"}, {6, "2/m"}, {6, "mm2"},
        {12, "2"}, {12, "m"}, {12, "m"}}},
      {"R -3 m", {{3, "-3m"}, {3, "-3m"}, {6, "3m"}, {9, "2/m"}, {9, "2/m"}, {18, "2"}, {18, "2"}, {18, "m"}}},
  };
  for (const BuiltGroup& c : cases) {
    cs::Space_Group g;
    cs::Reset_Symmetry_Error();
    cs::Set_SpaceGroup(c.symbol, g);
    ASSERT_FALSE(cs::Symmetry_Error) << c.symbol << ": " << cs::Symmetry_Error_Message.trimmed();
    ASSERT_EQ(g.Wyckoff.Orbit_Count, static_cast<int>(c.sites.size())) << c.symbol;
    for (int k = 1; k <= g.Wyckoff.Orbit_Count; ++k) {
      const Site& site = c.sites[static_cast<size_t>(k - 1)];
      const std::string text = g.Wyckoff.Orbits(k).Position_Texts(1).trimmed();
      const std::string where = std::string(c.symbol) + " " + static_cast<char>('a' + k - 1) + " " + text;
      // The stabiliser and the image comparison below both use this reduced point; mixing it with
      // the unreduced one could leave a whole lattice translation between them.
      const V3<float> x = cs::detail::reduced(point_of(text));
      EXPECT_EQ(g.Wyckoff.Orbits(k).Multiplicity, site.multiplicity) << where;
      EXPECT_EQ(cs::Position_Multiplicity(x, g), site.multiplicity) << where;
      int n = 0;
      Vec<int> ops(g.Multiplicity, 0);
      Mat<float> translations(3, g.Multiplicity, 0.0f);
      cs::Site_Stabilizer(x, g, n, ops, translations);
      const std::map<int, int> expected = site_group_types(site.symmetry);
      int order = 0;
      // The expected order is the sum over the types: 1 + 5 + 2 + 1 + 2 + 5 = 16 for 4/mmm, which
      // agrees with 48 / 3 for position c of P m -3 m.
      for (const auto& [type, count] : expected) order += count;
      ASSERT_EQ(n, order) << where << " site symmetry " << site.symmetry;
      std::map<int, int> types;
      for (int s = 1; s <= n; ++s) {
        const cs::Symmetry_Operator& o = g.Operators(ops(s));
        // A type seen for the first time starts at zero. Types that do not occur get no entry, so
        // comparing the maps also detects an operator of a type the site group lacks.
        ++types[cs::Rotation_Type(o.Rotation)];
        V3<float> image = cs::Apply_Operator(o, x) + V3<float>{translations(1, s), translations(2, s), translations(3, s)};
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(image(i), x(i), 4e-4f) << where;
      }
      EXPECT_EQ(types, expected) << where << " site symmetry " << site.symmetry;
    }
  }
}

// Every special position of every group in the Wyckoff table: the orbit texts and the
// multiplicity count the same points.
TEST(SymmetryPositions, OrbitTextsAgreeWithMultiplicitiesForAllGroups) {
  ORVL_Symmetry_Tables::Load_Wyckoff_Table();
  int checked = 0;
  for (int n = 1; n <= 230; ++n) {
    cs::Space_Group g = symtest::group_number(n);
    int row = ORVL_Symmetry_Tables::Find_Wyckoff_Row(g.HM_Symbol.trimmed());
    // A group whose symbol has no row is skipped, so the loop alone could pass without comparing
    // anything. The count of checked positions, tested at the end, rules that out.
    if (row == 0) continue;
    const auto& e = ORVL_Symmetry_Tables::Wyckoff_Table(row);
    for (int k = 1; k <= e.Orbit_Count; ++k) {
      const std::string text = e.Orbit_Texts(k).trimmed();
      int count = 0;
      vx::rt::FVec<Text<40>, 48> texts;
      cs::Position_Orbit_Texts(g, text, count, texts);
      int m = cs::Position_Multiplicity(point_of(text), g);
      EXPECT_EQ(count * g.Centring_Count, m) << n << " " << g.HM_Symbol.trimmed() << " " << text;
      // A special position is fixed by at least one operator besides the identity, so its
      // multiplicity must stay below the group order.
      EXPECT_LT(m, g.Multiplicity) << n << " " << text;  // special positions only
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(SymmetryPositions, GeneralAndEdgeCases) {
  // The group has two operators. The origin lies on the inversion centre and counts once, giving
  // 1/2, while a general point counts twice and gives 1.
  cs::Space_Group p1bar = symtest::group_named("P -1");
  EXPECT_EQ(cs::Position_Multiplicity(V3<float>{0.0f, 0.0f, 0.0f}, p1bar), 1);
  EXPECT_FLOAT_EQ(cs::Site_Occupancy_Factor(V3<float>{0.0f, 0.0f, 0.0f}, p1bar), 0.5f);
  EXPECT_EQ(cs::Position_Multiplicity(V3<float>{0.1f, 0.2f, 0.3f}, p1bar), 2);
  EXPECT_FLOAT_EQ(cs::Site_Occupancy_Factor(V3<float>{0.1f, 0.2f, 0.3f}, p1bar), 1.0f);

  // The tolerance is the default again afterwards, whatever the caller had set.
  orvl_math_general::set_epsg(1.0e-3f);
  (void)cs::Position_Multiplicity(V3<float>{0.1f, 0.2f, 0.3f}, p1bar);
  EXPECT_EQ(orvl_math_general::epsg, 1.0e-5f);

  int n = 0;
  Vec<int> ops(2, 0);
  Mat<float> tr(3, 2, 0.0f);
  cs::Site_Stabilizer(V3<float>{0.0f, 0.0f, 0.0f}, p1bar, n, ops, tr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ops(2), 2);
  EXPECT_EQ(tr(1, 2), 0.0f);
  // Inversion takes 1/2 to -1/2, so the operator fixes the point only together with a translation
  // of 1 along each axis. At the origin above, the translation was 0.
  cs::Site_Stabilizer(V3<float>{0.5f, 0.5f, 0.5f}, p1bar, n, ops, tr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(tr(1, 2), 1.0f);
  EXPECT_EQ(tr(3, 2), 1.0f);
  cs::Site_Stabilizer(V3<float>{1.5f, 0.0f, 0.0f}, p1bar, n, ops, tr);
  EXPECT_EQ(n, 1);  // the pair needs a translation of 3

  cs::Space_Group c2m = symtest::group_named("C 2/m");
  const V3<float> general{0.11f, 0.23f, 0.37f};
  int all = 0, merged = 0;
  Mat<float> orbit(3, c2m.Multiplicity, 0.0f);
  Vec<int> numbers(c2m.Multiplicity, 0);
  // The group has 8 operators, half of them centring copies, so merging leaves 4 points.
  cs::Equivalent_Positions(general, c2m, all, orbit, numbers);
  EXPECT_EQ(all, c2m.Multiplicity);
  cs::Equivalent_Positions(general, c2m, merged, orbit, numbers, true);
  EXPECT_EQ(merged, c2m.Multiplicity / 2);
  EXPECT_EQ(cs::Position_Multiplicity(general, c2m), c2m.Multiplicity);

  // The first point is returned as given, 1.1, and not reduced. The inverted one, -1.1, is brought
  // into the cell as -1.1 + 2 = 0.9. The numbers array records which operator produced each point.
  cs::Equivalent_Positions(V3<float>{1.1f, 0.2f, 0.3f}, p1bar, n, orbit, numbers);
  EXPECT_EQ(n, 2);
  EXPECT_FLOAT_EQ(orbit(1, 1), 1.1f);
  EXPECT_NEAR(orbit(1, 2), 0.9f, 1e-6f);
  EXPECT_EQ(numbers(2), 2);
  // Either of the two later optional flags leaves the inverted point at -0.1 instead of moving it
  // to 0.9. Nullopt skips the flags before the one being tested.
  cs::Equivalent_Positions(V3<float>{0.1f, 0.2f, 0.3f}, p1bar, n, orbit, numbers, std::nullopt, true);
  EXPECT_NEAR(orbit(1, 2), -0.1f, 1e-6f);
  cs::Equivalent_Positions(V3<float>{0.1f, 0.2f, 0.3f}, p1bar, n, orbit, numbers, std::nullopt, std::nullopt, true);
  EXPECT_NEAR(orbit(1, 2), -0.1f, 1e-6f);

  // An orbit array with too little room is given room instead of being overrun.
  Mat<float> small(3, 1, 0.0f);
  cs::Equivalent_Positions(general, c2m, all, small);
  EXPECT_EQ(all, c2m.Multiplicity);
  EXPECT_GE(small.ubound(2), c2m.Multiplicity);

  // A group without operators has no occupancy factor.
  cs::Space_Group empty;
  // Cleared here so that the error seen below comes from the occupancy factor, which has no group
  // order to divide by.
  cs::Reset_Symmetry_Error();
  EXPECT_EQ(cs::Site_Occupancy_Factor(general, empty), 0.0f);
  EXPECT_TRUE(cs::Symmetry_Error);
  EXPECT_EQ(cs::Position_Multiplicity(general, empty), 0);
}

TEST(SymmetryPositions, LatticeZUsesTheGroupsOwnCentringVectors) {
  // A group on a lattice Z with the centring (0, 0, 1/2), whatever lattice was set last.
  cs::Space_Group g = symtest::build_group("P -1", "-x,-y,-z; x,y,z+1/2");
  ASSERT_EQ(g.Centring_Count, 2);
  g.Lattice_Letter = "Z";
  // Selects another lattice to disturb the shared centring vectors. With the F vectors the points
  // x and x + (0,0,1/2) would not be equivalent, and the merged orbit would have 4 points instead
  // of the 2 expected below.
  cs::Lattice_Centring_Vectors("F");
  const V3<float> x{0.1f, 0.2f, 0.3f};
  EXPECT_EQ(cs::Position_Multiplicity(x, g), 4);
  int merged = 0;
  Mat<float> orbit(3, g.Multiplicity, 0.0f);
  cs::Equivalent_Positions(x, g, merged, orbit, true);
  EXPECT_EQ(merged, 2);
  // Four operators need a 4 by 4 table. The products must close under the group's own centring,
  // otherwise the error flag would be raised.
  Mat<int> table(4, 4, 0);
  cs::Reset_Symmetry_Error();
  cs::Multiplication_Table(g, table);
  EXPECT_FALSE(cs::Symmetry_Error);
}

TEST(SymmetryPositions, SubOrbitsProductsAndPointLists) {
  cs::Space_Group p4mmm = symtest::group_named("P 4/m m m");
  // The four points x,0,0 etc. of 4d... take x,x,0 (orbit of 4) split by the twofold axis along z.
  const V3<float> x{0.2f, 0.2f, 0.0f};
  // The list holds operator numbers: the identity first, then the twofold axis found by its text.
  // An entry not found stays 0, which the assertion after the loop catches.
  Vec<int> list(3, 0);
  list(1) = 1;
  for (int k = 2; k <= p4mmm.Multiplicity; ++k)
    if (p4mmm.Operator_Texts(k).trimmed() == "-x,-y,z") list(2) = k;
  ASSERT_GT(list(2), 0);
  int n = 0;
  Mat<float> orbit(3, p4mmm.Multiplicity, 0.0f);
  Vec<int> sub(p4mmm.Multiplicity, 0);
  // The axis pairs (0.2,0.2,0) with (-0.2,-0.2,0), and (-0.2,0.2,0) with (0.2,-0.2,0). That makes
  // two sub-orbits of two points each, numbered from 1, with the starting point in the first.
  cs::Orbit_And_Sub_Orbits(x, p4mmm, list, n, orbit, sub);
  EXPECT_EQ(n, 4);
  // Indexed by sub-orbit number, so element 0 stays unused. The range assertions in the loop come
  // before the number is used as an index.
  std::vector<int> counts(3, 0);
  for (int j = 1; j <= n; ++j) {
    ASSERT_GE(sub(j), 1);
    ASSERT_LE(sub(j), 2);
    ++counts[static_cast<size_t>(sub(j))];
  }
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(sub(1), 1);

  cs::Symmetry_Operator a;
  a.Rotation = M3<int>::identity();
  a.Translation = V3<float>{0.5f, 0.0f, 0.0f};
  // Applying the shift twice gives 1/2 + 1/2 = 1, which reduces to 0; with false the whole
  // translation is kept. The text version below follows the same rule.
  EXPECT_EQ(cs::Operator_Product_Reduced(a, a).Translation, (V3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(cs::Operator_Product_Reduced(a, a, false).Translation, (V3<float>{1.0f, 0.0f, 0.0f}));
  Text<40> t;
  // A quarter turn applied twice is a half turn, and the shift doubles: -y,x becomes -x,-y and 1/4
  // + 1/4 becomes 1/2.
  cs::Operator_Text_Product("-y,x,z+1/4", "-y,x,z+1/4", t);
  EXPECT_EQ(t.trimmed(), "-x,-y,z+1/2");
  cs::Operator_Text_Product("x+1/2,y,z", "x+1/2,y,z", t, false);
  EXPECT_EQ(t.trimmed(), "x+1,y,z");

  cs::Point_List points;
  // The flag adds a fourth row to the coordinates, which otherwise have three. A negative size is
  // treated as zero points.
  cs::Allocate_Point_List(points, 5, true);
  EXPECT_EQ(points.Point_Count, 5);
  EXPECT_EQ(points.Point_Coordinates.ubound(1), 4);
  EXPECT_EQ(points.Point_Coordinates.ubound(2), 5);
  cs::Allocate_Point_List(points, -2);
  EXPECT_EQ(points.Point_Coordinates.ubound(1), 3);
  EXPECT_EQ(points.Point_Coordinates.ubound(2), 0);
  EXPECT_EQ(points.Point_Spare_Count, 0);
}

TEST(SymmetryPositions, OrbitTextsOfPositions) {
  cs::Space_Group p1 = symtest::group_named("P 1"), p1bar = symtest::group_named("P -1");
  vx::rt::FVec<Text<40>, 48> texts;
  int n = 0;
  cs::Position_Orbit_Texts(p1, "x,y,z", n, texts);
  EXPECT_EQ(n, 1);
  // Leading blanks are dropped before the text is stored, entries beyond the count are left blank,
  // and a blank position gives an empty orbit.
  cs::Position_Orbit_Texts(p1bar, "   x,y,z", n, texts);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(texts(1).trimmed(), "x,y,z");
  EXPECT_EQ(texts(2).trimmed(), "-x,-y,-z");
  EXPECT_TRUE(texts(3).blank());
  cs::Position_Orbit_Texts(p1bar, "   ", n, texts);
  EXPECT_EQ(n, 0);
  // An image one centring translation away from a listed text is not listed again.
  cs::Space_Group c2m = symtest::group_named("C 2/m");
  // Inversion gives 3/4,3/4,0, which is the first text shifted by (1/2,1/2,0), and the mirror
  // image 1/4,3/4,0 matches the second text in the same way. Two texts remain from four operators.
  cs::Position_Orbit_Texts(c2m, "1/4,1/4,0", n, texts);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(texts(2).trimmed(), "3/4,1/4,0");
  // A list shorter than the orbit is filled and the failure reported.
  vx::rt::FVec<Text<40>, 1> one;
  // The orbit has two texts but there is room for one, so the count stops at 1 and the error flag
  // is the sign that the list is incomplete.
  cs::Position_Orbit_Texts(p1bar, "x,y,z", n, one);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(cs::Symmetry_Error);
}
