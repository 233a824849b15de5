// The detector viewer's mouse through real input: the zoom by rubber band cut to the map, the click that keeps the
// view, the right click, the read-out with the hkl of the strongest spot, the blank bar outside, and the
// cross-section line with its window.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <sstream>
#include <string>

#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"

namespace {

using namespace vanex_mode2d_test;

// Drives the detector viewer with mouse events sent to its pane and checks the viewer's state, its
// status parts and its cross-section window. The fixture resets the shared records, points the
// instrument directory at the test runs and opens the viewer. A test then calls read_run, which
// loads a run and draws its map; the mouse helpers need that map because pixel_of takes its scale
// from the drawn graph. Each event goes from T::mouse through serve into Mode2D_Message before the
// next one is sent.
class Mode2DMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    vanex_window_test::open_main_window();
    // The viewer's state outlives a single test, so it is replaced whole before the window opens;
    // otherwise runs and limits of the test before would still stand.
    Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
    for (int n = 1; n <= 3; ++n) D::Reset_Graph_Settings(n);
    IR::Reset_Instrm_Error();
    IR::Reset_Current_Instrm();
    IR::Current_Orient = IR::Instrm_Orientation{};
    SG::Detector_Settings = SG::Detector_Settings_Record{};
    IR::Instrument_Directory = detector_data();
    D::Open_Mode2D_Window();
    T::settle();
  }
  void TearDown() override {
    if (D::State().Viewer_Window > 0) K::WindowCloseChild(D::State().Viewer_Window);
    Vanex_Test_Access::values<D::Mode2D_Record>().Viewer_Window = -1;
  }
  static void read_run(const std::string& instrument, const std::string& file, int numor) {
    choose_instrument(instrument);
    folder_lists({{file, numor}});
    read_range(numor, numor);
    // A failed ASSERT here leaves only read_run, not the test that called it.
    ASSERT_TRUE(D::State().Runs_Loaded);
    D::Put_Panel();
    D::Toolbar_Command(D::Tool_Contour);
    T::settle();
    serve();
  }
  // What the pointer sent, through the viewer's loop.
  static void serve() {
    // Runs until the peek reports type 0, so everything an event has queued is handled before the
    // caller looks at the state.
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      D::Mode2D_Message(itype, m);
    }
  }
  // The pane's pixel of a map position.
  static void pixel_of(float px, float py, int& x, int& y) {
    // Read afresh on each call, so after a zoom the same map position gives another pixel. A
    // position outside the plot range is extrapolated, which lets tests point beyond the map.
    const D::Graph_Settings_Record& r = D::Graph_Settings()(1);
    QWidget* area = T::area_widget(D::State().Window_2D);
    const double gx = r.plot_x1 + (px - r.plot_xmin) / (r.plot_xmax - r.plot_xmin) * (r.plot_x2 - r.plot_x1);
    const double gy = r.plot_y1 + (py - r.plot_ymin) / (r.plot_ymax - r.plot_ymin) * (r.plot_y2 - r.plot_y1);
    x = static_cast<int>(std::lround(gx * area->width()));
    // Widget rows count downwards and graph fractions upwards, hence 1 - gy: a gy of 0.9 in a pane
    // 200 pixels high gives row 20.
    y = static_cast<int>(std::lround((1.0 - gy) * area->height()));
  }
  static void act(int kind, int button, float px, float py) {
    int x = 0, y = 0;
    pixel_of(px, py, x, y);
    T::mouse(D::State().Window_2D, kind, button, x, y);
    serve();
  }
  static void drag(float ax, float ay, float bx, float by) {
    act(K::MouseButDown, K::LeftButton, ax, ay);
    // The move through the midpoint gives the rubber band an intermediate step before its final
    // corner.
    act(K::MouseMove, K::LeftButton, (ax + bx) / 2, (ay + by) / 2);
    act(K::MouseMove, K::LeftButton, bx, by);
    act(K::MouseButUp, K::LeftButton, bx, by);
  }
  static std::string part(int n) {
    QWidget* w = T::status_part(D::State().Window_2D, n);
    return w ? w->property("text").toString().toStdString() : "<none>";
  }
};

TEST_F(Mode2DMouse, DragZoomsToTheRectangleCutToTheMapAndAClickKeepsTheView) {
  read_run("T4", "000101", 101);
  const D::Mode2D_State& s = D::State();
  ASSERT_FLOAT_EQ(s.Shown_Limits(2), 32.0f);
  drag(5.0f, 6.0f, 20.0f, 25.0f);
  // Plot_Limits holds x from, x to, y from, y to. The tolerance covers the rounding to whole
  // pixels in pixel_of.
  EXPECT_NEAR(s.Plot_Limits(1), 5.0f, 0.2f);
  EXPECT_NEAR(s.Plot_Limits(2), 20.0f, 0.2f);
  EXPECT_NEAR(s.Plot_Limits(3), 6.0f, 0.2f);
  EXPECT_NEAR(s.Plot_Limits(4), 25.0f, 0.2f);
  EXPECT_NEAR(s.Shown_Limits(1), 5.0f, 0.2f) << "the zoomed map is drawn";
  EXPECT_FALSE(T::message_enabled(K::MouseButUp));
  // A rectangle from inside to beyond the map's corner is cut to the map shown.
  const auto zoomed = s.Shown_Limits;
  drag(8.0f, 10.0f, 30.0f, 40.0f);
  EXPECT_NEAR(s.Plot_Limits(1), 8.0f, 0.2f);
  EXPECT_NEAR(s.Plot_Limits(3), 10.0f, 0.2f);
  // The upper corner (30, 40) lies beyond the zoomed map, which ends near (20, 25). The cut limits
  // must equal the old ones, so no pixel tolerance is allowed here.
  EXPECT_FLOAT_EQ(s.Plot_Limits(2), zoomed(2));
  EXPECT_FLOAT_EQ(s.Plot_Limits(4), zoomed(4));
  // A click keeps the view.
  const auto shown = s.Shown_Limits;
  // Start and end coincide, so the rectangle has no size and must not become a zoom.
  drag(10.0f, 12.0f, 10.0f, 12.0f);
  EXPECT_EQ(s.Plot_Limits, shown);
  EXPECT_EQ(s.Shown_Limits, shown);
  // The right click shows the whole detector again.
  act(K::MouseButDown, K::RightButton, 12.0f, 12.0f);
  EXPECT_EQ(s.Plot_Limits, (vx::rt::FVec<float, 4>{1.0f, 32.0f, 1.0f, 32.0f}));
  EXPECT_FLOAT_EQ(s.Shown_Limits(1), 1.0f);
}

TEST_F(Mode2DMouse, ReadOutGivesTheStrongestSpotsHklAndBlanksOutsideTheMap) {
  read_run("T4", "000401", 401);
  const D::Mode2D_State& s = D::State();
  int frame = 0, pixel = 0;
  D::Strongest_Count(s.Run_List(1), frame, pixel);
  ASSERT_EQ(s.Current_Frame, frame);
  // Pixels count from 1 with x running fastest: with 32 columns, pixel 501 is column 500 % 32 + 1
  // = 21 and row 500 / 32 + 1 = 16.
  const int i = (pixel - 1) % s.Npix_X + 1, j = (pixel - 1) / s.Npix_X + 1;
  act(K::MouseMove, 0, static_cast<float>(i), static_cast<float>(j));
  const std::string hkl = part(1);
  ASSERT_EQ(hkl.rfind(" Last (h,k,l)-real :", 0), 0u) << hkl;
  // The prefix checked above is 20 characters long, so the three numbers start there.
  std::istringstream in(hkl.substr(20));
  float h = 0, k = 0, l = 0;
  in >> h >> k >> l;
  EXPECT_NEAR(h, 6.0f, 0.05f);
  EXPECT_NEAR(k, 0.0f, 0.05f);
  EXPECT_NEAR(l, 0.0f, 0.05f);
  EXPECT_EQ(part(2).rfind(" Int= ", 0), 0u);
  EXPECT_NEAR(std::stof(part(2).substr(6)), s.Frame_Image(i, j), 0.01f);
  EXPECT_EQ(part(3).rfind(" X= ", 0), 0u);
  EXPECT_EQ(part(2).back() != ' ', true) << "trailing blanks go";
  // Out of the map: the four parts blank.
  act(K::MouseMove, 0, 40.0f, 16.0f);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(part(n), " ") << n;
  // Without an instrument the hkl part keeps its last text.
  act(K::MouseMove, 0, static_cast<float>(i), static_cast<float>(j));
  // The pointer has just gone back to the spot, so part 1 holds its hkl again; the move to (3, 3)
  // must then leave that text alone while part 3 is still written.
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Known = false;
  act(K::MouseMove, 0, 3.0f, 3.0f);
  EXPECT_EQ(part(1), hkl);
  EXPECT_NE(part(3), " ");
}

TEST_F(Mode2DMouse, ALineOfTheSectionToolOpensItsWindowAndARightClickThereClosesIt) {
  read_run("T4", "000101", 101);
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  D::Toolbar_Command(D::Tool_Section);
  ASSERT_EQ(s.Select_Shape, 1);
  drag(4.0f, 4.0f, 28.0f, 28.0f);
  ASSERT_GT(s.Section_Window, 0);
  // The first index picks x or y, the second the point along the line: point 1 lies at the start
  // of the drag and point 50 at its end.
  EXPECT_NEAR(s.Section_Points(1, 1), 4.0f, 0.2f);
  EXPECT_NEAR(s.Section_Points(2, 50), 28.0f, 0.2f);
  EXPECT_FALSE(T::primitives(K::TargetWindow, s.Section_Window).empty()) << "the curve is drawn";
  // Section_Window becomes -1 on closing, so the number is kept to check that the window itself is
  // gone.
  const int first = s.Section_Window;
  // Sent without act, whose pixel_of would convert to a position in the map pane rather than in
  // the section window.
  T::mouse(first, K::MouseButDown, K::RightButton, 50, 50);
  serve();
  EXPECT_EQ(s.Section_Window, -1);
  EXPECT_EQ(T::window_widget(first), nullptr);
  EXPECT_EQ(s.Select_Tool, 1) << "the tool stays chosen";
  drag(6.0f, 20.0f, 26.0f, 8.0f);
  EXPECT_GT(s.Section_Window, 0);
  EXPECT_NEAR(s.Section_Points(1, 1), 6.0f, 0.2f);
}

}  // namespace
