/*
 * Moves space groups to other axes, origins and conventions and checks the operators, texts and
 * errors that come out. Groups are compared through ops_of, which makes a set of the operators so
 * that their order does not matter. Setting_Change_NonConv fills a General_Space_Group with
 * real-valued rotations, which Copy_General_Space_Group must turn into a Space_Group before ops_of
 * can take it. Failure is read from the shared Symmetry_Error and Symmetry_Error_Message, which
 * later calls overwrite, so a check has to stand between the call it judges and the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

using namespace ORVL_Crystallographic_Symmetry;

namespace {

using Key = std::tuple<std::vector<int>, int, int, int>;

// Two records give the same set when they hold the same operators modulo whole cell translations,
// in whatever order. A repeated operator collapses into one key, so a wrong Multiplicity has to be
// checked apart.
std::set<Key> ops_of(const Space_Group& g) {
  std::set<Key> s;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::vector<int> r;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r.push_back(g.Operators(k).Rotation(i, j));
    // Translations become whole twenty-fourths in 0..23. The remainder of a negative number is
    // negative in C++, hence the added 24 and the second remainder: -1/4 gives -6, then 18, the
    // same key as 3/4, while 0 gives 24 and then 0 again.
    auto t = [&](int i) { return ((vx::rt::nint(24.0f * g.Operators(k).Translation(i)) % 24) + 24) % 24; };
    s.insert({r, t(1), t(2), t(3)});
  }
  return s;
}

// Fills the matrix row by row, each row being one new axis in terms of the old ones: a third row
// of 1, 0, 1 means c' = a + c. The list must hold nine values, because the iterator is advanced
// without a check.
M3<float> rows(std::initializer_list<float> v) {
  M3<float> m{};
  auto it = v.begin();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = *it++;
  return m;
}

// For messages compared without their leading blanks; trimmed() alone takes off the trailing ones.
std::string tl(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

}  // namespace

// With the unit matrix the group must come out unchanged: 2 reduced operators, doubled by the
// inversion at the origin, make the 4 of P 21/c. The Hall symbol carries the prefix "From:"
// because it names the group the setting was derived from.
TEST(SettingChange, UnitMatrixKeepsTheGroup) {
  Space_Group g;
  Set_SpaceGroup("P 21/c", g);
  General_Space_Group n;
  Setting_Change_NonConv(rows({1, 0, 0, 0, 1, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, g, n);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  EXPECT_EQ(n.Multiplicity, 4);
  EXPECT_EQ(n.Reduced_Operator_Count, 2);
  EXPECT_EQ(n.Centrosymmetry_Code, 2);
  EXPECT_EQ(n.Lattice_Letter.trimmed(), "P");
  EXPECT_EQ(n.HM_Symbol.trimmed(), "P21/c");
  EXPECT_EQ(n.Hall_Symbol.trimmed(), "From:-P 2ybc");
  EXPECT_EQ(n.Setting_Text.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(n.Centrosymmetry_Text.trimmed(), "Centric, -1 at (0,0,0)");
  Text<80> t;
  Setting_Transformation_Text(rows({1, -1, 0, 1, 1, 0, 0, 0, 1}), V3<float>{0.5f, 0.0f, 0.0f}, t);
  EXPECT_EQ(t.trimmed(), "a'=a-b, b'=a+b, c'=c  -> Origin: (1/2,0,0)");
  Text<80> u;
  // This matrix is the transpose of the one above and yet must give the same text: with "IT" the
  // new axes are read from the columns instead of the rows.
  Setting_Transformation_Text(rows({1, 1, 0, -1, 1, 0, 0, 0, 1}), V3<float>{0.5f, 0.0f, 0.0f}, u, "IT");
  EXPECT_EQ(u.trimmed(), t.trimmed());
}

// P 21/c to P 21/n (c' = a + c) and a C-centred cell to its primitive cell and back.
TEST(SettingChange, HandCheckedSettings) {
  // A null target means that no group is built directly for comparison; such a case checks the
  // lattice letter and the multiplicity only.
  struct Case {
    const char* from;
    M3<float> matrix;
    const char* to;  // group built directly in the new setting
    const char* letter;
  };
  // The determinant tells what happens to the centring. The second matrix has 0.25 + 0.25 = 0.5,
  // so the cell is halved and C becomes P; the third has 1 + 1 = 2, so the cell is doubled and P
  // becomes C.
  const Case cases[] = {
      {"P 1 21/c 1", rows({1, 0, 0, 0, 1, 0, 1, 0, 1}), "P 1 21/n 1", "P"},
      {"C 1 2/m 1", rows({0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 1}), nullptr, "P"},
      {"P 1 1 2/m", rows({1, -1, 0, 1, 1, 0, 0, 0, 1}), "C 1 1 2/m", "C"},
  };
  for (const Case& c : cases) {
    Space_Group g, copy;
    Set_SpaceGroup(c.from, g);
    ASSERT_FALSE(Symmetry_Error) << c.from;
    General_Space_Group n;
    Setting_Change_NonConv(c.matrix, V3<float>{0.0f, 0.0f, 0.0f}, g, n);
    ASSERT_FALSE(Symmetry_Error) << c.from << ": " << Symmetry_Error_Message.trimmed();
    EXPECT_EQ(n.Lattice_Letter.trimmed(), c.letter) << c.from;
    Copy_General_Space_Group(n, copy);
    ASSERT_FALSE(Symmetry_Error) << c.from;
    if (c.to) {
      Space_Group direct;
      Set_SpaceGroup(c.to, direct, "HMS");
      EXPECT_EQ(ops_of(copy), ops_of(direct)) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(n.Multiplicity, copy.Multiplicity);
  }
  // C 2/m to its primitive cell (4 operators, no centring) and back to the same 8 operators.
  Space_Group c2m, prim, back;
  Set_SpaceGroup("C 1 2/m 1", c2m);
  General_Space_Group n1, n2;
  Setting_Change_NonConv(rows({0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, c2m, n1);
  EXPECT_EQ(n1.Multiplicity, 4);
  EXPECT_EQ(n1.Centring_Count, 1);
  Copy_General_Space_Group(n1, prim);
  // This matrix is the inverse of the one that led to the primitive cell. Its determinant of 2
  // doubles the cell, so the 4 operators become 8 again, now with the C centring.
  Setting_Change_NonConv(rows({1, 1, 0, -1, 1, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, prim, n2);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  EXPECT_EQ(n2.Lattice_Letter.trimmed(), "C");
  Copy_General_Space_Group(n2, back);
  EXPECT_EQ(ops_of(back), ops_of(c2m));
}

TEST(SettingChange, Failures) {
  Space_Group g;
  Set_SpaceGroup("P 21/c", g);
  General_Space_Group n;
  // The first two rows are equal, so the determinant is zero and the matrix has no inverse.
  Setting_Change_NonConv(rows({1, 0, 0, 1, 0, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, g, n);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(Symmetry_Error_Message.trimmed(), "Inversion Matrix Failed on: Setting_Change_NonConv");
  // Nothing was stored in n before the failing call, so a blank text shows that the failure came
  // before any setting was written.
  EXPECT_TRUE(n.Setting_Text.blank());
  // Half of a primitive cell is no cell of its lattice.
  Setting_Change_NonConv(rows({0.5f, 0, 0, 0, 1, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, g, n);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(tl(Symmetry_Error_Message), "The new basis vectors are not lattice translations of the group");
}

// The group is made by hand with one operator, a unit matrix whose element (1,2) is replaced by
// the tested value. This reaches the conversion from real to integer rotations without a change of
// setting.
TEST(CopyGeneralSpaceGroup, IntegralityTest) {
  struct Case {
    float element;
    bool ok;
    int rounded;
  };
  const Case cases[] = {{0.9999f, true, 1}, {1e-4f, true, 0}, {0.5f, false, 0}, {1.5f, true, 2}};
  for (const Case& c : cases) {
    General_Space_Group s;
    s.Multiplicity = 1;
    s.Reduced_Operator_Count = 1;
    s.Operators.allocate(1);
    s.Operators(1).Rotation = rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
    s.Operators(1).Rotation(1, 2) = c.element;
    // An arbitrary number other than zero: if a refused copy carried fields over, it would turn up
    // in the target, which is expected to hold 0.
    s.Number = 7;
    Space_Group d;
    Copy_General_Space_Group(s, d);
    EXPECT_EQ(!Symmetry_Error, c.ok) << c.element;
    if (c.ok) {
      EXPECT_EQ(d.Operators(1).Rotation(1, 2), c.rounded) << c.element;
      // The source was given no operator texts, so the copy must not invent an array for them.
      EXPECT_FALSE(d.Operator_Texts.allocated());
    } else {
      EXPECT_EQ(Symmetry_Error_Message.trimmed(), "No copy was possible for SpgN to Spg");
      EXPECT_EQ(d.Number, 0);
    }
  }
}

// Distinct subgroups by order, counted by hand from the point groups mmm and 4/mmm.
TEST(TranslationengleicheSubgroups, OfPmmmAndP4mmm) {
  // The map goes from the order of a subgroup to how many subgroups have that order, and its
  // counts add up to count: for P m m m 1 + 7 + 7 + 1 = 16.
  struct Case {
    const char* symbol;
    int count;
    std::map<int, int> by_order;
  };
  const Case cases[] = {{"P m m m", 16, {{1, 1}, {2, 7}, {4, 7}, {8, 1}}},
                        {"P 4/m m m", 35, {{1, 1}, {2, 11}, {4, 15}, {8, 7}, {16, 1}}},
                        {"P 1", 1, {{1, 1}}},
                        {"P -1", 2, {{1, 1}, {2, 1}}},
                        {"P 2", 2, {{1, 1}, {2, 1}}}};
  for (const Case& c : cases) {
    Space_Group g;
    Set_SpaceGroup(c.symbol, g);
    Vec<Space_Group> subs(48);
    int count = 0;
    // The first index is the operator of the parent group and the second the subgroup, so 16 rows
    // are just enough for P 4/m m m, the largest group of the table.
    FMat<bool, 16, 48> member{};
    Translationengleiche_Subgroups(g, subs, count, member);
    EXPECT_EQ(count, c.count) << c.symbol;
    std::map<int, int> orders;
    for (int s = 1; s <= count; ++s) {
      ++orders[subs(s).Multiplicity];
      // Operator 1 is the identity, which belongs to every subgroup.
      EXPECT_TRUE(member(1, s)) << c.symbol << " subgroup " << s;
    }
    EXPECT_EQ(orders, c.by_order) << c.symbol;
  }
  // Every subgroup of P m m m is identified in the setting table.
  Space_Group g;
  Set_SpaceGroup("P m m m", g);
  Vec<Space_Group> subs(48);
  int count = 0;
  Translationengleiche_Subgroups(g, subs, count);
  std::multiset<int> numbers;
  for (int s = 1; s <= count; ++s) numbers.insert(subs(s).Number);
  // By hand: P 1, P -1, three each of P 2, P m and P 2/m (one per axis), P 2 2 2, three P m m 2,
  // and the group itself, 16 in all. A multiset keeps the repeats that a set would lose.
  EXPECT_EQ(numbers, (std::multiset<int>{1, 2, 3, 3, 3, 6, 6, 6, 10, 10, 10, 16, 25, 25, 25, 47}));
  // A C-centred group: every subgroup keeps the centring.
  Set_SpaceGroup("C 1 2/m 1", g);
  Translationengleiche_Subgroups(g, subs, count);
  for (int s = 1; s <= count; ++s) EXPECT_EQ(subs(s).Lattice_Letter.trimmed(), "C") << s;
  EXPECT_FALSE(Symmetry_Error);
  // Too small an array: the count is the array's size and the error state says the list is incomplete; an array
  // that holds the subgroups exactly is no error.
  Vec<Space_Group> two(2);
  Set_SpaceGroup("P m m m", g);
  Translationengleiche_Subgroups(g, two, count);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(Symmetry_Error);
  Vec<Space_Group> sixteen(16);
  Translationengleiche_Subgroups(g, sixteen, count);
  EXPECT_EQ(count, 16);
  EXPECT_FALSE(Symmetry_Error) << Symmetry_Error_Message.view();
  // m-3m: its 98 subgroups, each built (two of its operators may give the inversion only as a product), none twice.
  for (const char* symbol : {"F m -3 m"}) {
    Set_SpaceGroup(symbol, g);
    Vec<Space_Group> all(120);
    FMat<bool, 192, 120> member{};
    Translationengleiche_Subgroups(g, all, count, member);
    EXPECT_FALSE(Symmetry_Error) << symbol << Symmetry_Error_Message.view();
    EXPECT_EQ(count, 98) << symbol;
    std::map<int, int> orders;
    for (int s = 1; s <= count; ++s) {
      // Dividing by the centring count gives the order of the point group: the full group has 192
      // operators and 4 centrings, so 48. The lower bound of 1 keeps a count of 0 from being a
      // divisor.
      ++orders[all(s).Multiplicity / std::max(all(s).Centring_Count, 1)];
      EXPECT_TRUE(member(1, s)) << symbol << " subgroup " << s;
      for (int r = 1; r < s; ++r) EXPECT_FALSE(Space_Groups_Equal(all(s), all(r))) << symbol << s << " " << r;
    }
    // The subgroups of the point group m-3m by order (cctbx's, in the t-subgroup sweep of the calculator).
    EXPECT_EQ(orders, (std::map<int, int>{{1, 1}, {2, 19}, {3, 4}, {4, 31}, {6, 12}, {8, 19}, {12, 5}, {16, 3}, {24, 3}, {48, 1}}))
        << symbol;
  }
  Vec<Space_Group> many(48);
  Set_SpaceGroup("P m -3 m", g);
  // P m -3 m has the same point group as F m -3 m and therefore 98 subgroups too, more than the 48
  // places: the list is filled to the end and marked incomplete.
  Translationengleiche_Subgroups(g, many, count);
  EXPECT_EQ(count, 48);
  EXPECT_TRUE(Symmetry_Error);
}

TEST(ChangeSettingConvention, CodesAndRoundTrips) {
  Space_Group g;
  Text<35> t1, t2;
  Set_SpaceGroup("P 1 2 1", g);
  Change_Setting_Convention("it", "ml", g, t1, t2);
  ASSERT_FALSE(Symmetry_Error) << Symmetry_Error_Message.trimmed();
  // The two-fold axis of P 1 2 1 lies along b, where the operator reads -x,y,-z. After the change
  // it lies along c, and the texts must follow the operators. The codes were given in lower case
  // but are reported in capitals.
  EXPECT_EQ(g.Operator_Texts(2).trimmed(), "-x,-y,z");
  EXPECT_EQ(g.Setting_Text.trimmed(), "Changed from IT to ML");

  Set_SpaceGroup("P 21/c", g);
  std::set<Key> before = ops_of(g);
  Change_Setting_Convention("IT", "IT", g, t1, t2);
  EXPECT_EQ(g.Setting_Text.trimmed(), "Changed from IT to IT");
  EXPECT_EQ(ops_of(g), before);
  Change_Setting_Convention("IT", "XX", g, t1, t2);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(Symmetry_Error_Message.trimmed(), "Inversion Matrix Failed");
  // A refused conversion leaves the operators as they were, so the caller can go on using the
  // group.
  EXPECT_EQ(ops_of(g), before);
  Change_Setting_Convention(" ", "ML", g, t1, t2);
  EXPECT_EQ(tl(Symmetry_Error_Message), "Blank Option");
  Space_Group none;
  Change_Setting_Convention("IT", "ML", none, t1, t2);
  EXPECT_EQ(tl(Symmetry_Error_Message), "Space Group Not Defined...");

  // There and back again gives the operators, centring and centre of the start.
  for (const char* symbol : {"P 21/m", "C 1 2/m 1", "P n n n:1", "I 41/a m d", "F d d d"}) {
    for (const char* code : {"ML", "KO", "BC", "ZA"}) {
      Space_Group h, start;
      Set_SpaceGroup(symbol, h);
      // The group is converted in place, so a second record has to keep the starting state for the
      // comparison.
      Set_SpaceGroup(symbol, start);
      Change_Setting_Convention("IT", code, h, t1, t2);
      if (h.Lattice_Letter.trimmed() != "P" && std::string(code) == "BC") {
        // The BC cell of a centred group is another cell: refused, operators untouched.
        EXPECT_TRUE(Symmetry_Error) << symbol;
        EXPECT_EQ(ops_of(h), ops_of(start)) << symbol;
        continue;
      }
      ASSERT_FALSE(Symmetry_Error) << symbol << " " << code << ": " << Symmetry_Error_Message.trimmed();
      // A successful conversion leaves the Wyckoff block empty; a caller that needs orbits cannot
      // take them from the converted record.
      EXPECT_EQ(h.Wyckoff.Orbit_Count, 0);
      Change_Setting_Convention(code, "IT", h, t1, t2);
      EXPECT_EQ(ops_of(h), ops_of(start)) << symbol << " " << code;
      EXPECT_EQ(h.Lattice_Letter.trimmed(), start.Lattice_Letter.trimmed()) << symbol << " " << code;
      EXPECT_EQ(h.Centrosymmetry_Code, start.Centrosymmetry_Code) << symbol << " " << code;
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(h.Inversion_Centre(i), start.Inversion_Centre(i), 1e-5f) << symbol;
      for (int k = 1; k <= h.Multiplicity; ++k) {
        Text<50> t;
        // The texts are written afresh from the converted operators, which catches a record whose
        // operators were changed while the stored texts still describe the setting before.
        Operator_Text(h.Operators(k).Rotation, h.Operators(k).Translation, t);
        EXPECT_EQ(h.Operator_Texts(k).trimmed(), t.trimmed()) << symbol << " " << code << " " << k;
      }
    }
  }
}

TEST(SimilarSG, StandardGroupOfASetting) {
  struct Case {
    const char* symbol;
    M3<float> matrix;
    const char* lattice;
    int number;
  };
  const M3<float> unit = rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  const Case cases[] = {{"P 21/c", unit, nullptr, 14},
                        {"C 1 2/m 1", unit, nullptr, 12},
                        {"P n m a", unit, nullptr, 62},
                        {"I 41/a m d", unit, nullptr, 141},
                        {"C 1 2/m 1", unit, "C", 12}};
  for (const Case& c : cases) {
    Space_Group g, n;
    Set_SpaceGroup(c.symbol, g);
    // The lattice is an optional argument, so a null entry must take the shorter call and not be
    // passed on as a string.
    if (c.lattice)
      similar_SG(c.matrix, V3<float>{0.0f, 0.0f, 0.0f}, g, n, std::nullopt, c.lattice);
    else
      similar_SG(c.matrix, V3<float>{0.0f, 0.0f, 0.0f}, g, n);
    EXPECT_FALSE(Symmetry_Error) << c.symbol << ": " << Symmetry_Error_Message.trimmed();
    EXPECT_EQ(n.Number, c.number) << c.symbol;
    EXPECT_EQ(ops_of(n), ops_of(g)) << c.symbol;
    EXPECT_EQ(n.Setting_Text.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  }
  Space_Group g, n;
  Set_SpaceGroup("P 21/c", g);
  // The second row is twice the first, so the matrix is singular and cannot be inverted.
  similar_SG(rows({1, 0, 0, 2, 0, 0, 0, 0, 1}), V3<float>{0.0f, 0.0f, 0.0f}, g, n);
  EXPECT_TRUE(Symmetry_Error);
  EXPECT_EQ(Symmetry_Error_Message.trimmed(), "Inversion Matrix Failed on: similar_SG");
}
