// The main window's mouse over the contour map and the 3-D views through real pointer input: the read-out, the zoom
// by x and profile range with its cut to the drawn range, the click back to the drawn view, a temperature axis, a
// failed rebuild, the full view, and the turning of the 3-D view by one degree per move within its bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_mouse_test_support.hpp"

namespace {

using namespace vanex_window_test;

constexpr int Profiles = 8;

class MouseContour : public Mouse2D {
 protected:
  void SetUp() override {
    Mouse2D::SetUp();
    for (int k = 2; k <= Profiles; ++k) add_ramp(100.0f * static_cast<float>(k - 1));
    Vanex_Test_Access::store().xspace = "2theta";
    contour(10.0f, 90.0f, 1, Profiles);
  }
  void contour(float x0, float x1, int first, int last) {
    bool failed = true;
    vx::rt::Text<100> message;
    G::Make_Grid_Data(P::Loaded(), x0, x1, first, last, failed, message);
    ASSERT_FALSE(failed) << message.trimmed();
    Vanex_Test_Access::shared().Plot_Mode = "graph2dcontour";
    Vanex_Test_Access::shared().Plot_Xmin = x0, Vanex_Test_Access::shared().Plot_Xmax = x1;
    Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().Pattern_First = first;
    Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().Pattern_Last = last;
    G::plot_graph2dcontour(x0, x1, first, last);
    pump();
  }
  // Pixels of a point of the map: its units are the spans of the grid.
  void map_pixel(double x, double y, int& px, int& py) const {
    const double x1 = G::State().Grid_X(1), x2 = G::State().Grid_X(G::State().Grid_X.size());
    const double y1 = G::State().Grid_Y(1), y2 = G::State().Grid_Y(G::State().Grid_Y.size());
    const double fx = 0.15 + 0.7 * (x - x1) / (x2 - x1), fy = 0.15 + 0.7 * (y - y1) / (y2 - y1);
    px = static_cast<int>(std::lround(fx * (width() - 1)));
    py = static_cast<int>(std::lround((1.0 - fy) * (height() - 1)));
  }
  void at(int kind, int button, double x, double y) {
    int px = 0, py = 0;
    map_pixel(x, y, px, py);
    K::test::mouse(0, kind, button, px, py);
    pump();
  }
  void map_drag(double x0, double y0, double x1, double y1) {
    at(K::MouseButDown, K::LeftButton, x0, y0);
    at(K::MouseMove, K::LeftButton, x1, y1);
    at(K::MouseButUp, K::LeftButton, x1, y1);
  }
  double map_x_pixel() const {
    return 1.5 * static_cast<double>(G::State().Grid_X(G::State().Grid_X.size()) - G::State().Grid_X(1)) /
           (0.7 * width());
  }
};

TEST_F(MouseContour, ReadOutNamesTheProfileUnderThePointer) {
  at(K::MouseMove, 0, 50.0, 3.1);
  EXPECT_EQ(status(4), " Pattern:   3");
  ASSERT_EQ(status(3).substr(0, 4), " X= ");
  EXPECT_NEAR(std::stod(status(3).substr(4)), 50.0, map_x_pixel());
  at(K::MouseMove, 0, 50.0, 8.5);
  EXPECT_EQ(status(3), " ");
  EXPECT_EQ(status(4), " ");
}

TEST_F(MouseContour, DragZoomsCutToTheDrawnRangeAndAClickRestoresIt) {
  const double px = map_x_pixel();
  // Dragged beyond the right end of the map: cut to the drawn x range.
  map_drag(30.0, 1.8, 95.0, 5.2);
  EXPECT_NEAR(W::State().Plot_Xmin, 30.0, px);
  EXPECT_EQ(W::State().Plot_Xmax, 90.0f);
  EXPECT_EQ(G::State().Drawn_First, 2);
  EXPECT_EQ(G::State().Drawn_Last, 5);
  EXPECT_EQ(G::State().Drawn_Window(2), 90.0f);
  EXPECT_TRUE(window_mode_normal());
  // A click puts the drawn view back as it is.
  const float x0 = G::State().Drawn_Window(1);
  map_drag(50.0, 3.0, 50.0, 3.0);
  EXPECT_EQ(W::State().Plot_Xmin, x0);
  EXPECT_EQ(W::State().Plot_Xmax, 90.0f);
  EXPECT_EQ(G::State().Pattern_First, 2);
  EXPECT_EQ(G::State().Pattern_Last, 5);
  // A range of fewer than ten points fails to rebuild: the message, and the drawn view again.
  map_drag(50.0, 1.6, 50.5, 5.4);
  EXPECT_EQ(K::test::last_box().text, "ERROR: Data points along X < 10");
  EXPECT_EQ(W::State().Plot_Xmin, x0);
  EXPECT_EQ(G::State().Drawn_First, 2);
  EXPECT_EQ(G::State().Drawn_Last, 5);
  // The right button: every profile and the whole x span.
  at(K::MouseButDown, K::RightButton, 50.0, 3.0);
  EXPECT_EQ(G::State().Drawn_First, 1);
  EXPECT_EQ(G::State().Drawn_Last, Profiles);
  EXPECT_EQ(W::State().Plot_Xmin, G::State().Xmin_Data);
  EXPECT_EQ(W::State().Plot_Xmax, G::State().Xmax_Data);
}

TEST_F(MouseContour, ATemperatureAxisMapsYBackThroughTheTemperatures) {
  for (int k = 1; k <= Profiles; ++k) Vanex_Test_Access::pattern(k).tsample = 100.0f * static_cast<float>(k);
  contour(10.0f, 90.0f, 1, Profiles);
  ASSERT_EQ(G::State().Grid_Y_Label.trimmed(), "Temperature");
  map_drag(30.0, 150.0, 60.0, 520.0);
  EXPECT_EQ(G::State().Drawn_First, 1) << "below 2: the first";
  EXPECT_EQ(G::State().Drawn_Last, 5);
  map_drag(30.0, 250.0, 60.0, 620.0);
  EXPECT_EQ(G::State().Drawn_First, 2);
  EXPECT_EQ(G::State().Drawn_Last, 6);
}

TEST_F(Mouse2D, ThreeDViewTurnsOneDegreePerMoveWithinItsBounds) {
  Vanex_Test_Access::shared().Plot_Mode = "graph3d";
  Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().View_Rotation = 178.0f;
  Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().View_Elevation = 44.0f;
  const int x = width() / 2, y = height() / 2;
  K::test::mouse(0, K::MouseButDown, K::LeftButton, x, y);
  pump();
  // Right and up (the pixel row going up): +1 each, until 180 and 45.
  for (int k = 1; k <= 3; ++k) {
    K::test::mouse(0, K::MouseMove, K::LeftButton, x + 10 * k, y - 10 * k);
    pump();
  }
  EXPECT_EQ(G::State().View_Rotation, 180.0f);
  EXPECT_EQ(G::State().View_Elevation, 45.0f);
  EXPECT_EQ(status(3), " Rotation :   180.00");
  EXPECT_EQ(status(4), " Elevation :    45.00");
  // No change across or up counts as a move left and down.
  K::test::mouse(0, K::MouseMove, K::LeftButton, x + 30, y - 30);
  pump();
  EXPECT_EQ(G::State().View_Rotation, 179.0f);
  EXPECT_EQ(G::State().View_Elevation, 44.0f);
  Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().View_Rotation = -179.0f;
  Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().View_Elevation = 1.0f;
  for (int k = 1; k <= 3; ++k) {
    K::test::mouse(0, K::MouseMove, K::LeftButton, x - 10 * k, y + 10 * k);
    pump();
  }
  EXPECT_EQ(G::State().View_Rotation, -180.0f);
  EXPECT_EQ(G::State().View_Elevation, 0.0f);
  // Released: moves leave the angles.
  K::test::mouse(0, K::MouseButUp, K::LeftButton, x, y);
  pump();
  K::test::mouse(0, K::MouseMove, 0, x + 50, y - 50);
  pump();
  EXPECT_EQ(G::State().View_Rotation, -180.0f);
  EXPECT_EQ(G::State().View_Elevation, 0.0f);
}

}  // namespace
