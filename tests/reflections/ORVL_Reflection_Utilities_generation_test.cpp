// Generation and ordering of reflection sets, checked against the reflection conditions of the tabulated groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "reflection_test_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace ru = ORVL_Reflection_Utilities;
using refltest::cs::Space_Group;
using refltest::v3s;
using vx::rt::FMat;
using vx::rt::Vec;
using vx::rt::V3;

namespace {

// In this cell s = sqrt(h*h + k*k + l*l) / 10, so (1, 0, 0) lies at 0.1 and (2, 0, 0) at 0.2. The
// static object is built on the first call, and the returned reference stays valid.
const ORVL_Cell_Metrics::Cell_Type& cubic5() {
  static const auto c = refltest::cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
  return c;
}

// One expected reflection: its indices, its multiplicity and its sin(theta)/lambda.
struct Want { V3<int> h; int mult; float s; };

// Compares a list that starts at index 1 with the expected one, entry by entry and in order. The
// count is asserted first, because the loop uses n to index want.
void expect_entries(const Vec<ru::Reflection_Entry>& e, int n, const std::vector<Want>& want, const char* what) {
  ASSERT_EQ(n, static_cast<int>(want.size())) << what;
  for (int i = 1; i <= n; ++i) {
    const Want& w = want[static_cast<size_t>(i - 1)];
    EXPECT_EQ(e(i).H, w.h) << what << " entry " << i << " got " << v3s(e(i).H);
    EXPECT_EQ(e(i).Mult, w.mult) << what << " entry " << i;
    EXPECT_NEAR(e(i).S, w.s, 1e-5f) << what << " entry " << i;
    EXPECT_EQ(e(i).Reflection_Kind, 0);
  }
  for (int i = n + 1; i <= e.size(); ++i) EXPECT_EQ(e(i).Mult, 0) << what << " entry " << i << " beyond n";
}

// The entries past a list of n are cleared entries, whatever the array held before.
void expect_cleared_past(const Vec<ru::Reflection_Entry>& e, int n, const char* what) {
  for (int i = n + 1; i <= e.ubound(); ++i) {
    EXPECT_EQ(e(i).H, (V3<int>{0, 0, 0})) << what << " entry " << i;
    EXPECT_EQ(e(i).Mult, 0) << what << " entry " << i;
    EXPECT_EQ(e(i).S, 0.0f) << what << " entry " << i;
    EXPECT_EQ(e(i).Reflection_Kind, 0) << what << " entry " << i;
  }
}

TEST(ReflGeneration, CubicSetsByLimitsAndCodes) {
  Space_Group pm3m = refltest::numbered_group(221);
  // The multiplicities are the numbers of equivalents under the full cubic symmetry, and s is 0.1
  // times the square root of 1, 2 and 3.
  const std::vector<Want> three = {{{1, 0, 0}, 6, 0.1f}, {{1, 1, 0}, 12, 0.14142f}, {{1, 1, 1}, 8, 0.17321f}};
  std::vector<Want> four = three;
  four.push_back({{2, 0, 0}, 6, 0.2f});
  // The limit 0.19 stops short of (2, 0, 0) at 0.2, and 0.21 stops short of (2, 1, 0) at 0.2236.
  // Code "r" gives the limits as d = 1/(2s): 10 and 2.4 become s = 0.05 and 0.2083, the same four
  // reflections. Limits may come in either order and the code in either case. A capacity of 2
  // keeps the two lowest.
  struct Case { float x1, x2; const char* code; int capacity; std::vector<Want> want; } cases[] = {
      {0.f, 0.19f, "s", 20, three}, {0.f, 0.21f, "s", 20, four}, {0.21f, 0.f, "s", 20, four},
      {10.f, 2.4f, "r", 20, four},  {2.4f, 10.f, "R", 20, four}, {0.f, 0.21f, "s", 2, {three[0], three[1]}}};
  for (const auto& c : cases) {
    Vec<ru::Reflection_Entry> e(c.capacity);
    // A value no reflection here can have, so an entry that was not cleared shows up.
    for (auto& x : e) x.Mult = 99;
    int n = -1;
    ru::Sorted_Reflection_Set(cubic5(), pm3m, true, c.x1, c.x2, c.code, n, e);
    std::string what = std::string("set ") + c.code + " " + std::to_string(c.x1) + " " + std::to_string(c.x2);
    expect_entries(e, n, c.want, what.c_str());
    expect_cleared_past(e, n, what.c_str());
    // Unique_Reflection_Set takes no code and reads its limits as s, so the cases given in d do
    // not apply to it.
    if (c.code[0] == 's') {
      // A list reused from an earlier call, with its own lower bound: the entries past the new list are cleared.
      Vec<ru::Reflection_Entry> u(0, c.capacity - 1, ru::Reflection_Entry{{7, 7, 7}, 5, 0.5f, 2});
      ru::Unique_Reflection_Set(cubic5(), pm3m, true, c.x1, c.x2, n, u);
      ASSERT_EQ(u.lbound(), 0);
      ASSERT_EQ(n, static_cast<int>(c.want.size())) << "unique " << what;
      // The array starts at 0, so its n entries lie at 0 to n - 1 and the cleared ones begin at n.
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(u(i).H, c.want[static_cast<size_t>(i)].h) << "unique " << what << " entry " << i;
        EXPECT_EQ(u(i).Mult, c.want[static_cast<size_t>(i)].mult) << "unique " << what << " entry " << i;
      }
      for (int i = n; i <= u.ubound(); ++i) {
        EXPECT_EQ(u(i).H, (V3<int>{0, 0, 0})) << "unique " << what << " entry " << i;
        EXPECT_EQ(u(i).Mult, 0) << "unique " << what << " entry " << i;
        EXPECT_EQ(u(i).S, 0.0f) << "unique " << what << " entry " << i;
        EXPECT_EQ(u(i).Reflection_Kind, 0) << "unique " << what << " entry " << i;
      }
    }
  }
  Space_Group fm3m = refltest::numbered_group(225);
  Vec<ru::Reflection_Entry> e(10);
  int n = 0;
  ru::Sorted_Reflection_Set(cubic5(), fm3m, true, 0.f, 0.21f, "s", n, e);
  // The F centring removes (1, 0, 0) and (1, 1, 0), whose indices are of mixed parity.
  expect_entries(e, n, {{{1, 1, 1}, 8, 0.17321f}, {{2, 0, 0}, 6, 0.2f}}, "Fm-3m");
}

TEST(ReflGeneration, TriclinicOrderAndNoOrder) {
  Space_Group p1b = refltest::numbered_group(2);
  const std::vector<Want> want = {{{0, 0, 1}, 2, 0.1f}, {{0, 1, 0}, 2, 0.1f}, {{1, 0, 0}, 2, 0.1f}};
  // All three reflections have s = 0.1. Leaving the flag out, setting it or clearing it must give
  // the same order for such a tie.
  for (std::optional<bool> no_order : {std::optional<bool>{}, std::optional<bool>{true}, std::optional<bool>{false}}) {
    Vec<ru::Reflection_Entry> e(5);
    int n = 0;
    ru::Sorted_Reflection_Set(cubic5(), p1b, true, 0.f, 0.11f, "s", n, e, no_order);
    expect_entries(e, n, want, "P-1");
  }
}

TEST(ReflGeneration, RecordsAndListKeepTheirContracts) {
  Space_Group pm3m = refltest::numbered_group(221);
  Vec<ru::Reflection_Record> recs(5);
  // Marks set beforehand show which fields the call writes.
  for (auto& r : recs) {
    r.Fo = 7.f;
    r.Mult = -1;
  }
  int n = 0;
  ru::Sorted_Reflection_Records(cubic5(), pm3m, true, 0.f, 0.21f, "s", n, recs);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(recs(4).H, (V3<int>{2, 0, 0}));
  EXPECT_EQ(recs(2).Mult, 12);
  // Records keep the fields that the generation does not fill, so Fo survives in used and unused
  // elements.
  for (const auto& r : recs) EXPECT_EQ(r.Fo, 7.f);
  // Unlike entries, records past the end of the list are left as they were.
  EXPECT_EQ(recs(5).Mult, -1);

  ru::Reflection_List l;
  ru::Allocate_Reflection_List(l, 50);
  // The list is made anew by the next call, which this mark shows: Fo comes back as 0 and the size
  // shrinks from 50 to 3.
  l.Ref(1).Fo = 3.f;
  // Four reflections lie in the range, but the maximum of 3 cuts off (2, 0, 0).
  ru::Sorted_Reflection_List(cubic5(), pm3m, true, 0.f, 0.21f, "s", 3, l);
  ASSERT_EQ(l.NRef, 3);
  ASSERT_EQ(l.Ref.size(), 3);
  EXPECT_EQ(l.Ref(1).Fo, 0.f);
  EXPECT_EQ(l.Ref(3).H, (V3<int>{1, 1, 1}));
  // The lowest reflection lies at 0.1, so nothing is found, and the list ends up unallocated, not
  // with a size of zero. Callers must look at NRef before they touch Ref.
  ru::Sorted_Reflection_List(cubic5(), pm3m, true, 0.f, 0.05f, "s", 3, l);
  EXPECT_EQ(l.NRef, 0);
  EXPECT_FALSE(l.Ref.allocated());
}

TEST(ReflGeneration, MonoclinicWithoutAxisLetterIsAxisB) {
  auto cell = refltest::cell_of(5.f, 6.f, 5.5f, 90.f, 105.f, 90.f);
  Space_Group b = refltest::numbered_group(14);
  Space_Group none = b;
  none.Setting_Choice = "";
  Space_Group odd = b;
  odd.Setting_Choice = "?";
  Vec<ru::Reflection_Entry> eb(400), en(400), eo(400);
  int nb = 0, nn = 0, no = 0;
  // The three runs differ in Setting_Choice alone and must give the same indices in the same
  // order.
  ru::Sorted_Reflection_Set(cell, b, true, 0.f, 0.4f, "s", nb, eb);
  ru::Sorted_Reflection_Set(cell, none, true, 0.f, 0.4f, "s", nn, en);
  ru::Sorted_Reflection_Set(cell, odd, true, 0.f, 0.4f, "s", no, eo);
  // Guards against a comparison of empty or nearly empty lists.
  ASSERT_GT(nb, 10);
  ASSERT_EQ(nn, nb);
  ASSERT_EQ(no, nb);
  for (int i = 1; i <= nb; ++i) {
    EXPECT_EQ(en(i).H, eb(i).H) << i;
    EXPECT_EQ(eo(i).H, eb(i).H) << i;
  }
}

// Reflection conditions of International Tables, independent of the operators.
bool it_absent(int number, const V3<int>& h) {
  const int a = h(1), b = h(2), c = h(3);
  // Tests against zero and not against 1, because the remainder of a negative odd number is -1 in
  // C++.
  auto odd = [](int x) { return x % 2 != 0; };
  // Brings the remainder into 0 to 3 for negative numbers too: -1 gives 3.
  auto mod4 = [](int x) { return ((x % 4) + 4) % 4; };
  switch (number) {
    case 14:  // P 1 21/c 1: h0l l=2n, 0k0 k=2n
      return (b == 0 && odd(c)) || (a == 0 && c == 0 && odd(b));
    case 225:  // F: h, k, l all of one parity
      // If h+k and h+l are both even, all three indices have the same parity, so these two sums
      // are enough.
      return odd(a + b) || odd(a + c);
    case 230: {  // I a -3 d
      if (odd(a + b + c)) return true;
      const int v[3] = {a, b, c};
      // The threefold axis permutes the indices in a cycle, so each condition is tried with every
      // index in the role of x. For (2, 1, 1), x = 2 and y = z = 1 give 2y + x = 4, which is
      // allowed; (2, 2, 2) gives 6 and is absent.
      for (int i = 0; i < 3; ++i) {
        const int x = v[i], y = v[(i + 1) % 3], z = v[(i + 2) % 3];
        if (x == 0 && (odd(y) || odd(z))) return true;               // 0kl: k, l = 2n
        if (std::abs(y) == std::abs(z) && mod4(2 * y + x) != 0 && y == z) return true;  // hhl: 2h+l = 4n
        // Taking z in place of y changes the sum by 4y, so the sign chosen does not affect the
        // result modulo 4.
        if (y == -z && mod4(2 * y + x) != 0) return true;
        if (y == 0 && z == 0 && mod4(x) != 0) return true;           // h00: h = 4n
      }
      return false;
    }
    case 194:  // P 63/m m c: hh-2hl l=2n, 000l l=2n
      // The three comparisons are the three equivalent directions of hh-2hl. They also hold for h
      // = k = 0, which covers 000l: (1, 1, 1) and (0, 0, 1) are absent, (1, 0, 1) is not.
      return odd(c) && (a == b || b == -2 * a || a == -2 * b);
    case 176:  // P 63/m: 000l l=2n
      return a == 0 && b == 0 && odd(c);
    case 148:  // R -3 (hexagonal axes, obverse): -h+k+l = 3n
      // Adding 3 before the second remainder makes negative sums work: (1, 0, 0) gives -1, then 2,
      // and is absent; (1, 0, 1) gives 0 and is present.
      return ((-a + b + c) % 3 + 3) % 3 != 0;
    // Groups 2, 162 and 221 of the case table end here: they have a primitive lattice and no glide
    // planes or screw axes that impose a condition.
    default:
      return false;
  }
}

// Every reflection of the |h| <= 6 scan inside the range is either absent by the group's
// conditions or equivalent to exactly one listed reflection; the multiplicities add up to the
// number of reflections present.
void expect_international_tables(int number, const Space_Group& g, const ORVL_Cell_Metrics::Cell_Type& cell,
                                 float smin, float smax) {
  Vec<ru::Reflection_Entry> e(2000);
  int n = 0;
  ru::Sorted_Reflection_Set(cell, g, true, smin, smax, "s", n, e);
  ASSERT_GT(n, 5) << number;
  // A full array could mean a truncated list, so the count must stay below the capacity.
  ASSERT_LT(n, 2000) << number;
  for (int i = 2; i <= n; ++i) EXPECT_LE(e(i - 1).S, e(i).S) << number << " order at " << i;
  int present = 0, mult_sum = 0;
  for (int i = 1; i <= n; ++i) mult_sum += e(i).Mult;
  // An index cannot exceed 2 a smax. The largest value in the case table is 2 * 6.5 * 0.45 = 5.85,
  // so the box of 6 holds every reflection in range. A longer cell edge or a higher limit needs a
  // wider box, or the sums at the end will differ.
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        V3<int> hh{h, k, l};
        if (hh == V3<int>{}) continue;
        float s = ru::Sin_Theta_Over_Lambda(hh, cell);
        if (s > smax || s < smin) continue;
        bool absent = ru::Reflection_Absent(hh, g);
        // Checks the library's absences against the table first; the counts below rely on them.
        ASSERT_EQ(absent, it_absent(number, hh)) << "group " << number << " h " << v3s(hh);
        if (absent) continue;
        ++present;
        int reps = 0;
        // Counts the listed reflections equivalent to this one, with Friedel's law. Zero means a
        // gap in the list, two or more a duplicate.
        for (int i = 1; i <= n; ++i) reps += ru::Equal_Reflections_I(e(i).H, hh, g, true) ? 1 : 0;
        ASSERT_EQ(reps, 1) << "group " << number << " h " << v3s(hh);
      }
  // Catches wrong multiplicities, which the search for representatives above does not look at.
  EXPECT_EQ(mult_sum, present) << "group " << number;
}

const ORVL_Cell_Metrics::Cell_Type& hexagonal() {
  static const auto c = refltest::cell_of(4.f, 4.f, 6.5f, 90.f, 90.f, 120.f);
  return c;
}
const ORVL_Cell_Metrics::Cell_Type& monoclinic() {
  static const auto c = refltest::cell_of(5.f, 6.f, 5.5f, 90.f, 105.f, 90.f);
  return c;
}
const ORVL_Cell_Metrics::Cell_Type& triclinic() {
  static const auto c = refltest::cell_of(4.5f, 5.f, 5.5f, 80.f, 95.f, 100.f);
  return c;
}

// The cell is given as a function, so it is built when a test asks for it and not while the table
// is initialised.
struct ItCase { int number; const char* symbol; const ORVL_Cell_Metrics::Cell_Type& (*cell)(); float smin, smax; };
// Each cell must have the metric symmetry of its group, since equivalent reflections need the same
// s. Two cases start above zero and so test the lower limit as well.
const ItCase kItCases[] = {
    {2, "P -1", triclinic, 0.f, 0.5f},          {14, "P 1 21/c 1", monoclinic, 0.f, 0.45f},
    {221, "P m -3 m", cubic5, 0.f, 0.5f},       {225, "F m -3 m", cubic5, 0.1f, 0.5f},
    {230, "I a -3 d", cubic5, 0.f, 0.55f},      {194, "P 63/m m c", hexagonal, 0.f, 0.45f},
    {162, "P -3 1 m", hexagonal, 0.05f, 0.45f}, {148, "R -3", hexagonal, 0.f, 0.45f},
    {176, "P 63/m", hexagonal, 0.f, 0.45f},
};

TEST(ReflGeneration, MatchesInternationalTables) {
  for (const ItCase& c : kItCases) expect_international_tables(c.number, refltest::numbered_group(c.number), c.cell(), c.smin, c.smax);
}

// The same through the space-group constructor.
TEST(ReflGeneration, MatchesInternationalTablesForConstructedGroups) {
  for (const ItCase& c : kItCases) {
    Space_Group g;
    ORVL_Crystallographic_Symmetry::Reset_Symmetry_Error();
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(c.symbol, g);
    ASSERT_FALSE(ORVL_Crystallographic_Symmetry::Symmetry_Error)
        << c.symbol << ": " << ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.trimmed();
    // Makes sure that the symbol led to the intended group before the conditions of that number
    // are applied.
    ASSERT_EQ(g.Number, c.number) << c.symbol;
    expect_international_tables(c.number, g, c.cell(), c.smin, c.smax);
  }
}

TEST(ReflGeneration, WithoutFriedelsLaw) {
  // Only an acentric group lists both members of a Friedel pair.
  struct Case { int number; int n; int mult; } cases[] = {{1, 6, 1}, {2, 3, 2}};
  for (const auto& c : cases) {
    Vec<ru::Reflection_Entry> e(20);
    int n = 0;
    ru::Sorted_Reflection_Set(cubic5(), refltest::numbered_group(c.number), false, 0.f, 0.11f, "s", n, e);
    ASSERT_EQ(n, c.n) << c.number;
    for (int i = 1; i <= n; ++i) EXPECT_EQ(e(i).Mult, c.mult) << c.number << " " << v3s(e(i).H);
  }
}

// A group built from operators, known by its Laue class alone, lists what its numbered twin lists.
TEST(ReflGeneration, UnnumberedGroupsFollowTheirLaueClass) {
  // 162 and 164 share the hexagonal cell but differ in the direction of their twofold axes, so the
  // Laue class has to tell them apart.
  struct Case { int number; const ORVL_Cell_Metrics::Cell_Type& (*cell)(); } cases[] = {
      {162, hexagonal}, {164, hexagonal}, {221, cubic5}, {14, monoclinic}, {47, cubic5}};
  for (const auto& c : cases) {
    Space_Group numbered = refltest::numbered_group(c.number);
    Space_Group bare = numbered;
    bare.Number = 0;
    bare.Setting_Choice = "";
    Vec<ru::Reflection_Entry> a(500), b(500);
    int na = 0, nb = 0;
    ru::Sorted_Reflection_Set(c.cell(), numbered, true, 0.f, 0.4f, "s", na, a);
    ru::Sorted_Reflection_Set(c.cell(), bare, true, 0.f, 0.4f, "s", nb, b);
    ASSERT_GT(na, 5) << c.number;
    ASSERT_EQ(nb, na) << c.number << " " << numbered.Laue_Class.trimmed();
    // The lists are compared by s and by the total of the multiplicities, not by indices, so the
    // two may choose different representatives of the same set.
    int mult_a = 0, mult_b = 0;
    for (int i = 1; i <= na; ++i) {
      mult_a += a(i).Mult;
      mult_b += b(i).Mult;
      EXPECT_NEAR(a(i).S, b(i).S, 1e-6f) << c.number << " " << i;
    }
    EXPECT_EQ(mult_b, mult_a) << c.number;
  }
}

// ---------------------------------------------------------------------------------------------
// The rhombohedral space groups, on rhombohedral and on hexagonal axes, against an enumeration of
// their orbits made here from the operators alone.

struct Orbits {
  std::map<std::array<int, 3>, int> id;  // every present reflection of the box -> its orbit
  std::vector<int> size;                  // reflections in orbit i, Friedel mates included
  std::vector<int> images;                // distinct images under the rotations alone
};

// An array has the ordering that std::map and std::set need for their keys.
std::array<int, 3> key(const V3<int>& h) { return {h(1), h(2), h(3)}; }

// |F|^2 of one atom in a general position: zero for every such position exactly when h is
// systematically absent.
bool extinguished(const V3<int>& h, const Space_Group& g) {
  // One position could give zero by chance. h counts as extinguished only if the sum vanishes for
  // both.
  const double pos[2][3] = {{0.1234, 0.3141, 0.2718}, {0.4142, 0.0577, 0.1618}};
  for (const auto& x : pos) {
    std::complex<double> f{};
    // Sums exp(2 pi i h.x') over the images x' = R x + t of the position, with the centring copies
    // included.
    for (int i = 1; i <= g.Multiplicity; ++i) {
      const auto& op = g.Operators(i);
      double phase = 0.0;
      for (int r = 1; r <= 3; ++r) {
        double y = op.Translation(r);
        for (int c = 1; c <= 3; ++c) y += op.Rotation(r, c) * x[c - 1];
        phase += h(r) * y;
      }
      f += std::polar(1.0, 2.0 * 3.141592653589793 * phase);
    }
    if (std::abs(f) > 1e-3) return false;  // translations are single precision
  }
  return true;
}

// Walks the box, starts a new orbit at each present reflection not yet assigned, and enters all
// its images at once. The equivalents share the same s, so an orbit lies in the range as a whole
// or not at all.
Orbits enumerate_orbits(const Space_Group& g, const ORVL_Cell_Metrics::Cell_Type& cell, float smin, float smax) {
  Orbits o;
  // |h_i| <= 2 a_i s: the box holds the whole sphere.
  V3<int> box{};
  // Rounds down and adds one, which leaves a margin: 2 * 6.375 * 0.4 = 5.1 gives 6.
  for (int i = 1; i <= 3; ++i) box(i) = static_cast<int>(2.0f * cell.Lengths(i) * smax) + 1;
  for (int h = -box(1); h <= box(1); ++h)
    for (int k = -box(2); k <= box(2); ++k)
      for (int l = -box(3); l <= box(3); ++l) {
        const V3<int> hh{h, k, l};
        const float s = ru::Sin_Theta_Over_Lambda(hh, cell);
        // The cheap tests come first, and the lookup skips members of known orbits, so the
        // structure factor sum runs only for reflections that are still open.
        if (hh == V3<int>{} || s < smin || s > smax || o.id.count(key(hh)) || extinguished(hh, g)) continue;
        const int id = static_cast<int>(o.size.size());
        o.size.push_back(0);
        std::set<std::array<int, 3>> images;
        for (int i = 1; i <= g.Multiplicity; ++i)
          for (int sign : {1, -1}) {
            V3<int> m{};
            // Indices transform as a row vector, h R, so the sum runs over the rows of the
            // rotation.
            for (int c = 1; c <= 3; ++c)
              for (int r = 1; r <= 3; ++r) m(c) += sign * hh(r) * g.Operators(i).Rotation(r, c);
            // Operators that differ in their translation, and those that leave h in place, give
            // the same image again; emplace then reports no insertion and the size counts distinct
            // reflections.
            if (o.id.emplace(key(m), id).second) ++o.size.back();
            if (sign == 1) images.insert(key(m));
          }
        o.images.push_back(static_cast<int>(images.size()));
      }
  return o;
}

// Every present orbit exactly once, nothing absent, the multiplicity the orbit's size (without
// Friedel's law in an acentric group, the images under its rotations), in s order when sorted.
template <typename E>
void expect_each_orbit_once(const E& e, int n, const Orbits& o, const Space_Group& g, bool friedel, bool sorted,
                            const std::string& what) {
  // A very short list would prove little, so the count needs a lower bound too.
  ASSERT_GT(n, 10) << what;
  ASSERT_LT(n, 3000) << what;  // below the capacity every caller passes
  std::vector<int> seen(o.size.size(), 0);
  for (int i = 1; i <= n; ++i) {
    // The map holds the present reflections of the range alone, so a failed lookup means that the
    // list has an absent reflection or one outside the limits.
    const auto it = o.id.find(key(e(i).H));
    ASSERT_TRUE(it != o.id.end()) << what << ": " << v3s(e(i).H) << " is absent or out of range";
    ++seen[static_cast<size_t>(it->second)];
    const size_t id = static_cast<size_t>(it->second);
    // In an acentric group without Friedel's law the mates do not count: a general reflection of
    // R3 has an orbit of 6 but a multiplicity of 3. Otherwise the whole orbit counts.
    EXPECT_EQ(e(i).Mult, friedel || g.Centrosymmetry_Code != 1 ? o.size[id] : o.images[id]) << what << " " << v3s(e(i).H);
    if (sorted && i > 1) {
      EXPECT_LE(e(i - 1).S, e(i).S) << what << " order at " << i;
    }
  }
  for (const auto& [h, id] : o.id)
    EXPECT_EQ(seen[static_cast<size_t>(id)], 1)
        << what << ": the orbit of " << v3s(V3<int>{h[0], h[1], h[2]}) << " listed " << seen[static_cast<size_t>(id)]
        << " times";
}

// row is the index in the setting table, from which the tests take the symbol and the number even
// when the group itself carries none; name tells the variants apart in messages.
struct Rhombohedral { int row; Space_Group group; const char* name; };

// Every rhombohedral row of the setting table, and each ":R" row also as a group known only by
// its class text, or by the class named as on hexagonal axes, or numbered with that name: the
// axes are then told by the operators.
std::vector<Rhombohedral> rhombohedral_groups() {
  namespace cs = ORVL_Crystallographic_Symmetry;
  // The table has to be loaded before its bound is read.
  ORVL_Symmetry_Tables::Load_Setting_Table();
  std::vector<Rhombohedral> out;
  for (int d = 1; d <= ORVL_Symmetry_Tables::Setting_Table.ubound(); ++d) {
    const auto& row = ORVL_Symmetry_Tables::Setting_Table(d);
    const std::string code = row.Setting_Code.trimmed();
    if (code != "R" && code != "H") continue;
    Space_Group g;
    cs::Reset_Symmetry_Error();
    cs::Set_SpaceGroup(row.Hall_Symbol.trimmed(), g, "HAL");
    EXPECT_FALSE(cs::Symmetry_Error) << row.HM_Symbol.trimmed();
    out.push_back({d, g, "as tabulated"});
    if (code == "H") continue;
    // The rhombohedral groups up to 148 have the Laue class -3, those from 155 on have -3m.
    const bool three = g.Number <= 148;
    Space_Group bare = g;
    bare.Number = 0;
    bare.Setting_Choice = "";
    out.push_back({d, bare, "unnumbered"});
    bare.Laue_Class = three ? "-3" : "-3m1";
    out.push_back({d, bare, "unnumbered, hexagonal class name"});
    // Starts again from g, so this variant keeps its number and setting and differs in the class
    // name alone.
    Space_Group named = g;
    named.Laue_Class = three ? "-3" : "-3m1";
    out.push_back({d, named, "hexagonal class name"});
  }
  return out;
}

// One crystal: a = 6.375 A, alpha = 46.08 deg on rhombohedral axes (calcite's cell) and the same
// lattice on hexagonal axes; also an obtuse rhombohedron.
struct RhombohedralCell { ORVL_Cell_Metrics::Cell_Type r, h; };
// Converts with a_h = 2 a sin(alpha/2) and c_h = a sqrt(3 (1 + 2 cos alpha)). For a = 6.375 and
// alpha = 46.08 degrees this gives about 4.99 and 17.06. The work is done in double precision and
// rounded once at the end, so both cells describe the same lattice closely.
RhombohedralCell rhombohedral_cell(float a, float alpha) {
  const double al = static_cast<double>(alpha) * 3.141592653589793 / 180.0, ar = static_cast<double>(a);
  const float ah = static_cast<float>(2.0 * ar * std::sin(al / 2.0));
  const float ch = static_cast<float>(ar * std::sqrt(3.0 * (1.0 + 2.0 * std::cos(al))));
  return {refltest::cell_of(a, a, a, alpha, alpha, alpha), refltest::cell_of(ah, ah, ch, 90.f, 90.f, 120.f)};
}

TEST(ReflGeneration, RhombohedralGroupsListEachOrbitOnce) {
  const std::vector<Rhombohedral> groups = rhombohedral_groups();
  // Seven space groups, each with one group on hexagonal axes and four variants on rhombohedral
  // axes.
  ASSERT_EQ(groups.size(), 7u * 5u);
  const RhombohedralCell cells[] = {rhombohedral_cell(6.375f, 46.08f), rhombohedral_cell(5.5f, 101.5f)};
  const float smin = 0.05f, smax = 0.4f;
  for (const RhombohedralCell& rc : cells)
    for (const Rhombohedral& r : groups) {
      // The cell has to be given on the same axes as the operators, or equivalents would not share
      // one s.
      const bool on_r = r.group.Hexagonal_Axes == false;
      const auto& cell = on_r ? rc.r : rc.h;
      const Orbits o = enumerate_orbits(r.group, cell, smin, smax);
      // A second enumeration from zero, for the call below whose lower limit is 0 and not smin.
      const Orbits all = enumerate_orbits(r.group, cell, 0.f, smax);
      const std::string what = ORVL_Symmetry_Tables::Setting_Table(r.row).HM_Symbol.trimmed() + " (" + r.name +
                               ", alpha " + std::to_string(rc.r.Angles(1)) + ")";
      for (bool friedel : {true, false}) {
        const std::string w = what + (friedel ? "" : " without Friedel's law");
        Vec<ru::Reflection_Entry> e(3000);
        int n = 0;
        ru::Sorted_Reflection_Set(cell, r.group, friedel, 0.f, smax, "s", n, e);
        expect_each_orbit_once(e, n, all, r.group, friedel, true, "sorted set of " + w);
        // The same range given in d: 0.5 / 0.4 = 1.25 and 0.5 / 0.05 = 10. The last argument asks
        // for no ordering, so the order is not checked.
        ru::Sorted_Reflection_Set(cell, r.group, friedel, 0.5f / smax, 0.5f / smin, "r", n, e, true);
        expect_each_orbit_once(e, n, o, r.group, friedel, false, "sorted set by d of " + w);
        // The limits are passed with the larger one first, which must make no difference.
        ru::Unique_Reflection_Set(cell, r.group, friedel, smax, smin, n, e);
        expect_each_orbit_once(e, n, o, r.group, friedel, false, "unique set of " + w);
        Vec<ru::Reflection_Record> rec(3000);
        ru::Sorted_Reflection_Records(cell, r.group, friedel, smin, smax, "s", n, rec);
        expect_each_orbit_once(rec, n, o, r.group, friedel, true, "records of " + w);
        ru::Reflection_List list;
        // The list is allocated by the call, which gets 3000 as its maximum.
        ru::Sorted_Reflection_List(cell, r.group, friedel, smin, smax, "s", 3000, list);
        expect_each_orbit_once(list.Ref, list.NRef, o, r.group, friedel, true, "list of " + w);
      }
    }
}

// The same crystal described on either axes: the same independent reflections, each with its
// multiplicity, at the same sin(theta)/lambda.
TEST(ReflGeneration, RhombohedralAndHexagonalAxesAgree) {
  const std::vector<Rhombohedral> groups = rhombohedral_groups();
  const RhombohedralCell rc = rhombohedral_cell(6.375f, 46.08f);
  for (const Rhombohedral& r : groups) {
    if (r.group.Hexagonal_Axes) continue;
    // The number comes from the table, because the unnumbered variants hold 0 in the group.
    const int number = ORVL_Symmetry_Tables::Setting_Table(r.row).IT_Number;
    const Rhombohedral* h = nullptr;
    for (const Rhombohedral& x : groups)
      if (x.group.Hexagonal_Axes && x.group.Number == number) h = &x;
    // The pointer is used further down, so the test must stop here if there is no partner.
    ASSERT_NE(h, nullptr) << number;
    Vec<ru::Reflection_Entry> er(3000), eh(3000);
    int nr = 0, nh = 0;
    ru::Sorted_Reflection_Set(rc.r, r.group, true, 0.f, 0.45f, "s", nr, er);
    ru::Sorted_Reflection_Set(rc.h, h->group, true, 0.f, 0.45f, "s", nh, eh);
    const std::string what = ORVL_Symmetry_Tables::Setting_Table(r.row).HM_Symbol.trimmed() + " (" + r.name + ")";
    ASSERT_EQ(nr, nh) << what;
    // Indices differ between the two descriptions, so each reflection is reduced to its s and
    // multiplicity, and both lists are sorted the same way.
    std::vector<std::pair<float, int>> a, b;
    for (int i = 1; i <= nr; ++i) {
      a.emplace_back(er(i).S, er(i).Mult);
      b.emplace_back(eh(i).S, eh(i).Mult);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].first, b[i].first, 2e-5f) << what << " entry " << i;
      // Rounding can put reflections of nearly equal s in a different order on the two axes, so
      // single multiplicities may not line up. The sums over everything within 2e-5 do not depend
      // on that order.
      int ma = 0, mb = 0;  // equal s: the multiplicities of the whole shell
      for (const auto& x : a) ma += std::fabs(x.first - a[i].first) < 2e-5f ? x.second : 0;
      for (const auto& x : b) mb += std::fabs(x.first - b[i].first) < 2e-5f ? x.second : 0;
      EXPECT_EQ(ma, mb) << what << " shell at s " << a[i].first;
    }
  }
}

// Over the whole of reciprocal space the unit of a rhombohedral-axes group holds exactly one
// member of each set of Friedel-related equivalents, and the first equivalent in the unit is it.
TEST(LaueUnitsOfRhombohedralAxes, OneMemberOfEverySet) {
  const RhombohedralCell rc = rhombohedral_cell(6.375f, 46.08f);
  for (const Rhombohedral& r : rhombohedral_groups()) {
    if (r.group.Hexagonal_Axes) continue;
    Space_Group p = r.group;  // nothing absent: every orbit of the box
    // Cuts the list back to the operators without centring copies. With the translations cleared
    // as well, no reflection is extinguished.
    p.Multiplicity = p.Reduced_Operator_Count;
    for (int i = 1; i <= p.Multiplicity; ++i) p.Operators(i).Translation = V3<float>{};
    // The orbits come from the stripped group p, while the functions under test get r.group; the
    // rotations are the same in both.
    const Orbits o = enumerate_orbits(p, rc.r, 0.f, 0.6f);
    std::vector<std::array<int, 3>> member(o.size.size(), {0, 0, 0});
    std::vector<int> members(o.size.size(), 0);
    const std::string what = ORVL_Symmetry_Tables::Setting_Table(r.row).HM_Symbol.trimmed() + " (" + r.name + ")";
    for (const auto& [h, id] : o.id) {
      const V3<int> hh{h[0], h[1], h[2]};
      const V3<int> u = ru::Reduce_To_Laue_Unit(hh, r.group);
      // The reduction applies no rotation: it returns h, its mate -h, or zero when it finds
      // neither in the unit.
      ASSERT_TRUE(u == V3<int>{} || u == hh || u == -hh) << what << " " << v3s(hh) << " gives " << v3s(u);
      // h lies in the unit itself when it comes back unchanged. The second loop needs the recorded
      // member, so it has to wait until all reflections have been through this one.
      if (u == hh) {
        ++members[static_cast<size_t>(id)];
        member[static_cast<size_t>(id)] = h;
      }
    }
    for (const auto& [h, id] : o.id) {
      ASSERT_EQ(members[static_cast<size_t>(id)], 1) << what << ": orbit of " << v3s(V3<int>{h[0], h[1], h[2]});
      const auto& m = member[static_cast<size_t>(id)];
      // Every reflection of the orbit, Friedel mates included, must lead to the one member found
      // above.
      EXPECT_EQ(ru::Equivalent_In_Laue_Unit(V3<int>{h[0], h[1], h[2]}, r.group), (V3<int>{m[0], m[1], m[2]}))
          << what << " " << v3s(V3<int>{h[0], h[1], h[2]});
    }
  }
}

TEST(ReflGeneration, BoxOrderLimitsAndCapacity) {
  Space_Group p1 = refltest::numbered_group(1);
  int n = 0;
  ru::Reflection_List l;
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l);
  // By default h varies slowest and l fastest.
  const V3<int> dflt[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  ASSERT_EQ(n, 6);
  ASSERT_EQ(l.NRef, 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(l.Ref(i).H, dflt[i - 1]) << i;
    EXPECT_EQ(l.Ref(i).Mult, 1);
  }
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l, V3<int>{1, 2, 3});
  // With the order (1, 2, 3) the first index varies fastest and the third slowest.
  const V3<int> rev[] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ASSERT_EQ(n, 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(l.Ref(i).H, rev[i - 1]) << i;
  // The matrix is filled by columns: the first three numbers are the lower limits of h, k and l,
  // the last three the upper ones. Limits of 0 to 1 leave (0, 0, 1), (0, 1, 0) and (1, 0, 0).
  FMat<int, 3, 2> lim{0, 0, 0, 1, 1, 1};
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l, std::nullopt, lim);
  EXPECT_EQ(n, 3);

  // Entries: the caller's array bounds the count; multiplicities are those without Friedel's law.
  Space_Group p2 = refltest::numbered_group(3), p2m = refltest::numbered_group(10);
  Vec<ru::Reflection_Entry> e(10);
  ru::Reflection_Entries_In_Box(cubic5(), p1, 0.f, 0.29f, n, e);
  EXPECT_EQ(n, 10);
  // The limit 0.29 allows a sum of squares up to 8.41, so (-2, -2, -1) with 9 is out and (-2, -2,
  // 0) with 8 comes first.
  EXPECT_EQ(e(1).H, (V3<int>{-2, -2, 0}));
  // The scan stops when the array is full, at the tenth reflection in loop order, not the tenth by
  // s.
  EXPECT_EQ(e(10).H, (V3<int>{-2, 1, -1}));
  ru::Reflection_Entries_In_Box(cubic5(), p1, 0.f, 0.29f, n, e, V3<int>{1, 2, 3});
  EXPECT_EQ(e(1).H, (V3<int>{0, -2, -2}));
  // Lower and upper limits are both (1, 0, 1), so the box holds this one reflection.
  FMat<int, 3, 2> one{1, 0, 1, 1, 0, 1};
  for (const Space_Group* g : {&p2, &p2m}) {
    ru::Reflection_Entries_In_Box(cubic5(), *g, 0.f, 0.5f, n, e, std::nullopt, one);
    ASSERT_EQ(n, 1);
    // The twofold axis gives (-1, 0, -1). In P2/m the inversion gives the same one and the mirror
    // leaves h in place, so the multiplicity is 2 in both groups.
    EXPECT_EQ(e(1).Mult, 2);
    EXPECT_EQ(e(2).Mult, 0);
  }
}

TEST(ReflGeneration, PhaseUnderOperator) {
  auto op = symtest::op_of("-x,y+1/2,-z");
  // The translation shifts the phase by 360 h.t degrees. For (1, 1, 1) that is 180, so 30 becomes
  // 210; for (0, 2, 0) it is a full turn and the phase stays at 30.
  struct Case { V3<int> h; V3<int> k; float phase; } cases[] = {{{1, 1, 1}, {-1, 1, -1}, 210.f}, {{0, 2, 0}, {0, 2, 0}, 30.f}};
  for (const auto& c : cases) {
    V3<int> k{};
    float p = 0.f;
    ru::Equivalent_Reflection_Phase(c.h, 30.f, op, k, p);
    EXPECT_EQ(k, c.k) << v3s(c.h);
    EXPECT_NEAR(p, c.phase, 1e-3f) << v3s(c.h);
    V3<float> kr{};
    // The version for real indices must agree with the one for integers.
    ru::Equivalent_Reflection_Phase_R(V3<float>{static_cast<float>(c.h(1)), static_cast<float>(c.h(2)),
                                                static_cast<float>(c.h(3))},
                                      30.f, op, kr, p);
    EXPECT_EQ(kr(1), static_cast<float>(c.k(1)));
    EXPECT_NEAR(p, c.phase, 1e-3f);
  }
}

}  // namespace
