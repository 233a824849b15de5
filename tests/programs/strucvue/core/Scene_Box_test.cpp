// The scene box, its centre and extent, fractional to Cartesian coordinates, the space-group setters, and the cell's
// matrices against gemmi; no OpenGL target is bound, so only the values are built.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;

// The scene is one object for the whole program run, so what a case leaves in it would reach the
// next one. Clearing on both sides makes the cases independent of their order.
class SceneBox : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Empties what these cases set. The optional parts go back to having no value, not to defaults,
  // because several cases check that the code under test creates them on first use.
  static void clear() {
    scene.box.reset();
    scene.cell.reset();
    scene.axes.reset();
    scene.space_group.reset();
    scene.centre = V3{0, 0, 0};
    scene.extent = 0.0;
    scene.box_changed = scene.cell_changed = scene.symmetry_changed = false;
  }
  // Angles left out are 90 degrees, so three lengths give a rectangular cell. The setter may
  // refuse the values, in which case the scene keeps the cell it had.
  static void cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
    Scene_Drawing::set_scene_cell(scene, V3{a, b, c}, V3{al, be, ga});
  }
  // Components count from 1. A tolerance of 0 asks for equal values, and a NaN component fails at
  // any tolerance.
  static void expect_point(const V3& got, const V3& want, float tol, const std::string& what) {
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i), want(i), tol) << what << " component " << i;
  }
};

// The extent is the largest of the three box edges, each being upper minus lower limit times the
// cell length, or times 1 without a cell. The centre is the box's middle taken through the cell
// matrix.
TEST_F(SceneBox, CentreAndExtentFollowTheBoxAndTheCellLengths) {
  // No cell: coordinates unconverted, the default box 1.3 wide about (0.5, 0.5, 0.5).
  EXPECT_TRUE(BX::inside_scene_box(scene, V3{0.5f, 0.5f, 0.5f}));
  ASSERT_TRUE(scene.box.has_value()) << "the first test creates the default box";
  // Creating the default box on demand is no change of the box: only a set raises the flag.
  EXPECT_FALSE(scene.box_changed);
  EXPECT_NEAR(scene.extent, 1.3, 1e-6);
  expect_point(scene.centre, V3{0.5f, 0.5f, 0.5f}, 1e-6f, "centre without cell");

  cell(4, 5, 6);
  EXPECT_TRUE(scene.cell_changed);
  // The longest edge is along c: 1.3 * 6 = 7.8. The box was not set again, so the new cell alone
  // must refresh extent and centre.
  EXPECT_NEAR(scene.extent, 7.8, 1e-5);
  expect_point(scene.centre, V3{2.0f, 2.5f, 3.0f}, 1e-5f, "centre M (0.5, 0.5, 0.5)");

  scene.cell.reset();
  scene.axes.reset();
  cell(5, 5, 5);
  BX::set_scene_box(scene, 0, 2, 0, 1, 0, 1);
  EXPECT_TRUE(scene.box_changed);
  // The edges are 2 * 5, 1 * 5 and 1 * 5, so the extent is 10; the middle (1, 0.5, 0.5) lands at
  // (5, 2.5, 2.5).
  EXPECT_DOUBLE_EQ(scene.extent, 10.0);
  expect_point(scene.centre, V3{5.0f, 2.5f, 2.5f}, 1e-6f, "centre of two cells");

  // The reset restores the defaults and leaves the flag as the set left it, raised or not.
  BX::reset_scene_box(scene);
  // Odd places hold the lower limits and even places the upper ones, in the order x, y, z.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ((*scene.box)(k), k % 2 ? -0.15f : 1.15f) << k;
  EXPECT_TRUE(scene.box_changed);
  scene.box_changed = false;
  BX::reset_scene_box(scene);
  EXPECT_FALSE(scene.box_changed);
  BX::ensure_scene_box(scene);
  // Limits 2 to 0 along x are not swapped. That edge counts as -2 * 5 = -10, so the other two, 5
  // each, decide the extent.
  BX::set_scene_box(scene, 2, 0, 0, 1, 0, 1);  // taken as given
  EXPECT_EQ((*scene.box)(1), 2.0f);
  BX::ensure_scene_box(scene);
  EXPECT_EQ((*scene.box)(1), 2.0f) << "an existing box stays";
  EXPECT_DOUBLE_EQ(scene.extent, 5.0) << "the maximum takes the other edges over a negative one";

  // Limits of no value leave an extent no larger than minus infinity rather than a number the view would trust.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  BX::set_scene_box(scene, nan, nan, nan, nan, nan, nan);
  // Written as a negated comparison so that a NaN extent would pass as well as minus infinity; a
  // check for extent <= 0 would fail on NaN.
  EXPECT_FALSE(scene.extent > 0.0);
}

// Both ends of each range are inside and there is no tolerance: the next float above 1 is already
// outside. NaN is tried in each coordinate because a test that only rejects values below or above
// the limits would let it in.
TEST_F(SceneBox, TheLimitsBelongToTheBoxAndNaNIsOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  BX::set_scene_box(scene, 0, 1, -1, 2, 0.25f, 0.5f);
  struct Case {
    V3 p;
    bool inside;
  };
  const Case cases[] = {
      {{1.0f, 0.0f, 0.5f}, true},          {{std::nextafter(1.0f, 2.0f), 0, 0.3f}, false},
      {{1.000001f, 0.0f, 0.3f}, false},    {{0.0f, -1.0f, 0.25f}, true},
      {{0.5f, 2.0f, 0.5f}, true},          {{0.5f, 0.0f, 0.2499f}, false},
      {{nan, 0.0f, 0.3f}, false},          {{0.5f, nan, 0.3f}, false},
      {{0.5f, 0.0f, nan}, false},          {{0.5f, std::numeric_limits<float>::infinity(), 0.3f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BX::inside_scene_box(scene, c.p), c.inside) << c.p(1) << " " << c.p(2) << " " << c.p(3);
  }
}

TEST_F(SceneBox, ConversionsGoThroughTheCellMatrixOrNone) {
  V3 out;
  BX::frac_to_cart(scene, out, V3{0.25f, -2.0f, 3.0f});
  expect_point(out, V3{0.25f, -2.0f, 3.0f}, 0.0f, "no cell");
  // With gamma at 120 degrees, a is (3, 0, 0), b is (-1.5, 2.598076, 0) and c is (0, 0, 5). Cell
  // (-1, 2, 1) therefore starts at x = -3 - 3 = -6, y = 2 * 2.598076 and z = 5.
  cell(3, 3, 5, 90, 90, 120);
  BX::frac_to_cart(scene, out, V3{1, 1, 1});
  expect_point(out, V3{1.5f, 2.598076f, 5.0f}, 1e-5f, "hexagonal (1, 1, 1)");
  BX::cell_origin_to_cart(scene, out, vx::rt::V3<int>{-1, 2, 1});
  expect_point(out, V3{-6.0f, 5.196152f, 5.0f}, 1e-5f, "cell (-1, 2, 1)");

  vx::rt::Mat<float> points;
  points.allocate_range(0, 2, 5, 6);  // lower bounds 0 and 5 on purpose
  const float values[2][3] = {{1, 0, 0}, {0, 1, 2}};
  // Each row of values becomes one column of points, at columns 5 and 6. The results still count
  // from 1, so a conversion that assumed lower bounds of 1 would read the wrong elements.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) points(i, 5 + j) = values[j][i];
  vx::rt::Vec<V3> cart(2);
  BX::frac_list_to_cart(scene, cart, points, 2);
  expect_point(cart(1), V3{3, 0, 0}, 1e-6f, "first column");
  expect_point(cart(2), V3{-1.5f, 2.598076f, 10.0f}, 1e-5f, "second column");
}

// The 18 numbers are three lines of two end points: places 1 to 6 along x, 7 to 12 along y, 13 to
// 18 along z. A line runs from the lower to the upper limit on its own axis and takes the other
// two coordinates from the point.
TEST_F(SceneBox, BoxLinesAreWrittenOnlyForTheDirectionsGiven) {
  vx::rt::FVec<float, 18> out;
  // A value that no expected result contains, so that a place left unwritten shows up instead of
  // passing for a zero.
  for (float& v : out) v = 7.0f;
  BX::box_lines_through_point(scene, out, V3{0.2f, 0.3f, 0.4f}, V3{0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(scene.box.has_value()) << "created with the default limits";
  const float want_y[18] = {0, 0, 0, 0, 0, 0, 0.2f, -0.15f, 0.4f, 0.2f, 1.15f, 0.4f, 0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(out(k), want_y[k - 1]) << k;
  BX::set_scene_box(scene, -1, 1, -2, 2, -3, 3);
  // Only whether a direction component is zero matters, not its sign or size. The y places still
  // hold the line of the first call and must return to zero.
  BX::box_lines_through_point(scene, out, V3{0.2f, 0.3f, 0.4f}, V3{1.0f, 0.0f, 0.5f});
  const float want_xz[18] = {-1, 0.3f, 0.4f, 1, 0.3f, 0.4f, 0, 0, 0, 0, 0, 0, 0.2f, 0.3f, -3, 0.2f, 0.3f, 3};
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(out(k), want_xz[k - 1]) << k;
}

TEST_F(SceneBox, TheSpaceGroupSettersRaiseTheSymmetryFlag) {
  BX::set_scene_space_group(scene, "P 21/c");
  ASSERT_TRUE(scene.space_group.has_value());
  EXPECT_TRUE(scene.symmetry_changed);
  EXPECT_EQ(scene.space_group->Multiplicity, 4);
  scene.symmetry_changed = false;
  BX::set_scene_p1(scene);
  EXPECT_TRUE(scene.symmetry_changed);
  EXPECT_EQ(scene.space_group->Multiplicity, 1);

  // Texts without their count: the symbol alone.
  const std::vector<std::string> generators{"-x,-y,-z", "x,-y,z"};
  BX::set_scene_space_group(scene, "P 21/c", &generators);
  EXPECT_EQ(scene.space_group->Multiplicity, 4);
  // With a blank symbol the generators decide: inversion and mirror multiply to the twofold axis
  // -x,y,-z, which with the identity makes four operators.
  BX::set_scene_space_group(scene, "  ", &generators, 2);
  EXPECT_EQ(scene.space_group->Multiplicity, 4) << "two generators close to 2/m";
  const std::vector<std::string> fixed{"x,y,z", "-x,-y,-z"};
  BX::set_scene_space_group(scene, "  ", &fixed, 2, true);
  EXPECT_EQ(scene.space_group->Multiplicity, 2) << "the operators as given";
}

// The cells of the table, a along x and b in the x-y plane, against gemmi's orthogonalisation matrix and volume.
TEST_F(SceneBox, CellMatricesMatchGemmi) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/cell_matrices_gemmi.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    float p[6];
    double m[9], v;
    for (float& x : p) s >> x;
    for (double& x : m) s >> x;
    s >> v;
    // One check after the last read is enough, since a failed extraction leaves the stream failed
    // for those that follow.
    ASSERT_FALSE(s.fail()) << line;
    ++rows;
    cell(p[0], p[1], p[2], p[3], p[4], p[5]);
    ASSERT_TRUE(scene.cell.has_value());
    const SM::Scene_Cell& c = *scene.cell;
    EXPECT_NEAR(c.volume, v, 1e-5 * v) << line;
    // Some matrix elements are zero or close to it, where a relative tolerance would be useless,
    // so the largest diagonal element sets the scale for all nine.
    const double scale = std::max({m[0], m[4], m[8]});
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        // The file gives the matrix row by row from index 0, while the cell's matrix counts from
        // 1: element (2, 3) is m[5].
        EXPECT_NEAR(c.to_cartesian(i, j), m[3 * (i - 1) + (j - 1)], 1e-5 * scale) << line << " M" << i << j;
      }
    }
    // U's columns are M's columns made unit.
    for (int j = 1; j <= 3; ++j) {
      const double len = std::sqrt(m[j - 1] * m[j - 1] + m[3 + j - 1] * m[3 + j - 1] + m[6 + j - 1] * m[6 + j - 1]);
      for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(c.axis_directions(i, j), m[3 * (i - 1) + (j - 1)] / len, 1e-5) << line << " U" << i << j;
      }
    }
  }
  // Without the count, a table with no data rows would pass, as the loop would compare nothing.
  EXPECT_EQ(rows, 6);
}

TEST_F(SceneBox, TheAxisTipsAndTheRefusedCells) {
  struct Tip_Case {
    float p[6];
    int axis;
    V3 tip;
  };
  const Tip_Case tips[] = {
      {{5, 5, 5, 90, 90, 90}, 1, {2, 0, 0}},
      {{5, 5, 5, 90, 90, 90}, 2, {0, 2, 0}},
      {{5, 5, 5, 90, 90, 90}, 3, {0, 0, 2}},
      {{3, 3, 5, 90, 90, 120}, 2, {-1.0f, 1.732051f, 0}},
      {{6.1f, 4.3f, 7.7f, 90, 100, 90}, 3, {2 * -0.173648f, 0, 2 * 0.984808f}},
  };
  for (const Tip_Case& t : tips) {
    cell(t.p[0], t.p[1], t.p[2], t.p[3], t.p[4], t.p[5]);
    const SM::Scene_Cell& c = *scene.cell;
    const float length = scene.axes->length;
    // A tip is the axis's unit direction times the axes' length, which starts at 2. For b at 120
    // degrees that is 2 * (-0.5, 0.866025, 0) = (-1, 1.732051, 0).
    expect_point(V3{c.axis_directions(1, t.axis) * length, c.axis_directions(2, t.axis) * length,
                    c.axis_directions(3, t.axis) * length},
                 t.tip, 1e-5f, "axis " + std::to_string(t.axis) + " of cell " + std::to_string(t.p[5]));
  }
  cell(5, 5, 5);
  EXPECT_EQ(scene.cell->volume, 125.0f);

  // Each refused cell leaves the cube, its flags and its colour, and raises nothing.
  scene.cell->colour = SM::Colour{1, 0, 1, 1};
  scene.cell->multiple = true;
  scene.axes->length = 3.0f;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Besides zero, negative and non-finite values, two rows hold angles that are impossible only
  // together: three of 170 degrees add up to more than 360, and gamma at 180 with two right angles
  // makes a flat cell of no volume.
  const float refused[][6] = {{0, 5, 5, 90, 90, 90},      {5, 5, 5, 90, 0, 90},    {5, -5, 5, 90, 90, 90},
                              {5, 5, 5, 90, 90, -90},     {nan, 5, 5, 90, 90, 90}, {5, 5, inf, 90, 90, 90},
                              {10, 10, 10, 170, 170, 170}, {5, 5, 5, 90, 90, 180},  {5, 5, 5, 90, nan, 90}};
  const SM::Box box_before = *scene.box;
  for (const auto& r : refused) {
    // Lowered before each attempt, because the accepted cube had raised it and a refusal could not
    // be told from a change.
    scene.cell_changed = false;
    cell(r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_FALSE(scene.cell_changed) << r[0] << " " << r[3] << " " << r[5];
    EXPECT_EQ(scene.cell->lengths(1), 5.0f);
    EXPECT_EQ(scene.cell->volume, 125.0f);
    EXPECT_EQ(scene.cell->to_cartesian(3, 3), 5.0f);
  }
  for (int k = 1; k <= 6; ++k) EXPECT_EQ((*scene.box)(k), box_before(k));
  // The centre is derived through the cell matrix, so a NaN from a refused cell would show here
  // even if the cell itself looked untouched.
  EXPECT_FALSE(std::isnan(scene.centre(1)));
  // A later cell keeps colour, flags and the axes' length.
  cell(4, 4, 4);
  // Green was set to 0 above and starts at 0.5, so a cell built anew instead of updated would fail
  // here.
  EXPECT_EQ(scene.cell->colour(2), 0.0f);
  EXPECT_TRUE(scene.cell->multiple);
  EXPECT_EQ(scene.axes->length, 3.0f);
  EXPECT_EQ(scene.cell->line_width, 1.45f);
}

// Start values can be seen only on a scene without a cell, as a later cell keeps the colour and
// flags already there; this case relies on the clearing in SetUp.
TEST_F(SceneBox, TheFirstCellIsCreatedWithItsStartValues) {
  EXPECT_FALSE(scene.cell.has_value());
  cell(5, 5, 5);
  ASSERT_TRUE(scene.cell.has_value());
  ASSERT_TRUE(scene.axes.has_value());
  ASSERT_TRUE(scene.box.has_value()) << "the builder makes the default box first";
  EXPECT_EQ(scene.cell->colour(1), 0.5f);
  EXPECT_EQ(scene.cell->colour(4), 1.0f);
  EXPECT_FALSE(scene.cell->hidden);
  EXPECT_FALSE(scene.cell->multiple);
  EXPECT_EQ(scene.axes->origin(1), -0.3f);
  EXPECT_EQ(scene.axes->length, 2.0f);
  EXPECT_FALSE(scene.axes->hidden);
}

}  // namespace
