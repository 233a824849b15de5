// The data-reduction editor's window on a real display: a screenshot taken by a program outside this one shows the job's values in the dialog, and New clears them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Ghkltrim_Window.hpp"
#include "ghkltrim_test_support.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace {

namespace GW = Ghkltrim_Window;
namespace K = vx::kit;
namespace T = vx::kit::test;
using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::text_pixels;
using kit_screen::tool_exists;

TEST(GhkltrimWindowX11, AScreenshotShowsTheJobInTheDialogAndNewClearsIt) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  ghkltrim_test::Folder here;
  ghkltrim_test::write_file("shown.red",
                            "TITLE Shown on the screen\nCELL 5.1 6.2 7.3 90 95 90\nKVEC 0.5 0 0.5\n"
                            "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  T::reset();
  vx::rt::set_command_arguments({"ghkltrim", "shown.red"});
  GW::Session session;
  ASSERT_TRUE(GW::start_program(session));
  QWidget* main = T::window_widget(0);
  ASSERT_NE(main, nullptr);
  T::settle();
  const QImage job = screenshot((here.path() / "job.png").string());
  ASSERT_FALSE(job.isNull());
  const QRect window_rect = on_screen(main) & job.rect();
  // The screen shows what the window painted.
  EXPECT_LT(differing(job, window_rect, main->grab().toImage().copy(QRect(QPoint(0, 0), window_rect.size()))), 0.02);
  const QRect cell = on_screen(T::field_widget(GW::Main_Dialog, GW::Field_Cell));
  const QRect kvec = on_screen(T::field_widget(GW::Main_Dialog, GW::Field_Kvec));
  const long cell_text = text_pixels(job, cell);
  const long kvec_text = text_pixels(job, kvec);

  T::trigger_menu(GW::Cmd_New);
  int itype = 0;
  K::Win_Message m;
  for (K::WMessagePeek(itype, m); itype != 0; K::WMessagePeek(itype, m)) GW::handle_message(session, itype, m);
  T::settle();
  const QImage cleared = screenshot((here.path() / "new.png").string());
  ASSERT_FALSE(cleared.isNull());
  EXPECT_GT(cell_text, text_pixels(cleared, cell) + 200) << "cell field at " << cell.x() << "," << cell.y();
  EXPECT_GT(kvec_text, text_pixels(cleared, kvec) + 100) << "K-vector field at " << kvec.x() << "," << kvec.y();
  T::reset();
}

}  // namespace
