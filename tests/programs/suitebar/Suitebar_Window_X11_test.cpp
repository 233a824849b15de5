// The toolbar on a real display: a screenshot taken by a program outside this one shows the thin window where it
// was opened, 1024 pixels wide, with its status parts holding the folder, code and type of the current file.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "kit/kit_screen_support.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

namespace {

using namespace suitebar_test;
using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::text_pixels;
using kit_screen::tool_exists;

TEST(SuitebarWindowX11, AScreenshotShowsTheToolbarWithTheCurrentFile) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("x11");
  SW::open_main_window();
  QWidget* main = K::test::window_widget(0);
  ASSERT_NE(main, nullptr);
  K::WindowOutStatusBar(8, "");
  const QImage before = screenshot(s.root("before.png"));
  SS::session().job.working_folder = s.job();
  SS::session().job.code = "abc";
  SS::session().job.type = "pcr";
  SW::show_job_status();
  K::WindowOutStatusBar(8, "31/12/2026");
  const QImage after = screenshot(s.root("after.png"));
  ASSERT_FALSE(after.isNull());
  QWidget* top = main->window();
  EXPECT_EQ(top->frameGeometry().topLeft(), QPoint(10, 10));
  EXPECT_EQ(top->width(), 1024);
  // Only the bars: the window is far lower than it is wide.
  EXPECT_LT(top->height(), 200);
  const QRect window_rect = on_screen(top) & after.rect();
  EXPECT_LT(differing(after, window_rect, top->grab().toImage().copy(QRect(QPoint(0, 0), window_rect.size()))), 0.02);
  for (int part : {2, 4, 6, 8}) {
    const QRect r = on_screen(K::test::status_part(0, part));
    EXPECT_GT(text_pixels(after, r), text_pixels(before, r) + 20) << "status part " << part;
  }
}

}  // namespace
