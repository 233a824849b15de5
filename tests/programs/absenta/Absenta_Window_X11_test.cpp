// The absences program's window on a real display: a screenshot taken by a program outside this one shows the dialog
// where it was opened, and after Run the "Info Window" with the search's listing, as the program painted them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Absenta_Dialog.hpp"
#include "core/Absenta_Input.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"

namespace fs = std::filesystem;
namespace K = vx::kit;
namespace T = vx::kit::test;
namespace AD = Absenta_Dialog;
namespace GM = ORVL_GUI_Messages;

namespace {

using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::text_pixels;
using kit_screen::tool_exists;

TEST(AbsentaWindow, AScreenshotShowsTheDialogAndAfterRunTheListing) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("absenta_x11_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/absenta/pnma_shelx.hkl", "pnma_shelx.hkl");
  T::reset();
  AD::Session session;
  Absenta_Input::set_defaults(session.settings);
  AD::open_main_window(session);
  QWidget* main = T::window_widget(0);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle().toStdString(), "Absenta Program");
  const QImage before = screenshot((dir / "before.png").string());
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(20, 125));
  // The labels and defaults of the dialog are painted.
  EXPECT_GT(text_pixels(before, on_screen(main) & before.rect()), 2000);

  K::WDialogSelect(AD::Main_Dialog);
  K::WDialogPutString(1020, "7.62 5.44 9.31 90 90 90");
  K::WDialogPutString(1002, "pnma_shelx.hkl");
  K::WDialogPutOption(AD::System_List, 2);
  EXPECT_EQ(AD::handle_message(session, K::PushButton, 1028, 1028), AD::Turn::Go_On);
  ASSERT_TRUE(GM::Info_Window_Open);
  QWidget* info = T::window_widget(GM::Info_Window_Handle);
  ASSERT_NE(info, nullptr);
  const QImage after = screenshot((dir / "after.png").string());
  ASSERT_FALSE(after.isNull());
  const QRect info_rect = on_screen(info) & after.rect();
  // Its light page holds the listing's text (the screen under it was the server's dark background before).
  const long text = text_pixels(after, info_rect);
  EXPECT_GT(text, 3000) << "Info Window at " << info_rect.x() << "," << info_rect.y();
  EXPECT_LT(text, static_cast<long>(info_rect.width()) * info_rect.height() / 4);
  GM::Close_Info_Window();
  T::reset();
  fs::current_path(old);
  fs::remove_all(dir);
}

// A user's session, the program started and driven from outside by pointer and keys: the cell typed, the reflection
// file chosen with Browse..., the orthorhombic system picked, Run; the "Info Window" shows the possible groups beside
// the dialog, clear of its buttons, and their file is written; Exit.
TEST(AbsentaWindow, AUserFindsTheGroupsOfAReflectionFileAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("absenta_user_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/absenta/pnma_shelx.hkl", dir / "pnma_shelx.hkl");
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Absenta Program$");
  ASSERT_FALSE(id.empty()) << "no window Absenta Program";
  const QRect win = kit_screen::placed(id);
  p.click(id, {346, 62});
  p.type(id, "7.62 5.44 9.31 90 90 90");
  p.click(id, {703, 147});  // Browse...
  const std::string chooser = p.await_window("^Load Reflections File$");
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  EXPECT_TRUE(kit_screen::choose(chooser, (dir / "pnma_shelx.hkl").string())) << "the file dialog stayed";
  // The chosen file's path stands in the dialog's File field once the file dialog is gone.
  const QRect file_field(win.topLeft() + QPoint(64, 138), QSize(580, 16));
  ASSERT_TRUE(kit_screen::wait_until([&] {
    return text_pixels(kit_screen::root_shot((dir / "chooser.png").string()), file_field) > 150;
  })) << "no file in the File field: " << (dir / "chooser.png").string();
  p.click(id, {246, 88});  // the crystal system's list: Monoclinic, then Orthorhombic
  kit_screen::xdo("key --delay 200 Down Return");
  p.click(id, {511, 350});  // Run
  const std::string info = p.await_window("^Info Window$");
  ASSERT_FALSE(info.empty()) << "no Info Window";
  const std::string file = (dir / "shot.png").string();
  QImage shot;
  QRect listing;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    listing = kit_screen::window_rect(info).value_or(QRect());
    shot = kit_screen::root_shot(file);
    return text_pixels(shot, listing) > 3000;
  })) << "no listing in the Info Window: " << file;
  EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win, false), "") << file;
  EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(dir / "pnma_shelx.spg"); })) << "the groups' file";
  // The Info Window stands inside the screen and clear of the dialog down to its Run, Exit and Help.
  EXPECT_TRUE(shot.rect().contains(listing)) << "Info Window at " << listing.x() << "," << listing.y();
  EXPECT_FALSE(listing.intersects(QRect(win.topLeft(), QSize(win.width(), 370))))
      << "the Info Window at " << listing.x() << "," << listing.y() << " covers the dialog: " << file;
  // Exit, now in sight, ends the program.
  p.click(id, {605, 350});
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

// A user's mistakes and the help, met from outside: a file with too few good reflections is said in a box and the
// window stays with what was typed; a monoclinic CIF chosen with Browse... runs as it was filled in; Help says that
// its page is not there; Exit still ends the program.
TEST(AbsentaWindow, AFailedRunLeavesTheWindowAndABrowsedCifRuns) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("absenta_mistakes_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/absenta/c2c_loop.cif", dir / "c2c_loop.cif");
  std::ofstream(dir / "few.hkl") << "   1   0   0 1000.00   10.00\n   0   1   0 1000.00   10.00\n"
                                    "   0   0   2 1000.00   10.00\n   0   0   0    0.00    0.00\n";
  // No suite folder: the help page cannot be there.
  unsetenv("VARDEX");
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^Absenta Program$");
  ASSERT_FALSE(id.empty()) << "no window Absenta Program";
  p.click(id, {166, 36});  // CodeFile:
  p.type(id, "few");
  p.click(id, {346, 62});  // Cell Parameters:
  p.type(id, "5 6 7 90 90 90");
  p.click(id, {300, 146});  // File:
  p.type(id, "few.hkl");
  p.click(id, {511, 350});  // Run
  std::string box = p.await_window("^Error Message$", 30);
  ASSERT_FALSE(box.empty()) << "no box for too few good reflections";
  p.keys(box, "Return");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20));
  EXPECT_FALSE(p.run.waitForFinished(2000)) << "the program ended after the box";
  ASSERT_TRUE(p.shows("^Absenta Program$"));
  p.click(id, {703, 147});  // Browse...
  const std::string chooser = p.await_window("^Load Reflections File$");
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  EXPECT_TRUE(kit_screen::choose(chooser, (dir / "c2c_loop.cif").string())) << "the file dialog stayed";
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Load Reflections File$"); }, 20));
  p.click(id, {511, 350});  // Run
  const auto listing_names = [&](const std::string& what) {
    std::ifstream in(dir / "few.spg");
    for (std::string line; std::getline(in, line);)
      if (line.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(p.await_window("^Info Window$", 30).empty()) << "the browsed cell was not taken";
  EXPECT_FALSE(p.shows("^Error Message$")) << "a box after Run of the browsed CIF";
  EXPECT_TRUE(kit_screen::wait_until([&] { return listing_names("c2c_loop.cif"); }, 20)) << "no listing of the CIF";
  p.click(id, {703, 350});  // Help
  box = p.await_window("^Error Message$", 30);
  EXPECT_FALSE(box.empty()) << "Help said nothing";
  if (!box.empty()) p.keys(box, "Return");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20));
  p.click(id, {605, 350});  // Exit
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

// Started on a job file that is not there, the program says so in its box and then opens its dialog.
TEST(AbsentaWindow, AMissingJobFileIsSaidAndTheDialogOpens) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::temp_directory_path() / ("absenta_no_job_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"missing"});
  const std::string box = p.await_window("^Error Message$", 60);
  ASSERT_FALSE(box.empty()) << "no box for the missing job file";
  p.keys(box, "Return");
  const std::string id = p.await_window("^Absenta Program$", 30);
  ASSERT_FALSE(id.empty()) << "no dialog after the box";
  p.click(id, {605, 350});  // Exit
  EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
