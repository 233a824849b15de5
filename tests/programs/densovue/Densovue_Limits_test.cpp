// The map limits dialog: limits reaching outside the cell resample the map periodically, an axis whose limits meet
// takes the step 1.0, a field holding no number brings the dialog back, and a closed dialog still resets the layers;
// the iso-surface box around a typed point, the atoms' own box, and the empty surfaces of a box.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Limits.hpp"
#include "programs/densovue/densovue_plot_support.hpp"

using namespace densovue_test;

namespace {

namespace LI = Densovue_Limits;

constexpr int N = 16;

class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    put_cubic_peak(N);
    make_plot_bitmap();
    session().display.section_layer = {3, 4, 5};
    session().display.slab_mode = true;
    session().display.sum_interval_count = 2;
  }
  void TearDown() override { K::test::reset(); }
};

// x min, x max, y min, y max, z min, z max typed over what the dialog shows (blank: left as shown).
void type_limits(const std::array<std::string, 6>& values) {
  const int fields[6] = {LI::Min_Fields[0], LI::Max_Fields[0], LI::Min_Fields[1],
                         LI::Max_Fields[1], LI::Min_Fields[2], LI::Max_Fields[2]};
  for (int k = 0; k < 6; ++k) {
    if (values[static_cast<size_t>(k)].empty()) continue;
    K::WDialogPutString(fields[k], "");
    K::test::type_into(LI::Dialog, fields[k], values[static_cast<size_t>(k)]);
  }
}

void expect_layers_reset() {
  EXPECT_EQ(session().display.section_layer, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FALSE(session().display.slab_mode);
  EXPECT_EQ(session().display.sum_interval_count, 1);
}

}  // namespace

TEST_F(Limits, LimitsOutsideTheCellResampleTheMapPeriodicallyAndMeetingLimitsTakeStepOne) {
  QTimer::singleShot(0, [] {
    type_limits({"-0.5", "0.5", "", "", "0.25", "0.25"});
    K::test::click_button(LI::Dialog, K::IDOK);
  });
  const int pictures = session().picture.pictures_drawn;
  LI::set_map_limits(session());
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  expect_layers_reset();
  const auto& lim = session().map.map_limits;
  EXPECT_FLOAT_EQ(lim[0][0], -0.5f);
  EXPECT_FLOAT_EQ(lim[0][1], 0.5f);
  EXPECT_FLOAT_EQ(lim[1][1], 1.0f);
  EXPECT_FLOAT_EQ(lim[2][0], 0.25f);
  EXPECT_FLOAT_EQ(session().map.grid_step[0], 1.0f / N);
  EXPECT_FLOAT_EQ(session().map.grid_step[1], 1.0f / N);
  EXPECT_FLOAT_EQ(session().map.grid_step[2], 1.0f);
  // Every node of x from -0.5 lies on a node of the cell: node i is the cell's node i + N/2, wrapped; z = 0.25 is
  // the cell's node 5.
  for (int j = 1; j <= N + 1; j += 5)
    for (int i = 1; i <= N + 1; ++i) {
      const int ci = (i - 1 + N / 2) % N + 1, cj = (j - 1) % N + 1;
      ASSERT_NEAR(session().map.rho_ext(i, j, 1), session().map.rho(ci, cj, 5), 1e-4) << i << ", " << j;
    }
}

TEST_F(Limits, AFieldWithoutANumberBringsTheDialogBackWithWhatWasRead) {
  // x min read, x max refused: the dialog comes back showing the x min typed; then numbers everywhere.
  float shown_again = -1.0f;
  int shows = 0;
  QTimer::singleShot(0, [&] {
    ++shows;
    type_limits({"0.125", "abc", "", "", "", ""});
    K::test::click_button(LI::Dialog, K::IDOK);
    QTimer::singleShot(50, [&] {
      ++shows;
      K::WDialogGetReal(LI::Min_Fields[0], shown_again);
      type_limits({"", "0.625", "", "", "", ""});
      K::test::click_button(LI::Dialog, K::IDOK);
    });
  });
  LI::set_map_limits(session());
  EXPECT_EQ(shows, 2);
  EXPECT_FLOAT_EQ(shown_again, 0.125f);
  EXPECT_FLOAT_EQ(session().map.map_limits[0][0], 0.125f);
  EXPECT_FLOAT_EQ(session().map.map_limits[0][1], 0.625f);
  EXPECT_FLOAT_EQ(session().map.grid_step[0], 0.5f / N);
  // The resampled map starts at x = 0.125, the cell's node 3.
  EXPECT_NEAR(session().map.rho_ext(1, 1, 1), session().map.rho(3, 1, 1), 1e-4);
}

TEST_F(Limits, AClosedDialogKeepsTheLimitsButResetsTheLayersAndRedraws) {
  const float before = session().map.rho_ext(2, 3, 4);
  QTimer::singleShot(0, [] {
    type_limits({"0.3", "", "", "", "", ""});
    K::test::close_dialog(LI::Dialog);
  });
  const int pictures = session().picture.pictures_drawn;
  LI::set_map_limits(session());
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  expect_layers_reset();
  EXPECT_FLOAT_EQ(session().map.map_limits[0][0], 0.0f);
  EXPECT_EQ(session().map.rho_ext(2, 3, 4), before);
}

namespace {

namespace IS = Densovue_Iso;

class Iso_Box : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    session().display = DS::Display_State{};
    session().state.code = "no_such_job";
    session().state.work_dir = "/nonexistent_densovue_box";
    put_cubic_peak(N);
    set_statistics();
    make_plot_bitmap();
  }
  void TearDown() override { K::test::reset(); }
};

// The box dialog answered with the point and the range typed (empty: closed without OK); what it showed comes back.
std::array<float, 4> run_box(const std::array<std::string, 4>& typed, bool ok = true) {
  std::array<float, 4> shown{};
  QTimer::singleShot(0, [&shown, typed, ok] {
    for (int k = 0; k < 3; ++k) K::WDialogGetReal(LI::Centre_Fields[k], shown[static_cast<size_t>(k)]);
    K::WDialogGetReal(LI::Range_Field, shown[3]);
    if (!ok) {
      K::test::click_button(LI::Iso_Dialog, K::IDCANCEL);
      return;
    }
    for (int k = 0; k < 4; ++k) {
      const int field = k < 3 ? LI::Centre_Fields[k] : LI::Range_Field;
      K::WDialogPutString(field, "");
      K::test::type_into(LI::Iso_Dialog, field, typed[static_cast<size_t>(k)]);
    }
    K::test::click_button(LI::Iso_Dialog, K::IDOK);
  });
  LI::set_iso_box(session());
  return shown;
}

Densovue_Grid::Point cartesian(float x, float y, float z) { return Densovue_Grid::fractional_to_cartesian(session(), {x, y, z}); }

}  // namespace

TEST_F(Iso_Box, TheBoxAroundAPointHoldsTheSurfaceAndItsPointsAreCentredOnTheirMean) {
  session().display.iso_level = 0.5f;
  IS::enter_iso_view(session());
  const int whole = session().display.surface_point_count;
  int surfaces = session().picture.surfaces_computed;
  // Closed: nothing computed or drawn; the dialog opens at 0, 0, 0 and 3.0 every time.
  const int pictures = session().picture.pictures_drawn;
  EXPECT_EQ(run_box({}, false), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 3.0f}));
  EXPECT_EQ(session().picture.surfaces_computed, surfaces);
  EXPECT_EQ(session().picture.pictures_drawn, pictures);
  // A box of 1 A around the peak (half a width of 0.125 of the cell).
  EXPECT_EQ(run_box({"0.5", "0.5", "0.5", "1.0"}), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 3.0f}));
  EXPECT_EQ(session().picture.surfaces_computed, surfaces + 1);
  EXPECT_EQ(session().picture.pictures_drawn, pictures + 1);
  const auto& d = session().display;
  EXPECT_TRUE(d.iso_ready);
  for (size_t a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(d.iso_box[2 * a], 0.375f);
    EXPECT_FLOAT_EQ(d.iso_box[2 * a + 1], 0.625f);
  }
  const int n = d.surface_point_count;
  ASSERT_GT(n, 0);
  EXPECT_LT(n, whole);
  double mean[3] = {0, 0, 0};
  float lo = 1e9f, hi = -1e9f;
  for (int e = 1; e <= n; ++e) {
    const Densovue_Grid::Point f = Densovue_Grid::cartesian_to_fractional(session(), 
        {d.surface_points(1, e) + d.view_centre[0], d.surface_points(2, e) + d.view_centre[1], d.surface_points(3, e) + d.view_centre[2]});
    // Inside the box widened by the cubes the surface routine walks beyond it (one grid step, and the cube it starts).
    for (int a = 1; a <= 3; ++a) {
      ASSERT_GE(f(a), 0.375f - 2.0f / N - 1e-4f) << e;
      ASSERT_LE(f(a), 0.625f + 2.0f / N + 1e-4f) << e;
    }
    for (int a = 0; a < 3; ++a) mean[a] += static_cast<double>(d.surface_points(a + 1, e));
    lo = std::min(lo, d.surface_points(1, e));
    hi = std::max(hi, d.surface_points(1, e));
  }
  for (double m : mean) EXPECT_NEAR(m / n, 0.0, 1e-3);
  // The window is the points' own, not widened.
  EXPECT_FLOAT_EQ(d.oblique_origin[0], lo);
  EXPECT_FLOAT_EQ(d.oblique_end[0], hi);
}

TEST_F(Iso_Box, WithAtomsTheBoxIsTheirsTheCentreTheTypedPointAndAnEmptySurfaceKeepsTheAtomsWindow) {
  put_view_atoms();
  IS::enter_iso_view(session());
  run_box({"0.5", "0.5", "0.5", "3.0"});
  const auto& d = session().display;
  const float box[6] = {0.40f, 0.60f, 0.45f, 0.62f, 0.40f, 0.60f};
  for (size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(d.iso_box[k], box[k]) << k;
  const Densovue_Grid::Point c = cartesian(0.5f, 0.5f, 0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d.view_centre[static_cast<size_t>(i)], c(i + 1));
  // Atom 1 relative to the typed point.
  const Densovue_Grid::Point a1 = cartesian(0.40f, 0.45f, 0.40f);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(d.network_cartesian(i, 1), a1(i) - c(i), 1e-5f);
  EXPECT_GT(d.surface_point_count, 0);
  // A level above the map's maximum: no surface, the centre still the typed point, the window the atoms' extremes.
  session().display.iso_level = 1000.0f;
  run_box({"0.25", "0.5", "0.5", "3.0"});
  EXPECT_EQ(d.surface_point_count, 0);
  const Densovue_Grid::Point c2 = cartesian(0.25f, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(d.view_centre[0], c2(1));
  EXPECT_NEAR(d.oblique_origin[0], cartesian(0.40f, 0.45f, 0.40f)(1) - c2(1), 1e-5f);
  EXPECT_NEAR(d.oblique_end[0], cartesian(0.60f, 0.62f, 0.60f)(1) - c2(1), 1e-5f);
}

TEST_F(Iso_Box, ARangeOfZeroOrLessGivesAnEmptySurfaceCentredOnTheTypedPoint) {
  IS::enter_iso_view(session());
  const auto window = std::pair{session().display.oblique_origin, session().display.oblique_end};
  for (const char* range : {"0.0", "-2.0"}) {
    SCOPED_TRACE(range);
    run_box({"0.25", "0.75", "0.5", range});
    EXPECT_EQ(session().display.surface_point_count, 0);
    const Densovue_Grid::Point c = cartesian(0.25f, 0.75f, 0.5f);
    EXPECT_FLOAT_EQ(session().display.view_centre[1], c(2));
    EXPECT_EQ(std::pair(session().display.oblique_origin, session().display.oblique_end), window);
  }
}
