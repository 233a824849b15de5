// The viewer's grid and section helpers: the conversions against the metric of the cell and gemmi's distances, the
// rotations, the periodic cell rule, the section reads and fills against a trilinear reference of their own, and the
// level colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "core/Densovue_Grid.hpp"
#include "programs/densovue/densovue_map_support.hpp"

namespace {

using namespace densovue_test;
namespace G = Densovue_Grid;
using G::Point;

// Gives each test a fresh map, display and set of instructions in the shared session. The tests
// switch on plane mode, sign filters and section axes and do not put them back, so without this
// reset their results would depend on the order they run in.
class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    session().instructions = DS::Fourier_Instructions{};
    session().map = DS::Density_Map{};
    session().display = DS::Display_State{};
  }
};

// Lengths are in angstroms and angles in degrees. The conversions take the cell from the session,
// so a test has to call this before it converts anything; the fixture's reset discards the cell
// again.
void set_cell(float a, float b, float c, float al, float be, float ga) {
  ORVL_Cell_Metrics::Set_Cell_Metrics({a, b, c}, {al, be, ga}, session().instructions.cell);
}

// Fills the map with repeatable noise for a given seed. The range runs from -3 to 4 so that both
// signs occur, which the sign filters need, and the instructions' grid is set to the same counts
// as the array because the section code is given only the session.
void random_rho(int nx, int ny, int nz, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-3.0f, 4.0f);
  session().map.rho.allocate(nx, ny, nz);
  for (size_t i = 0; i < session().map.rho.size(); ++i) session().map.rho.data()[i] = d(gen);
  session().instructions.grid = {nx, ny, nz};
}

// The distance of two fractional points by the metric of the cell, in double precision.
double metric_distance(const std::array<double, 6>& cell, const Point& p, const Point& q) {
  const double d2r = 3.14159265358979323846 / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * d2r), cb = std::cos(cell[4] * d2r), cg = std::cos(cell[5] * d2r);
  // Points count their components from 1, while the cell array counts from 0. The differences are
  // not folded into one cell, so points several cells apart keep their full distance.
  const double dx = p(1) - q(1), dy = p(2) - q(2), dz = p(3) - q(3);
  // The law of cosines in three dimensions: each cross term pairs two edges with the angle between
  // them, and all three vanish at 90 degrees. No Cartesian frame enters, so the result can judge
  // the conversions however they orient the axes.
  return std::sqrt(a * a * dx * dx + b * b * dy * dy + c * c * dz * dz + 2 * a * b * cg * dx * dy +
                   2 * a * c * cb * dx * dz + 2 * b * c * ca * dy * dz);
}

TEST_F(Grid, ConversionsKeepTheCellsDistancesAndInvertEachOther) {
  set_cell(5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
  const Point x = G::fractional_to_cartesian(session(), {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(x(1), 5.0f);
  EXPECT_EQ(x(2), 0.0f);
  EXPECT_EQ(x(3), 0.0f);
  // Exact equality is meant here: a component this small has to come back as zero itself, not
  // merely near it. The same holds for the fractional direction below, where 0.0004 / 5 = 0.00008
  // becomes 0 while the 2.5 beside it still gives 0.5.
  EXPECT_EQ(G::fractional_to_cartesian(session(), {0.00001f, 0.0f, 0.0f})(1), 0.0f);  // 0.00005 angstrom
  EXPECT_EQ(G::cartesian_to_fractional(session(), {0.0004f, 2.5f, 0.0f})(1), 0.0f);    // 0.00008 of the edge
  EXPECT_FLOAT_EQ(G::cartesian_to_fractional(session(), {0.0004f, 2.5f, 0.0f})(2), 0.5f);

  // The first cell has only its second angle off 90 degrees, the second has all three, so every
  // cross term of the metric is exercised.
  for (const std::array<double, 6>& cell : {std::array<double, 6>{5.2, 6.1, 7.3, 90.0, 104.5, 90.0},
                                            std::array<double, 6>{4.9, 5.7, 6.6, 79.0, 97.5, 113.0}}) {
    SCOPED_TRACE(cell[4]);
    set_cell(static_cast<float>(cell[0]), static_cast<float>(cell[1]), static_cast<float>(cell[2]),
             static_cast<float>(cell[3]), static_cast<float>(cell[4]), static_cast<float>(cell[5]));
    // The library's frame: c along z, b in the y-z plane.
    const Point cz = G::fractional_to_cartesian(session(), {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(cz(1), 0.0f);
    EXPECT_EQ(cz(2), 0.0f);
    EXPECT_NEAR(cz(3), cell[2], 1e-5);
    EXPECT_EQ(G::fractional_to_cartesian(session(), {0.0f, 1.0f, 0.0f})(1), 0.0f);
    std::mt19937 gen(3);
    // Reaching from -1 to 2 puts points outside the unit cell as well; a conversion that folded
    // them back would fail both the round trip and the distances.
    std::uniform_real_distribution<float> d(-1.0f, 2.0f);
    std::vector<Point> points;
    // Braces guarantee that the three draws are made from left to right, so the points are
    // repeatable; as ordinary function arguments their order would be unspecified.
    for (int i = 0; i < 12; ++i) points.push_back(Point{d(gen), d(gen), d(gen)});
    for (size_t i = 0; i < points.size(); ++i) {
      const Point c = G::fractional_to_cartesian(session(), points[i]);
      const Point back = G::cartesian_to_fractional(session(), c);
      // Looser than float rounding alone would need, because a component close to zero may have
      // been set to exactly zero on the way.
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(back(k), points[i](k), 2e-4);
      // Taking j below i visits each pair once: 12 points make 66 pairs.
      for (size_t j = 0; j < i; ++j) {
        const Point e = G::fractional_to_cartesian(session(), points[j]);
        const double dc = std::sqrt(std::pow(c(1) - e(1), 2.0) + std::pow(c(2) - e(2), 2.0) + std::pow(c(3) - e(3), 2.0));
        EXPECT_NEAR(dc, metric_distance(cell, points[i], points[j]), 1e-5 * 20.0);
      }
    }
  }
}

TEST_F(Grid, ConversionsGiveGemmisDistancesInTheMonoclinicAndATriclinicCell) {
  // Fixed points of each cell and gemmi's distance of every pair (the generated reference of the fixture folder).
  std::istringstream in(text_of(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/cell_distances.ref"));
  std::vector<Point> points;
  int cells = 0, pairs = 0;
  // The reference is read in order: a cell line sets the cell and drops the previous points, point
  // lines are converted with that cell at once, and pair lines refer back to them. A line that
  // fits none of the three formats in full is skipped.
  for (std::string line; std::getline(in, line);) {
    float c[6] = {};
    float p[3] = {};
    int i = 0, j = 0;
    double d = 0.0;
    if (std::sscanf(line.c_str(), "cell %f %f %f %f %f %f", &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]) == 6) {
      set_cell(c[0], c[1], c[2], c[3], c[4], c[5]);
      points.clear();
      ++cells;
    } else if (std::sscanf(line.c_str(), "point %f %f %f", &p[0], &p[1], &p[2]) == 3) {
      points.push_back(G::fractional_to_cartesian(session(), Point{p[0], p[1], p[2]}));
    } else if (std::sscanf(line.c_str(), "pair %d %d %lf", &i, &j, &d) == 3) {
      // Pair indices count from 1. A pair that names a point not yet read ends the test here
      // instead of reading past the vector.
      ASSERT_LE(static_cast<size_t>(std::max(i, j)), points.size()) << line;
      const Point& a = points[static_cast<size_t>(i - 1)];
      const Point& b = points[static_cast<size_t>(j - 1)];
      const double dc = std::sqrt(std::pow(a(1) - b(1), 2.0) + std::pow(a(2) - b(2), 2.0) + std::pow(a(3) - b(3), 2.0));
      // The tolerance is absolute up to 1 angstrom and relative beyond it: a distance of 12 may be
      // off by 1.2e-4.
      EXPECT_NEAR(dc, d, 1e-5 * std::max(1.0, d)) << "cell " << cells << ": " << line;
      ++pairs;
    }
  }
  // These totals keep an empty or misread reference from passing without a single comparison.
  // Twelve points in a cell give 12 * 11 / 2 = 66 pairs.
  EXPECT_EQ(cells, 2);
  EXPECT_EQ(pairs, 2 * 66);
}

TEST_F(Grid, RotationsAndThePlaneFrame) {
  struct Case {
    Point (*turn)(const Point&, float);
    Point in;
    float angle;
    Point out;
  };
  // The table fixes the sense of rotation as well as the axis: a positive angle turns x to -y
  // about z, y to -z about x, and x to +z about y, each opposite to the right-hand rule. Flipping
  // one sign in the helpers would turn the plane frame the other way.
  for (const Case& c : {Case{G::rotate_about_z, {1, 0, 0}, 90.0f, {0, -1, 0}}, Case{G::rotate_about_z, {0, 1, 0}, 90.0f, {1, 0, 0}},
                        Case{G::rotate_about_x, {0, 1, 0}, 90.0f, {0, 0, -1}}, Case{G::rotate_about_y, {1, 0, 0}, 90.0f, {0, 0, 1}},
                        Case{G::rotate_about_y, {0, 0, 1}, 90.0f, {-1, 0, 0}}, Case{G::rotate_about_x, {3, 2, 1}, 0.0f, {3, 2, 1}}}) {
    const Point r = c.turn(c.in, c.angle);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r(k), c.out(k), 1e-6);
  }
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f), coordinate(-8.0f, 8.0f);
  for (int i = 0; i < 50; ++i) {
    session().display.plane_tilt = angle(gen);
    session().display.plane_turn = angle(gen);
    const Point p{coordinate(gen), coordinate(gen), coordinate(gen)};
    // Both directions read the tilt and turn from the display, so the pair must be set before the
    // call and left alone until the way back is done.
    const Point c = G::plane_to_cartesian(session(), p);
    const Point back = G::cartesian_to_plane(session(), c);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(back(k), p(k), 1e-5 * 8.0);
    // A turn keeps lengths.
    EXPECT_NEAR(c(1) * c(1) + c(2) * c(2) + c(3) * c(3), p(1) * p(1) + p(2) * p(2) + p(3) * p(3), 1e-3);
  }
  // Untilted and unturned, plane coordinates are Cartesian ones.
  session().display.plane_tilt = session().display.plane_turn = 0.0f;
  const Point same = G::plane_to_cartesian(session(), {1.5f, -2.0f, 0.5f});
  EXPECT_EQ(same(1), 1.5f);
  EXPECT_EQ(same(2), -2.0f);
  EXPECT_EQ(same(3), 0.5f);
}

TEST_F(Grid, ThePeriodicCellRuleFindsTheLowerNode) {
  struct Case {
    float t;
    int n, lower, upper;
    float fraction;
  };
  // The place along the axis is t * n: 0.3 * 8 = 2.4 gives lower node 3 and fraction 0.4. Just
  // below a node the fraction goes slightly negative instead: 0.49995 * 8 = 3.9996 belongs to node
  // 5 with -0.0004, not to node 4 with 0.9996. At t = 1 the last interval is kept, from node 8
  // round to node 1 with fraction 1, and an axis of one node is its own neighbour.
  for (const Case& c : {Case{0.0f, 8, 1, 2, 0.0f}, Case{0.00005f, 8, 1, 2, 0.0004f}, Case{0.5f, 8, 5, 6, 0.0f},
                        Case{0.5f - 0.00005f, 8, 5, 6, -0.0004f}, Case{0.5f + 0.00005f, 8, 5, 6, 0.0004f},
                        Case{0.3f, 8, 3, 4, 0.4f}, Case{1.0f, 8, 8, 1, 1.0f}, Case{0.99f, 8, 8, 1, 0.92f},
                        Case{0.7f, 1, 1, 1, 0.7f}}) {
    SCOPED_TRACE(c.t);
    const G::Axis_Place a = G::locate_on_axis(c.t, c.n);
    EXPECT_EQ(a.lower, c.lower);
    EXPECT_EQ(a.upper, c.upper);
    EXPECT_NEAR(a.fraction, c.fraction, 1e-5);
  }
  // Outside [0, 1] a coordinate is folded in, never a node outside the axis.
  for (float t : {-0.25f, 1.75f, -7.5f, 1e30f, NAN}) {
    // Infinitely fine folding is not asked of 1e30 or NaN, only a valid node number. Converting
    // such a value straight to an integer would be undefined behaviour.
    const G::Axis_Place a = G::locate_on_axis(t, 4);
    EXPECT_GE(a.lower, 1);
    EXPECT_LE(a.lower, 4);
  }
}

TEST_F(Grid, SectionValuesAreBilinearInTheCurrentGrid) {
  session().instructions.grid = {4, 3, 5};
  session().display.section_axis = 1;
  session().display.section_origin = {0.0f, 0.0f, 0.0f};
  session().display.section_step = {0.25f, 1.0f / 3.0f, 0.2f};
  vx::rt::Mat<float>& g = session().display.section_grid;
  // One node more than the grid has along each axis, 4 + 1 by 3 + 1, so that coordinate 1.0 has a
  // node of its own.
  g.allocate(5, 4);
  // The square makes the values curved along i, which tells interpolation between nodes from any
  // smooth formula. Halfway between nodes 3 and 4, and 2 and 3, the four values 29, 36, 39 and 46
  // average to 37.5.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 5; ++i) g(i, j) = static_cast<float>(i * i + 10 * j);
  EXPECT_EQ(G::section_value_at(session(), 0.5f, 1.0f / 3.0f), g(3, 2));
  EXPECT_FLOAT_EQ(G::section_value_at(session(), 0.625f, 0.5f), (g(3, 2) + g(4, 2) + g(3, 3) + g(4, 3)) / 4.0f);
  EXPECT_EQ(G::section_value_at(session(), 1.0f, 1.0f), g(5, 4));
  // Outside the grid: the nearest node.
  EXPECT_EQ(G::section_value_at(session(), 7.0f, 9.0f), g(5, 4));
  EXPECT_EQ(G::section_value_at(session(), -3.0f, -1.0f), g(1, 1));
  // A plane of zero width has a zero step: the first node along it, no division.
  session().display.plane_mode = true;
  session().display.plane_u_range = {2.0f, 2.0f};
  // Fifty nodes over 0 to 49 give a step of 1, so v = 3 is node 4 and v = 3.5 lies midway between
  // nodes 4 and 5: (401 + 501) / 2 = 451.
  session().display.plane_v_range = {0.0f, 49.0f};
  g.allocate(50, 50);
  for (int j = 1; j <= 50; ++j)
    for (int i = 1; i <= 50; ++i) g(i, j) = static_cast<float>(i + 100 * j);
  EXPECT_EQ(G::section_value_at(session(), 2.0f, 3.0f), g(1, 4));
  EXPECT_FLOAT_EQ(G::section_value_at(session(), 2.0f, 3.5f), (g(1, 4) + g(1, 5)) / 2.0f);
}

TEST_F(Grid, ObliqueLayersAreTheLatticeLayerOnACartesianGrid) {
  const int nx = 6, ny = 5, nz = 4;
  random_rho(nx, ny, nz, 5);
  set_cell(6.0f, 5.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  session().display.section_axis = 1;
  session().display.section_origin = {0.0f, 0.0f, 0.0f};
  session().display.section_step = {1.0f / nx, 1.0f / ny, 1.0f / nz};
  // Half-angstrom steps on the orthogonal cell: every other node is a lattice node.
  session().display.oblique_origin = {0.0f, 0.0f};
  session().display.oblique_step = {0.5f, 0.5f};
  const vx::rt::Arr3<float>& rho = session().map.rho;
  for (int w : {1, 3, nz + 1}) {
    SCOPED_TRACE(w);
    // The layer is added to what the grid holds, so it must be sized and zeroed first. Six by five
    // intervals of 1 angstrom at half-angstrom steps need 13 by 11 nodes.
    session().display.section_grid.allocate(2 * (nx + 1) - 1, 2 * (ny + 1) - 1, 0.0f);
    int nu = 0, nv = 0;
    G::add_oblique_section_layer(session(), w, nu, nv);
    EXPECT_EQ(nu, 2 * (nx + 1) - 1);
    EXPECT_EQ(nv, 2 * (ny + 1) - 1);
    // Layer numbers repeat after nz + 1: with nz = 4, w = 3 stays 3 and w = 5 becomes 1.
    const int layer = w % (nz + 1) == 0 ? 1 : w % (nz + 1);
    const vx::rt::Mat<float>& g = session().display.section_grid;
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nu; ++i) {
        // At i = 13 x reaches 1.0, which the floor below folds to 0, so the last column is
        // compared with the values of the first.
        const double x = (i - 1) * 0.5 / 6.0, y = (j - 1) * 0.5 / 5.0;
        const double z = (layer - 1) / static_cast<double>(nz);
        ASSERT_NEAR(g(i, j), wrapped_trilinear(rho, x - std::floor(x), y - std::floor(y), z), 1e-4) << i << " " << j;
      }
  }
  // Layer np + 1 reads layer 1.
  session().display.section_grid.allocate(13, 11, 0.0f);
  int nu = 0, nv = 0;
  G::add_oblique_section_layer(session(), 1, nu, nv);
  // Declared as an object, not a reference, because the session's grid is cleared and refilled
  // from here on.
  const vx::rt::Mat<float> first = session().display.section_grid;
  session().display.section_grid.fill_zero();
  G::add_oblique_section_layer(session(), nz + 1, nu, nv);
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) EXPECT_EQ(session().display.section_grid(i, j), first(i, j));

  // Only the values of the chosen sign are added; another section axis adds nothing.
  struct Filter {
    bool all, positive, negative;
  };
  for (const Filter& f : {Filter{false, true, false}, Filter{false, false, true}}) {
    session().display.add_all_values = f.all;
    session().display.add_positive_values = f.positive;
    session().display.add_negative_values = f.negative;
    session().display.section_grid.fill_zero();
    G::add_oblique_section_layer(session(), 1, nu, nv);
    int kept = 0;
    for (int j = 1; j <= nv; ++j)
      for (int i = 1; i <= nu; ++i) {
        const float v = first(i, j), got = session().display.section_grid(i, j);
        // Zero counts with the positive values, so the two filters split the layer without overlap
        // or gap.
        if ((f.positive && v >= 0.0f) || (f.negative && v < 0.0f)) {
          EXPECT_EQ(got, v);
          ++kept;
        } else {
          EXPECT_EQ(got, 0.0f);
        }
      }
    EXPECT_GT(kept, 0);
  }
  session().display.add_all_values = true;
  session().display.section_grid.fill(7.0f);
  session().display.section_axis = 4;
  // Markers that a real layer could not leave behind: an axis that is not handled must return
  // before it sets the extents or touches the grid of sevens.
  nu = nv = -1;
  G::add_oblique_section_layer(session(), 1, nu, nv);
  EXPECT_EQ(nu, -1);
  for (int j = 1; j <= 11; ++j)
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(session().display.section_grid(i, j), 7.0f);
}

TEST_F(Grid, PlaneSectionsAddOneLevelOrElevenOverTheSlab) {
  random_rho(8, 7, 6, 9);
  set_cell(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f);
  DS::Display_State& d = session().display;
  d.plane_mode = true;
  d.plane_tilt = 30.0f;
  d.plane_turn = -20.0f;
  d.plane_u_range = {-3.0f, 4.0f};
  d.plane_v_range = {-2.0f, 5.0f};
  d.plane_depth = 1.2f;
  const vx::rt::Arr3<float>& rho = session().map.rho;
  // Sums the map over the given depths at one plane node. Both ranges are 7 wide, so 50 nodes step
  // by 7 / 49. It uses the viewer's own conversions, so this test judges the stepping, reading and
  // summing, not the frame itself.
  auto reference = [&](int i, int k, const std::vector<double>& depths) {
    double sum = 0.0;
    for (double depth : depths) {
      const Point p{d.plane_u_range[0] + (i - 1) * (7.0f / 49.0f), d.plane_v_range[0] + (k - 1) * (7.0f / 49.0f),
                    static_cast<float>(depth)};
      const Point f = G::cartesian_to_fractional(session(), G::plane_to_cartesian(session(), p));
      sum += wrapped_trilinear(rho, f(1) - std::floor(f(1)), f(2) - std::floor(f(2)), f(3) - std::floor(f(3)));
    }
    return sum;
  };
  struct Case {
    bool slab;
    std::vector<double> depths;
  };
  std::vector<double> eleven;
  // The slab's levels run from 1.2 - 0.5 to 1.2 + 0.5 in steps of 0.1, both ends included. They
  // are added up, not averaged.
  for (int m = 0; m <= 10; ++m) eleven.push_back(0.7 + 0.1 * m);
  for (const Case& c : {Case{false, {1.2}}, Case{true, eleven}}) {
    SCOPED_TRACE(c.slab);
    d.slab_mode = c.slab;
    d.slab_below = -0.5f;  // its magnitude counts
    d.slab_above = 0.5f;
    d.section_grid.allocate(50, 50, 0.0f);
    G::add_plane_section(session());
    double worst = 0.0;
    for (int k = 1; k <= 50; ++k)
      for (int i = 1; i <= 50; ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(d.section_grid(i, k)) - reference(i, k, c.depths)));
    // A coordinate within 1e-4 of a node takes that node as its lower one and leans on the next interval: the values
    // part from the plain trilinear ones by a few thousandths of the range at most.
    EXPECT_LE(worst, 6e-3 * static_cast<double>(c.depths.size()));
  }
}

TEST_F(Grid, ViewPointsTurnByTheViewMatrixRows) {
  DS::Display_State& d = session().display;
  // Unequal rows, one with a factor of 2, make a transposed product show up.
  d.view_matrix = {{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
  d.network_loaded = true;
  d.network_count = 1;
  d.network_cartesian.allocate(3, 1);
  d.network_cartesian(1, 1) = 1.0f, d.network_cartesian(2, 1) = 2.0f, d.network_cartesian(3, 1) = 3.0f;
  d.surface_points.allocate(4, 3, 0.0f);
  // Three columns are allocated but only two are counted, so the third shows whether the loop
  // stops at the count.
  d.surface_point_count = 2;
  for (int e = 1; e <= 3; ++e) d.surface_points(1, e) = 1.0f, d.surface_points(4, e) = 9.0f;
  // For the network point (1, 2, 3) this is 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 2) = (-2,
  // 1, 6). All three inputs have to be read before any is overwritten. In the surface points only
  // the first three elements turn; the fourth is carried along unchanged.
  G::rotate_view_points(session());
  // p(1) R1 + p(2) R2 + p(3) R3.
  EXPECT_EQ(d.network_cartesian(1, 1), -2.0f);
  EXPECT_EQ(d.network_cartesian(2, 1), 1.0f);
  EXPECT_EQ(d.network_cartesian(3, 1), 6.0f);
  EXPECT_EQ(d.surface_points(2, 1), 1.0f);
  EXPECT_EQ(d.surface_points(1, 2), 0.0f);
  EXPECT_EQ(d.surface_points(4, 2), 9.0f);
  EXPECT_EQ(d.surface_points(1, 3), 1.0f);  // beyond the count
}

TEST(Level_Colour, FallsFrom95To83OverTheBounds) {
  struct Case {
    float x, lo, hi;
    int colour;
  };
  // The index is 95 - 12 * (x - lo) / (hi - lo), so the midpoint 5 gives 89. Below the lower bound
  // it stays at 95, but above the upper one it runs on: 14 gives 95 - 24 = 71. Equal bounds give
  // 95 without a division by zero.
  for (const Case& c : {Case{2.0f, 2.0f, 8.0f, 95}, Case{8.0f, 2.0f, 8.0f, 83}, Case{5.0f, 2.0f, 8.0f, 89},
                        Case{-4.0f, 2.0f, 8.0f, 95}, Case{14.0f, 2.0f, 8.0f, 71}, Case{3.0f, 3.0f, 3.0f, 95}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(G::level_colour_index(c.x, c.lo, c.hi), c.colour);
  }
}

}  // namespace
