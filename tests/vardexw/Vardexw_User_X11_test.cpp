// The window program as a user meets it on a real display, started and driven from outside (xdotool): Load chooses
// a job in the file dialog and runs it, the plot window stands beside the main window with its picture and axis
// label whole, the job's files are written, and Exit ends the program with status 0 and the folder remembered; its
// file dialog stands over the main window whose Load asked, not over the plot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
using kit_screen::tool_exists;

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "" when the dialog stands centred on the main window (within a tenth of its size: the toolkit leaves room for a
// title bar a window manager would add), else where each stands.
std::string off_centre(const QRect& dialog, const QRect& main) {
  const QPoint off = dialog.center() - main.center();
  if (std::abs(off.x()) <= main.width() / 10 && std::abs(off.y()) <= main.height() / 10) return "";
  std::ostringstream o;
  o << "the dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height()
    << " is not centred on the main window at " << main.x() << "," << main.y() << " " << main.width() << "x"
    << main.height();
  return o.str();
}

TEST(VardexwUserX11, LoadRunsAJobPlottedBesideTheWindowAndExitEndsTheProgram) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_vardexw_user_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "job");
  for (const char* f : {"nacl_n.pcr", "nacl_n.dat"})
    fs::copy_file(fs::path(VX_SHARE_DIR) / ".." / "examples" / f, dir / "job" / f);
  const std::string file = (dir / "shot.png").string();
  {
    // The window takes its share of the screen as a user's first start gives it (no dimension file).
    kit_screen::Started_Program p(VX_PROGRAM_PATH, dir.string());
    const std::string id = p.await_window("^Vardex Program$");
    ASSERT_FALSE(id.empty()) << "no main window";
    const QRect win = kit_screen::placed(id);
    QImage shot;
    std::vector<QRect> items;
    ASSERT_TRUE(kit_screen::wait_until([&] {
      items = kit_screen::menu_bar_items(shot = kit_screen::root_shot(file), win);
      return items.size() >= 4;
    })) << "no menu bar (Load, Edit PCR, Mode, Run once a job is chosen, Exit): " << file;
    p.click(items.front().center());  // Load
    const std::string chooser = p.await_window("^Select input PCR file$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "job" / "nacl_n.pcr").string())) << "the file dialog stayed";

    // The job's end in the listing's file, its last cycle plotted beside the window.
    std::string plot;
    std::optional<QRect> where;
    EXPECT_TRUE(kit_screen::wait_until([&] {
      plot = kit_screen::window_id("Vardex Plot");
      where = plot.empty() ? std::nullopt : kit_screen::window_rect(plot);
      shot = kit_screen::root_shot(file);
      return where && text_of(dir / "job" / "nacl_n.out").find("Run finished at:") != std::string::npos &&
             kit_screen::drawn_share(shot, *where) > 0.05;
    }, 120)) << "no job plotted: " << file;
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
    EXPECT_FALSE(where->intersects(win)) << "the plot window covers the main window: " << file;
    EXPECT_TRUE(shot.rect().contains(*where)) << "the plot window leaves the screen: " << file;
    // The upright intensity label left of the numbers: text in the window's left margin, clear of its edge.
    const QRect margin(where->left() + 1, where->top() + where->height() / 4, where->width() / 24, where->height() / 2);
    EXPECT_GT(kit_screen::text_pixels(shot, margin), 40) << "no axis label in the plot's margin: " << file;
    for (const char* f : {"nacl_n.out", "nacl_n.prf", "nacl_n.sum"}) EXPECT_TRUE(fs::exists(dir / "job" / f)) << f;

    // Load again with the plot shown: its file dialog stands centred on the main window, and Cancel leaves all.
    p.click(items.front().center());
    const std::string again = p.await_window("^Select input PCR file$");
    ASSERT_FALSE(again.empty()) << "no file dialog";
    EXPECT_EQ(off_centre(*kit_screen::window_rect(again), *kit_screen::window_rect(id)), "");
    p.keys(again, "Escape");
    EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Select input PCR file$"); }, 20));
    EXPECT_TRUE(p.shows("Vardex Plot")) << "Cancel took the plot away";

    p.click(items.back().center());  // Exit
    EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  }
  // The folder of the job is remembered for the next start.
  EXPECT_EQ(text_of(dir / ".vardex_dir").substr(0, (dir / "job").string().size()), (dir / "job").string());
  if (!HasFailure()) fs::remove_all(dir);
}

// The plot window stands beside the main window from the start, and Load asks over the window whose menu it is:
// before any job, after a click into the plot, and with the main window moved, its file dialog stands centred on
// the main window, never over the plot.
TEST(VardexwUserX11, EveryLoadAsksOverTheMainWindowNotOverThePlot) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_vardexw_load_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "shot.png").string();
  {
    kit_screen::Started_Program p(VX_PROGRAM_PATH, dir.string());
    const std::string id = p.await_window("^Vardex Program$");
    ASSERT_FALSE(id.empty()) << "no main window";
    const std::string plot = p.await_window("^Vardex Plot$");
    ASSERT_FALSE(plot.empty()) << "no plot window";
    QRect win = kit_screen::placed(id);
    std::vector<QRect> items;
    ASSERT_TRUE(kit_screen::wait_until([&] {
      items = kit_screen::menu_bar_items(kit_screen::root_shot(file), win);
      return items.size() >= 4;
    })) << "no menu bar: " << file;
    const QPoint load = items.front().center() - win.topLeft(), exit = items.back().center() - win.topLeft();
    // Load from the main window's menu, its dialog looked at and cancelled.
    const auto load_centred = [&](const char* when) {
      p.click(id, load);
      const std::string asked = p.await_window("^Select input PCR file$");
      ASSERT_FALSE(asked.empty()) << "no file dialog " << when;
      const std::optional<QRect> at = kit_screen::window_rect(asked);
      ASSERT_TRUE(at.has_value());
      kit_screen::import_root(file);
      EXPECT_EQ(off_centre(*at, *kit_screen::window_rect(id)), "") << when << ": " << file;
      p.keys(asked, "Escape");
      ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Select input PCR file$"); }, 20)) << when;
    };
    load_centred("before any job");
    const std::optional<QRect> plot_at = kit_screen::window_rect(plot);
    ASSERT_TRUE(plot_at.has_value());
    p.click(plot_at->center());
    load_centred("after a click into the plot");
    kit_screen::xdo("windowmove " + id + " 40 200");
    ASSERT_TRUE(kit_screen::wait_until([&] {
      return kit_screen::window_rect(id).value_or(QRect()).topLeft() == QPoint(40, 200);
    }, 20));
    load_centred("with the main window moved");
    p.click(id, exit);
    EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// A job started on the command line whose control file names a data file that is not there: the engine's stop is
// told in its box, and after OK the window and its listing stay; the user puts the file in place and Run runs the
// job to its end, and Exit then ends the program with status 0.
TEST(VardexwUserX11, AFatalStopOfTheJobLeavesTheWindowToRunItAgain) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_vardexw_stop_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(VX_SHARE_DIR) / ".." / "examples" / "nacl_n.pcr", dir / "nacl_n.pcr");
  const std::string file = (dir / "shot.png").string();
  {
    kit_screen::Started_Program p(VX_PROGRAM_PATH, dir.string(), {"nacl_n"});
    const std::string id = p.await_window("^Vardex Program$");
    ASSERT_FALSE(id.empty()) << "no main window";
    const std::string box = p.await_window("^Stop/Warning Box$", 60);
    ASSERT_FALSE(box.empty()) << "the stop is not told";
    p.keys(box, "Return");
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Stop/Warning Box$"); }, 20));
    const QRect win = kit_screen::placed(id);
    QImage shot;
    std::vector<QRect> items;
    // The window is there after the box, its listing naming the missing file.
    ASSERT_TRUE(kit_screen::wait_until([&] {
      if (p.run.state() == QProcess::NotRunning) return false;
      items = kit_screen::menu_bar_items(shot = kit_screen::root_shot(file), win);
      return items.size() == 5 && kit_screen::text_pixels(shot, QRect(win.left(), win.top() + 150, win.width() / 2, 70)) > 100;
    }, 20)) << "the window did not stay with its listing: " << file;
    fs::copy_file(fs::path(VX_SHARE_DIR) / ".." / "examples" / "nacl_n.dat", dir / "nacl_n.dat");
    p.click(items[3].center());  // Run
    EXPECT_TRUE(kit_screen::wait_until([&] {
      return text_of(dir / "nacl_n.out").find("Run finished at:") != std::string::npos;
    }, 120)) << "the job did not run again: " << file;
    p.click(items.back().center());  // Exit
    EXPECT_TRUE(p.ends_well()) << "Exit did not end the program with status 0";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
