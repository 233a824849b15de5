// The generic-graphs window on a real display: a screenshot taken from outside the program shows the graph that
// the window's picture holds, at the window's drawing area.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "kit/kit_screen_support.hpp"
#include "programs/plotvane-2006/viewers/generic/vanex_generic_test_support.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"

namespace {

using namespace vanex_generic_test;

TEST(GenericWindowScreen, TheScreenShowsTheGraphOfThePicture) {
  if (!kit_screen::tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  fresh();
  vanex_window_test::open_main_window();
  G::Open_Generic_Window();
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = {fixture("example.gdf")};
  K::test::answer(a);
  int result = 9;
  G::Generic_Graph_Command(G::Cmd_Open, result);
  ASSERT_EQ(result, 0);
  // The window's loop serves what the display sent meanwhile (its resize once laid out), as Generic_Graphs_Main does.
  for (int round = 0; round < 5; ++round) {
    K::test::settle();
    for (;;) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) break;
      G::Generic_Message(itype, m);
    }
  }
  Scratch s;
  const QImage screen = kit_screen::screenshot(s.path("screen.png"));
  if (const char* keep = std::getenv("VX_GENERIC_SCREENSHOT")) screen.save(keep);
  QWidget* area = K::test::area_widget(G::Generic_Window());
  ASSERT_NE(area, nullptr);
  const QImage picture = K::test::picture(K::TargetWindow, G::Generic_Window());
  const QRect rect = kit_screen::on_screen(area);
  ASSERT_EQ(rect.size(), picture.size());
  EXPECT_LT(kit_screen::differing(screen, rect, picture), 0.01);
  // The frame's lower edge at 0.15 of the area's height from its bottom: a black row across the middle.
  const int frame_row = rect.top() + static_cast<int>(0.85 * rect.height());
  EXPECT_GT(kit_screen::dark_pixels(screen, QRect(rect.left() + rect.width() / 3, frame_row - 2, rect.width() / 3, 5),
                                    [](QRgb p) { return qGray(p) < 60; }),
            rect.width() / 3 - 4);
  // The title's letters stand above the plot frame, in the upper tenth of the area.
  EXPECT_GT(kit_screen::dark_pixels(screen, QRect(rect.left() + rect.width() / 4, rect.top(), rect.width() / 2,
                                                  rect.height() / 8),
                                    [](QRgb p) { return qGray(p) < 200; }),
            20);
  K::WindowCloseChild(G::Generic_Window());
  Vanex_Test_Access::values<G::Generic_Window_Record>().handle = 0;
}

}  // namespace
