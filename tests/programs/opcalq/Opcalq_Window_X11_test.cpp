// The space-group calculator's window on a real display: a screenshot taken by a program outside this one shows the
// window where it was opened, with its operator grid and a listing in its output field, as the program painted it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Opcalq_Main.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace T = vx::kit::test;
namespace OM = Opcalq_Main;

namespace {

using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::tool_exists;

using kit_screen::text_pixels;

TEST(OpcalqWindow, AScreenshotShowsTheWindowWithTheGridAndAListing) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("opcalq_x11_" + std::to_string(getpid()));
  fs::create_directories(dir);
  T::reset();
  Opcalq_Session::Session session;
  OM::open_main_window();
  QWidget* main = T::window_widget(0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle().toStdString(), "Opcalq");
  QWidget* output = T::field_widget(OM::Main_Dialog, 1036);
  QWidget* grid = T::field_widget(OM::Main_Dialog, 1034);
  ASSERT_NE(output, nullptr);
  ASSERT_NE(grid, nullptr);

  const QImage before = screenshot((dir / "before.png").string());
  ASSERT_FALSE(before.isNull());
  const QRect out_rect = on_screen(output);
  const QRect grid_rect = on_screen(grid);
  const long empty_output = text_pixels(before, out_rect);

  K::WDialogSelect(OM::Main_Dialog);
  K::WDialogPutString(1008, "P 63/m m c");
  OM::symmetry_tab_dispatch(session, 1009);
  OM::symmetry_tab_dispatch(session, 1002);
  const QImage after = screenshot((dir / "after.png").string());
  ASSERT_FALSE(after.isNull());
  const QRect window_rect = on_screen(main);
  EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(20, 125));
  EXPECT_LT(differing(after, window_rect & after.rect(),
                      main->grab().toImage().copy(QRect(QPoint(0, 0), (window_rect & after.rect()).size()))),
            0.02);
  // The operators replaced the grid's blank rows, and the Wyckoff listing stands in the output field, empty before.
  EXPECT_GT(differing(after, grid_rect, before.copy(grid_rect)), 0.01) << "grid at " << grid_rect.x() << "," << grid_rect.y();
  EXPECT_GT(text_pixels(after, out_rect), empty_output + 500) << "output field at " << out_rect.x() << "," << out_rect.y();
  T::reset();
  fs::remove_all(dir);
}

// A user's session, the program started and driven from outside by pointer and keys: P 63/m m c typed and looked
// up, its Wyckoff positions listed, the close box pressed; the screenshots show the operators and the listing, no
// toolbar button of one colour and no window over a menu bar.
TEST(OpcalqWindow, AUserListsAGroupsWyckoffPositionsAndCloses) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("opcalq_user_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Opcalq$");
  ASSERT_FALSE(id.empty()) << "no window Opcalq";
  const QRect win = kit_screen::placed(id);
  p.click(id, {179, 55});
  p.type(id, "P 63/m m c");
  p.click(id, {263, 55});   // Go!
  p.click(id, {727, 209});  // Wyckoff positions
  const QRect out(win.topLeft() + QPoint(297, 340), QSize(510, 250));
  const QRect grid(win.topLeft() + QPoint(320, 180), QSize(220, 110));
  const std::string file = (dir / "shot.png").string();
  QImage shot;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return text_pixels(shot, out) > 3000 && text_pixels(shot, grid) > 300;
  })) << "no operators or listing: " << file;
  EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
  // The calculator has no Exit: its close box ends it.
  EXPECT_TRUE(p.closed_well(id)) << "the close box did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

// A user who types a symbol that is no group's is told so in a box; the calculator is then left by its Exit button.
TEST(OpcalqWindow, AnUnknownSymbolIsSaidAndExitEndsTheCalculator) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("opcalq_exit_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Opcalq$");
  ASSERT_FALSE(id.empty()) << "no window Opcalq";
  p.click(id, {179, 55});
  p.type(id, "Q 99");
  p.click(id, {263, 55});  // Go!
  const std::string box = p.await_window("^Error Message$", 30);
  ASSERT_FALSE(box.empty()) << "no box for the unknown symbol";
  kit_screen::root_shot((dir / "unknown.png").string());
  p.keys(box, "Return");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20));
  p.click(id, {795, 645});  // Exit
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

// The calculator's window is one form: Escape leaves it, as its close box and its Exit button do.
TEST(OpcalqWindow, EscapeEndsTheCalculator) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("opcalq_escape_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Opcalq$");
  ASSERT_FALSE(id.empty()) << "no window Opcalq";
  p.click(id, {179, 55});
  p.keys(id, "Escape");
  EXPECT_TRUE(p.ends_well()) << "Escape did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
