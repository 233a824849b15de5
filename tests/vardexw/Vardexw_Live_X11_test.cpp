// The window on a real display while a job runs: screenshots of the screen, taken by a second thread with the
// program's own tools left aside, show each cycle's plot and the growing listing; Exit during the run ends the job
// through its finish, with its files complete, and the program with status 0.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kit/kit_screen_support.hpp"
#include "vardexw/vardexw_test_support.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace M = Vardexw_Main;
namespace P = Vardexw_Plot;

using kit_screen::differing;
// A widget's place on the screen as Qt keeps it: every help the test gives the program to reach the screen spoils
// what it is to show.
using kit_screen::on_screen;
using kit_screen::tool_exists;

// What the program showed at one of the moments of a screenshot, recorded on its own thread.
struct Moment {
  int cycle = 0;
  std::string title;
  QImage plot;      // the plot's bitmap
  QRect plot_rect;  // the plot's drawing area on the screen
  QImage pane;      // the text pane as it paints itself
  QRect pane_rect;
  int pane_lines = 0;
  std::string shot;  // the screenshot's file
};

int cycle_of(const std::string& title) {
  const size_t at = title.find("Cycle:");
  return at == std::string::npos ? -1 : std::atoi(title.c_str() + at + 6);
}

TEST(Vardexw_Live, ScreenshotsDuringTheRunShowEachCycleAndExitFinishesTheJob) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("live");
  // 25 cycles that the damped shifts keep from converging early.
  write_generated_job(s, "live", 25, 0.2);
  s.set_output_flag("live.pcr", 5, 4);
  // A window of half the screen, so that the plot window finds room beside it.
  write_text(s.home("vardex.dim"), "shorten = 0.5\n");
  const auto [console_code, console] = run_console(s, "live");
  ASSERT_EQ(console_code, 0);

  const std::vector<int> shot_cycles = {3, 7, 11};
  std::vector<Moment> moments;
  std::mutex lock;
  std::condition_variable changed;
  bool shot_wanted = false, shot_taken = false, done = false;
  std::string shot_file;
  QPoint exit_at;  // the menu's Exit on the screen
  const bool real_click = tool_exists("xdotool");

  // The second thread: a screenshot of the whole screen each time one is asked for; after the last one, Exit
  // clicked in the menu bar as a user clicks it, while the program is still in its slow cycle.
  std::thread shooter([&] {
    std::unique_lock<std::mutex> l(lock);
    for (size_t k = 0; k < shot_cycles.size(); ++k) {
      changed.wait(l, [&] { return shot_wanted || done; });
      if (done) return;
      const std::string file = shot_file;
      l.unlock();
      const bool shot = kit_screen::import_root(file);
      if (k + 1 == shot_cycles.size() && real_click)
        std::system(("xdotool mousemove " + std::to_string(exit_at.x()) + " " + std::to_string(exit_at.y()) +
                     " click 1").c_str());
      l.lock();
      (void)shot;
      shot_wanted = false;
      shot_taken = true;
      changed.notify_all();
    }
  });

  int hooks = 0;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] {
    ++hooks;
    if (hooks == 1) {
      // Beside the main window, as a window manager would place it.
      QWidget* main = K::test::window_widget(0);
      QWidget* plot = K::test::window_widget(Vardexw_Window::Plot_Window);
      if (main && plot) plot->move(main->frameGeometry().right() + 20, 0);
    }
    const int cycle = cycle_of(P::Plot_Title);
    if (moments.size() < shot_cycles.size() && cycle == shot_cycles[moments.size()]) {
      Moment m;
      m.cycle = cycle;
      m.title = P::Plot_Title;
      m.plot = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
      QWidget* canvas = K::test::area_widget(Vardexw_Window::Plot_Window);
      m.plot_rect = on_screen(canvas);
      QWidget* pane = K::test::area_widget(Vardexw_Window::Text_Window);
      // As it paints itself, with no event served (the kit's grab for the tests serves them).
      m.pane = pane->grab().toImage();
      m.pane_rect = on_screen(pane);
      m.pane_lines = static_cast<int>(pane_lines().size());
      m.shot = s.job("shot" + std::to_string(moments.size() + 1) + ".png");
      if (auto* bar = K::test::window_widget(0)->findChild<QMenuBar*>()) {
        for (QAction* a : bar->actions())
          if (a->text() == "Exit") exit_at = on_screen(bar).topLeft() + bar->actionGeometry(a).center();
      }
      moments.push_back(m);
      // The program is busy meanwhile: it serves no event until the shot is taken.
      std::unique_lock<std::mutex> l(lock);
      shot_file = m.shot;
      shot_wanted = true;
      shot_taken = false;
      changed.notify_all();
      changed.wait_for(l, std::chrono::seconds(30), [&] { return shot_taken; });
      if (moments.size() == shot_cycles.size() && !real_click) K::test::trigger_menu(M::Cmd_Exit);
    } else {
      // The slow cycle: the program computes and serves nothing.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  };
  // Nothing is queued: only the Exit of the second thread ends the program.
  const Window_Run w = run_window({"live"}, {});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  {
    std::lock_guard<std::mutex> l(lock);
    done = true;
    changed.notify_all();
  }
  shooter.join();

  ASSERT_EQ(moments.size(), shot_cycles.size());
  for (size_t k = 0; k < moments.size(); ++k) {
    const Moment& m = moments[k];
    SCOPED_TRACE(m.shot + " at cycle " + std::to_string(m.cycle));
    const QImage screen(QString::fromStdString(m.shot));
    ASSERT_FALSE(screen.isNull());
    // The screen shows the plot of that cycle, and the pane as it stood then.
    EXPECT_LE(differing(screen, m.plot_rect, m.plot), 0.001);
    EXPECT_LE(differing(screen, m.pane_rect, m.pane), 0.01);
    if (k > 0) {
      const Moment& before = moments[k - 1];
      EXPECT_NE(m.title, before.title);
      EXPECT_GT(cycle_of(m.title), cycle_of(before.title));
      EXPECT_GT(m.pane_lines, before.pane_lines);
      EXPECT_GT(differing(screen, m.pane_rect, before.pane), 0.01) << "the pane changed on the screen";
    }
  }

  // Exit during the run: the cycles end at the next one, the job writes its files, the program ends with status 0.
  EXPECT_EQ(w.code, 0);
  bool forced = false, ended = false;
  for (const std::string& l : w.pane) {
    if (l.find("Termination forced by user at cycle") != std::string::npos) {
      forced = true;
      const int at = std::stoi(l.substr(l.rfind(' ')));
      EXPECT_GT(at, shot_cycles.back());
      EXPECT_LT(at, 25);
    }
    if (l.find("END   Date:") != std::string::npos) ended = true;
  }
  EXPECT_TRUE(forced);
  EXPECT_TRUE(ended);
  // The files are whole: the listing to its last line, the control file rewritten line for line as the console
  // rewrites it after all its cycles (the values differ, the lines and the comments that hold none do not).
  const std::vector<std::string> out = lines_of(s.job("live.out")), want_out = lines_of(s.console("live.out"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(masked(rtrim(out.back())), masked(rtrim(want_out.back())));
  const std::vector<std::string> pcr = lines_of(s.job("live.pcr")), want_pcr = lines_of(s.console("live.pcr"));
  ASSERT_EQ(pcr.size(), want_pcr.size());
  for (size_t i = 0; i < pcr.size(); ++i)
    if (want_pcr[i].rfind("!", 0) == 0 && want_pcr[i].find('=') == std::string::npos) {
      EXPECT_EQ(pcr[i], want_pcr[i]);
    }
}

}  // namespace
