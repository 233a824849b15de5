// Generation and ordering of reflection sets, checked against the reflection conditions of the tabulated groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "reflection_test_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ru = ORVL_Reflection_Utilities;
using refltest::cs::Space_Group;
using refltest::v3s;
using vx::rt::FMat;
using vx::rt::Vec;
using vx::rt::V3;

namespace {

const ORVL_Cell_Metrics::Cell_Type& cubic5() {
  static const auto c = refltest::cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
  return c;
}

struct Want { V3<int> h; int mult; float s; };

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

TEST(ReflGeneration, CubicSetsByLimitsAndCodes) {
  Space_Group pm3m = refltest::numbered_group(221);
  const std::vector<Want> three = {{{1, 0, 0}, 6, 0.1f}, {{1, 1, 0}, 12, 0.14142f}, {{1, 1, 1}, 8, 0.17321f}};
  std::vector<Want> four = three;
  four.push_back({{2, 0, 0}, 6, 0.2f});
  struct Case { float x1, x2; const char* code; int capacity; std::vector<Want> want; } cases[] = {
      {0.f, 0.19f, "s", 20, three}, {0.f, 0.21f, "s", 20, four}, {0.21f, 0.f, "s", 20, four},
      {10.f, 2.4f, "r", 20, four},  {2.4f, 10.f, "R", 20, four}, {0.f, 0.21f, "s", 2, {three[0], three[1]}}};
  for (const auto& c : cases) {
    Vec<ru::Reflection_Entry> e(c.capacity);
    for (auto& x : e) x.Mult = 99;
    int n = -1;
    ru::Sorted_Reflection_Set(cubic5(), pm3m, true, c.x1, c.x2, c.code, n, e);
    std::string what = std::string("set ") + c.code + " " + std::to_string(c.x1) + " " + std::to_string(c.x2);
    expect_entries(e, n, c.want, what.c_str());
    if (c.code[0] == 's') {
      Vec<ru::Reflection_Entry> u(c.capacity);
      ru::Unique_Reflection_Set(cubic5(), pm3m, true, c.x1, c.x2, n, u);
      expect_entries(u, n, c.want, ("unique " + what).c_str());
    }
  }
  Space_Group fm3m = refltest::numbered_group(225);
  Vec<ru::Reflection_Entry> e(10);
  int n = 0;
  ru::Sorted_Reflection_Set(cubic5(), fm3m, true, 0.f, 0.21f, "s", n, e);
  expect_entries(e, n, {{{1, 1, 1}, 8, 0.17321f}, {{2, 0, 0}, 6, 0.2f}}, "Fm-3m");
}

TEST(ReflGeneration, TriclinicOrderAndNoOrder) {
  Space_Group p1b = refltest::numbered_group(2);
  const std::vector<Want> want = {{{0, 0, 1}, 2, 0.1f}, {{0, 1, 0}, 2, 0.1f}, {{1, 0, 0}, 2, 0.1f}};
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
  for (auto& r : recs) {
    r.Fo = 7.f;
    r.Mult = -1;
  }
  int n = 0;
  ru::Sorted_Reflection_Records(cubic5(), pm3m, true, 0.f, 0.21f, "s", n, recs);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(recs(4).H, (V3<int>{2, 0, 0}));
  EXPECT_EQ(recs(2).Mult, 12);
  for (const auto& r : recs) EXPECT_EQ(r.Fo, 7.f);
  EXPECT_EQ(recs(5).Mult, -1);

  ru::Reflection_List l;
  ru::Allocate_Reflection_List(l, 50);
  l.Ref(1).Fo = 3.f;
  ru::Sorted_Reflection_List(cubic5(), pm3m, true, 0.f, 0.21f, "s", 3, l);
  ASSERT_EQ(l.NRef, 3);
  ASSERT_EQ(l.Ref.size(), 3);
  EXPECT_EQ(l.Ref(1).Fo, 0.f);
  EXPECT_EQ(l.Ref(3).H, (V3<int>{1, 1, 1}));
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
  ru::Sorted_Reflection_Set(cell, b, true, 0.f, 0.4f, "s", nb, eb);
  ru::Sorted_Reflection_Set(cell, none, true, 0.f, 0.4f, "s", nn, en);
  ru::Sorted_Reflection_Set(cell, odd, true, 0.f, 0.4f, "s", no, eo);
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
  auto odd = [](int x) { return x % 2 != 0; };
  auto mod4 = [](int x) { return ((x % 4) + 4) % 4; };
  switch (number) {
    case 14:  // P 1 21/c 1: h0l l=2n, 0k0 k=2n
      return (b == 0 && odd(c)) || (a == 0 && c == 0 && odd(b));
    case 225:  // F: h, k, l all of one parity
      return odd(a + b) || odd(a + c);
    case 230: {  // I a -3 d
      if (odd(a + b + c)) return true;
      const int v[3] = {a, b, c};
      for (int i = 0; i < 3; ++i) {
        const int x = v[i], y = v[(i + 1) % 3], z = v[(i + 2) % 3];
        if (x == 0 && (odd(y) || odd(z))) return true;               // 0kl: k, l = 2n
        if (std::abs(y) == std::abs(z) && mod4(2 * y + x) != 0 && y == z) return true;  // hhl: 2h+l = 4n
        if (y == -z && mod4(2 * y + x) != 0) return true;
        if (y == 0 && z == 0 && mod4(x) != 0) return true;           // h00: h = 4n
      }
      return false;
    }
    case 194:  // P 63/m m c: hh-2hl l=2n, 000l l=2n
      return odd(c) && (a == b || b == -2 * a || a == -2 * b);
    case 176:  // P 63/m: 000l l=2n
      return a == 0 && b == 0 && odd(c);
    case 148:  // R -3 (hexagonal axes, obverse): -h+k+l = 3n
      return ((-a + b + c) % 3 + 3) % 3 != 0;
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
  ASSERT_LT(n, 2000) << number;
  for (int i = 2; i <= n; ++i) EXPECT_LE(e(i - 1).S, e(i).S) << number << " order at " << i;
  int present = 0, mult_sum = 0;
  for (int i = 1; i <= n; ++i) mult_sum += e(i).Mult;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        V3<int> hh{h, k, l};
        if (hh == V3<int>{}) continue;
        float s = ru::Sin_Theta_Over_Lambda(hh, cell);
        if (s > smax || s < smin) continue;
        bool absent = ru::Reflection_Absent(hh, g);
        ASSERT_EQ(absent, it_absent(number, hh)) << "group " << number << " h " << v3s(hh);
        if (absent) continue;
        ++present;
        int reps = 0;
        for (int i = 1; i <= n; ++i) reps += ru::Equal_Reflections_I(e(i).H, hh, g, true) ? 1 : 0;
        ASSERT_EQ(reps, 1) << "group " << number << " h " << v3s(hh);
      }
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

struct ItCase { int number; const char* symbol; const ORVL_Cell_Metrics::Cell_Type& (*cell)(); float smin, smax; };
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
    int mult_a = 0, mult_b = 0;
    for (int i = 1; i <= na; ++i) {
      mult_a += a(i).Mult;
      mult_b += b(i).Mult;
      EXPECT_NEAR(a(i).S, b(i).S, 1e-6f) << c.number << " " << i;
    }
    EXPECT_EQ(mult_b, mult_a) << c.number;
  }
}

TEST(ReflGeneration, BoxOrderLimitsAndCapacity) {
  Space_Group p1 = refltest::numbered_group(1);
  int n = 0;
  ru::Reflection_List l;
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l);
  const V3<int> dflt[] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  ASSERT_EQ(n, 6);
  ASSERT_EQ(l.NRef, 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(l.Ref(i).H, dflt[i - 1]) << i;
    EXPECT_EQ(l.Ref(i).Mult, 1);
  }
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l, V3<int>{1, 2, 3});
  const V3<int> rev[] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ASSERT_EQ(n, 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(l.Ref(i).H, rev[i - 1]) << i;
  FMat<int, 3, 2> lim{0, 0, 0, 1, 1, 1};
  ru::Reflections_In_Box(cubic5(), p1, 0.f, 0.11f, n, l, std::nullopt, lim);
  EXPECT_EQ(n, 3);

  // Entries: the caller's array bounds the count; multiplicities are those without Friedel's law.
  Space_Group p2 = refltest::numbered_group(3), p2m = refltest::numbered_group(10);
  Vec<ru::Reflection_Entry> e(10);
  ru::Reflection_Entries_In_Box(cubic5(), p1, 0.f, 0.29f, n, e);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(e(1).H, (V3<int>{-2, -2, 0}));
  EXPECT_EQ(e(10).H, (V3<int>{-2, 1, -1}));
  ru::Reflection_Entries_In_Box(cubic5(), p1, 0.f, 0.29f, n, e, V3<int>{1, 2, 3});
  EXPECT_EQ(e(1).H, (V3<int>{0, -2, -2}));
  FMat<int, 3, 2> one{1, 0, 1, 1, 0, 1};
  for (const Space_Group* g : {&p2, &p2m}) {
    ru::Reflection_Entries_In_Box(cubic5(), *g, 0.f, 0.5f, n, e, std::nullopt, one);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(e(1).Mult, 2);
    EXPECT_EQ(e(2).Mult, 0);
  }
}

TEST(ReflGeneration, PhaseUnderOperator) {
  auto op = symtest::op_of("-x,y+1/2,-z");
  struct Case { V3<int> h; V3<int> k; float phase; } cases[] = {{{1, 1, 1}, {-1, 1, -1}, 210.f}, {{0, 2, 0}, {0, 2, 0}, 30.f}};
  for (const auto& c : cases) {
    V3<int> k{};
    float p = 0.f;
    ru::Equivalent_Reflection_Phase(c.h, 30.f, op, k, p);
    EXPECT_EQ(k, c.k) << v3s(c.h);
    EXPECT_NEAR(p, c.phase, 1e-3f) << v3s(c.h);
    V3<float> kr{};
    ru::Equivalent_Reflection_Phase_R(V3<float>{static_cast<float>(c.h(1)), static_cast<float>(c.h(2)),
                                                static_cast<float>(c.h(3))},
                                      30.f, op, kr, p);
    EXPECT_EQ(kr(1), static_cast<float>(c.k(1)));
    EXPECT_NEAR(p, c.phase, 1e-3f);
  }
}

}  // namespace
