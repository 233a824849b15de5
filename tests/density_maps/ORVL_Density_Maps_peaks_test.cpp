#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace DM = ORVL_Density_Maps;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CM = ORVL_Cell_Metrics;
using vx::rt::Arr3;
using vx::rt::Mat;
using vx::rt::V3;

namespace {

CM::Cell_Type cubic(float a) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics({a, a, a}, {90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

CS::Space_Group group(const char* symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  return g;
}

// A periodic Gaussian of height h and width w (fraction of the cell) at fractional c.
void add_gaussian(Arr3<float>& rho, const V3<float>& c, float h, float w) {
  const int n[3] = {rho.extent(1), rho.extent(2), rho.extent(3)};
  for (int k = 1; k <= n[2]; ++k)
    for (int j = 1; j <= n[1]; ++j)
      for (int i = 1; i <= n[0]; ++i) {
        const int idx[3] = {i, j, k};
        float r2 = 0.0f;
        for (int a = 0; a < 3; ++a) {
          float d = static_cast<float>(idx[a] - 1) / static_cast<float>(n[a]) - c(a + 1);
          d -= std::round(d);
          r2 += d * d;
        }
        rho(i, j, k) += h * std::exp(-r2 / (w * w));
      }
}

struct Search {
  int found = 0;
  Mat<float> peaks;
};

Search search(const Arr3<float>& rho, const char* symbol, float a, int wanted, bool absolute) {
  Search s;
  s.peaks.allocate(5, wanted);
  s.found = wanted;
  DM::Search_Density_Peaks(rho, group(symbol), cubic(a), s.found, s.peaks, absolute);
  return s;
}

}  // namespace

TEST(DensityMapStatistics, ValuesFlatAndEmptyGrids) {
  Arr3<float> rho(2, 2, 2);
  for (int p = 0; p < 8; ++p) rho.data()[p] = static_cast<float>(p + 1);
  float mx = 0, mn = 0, mean = 0, sigma = 0;
  DM::Density_Map_Statistics(rho, mx, mn, mean, sigma);
  EXPECT_FALSE(DM::Err_Density_Maps);
  EXPECT_FLOAT_EQ(mx, 8.0f);
  EXPECT_FLOAT_EQ(mn, 1.0f);
  EXPECT_FLOAT_EQ(mean, 4.5f);
  EXPECT_NEAR(sigma, 2.2912878f, 1e-6f);

  // A variance of 5e-5 is below the noise floor: sigma 0.
  const float d = std::sqrt(5.0e-5f);
  for (int p = 0; p < 8; ++p) rho.data()[p] = 3.0f + (p % 2 == 0 ? d : -d);
  DM::Density_Map_Statistics(rho, mx, mn, mean, sigma);
  EXPECT_NEAR(mean, 3.0f, 1e-6f);
  EXPECT_EQ(sigma, 0.0f);

  Arr3<float> empty(4, 0, 4);
  mx = mn = mean = sigma = -7.0f;
  DM::Density_Map_Statistics(empty, mx, mn, mean, sigma);
  EXPECT_TRUE(DM::Err_Density_Maps);
  EXPECT_EQ(DM::Err_Density_Maps_Mess.trimmed(), "Some dimension on Rho is zero");
  EXPECT_EQ(mx, -7.0f);
  EXPECT_EQ(sigma, -7.0f);
  DM::init_err_density_maps();
}

TEST(DensityMapPeaks, FlatAndZeroMapsGiveNoPeak) {
  Arr3<float> flat(2, 2, 2, 3.5f);
  EXPECT_EQ(search(flat, "P 1", 5.0f, 4, false).found, 0);
  Arr3<float> zero(8, 8, 8);
  const Search s = search(zero, "P 1", 5.0f, 4, true);
  EXPECT_EQ(s.found, 0);
  EXPECT_FALSE(DM::Err_Density_Maps);
}

TEST(DensityMapPeaks, GaussianBetweenGridPointsIsRefinedTowardsItsCentre) {
  Arr3<float> rho(32, 32, 32);
  const V3<float> centre{10.4f / 32.0f, 19.3f / 32.0f, 4.8f / 32.0f};
  add_gaussian(rho, centre, 5.0f, 0.06f);
  const Search s = search(rho, "P 1", 10.0f, 3, false);
  ASSERT_EQ(s.found, 1);
  for (int a = 1; a <= 3; ++a) {
    EXPECT_NEAR(s.peaks(a, 1), centre(a), 0.2f / 32.0f) << "axis " << a;
  }
  // Row 4 holds the density of the grid point the peak was found on, not an interpolated value.
  EXPECT_EQ(s.peaks(4, 1), rho(11, 20, 6));
  EXPECT_EQ(s.peaks(5, 1), 0.0f);
}

// A map of any finite scale gives the peaks of the same map at a scale of one: 1000 times a value beyond a thousandth
// of the largest float overflowed on its way to the integer map (undefined behaviour, no peak found).
TEST(DensityMapPeaks, MapsUpToTheLargestFloatGiveTheSamePeaks) {
  Arr3<float> unit(16, 16, 16);
  add_gaussian(unit, V3<float>{0.3f, 0.55f, 0.7f}, 1.0f, 0.06f);
  add_gaussian(unit, V3<float>{0.8f, 0.2f, 0.1f}, 0.6f, 0.06f);
  const Search want = search(unit, "P 1", 10.0f, 5, false);
  ASSERT_EQ(want.found, 2);
  for (float scale : {1.0e30f, 3.5e35f, 1.0e37f, 3.0e38f}) {
    Arr3<float> rho(16, 16, 16);
    for (int k = 1; k <= 16; ++k)
      for (int j = 1; j <= 16; ++j)
        for (int i = 1; i <= 16; ++i) rho(i, j, k) = unit(i, j, k) * scale;
    const Search got = search(rho, "P 1", 10.0f, 5, false);
    ASSERT_EQ(got.found, 2) << scale;
    for (int p = 1; p <= 2; ++p)
      for (int a = 1; a <= 3; ++a) EXPECT_FLOAT_EQ(got.peaks(a, p), want.peaks(a, p)) << scale << " peak " << p;
  }
}

TEST(DensityMapPeaks, SymmetryImagesGiveOnePeakInTheAsymmetricUnit) {
  const CS::Space_Group g = group("P -1");
  Arr3<float> rho(24, 24, 24);
  add_gaussian(rho, {0.70f, 0.80f, 0.65f}, 4.0f, 0.05f);
  add_gaussian(rho, {0.30f, 0.20f, 0.35f}, 4.0f, 0.05f);  // its image by the inversion
  add_gaussian(rho, {0.20f, 0.60f, 0.30f}, 2.0f, 0.05f);  // and its image below
  add_gaussian(rho, {0.80f, 0.40f, 0.70f}, 2.0f, 0.05f);
  const Search s = search(rho, "P -1", 8.0f, 5, false);
  ASSERT_EQ(s.found, 2);
  EXPECT_GT(s.peaks(4, 1), s.peaks(4, 2));
  for (int p = 1; p <= 2; ++p) {
    for (int a = 1; a <= 3; ++a) {
      EXPECT_GE(s.peaks(a, p), g.Asymmetric_Unit(a, 1)) << p << " " << a;
      EXPECT_LE(s.peaks(a, p), g.Asymmetric_Unit(a, 2) + 1e-5f) << p << " " << a;
    }
  }
}

TEST(DensityMapPeaks, AbsoluteSwitchListsTheHoles) {
  Arr3<float> rho(16, 16, 16);
  add_gaussian(rho, {0.25f, 0.25f, 0.25f}, -3.0f, 0.05f);
  add_gaussian(rho, {0.75f, 0.5f, 0.5f}, -1.0f, 0.05f);
  EXPECT_EQ(search(rho, "P 1", 6.0f, 4, false).found, 0);
  const Search s = search(rho, "P 1", 6.0f, 4, true);
  ASSERT_EQ(s.found, 2);
  EXPECT_FLOAT_EQ(s.peaks(4, 1), -3.0f);
  EXPECT_NEAR(s.peaks(1, 1), 0.25f, 1e-3f);
  EXPECT_LT(s.peaks(4, 2), -0.9f);
}

TEST(DensityMapPeaks, StopsAtTheWantedCount) {
  Arr3<float> rho(32, 32, 32);
  for (int m = 0; m < 10; ++m) {
    add_gaussian(rho, {0.05f + 0.09f * static_cast<float>(m), 0.5f, 0.1f * static_cast<float>(m)},
                 10.0f - 0.5f * static_cast<float>(m), 0.02f);
  }
  EXPECT_EQ(search(rho, "P 1", 20.0f, 3, false).found, 3);
  EXPECT_EQ(search(rho, "P 1", 20.0f, 20, false).found, 10);
}

// Two single-point maxima two grid steps apart: one peak when they are at most 0.25 A apart.
TEST(DensityMapPeaks, CloseMaximaMerge) {
  struct Case {
    float a;
    int found;
  } cases[] = {{3.9f, 1}, {4.2f, 2}};
  for (const Case& c : cases) {
    Arr3<float> rho(32, 32, 32);
    rho(5, 5, 5) = 1.0f;
    rho(7, 5, 5) = 0.9f;
    const Search s = search(rho, "P 1", c.a, 4, false);
    EXPECT_EQ(s.found, c.found) << "a = " << c.a;
    EXPECT_FLOAT_EQ(s.peaks(1, 1), 4.0f / 32.0f) << "a = " << c.a;
  }
}

TEST(DensityMapPeaks, PositionNearOneIsPlacedAtZero) {
  Arr3<int> map(2000, 4, 4);
  map(2000, 1, 1) = 1000;  // at x = 0.9995
  const V3<float> x = DM::Refine_Peak_Position(map, 2000, 1, 1);
  EXPECT_EQ(x(1), 0.0f);
  EXPECT_EQ(x(2), 0.0f);
  // A flat neighbourhood gives the grid point itself.
  Arr3<int> flat(8, 8, 8, 50);
  const V3<float> y = DM::Refine_Peak_Position(flat, 3, 5, 7);
  EXPECT_FLOAT_EQ(y(1), 0.25f);
  EXPECT_FLOAT_EQ(y(2), 0.5f);
  EXPECT_FLOAT_EQ(y(3), 0.75f);
}

// The logarithm of the map is an exact quadric: the refinement recovers its maximum.
TEST(DensityMapPeaks, QuadricIdentityOnRandomData) {
  std::mt19937 gen(57);
  std::uniform_real_distribution<float> off(-0.45f, 0.45f), cross(-0.3f, 0.3f);
  for (int trial = 0; trial < 20; ++trial) {
    const float x0[3] = {off(gen), off(gen), off(gen)};
    const float c[3] = {cross(gen), cross(gen), cross(gen)};  // xy, xz, yz
    Arr3<int> map(8, 8, 8, 1);
    for (int dk = -1; dk <= 1; ++dk)
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const float u = static_cast<float>(di) - x0[0], v = static_cast<float>(dj) - x0[1],
                      w = static_cast<float>(dk) - x0[2];
          const float q = -1.5f * (u * u + v * v + w * w) + c[0] * u * v + c[1] * u * w + c[2] * v * w;
          map(4 + di, 4 + dj, 4 + dk) = static_cast<int>(std::lround(std::exp(19.0f + q)));
        }
    const V3<float> x = DM::Refine_Peak_Position(map, 4, 4, 4);
    for (int a = 1; a <= 3; ++a) {
      EXPECT_NEAR(x(a) * 8.0f - 3.0f, x0[a - 1], 2e-3f) << "trial " << trial << " axis " << a;
    }
  }
}

TEST(DensityMapPeaks, AddStopsAtTheListsSize) {
  const CS::Space_Group g = group("P 1");
  const CM::Cell_Type cell = cubic(10.0f);
  Mat<float> peaks(4, 2);
  int n = 0;
  DM::init_err_density_maps();
  DM::Add_Density_Peak({0.1f, 0.1f, 0.1f, 3.0f}, g, cell, n, peaks);
  DM::Add_Density_Peak({0.11f, 0.1f, 0.1f, 2.0f}, g, cell, n, peaks);  // 0.1 A away: the same peak
  DM::Add_Density_Peak({1.3f, -0.5f, 0.2f, 2.0f}, g, cell, n, peaks);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(peaks(1, 2), 0.3f, 1e-5f);
  EXPECT_NEAR(peaks(2, 2), 0.5f, 1e-5f);
  EXPECT_FALSE(DM::Err_Density_Maps);
  DM::Add_Density_Peak({0.7f, 0.7f, 0.7f, 1.0f}, g, cell, n, peaks);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(DM::Err_Density_Maps);
  DM::init_err_density_maps();
}

// Many maxima of a random smooth map in P -1: the peaks come band by band from the top (bands of 10 on the map
// scaled to 1000), each a grid maximum of its neighbourhood, none an image of another.
TEST(DensityMapPeaks, BandsFromTheTopOnManyMaxima) {
  std::mt19937 gen(5u);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Arr3<float> rho(24, 24, 24);
  for (int g = 0; g < 40; ++g) {
    const float cx = u(gen), cy = u(gen), cz = u(gen), h = 0.2f + u(gen);
    for (int k = 1; k <= 24; ++k)
      for (int j = 1; j <= 24; ++j)
        for (int i = 1; i <= 24; ++i) {
          float d2 = 0.0f;
          for (const auto& [x, c] : {std::pair{i, cx}, std::pair{j, cy}, std::pair{k, cz}}) {
            float d = static_cast<float>(x - 1) / 24.0f - c;
            d -= std::round(d);
            d2 += d * d;
          }
          rho(i, j, k) += h * std::exp(-d2 / 0.002f);
        }
  }
  int n = 30;
  Mat<float> peaks(4, 30);
  DM::Search_Density_Peaks(rho, group("P -1"), cubic(10.0f), n, peaks, true);
  ASSERT_GE(n, 10);
  float top = 0.0f;
  for (size_t p = 0; p < rho.size(); ++p) top = std::max(top, std::abs(rho.data()[p]));
  for (int p = 2; p <= n; ++p) {
    const int band_before = (static_cast<int>(std::lround(1000.0f * peaks(4, p - 1) / top)) - 1) / 10;
    const int band = (static_cast<int>(std::lround(1000.0f * peaks(4, p) / top)) - 1) / 10;
    EXPECT_GE(band_before, band) << p;
  }
}

namespace {

// The search as the level passes describe it: for L = 1000, 990, ..., 0 every grid maximum of the box above L
// in scan order, inserted by Add_Density_Peak. A maximum met again in a later pass is always dropped (its own
// image or that of the peak that took it is stored), so each is inserted in its first pass only.
int level_pass_search(const Arr3<float>& rho, const CS::Space_Group& g, const CM::Cell_Type& cell, int wanted,
                      Mat<float>& peaks) {
  const int n[3] = {rho.extent(1), rho.extent(2), rho.extent(3)};
  float top = 0.0f;
  for (size_t p = 0; p < rho.size(); ++p) top = std::max(top, std::abs(rho.data()[p]));
  Arr3<int> map(n[0], n[1], n[2]);
  for (int k = 1; k <= n[2]; ++k)
    for (int j = 1; j <= n[1]; ++j)
      for (int i = 1; i <= n[0]; ++i) map(i, j, k) = std::abs(static_cast<int>(std::lround(1000.0f * rho(i, j, k) / top)));
  auto wrap = [](int i, int m) { return ((i - 1) % m + m) % m + 1; };
  int first[3], last[3];
  for (int a = 0; a < 3; ++a) {
    const float lo = g.Asymmetric_Unit(a + 1, 1), hi = g.Asymmetric_Unit(a + 1, 2), m = static_cast<float>(n[a]);
    first[a] = lo >= 0.0f ? static_cast<int>(std::lround(lo * m)) + 1 : static_cast<int>(std::lround(lo * m));
    last[a] = std::min(static_cast<int>(std::lround(hi * m)) + 1, n[a]);
  }
  int found = 0;
  for (int level = 1000; level >= 0; level -= 10)
    for (int kk = first[2]; kk <= last[2]; ++kk)
      for (int jj = first[1]; jj <= last[1]; ++jj)
        for (int ii = first[0]; ii <= last[0]; ++ii) {
          const int i = wrap(ii, n[0]), j = wrap(jj, n[1]), k = wrap(kk, n[2]);
          const int v = map(i, j, k);
          if (v <= level || v > level + 10) continue;
          auto at = [&](int di, int dj, int dk) { return map(wrap(i + di, n[0]), wrap(j + dj, n[1]), wrap(k + dk, n[2])); };
          bool maximum = true;
          for (int dk = -1; dk <= 1; ++dk)
            for (int dj = -1; dj <= 1; ++dj)
              for (int di = -1; di <= 1; ++di) {
                const int moved = (di != 0) + (dj != 0) + (dk != 0);
                if (moved == 0 || moved == 3) continue;
                // Earlier in the scan: strictly lower; later: not higher.
                const bool earlier = dk < 0 || (dk == 0 && (dj < 0 || (dj == 0 && di < 0)));
                if (earlier ? v <= at(di, dj, dk) : v < at(di, dj, dk)) maximum = false;
              }
          if (!maximum) continue;
          const V3<float> x = DM::Refine_Peak_Position(map, i, j, k);
          DM::Add_Density_Peak({x(1), x(2), x(3), rho(i, j, k)}, g, cell, found, peaks);
          if (found >= wanted) return found;
        }
  return found;
}

}  // namespace

// Random maps full of maxima and holes, on grids of a tenth of an angstrom so that many maxima lie about 0.25 A
// from the images of others, in cells with oblique axes and in groups of many operators: the one pass and its
// bucketed equivalence test list exactly the peaks of the level passes, in their order.
TEST(DensityMapPeaks, OnePassGivesThePeaksOfTheLevelPasses) {
  struct Case {
    const char* symbol;
    float a, b, c, alpha, beta, gamma;
    int n1, n2, n3;
  } cases[] = {
      {"P -1", 2.0f, 2.2f, 2.4f, 75.0f, 82.0f, 105.0f, 20, 20, 24},
      {"P 6/m m m", 2.4f, 2.4f, 2.0f, 90.0f, 90.0f, 120.0f, 24, 24, 20},
      {"F m -3 m", 3.2f, 3.2f, 3.2f, 90.0f, 90.0f, 90.0f, 32, 32, 32},
      {"P 1 21/c 1", 2.0f, 2.4f, 3.2f, 90.0f, 101.3f, 90.0f, 20, 24, 32},
  };
  for (const Case& c : cases) {
    std::mt19937 gen(11u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Arr3<float> rho(c.n1, c.n2, c.n3);
    for (int k = 1; k <= c.n3; ++k)
      for (int j = 1; j <= c.n2; ++j)
        for (int i = 1; i <= c.n1; ++i) rho(i, j, k) = u(gen) - 0.5f;  // a maximum or a hole every few points
    CM::Cell_Type cell;
    CM::Set_Cell_Metrics({c.a, c.b, c.c}, {c.alpha, c.beta, c.gamma}, cell);
    const CS::Space_Group g = group(c.symbol);
    const int wanted = static_cast<int>(rho.size());
    Mat<float> expected(4, wanted), peaks(4, wanted);
    const int n_expected = level_pass_search(rho, g, cell, wanted, expected);
    int n = wanted;
    DM::Search_Density_Peaks(rho, g, cell, n, peaks, true);
    ASSERT_EQ(n, n_expected) << c.symbol;
    EXPECT_GT(n, 10) << c.symbol;
    for (int p = 1; p <= n; ++p)
      for (int r = 1; r <= 4; ++r) ASSERT_EQ(peaks(r, p), expected(r, p)) << c.symbol << " peak " << p << " row " << r;
    // The same list cut anywhere is the head of the whole one.
    int cut = n / 3;
    DM::Search_Density_Peaks(rho, g, cell, cut, peaks, true);
    EXPECT_EQ(cut, n / 3);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(peaks(r, cut), expected(r, cut)) << c.symbol;
  }
}

// Thirty thousand separate maxima in P 1, all asked for: every one listed once, the highest band first. Were each
// candidate tested against every peak listed before it, this would take half a billion distances.
TEST(DensityMapPeaks, ThirtyThousandPeaksAreEachListedOnce) {
  constexpr int n = 64;
  Arr3<float> rho(n, n, n);
  int maxima = 0;
  for (int k = 1; k <= n; k += 2)
    for (int j = 1; j <= n; j += 2)
      for (int i = 1; i <= n; i += 2) rho(i, j, k) = 1.0f + 0.001f * static_cast<float>(++maxima % 997);
  ASSERT_EQ(maxima, 32768);
  int found = static_cast<int>(rho.size());
  Mat<float> peaks(4, found);
  DM::Search_Density_Peaks(rho, group("P 1"), cubic(64.0f), found, peaks, false);
  ASSERT_EQ(found, maxima);
  std::vector<int> seen(static_cast<size_t>(n) * n * n, 0);
  for (int p = 1; p <= found; ++p) {
    const int i = static_cast<int>(std::lround(peaks(1, p) * n)), j = static_cast<int>(std::lround(peaks(2, p) * n)),
              k = static_cast<int>(std::lround(peaks(3, p) * n));
    ASSERT_EQ(rho(i + 1, j + 1, k + 1), peaks(4, p)) << p;
    EXPECT_EQ(++seen[static_cast<size_t>(i + n * (j + n * k))], 1) << p;
  }
  EXPECT_GE(peaks(4, 1), 1.977f);  // the top band: 991 to 1000 on the scale of 1.996
}

// A maximum 0.243 A from a higher one along b* of a hexagonal cell, where the fractional step (0.1275 along b) is
// nearly the largest a distance of 0.25 A allows: merged into the higher one wherever along b the pair lies.
TEST(DensityMapPeaks, MaximaCloseAlongAnObliqueAxisMerge) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics({2.2f, 2.2f, 4.0f}, {90.0f, 90.0f, 120.0f}, cell);
  Arr3<float> rho(800, 800, 8);
  for (int m = 0; m < 6; ++m) {
    const int j = 100 * m + 99;  // y = m/8 + 0.1225
    rho(400, j, m + 1) = 1.0f;
    rho(451, j + 102, m + 1) = 0.5f;  // 51/800 along a, 102/800 along b
  }
  int found = 20;
  Mat<float> peaks(4, found);
  DM::Search_Density_Peaks(rho, group("P 1"), cell, found, peaks, false);
  EXPECT_EQ(found, 6);
  for (int p = 1; p <= found; ++p) EXPECT_EQ(peaks(4, p), 1.0f) << p;
}
