#include <gtest/gtest.h>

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
