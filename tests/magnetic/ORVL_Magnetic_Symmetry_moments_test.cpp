// Orbits, site stabilizers and moment constraints: hand-made sites, groups of the database and every
// Wyckoff site of the table against its moment matrix.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace md = ORVL_Magnetic_Database;
namespace CS = ORVL_Crystallographic_Symmetry;

using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::V3;
using vx::rt::Vec;

namespace {

struct Op {
  M3<int> r;
  V3<float> t;
  int tr;
};

// A group of the given operators (identity first), each moment rotation tr det(R) R.
ms::Magnetic_Space_Group_Type group_of(const std::vector<Op>& ops) {
  ms::Magnetic_Space_Group_Type g;
  const int n = static_cast<int>(ops.size());
  g.Multiplicity = n;
  g.Operators.allocate(n);
  g.Magnetic_Operators.allocate(n);
  g.Operator_Texts.allocate(n);
  g.Magnetic_Operator_Texts.allocate(n);
  std::string text(80, ' ');
  for (int k = 1; k <= n; ++k) {
    const Op& o = ops[static_cast<size_t>(k - 1)];
    g.Operators(k).Rotation = o.r;
    g.Operators(k).Translation = o.t;
    const int d = ORVL_Vector_Geometry::Determinant_I3(o.r);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) g.Magnetic_Operators(k).Moment_Rotation(i, j) = o.tr * d * o.r(i, j);
    g.Magnetic_Operators(k).Time_Reversal = static_cast<float>(o.tr);
    CS::Magnetic_Operator_Text(o.r, g.Magnetic_Operators(k).Moment_Rotation, o.t, vx::rt::TextRef(text), true);
    const std::string w = vx::rt::adjustl(text);
    const size_t b = w.find(' ');
    g.Operator_Texts(k) = w.substr(0, b);
    const std::string rest = vx::rt::adjustl(w.substr(b));
    g.Magnetic_Operator_Texts(k) = rest.substr(0, rest.find(' '));
  }
  return g;
}

M3<int> rot(const std::string& text) {
  M3<int> r{};
  CS::Read_Operator_Text(text, 1, r);
  return r;
}

const M3<int> I = rot("x,y,z");

// The table, read once for the whole program.
bool table_loaded() {
  static const bool ok = [] {
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
    md::Read_Magnetic_Database();
    return !md::Database_Error;
  }();
  return ok;
}

// Group g of the table in its standard setting, as the database gives it.
ms::Magnetic_Space_Group_Type group_from_table(int g) {
  ms::Magnetic_Space_Group_Type group;
  ms::detail::Shubnikov_Group_From_Store(std::to_string(g), "", group);
  EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << g << ": " << ms::Magnetic_Symmetry_Error_Text.trimmed();
  return group;
}

int group_numbered(const std::string& bns) {
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g)
    if (md::Magnetic_Group_Database.BNS_Number(g).trimmed() == bns) return g;
  ADD_FAILURE() << "no group " << bns;
  return 0;
}

// The first position of site s of group g, its free coordinates at generic values.
V3<float> site_position(int g, int s) {
  const auto& d = md::Magnetic_Group_Database;
  const V3<float> free{0.1371f, 0.2713f, 0.3917f};
  const float den = static_cast<float>(d.BNS_Site_Offset_Den(1, s, g));
  V3<float> x{};
  for (int i = 1; i <= 3; ++i) {
    x(i) = static_cast<float>(d.BNS_Site_Offset(i, 1, s, g)) / den;
    for (int j = 1; j <= 3; ++j) x(i) += static_cast<float>(d.BNS_Site_Xyz(i, j, 1, s, g)) * free(j);
  }
  return x;
}

// Rank of the columns of a 3 x n matrix.
int rank(std::vector<std::array<double, 3>> cols) {
  int r = 0;
  for (int row = 0; row < 3 && r < static_cast<int>(cols.size()); ++row) {
    size_t best = static_cast<size_t>(r);
    for (size_t c = static_cast<size_t>(r); c < cols.size(); ++c)
      if (std::fabs(cols[c][static_cast<size_t>(row)]) > std::fabs(cols[best][static_cast<size_t>(row)])) best = c;
    if (std::fabs(cols[best][static_cast<size_t>(row)]) < 1e-6) continue;
    std::swap(cols[best], cols[static_cast<size_t>(r)]);
    for (size_t c = 0; c < cols.size(); ++c) {
      if (c == static_cast<size_t>(r)) continue;
      const double f = cols[c][static_cast<size_t>(row)] / cols[static_cast<size_t>(r)][static_cast<size_t>(row)];
      for (size_t k = 0; k < 3; ++k) cols[c][k] -= f * cols[static_cast<size_t>(r)][k];
    }
    ++r;
  }
  return r;
}

// The moments the output codes allow: one vector per parameter, the multipliers as components.
std::vector<std::array<double, 3>> allowed(const V3<float>& codes) {
  std::vector<std::array<double, 3>> basis;
  std::vector<int> numbers;
  for (int j = 1; j <= 3; ++j) {
    const float c = codes(j);
    if (c == 0.0f) continue;
    const int p = static_cast<int>(std::trunc(std::fabs(c) / 10.0f));
    const double f = std::fmod(static_cast<double>(c), 10.0);
    size_t at = 0;
    while (at < numbers.size() && numbers[at] != p) ++at;
    if (at == numbers.size()) {
      numbers.push_back(p);
      basis.push_back({0.0, 0.0, 0.0});
    }
    basis[at][static_cast<size_t>(j - 1)] = f;
  }
  return basis;
}

struct Constrained {
  V3<float> m, codes;
  int next;
};

Constrained constrain(const ms::Magnetic_Space_Group_Type& g, const V3<float>& x, V3<float> m = {1.0f, 2.0f, 3.0f},
                      V3<float> codes = {1.0f, 1.0f, 1.0f}, int next = 0) {
  ms::Set_Moment_Constraints(x, m, g, next, codes);
  return {m, codes, next};
}

// ---------------------------------------------------------------------------------------------

TEST(MomentConstraints, CodesOfAGeneralPosition) {
  const ms::Magnetic_Space_Group_Type g = group_of({{I, {}, 1}, {rot("-x,-y,z"), {}, 1}});
  // 12.5 is parameter 1 with multiplier 2.5: a free component leaves with multiplier 1.
  Constrained c = constrain(g, {0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f}, {12.5f, -21.0f, 1.0f}, 7);
  EXPECT_EQ(c.codes, (V3<float>{11.0f, 21.0f, 81.0f}));
  EXPECT_EQ(c.next, 8);
  EXPECT_EQ(c.m, (V3<float>{1.0f, 2.0f, 3.0f}));
  // No codes: nothing changes and no parameter is taken.
  c = constrain(g, {0.0f, 0.0f, 0.3f}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 7);
  EXPECT_EQ(c.codes, (V3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(c.m, (V3<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(c.next, 7);
}

struct Site {
  const char* name;
  std::vector<Op> ops;
  V3<float> x;
  V3<float> m;      // moment after the constraints, from (1, 2, 3)
  V3<float> codes;  // from codes (1, 1, 1), parameters 1, 2, 3 on entry
};

void PrintTo(const Site& s, std::ostream* os) { *os << s.name; }

class SiteConstraints : public ::testing::TestWithParam<Site> {};

TEST_P(SiteConstraints, MomentAndCodes) {
  const Site& s = GetParam();
  const Constrained c = constrain(group_of(s.ops), s.x);
  EXPECT_EQ(c.m, s.m) << s.name;
  EXPECT_EQ(c.codes, s.codes) << s.name;
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, SiteConstraints,
    ::testing::Values(
        // 2' along [110]: (a, -a, c), where the test vector alone would tie z to x.
        Site{"two_prime_110", {{I, {}, 1}, {rot("y,x,-z"), {}, -1}}, {0.2f, 0.2f, 0.0f}, {1.0f, -1.0f, 3.0f},
             {11.0f, -11.0f, 31.0f}},
        // 2' along [011]: (a, b, -b).
        Site{"two_prime_011", {{I, {}, 1}, {rot("-x,z,y"), {}, -1}}, {0.0f, 0.3f, 0.3f}, {1.0f, 2.0f, -2.0f},
             {11.0f, 21.0f, -21.0f}},
        // A 2 fixing the point only with a translation of one cell: the moment along the axis.
        Site{"two_with_translation", {{I, {}, 1}, {rot("-x,-y,z"), {}, 1}}, {0.5f, 0.0f, 0.3f}, {0.0f, 0.0f, 3.0f},
             {0.0f, 0.0f, 31.0f}},
        // -1': no moment.
        Site{"inversion_prime", {{I, {}, 1}, {rot("-x,-y,-z"), {}, -1}}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
             {0.0f, 0.0f, 0.0f}},
        // 3 along [111]: (a, a, a).
        Site{"three_111", {{I, {}, 1}, {rot("z,x,y"), {}, 1}, {rot("y,z,x"), {}, 1}}, {0.1f, 0.1f, 0.1f},
             {1.0f, 1.0f, 1.0f}, {11.0f, 11.0f, 11.0f}},
        // Hexagonal 2 along [210]: x is twice y, so x is tied to y.
        Site{"hexagonal_two_210", {{I, {}, 1}, {rot("x,x-y,-z"), {}, 1}}, {0.4f, 0.2f, 0.0f}, {4.0f, 2.0f, 0.0f},
             {22.0f, 21.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<Site>& i) { return std::string(i.param.name); });

TEST(MomentConstraints, CallersStabilizerIsUsed) {
  // The caller knows only the identity: the moment stays free although the group fixes it.
  const ms::Magnetic_Space_Group_Type g = group_of({{I, {}, 1}, {rot("-x,-y,-z"), {}, -1}});
  Vec<int> ops;
  ops.allocate(1, 1);
  Mat<float> trans;
  trans.allocate(3, 1, 0.0f);
  V3<float> m{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
  int next = 0;
  ms::Set_Moment_Constraints({0.0f, 0.0f, 0.0f}, m, g, next, codes, ms::Site_Stabilizer{1, &ops, &trans});
  EXPECT_EQ(codes, (V3<float>{11.0f, 21.0f, 31.0f}));
}

TEST(MagneticOrbits, SpecialPositionAndItsMoments) {
  // P2'/m' as listed: 1, 2y', -1, m'y.
  const ms::Magnetic_Space_Group_Type g =
      group_of({{I, {}, 1}, {rot("-x,y,-z"), {}, -1}, {rot("-x,-y,-z"), {}, 1}, {rot("x,-y,z"), {}, -1}});
  Mat<float> orbit, moments;
  orbit.allocate(3, 4, 0.0f);
  moments.allocate(3, 4, 0.0f);
  Vec<int> origin;
  origin.allocate(4);
  int n = 0;
  // On the 2-fold axis: two positions, the second from the inversion; the moment turns once.
  ms::Magnetic_Orbit({0.0f, 0.3f, 0.0f}, {1.0f, 2.0f, 3.0f}, g, n, orbit, moments, origin);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(origin(1), 1);
  EXPECT_EQ(origin(2), 3);
  EXPECT_NEAR(orbit(2, 2), 0.7f, 1e-6f);
  EXPECT_EQ(moments(1, 2), 1.0f);
  EXPECT_EQ(moments(2, 2), 2.0f);
  EXPECT_EQ(moments(3, 2), 3.0f);
  // The general position: the primed 2 reverses the moment's components along the axis's normal.
  ms::Magnetic_Orbit({0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f}, g, n, orbit, moments);
  ASSERT_EQ(n, 4);
  EXPECT_EQ((V3<float>{moments(1, 2), moments(2, 2), moments(3, 2)}), (V3<float>{1.0f, -2.0f, 3.0f}));
  // A list shorter than the orbit stops it.
  Mat<float> small;
  small.allocate(3, 2, 0.0f);
  ms::Magnetic_Point_Orbit({0.1f, 0.2f, 0.3f}, g, n, small);
  EXPECT_EQ(n, 2);
}

TEST(MagneticOrbits, StabilizerReducesThePointAndKeepsTranslations) {
  const ms::Magnetic_Space_Group_Type g = group_of({{I, {}, 1}, {rot("-x,-y,z"), {}, 1}, {rot("-x,-y,-z"), {}, -1}});
  Vec<int> ops;
  ops.allocate(5, 9);
  Mat<float> trans;
  trans.allocate(3, 5, 9.0f);
  int n = 0;
  // (1.5, 0, 0.2) is taken as (0.5, 0, 0.2), which the 2 maps onto itself one cell along +a.
  ms::Magnetic_Site_Stabilizer({1.5f, 0.0f, 0.2f}, g, n, ops, trans);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ops(1), 1);
  EXPECT_EQ(ops(2), 2);
  EXPECT_EQ(ops(3), 0);
  EXPECT_EQ((V3<float>{trans(1, 2), trans(2, 2), trans(3, 2)}), (V3<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(trans(1, 5), 0.0f);
  // Room for one entry: the identity alone.
  Vec<int> one;
  one.allocate(1);
  ms::Magnetic_Site_Stabilizer({0.5f, 0.0f, 0.2f}, g, n, one, trans);
  EXPECT_EQ(n, 1);
}

// ---------------------------------------------------------------------------------------------
// Groups of the table

class TableSites : public vxtest::UnitListingTest {
 protected:
  TableSites() : UnitListingTest("vx_magnetic_moments_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    ASSERT_TRUE(table_loaded()) << md::Database_Error_Text.trimmed();
  }
};

TEST_F(TableSites, PnPrimeMaPrimeSite4cReport) {
  const int g = group_numbered("62.448");
  const ms::Magnetic_Space_Group_Type group = group_from_table(g);
  V3<float> m{1.0f, 2.0f, 3.0f}, codes{11.0f, 21.0f, 31.0f};
  int next = 3;
  const vxtest::Lines got = Capture(33, [&] {
    ms::Set_Moment_Constraints({0.0374f, 0.25f, 0.4891f}, m, group, next, codes, std::nullopt, 33);
  });
  EXPECT_EQ(m, (V3<float>{0.0f, 2.0f, 0.0f}));
  vxtest::ExpectSameLines(got, vxtest::Fixture("magnetic", "moments_pn_prime_ma_prime_4c.txt"));
}

// P4: on the 4-fold axis the moment is along c; P23: at the origin, on a 3-fold axis and in general.
TEST_F(TableSites, TetragonalAndCubicSites) {
  struct Case {
    const char* bns;
    V3<float> x, m, codes;
  } cases[] = {
      {"75.1", {0.0f, 0.0f, 0.31f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 31.0f}},
      {"75.1", {0.0f, 0.5f, 0.31f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 31.0f}},
      {"75.1", {0.1f, 0.2f, 0.31f}, {1.0f, 2.0f, 3.0f}, {11.0f, 21.0f, 31.0f}},
      {"195.1", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {"195.1", {0.2f, 0.2f, 0.2f}, {1.0f, 1.0f, 1.0f}, {11.0f, 11.0f, 11.0f}},
      {"195.1", {0.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {11.0f, 0.0f, 0.0f}},
      {"195.1", {0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f}, {11.0f, 21.0f, 31.0f}},
  };
  for (const Case& c : cases) {
    const Constrained r = constrain(group_from_table(group_numbered(c.bns)), c.x);
    EXPECT_EQ(r.m, c.m) << c.bns << " at " << c.x(1) << "," << c.x(2) << "," << c.x(3);
    EXPECT_EQ(r.codes, c.codes) << c.bns << " at " << c.x(1) << "," << c.x(2) << "," << c.x(3);
  }
}

// At the first position of every Wyckoff site of the table, the moments the constraints allow span
// the columns of the site's moment matrix.
TEST_F(TableSites, EveryWyckoffSiteAgainstItsMomentMatrix) {
  const auto& d = md::Magnetic_Group_Database;
  int sites = 0, failures = 0;
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g) {
    const ms::Magnetic_Space_Group_Type group = group_from_table(g);
    for (int s = 1; s <= d.Site_Count(g); ++s) {
      ++sites;
      const Constrained c = constrain(group, site_position(g, s));
      std::vector<std::array<double, 3>> ours = allowed(c.codes), table;
      for (int j = 1; j <= 3; ++j)
        table.push_back({static_cast<double>(d.BNS_Site_Moment(1, j, 1, s, g)),
                         static_cast<double>(d.BNS_Site_Moment(2, j, 1, s, g)),
                         static_cast<double>(d.BNS_Site_Moment(3, j, 1, s, g))});
      std::vector<std::array<double, 3>> both = ours;
      both.insert(both.end(), table.begin(), table.end());
      const int a = rank(ours), b = rank(table), ab = rank(both);
      if (a != b || ab != a) {
        if (++failures <= 20)
          ADD_FAILURE() << "group " << d.BNS_Number(g).trimmed() << " site " << s << " "
                        << d.Site_Letter(s, g).trimmed() << ": codes " << c.codes(1) << " " << c.codes(2) << " "
                        << c.codes(3) << ", rank " << a << " against the table's " << b;
      }
    }
  }
  EXPECT_EQ(sites, 14212);
  EXPECT_EQ(failures, 0);
}

}  // namespace
