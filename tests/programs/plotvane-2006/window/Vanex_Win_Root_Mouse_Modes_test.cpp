// The main window's mouse modes 1 to 5 through real pointer input: the view dragged, an excluded region drawn, and
// the selected profiles shifted or scaled by an arrow after their confirmation box.
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/vanex_preferences.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/stop.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_mouse_test_support.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_window_test;
namespace D = vanex_dialogs;

// Each test puts a mode number straight into MoveMode, feeds pointer events through mouse(), then
// reads the shared state, the primitives drawn and the last message box. Coordinates are given in
// plot units and land on whole pixels, so most expected positions carry a tolerance of one
// x_pixel() or y_pixel().
class MouseModes : public Mouse2D {
 protected:
  // The base set-up comes first; the selection list is then filled with profile 1, the one that
  // the shifting and scaling tests expect to change.
  void SetUp() override {
    Mouse2D::SetUp();
    Vanex_Test_Access::shared().Selected_Profiles.allocate(1);
    Vanex_Test_Access::shared().Selected_Profiles(1) = 1;
  }
  // The shared state outlives a test, so a mode left running by a failed check, the selection list
  // and the changed preference are put back before the base class tears down.
  void TearDown() override {
    Vanex_Test_Access::shared().MoveMode = 0;
    Vanex_Test_Access::shared().Selected_Profiles.deallocate();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().ignore_excluded_at_sides = false;
    Mouse2D::TearDown();
  }
  // The view set and drawn.
  void view(float x0, float x1, float y0, float y1) {
    Vanex_Test_Access::shared().Plot_Xmin = x0, Vanex_Test_Access::shared().Plot_Xmax = x1, Vanex_Test_Access::shared().Plot_Ymin = y0, Vanex_Test_Access::shared().Plot_Ymax = y1;
    WC::Plot_Current_Mode();
    pump();
  }
  // Press and release fall on the same point, which is what a reference pick for scaling needs: a
  // release too far from its press is refused.
  void click(double x, double y) {
    mouse(K::MouseMove, 0, x, y);
    mouse(K::MouseButDown, K::LeftButton, x, y);
    mouse(K::MouseButUp, K::LeftButton, x, y);
  }
  // The end point is sent twice, first as a move with the button held and then as the release. The
  // release completes the action, so an answer for a box it opens has to be queued before this
  // call.
  void arrow_drag(double x0, double y0, double x1, double y1) {
    mouse(K::MouseMove, 0, x0, y0);
    mouse(K::MouseButDown, K::LeftButton, x0, y0);
    mouse(K::MouseMove, K::LeftButton, x1, y1);
    mouse(K::MouseButUp, K::LeftButton, x1, y1);
  }
  // The two numbers after a marker of the last box's text, as "a , b".
  void numbers_after(const std::string& marker, double& a, double& b) {
    const std::string& t = K::test::last_box().text;
    const size_t at = t.find(marker);
    // An ASSERT in a helper leaves the helper and not the test. The caller goes on with a and b as
    // it set them, so callers start them at values that their own checks would reject.
    ASSERT_NE(at, std::string::npos) << t;
    ASSERT_EQ(std::sscanf(t.c_str() + at + marker.size(), "%lf , %lf", &a, &b), 2) << t;
  }
  std::string field1() const { return status(1); }
};

// The pointer goes from (50, 500) to (60, 300), that is +10 in x and -200 in y. Half of that with
// the sign turned gives -5 for both x limits and +100 for the lower y limit.
TEST_F(MouseModes, DragMovesTheViewByHalfThePointerOppositeAndRightPressEndsIt) {
  Vanex_Test_Access::shared().MoveMode = 1;
  const auto before = G::State().Drawn_Window;
  const double px = x_pixel(), py = y_pixel();
  mouse(K::MouseButDown, K::LeftButton, 50.0, 500.0);
  // Cleared after the press, so that the count below covers the one move and nothing the press may
  // have drawn.
  vanex_plot_pending::Clear_Calls();
  mouse(K::MouseMove, K::LeftButton, 60.0, 300.0);
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_Current_Mode"), 1) << "one redraw per step";
  EXPECT_NEAR(W::State().Plot_Xmin, static_cast<double>(before(1)) - 5.0, px);
  EXPECT_NEAR(W::State().Plot_Xmax, static_cast<double>(before(2)) - 5.0, px);
  EXPECT_NEAR(W::State().Plot_Ymin, static_cast<double>(before(3)) + 100.0, py);
  EXPECT_EQ(G::State().Drawn_Window(1), W::State().Plot_Xmin);
  // Released: moves change nothing.
  mouse(K::MouseButUp, K::LeftButton, 60.0, 300.0);
  // Mode 1 is still set after the release, so this checks that a move without the button leaves
  // the view alone even though the mode has not ended.
  const float x0 = W::State().Plot_Xmin;
  mouse(K::MouseMove, 0, 40.0, 300.0);
  EXPECT_EQ(W::State().Plot_Xmin, x0);
  mouse(K::MouseButDown, K::RightButton, 40.0, 300.0);
  EXPECT_EQ(W::State().MoveMode, 0);
  EXPECT_EQ(enabled(40113), 0);
  EXPECT_EQ(enabled(40105), 1);
}

TEST_F(MouseModes, ExcludedRegionAppendedToTheOneProfileUpToItsLimit) {
  auto& info = Vanex_Test_Access::info(1);
  // Starting from 99 lets one drag fill entry 100, the last one allowed, and the next drag meet
  // the limit.
  info.n_excl = 99;
  Vanex_Test_Access::shared().MoveMode = 2;
  const double px = x_pixel();
  // Dragged from right to left on purpose: the region must still be stored with 30 as its lower
  // and 40 as its upper end.
  arrow_drag(40.0, 500.0, 30.0, 600.0);
  EXPECT_EQ(W::State().MoveMode, 0) << "the mode ends with its action";
  ASSERT_EQ(info.n_excl, 100);
  EXPECT_NEAR(info.excl_min(100), 30.0, px);
  EXPECT_NEAR(info.excl_max(100), 40.0, px);
  EXPECT_EQ(enabled(40110), 1);
  EXPECT_TRUE(window_mode_normal());
  Vanex_Test_Access::shared().MoveMode = 2;
  arrow_drag(50.0, 500.0, 60.0, 600.0);
  EXPECT_EQ(info.n_excl, 100);
  EXPECT_EQ(K::test::last_box().text, "Profile No ramp.xyhas too much number of Excluded Regions");

  // Left of x = 0 the band's edge stops at 0; the redraw is a remake when the sides' regions are ignored.
  info.n_excl = 0;
  view(-20.0f, 90.0f, 0.0f, 1000.0f);
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().ignore_excluded_at_sides = true;
  vanex_plot_pending::Clear_Calls();
  Vanex_Test_Access::shared().MoveMode = 2;
  arrow_drag(-10.0, 500.0, 20.0, 500.0);
  ASSERT_EQ(info.n_excl, 1);
  // The tolerance is far below a pixel because this end does not come from the pointer at -10 but
  // from the stop at 0.
  EXPECT_NEAR(info.excl_min(1), 0.0, 1e-3);
  EXPECT_NEAR(info.excl_max(1), 20.0, x_pixel());
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_ReMake"), 1);

  // A release that never arrived: the next move without the button ends the band where the button was let go.
  Vanex_Test_Access::shared().MoveMode = 2;
  mouse(K::MouseButDown, K::LeftButton, 30.0, 500.0);
  mouse(K::MouseMove, K::LeftButton, 45.0, 500.0);
  // The pointer is already at 50 here, but the band must end at 45, the last place seen with the
  // button down.
  mouse(K::MouseMove, 0, 50.0, 500.0);
  EXPECT_EQ(W::State().MoveMode, 0);
  ASSERT_EQ(info.n_excl, 2);
  EXPECT_NEAR(info.excl_min(2), 30.0, x_pixel());
  EXPECT_NEAR(info.excl_max(2), 45.0, x_pixel());
  EXPECT_TRUE(window_mode_normal());
}

// Looks for the dialog about once a millisecond and runs act a single time when it is visible.
// After the first look and 5000 more it gives up without a failure, so the caller must be able to
// tell that act never ran.
void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  // The lambda holds its own copy of act, since this function returns before the timer fires.
  // Whatever act itself refers to must live until then.
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = K::test::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

TEST_F(MouseModes, ExcludedRegionOfSeveralProfilesGoesThroughTheInsertDialog) {
  add_ramp(0.0f, "second.xy");
  WC::Plot_ReMake();
  pump();
  Vanex_Test_Access::shared().MoveMode = 2;
  // If the dialog never appears both stay 0, and the checks against 45 and 60 fail.
  float lower = 0, upper = 0;
  // Queued before the drag, because the dialog opens while the drag's events are handled and
  // nothing after arrow_drag could close it in time.
  when_shown(D::Dialog_Add_Region, [&] {
    K::WDialogSelect(D::Dialog_Add_Region);
    K::WDialogGetReal(D::Field_Region_Lower, lower);
    K::WDialogGetReal(D::Field_Region_Upper, upper);
    K::test::click_button(D::Dialog_Add_Region, K::IDCANCEL);
  });
  const double px = x_pixel();
  arrow_drag(60.0, 500.0, 45.0, 500.0);
  EXPECT_NEAR(lower, 45.0, px + 0.01);
  EXPECT_NEAR(upper, 60.0, px + 0.01);
  EXPECT_EQ(P::Info(1).n_excl, 0);
  EXPECT_EQ(P::Info(2).n_excl, 0);
  // Goes through all recorded boxes and not just the last, so a cancel notice followed by another
  // box would still be found.
  for (const auto& b : K::test::boxes()) EXPECT_EQ(b.text.find("Cancelled"), std::string::npos);
}

TEST_F(MouseModes, OffsetShiftsTheSelectedProfilesByTheShownNumbersAfterOk) {
  auto& pat = Vanex_Test_Access::pattern(1);
  auto& info = Vanex_Test_Access::info(1);
  info.n_excl = 1;
  info.excl_min(1) = 20.0f, info.excl_max(1) = 25.0f;
  const double x1 = pat.x(1), y1 = pat.y(1), xmax = pat.xmax, ymin = pat.ymin;
  Vanex_Test_Access::shared().MoveMode = 3;
  // The answer is queued before the drag, as the confirmation box opens during it. In this test 1
  // accepts and 0 cancels.
  K::test::answer_box(1);
  arrow_drag(30.0, 300.0, 40.0, 500.0);
  EXPECT_EQ(W::State().MoveMode, 0);
  const auto& box = K::test::last_box();
  EXPECT_EQ(box.title, "Confirmation");
  EXPECT_EQ(box.default_button, box.buttons.back()) << "Cancel is the default";
  EXPECT_EQ(box.text.find("The following profiles will be shift to"), 0u) << box.text;
  EXPECT_NE(box.text.find("ramp.xy"), std::string::npos);
  double dx = 0, dy = 0;
  numbers_after("the relative position: ", dx, dy);
  EXPECT_NEAR(dx, 10.0, x_pixel());
  EXPECT_NEAR(dy, 200.0, y_pixel());
  // Compared with the numbers shown in the box and not with 10 and 200, since the pointer's pixel
  // decides the exact shift. The tolerances sit just above half of the last decimal shown: 0.0005
  // for the three decimals of x and 0.05 for the one of y.
  EXPECT_NEAR(pat.x(1), x1 + dx, 6e-4);
  EXPECT_NEAR(pat.y(1), y1 + dy, 0.06);
  EXPECT_NEAR(pat.xmax, xmax + dx, 6e-4);
  EXPECT_NEAR(pat.ymin, ymin + dy, 0.06);
  // Excluded regions are ranges in x, so they move by dx with their profile and take nothing from
  // dy.
  EXPECT_NEAR(info.excl_min(1), 20.0 + dx, 6e-4);
  EXPECT_NEAR(info.excl_max(1), 25.0 + dx, 6e-4);

  // Cancel: nothing changes, and the window is redrawn all the same.
  const float now = pat.x(1);
  // Set again before each drag, because every finished or cancelled action puts the mode back to
  // 0.
  Vanex_Test_Access::shared().MoveMode = 3;
  K::test::answer_box(0);
  vanex_plot_pending::Clear_Calls();
  arrow_drag(30.0, 300.0, 50.0, 500.0);
  EXPECT_EQ(pat.x(1), now);
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_Current_Mode"), 1);
  // A drag of no length asks for no shift.
  Vanex_Test_Access::shared().MoveMode = 3;
  K::test::answer_box(1);
  // The box is still shown and accepted here; the shift is zero, so the profile must keep exactly
  // the same value.
  arrow_drag(30.0, 300.0, 30.0, 300.0);
  EXPECT_NE(K::test::last_box().text.find("the relative position: 0.000 , 0.0"), std::string::npos)
      << K::test::last_box().text;
  EXPECT_EQ(pat.x(1), now);
  EXPECT_TRUE(window_mode_normal());
}

// The factor is the end of the arrow over its reference: picked at 10 and dragged to 30 gives 30 /
// 10 = 3.
TEST_F(MouseModes, ScalingXAboutZeroAfterAReferenceClick) {
  auto& pat = Vanex_Test_Access::pattern(1);
  auto& info = Vanex_Test_Access::info(1);
  info.n_excl = 1;
  info.excl_min(1) = 20.0f, info.excl_max(1) = 25.0f;
  const float x1 = pat.x(1), x9 = pat.x(9), y1 = pat.y(1);
  Vanex_Test_Access::shared().MoveMode = 5;
  mouse(K::MouseMove, 0, 10.0, 500.0);
  EXPECT_EQ(field1(), "Select pivot reference point to scaling X.");
  // A reference press and release more than 0.02 apart across the axis: refused, tried again.
  mouse(K::MouseButDown, K::LeftButton, 10.0, 500.0);
  mouse(K::MouseButUp, K::LeftButton, 10.0, 540.0);
  EXPECT_EQ(K::test::last_box().text, "Error selecting X ref. Try again!");
  EXPECT_EQ(W::State().MoveMode, 5);
  click(10.0, 500.0);
  EXPECT_EQ(field1(), "Select multiply factor to scaling X.");
  K::test::answer_box(1);
  arrow_drag(10.0, 500.0, 30.0, 500.0);
  EXPECT_EQ(W::State().MoveMode, 0);
  EXPECT_EQ(field1(), " ");
  const std::string& text = K::test::last_box().text;
  EXPECT_EQ(text.find("The following profiles will be scaling at X according"), 0u) << text;
  const size_t at = text.find("to following equation: X' = ");
  ASSERT_NE(at, std::string::npos) << text;
  // 28 is the length of the marker searched for above, so the number starts right there; stod
  // stops at the first character that is not part of it.
  const double f = std::stod(text.substr(at + 28));
  // An error e in the reference at 10 changes the factor to 30 / (10 + e), about 3 - 3e / 10,
  // hence the tolerance of one pixel times 3 / 10.
  EXPECT_NEAR(f, 3.0, 3.0 * x_pixel() / 10.0);
  // The factor of the box's four decimals; the profile took the exact one.
  EXPECT_NEAR(pat.x(1), static_cast<double>(x1) * f, 1e-3 * static_cast<double>(x1));
  EXPECT_NEAR(pat.x(9), static_cast<double>(x9) * f, 1e-3 * static_cast<double>(x9));
  // The ratio of two points survives a scaling about 0 but not about another place: by 3 about 0,
  // 1 and 2 become 3 and 6 and keep the ratio 2; about 1 they would become 1 and 4.
  EXPECT_FLOAT_EQ(pat.x(9) / pat.x(1), x9 / x1) << "about 0";
  EXPECT_EQ(pat.y(1), y1);
  EXPECT_NEAR(info.excl_min(1), 20.0 * f, 2e-3 * 20.0);
  EXPECT_NEAR(info.excl_max(1), 25.0 * f, 2e-3 * 25.0);
  EXPECT_NE(text.find("X0.0000"), std::string::npos) << text;
}

TEST_F(MouseModes, ScalingYLeavesTheExcludedRegions) {
  auto& pat = Vanex_Test_Access::pattern(1);
  auto& info = Vanex_Test_Access::info(1);
  info.n_excl = 1;
  info.excl_min(1) = 20.0f, info.excl_max(1) = 25.0f;
  // x5 and y5 hold point 500, not point 5.
  const float x5 = pat.x(500), y5 = pat.y(500), ymax = pat.ymax;
  Vanex_Test_Access::shared().MoveMode = 4;
  mouse(K::MouseMove, 0, 50.0, 200.0);
  EXPECT_EQ(field1(), "Select pivot reference point to scaling Y.");
  click(50.0, 200.0);
  K::test::answer_box(1);
  arrow_drag(50.0, 200.0, 50.0, 600.0);
  const std::string& text = K::test::last_box().text;
  const size_t at = text.find("to following equation: Y' = ");
  ASSERT_NE(at, std::string::npos) << text;
  const double f = std::stod(text.substr(at + 28));
  // Reference at 200 and arrow end at 600 give 600 / 200 = 3.
  EXPECT_NEAR(f, 3.0, 3.0 * y_pixel() / 200.0);
  EXPECT_NEAR(pat.y(500), static_cast<double>(y5) * f, 1e-3 * static_cast<double>(y5));
  EXPECT_NEAR(pat.ymax, static_cast<double>(ymax) * f, 1e-3 * static_cast<double>(ymax));
  EXPECT_EQ(pat.x(500), x5);
  // The regions are ranges in x, so scaling y must leave them exactly as they were, and no
  // tolerance is given.
  EXPECT_EQ(info.excl_min(1), 20.0f);
  EXPECT_EQ(info.excl_max(1), 25.0f);
}

TEST_F(MouseModes, ScalingReferenceBelowZeroStopsAtZeroAndAReferenceAtZeroIsRefused) {
  // Zero lies inside this view, so an arrow can start at a negative reference and be pulled across
  // it.
  view(-50.0f, 50.0f, 0.0f, 1000.0f);
  Vanex_Test_Access::shared().MoveMode = 5;
  click(-20.0, 500.0);
  ASSERT_EQ(field1(), "Select multiply factor to scaling X.");
  mouse(K::MouseMove, 0, -20.0, 500.0);
  mouse(K::MouseButDown, K::LeftButton, -20.0, 500.0);
  // Counted after the press, so that the search below sees just what the move to 20 draws.
  const size_t from = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseMove, K::LeftButton, 20.0, 500.0);
  EXPECT_EQ(field1(), "Warning, X final value can't be upper that X ref selected.");
  // The arrow's shaft, drawn last but for its head, ends at x = 0.
  const auto& prims = K::test::primitives(K::TargetWindow, 0);
  ASSERT_GE(prims.size(), from + 3);
  int zx = 0, zy = 0;
  pixel_of(0.0, 500.0, zx, zy);
  bool at_zero = false;
  for (size_t i = from; i < prims.size(); ++i)
    at_zero = at_zero || (prims[i].kind == "line" && prims[i].width == 2 && std::abs(prims[i].points[2] - zx) <= 1.0);
  EXPECT_TRUE(at_zero);
  K::test::answer_box(0);
  mouse(K::MouseButUp, K::LeftButton, 20.0, 500.0);
  EXPECT_EQ(W::State().MoveMode, 0);

  // The reference exactly at 0: refused like a bad reference click, nothing scaled.
  const float x1 = P::Pattern(1).x(1);
  Vanex_Test_Access::shared().MoveMode = 5;
  K::Win_Message m;
  // The message is injected directly because mouse() places the pointer on a pixel, which may miss
  // 0. Half of the width of a view from -50 to 50 is exactly 0, a reference by which no factor can
  // be divided.
  m.gx = 0.5f;
  m.gy = 0.5f;
  K::test::inject(K::MouseMove, m);
  pump();
  m.value1 = K::LeftButton;
  K::test::inject(K::MouseButDown, m);
  pump();
  K::test::inject(K::MouseButUp, m);
  pump();
  EXPECT_EQ(K::test::last_box().text, "Error selecting X ref. Try again!");
  EXPECT_EQ(W::State().MoveMode, 5);
  EXPECT_EQ(P::Pattern(1).x(1), x1);
  // The refused reference leaves mode 5 running, so a right press is needed to end it and clear
  // the hint.
  mouse(K::MouseButDown, K::RightButton, 10.0, 500.0);
  EXPECT_EQ(W::State().MoveMode, 0);
  EXPECT_EQ(field1(), " ");
}

// The handlers' guards of plot modes the dispatcher never routes to them: each stops the program with its fault text.
TEST(VanexWinRootMouseDeathTest, HandlersOutsideTheirPlotModesStopWithTheFaultText) {
  // In this style the child process runs the test again from its start up to the matching
  // EXPECT_EXIT, so the window and the plot mode are set up there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    void (*handler)();
    const char* mode;
    const char* text;
  } cases[] = {
      {WC::MouseMovement_DragPlot, "graph3d", "Fault /vanex_win_root/MouseMovement_DragPlot/026 operation not permited"},
      {WC::MouseMovement_SelExclReg, "calculation",
       "Fault /vanex_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine"},
      {WC::MouseMovement_OffsetAlign, "graph2dcontour",
       "Fault /vanex_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine"},
      {WC::MouseMovement_ScalingX, "none", "Fault /vanex_win_root/MouseMovement_ScalingX/030"},
      {WC::MouseMovement_ScalingY, "none", "Fault /vanex_win_root/MouseMovement_ScalingY/031"},
      {WC::MouseMovement_graph2dcontour, "single", "Fault : /vanex_graphics/MouseMovement_graph2dcontour/013"},
  };
  open_main_window();
  for (const auto& c : cases) {
    Vanex_Test_Access::shared().Plot_Mode = c.mode;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::MouseMove;
    const auto run = [&c] {
      char name[] = "plotvane-2006";
      char* argv[] = {name, nullptr};
      // std::exit turns the routine's result into the child's exit code. The 3 stands for a
      // handler that came back, as against the 0 expected from a stop with a fault text.
      std::exit(vx::rt::run_main_routine(1, argv, [&c] {
        c.handler();
        return 3;
      }));
    };
    // The text is matched as a regular expression anywhere in the child's error output. The
    // handler runs in the child, so this process goes on to the next case.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), c.text) << c.text;
  }
  Vanex_Test_Access::shared().Plot_Mode = "none";
}

}  // namespace
