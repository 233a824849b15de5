// The toolbar on a real display: a screenshot taken by a program outside this one shows the thin window where it
// was opened, 1024 pixels wide, every button of its toolbar inside it, with its status parts holding the folder, code and
// type of the current file; a user's session driven from outside runs the refinement from the toolbar.
#include <gtest/gtest.h>

#include <QImage>
#include <QAction>
#include <QRect>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

namespace {

using namespace suitebar_test;
using kit_screen::differing;
using kit_screen::on_screen;
using kit_screen::screenshot;
using kit_screen::text_pixels;
using kit_screen::tool_exists;

TEST(SuitebarWindowX11, AScreenshotShowsTheToolbarWithTheCurrentFile) {
  if (!tool_exists("import")) GTEST_SKIP() << "no screenshot tool (import)";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("x11");
  SW::open_main_window();
  QWidget* main = K::test::window_widget(0);
  ASSERT_NE(main, nullptr);
  K::WindowOutStatusBar(8, "");
  const QImage before = screenshot(s.root("before.png"));
  SS::session().job.working_folder = s.job();
  SS::session().job.code = "abc";
  SS::session().job.type = "pcr";
  SW::show_job_status();
  K::WindowOutStatusBar(8, "31/12/2026");
  const QImage after = screenshot(s.root("after.png"));
  ASSERT_FALSE(after.isNull());
  QWidget* top = main->window();
  EXPECT_EQ(top->frameGeometry().topLeft(), QPoint(10, 10));
  EXPECT_EQ(top->width(), 1024);
  // Only the bars: the window is far lower than it is wide.
  EXPECT_LT(top->height(), 200);
  const QRect window_rect = on_screen(top) & after.rect();
  EXPECT_LT(differing(after, window_rect, top->grab().toImage().copy(QRect(QPoint(0, 0), window_rect.size()))), 0.02);
  // Every button of the toolbar stands in the window as it opened, none behind an overflow chevron.
  const QList<QToolBar*> bars = top->findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  const QToolButton* chevron = bars[0]->findChild<QToolButton*>("qt_toolbar_ext_button");
  EXPECT_TRUE(chevron == nullptr || !chevron->isVisible()) << "the toolbar overflows";
  int buttons = 0;
  for (QAction* a : bars[0]->actions()) {
    if (a->isSeparator()) continue;
    ++buttons;
    const QWidget* b = bars[0]->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible()) << a->toolTip().toStdString();
    EXPECT_TRUE(top->rect().contains(QRect(b->mapTo(top, QPoint(0, 0)), b->size()))) << a->toolTip().toStdString();
  }
  EXPECT_GE(buttons, 25);
  for (int part : {2, 4, 6, 8}) {
    const QRect r = on_screen(K::test::status_part(0, part));
    EXPECT_GT(text_pixels(after, r), text_pixels(before, r) + 20) << "status part " << part;
  }
}

// A user's session from outside: File > Input Control Files > PCR chooses a job in the file dialog and the status
// bar shows it; the toolbar's Vardex button runs the refinement on it, its windows below the bar and none over a
// menu bar; the refinement's Exit gives the bar back, and File > Exit ends it with status 0.
TEST(SuitebarWindowX11, AUserChoosesAJobRunsTheRefinementFromTheToolbarAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_suitebar_user_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"nacl_n.pcr", "nacl_n.dat"}) fs::copy_file(fs::path(VX_SHARE_DIR) / ".." / "examples" / f, dir / f);
  const std::string file = (dir / "shot.png").string();
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Vardex Viduv ToolBar$");
    ASSERT_FALSE(id.empty()) << "no toolbar window";
    const QRect win = kit_screen::placed(id);
    const QRect status(win.left(), win.bottom() - 24, win.width(), 22);
    // The code and type of the job stand in the right half, beside their labels.
    const QRect code_and_type(status.center().x(), status.top(), status.width() / 2, status.height());
    QImage shot;
    long text_before = 0;
    // The folder shown, and the window painted: a window not yet painted is black on the screen.
    ASSERT_TRUE(kit_screen::wait_until([&] {
      shot = kit_screen::root_shot(file);
      text_before = text_pixels(shot, code_and_type);
      return text_pixels(shot, status) > 100 && text_before < code_and_type.width() * code_and_type.height() / 10;
    })) << file;
    p.menu(id, "alt+f", "Down Right Return");  // File > Input Control Files > its one enabled kind, PCR
    const std::string chooser = p.await_window("^Select Vardex Viduv Files$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (dir / "nacl_n.pcr").string())) << "the file dialog stayed";
    EXPECT_TRUE(kit_screen::wait_until([&] {
      return text_pixels(shot = kit_screen::root_shot(file), code_and_type) > text_before + 40;
    })) << "the status bar does not show the job: " << file;
    // The Vardex button, by the colour of its badge.
    long n = 0, sx = 0, sy = 0;
    const QRect bar = QRect(win.topLeft(), QSize(win.width(), win.height() - 24)) & shot.rect();
    for (int y = bar.top(); y <= bar.bottom(); ++y)
      for (int x = bar.left(); x <= bar.right(); ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == 0x1a5276) ++n, sx += x, sy += y;
    ASSERT_GT(n, 20) << "no Vardex button: " << file;
    p.click(QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n)));
    // The refinement's windows, its plot drawn, below the bar.
    std::vector<std::pair<std::string, QRect>> wins;
    EXPECT_TRUE(kit_screen::wait_until([&] {
      wins = kit_screen::windows_on_screen();
      shot = kit_screen::root_shot(file);
      return wins.size() >= 3 && fs::exists(dir / "nacl_n.prf") && kit_screen::drawn_share(shot, wins.back().second) > 0.05;
    }, 120)) << "no refinement plotted: " << file;
    EXPECT_EQ(kit_screen::screen_faults(shot, wins, win), "") << file;
    const std::string engine = kit_screen::window_id("Vardex Program");
    ASSERT_FALSE(engine.empty()) << "no refinement window";
    EXPECT_GE(kit_screen::window_rect(engine)->top(), win.bottom()) << "the refinement's window is not below the bar";
    // Its menu bar's last item, Exit, clicked where it shows.
    const std::vector<QRect> items = kit_screen::menu_bar_items(shot, *kit_screen::window_rect(engine));
    ASSERT_EQ(items.size(), 5u) << "Load, Edit PCR, Mode, Run, Exit: " << file;
    p.click(items.back().center());
    EXPECT_TRUE(kit_screen::wait_until([&] { return kit_screen::window_id("Vardex Program").empty(); }))
        << "the refinement did not end";
    EXPECT_TRUE(fs::exists(dir / "nacl_n.out"));
    p.menu(id, "alt+f", "Up Return");  // File > Exit, its last item
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// Programs > Editor opens the built-in editor in a window of its own, which takes the keyboard as it opens: it is
// left by Escape typed without a click into it, and by its Close button, without a window manager's close box.
TEST(SuitebarWindowX11, TheEditorWindowIsLeftByEscapeAndByItsCloseButton) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_suitebar_editor_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Vardex Viduv ToolBar$");
    ASSERT_FALSE(id.empty()) << "no toolbar window";
    for (const char* leave : {"Escape", "Close"}) {
      SCOPED_TRACE(leave);
      p.menu(id, "alt+f", "Right Return");  // Programs > Editor, the first item of the menu beside File
      const std::string editor = p.await_window("^Vardex Viduv Editor$", 30);
      ASSERT_FALSE(editor.empty()) << "no editor window";
      std::optional<QRect> r;
      ASSERT_TRUE(kit_screen::wait_until([&] { return (r = kit_screen::window_rect(editor)) && r->width() > 1; }));
      if (std::string(leave) == "Escape") kit_screen::xdo("key Escape");
      else p.click(r->bottomRight() - kit_screen::close_button_offset());
      EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Vardex Viduv Editor$"); }, 20))
          << "the editor is still open";
    }
    p.menu(id, "alt+f", "Up Return");  // File > Exit, its last item
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// A text edited in the built-in editor is never lost unasked: Escape or the close box of the editor, File > Exit
// and the toolbar's close box ask; Cancel keeps the editor and its text, No leaves the file as it was, Yes saves it.
TEST(SuitebarWindowX11, AnEditedTextAsksBeforeTheEditorOrTheProgramGoes) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* leave;
    const char* answer;  // after a first Cancel
  };
  for (const Case c : {Case{"Escape", "alt+n"}, Case{"editor's close box", "Return"}, Case{"Exit", "alt+n"},
                       Case{"Exit", "Return"}, Case{"toolbar's close box", "Return"}}) {
    SCOPED_TRACE(std::string(c.leave) + " then " + c.answer);
    const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_suitebar_edited_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(VX_SHARE_DIR) / ".." / "examples" / "nacl_n.pcr", dir / "nacl_n.pcr");
    const std::string original = text_of(dir / "nacl_n.pcr");
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string(), {"nacl_n.pcr"});
    const std::string id = p.await_window("^Vardex Viduv ToolBar$");
    ASSERT_FALSE(id.empty()) << "no toolbar window";
    p.menu(id, "alt+f", "Right Return");  // Programs > Editor, on the job's file
    const std::string editor = p.await_window("^Vardex Viduv Editor$", 30);
    ASSERT_FALSE(editor.empty()) << "no editor window";
    ASSERT_TRUE(kit_screen::wait_until([&] {
      const std::optional<QRect> r = kit_screen::window_rect(editor);
      return r && r->width() > 1;
    }));
    p.type(editor, "edited ");
    const std::string leave = c.leave;
    const bool program = leave == "Exit" || leave == "toolbar's close box";
    const auto leave_it = [&] {
      if (leave == "Escape") p.keys(editor, "Escape");
      else if (leave == "editor's close box") ASSERT_TRUE(kit_screen::close_window(editor));
      else if (leave == "Exit") p.menu(id, "alt+f", "Up Return");
      else ASSERT_TRUE(kit_screen::close_window(id));
    };
    ASSERT_EQ(p.cancel_then_answer(leave_it, c.answer, {"^Vardex Viduv Editor$", "^Vardex Viduv ToolBar$"}), "");
    if (!program) {
      EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Vardex Viduv Editor$"); }, 20))
          << "the editor stayed after the answer";
      EXPECT_TRUE(p.shows("^Vardex Viduv ToolBar$")) << "closing the editor ended the program";
      p.menu(id, "alt+f", "Up Return");  // File > Exit: nothing unsaved is left, so no question
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    const std::string after = text_of(dir / "nacl_n.pcr");
    if (std::string(c.answer) == "Return") EXPECT_EQ(after, "edited " + original);
    else EXPECT_EQ(after, original);
    if (!HasFailure()) fs::remove_all(dir);
  }
}

// The data-reduction editor and the absences program started from their buttons open beside or below the toolbar,
// inside the screen, and never over its menu and buttons: where it stands when it opens, and after it was moved.
TEST(SuitebarWindowX11, ProgramsStartedFromTheToolbarLeaveItsButtonsClear) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path dir = fs::path(vx::rt::temp_folder()) / ("vx_suitebar_started_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "shot.png").string();
  struct Case {
    const char* title;  // of the started program's window
    QRgb badge;         // of its button
    QPoint place;       // where the toolbar stands when it is pressed
  };
  const Case cases[] = {{"GUI Hkltrim Program", 0x7b3fa0, QPoint(10, 10)},
                        {"Absenta Program", 0xb03a2e, QPoint(10, 100)}};
  {
    kit_screen::Started_Program p(VX_STARTED_PROGRAM, dir.string());
    const std::string id = p.await_window("^Vardex Viduv ToolBar$");
    ASSERT_FALSE(id.empty()) << "no toolbar window";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      kit_screen::xdo("windowmove --sync " + id + " " + std::to_string(c.place.x()) + " " + std::to_string(c.place.y()));
      QRect win;
      QPoint button;
      // The toolbar where it was moved, painted, and the button found by its badge's colour.
      ASSERT_TRUE(kit_screen::wait_until([&] {
        win = kit_screen::placed(id);
        const QImage shot = kit_screen::root_shot(file);
        long n = 0, sx = 0, sy = 0;
        const QRect bar = QRect(win.topLeft(), QSize(win.width(), win.height() - 24)) & shot.rect();
        for (int y = bar.top(); y <= bar.bottom(); ++y)
          for (int x = bar.left(); x <= bar.right(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == c.badge) ++n, sx += x, sy += y;
        button = n > 0 ? QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n)) : QPoint();
        return win.topLeft() == c.place && n > 20;
      })) << "no button of the program: " << file;
      p.click(button);
      std::string started;
      ASSERT_TRUE(kit_screen::wait_until([&] { return !(started = kit_screen::window_id(c.title)).empty(); }))
          << "no window " << c.title;
      std::optional<QRect> r;
      ASSERT_TRUE(kit_screen::wait_until([&] { return (r = kit_screen::window_rect(started)) && r->width() > 1; }));
      EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(*r)) << r->x() << "," << r->y();
      // The toolbar's menu and buttons: all of it above its status line.
      const QRect bars(win.topLeft(), QSize(win.width(), win.height() - 24));
      EXPECT_FALSE(r->intersects(bars)) << c.title << " at " << r->x() << "," << r->y() << " covers the toolbar at "
                                        << win.x() << "," << win.y();
      const std::string pid = kit_screen::output_of("xdotool getwindowpid " + started + " 2>/dev/null");
      if (std::atol(pid.c_str()) > 0) ::kill(std::atol(pid.c_str()), SIGTERM);
      EXPECT_TRUE(kit_screen::wait_until([&] { return kit_screen::window_id(c.title).empty(); }));
    }
    p.menu(id, "alt+f", "Up Return");  // File > Exit, its last item
    EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
