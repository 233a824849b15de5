// The pointer: the read-out of rectangular, oblique and plane sections against the map's own values, the border and
// the outside; the 3-D contour view turned by drags within its angle limits; the iso-surface view turned and zoomed
// as one body; the status line's three texts.
#include <gtest/gtest.h>

#include <string>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Pointer.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace PT = Densovue_Pointer;
namespace G = Densovue_Grid;

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The pointer moved onto a point of the section's plot units, as the window's message gives it.
void move_to(float h, float v) {
  double gx = 0.0, gy = 0.0;
  K::IPgUnitsToGrUnits(h, v, gx, gy);
  PT::pointer_moved(session(), static_cast<float>(gx), static_cast<float>(gy));
}

std::string read_out(float x, float y, float z, float density) {
  char b[128];
  std::snprintf(b, sizeof b, "X:%7.3f   Y:%7.3f   Z:%7.3f   Density:%9.3f", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z), static_cast<double>(density));
  return b;
}

}  // namespace

TEST_F(Pointer, RectangularLayersReadOutThePointAndItsDensityTheBorderIncludedOutsideTheStatusLine) {
  // A map linear inside the cell: the bilinear value of the layer z = 0.5 at (h, v) is h + 2 v + 1.5.
  put_map(16, 4.0f, 4.0f, 4.0f, 90.0f, [](float x, float y, float z) { return x + 2.0f * y + 3.0f * z; });
  session().display.section_layer = {1, 1, 9};
  SE::draw_density_section(session());
  struct Case {
    float h, v;
  };
  for (const Case c : {Case{0.3f, 0.45f}, Case{0.07f, 0.8f}, Case{0.9f, 0.1f}}) {
    SCOPED_TRACE(std::to_string(c.h) + ", " + std::to_string(c.v));
    move_to(c.h, c.v);
    EXPECT_EQ(trimmed(status_text(1)), read_out(c.h, c.v, 0.5f, c.h + 2.0f * c.v + 1.5f));
  }
  // The border reads out (bounds included): the corner (1, 1) is the cell's node 1 again.
  std::string text;
  ASSERT_TRUE(PT::read_out_text(session(), 1.0f, 1.0f, text));
  EXPECT_EQ(text, read_out(1.0f, 1.0f, 0.5f, session().map.rho(1, 1, 9)));
  ASSERT_TRUE(PT::read_out_text(session(), 0.0f, 0.0f, text));
  EXPECT_EQ(text, read_out(0.0f, 0.0f, 0.5f, 1.5f));
  // Outside: the section's description.
  EXPECT_FALSE(PT::read_out_text(session(), 1.01f, 0.5f, text));
  move_to(1.2f, 0.5f);
  EXPECT_EQ(trimmed(status_text(1)), " Layer Z:   9/ 17           Z:  0.5000");
}

TEST_F(Pointer, ObliqueAndPlaneSectionsReadOutTheirPointTakenBackToFractions) {
  // Monoclinic, sections perpendicular to b drawn on the Cartesian grid: horizontal z, vertical x, layer y = 0.25.
  put_map(8, 5.0f, 6.0f, 7.0f, 110.0f, [](float x, float y, float z) { return x + y + z; });
  session().display.section_axis = 3;
  session().display.section_layer = {1, 3, 1};
  SE::draw_density_section(session());
  ASSERT_TRUE(session().display.oblique_axes[2]);
  const G::Point c = G::fractional_to_cartesian(session(), G::Point{0.3f, 0.25f, 0.4f});
  std::string text;
  ASSERT_TRUE(PT::read_out_text(session(), c(3), c(1), text));
  EXPECT_EQ(text.substr(0, 36), read_out(0.3f, 0.25f, 0.4f, 0.0f).substr(0, 36));
  EXPECT_NEAR(std::stof(text.substr(text.find("Density:") + 8)), 0.95f, 2e-3);
  // A Cartesian point beyond the cell's edge along z is outside.
  const G::Point out = G::fractional_to_cartesian(session(), G::Point{0.3f, 0.25f, 1.05f});
  EXPECT_FALSE(PT::read_out_text(session(), out(3), out(1), text));

  // A plane untilted and unturned at depth 2 A of a cubic cell of 4 A: the point (1, 2) is (0.25, 0.5, 0.5).
  put_map(16, 4.0f, 4.0f, 4.0f, 90.0f, [](float x, float y, float z) { return x + y + z; });
  session().display.section_axis = 1;
  session().display.plane_mode = true;
  session().display.plane_u_range = {0.0f, 3.0f};
  session().display.plane_v_range = {0.0f, 3.0f};
  session().display.plane_depth = 2.0f;
  session().display.plane_normal = {0.0f, 0.0f, 1.0f};
  SE::draw_density_section(session());
  move_to(1.0f, 2.0f);
  const std::string shown = trimmed(status_text(1));
  EXPECT_EQ(shown.substr(0, 36), read_out(0.25f, 0.5f, 0.5f, 0.0f).substr(0, 36));
  EXPECT_NEAR(std::stof(shown.substr(shown.find("Density:") + 8)), 1.25f, 2e-3);
  EXPECT_FALSE(PT::read_out_text(session(), 3.5f, 1.0f, text));
}

TEST_F(Pointer, DragsTurnTheThreeDimensionalViewOneStepPerMessageWithinItsLimits) {
  put_cubic_peak(16);
  session().display.plot_kind = 3;
  SE::draw_density_section(session());
  auto& d = session().display;
  PT::pointer_pressed(session(), 0.5f, 0.5f, K::LeftButton);
  // A vertical drag: azimuth -1, elevation up; a horizontal one: azimuth +1, elevation down.
  int pictures = session().picture.pictures_drawn;
  PT::pointer_moved(session(), 0.5f, 0.52f);
  EXPECT_FLOAT_EQ(d.view_angle_1, -91.0f);
  EXPECT_FLOAT_EQ(d.view_angle_2, 23.25f);
  PT::pointer_moved(session(), 0.53f, 0.52f);
  EXPECT_FLOAT_EQ(d.view_angle_1, -90.0f);
  EXPECT_FLOAT_EQ(d.view_angle_2, 22.5f);
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 2);
  // The elevation stays within 0 to 45.
  float y = 0.52f;
  for (int k = 0; k < 40; ++k) PT::pointer_moved(session(), 0.53f, y += 0.001f);
  EXPECT_FLOAT_EQ(d.view_angle_2, 45.0f);
  for (int k = 0; k < 70; ++k) PT::pointer_moved(session(), 0.53f + 0.001f * static_cast<float>(k + 1), y);
  EXPECT_FLOAT_EQ(d.view_angle_2, 0.0f);
  // Past -360 the azimuth restarts near 0 with its sign.
  d.view_angle_1 = -359.5f;
  PT::pointer_moved(session(), 0.5f, y + 0.01f);
  EXPECT_FLOAT_EQ(d.view_angle_1, -0.5f);
  // Released: the pointer is followed, nothing turns or is drawn.
  PT::pointer_released(session());
  EXPECT_EQ(d.mouse_button, 0);
  pictures = session().picture.pictures_drawn;
  PT::pointer_moved(session(), 0.7f, 0.3f);
  EXPECT_FLOAT_EQ(d.view_angle_1, -0.5f);
  EXPECT_FLOAT_EQ(d.mouse_x, 0.7f);
  EXPECT_EQ(session().picture.pictures_drawn, pictures);
}

TEST_F(Pointer, TheStatusLineDescribesThePlaneTheSummedLayersOrTheLayer) {
  put_map(48, 4.0f, 4.0f, 4.0f, 90.0f, [](float x, float, float) { return x; });
  auto& d = session().display;
  struct Case {
    bool plane, slab;
    int axis;
    std::array<float, 3> normal;
    const char* text;
  };
  const Case cases[] = {
      {true, false, 1, {1.0f, -2.0f, 3.0f}, "Plane      1.000 X     -2.000 Y +      3.000 Z       -4.500  = 0"},
      {true, false, 1, {-1.0f, 2.0f, -3.0f}, "Plane     -1.000 X +      2.000 Y     -3.000 Z +        4.500  = 0"},
      {true, true, 1, {1.0f, 2.0f, 3.0f}, ""},
      {false, true, 1, {}, " Add Layers Z            0.2500 <-> 0.7500"},
      {false, true, 2, {}, " Add Layers X            0.2500 <-> 0.7500"},
      {false, false, 1, {}, " Layer Z:   5/ 49           Z:  0.0833"},
      {false, false, 3, {}, " Layer Y:   2/ 49           Y:  0.0208"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    d.plane_mode = c.plane;
    d.slab_mode = c.slab;
    d.section_axis = c.axis;
    d.plane_normal = c.normal;
    d.plane_u_range = {0.5f, 2.0f};
    d.plane_v_range = {1.0f, 3.0f};
    d.plane_depth = 2.0f;
    d.sum_range_from = 0.25f;
    d.sum_range_to = 0.75f;
    d.section_layer = {1, 2, 5};
    const std::string t = PT::status_line_text(session());
    EXPECT_EQ(t.size(), 100u);
    EXPECT_EQ(trimmed(t), c.text);
    if (c.plane && !c.slab) {
      EXPECT_FLOAT_EQ(d.plane_constant, c.normal[0] > 0.0f ? -4.5f : 4.5f);
    }
  }
  // Every drawing ends with its description.
  d.plane_mode = d.slab_mode = false;
  d.section_axis = 1;
  SE::draw_density_section(session());
  EXPECT_EQ(trimmed(status_text(1)), " Layer Z:   5/ 49           Z:  0.0833");
}

TEST_F(Pointer, IsoDragsTurnPointsAtomsAndAxesAsOneBodyAndTheRightButtonZoomsInAFixedWindow) {
  put_cubic_peak(16);
  set_statistics();
  session().state.code = "no_such_job";
  session().state.work_dir = "/nonexistent_densovue_pointer";
  put_view_atoms();
  Densovue_Iso::enter_iso_view(session());
  DS::Display_State& d = session().display;
  const int n = d.surface_point_count;
  ASSERT_GT(n, 10);
  const vx::rt::Mat<float> points = d.surface_points;
  const vx::rt::Mat<float> atoms = d.network_cartesian;
  const auto window_before = std::pair{d.oblique_origin, d.oblique_end};
  // Left drags: diagonal, then back along x only; right drag along x turns about z.
  struct Drag {
    int button;
    float x0, y0, x1, y1;
  };
  int pictures = session().picture.pictures_drawn;
  for (const Drag g : {Drag{1, 0.5f, 0.5f, 0.6f, 0.55f}, Drag{1, 0.6f, 0.55f, 0.45f, 0.55f}, Drag{3, 0.5f, 0.5f, 0.7f, 0.5f}}) {
    PT::pointer_pressed(session(), g.x0, g.y0, g.button);
    PT::pointer_moved(session(), g.x1, g.y1);
    PT::pointer_released(session());
    EXPECT_EQ(session().picture.pictures_drawn, ++pictures);
  }
  // Another button turns nothing and draws nothing.
  PT::pointer_pressed(session(), 0.5f, 0.5f, 2);
  PT::pointer_moved(session(), 0.9f, 0.9f);
  EXPECT_EQ(session().picture.pictures_drawn, pictures);
  // The axes stay orthonormal, and each point is its old coordinates along the turned axes, its distance to the
  // centre kept.
  const auto& ax = d.view_matrix;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float dot = 0.0f;
      for (int k = 0; k < 3; ++k) dot += ax[static_cast<size_t>(i)][static_cast<size_t>(k)] * ax[static_cast<size_t>(j)][static_cast<size_t>(k)];
      EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f);
    }
  EXPECT_GT(std::fabs(ax[0][1]) + std::fabs(ax[0][2]), 1e-2f) << "turned";
  auto check = [&](const vx::rt::Mat<float>& before, const vx::rt::Mat<float>& after, int count, float factor) {
    for (int e = 1; e <= count; ++e) {
      float r0 = 0.0f, r1 = 0.0f;
      for (int k = 1; k <= 3; ++k) {
        float expected = 0.0f;
        for (int i = 1; i <= 3; ++i) expected += before(i, e) * ax[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)];
        ASSERT_NEAR(after(k, e), factor * expected, 1e-4f) << e << ", " << k;
        r0 += before(k, e) * before(k, e);
        r1 += after(k, e) * after(k, e);
      }
      ASSERT_NEAR(std::sqrt(r1), factor * std::sqrt(r0), 1e-5f * (1.0f + std::sqrt(r0))) << e;
    }
  };
  check(points, d.surface_points, n, 1.0f);
  check(atoms, d.network_cartesian, 3, 1.0f);
  // Right drag up zooms by 1.05 (twice), down by 0.95; the axes and the window stay.
  const auto axes = d.view_matrix;
  PT::pointer_pressed(session(), 0.5f, 0.5f, 3);
  PT::pointer_moved(session(), 0.5f, 0.6f);
  PT::pointer_moved(session(), 0.5f, 0.7f);
  PT::pointer_moved(session(), 0.5f, 0.65f);
  PT::pointer_released(session());
  EXPECT_EQ(d.view_matrix, axes);
  EXPECT_EQ(std::pair(d.oblique_origin, d.oblique_end), window_before);
  check(points, d.surface_points, n, 1.05f * 1.05f * 0.95f);
  check(atoms, d.network_cartesian, 3, 1.05f * 1.05f * 0.95f);
}

TEST_F(Pointer, AnIsoWindowWithoutExtentTurnsNothing) {
  DS::Display_State& d = session().display;
  d.plot_kind = 4;
  d.iso_window_set = true;
  d.oblique_origin = {1.0f, 1.0f};
  d.oblique_end = {1.0f, 1.0f};
  d.view_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  d.surface_points.allocate(4, 3);
  d.surface_points(1, 1) = 1.0f;
  d.surface_points(4, 1) = 1.0f;
  d.surface_point_count = 1;
  PT::iso_moved(session(), 0.0f, 0.0f);
  d.mouse_button = 1;
  PT::iso_moved(session(), 0.3f, 0.2f);
  EXPECT_EQ(d.surface_points(1, 1), 1.0f);
  EXPECT_EQ(d.surface_points(2, 1), 0.0f);
  EXPECT_EQ(d.surface_points(3, 1), 0.0f);
  EXPECT_EQ(d.view_matrix[0][0], 1.0f);
  // Only y without extent: the drag along x still turns about y.
  d.oblique_origin = {-1.0f, 1.0f};
  d.oblique_end = {1.0f, 1.0f};
  d.mouse_x = 0.0f;
  d.mouse_y = 0.0f;
  PT::iso_moved(session(), 0.4f, 0.2f);
  EXPECT_NEAR(d.surface_points(1, 1), std::cos(45.0f * 0.4f / 2.0f * 3.14159265f / 180.0f), 1e-5f);
  EXPECT_NEAR(d.surface_points(3, 1), std::sin(45.0f * 0.4f / 2.0f * 3.14159265f / 180.0f), 1e-5f);
}
