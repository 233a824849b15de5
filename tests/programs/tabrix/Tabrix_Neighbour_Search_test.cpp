// The grid search of the images around a centre finds what the plain walk over every translation finds: the same
// images, translations, positions and distances, bit for bit, in the walk's order.
#include "geometry/Tabrix_Neighbour_Search.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"

namespace NS = Tabrix_Neighbour_Search;
using NS::Point;

namespace {

struct Op {
  std::array<std::array<float, 3>, 3> r;
  Point t;
};

const std::vector<Op> P1{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}};
const std::vector<Op> P21c{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                           {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0.5f}},
                           {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}},
                           {{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0.5f, 0.5f}}};

class TabrixNeighbourSearchTest : public ::testing::Test {
 protected:
  void TearDown() override { Tabrix_Cell::reset_cell(); }
  static void Cell(std::array<float, 6> cell) {
    Tabrix_Cell::set_cell(cell);
    Tabrix_Cell::volume_calculation("no_out");
  }
  // Atoms at random, a few of them outside the cell, and one on a centre of symmetry (two operators, one place).
  static std::vector<Point> Atoms(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.2f, 1.2f);
    std::vector<Point> x;
    for (int i = 0; i < n; ++i) x.push_back({u(rng), u(rng), u(rng)});
    x.push_back({0.5f, 0.5f, 0.f});
    return x;
  }
  static std::vector<NS::Image> Images(const std::vector<Point>& atoms, const std::vector<Op>& ops) {
    std::vector<NS::Image> images;
    for (std::size_t a = 0; a < atoms.size(); ++a) {
      for (std::size_t k = 0; k < ops.size(); ++k) {
        Point y{};
        for (std::size_t i = 0; i < 3; ++i) {
          y[i] = ops[k].r[i][0] * atoms[a][0] + ops[k].r[i][1] * atoms[a][1] + ops[k].r[i][2] * atoms[a][2] + ops[k].t[i];
        }
        images.push_back({static_cast<int>(a), static_cast<int>(k), y});
      }
    }
    return images;
  }
  // Every centre finds the walk's entries; returns how many were found in all.
  static std::size_t Same(const NS::Image_Grid& grid, const std::vector<Point>& centres, const NS::Window& w) {
    std::size_t total = 0;
    for (std::size_t c = 0; c < centres.size(); ++c) {
      const std::vector<NS::Found> walk = NS::plain_walk(grid.images(), centres[c], w);
      const std::vector<NS::Found> found = grid.find(centres[c], w);
      EXPECT_EQ(found.size(), walk.size()) << "centre " << c;
      if (found.size() != walk.size()) continue;
      for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(found[i].image, walk[i].image) << "centre " << c << " entry " << i;
        EXPECT_EQ(found[i].t, walk[i].t) << "centre " << c << " entry " << i;
        EXPECT_EQ(found[i].z, walk[i].z) << "centre " << c << " entry " << i;
        EXPECT_EQ(found[i].d, walk[i].d) << "centre " << c << " entry " << i;
      }
      total += walk.size();
    }
    return total;
  }
  // The centres: atoms of the list, one far outside the cell, one on a face.
  static std::vector<Point> Centres(const std::vector<Point>& atoms, std::size_t n) {
    std::vector<Point> c(atoms.begin(), atoms.begin() + static_cast<std::ptrdiff_t>(std::min(n, atoms.size())));
    c.push_back({2.7f, -3.1f, 0.999f});
    c.push_back({0.f, 1.f, 0.5f});
    return c;
  }
};

// CONN's window (0.1 A to d_max, both kept, the translations that reach d_max) and the "_*" walk's (both bounds
// left out, -2..2), in an oblique P 1 cell and a monoclinic P 21/c cell with many columns, and in cells narrower
// than the reach, where a centre's box spans several lattice steps.
TEST_F(TabrixNeighbourSearchTest, TheGridFindsTheWalksImagesInItsOrder) {
  struct Case {
    const char* what;
    std::array<float, 6> cell;
    const std::vector<Op>* ops;
    int atoms;
  };
  const Case cases[] = {
      {"P 1 triclinic", {14.f, 16.f, 18.f, 78.f, 101.f, 113.f}, &P1, 120},
      {"P 21/c", {13.f, 15.f, 17.f, 90.f, 105.f, 90.f}, &P21c, 80},
      {"P 21/c small", {4.1f, 5.2f, 6.3f, 90.f, 97.f, 90.f}, &P21c, 6},
      {"P 1 small", {3.f, 3.5f, 20.f, 90.f, 90.f, 120.f}, &P1, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Cell(k.cell);
    const std::vector<Point> atoms = Atoms(k.atoms, 20261228u);
    const float dmax = 3.2f;
    NS::Image_Grid grid;
    grid.build(Images(atoms, *k.ops), dmax);
    const std::vector<Point> centres = Centres(atoms, 8);
    const std::array<int, 3> reach{static_cast<int>(k.cell[0] / dmax) + 1, static_cast<int>(k.cell[1] / dmax) + 1,
                                   static_cast<int>(k.cell[2] / dmax) + 1};
    EXPECT_GT(Same(grid, centres, {0.1f, dmax, true, reach}), 0u);
    EXPECT_GT(Same(grid, centres, {0.5f, dmax, false, {2, 2, 2}}), 0u);
    // A window reaching beyond the grid's reach is walked.
    Same(grid, centres, {0.1f, 4.5f, true, reach});
  }
}

// A cached grid follows a change of cell or atoms, and is kept while they stay.
TEST_F(TabrixNeighbourSearchTest, TheCacheFollowsTheCellAndTheAtoms) {
  NS::Grid_Cache cache;
  int builds = 0;
  std::vector<Point> atoms = Atoms(40, 7u);
  const auto key = [&atoms] {
    std::vector<float> k;
    for (const Point& p : atoms) k.insert(k.end(), p.begin(), p.end());
    return k;
  };
  const auto make = [&] {
    ++builds;
    return Images(atoms, P21c);
  };
  Cell({12.f, 13.f, 14.f, 90.f, 100.f, 90.f});
  cache.get(key(), 3.2f, make);
  cache.get(key(), 3.2f, make);
  EXPECT_EQ(builds, 1);
  Cell({12.5f, 13.f, 14.f, 90.f, 100.f, 90.f});
  const NS::Image_Grid& grid = cache.get(key(), 3.2f, make);
  EXPECT_EQ(builds, 2);
  Same(grid, Centres(atoms, 5), {0.1f, 3.2f, true, {4, 5, 5}});
  atoms[3][0] += 0.25f;
  EXPECT_EQ(cache.get(key(), 3.2f, make).images()[6].y, Images(atoms, P21c)[6].y);
  EXPECT_EQ(builds, 3);
  cache.get(key(), 2.5f, make);
  EXPECT_EQ(builds, 4);
}

}  // namespace
