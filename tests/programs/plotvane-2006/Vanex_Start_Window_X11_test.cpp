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

#include "vanex_files_test_support.hpp"
#include "vanex_main.hpp"
#include "rt/system.hpp"

namespace {

using namespace vanex_files_test;

bool tool_exists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

QRect on_screen(const QWidget* w) {
  const QWidget* top = w->window();
  return QRect(top->geometry().topLeft() + w->mapTo(top, QPoint(0, 0)), w->size());
}

// The share of pixels under rect of the screenshot that differ from the picture.
double differing(const QImage& screen, const QRect& rect, const QImage& picture) {
  if (screen.isNull() || picture.isNull()) return 1.0;
  const QImage part = screen.copy(rect).convertToFormat(QImage::Format_RGB32);
  const QImage want = picture.convertToFormat(QImage::Format_RGB32);
  if (part.size() != want.size()) return 1.0;
  long bad = 0;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if ((part.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff)) ++bad;
  return static_cast<double>(bad) / (static_cast<double>(part.width()) * part.height());
}

// The screen as the X server holds it, by `import`, once every pending paint is done.
QImage screenshot(const std::string& file) {
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  QApplication::sync();
  if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) != 0) return QImage();
  return QImage(QString::fromStdString(file));
}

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
  ASSERT_EQ(P::nperfiles, 1) << "the file was read in the format chosen";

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
