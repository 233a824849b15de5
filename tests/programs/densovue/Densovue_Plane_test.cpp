// The plane through three points: its orientation and window by the table of cases, the two refusals and the
// refused radius, the point texts kept in "(f12.4)", and the dialog with a point of two numbers and with Cancel.
#include <gtest/gtest.h>

#include <QTimer>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Plane.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace PL = Densovue_Plane;
using Points = std::array<std::array<float, 3>, 3>;

class Plane : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_map(8, 4.0f, 5.0f, 6.0f, 90.0f, [](float x, float y, float z) { return x + 2 * y + 3 * z; });
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

}  // namespace

TEST_F(Plane, ThePlaneIsOrientedAndFramedAroundItsPointsOrRefused) {
  std::string_view refusal;
  ASSERT_TRUE(PL::set_plane(session(), Points{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, 2.0f, refusal));
  const auto& d = session().display;
  EXPECT_NEAR(d.plane_turn, 270.0f, 1e-3);
  EXPECT_NEAR(d.plane_tilt, 90.0f, 1e-3);
  EXPECT_NEAR(d.plane_normal[1], -24.0f, 1e-4);
  EXPECT_NEAR(d.plane_depth, 0.0f, 1e-5);
  EXPECT_TRUE(d.plane_mode);
  // The window is centred between the points' frame coordinates: 2 A each way.
  EXPECT_NEAR(d.plane_u_range[1] - d.plane_u_range[0], 4.0f, 1e-5);
  EXPECT_NEAR(std::fabs((d.plane_u_range[0] + d.plane_u_range[1]) / 2), 3.0f, 1e-4) << "halfway along c";
  EXPECT_NEAR(std::fabs((d.plane_v_range[0] + d.plane_v_range[1]) / 2), 2.0f, 1e-4) << "halfway along a";
  EXPECT_EQ(d.plane_points[0], PL::point_text({0, 0, 0}));
  // The picture is the plane: 50 x 50 values.
  SE::draw_density_section(session());
  EXPECT_EQ(d.section_grid.extent(1), 50);

  struct Refused {
    Points p;
    float radius;
    std::string_view message;
  };
  const Refused refused[] = {{Points{{{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}}}, 5.0f, PL::No_Plane_Needed},
                             {Points{{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}}}, 5.0f, PL::No_Plane},
                             {Points{{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}}, 0.0f, PL::Radius_Not_Positive}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.message));
    const auto window = d.plane_u_range;
    session().display.plane_mode = false;
    EXPECT_FALSE(PL::set_plane(session(), r.p, r.radius, refusal));
    EXPECT_EQ(refusal, r.message);
    EXPECT_FALSE(d.plane_mode);
    EXPECT_EQ(d.plane_u_range, window);
  }
}

TEST_F(Plane, PointTextsCarryFourDecimalsInTwelveColumnsJoinedByThreeBlanks) {
  EXPECT_EQ(PL::point_text({0.5f, 0.25f, 0.125f}), "0.5000         0.2500         0.1250" + std::string(4, ' '));
  EXPECT_EQ(PL::point_text({-1.0f, 0.0f, 10.5f}).substr(0, 37), "-1.0000         0.0000        10.5000");
  EXPECT_EQ(PL::point_text({0, 0, 0}).size(), 40u);
}

TEST_F(Plane, TheDialogTakesThreeNumbersAPointAndCancelLeavesThePlane) {
  // P3 holds two numbers: it stays at the origin, on the line of the other two, and no plane is set.
  QTimer::singleShot(0, [] {
    K::WDialogPutString(PL::Point_Fields[0], "0 0 0");
    K::WDialogPutString(PL::Point_Fields[1], "1 0 0");
    K::WDialogPutString(PL::Point_Fields[2], "0.5 0.5");
    K::test::click_button(PL::Dialog, K::IDOK);
  });
  PL::plane_from_three_points(session());
  EXPECT_EQ(K::test::last_box().text, std::string(PL::No_Plane));
  EXPECT_EQ(K::test::last_box().title, "Information Message");
  EXPECT_FALSE(session().display.plane_mode);

  const int pictures = session().picture.pictures_drawn;
  QTimer::singleShot(0, [] {
    K::WDialogPutString(PL::Point_Fields[0], "0 0 0");
    K::WDialogPutString(PL::Point_Fields[1], "1 0 0");
    K::WDialogPutString(PL::Point_Fields[2], "0 0 1");
    K::test::click_button(PL::Dialog, K::IDOK);
  });
  PL::plane_from_three_points(session());
  EXPECT_TRUE(session().display.plane_mode);
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  EXPECT_NEAR(session().display.plane_u_range[1] - session().display.plane_u_range[0], 10.0f, 1e-4) << "the radius of 5.00";
  // Opened again, the dialog shows the texts kept; Cancel leaves the plane but the two angles at 0.
  std::string shown;
  QTimer::singleShot(0, [&shown] {
    std::string t(80, ' ');
    K::WDialogGetString(PL::Point_Fields[2], vx::rt::TextRef(t));
    shown = vx::rt::trim(t);
    K::test::click_button(PL::Dialog, K::IDCANCEL);
  });
  PL::plane_from_three_points(session());
  EXPECT_EQ(shown, "0.0000         0.0000         1.0000");
  EXPECT_TRUE(session().display.plane_mode);
  EXPECT_EQ(session().display.plane_tilt, 0.0f);
  EXPECT_EQ(session().display.plane_turn, 0.0f);
}

TEST_F(Plane, AMonoclinicPlaneAndItsSampledValuesMatchTheIndependentReference) {
  // The reference: numpy with the cell's matrix for the geometry, gemmi for the distances, scipy's linear periodic
  // map_coordinates for the 50 x 50 values, all on the monoclinic job's reference map.
  const std::vector<std::string> ref = reference_lines("monoclinic_plane.ref");
  ASSERT_EQ(ref.size(), 10u + 2500u);
  const std::vector<double> cell = numbers_of(ref[0]);
  put_reference_map("monoclinic", static_cast<float>(cell[0]), static_cast<float>(cell[1]), static_cast<float>(cell[2]),
                    static_cast<float>(cell[4]));
  const float radius = static_cast<float>(numbers_of(ref[1])[0]);
  Points points{};
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<double> p = numbers_of(ref[2 + k]);
    for (size_t i = 0; i < 3; ++i) points[k][i] = static_cast<float>(p[i]);
  }
  const std::vector<double> distances = numbers_of(ref[5]), normal = numbers_of(ref[6]), angles = numbers_of(ref[7]);
  const std::vector<double> u = numbers_of(ref[8]), v = numbers_of(ref[9]);

  // The cell's matrix gives the points the distances gemmi gives.
  const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {1, 2}};
  for (size_t n = 0; n < 3; ++n) {
    const auto p = Densovue_Grid::fractional_to_cartesian(session(), Densovue_Grid::Point{
        points[static_cast<size_t>(pairs[n].first)][0], points[static_cast<size_t>(pairs[n].first)][1],
        points[static_cast<size_t>(pairs[n].first)][2]});
    const auto q = Densovue_Grid::fractional_to_cartesian(session(), Densovue_Grid::Point{
        points[static_cast<size_t>(pairs[n].second)][0], points[static_cast<size_t>(pairs[n].second)][1],
        points[static_cast<size_t>(pairs[n].second)][2]});
    const double d = std::sqrt(std::pow(p(1) - q(1), 2) + std::pow(p(2) - q(2), 2) + std::pow(p(3) - q(3), 2));
    EXPECT_NEAR(d, distances[n], 1e-4) << "P" << pairs[n].first + 1 << "P" << pairs[n].second + 1;
  }

  std::string_view refusal;
  ASSERT_TRUE(PL::set_plane(session(), points, radius, refusal)) << refusal;
  const auto& d = session().display;
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(d.plane_normal[i], normal[i], 1e-4 * std::fabs(normal[i]) + 1e-4) << i;
  EXPECT_NEAR(d.plane_turn, angles[0], 1e-3) << "azimuth";
  EXPECT_NEAR(d.plane_tilt, angles[1], 1e-3) << "tilt";
  EXPECT_NEAR(d.plane_depth, angles[2], 1e-4) << "offset = Z3";
  EXPECT_NEAR(d.plane_u_range[0], u[0], 1e-4);
  EXPECT_NEAR(d.plane_u_range[1], u[1], 1e-4);
  EXPECT_NEAR(d.plane_v_range[0], v[0], 1e-4);
  EXPECT_NEAR(d.plane_v_range[1], v[1], 1e-4);

  SE::draw_density_section(session());
  ASSERT_EQ(d.section_grid.extent(1), 50);
  ASSERT_EQ(d.section_grid.extent(2), 50);
  double peak = 0.0;
  for (size_t n = 10; n < ref.size(); ++n) peak = std::fmax(peak, std::fabs(numbers_of(ref[n])[0]));
  // A point within 1e-4 of a grid plane counts as on it (the viewer's rule): there a value may differ by the slope
  // over that distance; everywhere else it is the interpolation itself, to the rounding of single precision.
  int off = 0;
  for (int k = 1; k <= 50; ++k)
    for (int i = 1; i <= 50; ++i) {
      const std::vector<double> node = numbers_of(ref[10 + static_cast<size_t>((k - 1) * 50 + (i - 1))]);
      const double tolerance = (node[1] != 0.0 ? 1e-3 : 5e-5) * peak;
      if (std::fabs(static_cast<double>(d.section_grid(i, k)) - node[0]) > tolerance && off++ < 5)
        ADD_FAILURE() << "node (" << i << ", " << k << "): " << d.section_grid(i, k) << " against " << node[0];
    }
  EXPECT_EQ(off, 0) << "nodes off the reference";
}
