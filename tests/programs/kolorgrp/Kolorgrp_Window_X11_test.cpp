// The magnetic calculator's window on a real display: a screenshot taken by a program outside this one shows the
// window where it was opened, with the listing of a group in its output field, as the program painted it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Kolorgrp_Actions.hpp"
#include "Kolorgrp_Main.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"
#include "core/kolorgrp_test_support.hpp"

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace T = vx::kit::test;
namespace KM = Kolorgrp_Main;

namespace {

using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::tool_exists;

using kit_screen::text_pixels;

QWidget* Field_Widget(int dialog, int field) {
  QWidget* d = T::dialog_widget(dialog);
  if (!d) return nullptr;
  for (QWidget* w : d->findChildren<QWidget*>())
    if (w->property("vx_field").toInt() == field) return w;
  return nullptr;
}

TEST(KolorgrpWindow, AScreenshotShowsTheWindowWithTheListingOfAGroup) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  kolorgrp_test::Load_Database();
  const fs::path dir = fs::temp_directory_path() / ("kolorgrp_x11_" + std::to_string(getpid()));
  fs::create_directories(dir);
  T::reset();
  Kolorgrp_Actions::Session session;
  KM::open_main_window();
  QWidget* main = T::window_widget(0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle().toStdString(), "Kolorgrp");
  QWidget* output = Field_Widget(KM::Main_Dialog, 1036);
  ASSERT_NE(output, nullptr);

  const QImage before = screenshot((dir / "before.png").string());
  ASSERT_FALSE(before.isNull());
  const QRect out_rect = on_screen(output);
  const long empty = text_pixels(before, out_rect);

  K::WDialogSelect(KM::Main_Dialog);
  K::WDialogPutString(1001, "1651");
  ASSERT_TRUE(KM::magnetic_group_dialog(session, 1009));
  ASSERT_TRUE(KM::magnetic_group_dialog(session, 1006));
  const QImage after = screenshot((dir / "after.png").string());
  ASSERT_FALSE(after.isNull());
  const QRect window_rect = on_screen(main);
  // The window stands where it was opened (its frame's corner at 20,125) and the screen shows what it painted.
  EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(20, 125));
  EXPECT_LT(differing(after, window_rect & after.rect(), main->grab().toImage().copy(
                                                            QRect(QPoint(0, 0), (window_rect & after.rect()).size()))),
            0.02);
  // The operator listing's text is drawn in the output field, which was empty before.
  EXPECT_GT(text_pixels(after, out_rect), empty + 500) << "output field at " << out_rect.x() << "," << out_rect.y();
  T::reset();
  fs::remove_all(dir);
}

}  // namespace
