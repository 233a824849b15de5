// Gridding scattered points: samples of a plane come back as the plane, curved data follow their values, and nodes
// far from every point take the empty value.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// Grids scattered points onto a regular mesh and checks the nodes one by one. Each test fills the
// point lists, calls the gridding, then reads the result with the column index running fastest.
// The units set before each test span x -1 to 3 and y 2 to 4; the scatter ranges and node formulas
// repeat those numbers, so all three must change together.
class KitGridding : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::IPgUnits(-1.0, 2.0, 3.0, 4.0);
  }
  // Points scattered over the units, and the grid's node coordinates.
  void scatter(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ux(-1.0, 3.0), uy(2.0, 4.0);
    for (int k = 0; k < n; ++k) {
      // Points are appended, so a second call would add to the first set; the given seed makes the
      // draws repeatable.
      x.push_back(ux(gen));
      y.push_back(uy(gen));
    }
  }
  // The 4.0 comes first so the division is done in doubles; nx must exceed 1. With nx 21, node 10
  // is at -1 + 40 / 20 = 1.
  static double node_x(int i, int nx) { return -1.0 + 4.0 * i / (nx - 1); }
  static double node_y(int j, int ny) { return 2.0 + 2.0 * j / (ny - 1); }
  std::vector<double> x, y, z, grid;
};

TEST_F(KitGridding, SamplesOfAPlaneGridBackToThePlane) {
  scatter(200, 7);
  auto plane = [](double px, double py) { return 0.7 - 1.3 * px + 2.1 * py; };
  for (size_t k = 0; k < x.size(); ++k) z.push_back(plane(x[k], y[k]));
  K::IPgGridWindow(0.8, 0.5);
  K::IPgGridEmpty(-100000.0);
  K::IPgGridScattered(x, y, z, 200, grid, 21, 11);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  // A fatal check, since the loop below indexes all 231 values.
  ASSERT_EQ(grid.size(), 21u * 11u);
  for (int j = 0; j < 11; ++j) {
    for (int i = 0; i < 21; ++i) {
      // Node (10, 5) is element 115, at x 1, y 3, where the plane is 0.7 - 1.3 + 6.3 = 5.7.
      EXPECT_NEAR(grid[static_cast<size_t>(i + 21 * j)], plane(node_x(i, 21), node_y(j, 11)), 1e-3)
          << "node " << i << ", " << j;
    }
  }
}

TEST_F(KitGridding, CurvedDataAreFollowedAndEmptyNodesMarked) {
  // A hill sampled densely in the left half only.
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> ux(-1.0, 1.0), uy(2.0, 4.0);
  auto hill = [](double px, double py) { return std::exp(-(px * px + (py - 3.0) * (py - 3.0))); };
  for (int k = 0; k < 2000; ++k) {
    x.push_back(ux(gen));
    y.push_back(uy(gen));
    z.push_back(hill(x.back(), y.back()));
  }
  K::IPgGridWindow(0.3, 0.3);
  K::IPgGridEmpty(-100000.0);
  K::IPgGridScattered(x, y, z, static_cast<int>(x.size()), grid, 41, 21);
  ASSERT_FALSE(K::Err_Kit);
  for (int j = 0; j < 21; ++j) {
    for (int i = 0; i < 41; ++i) {
      const double gx = node_x(i, 41), gy = node_y(j, 21), g = grid[static_cast<size_t>(i + 41 * j)];
      // Columns are 0.1 apart. Those between 1.0 and 1.35 go unchecked, as the 0.3 window may
      // still reach points there; from 1.4 on it cannot.
      if (gx <= 1.0) {
        EXPECT_NEAR(g, hill(gx, gy), 0.03) << gx << ", " << gy;
      } else if (gx > 1.35) {
        EXPECT_EQ(g, -100000.0) << "no point within the window of " << gx << ", " << gy;
      }
    }
  }
  // Points on one line give no plane: their weighted mean is taken.
  K::IPgGridScattered({0.0, 0.1}, {3.0, 3.0}, {1.0, 1.0}, 2, grid, 41, 21);
  // Element 420 is the node at (0, 3), on the first point; both values are 1, so their mean is 1
  // whatever the weights.
  EXPECT_EQ(grid[static_cast<size_t>(10 + 41 * 10)], 1.0);
}

TEST_F(KitGridding, BadListsAreRefusedAndTheGridKept) {
  // A marker value: any refused call that resized or wrote the grid would show in the last check.
  grid = {5.0};
  K::IPgGridScattered({0.0}, {0.0}, {0.0}, 2, grid, 4, 4);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "fewer points than n";
  K::IPgGridScattered({0.0}, {0.0}, {NAN}, 1, grid, 4, 4);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "a value that is no number";
  K::IPgGridScattered({0.0}, {0.0}, {0.0}, 1, grid, 1, 4);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "a grid of one column";
  EXPECT_EQ(grid, std::vector<double>{5.0});
}

}  // namespace
