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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Kolorgrp_Actions.hpp"
#include "Kolorgrp_Main.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"
#include "core/kolorgrp_test_support.hpp"
#include "programs/common/text_fit_support.hpp"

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

// Groups of long symbols shown in turn on the real display (142.570 I_c4_1/acd and its kind, by BNS number, and a
// sample of the database): the symbol and information fields show their whole text.
TEST(KolorgrpWindow, LongSymbolsAreShownWhole) {
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  kolorgrp_test::Load_Database();
  T::reset();
  Kolorgrp_Actions::Session session;
  KM::open_main_window();
  QWidget* dialog = T::dialog_widget(KM::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  T::settle();
  std::string cut;
  int groups_cut = 0;
  std::vector<std::string> groups = {"142.570", "142.567", "141.558", "228.144", "230.149", "88.86"};
  for (int number = 1300; number <= 1651; number += 50) groups.push_back(std::to_string(number));
  for (const std::string& group : groups) {
    K::WDialogSelect(KM::Main_Dialog);
    K::WDialogPutString(1001, group);
    ASSERT_TRUE(KM::magnetic_group_dialog(session, 1009));
    const std::string now = text_fit::cut_texts(dialog);
    if (now.empty()) continue;
    if (++groups_cut <= 3) cut += "group " + group + ": " + now + "\n";
  }
  EXPECT_EQ(groups_cut, 0) << cut;
  T::reset();
}

// A user's session, the program started and driven from outside by pointer and keys: the group 1651 looked up with
// the listing written to its file, the operators shown, Exit; the screenshots show the listing, no toolbar button
// of one colour and no window over a menu bar.
TEST(KolorgrpWindowX11, AUserShowsAGroupWithItsListingWrittenAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("kolorgrp_user_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::setenv("VARDEX", VX_SHARE_DIR, 1);  // where the program finds its group database
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Kolorgrp$");
  ASSERT_FALSE(id.empty()) << "no window Kolorgrp";
  const QRect win = kit_screen::placed(id);
  p.click(id, {36, 16});  // Write into File
  p.click(id, {231, 42});
  p.type(id, "1651");
  p.click(id, {824, 45});  // Go!
  p.click(id, {367, 87});  // Symbol Operators
  const QRect out(win.topLeft() + QPoint(274, 151), QSize(560, 420));
  const std::string file = (dir / "shot.png").string();
  QImage shot;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return text_pixels(shot, out) > 3000;
  })) << "no listing in the output field: " << file;
  EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
  p.click(id, {101, 551});  // Exit
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  std::ifstream in(dir / "Spintell.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Full List of Symmetry Operators and Symbols of Group: Ia'-3'd'"), std::string::npos);
  if (!HasFailure()) fs::remove_all(dir);
}

// A user types the BNS number the listings show for Pn'ma': the group is taken without a box, and the window shows
// its magnetic point group and its transformation to the standard setting beside the other fields.
TEST(KolorgrpWindowX11, ABnsNumberIsTakenAndThePointGroupAndTransformationShown) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("kolorgrp_bns_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ::setenv("VARDEX", VX_SHARE_DIR, 1);
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Kolorgrp$");
  ASSERT_FALSE(id.empty()) << "no window Kolorgrp";
  const QRect win = kit_screen::placed(id);
  const std::string file = (dir / "shot.png").string();
  const QRect transformation(win.topLeft() + QPoint(130, 204), QSize(76, 18));
  const QRect point_group(win.topLeft() + QPoint(148, 268), QSize(60, 18));
  const QImage before = kit_screen::root_shot(file);
  const long empty = text_pixels(before, transformation) + text_pixels(before, point_group);
  p.click(id, {231, 42});
  p.type(id, "62.448");
  p.click(id, {824, 45});  // Go!
  QImage shot;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return text_pixels(shot, transformation) > 60 && text_pixels(shot, point_group) > 40;
  }, 30)) << "no point group or transformation: " << file << " (empty " << empty << ")";
  EXPECT_FALSE(p.shows("^Error Message$")) << "the number was refused: " << file;
  p.click(id, {101, 551});  // Exit
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
