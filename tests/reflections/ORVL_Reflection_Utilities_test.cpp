// Reflection records and lists, reciprocal asymmetric units, equivalence, multiplicity and absences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "reflection_test_support.hpp"

namespace ru = ORVL_Reflection_Utilities;
using refltest::cs::Space_Group;
using refltest::v3s;
using vx::rt::Mat;
using vx::rt::V3;

namespace {

// The cell is built on the first call and shared by the later ones. With a = 5 and right angles,
// sin(theta)/lambda is |h| / (2 * 5), that is 0.1 per unit of index length, which gives the
// expected numbers below.
const ORVL_Cell_Metrics::Cell_Type& cubic5() {
  static const auto c = refltest::cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Records and lists

TEST(ReflectionRecords, SinThetaOverLambda) {
  // On the 5 Å cube (1,1,1) gives sqrt(3) / 10 = 0.17321, and the half index 0.5 gives 0.05, so
  // the real-valued form has to accept indices that are not whole.
  struct Case { V3<float> h; float s; } cases[] = {
      {{1.f, 0.f, 0.f}, 0.1f}, {{1.f, 1.f, 1.f}, 0.17321f}, {{0.5f, 0.f, 0.f}, 0.05f}, {{0.f, 0.f, 0.f}, 0.f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ru::Sin_Theta_Over_Lambda_R(c.h, cubic5()), c.s, 1e-5f) << c.h(1) << "," << c.h(2) << "," << c.h(3);
    V3<int> hi{static_cast<int>(c.h(1)), static_cast<int>(c.h(2)), static_cast<int>(c.h(3))};
    // The cast to int cuts 0.5 down to 0, which would be another reflection. The integer form is
    // therefore compared just where the first index survives the round trip; the other two indices
    // are whole in every case here.
    if (static_cast<float>(hi(1)) == c.h(1)) {
      EXPECT_NEAR(ru::Sin_Theta_Over_Lambda(hi, cubic5()), c.s, 1e-5f);
    }
  }
  // Oblique cells use the cross terms of the metric: d(001) of a hexagonal cell is c.
  auto hex = refltest::cell_of(4.f, 4.f, 6.5f, 90.f, 90.f, 120.f);
  EXPECT_NEAR(ru::Sin_Theta_Over_Lambda(V3<int>{0, 0, 1}, hex), 0.5f / 6.5f, 1e-6f);
  // For a = 4 the spacing d(100) is a * sqrt(3) / 2 = 3.464, not a, and d(110) is a / 2 = 2. A
  // metric without the 120 degree cross term would miss both values.
  EXPECT_NEAR(ru::Sin_Theta_Over_Lambda(V3<int>{1, 0, 0}, hex), 0.5f / (4.f * std::sqrt(3.f) / 2.f), 1e-5f);
  EXPECT_NEAR(ru::Sin_Theta_Over_Lambda(V3<int>{1, 1, 0}, hex), 0.5f / 2.f, 1e-5f);
}

TEST(ReflectionRecords, MaxReflections) {
  // With smax 0.5 and volume 1000 the sphere of radius 2 * smax holds about 4189 points, and the
  // expected 4398 lies 5 percent above that. A multiplicity of 8 gives a quarter of the plain
  // estimate, while 0 and 1 both give double. With smin equal to smax the shell is empty, yet the
  // margin of 209 remains.
  struct Case { std::optional<float> smin; std::optional<int> mult; int n; } cases[] = {
      {std::nullopt, std::nullopt, 4398}, {0.5f, std::nullopt, 209}, {std::nullopt, 8, 1099},
      {std::nullopt, 0, 8796}, {std::nullopt, 1, 8796}};
  for (const auto& c : cases)
    EXPECT_EQ(ru::Max_Reflections(0.5f, 1000.f, c.smin, c.mult), c.n)
        << "smin " << c.smin.value_or(-1) << " mult " << c.mult.value_or(-99);
}

// No list is numbered beyond int32: such an estimate is refused with the module's error, never converted.
TEST(ReflectionRecords, MaxReflectionsBeyondAnyList) {
  struct Case { float smax; float volume; std::optional<float> smin; std::optional<int> mult; } refused[] = {
      {2147483648.f, 78.62f, 0.05f, 16},      // a Laue job's upper limit typed as a run number
      {1000.f, 1000.f, std::nullopt, std::nullopt},
      {8.f, 83265.f, std::nullopt, 1},        // fits int32 alone, not once doubled for mult 1
      {0.f, 1000.f, 1000.f, std::nullopt},    // a shell turned inside out, below -2^31
      {INFINITY, 1000.f, std::nullopt, std::nullopt},
      {NAN, 1000.f, std::nullopt, std::nullopt}};
  for (const auto& c : refused) {
    // A refusal shows in two ways, a count of 0 and the error flag, so a caller can tell it from a
    // real estimate of no reflections by looking at Err_Refl.
    EXPECT_EQ(ru::Max_Reflections(c.smax, c.volume, c.smin, c.mult), 0) << c.smax << " " << c.volume;
    EXPECT_TRUE(ru::Err_Refl) << c.smax << " " << c.volume;
  }
  // The loop ended on the NaN case, so the first case is run again to make the stored message
  // belong to a known limit.
  ru::Max_Reflections(2147483648.f, 78.62f, 0.05f, 16);
  EXPECT_EQ(ru::Err_Refl_Mess.trimmed(), "Too many reflections up to sin(theta)/lambda =  2.1475E+09 for a reflection list");
  // The next estimate that fits clears the error; the last count below 2^31 is still given.
  const int n = ru::Max_Reflections(8.f, 83265.f);
  EXPECT_FALSE(ru::Err_Refl);
  // A count above 2^30 cannot be doubled inside int32, which is why the same limit and volume are
  // refused above with multiplicity 1.
  EXPECT_GT(n, 1 << 30);
  // Leaving the multiplicity out is the same as giving 2. A negative one counts as 1: the shell
  // estimate of 209.4 is doubled and cut to 418.
  EXPECT_EQ(ru::Max_Reflections(8.f, 83265.f, std::nullopt, 2), n);
  EXPECT_EQ(ru::Max_Reflections(0.5f, 1000.f, 0.5f, -3), 418);
}

// Checks the life of a list: allocation with zeroed records, release by leaving the count out, and
// the treatment of counts that hold no records.
TEST(ReflectionRecords, AllocateAndRelease) {
  ru::Reflection_List l;
  ru::Allocate_Reflection_List(l, 3);
  ASSERT_EQ(l.NRef, 3);
  ASSERT_EQ(l.Ref.size(), 3);
  for (const auto& r : l.Ref) {
    EXPECT_EQ(r.H, (V3<int>{0, 0, 0}));
    EXPECT_EQ(r.Mult, 0);
    // One sum covers the ten float fields, since freshly allocated records must start from zero
    // throughout.
    EXPECT_EQ(r.Fo + r.Fc + r.SFo + r.S + r.W + r.Phase + r.A + r.B + r.AA + r.BB, 0.f);
  }
  // Without a count the call releases the array and resets NRef, so the same list can be allocated
  // again afterwards.
  ru::Allocate_Reflection_List(l);
  EXPECT_EQ(l.NRef, 0);
  EXPECT_FALSE(l.Ref.allocated());
  for (int n : {0, -4}) {
    ru::Allocate_Reflection_List(l, n);
    // NRef keeps the number that was asked for, even -4, while the array has no elements. Code
    // that needs the real length has to take it from Ref.size().
    EXPECT_EQ(l.NRef, n);
    EXPECT_EQ(l.Ref.size(), 0);
  }
  EXPECT_TRUE(ru::Same_Reflection(V3<int>{1, -2, 3}, V3<int>{1, -2, 3}));
  // Equality is index by index. A changed sign makes another reflection here, even where symmetry
  // would make the two equivalent.
  EXPECT_FALSE(ru::Same_Reflection(V3<int>{1, -2, 3}, V3<int>{1, 2, 3}));
}

// The writer's whole output is compared line by line, so column widths and blank lines are part of
// what is fixed. Delta is Fobs minus Fcalc, 10 - 12.5 = -2.5 for the first record, and the index
// limits are taken over signed values, so H runs from -4 to 1.
TEST(ReflectionRecords, ListWriter) {
  ru::Reflection_List l;
  ru::Allocate_Reflection_List(l, 2);
  l.Ref(1).H = V3<int>{1, -2, 3};
  l.Ref(1).Mult = 8;
  l.Ref(1).S = 0.25f;
  l.Ref(1).Fo = 10.f;
  l.Ref(1).Fc = 12.5f;
  l.Ref(1).SFo = 0.5f;
  // The second record leaves its amplitudes and S at the allocated zeros, which the table must
  // print as plain zeros.
  l.Ref(2).H = V3<int>{-4, 0, 1};
  l.Ref(2).Mult = 2;
  const std::vector<std::string> tail = {
      " ",
      " ",
      " => Number of Reflections:      2",
      " => H_max:    1    K_max:    0    L_max:    3",
      " => H_min:   -4    K_min:   -2    L_min:    1",
      " "};
  const std::vector<std::string> body = {
      "",
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta",
      "",
      "   1  -2   3    8     0.25000    10.00000     0.50000    12.50000    -2.50000",
      "  -4   0   1    2     0.00000     0.00000     0.00000     0.00000     0.00000"};
  // The mode is matched as "NUC" or "nuc"; the mixed "Nuc" falls to the X-ray title like any other
  // text. Giving a mode, known or not, puts two blank lines before the title, and omitting it puts
  // none.
  struct Case { std::optional<std::string_view> mode; bool neutron; int blank_before; } cases[] = {
      {"NUC", true, 2}, {"nuc", true, 2}, {"Nuc", false, 2}, {"XRA", false, 2}, {std::nullopt, false, 0}};
  for (const auto& c : cases) {
    auto lines = refltest::captured("refl_list.txt", [&](int u) { ru::Write_Reflection_List(l, u, c.mode); });
    std::vector<std::string> want(static_cast<size_t>(c.blank_before), "");
    if (c.neutron) {
      want.push_back("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      want.push_back("    ===================================================");
    } else {
      want.push_back("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      want.push_back("    =================================================");
    }
    want.insert(want.end(), body.begin(), body.end());
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(lines, want) << "mode " << std::string(c.mode.value_or("(none)"));
  }
}

// ---------------------------------------------------------------------------------------------
// Reciprocal asymmetric units

enum UnitTest { Tric, MonoB, MonoC, MonoA, MonoBlank, MonoNone, MonoX, Ortho, Tet, Tri, Hex, Cub };

// Lets one table drive all the unit tests by turning the enumerator into a call. The class text
// reaches just the tetragonal, trigonal, hexagonal and cubic tests; the others have no use for it.
V3<int> run(UnitTest t, const char* klass, const V3<int>& h) {
  switch (t) {
    case Tric: return ru::Laue_Unit_Triclinic(h);
    case MonoB: return ru::Laue_Unit_Monoclinic(h, "b");
    case MonoC: return ru::Laue_Unit_Monoclinic(h, "C");
    case MonoA: return ru::Laue_Unit_Monoclinic(h, "a");
    case MonoBlank: return ru::Laue_Unit_Monoclinic(h, "  ");
    case MonoNone: return ru::Laue_Unit_Monoclinic(h);
    case MonoX: return ru::Laue_Unit_Monoclinic(h, "x");
    case Ortho: return ru::Laue_Unit_Orthorhombic(h);
    case Tet: return ru::Laue_Unit_Tetragonal(h, klass);
    case Tri: return ru::Laue_Unit_Trigonal(h, klass);
    case Hex: return ru::Laue_Unit_Hexagonal(h, klass);
    case Cub: return ru::Laue_Unit_Cubic(h, klass);
  }
  // The switch covers each enumerator, so this is reached just for a value outside them. It gives
  // the zero vector, the same answer as for a reflection outside the unit.
  return {};
}

// The unit functions share one convention: a reflection inside the unit comes back unchanged, one
// whose opposite is inside comes back negated, and anything else gives the zero vector. Triclinic
// (1,2,-3) becomes (-1,-2,3), while orthorhombic (1,-2,3) gives zero because neither sign has
// three indices >= 0. An unknown axis or class text, such as "x", "4" or "m3m", also gives zero.
TEST(LaueUnits, EveryClass) {
  const V3<int> O{};
  struct Case { UnitTest t; const char* klass; V3<int> h; V3<int> want; } cases[] = {
      {Tric, "", {1, 2, -3}, {-1, -2, 3}},      {Tric, "", {-1, 2, 0}, {1, -2, 0}},
      {Tric, "", {0, -2, 0}, {0, 2, 0}},        {Tric, "", {0, 0, 0}, O},
      {Ortho, "", {1, -2, 3}, O},               {Ortho, "", {-1, -2, -3}, {1, 2, 3}},
      {MonoB, "", {1, -2, -3}, {-1, 2, 3}},     {MonoB, "", {-1, 0, 0}, {1, 0, 0}},
      {MonoB, "", {1, -1, 1}, O},               {MonoC, "", {-1, 0, -2}, {1, 0, 2}},
      {MonoC, "", {1, 0, -2}, O},               {MonoC, "", {2, -1, 0}, {-2, 1, 0}},
      {MonoBlank, "", {1, -2, -3}, {-1, 2, 3}}, {MonoNone, "", {1, -1, 1}, O},
      {MonoX, "", {1, 2, 3}, O},                {MonoX, "", {-1, 0, 0}, O},
      {MonoA, "", {1, -2, 3}, {1, -2, 3}},      {MonoA, "", {1, 2, -3}, O},
      {MonoA, "", {-1, 2, 3}, O},  {MonoA, "", {-1, -2, -3}, {1, 2, 3}},     {MonoA, "", {2, 1, 0}, {2, 1, 0}},
      {MonoA, "", {2, -1, 0}, O},               {MonoA, "", {0, -1, -1}, {0, 1, 1}},
      {Tet, "4/m", {1, 0, 0}, O},               {Tet, "4/m", {0, 1, 0}, {0, 1, 0}},
      {Tet, "4/MMM", {2, 1, 3}, {2, 1, 3}},     {Tet, "4/MMM", {1, 2, 3}, O},
      {Tet, "4/m ", {2, 1, -3}, O},             {Tet, "4", {0, 1, 0}, O},
      {Tri, "-3", {0, 0, 2}, {0, 0, 2}},        {Tri, "-3", {2, -1, 1}, {2, -1, 1}},
      {Tri, "-3", {1, -1, 1}, O},               {Tri, "-3m", {1, 1, 2}, {1, 1, 2}},
      {Tri, "-3m", {1, 1, -2}, {1, 1, -2}},     {Tri, "-3m", {1, 2, 1}, {1, 2, 1}},
      {Tri, "-3m", {1, 2, -1}, O},              {Tri, "-31m", {2, 1, -1}, {2, 1, -1}},
      {Tri, "-31m", {2, 0, -1}, O},             {Tri, "-31m", {1, 2, 1}, O},
      {Tri, "-3 R", {1, 0, 1}, O},              {Tri, "-3 R", {-1, -1, 0}, {1, 1, 0}},
      {Tri, "-3 r", {1, 0, -1}, {1, 0, -1}},    {Tri, "-3 R", {1, -1, 0}, O},
      {Tri, "-3 R", {2, 2, 2}, {2, 2, 2}},      {Tri, "-3 R", {2, 1, 2}, O},
      {Tri, "-3m R", {-1, 0, 1}, {1, 0, -1}},   {Tri, "-3m R", {1, 2, 0}, O},
      {Tri, "-3m R", {2, 1, -2}, {2, 1, -2}},   {Tri, "-3M R", {2, -1, -2}, O},
      {Tri, "", {1, 0, 0}, O},                  {Hex, "6/m", {1, 0, 1}, O},
      {Hex, "6/m", {0, 1, 1}, {0, 1, 1}},       {Hex, "6/mmm", {2, 1, -1}, O},
      {Hex, "6/mmm", {-2, -1, -1}, {2, 1, 1}},  {Hex, "6/MMM", {1, 2, 1}, O},
      {Cub, "m-3m", {2, 1, 1}, {2, 1, 1}},      {Cub, "m-3m", {1, 2, 1}, O},
      {Cub, "m-3", {2, 3, 1}, {2, 3, 1}},       {Cub, "m-3", {3, 2, 1}, {3, 2, 1}},
      {Cub, "m-3", {2, 1, 1}, {2, 1, 1}},       {Cub, "m-3", {1, 2, 1}, O},
      {Cub, "m3m", {2, 1, 1}, O},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(c.t, c.klass, c.h), c.want)
        << "test " << c.t << " class '" << c.klass << "' h " << v3s(c.h) << " got " << v3s(run(c.t, c.klass, c.h));
}

// Each unit must hold exactly one member of every set the Laue class makes equivalent, within
// the half-space the generators scan.
TEST(LaueUnits, OneMemberPerClassOfEquivalents) {
  // The lowest l counted depends on the class. The -3m unit accepts both (1,1,2) and (1,1,-2),
  // which group 164 makes equivalent, so the count there is kept to l >= 0. The unit of 162 holds
  // members with negative l, such as (2,1,-1), and -6 lies below the scanned range, so nothing is
  // cut.
  struct Case { int number; int lmin; } cases[] = {{2, 0},   {14, 0},  {47, 0},  {83, 0},  {123, 0}, {147, 0},
                                                   {162, -6}, {164, 0}, {175, 0}, {191, 0}, {200, 0}, {221, 0}};
  for (const auto& c : cases) {
    Space_Group g = refltest::numbered_group(c.number);
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          V3<int> hh{h, k, l};
          // The origin has to be left out: the zero vector is also the mark for "outside", so it
          // would compare equal to itself whatever the unit decided.
          if (hh == V3<int>{}) continue;
          int members = 0, n = 0;
          // The largest Laue class, m-3m, gives at most 48 equivalents, so 96 columns hold any
          // orbit in full and the loop up to n stays inside the array.
          Mat<int> orbit(3, 96, 0);
          // Asking for Friedel mates puts -h in the orbit as well, so the set matches the Laue
          // class even for a group without a centre.
          ru::Equivalent_Reflections(hh, g, true, n, orbit);
          for (int j = 1; j <= n; ++j) {
            V3<int> kk{orbit(1, j), orbit(2, j), orbit(3, j)};
            // Comparing with kk itself matters. A vector outside the unit whose opposite is inside
            // comes back as that opposite, and counting it too would give two members for one
            // reflection.
            if (kk(3) >= c.lmin && ru::Reduce_To_Laue_Unit(kk, g) == kk) ++members;
          }
          ASSERT_EQ(members, 1) << "group " << c.number << " h " << v3s(hh);
        }
  }
}

// The unit of 2/m with unique axis a holds one member of each class, inside h >= 0, l >= 0.
TEST(LaueUnits, MonoclinicAxisAOneMemberInItsBox) {
  // The two-fold x,-y,-z keeps x, so the axis must be found from the operators. That is asserted
  // first, since the sweep below passes the letter "a" by hand and would say nothing about this
  // group if its axis were another.
  Space_Group g = refltest::group_of_operators({"x,y,z", "x,-y,-z", "-x,-y,-z", "-x,y,z"}, 2, 2, "2/m");
  ASSERT_EQ(ru::detail::unique_axis(g), 'a');
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -4; l <= 4; ++l) {
        V3<int> hh{h, k, l};
        if (hh == V3<int>{}) continue;
        int members = 0, n = 0;
        // 2/m makes at most four equivalents, so eight columns are enough.
        Mat<int> orbit(3, 8, 0);
        ru::Equivalent_Reflections(hh, g, true, n, orbit);
        for (int j = 1; j <= n; ++j) {
          V3<int> kk{orbit(1, j), orbit(2, j), orbit(3, j)};
          if (ru::Laue_Unit_Monoclinic(kk, "a") == kk) {
            ++members;
            // No bound is put on k, because the unit keeps members such as (1,-2,3). It is in the
            // plane l = 0 that the sign of k decides: (2,1,0) is a member and its equivalent
            // (2,-1,0) is not.
            EXPECT_TRUE(kk(1) >= 0 && kk(3) >= 0) << v3s(kk);
          }
        }
        ASSERT_EQ(members, 1) << v3s(hh);
      }
}

// The group number picks the unit when it is valid, and the Laue class text is used otherwise. The
// number 231 is one past the last space group, so it must fall back to the text just like a group
// with no number.
TEST(LaueUnits, DispatchByNumberAndByText) {
  Space_Group g;
  g.Laue_Class = "m-3m";
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{3, 2, 1}, g), (V3<int>{3, 2, 1}));
  g.Number = 231;
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{3, 2, 1}, g), (V3<int>{3, 2, 1}));
  g.Laue_Class = "M-3M";
  // The text is compared with its case, so "M-3M" is an unknown class and gives zero for a
  // reflection that "m-3m" accepts.
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{3, 2, 1}, g), (V3<int>{}));
  // An unnumbered -31m group gets the -31m test.
  g.Laue_Class = "-31m";
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{2, 1, -1}, g), (V3<int>{2, 1, -1}));

  Space_Group m = refltest::numbered_group(225);
  // Unlike the plain reduction, this looks through the equivalents for the one inside the unit. In
  // m-3m that is the one with h >= k >= l >= 0, so (1,2,3) and (-3,1,-2) both end at (3,2,1). A
  // group without operators offers no candidate and gives zero.
  EXPECT_EQ(ru::Equivalent_In_Laue_Unit(V3<int>{1, 2, 3}, m), (V3<int>{3, 2, 1}));
  EXPECT_EQ(ru::Equivalent_In_Laue_Unit(V3<int>{-3, 1, -2}, m), (V3<int>{3, 2, 1}));
  EXPECT_EQ(ru::Equivalent_In_Laue_Unit(V3<int>{1, 2, 3}, Space_Group{}), (V3<int>{}));

  // Monoclinic: the setting names the axis; no letter means b.
  Space_Group p2 = refltest::numbered_group(3);
  // The sign in "-c" does not hide the axis letter. The reflection is chosen to tell the axes
  // apart: for axis c (2,-1,0) turns into (-2,1,0), while for axis b the plane hk0 needs h >= 0 as
  // well as k >= 0, so neither sign would fit.
  p2.Setting_Choice = "-c";
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{2, -1, 0}, p2), (V3<int>{-2, 1, 0}));
  p2.Setting_Choice = "";
  EXPECT_EQ(ru::Reduce_To_Laue_Unit(V3<int>{1, -2, -3}, p2), (V3<int>{-1, 2, 3}));
}

TEST(LaueUnits, UnnumberedMonoclinicTakesTheAxisOfItsTwoFold) {
  struct Case { const char* two; V3<int> h; V3<int> want; } cases[] = {
      {"-x,-y,z", {2, -1, 0}, {-2, 1, 0}},  // axis c
      {"-x,y,-z", {1, -2, -3}, {-1, 2, 3}},  // axis b
      {"x,-y,-z", {1, -2, 3}, {1, -2, 3}},  // axis a
  };
  // The axis is the coordinate whose sign the two-fold keeps, z in -x,-y,z. The case for axis a
  // shows it clearly: (1,-2,3) stays as it is, though the units of b and c would refuse its
  // negative k.
  for (const auto& c : cases) {
    Space_Group g = refltest::group_of_operators({"x,y,z", c.two}, 2, 1, "2/m");
    EXPECT_EQ(ru::Reduce_To_Laue_Unit(c.h, g), c.want) << c.two << " " << v3s(c.h);
  }
}

// Checks the printed inequalities, which have to agree with the unit functions tested above. For
// 2/m the text follows the setting letter, a leading minus is skipped, and an unreadable setting
// such as "?" gets the text of axis b.
TEST(LaueUnits, Writer) {
  struct Case { int number; const char* setting; const char* laue; const char* text; } cases[] = {
      {225, "", "m-3m", "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"},
      {2, "", "-1", "hkl: l >=0    hk0: h >=0    0k0: k >=0"},
      {14, "b", "2/m", "hkl: k >=0, l >=0   hk0: h >=0"},
      {14, "c", "2/m", "hkl: k >=0, l >=0   h0l: h >=0"},
      {14, "-a", "2/m", "hkl: h >=0, l >=0   0kl: l >=0"},
      {14, "?", "2/m", "hkl: k >=0, l >=0   hk0: h >=0"},
      {164, "", "-3m", "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 "},
      {162, "", "-31m", "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
      {0, "", "-31m", "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
      {0, "", "6/m", "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 "},
  };
  for (const auto& c : cases) {
    Space_Group g;
    g.Number = c.number;
    g.Setting_Choice = c.setting;
    g.Laue_Class = c.laue;
    // The flag is cleared before the call so that its state afterwards comes from this case alone.
    ru::Init_Err_Refl();
    auto lines = refltest::captured("laue.txt", [&](int u) { ru::Write_Laue_Unit_Info(g, u); });
    EXPECT_FALSE(ru::Err_Refl);
    // The count is asserted before the two lines are indexed, because a refused class writes none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
    std::string want = "    [" + std::string(vx::rt::fit(c.laue, 5)) + "]  " + vx::rt::fit(c.text, 110);
    EXPECT_EQ(lines[1], want) << c.number << " " << c.setting;
    // The width is fixed: 4 blanks, the class padded to 5 inside brackets, 2 blanks and 110
    // characters of text make 4 + 7 + 2 + 110 = 123.
    EXPECT_EQ(lines[1].size(), 123u);
  }
  // No inequalities of their own for the classes on rhombohedral axes: refused as an unknown class.
  struct Bad { int number; const char* laue; } bad_cases[] = {{0, "-43m"}, {167, "-3m R"}, {148, "-3 R"}, {0, "-3m R"}};
  // A valid number does not rescue these classes: 167 and 148 are refused as well because the text
  // carries the R. Nothing may be written on refusal, not even the heading.
  for (const auto& c : bad_cases) {
    Space_Group bad;
    bad.Number = c.number;
    bad.Laue_Class = c.laue;
    ru::Init_Err_Refl();
    auto lines = refltest::captured("laue.txt", [&](int u) { ru::Write_Laue_Unit_Info(bad, u); });
    EXPECT_TRUE(ru::Err_Refl) << c.number << " " << c.laue;
    // The blank at the front belongs to the message, and trimmed() leaves it there.
    EXPECT_EQ(ru::Err_Refl_Mess.trimmed(), " SpaceGroup Laue Wrong");
    EXPECT_TRUE(lines.empty()) << c.number << " " << c.laue;
  }
}

// ---------------------------------------------------------------------------------------------
// Absences, equivalence, multiplicity

TEST(ReflAbsences, SerialZonalAndLatticeConditions) {
  Space_Group p21 = refltest::numbered_group(4);
  Space_Group c2m = refltest::numbered_group(12);
  Space_Group fm3m = refltest::numbered_group(225);
  // The screw axis of group 4 restricts just 0k0, to even k, so (1,0,1) stays present. The C
  // lattice of group 12 removes odd h + k, and the F lattice of 225 removes indices of mixed
  // parity, such as (1,1,0). The origin is never absent.
  struct Case { const Space_Group* g; V3<int> h; bool absent; } cases[] = {
      {&p21, {0, 1, 0}, true},  {&p21, {0, 3, 0}, true},   {&p21, {0, 2, 0}, false}, {&p21, {1, 0, 1}, false},
      {&p21, {0, 0, 0}, false}, {&c2m, {1, 0, 0}, true},   {&c2m, {1, 1, 0}, false}, {&fm3m, {1, 0, 0}, true},
      {&fm3m, {1, 1, 0}, true}, {&fm3m, {1, 1, 1}, false}, {&fm3m, {2, 0, 0}, false}};
  for (const auto& c : cases) EXPECT_EQ(ru::Reflection_Absent(c.h, *c.g), c.absent) << v3s(c.h);
  // For 0k0 the screw translation gives a phase of k / 2 turns, which must be whole within a
  // tolerance. An index of 2.0001 gives 1.00005 and passes, while 0.5 gives 0.25 and is absent.
  // (0,0,0.5) is turned into another reflection by the axis, so no condition applies to it.
  struct RCase { V3<float> h; bool absent; } rcases[] = {
      {{0.f, 0.5f, 0.f}, true}, {{0.f, 1.0001f, 0.f}, true}, {{0.f, 2.0001f, 0.f}, false}, {{0.f, 1.001f, 0.f}, true}, {{0.f, 0.f, 0.5f}, false}};
  for (const auto& c : rcases) EXPECT_EQ(ru::Reflection_Absent_R(c.h, p21), c.absent) << c.h(2);
  // A group without operators or lattice translations has nothing that could forbid a reflection.
  EXPECT_FALSE(ru::Reflection_Absent(V3<int>{1, 0, 0}, Space_Group{}));
}

TEST(ReflEquivalence, FriedelAndCentres) {
  Space_Group p1 = refltest::numbered_group(1);
  Space_Group pm1 = refltest::numbered_group(2);
  // P -1 with the centre off the origin (code 0).
  Space_Group off = refltest::group_of_operators({"x,y,z", "-x+1/2,-y,-z"}, 1, 0);
  const V3<int> h{1, 2, 3}, mh{-1, -2, -3};
  EXPECT_TRUE(ru::Equal_Reflections_I(h, mh, pm1));
  // Friedel equivalence is off unless asked for, so P1 keeps h and -h apart by default.
  EXPECT_FALSE(ru::Equal_Reflections_I(h, mh, p1));
  EXPECT_FALSE(ru::Equal_Reflections_I(h, mh, p1, false));
  EXPECT_TRUE(ru::Equal_Reflections_I(h, mh, p1, true));
  // A translation changes the phase but not the indices, so a centre at (1/4,0,0) makes -h
  // equivalent just as one at the origin does.
  EXPECT_TRUE(ru::Equal_Reflections_I(h, mh, off));
  EXPECT_TRUE(ru::Equal_Reflections_R(V3<float>{1.f, 2.f, 3.f}, V3<float>{-1.0001f, -2.f, -3.f}, off));
  EXPECT_FALSE(ru::Equal_Reflections_R(V3<float>{1.f, 2.f, 3.f}, V3<float>{-1.001f, -2.f, -3.f}, off));
  // An empty group has no identity operator either, so even h compared with itself is not found
  // equal.
  EXPECT_FALSE(ru::Equal_Reflections_I(h, h, Space_Group{}));
  // Real indices are equal when each differs by no more than a small tolerance: 0.00019 passes and
  // 0.0003 does not.
  EXPECT_TRUE(ru::Same_Reflection_R(V3<float>{1.f, 0.f, 0.f}, V3<float>{1.00019f, 0.f, -0.0001f}));
  EXPECT_FALSE(ru::Same_Reflection_R(V3<float>{1.f, 0.f, 0.f}, V3<float>{1.0003f, 0.f, 0.f}));
}

TEST(ReflMultiplicity, FriedelOnAndOff) {
  Space_Group fm3m = refltest::numbered_group(225);
  Space_Group p2 = refltest::numbered_group(3);
  Space_Group p2m = refltest::numbered_group(10);
  Space_Group p1 = refltest::numbered_group(1);
  Space_Group off = refltest::group_of_operators({"x,y,z", "-x+1/2,-y,-z"}, 1, 0);
  Space_Group p4 = refltest::numbered_group(75);
  // Each case gives the count of distinct equivalents without and with Friedel mates. The mate
  // doubles the count just where the group does not already make -h: in P2 (1,1,1) goes from 2 to
  // 4, but (1,0,1) stays at 2 because the two-fold already turns it into (-1,0,-1). The origin in
  // a centred group counts as 2, and an empty group still counts the reflection itself.
  struct Case { const char* name; const Space_Group* g; V3<int> h; int without; int with; } cases[] = {
      {"Fm-3m", &fm3m, {1, 0, 0}, 6, 6},   {"Fm-3m", &fm3m, {1, 1, 0}, 12, 12},
      {"Fm-3m", &fm3m, {1, 1, 1}, 8, 8},   {"Fm-3m", &fm3m, {3, 2, 1}, 48, 48},
      {"Fm-3m", &fm3m, {0, 0, 0}, 2, 2},   {"P2", &p2, {1, 0, 1}, 2, 2},
      {"P2", &p2, {1, 1, 1}, 2, 4},        {"P2", &p2, {0, 1, 0}, 1, 2},
      {"P2/m", &p2m, {1, 0, 1}, 2, 2},     {"P2/m", &p2m, {1, 1, 1}, 4, 4},
      {"P1", &p1, {1, 2, 3}, 1, 2},        {"P-1 off origin", &off, {1, 2, 3}, 2, 2},
      {"P4", &p4, {1, 2, 3}, 4, 8},        {"P4", &p4, {0, 0, 1}, 1, 2},
      {"empty", nullptr, {1, 2, 3}, 1, 2},
  };
  Space_Group none;
  for (const auto& c : cases) {
    // The null pointer in the table marks the default group without operators.
    const Space_Group& g = c.g ? *c.g : none;
    EXPECT_EQ(ru::Reflection_Multiplicity(c.h, g, false), c.without) << c.name << " " << v3s(c.h);
    EXPECT_EQ(ru::Reflection_Multiplicity(c.h, g, true), c.with) << c.name << " " << v3s(c.h);
    V3<float> hr{static_cast<float>(c.h(1)), static_cast<float>(c.h(2)), static_cast<float>(c.h(3))};
    EXPECT_EQ(ru::Reflection_Multiplicity_R(hr, g, false), c.without) << c.name << " real " << v3s(c.h);
    // The list of equivalents agrees with the multiplicity.
    Mat<int> list(3, 96, 7);
    int n = 0;
    ru::Equivalent_Reflections(c.h, g, false, n, list);
    EXPECT_EQ(n, c.without) << c.name << " list " << v3s(c.h);
  }
}

TEST(ReflMultiplicity, EquivalentListOrder) {
  Space_Group p2m = refltest::numbered_group(10);
  // The fill value 9 is there to show that columns past the last equivalent are cleared to zero by
  // the call.
  Mat<int> list(3, 4, 9);
  int n = 0;
  ru::Equivalent_Reflections(V3<int>{1, 0, 1}, p2m, false, n, list);
  ASSERT_EQ(n, 2);
  EXPECT_EQ((V3<int>{list(1, 1), list(2, 1), list(3, 1)}), (V3<int>{1, 0, 1}));
  EXPECT_EQ((V3<int>{list(1, 2), list(2, 2), list(3, 2)}), (V3<int>{-1, 0, -1}));
  EXPECT_EQ((V3<int>{list(1, 3), list(2, 3), list(3, 3)}), (V3<int>{}));
  ru::Equivalent_Reflections(V3<int>{1, 2, 3}, p2m, false, n, list);
  ASSERT_EQ(n, 4);
  // The order is fixed: first the images under the operators, beginning with the reflection
  // itself, then their opposites in the same order.
  const V3<int> want[] = {{1, 2, 3}, {-1, 2, -3}, {-1, -2, -3}, {1, -2, 3}};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ((V3<int>{list(1, j), list(2, j), list(3, j)}), want[j - 1]) << j;
  // A list shorter than the orbit is filled as far as it goes.
  Mat<int> small(3, 2, 0);
  ru::Equivalent_Reflections(V3<int>{1, 2, 3}, p2m, false, n, small);
  // The count is that of the full orbit, 4, though two columns were stored. A caller must compare
  // it with the number of columns before reading that many.
  EXPECT_EQ(n, 4);
  EXPECT_EQ((V3<int>{small(1, 2), small(2, 2), small(3, 2)}), (V3<int>{-1, 2, -3}));
  Mat<float> rl(3, 4, 0.f);
  ru::Equivalent_Reflections_R(V3<float>{0.5f, 0.f, 0.f}, p2m, true, n, rl);
  // The two-fold along b and the Friedel mate both turn (0.5,0,0) into (-0.5,0,0), so it is listed
  // once and the count is 2, not 4.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(rl(1, 2), -0.5f);
}

TEST(ReflOperators, ParityProductsAndUnitVectors) {
  Mat<float> one(3, 1, 0.f);
  EXPECT_FALSE(ru::Half_Integer_Parity(V3<int>{1, 0, 0}, one, 1));
  Mat<float> c(3, 2, 0.f);
  c(1, 2) = 0.5f;
  c(2, 2) = 0.5f;
  // The columns are translations, and the test looks for one whose product with h is half-integer.
  // With (1/2,1/2,0) the reflection (1,0,0) gives 0.5, while (1,1,0) gives 1 and passes as whole.
  EXPECT_TRUE(ru::Half_Integer_Parity(V3<int>{1, 0, 0}, c, 2));
  EXPECT_FALSE(ru::Half_Integer_Parity(V3<int>{1, 1, 0}, c, 2));
  EXPECT_FALSE(ru::Half_Integer_Parity(V3<int>{1, 0, 0}, one, 2));  // a count beyond the array is cut

  auto op = symtest::op_of("-y,x-y,z");
  // Indices multiply the rotation from the left, as a row: (h,k,l) becomes (k,-h-k,l), so (1,2,3)
  // gives (2,-3,3). Multiplying as a column, as for coordinates, would give (-2,-1,3).
  EXPECT_EQ(ru::Reflection_Times_Rotation(V3<int>{1, 2, 3}, op), (V3<int>{2, -3, 3}));
  auto r = ru::Reflection_Times_Rotation_R(V3<float>{0.5f, 0.f, 0.f}, op);
  EXPECT_EQ(r, (V3<float>{0.f, -0.5f, 0.f}));

  auto u = ru::Reciprocal_Unit_Vector_I(V3<int>{1, 1, 0}, cubic5());
  EXPECT_NEAR(u(1), 0.70711f, 1e-5f);
  EXPECT_NEAR(u(2), 0.70711f, 1e-5f);
  EXPECT_NEAR(u(3), 0.f, 1e-6f);
  // The zero reflection has no direction, so it yields zeros rather than a division by its zero
  // length.
  EXPECT_EQ(ru::Reciprocal_Unit_Vector_I(V3<int>{0, 0, 0}, cubic5()), (V3<float>{}));
}

}  // namespace
