// The main window's mouse in the 2-D plot through real pointer input: the read-out, the rubber-band zoom and the
// click, the full view of the right button, and the peak and background edits of the tools in "calculation".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/io.hpp"
#include "vanex_mouse_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_window_test;

TEST_F(Mouse2D, ReadOutInsideTheFrameAndBlankOutside) {
  mouse(K::MouseMove, 0, 30.0, 500.0);
  ASSERT_EQ(status(3).substr(0, 4), " X= ") << status(3);
  EXPECT_NEAR(std::stod(status(3).substr(4)), 30.0, x_pixel());
  ASSERT_EQ(status(4).substr(0, 4), " Y= ") << status(4);
  EXPECT_NEAR(std::stod(status(4).substr(4)), 500.0, y_pixel());
  // The point number of the first profile just at or before x (0.1 apart from 10 on).
  ASSERT_EQ(status(2).substr(0, 4), " N= ") << status(2);
  EXPECT_NEAR(std::stoi(status(2).substr(4)), 201, 1.5 * x_pixel() / 0.1 + 1);
  EXPECT_TRUE(R::Mouse_State().Pointer_Inside);
  EXPECT_EQ(status(3).back(), status(3).substr(4).back()) << "no trailing blanks";
  EXPECT_NE(status(3).back(), ' ');

  // Exactly on x left of the drawn window (the pointer's fraction on the frame's left edge) counts as inside.
  K::Win_Message m;
  m.gx = G::State().Plot_Frame(1);
  m.gy = 0.5f;
  K::test::inject(K::MouseMove, m);
  pump();
  EXPECT_TRUE(R::Mouse_State().Pointer_Inside);
  EXPECT_EQ(status(3), " X= " + std::string(vx::rt::trim(vx::rt::sformat("(f12.4)", G::State().Drawn_Window(1)))));

  mouse(K::MouseMove, 0, static_cast<double>(G::State().Drawn_Window(2)) + 20 * x_pixel(), 500.0);
  EXPECT_FALSE(R::Mouse_State().Pointer_Inside);
  for (int part = 2; part <= 4; ++part) EXPECT_EQ(status(part), " ") << part;
}

TEST_F(Mouse2D, DragZoomsClickKeepsTheDrawnViewRightButtonRestores) {
  const auto full = G::State().Drawn_Window;
  const double px = x_pixel(), py = y_pixel();
  drag(30.0, 100.0, 40.0, 900.0);
  EXPECT_NEAR(W::State().Plot_Xmin, 30.0, px);
  EXPECT_NEAR(W::State().Plot_Xmax, 40.0, px);
  EXPECT_NEAR(W::State().Plot_Ymin, 100.0, py);
  EXPECT_NEAR(W::State().Plot_Ymax, 900.0, py);
  EXPECT_EQ(G::State().Drawn_Window(1), W::State().Plot_Xmin) << "the zoom redraws";
  EXPECT_EQ(G::State().Drawn_Window(4), W::State().Plot_Ymax);
  EXPECT_TRUE(window_mode_normal());
  EXPECT_EQ(R::Mouse_State().Drag_State, 0);

  // Same x, very different y: a click, which only takes the drawn window as the view.
  const auto zoomed = G::State().Drawn_Window;
  drag(35.0, 200.0, 35.0, 800.0);
  EXPECT_EQ(W::State().Plot_Xmin, zoomed(1));
  EXPECT_EQ(W::State().Plot_Xmax, zoomed(2));
  EXPECT_EQ(W::State().Plot_Ymin, zoomed(3));
  EXPECT_EQ(W::State().Plot_Ymax, zoomed(4));
  EXPECT_TRUE(window_mode_normal());

  mouse(K::MouseButDown, K::RightButton, 35.0, 500.0);
  EXPECT_EQ(G::State().Drawn_Window, full);
  EXPECT_EQ(W::State().Plot_Xmin, full(1));
}

TEST_F(Mouse2D, StrayButtonsLeaveNoBandAndChangeNothing) {
  const auto full = G::State().Drawn_Window;
  // A release without a press, a middle press: nothing changes.
  mouse(K::MouseButUp, K::LeftButton, 40.0, 500.0);
  mouse(K::MouseButDown, 2, 40.0, 500.0);
  EXPECT_EQ(G::State().Drawn_Window, full);
  EXPECT_EQ(W::State().Plot_Xmin, full(1));
  // A press whose release was lost: the next move without the button ends the drag there.
  mouse(K::MouseButDown, K::LeftButton, 30.0, 200.0);
  EXPECT_EQ(R::Mouse_State().Drag_State, 1);
  EXPECT_TRUE(window_mode_normal());
  const double px = x_pixel();
  mouse(K::MouseMove, 0, 50.0, 800.0);
  EXPECT_EQ(R::Mouse_State().Drag_State, 0);
  EXPECT_NEAR(W::State().Plot_Xmin, 30.0, px);
  EXPECT_NEAR(W::State().Plot_Xmax, 50.0, px);
  EXPECT_TRUE(window_mode_normal());
}

TEST_F(Mouse2D, NothingBeforeAnyDrawing) {
  Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().Drawn_Window = {};
  const float x0 = W::State().Plot_Xmin;
  K::Win_Message m;
  m.gx = 0.5f;
  m.gy = 0.5f;
  m.value1 = K::LeftButton;
  K::test::inject(K::MouseButDown, m);
  pump();
  EXPECT_EQ(R::Mouse_State().Drag_State, 0);
  EXPECT_EQ(W::State().Plot_Xmin, x0);
}

TEST_F(Mouse2D, CalculationRightButtonIsTheDataRangeWithMarginsInY) {
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  drag(30.0, 100.0, 40.0, 900.0);
  mouse(K::MouseButDown, K::RightButton, 35.0, 500.0);
  EXPECT_EQ(W::State().Plot_Xmin, G::State().Xmin_Data);
  EXPECT_EQ(W::State().Plot_Xmax, G::State().Xmax_Data);
  const float d = 0.05f * (G::State().Ymax_Data - G::State().Ymin_Data);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, G::State().Ymin_Data - d);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymax, G::State().Ymax_Data + d);
}

TEST_F(Mouse2D, PeakToolInsertsAndDeletesByClickAndRedraws) {
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  Vanex_Test_Access::shared().Tool_State = 2;
  Vanex_Test_Access::shared().Peak_Insert_Mode = true;
  Vanex_Test_Access::shared().Peak_Delete_Mode = false;
  vanex_plot_pending::Clear_Calls();
  mouse(K::MouseMove, 0, 50.0, 500.0);
  drag(50.0, 500.0, 50.0, 500.0);
  ASSERT_EQ(W::State().Peak_List.n, 1);
  EXPECT_NEAR(W::State().Peak_List.pos(1), 50.0, x_pixel());
  EXPECT_EQ(W::State().Peak_List.background(1), 0.0f) << "an empty list lends no background";
  drag(30.0, 300.0, 30.0, 300.0);
  ASSERT_EQ(W::State().Peak_List.n, 2);
  EXPECT_LT(W::State().Peak_List.pos(1), W::State().Peak_List.pos(2));
  EXPECT_GE(vanex_plot_pending::Calls("Plot_Current_Mode"), 2);

  Vanex_Test_Access::shared().Peak_Insert_Mode = false;
  Vanex_Test_Access::shared().Peak_Delete_Mode = true;
  drag(70.0, 500.0, 70.0, 500.0);
  EXPECT_TRUE(box_says(R::Msg_No_Peak));
  EXPECT_EQ(W::State().Peak_List.n, 2);
  drag(30.0, 300.0, 30.0, 300.0);
  ASSERT_EQ(W::State().Peak_List.n, 1);
  EXPECT_NEAR(W::State().Peak_List.pos(1), 50.0, x_pixel());
  EXPECT_EQ(W::State().Peak_List.pos(2), 0.0f) << "the vacated record is cleared";

  // Outside the frame a click does nothing but the redraw.
  Vanex_Test_Access::shared().Peak_Delete_Mode = false;
  Vanex_Test_Access::shared().Peak_Insert_Mode = true;
  const double out = static_cast<double>(G::State().Drawn_Window(2)) + 20 * x_pixel();
  mouse(K::MouseMove, 0, out, 500.0);
  drag(out, 500.0, out, 500.0);
  EXPECT_EQ(W::State().Peak_List.n, 1);
}

// The vertical lines of one colour among the figures drawn on the window since index from: their pixel x.
std::vector<double> lines_of(int colour, size_t from) {
  std::vector<double> xs;
  const auto& prims = K::test::primitives(K::TargetWindow, 0);
  for (size_t i = from; i < prims.size(); ++i) {
    const auto& p = prims[i];
    if (p.kind == "line" && p.colour == colour && p.points.size() == 4 && p.points[0] == p.points[2]) xs.push_back(p.points[0]);
  }
  return xs;
}

TEST_F(Mouse2D, SpectralLinesWhileTheButtonIsHeldNeverZoomNorClick) {
  auto& pat = Vanex_Test_Access::pattern(1);
  pat.x_conversion = {1.54059f, 1.54431f, 0.0f, 1.39220f};
  Vanex_Test_Access::shared().Spectral_Lines_On = true;
  Vanex_Test_Access::shared().Spectral_Line_Shown = {1, 1, 1, 1};
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  Vanex_Test_Access::shared().Tool_State = 2;
  Vanex_Test_Access::shared().Peak_Insert_Mode = true;
  Vanex_Test_Access::shared().Peak_Delete_Mode = false;
  mouse(K::MouseMove, 0, 60.0, 500.0);
  const QImage before = K::test::picture(K::TargetWindow, 0);
  const auto view = G::State().Drawn_Window;
  const size_t from = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseButDown, K::LeftButton, 60.0, 500.0);
  EXPECT_EQ(R::Mouse_State().Drag_State, 1);
  EXPECT_NE(K::test::picture(K::TargetWindow, 0), before) << "the lines are on screen";
  // numpy: 2 degrees(arcsin(lambda / lambda1 sin(30 degrees))) for K-alpha2, K-beta and L-alpha1 (W).
  const struct {
    int colour;
    double x;
  } expected[4] = {{0x00FFFF, 60.0}, {0xFF00FF, 60.1598169695896}, {0x00FF00, 53.723580245058024},
                   {0xFFFF00, 57.25779549352885}};
  for (const auto& e : expected) {
    const auto xs = lines_of(e.colour, from);
    ASSERT_EQ(xs.size(), 1u) << e.colour;
    int px = 0, py = 0;
    pixel_of(e.x, 500.0, px, py);
    EXPECT_NEAR(xs[0], px, 1.0) << e.colour;
  }
  // The lines follow the pointer; the release takes them away and neither zooms nor clicks.
  mouse(K::MouseMove, K::LeftButton, 70.0, 500.0);
  mouse(K::MouseButUp, K::LeftButton, 80.0, 500.0);
  EXPECT_EQ(R::Mouse_State().Drag_State, 0);
  EXPECT_EQ(G::State().Drawn_Window, view);
  EXPECT_EQ(W::State().Peak_List.n, 0) << "no click reached the peak tool";
  EXPECT_EQ(K::test::picture(K::TargetWindow, 0), before) << "the second drawing erased the lines";

  // Without a K-beta wavelength its line is not drawn; a line left off in the menu neither.
  pat.x_conversion(4) = 0.0f;
  Vanex_Test_Access::shared().Spectral_Line_Shown = {1, 0, 1, 1};
  const size_t again = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseButDown, K::LeftButton, 60.0, 500.0);
  EXPECT_EQ(lines_of(0x00FF00, again).size(), 0u);
  EXPECT_EQ(lines_of(0xFF00FF, again).size(), 0u);
  EXPECT_EQ(lines_of(0xFFFF00, again).size(), 1u);
  // Switched off while the button is held: the release still erases the lines it drew.
  Vanex_Test_Access::shared().Spectral_Lines_On = false;
  mouse(K::MouseButUp, K::LeftButton, 60.0, 500.0);
  EXPECT_EQ(K::test::picture(K::TargetWindow, 0), before);
  EXPECT_EQ(W::State().Peak_List.n, 0);
  EXPECT_TRUE(window_mode_normal());
}

TEST(VanexWinRootMouse, PeakListLimitsOrderAndTolerance) {
  open_main_window();
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 100.0f;  // tolerance 1
  auto& pl = Vanex_Test_Access::shared().Peak_List;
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
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f, Vanex_Test_Access::shared().Plot_Xmax = 100.0f;   // tx 1
  Vanex_Test_Access::shared().Plot_Ymin = 0.0f, Vanex_Test_Access::shared().Plot_Ymax = 1000.0f;  // ty 10
  auto& bp = Vanex_Test_Access::shared().Background_Points;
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
