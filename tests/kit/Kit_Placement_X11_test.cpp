// Where new windows open on a display without a window manager: a child window and the main window of a program
// this one starts stand beside or below their parent, inside the screen, and never over the parent's menu bar, as
// the X server reports them (xdotool).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_screen_support.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// The window of that title as the server has it, waited for while the kit and the server settle.
std::optional<QRect> server_rect(const std::string& title) {
  for (int tries = 0; tries < 80; ++tries) {
    T::settle();
    const std::string id = kit_screen::window_id(title);
    if (!id.empty()) {
      if (const std::optional<QRect> r = kit_screen::window_rect(id); r && r->width() > 1) return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// The main window's menu bar on the screen, from the server's place of the window and the bar's place in it.
QRect menu_bar_on_screen(const QRect& main) {
  const QMenuBar* bar = T::window_widget(0)->findChild<QMenuBar*>();
  if (!bar) return {};
  return QRect(main.topLeft() + bar->mapTo(T::window_widget(0), QPoint(0, 0)), bar->size());
}

// The windows of the programs a case started, ended by their Ctrl+Q, gone from the display: a later case places its
// windows clear of every window shown, and must not meet them.
// A key pressed before the program serves its window again is lost, as a user's would be: it is pressed again
// until the window is gone from the screen, seen so twice (a search that meets a window going away may find
// nothing).
void end_started(const std::vector<std::string>& titles) {
  const auto shown = [](const std::string& t) {
    return !kit_screen::output_of("xdotool search --onlyvisible --name '^" + t + "$' 2>/dev/null").empty();
  };
  for (const std::string& t : titles) {
    kit_screen::wait_until([&] {
      std::system(("xdotool search --name '^" + t + "$' windowfocus --sync key ctrl+q 2>/dev/null").c_str());
      return kit_screen::wait_until([&] {
        if (shown(t)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return !shown(t);
      }, 3);
    }, 30);
  }
}

void open_main(int x, int y, int width, int height) {
  K::Menu_Resource menu;
  menu.items = {{0, "&File", {{7001, "&Open", {}, false, ""}}, false, ""}};
  K::WMenuRegister(7000, menu);
  K::WindowOpen("Placement parent", width, height, 7000, 0, x, y);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
}

TEST(KitPlacement, ChildWindowsStandBesideOrBelowTheirParentInsideTheScreen) {
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  if (!kit_screen::tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  T::reset();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    int x, y, width, height;  // the parent's place
    int child_w, child_h;
  };
  // The screen is 1280 x 1024: room on the right, then only below, then on the left, then nowhere.
  const Case cases[] = {
      {"room on the right", 0, 0, 500, 400, 400, 300},
      {"room below only", 0, 0, 900, 400, 600, 500},
      {"room on the left only", 700, 0, 500, 900, 600, 500},
      {"no room beside: below the menu bar", 0, 0, 1200, 900, 1000, 800},
      {"a parent of most of the screen", 0, 0, 896, 717, 448, 358},
      {"a child larger than the screen", 100, 50, 1000, 900, 2000, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The child is opened at once, before the parent has been laid out or reached the server, as programs do.
    open_main(c.x, c.y, c.width, c.height);
    int child = 0;
    K::WindowOpenChild(child, "Placement child", c.child_w, c.child_h);
    const std::optional<QRect> main = server_rect("Placement parent");
    ASSERT_TRUE(main.has_value());
    const std::optional<QRect> placed = server_rect("Placement child");
    ASSERT_TRUE(placed.has_value());
    EXPECT_TRUE(screen.contains(*placed)) << "child at " << placed->x() << "," << placed->y() << " "
                                          << placed->width() << "x" << placed->height();
    const QRect bar = menu_bar_on_screen(*main);
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_FALSE(placed->intersects(bar)) << "the child covers the parent's menu bar";
    // Where a little less than the child's size is free beside the parent, the child stands there, a little smaller,
    // and covers nothing of the parent.
    if (std::string(c.what) == "a parent of most of the screen") {
      EXPECT_FALSE(placed->intersects(*main)) << "the child covers its parent";
      EXPECT_GE(placed->width() * 3, c.child_w * 2);
    }
    // A grandchild opened from the child stands beside the child, not over the main window's menu either.
    K::WindowSelect(child);
    int grandchild = 0;
    K::WindowOpenChild(grandchild, "Placement grandchild", 200, 150);
    const std::optional<QRect> third = server_rect("Placement grandchild");
    ASSERT_TRUE(third.has_value());
    EXPECT_TRUE(screen.contains(*third));
    EXPECT_FALSE(third->intersects(bar));
    K::WindowClose();
  }
  // A place the program gives is kept.
  open_main(0, 0, 500, 400);
  int child = 0;
  K::WindowOpenChild(child, "Placement child", 300, 200, 0, 40, 30);
  const std::optional<QRect> given = server_rect("Placement child");
  ASSERT_TRUE(given.has_value());
  EXPECT_EQ(given->topLeft(), QPoint(40, 30));
  K::WindowClose();
}

TEST(KitPlacement, AProgramStartedFromAWindowOpensItsMainWindowBesideIt) {
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  if (!kit_screen::tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  T::reset();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    int x, y, width, height;
    const char* child_w;
    const char* child_h;
  };
  const Case cases[] = {
      {"beside", 0, 0, 600, 500, "500", "400"},
      {"below the menu bar of a parent that fills the screen", 0, 0, 1280, 1000, "0.8", "0.8"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_main(c.x, c.y, c.width, c.height);
    const std::optional<QRect> main = server_rect("Placement parent");
    ASSERT_TRUE(main.has_value());
    const std::string title = "Started " + std::to_string(getpid()) + " " + std::to_string(++n);
    ASSERT_EQ(K::IOsCommand(VX_KIT_WINDOW_HELPER, {title, c.child_w, c.child_h, "15"}, 0), 0)
        << K::Err_Kit_Mess.trimmed();
    const std::optional<QRect> started = server_rect(title);
    ASSERT_TRUE(started.has_value()) << "the started program's window";
    EXPECT_TRUE(screen.contains(*started));
    EXPECT_FALSE(started->intersects(menu_bar_on_screen(*main))) << "it covers the starter's menu bar";
    end_started({title});
    K::WindowClose();
  }
}

// Two programs started one after the other from a form that leaves no free place for them at their full size. They
// keep that size and stand over as little of the form as the screen allows, its upper left part (where its fields
// begin) clear, each clear of the other's bar, and the second over less than half of the first: the first leaves
// the room the second needs.
TEST(KitPlacement, ProgramsStartedFromAFormStandClearOfItAndOfEachOther) {
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  if (!kit_screen::tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  struct Case {
    const char* what;
    int width, height;  // of the form, at 20, 125
  };
  const Case cases[] = {{"room on the right for two thirds of a window", 700, 650}, {"a form of most of the screen", 900, 844}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T::reset();
    open_main(20, 125, c.width, c.height);
    const std::optional<QRect> form = server_rect("Placement parent");
    ASSERT_TRUE(form.has_value());
    const QRect kept(form->topLeft(), form->size() / 2);
    std::vector<QRect> started;
    std::vector<std::string> titles;
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      titles.push_back("Started " + std::to_string(getpid()) + " plot " + std::to_string(++n));
      ASSERT_EQ(K::IOsCommand(VX_KIT_WINDOW_HELPER, {titles.back(), "800", "500", "20"}, 0), 0)
          << K::Err_Kit_Mess.trimmed();
      const std::optional<QRect> r = server_rect(titles.back());
      ASSERT_TRUE(r.has_value()) << "the started program's window";
      EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(*r));
      EXPECT_EQ(r->size(), QSize(800, 500)) << "window " << k << " at " << r->x() << "," << r->y();
      EXPECT_FALSE(r->intersects(kept)) << "window " << k << " at " << r->x() << "," << r->y() << " covers the form";
      EXPECT_FALSE(r->intersects(menu_bar_on_screen(*form))) << "it covers the form's menu bar";
      // Each stands clear of the menu bar of the one started before it, over less than half of it.
      for (const QRect& before : started) {
        EXPECT_FALSE(r->intersects(QRect(before.topLeft(), QSize(before.width(), 20))))
            << "window " << k << " at " << r->x() << "," << r->y() << " covers the bar of the one before it at "
            << before.x() << "," << before.y();
        const QRect both = *r & before;
        EXPECT_LT(both.width() * both.height(), before.width() * before.height() / 2)
            << "window " << k << " at " << r->x() << "," << r->y() << " over most of the one before it";
      }
      started.push_back(*r);
    }
    end_started(titles);
    K::WindowClose();
  }
}

}  // namespace
