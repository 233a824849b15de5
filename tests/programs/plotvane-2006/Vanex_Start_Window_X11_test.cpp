// The main window on a real display during and after the start-up's loading of a data file: screenshots of the
// screen taken by a program outside this one show the format dialog over the window, then the window alone, as
// the program painted them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "vanex_files_test_support.hpp"
#include "vanex_main.hpp"
#include "rt/system.hpp"

namespace {

using namespace vanex_files_test;
using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::tool_exists;

TEST(VanexStartWindow, ScreenshotsDuringAndAfterLoadingAFile) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s;
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", s.dir.c_str(), 1);
  s.copy("synth.xy", "scan.dat");
  fresh_files();
  K::test::answer_box(1);  // no preferences file yet

  QImage during, dialog_picture, after, window_picture;
  QRect dialog_rect, window_rect;
  bool answered = false;
  when_shown(D::Dialog_Data_Format, [&]() {
    QWidget* d = K::test::dialog_widget(D::Dialog_Data_Format);
    during = screenshot(s.path("during.png"));
    dialog_rect = on_screen(d);
    dialog_picture = d->grab().toImage();
    K::test::click_button(D::Dialog_Data_Format, D::Format_Field(9));
    K::test::click_button(D::Dialog_Data_Format, K::IDOK);
    answered = true;
  });
  vx::rt::set_command_arguments(std::vector<std::string>{"plotvane-2006", s.path("scan.dat")});
  ASSERT_TRUE(vanex_main::Start_Up());
  ASSERT_TRUE(answered);
  ASSERT_EQ(P::Store().nperfiles, 1) << "the file was read in the format chosen";

  QWidget* main = K::test::window_widget(0);
  ASSERT_NE(main, nullptr);
  after = screenshot(s.path("after.png"));
  window_rect = on_screen(main);
  window_picture = main->grab().toImage();

  ASSERT_FALSE(during.isNull());
  ASSERT_FALSE(after.isNull());
  EXPECT_EQ(main->windowTitle().toStdString(), "Plotvane-2006 Version: 0.50-2012");
  // The dialog was on the screen while the file was being opened, as it painted itself; afterwards it is gone and
  // the window shows what it painted.
  EXPECT_LT(differing(during, dialog_rect, dialog_picture), 0.02);
  EXPECT_LT(differing(after, window_rect, window_picture), 0.02);
  EXPECT_GT(differing(after, dialog_rect & window_rect, dialog_picture.copy(QRect(QPoint(0, 0), (dialog_rect & window_rect).size()))), 0.2)
      << "the dialog is no longer shown";
  vx::rt::set_command_arguments(std::vector<std::string>{"plotvane-2006"});
  ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
