// The data-reduction editor's window on a real display: a screenshot taken by a program outside this one shows the job's values in the dialog, and New clears them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// A user's session, the program started and driven from outside by keys: File > Open of a hand-written job in the
// file dialog, its values in the dialog, File > Save under a new name, File > Exit; the screenshots show the job, no
// toolbar button of one colour and no window over the menu bar.
TEST(GhkltrimWindowX11, AUserOpensAJobSavesItUnderANewNameAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ghkltrim_user_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/ghkltrim/hand_written_twin.red", dir / "twin.red");
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
  const std::string id = p.await_window("^GUI Hkltrim Program$");
  ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
  const std::string file = (dir / "shot.png").string();
  QImage shot;
  // The window drawn where it stays: on a loaded machine it may be mapped before the kit has placed it.
  QRect win, before;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    before = win;
    win = kit_screen::window_rect(id).value_or(QRect());
    return win == before && text_pixels(shot = kit_screen::root_shot(file), win) > 500;
  }));
  const QRect cell(win.topLeft() + QPoint(130, 110), QSize(500, 16));
  const long empty_cell = text_pixels(shot, cell);
  // The menus' items are reached by the arrows: Open is File's second; Exit its last, reached upwards.
  p.menu(id, "alt+f", "Down Return");
  const std::string chooser = p.await_window("^Open Hkltrim Files$");
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  ASSERT_TRUE(kit_screen::choose(chooser, (dir / "twin.red").string())) << "the file dialog stayed";
  EXPECT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return text_pixels(shot, cell) > empty_cell + 150;
  })) << "the cell of the job is not shown: " << file;
  EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
  p.menu(id, "alt+f", "Down Down Return");
  const std::string saver = p.await_window("^Save Hkltrim Files$");
  ASSERT_FALSE(saver.empty()) << "no save dialog";
  ASSERT_TRUE(kit_screen::choose(saver, (dir / "saved.red").string())) << "the save dialog stayed";
  EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(dir / "saved.red"); })) << "nothing saved";
  // View > Input file: the job in the modal viewer, beside the window and inside the screen, left by Escape and then
  // by its Close button, as no window manager's close box is there; the window answers its menu again.
  const std::vector<QRect> items = kit_screen::menu_bar_items(shot = kit_screen::root_shot(file), win);
  ASSERT_EQ(items.size(), 4u) << "File, Run, View, Help: " << file;
  for (const char* leave : {"Escape", "Close"}) {
    SCOPED_TRACE(leave);
    // View clicked where it shows, its popup awaited, then its second item.
    // A popup has no name: every visible window of the program is counted.
    const auto count = [&p] {
      std::istringstream ids(kit_screen::output_of("xdotool search --all --onlyvisible --pid " +
                                                   std::to_string(p.run.processId()) + " 2>/dev/null"));
      size_t n = 0;
      for (std::string w; ids >> w;) ++n;
      return n;
    };
    const size_t shown_before = count();
    p.click(items[2].center());
    kit_screen::wait_until([&] { return count() > shown_before; }, 10);
    kit_screen::xdo("key --delay 60 Down Down Return");
    const std::string viewer = p.await_window("^Hkltrim Text Editor$", 30);
    ASSERT_FALSE(viewer.empty()) << "no viewer: " << file;
    const QRect shown = kit_screen::placed(viewer);
    EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(shown));
    EXPECT_FALSE(shown.intersects(win)) << "the viewer at " << shown.x() << "," << shown.y() << " covers the window";
    EXPECT_TRUE(kit_screen::wait_until([&] { return text_pixels(shot = kit_screen::root_shot(file), shown) > 500; }))
        << "the job is not shown: " << file;
    EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
    if (std::string(leave) == "Escape") p.keys(viewer, "Escape");
    else p.click(shown.bottomRight() - kit_screen::close_button_offset());
    EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Hkltrim Text Editor$"); }, 20))
        << "the viewer is still open: " << file;
  }
  p.menu(id, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  std::ifstream in(dir / "saved.red");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("3.7640"), std::string::npos) << text;
  EXPECT_NE(text.find("TWIN_end"), std::string::npos) << text;
  if (!HasFailure()) fs::remove_all(dir);
}

// A job given on the command line and saved from the window under a new name keeps, as a user reads the file, its
// own OUTFIL, the comments after its values and every digit of its numbers: the UB matrix, a domain matrix, the
// scale and epsilon.
TEST(GhkltrimWindowX11, ASavedJobKeepsItsOutfilCommentsAndDigits) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ghkltrim_digits_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "fine.red") << "TITLE fine digits\nINPFIL fine.hkl ! from the diffractometer\n"
                                     "OUTFIL fine_results\nCELL 5.12345 6.5 7.25 90 101.125 90 ! at 10 K\n"
                                     "WAVE 0.832456\nHKL_T 1\nSCALE 2.34567\nEPSIL 0.0000123\n"
                                     "TWIN\nTWIN_nam t\nTWIN_typ 1\nTWIN_mat 0.33333 0 0 0 1 0 0 0 -1\n"
                                     "TWIN_ubm 0.0123456 -0.0234567 0.1 0 0.0456789 0 0 0 0.0886\nTWIN_end\n";
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"fine.red"});
  const std::string id = p.await_window("^GUI Hkltrim Program$");
  ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
  p.menu(id, "alt+f", "Down Down Return");
  const std::string saver = p.await_window("^Save Hkltrim Files$");
  ASSERT_FALSE(saver.empty()) << "no save dialog";
  ASSERT_TRUE(kit_screen::choose(saver, (dir / "saved.red").string())) << "the save dialog stayed";
  EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(dir / "saved.red"); })) << "nothing saved";
  p.menu(id, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  std::ifstream in(dir / "saved.red");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* kept : {"INPFIL fine.hkl ! from the diffractometer\n", "OUTFIL fine_results\n", "! at 10 K\n",
                           "    5.123450", "0.832456", "2.34567", "0.0000123", "0.33333", "0.0123456",
                           "-0.0234567", "0.0456789"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  if (!HasFailure()) fs::remove_all(dir);
}

// Started on a job that cannot be read, the editor says so in its box and its window stays for the user's next file.
TEST(GhkltrimWindowX11, AJobThatCannotBeReadAtStartLeavesTheWindow) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ghkltrim_bad_start_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "bad.red") << "TITLE half\nCELL 0 5 5 90 90 90\n";
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"bad.red"});
  const std::string box = p.await_window("^Error Message$", 60);
  ASSERT_FALSE(box.empty()) << "no box for the job";
  p.keys(box, "Return");
  const std::string id = p.await_window("^GUI Hkltrim Program$");
  ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
  EXPECT_FALSE(p.run.waitForFinished(2000)) << "the program ended after the box";
  p.menu(id, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/ghkltrim/hand_written_twin.red", dir / "job.red");
  return dir;
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The title field, clicked where it stands, the end of its text and a word more.
void edit_title(kit_screen::Started_Program& p, const std::string& id) {
  p.click(id, QPoint(540, 52));
  p.keys(id, "End");
  p.type(id, " edited");
}

}  // namespace

// A form edited since it was read asks before the program ends, by Escape, File > Exit or the close box alike:
// Cancel keeps the program and the edit, No ends it with the file as it was, Yes saves first. A form left as it
// was read ends at once.
TEST(GhkltrimWindowX11, AnEditedFormAsksBeforeTheProgramEnds) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* leave;
    const char* answer;  // after a first Cancel
  };
  for (const Case c : {Case{"Escape", "alt+n"}, Case{"Exit", "Return"}, Case{"close box", "alt+n"}}) {
    SCOPED_TRACE(c.leave);
    const fs::path dir = fresh_folder("ghkltrim_leave");
    const std::string original = text_of(dir / "job.red");
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"job.red"});
    const std::string id = p.await_window("^GUI Hkltrim Program$");
    ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
    const auto leave = [&] {
      if (std::string(c.leave) == "Escape") p.keys(id, "Escape");
      else if (std::string(c.leave) == "Exit") p.menu(id, "alt+f", "Up Return");
      else ASSERT_TRUE(kit_screen::close_window(id));
    };
    edit_title(p, id);
    leave();
    std::string box = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(box.empty()) << "the edited form was left without a question";
    ASSERT_TRUE(p.answer(box, "Escape", "^Unsaved Modifications$"));
    EXPECT_TRUE(p.shows("^GUI Hkltrim Program$")) << "Cancel ended the program";
    leave();
    box = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(box.empty()) << "no question after a Cancel";
    ASSERT_TRUE(p.answer(box, c.answer, "^Unsaved Modifications$")) << c.answer << " left the question up";
    if (std::string(c.answer) == "Return") {
      const std::string saver = p.await_window("^Save Hkltrim Files$");
      ASSERT_FALSE(saver.empty()) << "Yes asked for no file";
      EXPECT_TRUE(kit_screen::choose(saver, (dir / "job.red").string())) << "the file dialog stayed";
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    const std::string after = text_of(dir / "job.red");
    if (std::string(c.answer) == "Return") EXPECT_NE(after.find("twinned crystal edited"), std::string::npos) << after;
    else EXPECT_EQ(after, original);
    if (!HasFailure()) fs::remove_all(dir);
  }
  const fs::path dir = fresh_folder("ghkltrim_leave_kept");
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"job.red"});
  const std::string id = p.await_window("^GUI Hkltrim Program$");
  ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
  p.keys(id, "Escape");
  EXPECT_TRUE(p.ends_well()) << "a form as it was read did not end by Escape";
  if (!HasFailure()) fs::remove_all(dir);
}

// File > Open of a job whose cell does not read says so and leaves the job shown as it was, with its commands: Save
// still writes it.
TEST(GhkltrimWindowX11, AFailedOpenLeavesTheJobAndItsCommands) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fresh_folder("ghkltrim_failed_open");
  fs::create_directories(dir / "other");
  std::ofstream(dir / "other" / "bad.red") << "TITLE half\nCELL 0 5 5 90 90 90\n";
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"job.red"});
  const std::string id = p.await_window("^GUI Hkltrim Program$");
  ASSERT_FALSE(id.empty()) << "no window GUI Hkltrim Program";
  p.menu(id, "alt+f", "Down Return");
  const std::string chooser = p.await_window("^Open Hkltrim Files$");
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  EXPECT_TRUE(kit_screen::choose(chooser, (dir / "other" / "bad.red").string())) << "the file dialog stayed";
  const std::string box = p.await_window("^Error Message$", 60);
  ASSERT_FALSE(box.empty()) << "no box for the bad file";
  p.keys(box, "Return");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20));
  p.menu(id, "alt+f", "Down Down Return");
  const std::string saver = p.await_window("^Save Hkltrim Files$", 30);
  ASSERT_FALSE(saver.empty()) << "Save is not there after the failed Open";
  EXPECT_TRUE(kit_screen::choose(saver, (dir / "kept.red").string())) << "the file dialog stayed";
  EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(dir / "kept.red"); })) << "nothing saved";
  p.menu(id, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  const std::string kept = text_of(dir / "kept.red");
  EXPECT_NE(kept.find("Ho2BaNiO5 at 1.5 K"), std::string::npos) << kept;
  EXPECT_NE(kept.find("3.7640"), std::string::npos) << kept;
  if (!HasFailure()) fs::remove_all(dir);
}
