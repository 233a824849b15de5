// The simulator's window on a real display: screenshots taken by a program outside this one show the window where
// it was put, disabled before a job and holding the opened job after, as the program painted it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/Diffsim_Calculation.hpp"
#include "Diffsim_Job_Dialog.hpp"
#include "core/Diffsim_Job.hpp"
#include "Diffsim_Window.hpp"
#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;
namespace DD = Diffsim_Job_Dialog;
namespace DJ = Diffsim_Job;
namespace DW = Diffsim_Window;
namespace K = vx::kit;
namespace T = vx::kit::test;
using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::tool_exists;
// The session the cases share, owned here as the window owns it.
DC::Simulation sim;

bool serve() {
  T::settle();
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == 0) return true;
    if (!DW::handle_message(sim, itype, m)) return false;
  }
}

// The plotting programs a calculation started live on after the simulator: they are ended, and their windows are
// awaited gone, so that a later case meets none of them on the screen.
void end_plots() {
  for (const auto& w : kit_screen::windows_on_screen()) {
    const std::string pid = kit_screen::output_of("xdotool getwindowpid " + w.first + " 2>/dev/null");
    if (std::atol(pid.c_str()) > 0 && std::atol(pid.c_str()) != ::getpid()) ::kill(std::atol(pid.c_str()), SIGTERM);
  }
  kit_screen::wait_until([] {
    for (const auto& w : kit_screen::windows_on_screen()) {
      const std::string pid = kit_screen::output_of("xdotool getwindowpid " + w.first + " 2>/dev/null");
      if (std::atol(pid.c_str()) != ::getpid()) return false;
    }
    return true;
  }, 30);
}

TEST(DiffsimWindowX11, ScreenshotsBeforeAndAfterOpeningAJob) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  T::reset();
  const fs::path old = fs::current_path();
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_x11_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("sr.qvl") << "Title  Strontium titanate on screen\n"
                             "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
                             "Spgr  P m -3 m\n"
                             "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
                             "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
                             "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
  sim.names = DC::Simulator_Names{};
  DW::open_main_window(sim);
  QWidget* main = T::window_widget(0);
  ASSERT_NE(main, nullptr);
  QWidget* title = T::field_widget(DD::Main_Dialog, DD::Field_Title);
  QWidget* grid = T::field_widget(DD::Main_Dialog, DD::Field_Atoms);

  const QImage before = screenshot((dir / "before.png").string());
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(main->geometry().topLeft(), QPoint(20, 125)) << "the window stands where the program put it";
  const QRect window_rect = on_screen(main);
  EXPECT_LT(differing(before, window_rect, main->grab().toImage()), 0.01) << "the screen shows the window";
  const QRect title_rect = on_screen(title);
  const QImage title_before = before.copy(title_rect);

  T::answer({T::Answer_Kind::File, 1, {(dir / "sr.qvl").string()}});
  T::trigger_menu(DW::Cmd_Open);
  ASSERT_TRUE(serve());
  ASSERT_EQ(sim.job_atoms.Atom_Count, 3);
  const QImage after = screenshot((dir / "after.png").string());
  ASSERT_FALSE(after.isNull());
  EXPECT_LT(differing(after, on_screen(title), title->grab().toImage()), 0.01);
  EXPECT_LT(differing(after, on_screen(grid), grid->grab().toImage()), 0.01);
  EXPECT_GT(differing(after, title_rect, title_before), 0.01) << "the title field changed on the screen";
  // The first atom's label stands dark on the grid where its cell is.
  const QRect grid_rect = on_screen(grid);
  const bool dark = kit_screen::dark_pixels(after, QRect(grid_rect.left() + 20, grid_rect.top() + 25, 40, 25),
                                            [](QRgb p) { return qGray(p) < 80; }) > 0;
  EXPECT_TRUE(dark) << "the atom label is painted";
  // The grid shows the rows it was made for, whole, with no room left below them.
  auto* table = qobject_cast<QTableWidget*>(grid);
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->viewport()->height(), 5 * table->rowHeight(0)) << "the atom grid shows fewer than 5 rows";
  EXPECT_LT(table->viewport()->height(), 6 * table->rowHeight(0)) << "room below the atom grid's rows";
  EXPECT_TRUE(QApplication::primaryScreen()->geometry().contains(main->frameGeometry())) << "the window leaves the screen";

  fs::current_path(old);
  fs::remove_all(dir);
  T::reset();
}

// A user's session, the program started and driven from outside by keys: File > Open of a job in the file dialog,
// Pattern Calculation, which writes the pattern and starts the plotting program with it beside this window; the
// screenshots show the job, no window over a menu bar, no toolbar button of one colour; File > Exit.
TEST(DiffsimWindowX11, AUserOpensAJobCalculatesItsPatternAndSeesItPlotted) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_user_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "sr.qvl") << "Title  Strontium titanate on screen\n"
                                   "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
                                   "Spgr  P m -3 m\n"
                                   "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
                                   "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
                                   "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Diffsim$");
    ASSERT_FALSE(id.empty()) << "no window Diffsim";
    const QRect win = kit_screen::placed(id);
    p.menu(id, "alt+f", "Down Down Return");  // File > Open, its third item
    const std::string chooser = p.await_window("^Powder Pattern Calculation$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "sr.qvl").string())) << "the file dialog stayed";
    const std::string file = (dir / "shot.png").string();
    const QRect title(win.topLeft() + QPoint(150, 27), QSize(500, 16));
    QImage shot;
    ASSERT_TRUE(kit_screen::wait_until([&] { return kit_screen::text_pixels(shot = kit_screen::root_shot(file), title) > 150; }))
        << "the job's title is not shown: " << file;
    p.menu(id, "alt+f", "Right Return");  // Pattern Calculation, beside File
    EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(dir / "sr_dfsm.dat"); })) << "no pattern written";
    // The plotting program's window, beside or below this one.
    std::vector<std::pair<std::string, QRect>> wins;
    EXPECT_TRUE(kit_screen::wait_until([&] {
      wins = kit_screen::windows_on_screen();
      shot = kit_screen::root_shot(file);
      return wins.size() >= 2 && kit_screen::drawn_share(shot, wins.back().second) > 0.05;
    })) << "no plot window drawn: " << file;
    EXPECT_EQ(kit_screen::screen_faults(shot, wins, win), "") << file;
    // A second calculation starts a second plot, which leaves the first one's bars clear.
    p.menu(id, "alt+f", "Right Return");
    // The windows with menu bars: the plotting program's box about its preferences has none.
    const auto barred = [] {
      std::vector<std::pair<std::string, QRect>> out;
      for (const auto& w : kit_screen::windows_on_screen())
        if (kit_screen::output_of("xdotool getwindowname " + w.first + " 2>/dev/null").find("preferences") ==
            std::string::npos)
          out.push_back(w);
      return out;
    };
    const auto plots = [] {
      std::istringstream ids(kit_screen::output_of("xdotool search --onlyvisible --name '^Plotvane-2006' 2>/dev/null"));
      int n = 0;
      for (std::string w; ids >> w;) ++n;
      return n;
    };
    EXPECT_TRUE(kit_screen::wait_until([&] { return plots() >= 2; })) << "no second plot window";
    EXPECT_TRUE(kit_screen::wait_until([&] {
      wins = kit_screen::windows_on_screen();
      shot = kit_screen::root_shot(file);
      return kit_screen::drawn_share(shot, wins.back().second) > 0.05;
    })) << "no second plot window drawn: " << file;
    wins = barred();
    EXPECT_EQ(kit_screen::screen_faults(shot, wins, win), "") << file;
    // View Results, beside and over no window's menu bar; the modal viewer is left by Escape, then by its Close
    // button, without a window manager's close box, and the simulator answers its own menu again. The viewer takes
    // the keyboard as it opens: Escape is typed without a click into it first.
    for (const char* leave : {"Escape", "Close"}) {
      SCOPED_TRACE(leave);
      p.menu(id, "alt+f", "Right Right Return");
      const std::string viewer = p.await_window("^Dfsm Text Editor$", 30);
      ASSERT_FALSE(viewer.empty()) << "no result viewer: " << file;
      const QRect shown = kit_screen::placed(viewer);
      EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(shown));
      EXPECT_TRUE(kit_screen::wait_until([&] {
        shot = kit_screen::root_shot(file);
        return kit_screen::drawn_share(shot, shown) > 0.02;
      })) << file;
      EXPECT_EQ(kit_screen::screen_faults(shot, barred(), win), "") << file;
      if (std::string(leave) == "Escape") kit_screen::xdo("key Escape");
      else p.click(shown.bottomRight() - kit_screen::close_button_offset());
      EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Dfsm Text Editor$"); }, 20))
          << "the viewer is still open: " << file;
    }
    p.menu(id, "alt+f", "Up Return");  // File > Exit
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  // The plotting program lives on after the simulator: it is ended here.
  end_plots();
  if (!HasFailure()) fs::remove_all(dir);
}

// The bars a window of the kit tells the display it has (menu bar and toolbars, from its top), 0 when it tells none.
int told_bars(const std::string& id) {
  const std::string out = kit_screen::output_of("xprop -id " + id + " _VX_KIT_BARS 2>/dev/null");
  const size_t eq = out.find('=');
  return eq == std::string::npos ? 0 : std::atoi(out.c_str() + eq + 1);
}

long area(const QRegion& region) {
  long sum = 0;
  for (const QRect& r : region) sum += static_cast<long>(r.width()) * r.height();
  return sum;
}

// Calculations run one after another on a screen (1280x1024) that has no free place beside the form: each plot
// window opens where it hides least of the windows already shown, never over one's menu bar or toolbar, and no two
// of them on one spot.
TEST(DiffsimWindowX11, PlotsOfSuccessiveCalculationsCoverLeastOfTheWindowsShown) {
  if (!tool_exists("import") || !tool_exists("xdotool") || !tool_exists("xprop"))
    GTEST_SKIP() << "no screenshot tool (import), xdotool or xprop";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_plots_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "sr.qvl") << "Title  Strontium titanate in three plots\n"
                                   "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
                                   "Spgr  P m -3 m\n"
                                   "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n"
                                   "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000\n"
                                   "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000\n";
  const std::string file = (dir / "plots.png").string();
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Diffsim$");
    ASSERT_FALSE(id.empty()) << "no window Diffsim";
    p.menu(id, "alt+f", "Down Down Return");  // File > Open
    const std::string chooser = p.await_window("^Powder Pattern Calculation$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "sr.qvl").string())) << "the file dialog stayed";
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Powder Pattern Calculation$"); })) << "the job is not read";
    // Each window shown, with its bars, as the server has them once it is drawn.
    struct Shown {
      std::string id;
      QRect frame;
      QRect bars;
    };
    const auto shown = [](const std::string& w) {
      const QRect r = kit_screen::placed(w);
      return Shown{w, r, QRect(r.topLeft(), QSize(r.width(), told_bars(w)))};
    };
    std::vector<Shown> before{shown(id)};
    ASSERT_GT(before[0].bars.height(), 0) << "the form tells no bars";
    const auto plot_ids = [] {
      std::vector<std::string> out;
      std::istringstream ids(kit_screen::output_of("xdotool search --onlyvisible --name '^Plotvane-2006' 2>/dev/null"));
      for (std::string w; ids >> w;) out.push_back(w);
      return out;
    };
    QImage shot;
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("plot " + std::to_string(n));
      p.menu(id, "alt+f", "Right Return");  // Pattern Calculation
      std::vector<std::string> plots;
      ASSERT_TRUE(kit_screen::wait_until([&] { return (plots = plot_ids()).size() >= static_cast<size_t>(n); }))
          << "no plot window " << n;
      std::string fresh;
      for (const std::string& w : plots)
        if (std::none_of(before.begin(), before.end(), [&w](const Shown& s) { return s.id == w; })) fresh = w;
      ASSERT_FALSE(fresh.empty());
      // Its boxes are answered as a user answers them (their keys), so that the pattern is shown and the next plot
      // meets windows, not boxes, on the screen.
      for (const char* box : {"^Loading preferences file$", "^Format of the data file$"}) {
        std::string b;
        kit_screen::wait_until([&] {
          return !(b = kit_screen::output_of("xdotool search --onlyvisible --name '" + std::string(box) +
                                             "' 2>/dev/null | tail -n 1")).empty();
        }, 30);
        if (!b.empty()) kit_screen::xdo("windowfocus --sync " + b.substr(0, b.find('\n')) + " key Return");
        kit_screen::wait_until([&] { return kit_screen::window_id(box).empty(); }, 30);
      }
      ASSERT_TRUE(kit_screen::wait_until([&] {
        shot = kit_screen::root_shot(file);
        return told_bars(fresh) > 0 && kit_screen::drawn_share(shot, *kit_screen::window_rect(fresh)) > 0.05;
      })) << "plot " << n << " not drawn: " << file;
      const Shown plot = shown(fresh);
      EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(plot.frame)) << "off the screen";
      for (size_t k = 0; k < before.size(); ++k) {
        const Shown& s = before[k];
        EXPECT_FALSE(plot.frame.intersects(s.bars)) << "over the bars of " << s.id << ": " << file;
        // Of what the windows above it left shown of a window, the new one hides less than half the window, and no
        // two stand on one spot.
        QRegion left(s.frame);
        for (size_t above = k + 1; above < before.size(); ++above) left -= before[above].frame;
        EXPECT_LT(area(left & plot.frame), area(s.frame) / 2) << "over most of " << s.id << ": " << file;
        EXPECT_GT((plot.frame.topLeft() - s.frame.topLeft()).manhattanLength(), 40) << "on the spot of " << s.id;
      }
      // The first two keep their own size (the preferences' 800 by 500), though the screen has no free place for
      // them; the third has no room clear of the others' bars at that size, and is made lower, not narrower.
      EXPECT_EQ(plot.frame.width(), 800);
      if (n <= 2) {
        EXPECT_EQ(plot.frame.height(), 500) << "plot " << n << " at " << plot.frame.x() << "," << plot.frame.y();
      } else {
        EXPECT_GE(plot.frame.height(), 250);
      }
      before.push_back(plot);
    }
    p.menu(id, "alt+f", "Up Return");  // File > Exit
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  end_plots();
  if (!HasFailure()) fs::remove_all(dir);
}

// A job edited since it was opened asks before the program ends: Cancel (Escape) keeps the program and the edit,
// No at the close box ends it with the file as it was.
TEST(DiffsimWindowX11, AnEditedJobAsksBeforeTheProgramEnds) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_leave_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string job = "Title  Strontium titanate on screen\n"
                          "Cell     3.905   3.905  3.905   90.0  90.0  90.0\n"
                          "Spgr  P m -3 m\n"
                          "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000\n";
  std::ofstream(dir / "sr.qvl") << job;
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Diffsim$");
    ASSERT_FALSE(id.empty()) << "no window Diffsim";
    p.menu(id, "alt+f", "Down Down Return");  // File > Open
    const std::string chooser = p.await_window("^Powder Pattern Calculation$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "sr.qvl").string())) << "the file dialog stayed";
    const QRect win = kit_screen::placed(id);
    const QRect title(win.topLeft() + QPoint(150, 27), QSize(500, 16));
    ASSERT_TRUE(kit_screen::wait_until(
        [&] { return kit_screen::text_pixels(kit_screen::root_shot((dir / "shot.png").string()), title) > 150; }))
        << "the job's title is not shown";
    p.click(title.center());
    p.keys(id, "End");
    p.type(id, " edited");
    p.menu(id, "alt+f", "Up Return");  // File > Exit
    std::string box = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(box.empty()) << "Exit left the edited job without a question";
    ASSERT_TRUE(p.answer(box, "Escape", "^Unsaved Modifications$"));
    EXPECT_TRUE(p.shows("^Diffsim$")) << "Cancel ended the program";
    ASSERT_TRUE(kit_screen::close_window(id));
    box = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(box.empty()) << "the close box left the edited job without a question";
    EXPECT_TRUE(p.answer(box, "alt+n", "^Unsaved Modifications$")) << "No left the question up";
    EXPECT_TRUE(p.ends_well()) << "No did not end the program with status 0";
  }
  std::ifstream in(dir / "sr.qvl");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), job);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
