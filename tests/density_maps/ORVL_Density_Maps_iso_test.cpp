#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace DM = ORVL_Density_Maps;
using vx::rt::Arr3;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::V3;
using vx::rt::Vec;

namespace {

struct Surface {
  Vec<int> counts;
  Mat<float> points{4, DM::Max_Points, -7.0f};
  int total() const {
    int t = 0;
    for (int l = 1; l <= counts.size(); ++l) t += counts(l);
    return t;
  }
};

Surface surface(const Arr3<float>& rho, const std::vector<float>& levels, const char* mode,
                std::optional<FVec<float, 6>> limits = std::nullopt, std::optional<V3<int>> step = std::nullopt) {
  Surface s;
  s.counts.allocate(static_cast<int>(levels.size()));
  Vec<float> lv(static_cast<int>(levels.size()));
  for (size_t i = 0; i < levels.size(); ++i) lv(static_cast<int>(i) + 1) = levels[i];
  DM::init_err_density_maps();
  const V3<int> n{rho.extent(1), rho.extent(2), rho.extent(3)};
  DM::Calculate_Iso_Surface(rho, n, lv.size(), lv, mode, s.counts, s.points, limits, step);
  return s;
}

// A point in half grid steps, for matching points and edges exactly.
std::tuple<int, int, int> key(const Mat<float>& p, int col, int halves) {
  return {static_cast<int>(std::lround(p(1, col) * static_cast<float>(halves))),
          static_cast<int>(std::lround(p(2, col) * static_cast<float>(halves))),
          static_cast<int>(std::lround(p(3, col) * static_cast<float>(halves)))};
}

}  // namespace

TEST(DensityMapIso, TableRecordsCutTheEdgesOfTheirCase) {
  DM::Load_Iso_Surface_Table();
  const int points[7] = {0, 3, 4, 7, 10, 4, 7};
  for (int k = 0; k < 256; ++k) {
    const DM::Iso_Surface_Record& r = DM::Iso_Surface_Table[static_cast<size_t>(k)];
    EXPECT_EQ(r, DM::Reference_Iso_Surface_Table()[static_cast<size_t>(k)]);
    const FVec<int, 8> flags = DM::Case_Corner_Flags(k);
    std::set<int> cut, used;
    const int ends[13][2] = {{0, 0}, {1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7}, {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
    for (int e = 1; e <= 12; ++e)
      if (flags(ends[e][0]) != flags(ends[e][1])) cut.insert(e);
    const int n = r[0] * (r[1] >= 1 && r[1] <= 6 ? points[r[1]] : 0);
    for (int i = 0; i < n; ++i) used.insert(r[static_cast<size_t>(2 + i)]);
    EXPECT_EQ(used, cut) << "record " << k;
    if (k >= 128) {
      EXPECT_TRUE(r[1] == 1 || r[0] == 0) << "record " << k;
    }
  }
}

TEST(DensityMapIso, SingleHighPointAndItsPeriodicImages) {
  struct Case {
    int i;
    int points;
  } cases[] = {{8, 24}, {1, 48}, {2, 36}, {16, 48}};
  for (const Case& c : cases) {
    Arr3<float> rho(16, 16, 16);
    rho(c.i, 8, 8) = 1.0f;
    const Surface s = surface(rho, {1.0f}, "TT");  // a value equal to the level reaches it
    EXPECT_EQ(s.total(), c.points) << c.i;
    EXPECT_FALSE(DM::Err_Density_Maps);
    if (c.i != 8) continue;
    // The octahedron: six vertices half a step from the point, each in four triangles.
    std::map<std::tuple<int, int, int>, int> seen;
    for (int p = 1; p <= s.total(); ++p) {
      EXPECT_EQ(s.points(4, p), 1.0f);
      ++seen[key(s.points, p, 32)];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [at, n] : seen) {
      EXPECT_EQ(n, 4);
      const int d = std::abs(std::get<0>(at) - 14) + std::abs(std::get<1>(at) - 14) + std::abs(std::get<2>(at) - 14);
      EXPECT_EQ(d, 1);  // in half steps from the point at 7/16
    }
    EXPECT_EQ(s.points(1, s.total() + 1), -7.0f);  // columns after the last point untouched
  }
  Arr3<float> low(8, 8, 8);
  const Surface none = surface(low, {0.5f}, "TT");
  EXPECT_EQ(none.total(), 0);
  EXPECT_EQ(none.points(1, 1), -7.0f);
}

// A sphere of radius 0.3 about the centre of the cell on 16^3: closed in triangle mode, every point within
// half a grid step of it, the same edge midpoints in both modes, and the levels one after the other.
TEST(DensityMapIso, SphereInBothModes) {
  Arr3<float> rho(16, 16, 16);
  for (int k = 1; k <= 16; ++k)
    for (int j = 1; j <= 16; ++j)
      for (int i = 1; i <= 16; ++i) {
        const float x = static_cast<float>(i - 1) / 16.0f - 0.5f, y = static_cast<float>(j - 1) / 16.0f - 0.5f,
                    z = static_cast<float>(k - 1) / 16.0f - 0.5f;
        rho(i, j, k) = 0.3f - std::sqrt(x * x + y * y + z * z);
      }
  const Surface poly = surface(rho, {0.0f}, "TT");
  const Surface tri = surface(rho, {0.0f}, "tr");
  ASSERT_GT(poly.total(), 0);
  std::set<std::tuple<int, int, int>> in_poly, in_tri;
  for (int p = 1; p <= poly.total(); ++p) {
    in_poly.insert(key(poly.points, p, 32));
    const float x = poly.points(1, p) - 0.5f, y = poly.points(2, p) - 0.5f, z = poly.points(3, p) - 0.5f;
    EXPECT_LE(std::abs(std::sqrt(x * x + y * y + z * z) - 0.3f), 1.0f / 32.0f) << p;
  }
  ASSERT_EQ(tri.total() % 3, 0);
  std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
  for (int t = 0; t < tri.total() / 3; ++t) {
    std::tuple<int, int, int> v[3];
    for (int q = 0; q < 3; ++q) {
      v[q] = key(tri.points, 3 * t + q + 1, 32);
      in_tri.insert(v[q]);
      EXPECT_EQ(tri.points(4, 3 * t + q + 1), 1.0f);
    }
    for (int q = 0; q < 3; ++q) ++edges[std::minmax(v[q], v[(q + 1) % 3])];
  }
  EXPECT_EQ(in_poly, in_tri);
  int open = 0;
  for (const auto& [e, n] : edges) open += n != 2;
  EXPECT_EQ(open, 0) << "edges not in exactly two triangles";

  // Two levels: the first level's points come first.
  const Surface two = surface(rho, {0.0f, 0.1f}, "TT");
  EXPECT_EQ(two.counts(1), poly.total());
  EXPECT_GT(two.counts(2), 0);
  for (int p = 1; p <= poly.total(); ++p) ASSERT_EQ(key(two.points, p, 32), key(poly.points, p, 32));

  // Polygon mode by group code; cubes of two steps; the half x <= 0.5, its limits given high first.
  int codes[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int p = 1; p <= poly.total(); ++p) ++codes[static_cast<int>(poly.points(4, p))];
  EXPECT_EQ(poly.total(), 1848);
  EXPECT_EQ(codes[1], 312);
  EXPECT_EQ(codes[2], 864);
  EXPECT_EQ(codes[3], 588);
  EXPECT_EQ(codes[6], 84);
  EXPECT_EQ(surface(rho, {0.0f}, "TT", std::nullopt, V3<int>{2, 2, 2}).total(), 600);
  const Surface half = surface(rho, {0.0f}, "TT", FVec<float, 6>{0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f});
  EXPECT_EQ(half.total(), 1068);
  for (int p = 1; p <= half.total(); ++p) EXPECT_LE(half.points(1, p), 0.5f + 1.5f / 16.0f);
}

TEST(DensityMapIso, FullListDropsGroupsAndGoesOn) {
  // High points on the even lattice: every cube holds one, so every group is a triangle; the list takes
  // 166666 of them (499998 points) and drops the rest.
  Arr3<float> rho(80, 80, 80);
  for (int k = 2; k <= 80; k += 2)
    for (int j = 2; j <= 80; j += 2)
      for (int i = 2; i <= 80; i += 2) rho(i, j, k) = 1.0f;
  Surface s = surface(rho, {0.5f}, "TT");
  EXPECT_EQ(s.total(), 499998);
  EXPECT_TRUE(DM::Err_Density_Maps);
  EXPECT_EQ(DM::Err_Density_Maps_Mess.trimmed(), "The number of points (ntr+3) is higher than Max_Points: 500000!");

  // Quadrilaterals first, then triangles: with the list three points short after the last quadrilateral, the
  // quadrilateral is dropped and the next triangle fills the list.
  Arr3<float> mix(8, 8, 8);
  mix(3, 3, 3) = mix(3, 3, 4) = 1.0f;
  mix(7, 6, 6) = 1.0f;
  const Surface whole = surface(mix, {0.5f}, "TT");
  int last_quad = 0;
  for (int p = 1; p <= whole.total(); ++p)
    if (whole.points(4, p) == 2.0f) last_quad = p;
  ASSERT_GT(last_quad, 4);
  const int before = last_quad - 4;
  ASSERT_EQ(whole.points(4, last_quad + 1), 1.0f);
  Surface cut;
  cut.counts.allocate(1);
  cut.points.allocate(4, before + 3, -7.0f);
  Vec<float> level(1, 0.5f);
  DM::init_err_density_maps();
  DM::Calculate_Iso_Surface(mix, V3<int>{8, 8, 8}, 1, level, "TT", cut.counts, cut.points);
  EXPECT_TRUE(DM::Err_Density_Maps);
  ASSERT_EQ(cut.counts(1), before + 3);
  for (int p = 1; p <= before; ++p) EXPECT_EQ(key(cut.points, p, 16), key(whole.points, p, 16)) << p;
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(key(cut.points, before + p, 16), key(whole.points, last_quad + p, 16)) << p;
}
