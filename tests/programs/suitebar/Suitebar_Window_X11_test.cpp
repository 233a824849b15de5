// The toolbar on a real display: a screenshot taken by a program outside this one shows the thin window where it
// was opened, 1024 pixels wide, every button of its toolbar inside it, with its status parts holding the folder, code and type of the current file.
#include <gtest/gtest.h>

#include <QImage>
#include <QAction>
#include <QRect>
#include <QToolBar>
#include <QToolButton>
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
  // Every button of the toolbar stands in the window as it opened, none behind an overflow chevron.
  const QList<QToolBar*> bars = top->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  const QToolButton* chevron = bars[0]->findChild<QToolButton*>("qt_toolbar_ext_button");
  EXPECT_TRUE(chevron == nullptr || !chevron->isVisible()) << "the toolbar overflows";
  int buttons = 0;
  for (QAction* a : bars[0]->actions()) {
    if (a->isSeparator()) continue;
    ++buttons;
    const QWidget* b = bars[0]->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible()) << a->toolTip().toStdString();
    EXPECT_TRUE(top->rect().contains(QRect(b->mapTo(top, QPoint(0, 0)), b->size()))) << a->toolTip().toStdString();
  }
  EXPECT_GE(buttons, 25);
  for (int part : {2, 4, 6, 8}) {
    const QRect r = on_screen(K::test::status_part(0, part));
    EXPECT_GT(text_pixels(after, r), text_pixels(before, r) + 20) << "status part " << part;
  }
}

}  // namespace
