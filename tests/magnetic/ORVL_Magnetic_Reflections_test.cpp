// Magnetic extinction rule and the reflection set of a magnetic space group.
#include <gtest/gtest.h>

#include <functional>

#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "reflections/reflection_test_support.hpp"

namespace mr = ORVL_Magnetic_Reflections;
using ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type;
using refltest::v3s;
using vx::rt::Vec;
using vx::rt::V3;

namespace {

// Operators without time inversion: the moment turns with det(R) R.
Magnetic_Space_Group_Type mgroup(int type, const std::vector<std::string>& ops, int reduced,
                                 const std::vector<V3<float>>& centrings = {},
                                 const std::vector<V3<float>>& anti = {}) {
  Magnetic_Space_Group_Type g;
  g.Magnetic_Group_Type = type;
  g.Reduced_Operator_Count = reduced;
  // Count and arrays are sized from the same list because the 1-based loop below runs up to
  // Multiplicity; an empty ops list gives 0 and no pass at all.
  g.Multiplicity = static_cast<int>(ops.size());
  g.Operators.allocate(g.Multiplicity);
  g.Magnetic_Operators.allocate(g.Multiplicity);
  for (int i = 1; i <= g.Multiplicity; ++i) {
    g.Operators(i) = symtest::op_of(ops[static_cast<size_t>(i - 1)]);
    int d = symtest::det_i(g.Operators(i).Rotation);
    // A moment is an axial vector, so a proper rotation (d = 1) acts on it unchanged, while a
    // mirror or an inversion (d = -1) acts with its matrix negated: -x,-y,-z gives the unit matrix
    // here.
    g.Magnetic_Operators(i).Moment_Rotation = g.Operators(i).Rotation * d;
    g.Magnetic_Operators(i).Time_Reversal = 1.f;
  }
  g.Centring_Count = static_cast<int>(centrings.size());
  // At least one zeroed column is allocated even when no centring is passed; Centring_Count is
  // then 0, so that column does not count as a vector.
  g.Centring_Vectors.allocate(3, std::max(1, g.Centring_Count), 0.f);
  for (int j = 1; j <= g.Centring_Count; ++j)
    for (int i = 1; i <= 3; ++i) g.Centring_Vectors(i, j) = centrings[static_cast<size_t>(j - 1)](i);
  g.Anti_Translation_Count = static_cast<int>(anti.size());
  g.Anti_Translations.allocate(3, std::max(1, g.Anti_Translation_Count), 0.f);
  for (int j = 1; j <= g.Anti_Translation_Count; ++j)
    for (int i = 1; i <= 3; ++i) g.Anti_Translations(i, j) = anti[static_cast<size_t>(j - 1)](i);
  return g;
}

const ORVL_Cell_Metrics::Cell_Type& cell() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid between tests.
  static const auto c = refltest::cell_of(4.f, 4.5f, 5.f, 90.f, 90.f, 90.f);
  return c;
}

TEST(MagneticRule, ByGroupType) {
  // On (0,0,l) the two operators with z+1/2 carry the phase (-1)^l. The x and y parts of the four
  // moment matrices cancel and the z parts sum to 1+1-1-1 = 0 for l = 1 but to 4 for l = 2, hence
  // absent and present below.
  auto p42 = mgroup(1, {"x,y,z", "-x,-y,z", "-y,x,z+1/2", "y,-x,z+1/2"}, 4);
  auto grey = mgroup(2, {"x,y,z"}, 1);
  // The half translation reverses the moment, so its phase (-1)^l gains a further minus sign: the
  // two contributions add for l = 1 and cancel for l = 2. The reversal comes in through the
  // anti-translation vector, as mgroup sets Time_Reversal to 1 everywhere.
  auto anti = mgroup(4, {"x,y,z", "x,y,z+1/2"}, 1, {}, {V3<float>{0.f, 0.f, 0.5f}});
  auto bare4 = mgroup(4, {"x,y,z"}, 1);
  auto none = mgroup(1, {}, 0);
  auto other = mgroup(7, {"x,y,z"}, 1);
  struct Case { const char* name; const Magnetic_Space_Group_Type* g; V3<int> h; bool absent; } cases[] = {
      {"P4_2", &p42, {0, 0, 1}, true},   {"P4_2", &p42, {0, 0, 2}, false}, {"P4_2", &p42, {0, 0, 3}, true},
      {"P4_2", &p42, {1, 0, 0}, false},  {"grey", &grey, {1, 2, 3}, true}, {"anti", &anti, {1, 0, 1}, false},
      {"anti", &anti, {1, 0, 2}, true},  {"type 4 bare", &bare4, {1, 0, 1}, true},
      {"no operators", &none, {1, 0, 0}, true}, {"type 7", &other, {1, 0, 0}, false}};
  for (const auto& c : cases) EXPECT_EQ(mr::Magnetic_Reflection_Absent(c.h, *c.g), c.absent) << c.name << " " << v3s(c.h);
}

TEST(MagneticSet, KindsAndDrops) {
  // The lambda derives the expected Reflection_Kind from the indices alone, independently of the
  // operators. For F it tests only h+k and h+l, because two even sums make k+l even as well.
  struct Case {
    const char* name;
    Magnetic_Space_Group_Type g;
    std::function<int(const V3<int>&)> kind;  // -1: must not be listed
  } cases[] = {
      {"grey", mgroup(2, {"x,y,z"}, 1), [](const V3<int>&) { return 0; }},
      {"P1", mgroup(1, {"x,y,z"}, 1), [](const V3<int>&) { return 2; }},
      {"P4_2", mgroup(1, {"x,y,z", "-x,-y,z", "-y,x,z+1/2", "y,-x,z+1/2"}, 4),
       [](const V3<int>& h) { return h(1) == 0 && h(2) == 0 && h(3) % 2 != 0 ? -1 : 2; }},
      {"anti-translation", mgroup(4, {"x,y,z", "x,y,z+1/2"}, 1, {}, {V3<float>{0.f, 0.f, 0.5f}}),
       [](const V3<int>& h) { return h(3) % 2 != 0 ? 1 : 0; }},
      {"C", mgroup(1, {"x,y,z", "x+1/2,y+1/2,z"}, 1, {V3<float>{}, V3<float>{0.5f, 0.5f, 0.f}}),
       [](const V3<int>& h) { return (h(1) + h(2)) % 2 != 0 ? -1 : 2; }},
      {"F", mgroup(1, {"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, 1,
                   {V3<float>{}, V3<float>{0.f, 0.5f, 0.5f}, V3<float>{0.5f, 0.f, 0.5f}, V3<float>{0.5f, 0.5f, 0.f}}),
       [](const V3<int>& h) { return (h(1) + h(2)) % 2 != 0 || (h(1) + h(3)) % 2 != 0 ? -1 : 2; }},
  };
  for (const auto& c : cases) {
    // The array starts with three entries and the count at -1, so the size check after the call
    // shows that both were set to match the list found.
    Vec<mr::Reflection_Entry> e(3);
    int n = -1;
    mr::Magnetic_Reflection_Set(cell(), c.g, 0.4f, n, e);
    ASSERT_GT(n, 0) << c.name;
    ASSERT_EQ(e.size(), n) << c.name;
    for (int i = 1; i <= n; ++i) {
      EXPECT_NE(c.kind(e(i).H), -1) << c.name << " lists " << v3s(e(i).H);
      EXPECT_EQ(e(i).Reflection_Kind, c.kind(e(i).H)) << c.name << " " << v3s(e(i).H);
      // A reflection and its opposite -h share one entry, which makes the multiplicity even with
      // the identity as sole operator too.
      EXPECT_EQ(e(i).Mult % 2, 0) << c.name;
      if (i > 1) {
        EXPECT_LE(e(i - 1).S, e(i).S) << c.name;
      }
    }
  }
  // A zero limit must give an empty list, not leave the old values: both the count of 5 and the
  // three entries have to go.
  Vec<mr::Reflection_Entry> e(3);
  int n = 5;
  mr::Magnetic_Reflection_Set(cell(), mgroup(1, {"x,y,z"}, 1), 0.f, n, e);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(e.size(), 0);
}

TEST(MagneticSet, RepresentativeHasMostPositiveIndices) {
  auto cubic = refltest::cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
  Vec<mr::Reflection_Entry> e;
  int n = 0;
  // With a = 5 the (1,1,1) family lies at sqrt(3)/10 = 0.173, just inside the limit of 0.18, while
  // (2,0,0) at 0.2 is outside.
  mr::Magnetic_Reflection_Set(cubic, mgroup(1, {"x,y,z"}, 1), 0.18f, n, e);
  bool seen = false;
  for (int i = 1; i <= n; ++i) {
    EXPECT_FALSE(e(i).H == (V3<int>{-1, 1, 1})) << i;
    seen = seen || e(i).H == (V3<int>{1, -1, -1});
  }
  // Without this check an empty list would pass the loop above, since nothing in it would be
  // compared.
  EXPECT_TRUE(seen);
}

}  // namespace
