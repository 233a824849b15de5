// The main window's mouse in the 2-D plot through real pointer input: the read-out, the rubber-band zoom and the
// click, the full view of the right button, and the peak and background edits of the tools in "calculation".
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rt/io.hpp"
#include "vanex_main.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_root_mouse.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;

// A 2theta profile from 10 to 90 whose y runs from 0 to 1000, so that data (30, 100) to (40, 900) lies inside.
void add_ramp() {
  ++P::nperfiles;
  auto& pat = P::Pattern(P::nperfiles);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(P::Info(P::nperfiles));
  const int n = 801;
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = 10.0f + 0.1f * static_cast<float>(i - 1);
    pat.y(i) = 1000.0f * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.sigma(i) = 1.0f;
  }
  pat.xmin = 10.0f;
  pat.xmax = 90.0f;
  pat.ymin = 0.0f;
  pat.ymax = 1000.0f;
  P::Info(P::nperfiles).kind = "DATA";
  P::Info(P::nperfiles).file_name = "ramp.xy";
  W::Profile_Shown(P::nperfiles) = true;
}

class Mouse2D : public ::testing::Test {
 protected:
  void SetUp() override {
    open_main_window();
    G::Drawn_Window = {};
    R::Drag_State = 0;
    W::Peak_List = {};
    W::Background_Points = {};
    add_ramp();
    WC::Plot_ReMake();
    pump();
    ASSERT_EQ(W::Plot_Mode.trimmed(), "single");
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    W::Plot_Mode = "none";
    W::Tool_State = 0;
  }
  void pump() {
    K::test::settle();
    for (int n = 0; n < 1000; ++n) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      vanex_main::Dispatch_Message(itype, m);
    }
  }
  int width() const { return K::WInfoWindow(0, 1); }
  int height() const { return K::WInfoWindow(0, 2); }
  // Pixels of data x, y in the frame of the window drawn last.
  void pixel_of(double x, double y, int& px, int& py) const {
    auto d = [](int i) { return static_cast<double>(G::Drawn_Window(i)); };
    auto f = [](int i) { return static_cast<double>(G::Plot_Frame(i)); };
    const double fx = f(1) + (x - d(1)) / (d(2) - d(1)) * (f(3) - f(1));
    const double fy = f(2) + (y - d(3)) / (d(4) - d(3)) * (f(4) - f(2));
    px = static_cast<int>(std::lround(fx * (width() - 1)));
    py = static_cast<int>(std::lround((1.0 - fy) * (height() - 1)));
  }
  // Data units of one pixel across and up.
  double x_pixel() const { return static_cast<double>(G::Drawn_Window(2) - G::Drawn_Window(1)) / (0.7 * width()) * 1.5; }
  double y_pixel() const { return static_cast<double>(G::Drawn_Window(4) - G::Drawn_Window(3)) / (0.7 * height()) * 1.5; }
  void mouse(int kind, int button, double x, double y) {
    int px = 0, py = 0;
    pixel_of(x, y, px, py);
    K::test::mouse(0, kind, button, px, py);
    pump();
  }
  void drag(double x1, double y1, double x2, double y2) {
    mouse(K::MouseButDown, K::LeftButton, x1, y1);
    mouse(K::MouseMove, K::LeftButton, x2, y2);
    mouse(K::MouseButUp, K::LeftButton, x2, y2);
  }
  bool box_says(const std::string& text) const {
    for (const auto& b : K::test::boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The kit's drawing mode is back to normal: the next figure on the window is not drawn inverted.
  bool window_mode_normal() const {
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrJoin(0.0, 0.0, 1.0, 1.0);
    return K::test::primitives(K::TargetWindow, 0).back().mode == K::DrawNormal;
  }
};

TEST_F(Mouse2D, ReadOutInsideTheFrameAndBlankOutside) {
  mouse(K::MouseMove, 0, 30.0, 500.0);
  ASSERT_EQ(status(3).substr(0, 4), " X= ") << status(3);
  EXPECT_NEAR(std::stod(status(3).substr(4)), 30.0, x_pixel());
  ASSERT_EQ(status(4).substr(0, 4), " Y= ") << status(4);
  EXPECT_NEAR(std::stod(status(4).substr(4)), 500.0, y_pixel());
  // The point number of the first profile just at or before x (0.1 apart from 10 on).
  ASSERT_EQ(status(2).substr(0, 4), " N= ") << status(2);
  EXPECT_NEAR(std::stoi(status(2).substr(4)), 201, 1.5 * x_pixel() / 0.1 + 1);
  EXPECT_TRUE(R::Pointer_Inside);
  EXPECT_EQ(status(3).back(), status(3).substr(4).back()) << "no trailing blanks";
  EXPECT_NE(status(3).back(), ' ');

  // Exactly on x left of the drawn window (the pointer's fraction on the frame's left edge) counts as inside.
  K::Win_Message m;
  m.gx = G::Plot_Frame(1);
  m.gy = 0.5f;
  K::test::inject(K::MouseMove, m);
  pump();
  EXPECT_TRUE(R::Pointer_Inside);
  EXPECT_EQ(status(3), " X= " + std::string(vx::rt::trim(vx::rt::sformat("(f12.4)", G::Drawn_Window(1)))));

  mouse(K::MouseMove, 0, static_cast<double>(G::Drawn_Window(2)) + 20 * x_pixel(), 500.0);
  EXPECT_FALSE(R::Pointer_Inside);
  for (int part = 2; part <= 4; ++part) EXPECT_EQ(status(part), " ") << part;
}

TEST_F(Mouse2D, DragZoomsClickKeepsTheDrawnViewRightButtonRestores) {
  const auto full = G::Drawn_Window;
  const double px = x_pixel(), py = y_pixel();
  drag(30.0, 100.0, 40.0, 900.0);
  EXPECT_NEAR(W::Plot_Xmin, 30.0, px);
  EXPECT_NEAR(W::Plot_Xmax, 40.0, px);
  EXPECT_NEAR(W::Plot_Ymin, 100.0, py);
  EXPECT_NEAR(W::Plot_Ymax, 900.0, py);
  EXPECT_EQ(G::Drawn_Window(1), W::Plot_Xmin) << "the zoom redraws";
  EXPECT_EQ(G::Drawn_Window(4), W::Plot_Ymax);
  EXPECT_TRUE(window_mode_normal());
  EXPECT_EQ(R::Drag_State, 0);

  // Same x, very different y: a click, which only takes the drawn window as the view.
  const auto zoomed = G::Drawn_Window;
  drag(35.0, 200.0, 35.0, 800.0);
  EXPECT_EQ(W::Plot_Xmin, zoomed(1));
  EXPECT_EQ(W::Plot_Xmax, zoomed(2));
  EXPECT_EQ(W::Plot_Ymin, zoomed(3));
  EXPECT_EQ(W::Plot_Ymax, zoomed(4));
  EXPECT_TRUE(window_mode_normal());

  mouse(K::MouseButDown, K::RightButton, 35.0, 500.0);
  EXPECT_EQ(G::Drawn_Window, full);
  EXPECT_EQ(W::Plot_Xmin, full(1));
}

TEST_F(Mouse2D, StrayButtonsLeaveNoBandAndChangeNothing) {
  const auto full = G::Drawn_Window;
  // A release without a press, a middle press: nothing changes.
  mouse(K::MouseButUp, K::LeftButton, 40.0, 500.0);
  mouse(K::MouseButDown, 2, 40.0, 500.0);
  EXPECT_EQ(G::Drawn_Window, full);
  EXPECT_EQ(W::Plot_Xmin, full(1));
  // A press whose release was lost: the next move without the button ends the drag there.
  mouse(K::MouseButDown, K::LeftButton, 30.0, 200.0);
  EXPECT_EQ(R::Drag_State, 1);
  EXPECT_TRUE(window_mode_normal());
  const double px = x_pixel();
  mouse(K::MouseMove, 0, 50.0, 800.0);
  EXPECT_EQ(R::Drag_State, 0);
  EXPECT_NEAR(W::Plot_Xmin, 30.0, px);
  EXPECT_NEAR(W::Plot_Xmax, 50.0, px);
  EXPECT_TRUE(window_mode_normal());
}

TEST_F(Mouse2D, NothingBeforeAnyDrawing) {
  G::Drawn_Window = {};
  const float x0 = W::Plot_Xmin;
  K::Win_Message m;
  m.gx = 0.5f;
  m.gy = 0.5f;
  m.value1 = K::LeftButton;
  K::test::inject(K::MouseButDown, m);
  pump();
  EXPECT_EQ(R::Drag_State, 0);
  EXPECT_EQ(W::Plot_Xmin, x0);
}

TEST_F(Mouse2D, CalculationRightButtonIsTheDataRangeWithMarginsInY) {
  W::Plot_Mode = "calculation";
  drag(30.0, 100.0, 40.0, 900.0);
  mouse(K::MouseButDown, K::RightButton, 35.0, 500.0);
  EXPECT_EQ(W::Plot_Xmin, G::Xmin_Data);
  EXPECT_EQ(W::Plot_Xmax, G::Xmax_Data);
  const float d = 0.05f * (G::Ymax_Data - G::Ymin_Data);
  EXPECT_FLOAT_EQ(W::Plot_Ymin, G::Ymin_Data - d);
  EXPECT_FLOAT_EQ(W::Plot_Ymax, G::Ymax_Data + d);
}

TEST_F(Mouse2D, PeakToolInsertsAndDeletesByClickAndRedraws) {
  W::Plot_Mode = "calculation";
  W::Tool_State = 2;
  W::Peak_Insert_Mode = true;
  W::Peak_Delete_Mode = false;
  vanex_plot_pending::Clear_Calls();
  mouse(K::MouseMove, 0, 50.0, 500.0);
  drag(50.0, 500.0, 50.0, 500.0);
  ASSERT_EQ(W::Peak_List.n, 1);
  EXPECT_NEAR(W::Peak_List.pos(1), 50.0, x_pixel());
  EXPECT_EQ(W::Peak_List.background(1), 0.0f) << "an empty list lends no background";
  drag(30.0, 300.0, 30.0, 300.0);
  ASSERT_EQ(W::Peak_List.n, 2);
  EXPECT_LT(W::Peak_List.pos(1), W::Peak_List.pos(2));
  EXPECT_GE(vanex_plot_pending::Calls("Plot_Current_Mode"), 2);

  W::Peak_Insert_Mode = false;
  W::Peak_Delete_Mode = true;
  drag(70.0, 500.0, 70.0, 500.0);
  EXPECT_TRUE(box_says(R::Msg_No_Peak));
  EXPECT_EQ(W::Peak_List.n, 2);
  drag(30.0, 300.0, 30.0, 300.0);
  ASSERT_EQ(W::Peak_List.n, 1);
  EXPECT_NEAR(W::Peak_List.pos(1), 50.0, x_pixel());
  EXPECT_EQ(W::Peak_List.pos(2), 0.0f) << "the vacated record is cleared";

  // Outside the frame a click does nothing but the redraw.
  W::Peak_Delete_Mode = false;
  W::Peak_Insert_Mode = true;
  const double out = static_cast<double>(G::Drawn_Window(2)) + 20 * x_pixel();
  mouse(K::MouseMove, 0, out, 500.0);
  drag(out, 500.0, out, 500.0);
  EXPECT_EQ(W::Peak_List.n, 1);
}

TEST(VanexWinRootMouse, PeakListLimitsOrderAndTolerance) {
  open_main_window();
  W::Plot_Xmin = 0.0f;
  W::Plot_Xmax = 100.0f;  // tolerance 1
  auto& pl = W::Peak_List;
  pl = {};
  pl.n = 299;
  for (int i = 1; i <= 299; ++i) {
    pl.pos(i) = static_cast<float>(i) * 0.3f;
    pl.background(i) = static_cast<float>(i);
  }
  R::Edit_Peak_Point(0.45f, 5.0f, true, false);  // between peaks 1 and 2
  ASSERT_EQ(pl.n, 300);
  EXPECT_FLOAT_EQ(pl.pos(2), 0.45f);
  EXPECT_FLOAT_EQ(pl.background(2), 1.5f) << "the mean of its neighbours' backgrounds";
  R::Edit_Peak_Point(50.0f, 5.0f, true, false);
  EXPECT_EQ(pl.n, 300);
  EXPECT_TRUE([] {
    for (const auto& b : K::test::boxes())
      if (b.text.find(R::Msg_Peak_Limit) != std::string::npos) return true;
    return false;
  }());
  // Both flags or neither: nothing.
  R::Edit_Peak_Point(0.45f, 5.0f, true, true);
  R::Edit_Peak_Point(0.45f, 5.0f, false, false);
  EXPECT_EQ(pl.n, 300);
  // Two peaks inside the tolerance: the first in list order goes.
  pl = {};
  pl.n = 3;
  pl.pos(1) = 10.0f, pl.pos(2) = 10.5f, pl.pos(3) = 20.0f;
  R::Edit_Peak_Point(10.8f, 0.0f, false, true);
  ASSERT_EQ(pl.n, 2);
  EXPECT_EQ(pl.pos(1), 10.5f);
  EXPECT_EQ(pl.pos(2), 20.0f);
  EXPECT_EQ(pl.pos(3), 0.0f);
  // Insertion after the last peak takes the last background.
  pl.background(2) = 7.0f;
  R::Edit_Peak_Point(30.0f, 1.0f, true, false);
  EXPECT_EQ(pl.background(3), 7.0f);
}

TEST(VanexWinRootMouse, BackgroundPointsSortedLimitedAndDeletedInBothTolerances) {
  open_main_window();
  W::Plot_Xmin = 0.0f, W::Plot_Xmax = 100.0f;  // tx 1
  W::Plot_Ymin = 0.0f, W::Plot_Ymax = 1000.0f;  // ty 10
  auto& bp = W::Background_Points;
  bp = {};
  R::Edit_Background_Point(50.0f, 5.0f, true, false);
  R::Edit_Background_Point(20.0f, 7.0f, true, false);
  ASSERT_EQ(bp.n, 2);
  EXPECT_EQ(bp.x(1), 20.0f);
  EXPECT_EQ(bp.y(1), 7.0f);
  EXPECT_EQ(bp.x(2), 50.0f);
  // Inside x but not y tolerance: not found.
  R::Edit_Background_Point(20.5f, 30.0f, false, true);
  EXPECT_EQ(bp.n, 2);
  bool said = false;
  for (const auto& b : K::test::boxes()) said = said || b.text.find(R::Msg_No_Background) != std::string::npos;
  EXPECT_TRUE(said);
  R::Edit_Background_Point(20.5f, 10.0f, false, true);
  ASSERT_EQ(bp.n, 1);
  EXPECT_EQ(bp.x(1), 50.0f);
  bp.n = 300;
  R::Edit_Background_Point(1.0f, 1.0f, true, false);
  EXPECT_EQ(bp.n, 300);
  said = false;
  for (const auto& b : K::test::boxes()) said = said || b.text.find(R::Msg_Background_Limit) != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(VanexWinRootMouse, TwothetaForLambda) {
  // The K-alpha2 line of 60 degrees for lambda1 1.54059 and lambda2 1.54431 (numpy: 2*degrees(arcsin(...))).
  EXPECT_NEAR(R::Twotheta_For_Lambda(60.0f, 1.54059f, 1.54431f), 60.1598, 2e-3);
  EXPECT_NEAR(R::Twotheta_For_Lambda(60.0f, 1.54059f, 1.4763f), 57.2578, 2e-3);
  // Beyond the reach of the wavelength: asin's argument clamped, 180 degrees.
  EXPECT_FLOAT_EQ(R::Twotheta_For_Lambda(170.0f, 1.0f, 2.0f), 180.0f);
  // No line without a positive wavelength.
  EXPECT_EQ(R::Twotheta_For_Lambda(60.0f, 0.0f, 1.5f), 60.0f);
  EXPECT_EQ(R::Twotheta_For_Lambda(60.0f, 1.5f, -1.0f), 60.0f);
}

}  // namespace
