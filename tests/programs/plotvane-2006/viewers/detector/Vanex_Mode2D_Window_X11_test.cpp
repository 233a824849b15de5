// The detector viewer on a real display: a screenshot taken from outside the program shows the numor panel in the
// left pane and, in the right pane, the map of the run that the pane's picture holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <string>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "kit/kit_screen_support.hpp"
#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"

namespace {

using namespace vanex_mode2d_test;

TEST(Mode2DWindowScreen, TheScreenShowsThePanelAndTheMapOfThePicture) {
  if (!kit_screen::tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  vanex_window_test::open_main_window();
  Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
  IR::Reset_Instrm_Error();
  IR::Reset_Current_Instrm();
  IR::Instrument_Directory = detector_data();
  D::Open_Mode2D_Window();
  choose_instrument("T4");
  folder_lists({{"000101", 101}});
  read_range(101, 101);
  ASSERT_TRUE(D::State().Runs_Loaded);
  D::Toolbar_Command(D::Tool_Contour);
  D::Put_Panel();
  // The viewer's loop serves what the display sent meanwhile, as Mode2D_Main does.
  for (int round = 0; round < 5; ++round) {
    T::settle();
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) break;
      ASSERT_FALSE(D::Mode2D_Message(itype, m));
    }
  }
  vanex_window_test::Scratch s;
  const QImage screen = kit_screen::screenshot(s.path("screen.png"));
  if (const char* keep = std::getenv("VX_MODE2D_SCREENSHOT")) screen.save(keep);
  QWidget* area = T::area_widget(D::State().Window_2D);
  ASSERT_NE(area, nullptr);
  const QImage picture = T::picture(K::TargetWindow, D::State().Window_2D);
  const QRect rect = kit_screen::on_screen(area);
  ASSERT_EQ(rect.size(), picture.size());
  EXPECT_LT(kit_screen::differing(screen, rect, picture), 0.01);
  // The map's colours fill a good part of the pane, whose own grey and white have none.
  auto coloured = [](QRgb p) { return std::abs(qRed(p) - qBlue(p)) > 30 || std::abs(qGreen(p) - qBlue(p)) > 30; };
  EXPECT_GT(kit_screen::dark_pixels(screen, rect, coloured), rect.width() * rect.height() / 5);
  const QRect panel = kit_screen::on_screen(T::dialog_widget(D::Dialog_Numor_Panel));
  ASSERT_GT(panel.width(), 100);
  EXPECT_LT(panel.right(), rect.left() + 2) << "the panel is the left pane";
  K::WindowCloseChild(D::State().Viewer_Window);
  Vanex_Test_Access::values<D::Mode2D_Record>().Viewer_Window = -1;
}

}  // namespace
