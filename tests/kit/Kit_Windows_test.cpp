// The kit's windows and message loop: commands from menu and toolbar, their shared states, mouse messages in
// graphics coordinates, the delivery switches, close requests, status bar and split panes.
#include <gtest/gtest.h>

#include <algorithm>

#include <QColor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QCoreApplication>
#include <QLayout>
#include <string>
#include <vector>

#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using namespace kit_demo;
using namespace kit_test;

namespace {

// Finds a button of window 0 by its tooltip, as no command number is compared here. CmdOpen looks
// for "Open a file" and any other command for "Run the job", so CmdRun is the only other argument
// that makes sense. The result is nullptr when no toolbar shows that tooltip.
QToolButton* button_of(int command) {
  auto* w = T::window_widget(0);
  for (auto* bar : w->findChildren<QToolBar*>()) {
    for (auto* a : bar->actions()) {
      // Actions with neither text nor tooltip, such as separators, cannot match and are passed
      // over.
      if (a->text().isEmpty() && a->toolTip().isEmpty()) continue;
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
        if (b->toolTip() == (command == CmdOpen ? "Open a file" : "Run the job")) return b;
      }
    }
  }
  return nullptr;
}

// Every test starts with a reset kit, the demo open as window 0 and an emptied queue. A kind of 0
// from next() therefore means that the test's own actions sent nothing more.
class KitWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    demo = open_windows_demo();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // window that did not open.
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    // Must come after the opening, so that messages caused by it are not taken for the first
    // answers of a test.
    drain();
  }
  Windows_Demo demo;
};

TEST_F(KitWindows, MenuAndToolbarSendTheirCommandNumbers) {
  T::trigger_menu(CmdOpen);
  Got g = next();
  EXPECT_EQ(g.kind, K::CommandRequested);
  EXPECT_EQ(g.m.value1, CmdOpen);
  EXPECT_EQ(g.m.win, 0);
  ASSERT_TRUE(T::click_toolbar(CmdRun));
  g = next();
  EXPECT_EQ(g.kind, K::CommandRequested);
  EXPECT_EQ(g.m.value1, CmdRun);
  EXPECT_FALSE(T::click_toolbar(CmdQuit)) << "the toolbar shows two of the three commands";
  T::trigger_menu(CmdQuit);
  EXPECT_EQ(next().m.value1, CmdQuit);
  // Kind 0 stands for an empty queue: each of the three accepted actions sent exactly one message
  // and the refused click sent none.
  EXPECT_EQ(next().kind, 0);
}

TEST_F(KitWindows, AMenuItemsHelpShowsInTheStatusBarUnderThePointer) {
  EXPECT_EQ(T::hover_menu(CmdOpen, 0), "Open a file");
  EXPECT_EQ(T::hover_menu(CmdQuit, 0), "") << "an item without help clears the bar's message";
  EXPECT_EQ(next().kind, 0) << "the pointer on an item sends no command";
}

TEST_F(KitWindows, OneStateGreysMenuItemAndButtonTogether) {
  K::WMenuSetState(CmdRun, K::ItemEnabled, 0);
  EXPECT_EQ(K::WMenuGetState(CmdRun, K::ItemEnabled), 0);
  QToolButton* b = button_of(CmdRun);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isEnabled());
  // Both ways of sending are tried before the queue is read once, so a message from either would
  // fail the check.
  T::trigger_menu(CmdRun);
  T::click_toolbar(CmdRun);
  EXPECT_EQ(next().kind, 0) << "a greyed command sends nothing from either place";
  K::WMenuSetState(CmdRun, K::ItemEnabled, 1);
  K::WMenuSetState(CmdRun, K::ItemChecked, 1);
  EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(K::WMenuGetState(CmdRun, K::ItemChecked), 1);
  // A command number found in no menu is reported through WInfoError, which has to be read right
  // after the call.
  K::WMenuSetState(99999, K::ItemEnabled, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrNoResource);
}

TEST_F(KitWindows, MouseMessagesCarryGraphicsCoordinatesAndButtons) {
  const int w = K::WInfoWindow(0, 1), h = K::WInfoWindow(0, 2);
  ASSERT_GT(w, 10);
  ASSERT_GT(h, 10);
  // Pixels count down from the top while graphics coordinates grow upwards, so pixel row 0 expects
  // gy 1 and the last row gy 0. The middle case rounds down: with a width of 400 it takes pixel
  // 199, and 199 / 399 = 0.499 stays inside the tolerance of 0.01.
  struct Case {
    int button, x, y;
    float gx, gy;
  } cases[] = {{K::LeftButton, 0, 0, 0.0f, 1.0f},
               {K::MiddleButton, w - 1, h - 1, 1.0f, 0.0f},
               {K::RightButton, (w - 1) / 2, (h - 1) / 2, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    T::mouse(0, K::MouseButDown, c.button, c.x, c.y);
    Got g = next();
    EXPECT_EQ(g.kind, K::MouseButDown) << "at " << c.x << "," << c.y;
    EXPECT_EQ(g.m.value1, c.button);
    EXPECT_NEAR(g.m.gx, c.gx, 0.01f) << "at " << c.x << "," << c.y;
    EXPECT_NEAR(g.m.gy, c.gy, 0.01f) << "at " << c.x << "," << c.y;
    EXPECT_EQ(g.m.x, c.x);
  }
}

TEST_F(KitWindows, MovesAndReleasesComeOnlyWhileSwitchedOn) {
  T::mouse(0, K::MouseMove, 0, 5, 5);
  T::mouse(0, K::MouseButUp, K::LeftButton, 5, 5);
  // One read covers both calls above: neither the move nor the release was queued.
  EXPECT_EQ(next().kind, 0) << "both start off";
  K::WMessageEnable(K::MouseMove, 1);
  K::WMessageEnable(K::MouseButUp, 1);
  T::mouse(0, K::MouseMove, 0, 6, 7);
  T::mouse(0, K::MouseButUp, K::LeftButton, 6, 7);
  Got g = next();
  EXPECT_EQ(g.kind, K::MouseMove);
  EXPECT_EQ(g.m.y, 7);
  g = next();
  EXPECT_EQ(g.kind, K::MouseButUp);
  EXPECT_EQ(g.m.value1, K::LeftButton);
  // This move arrives while moves are on and is left waiting; the one at 9,9 arrives after the
  // switch. The empty queue afterwards shows that both are gone, for two different reasons.
  T::mouse(0, K::MouseMove, 0, 8, 8);
  K::WMessageEnable(K::MouseMove, 0);
  T::mouse(0, K::MouseMove, 0, 9, 9);
  EXPECT_EQ(next().kind, 0) << "switching off also drops the moves already waiting";
}

// A click whose press and release arrive together (a tap, a synthetic click): the release comes while the press still
// waits, before the program could switch releases on for it. The pair stays whole when the press switches them on,
// and the release is dropped when it does not.
TEST_F(KitWindows, AReleaseThatArrivesWithItsPressStaysWithIt) {
  // The first pass leaves releases off again at its end, so that the second starts from the same
  // state.
  for (const bool switched_on : {true, false}) {
    SCOPED_TRACE(switched_on ? "the press switches releases on" : "releases stay off");
    T::mouse(0, K::MouseButDown, K::LeftButton, 5, 5);
    T::mouse(0, K::MouseButUp, K::LeftButton, 5, 5);
    Got g = next();
    EXPECT_EQ(g.kind, K::MouseButDown);
    // The order matters: the press has been taken and the release not yet asked for, which is the
    // moment when a program handling the press would switch releases on.
    if (switched_on) K::WMessageEnable(K::MouseButUp, 1);
    g = next();
    EXPECT_EQ(g.kind, switched_on ? K::MouseButUp : 0);
    if (switched_on) {
      EXPECT_EQ(g.m.value1, K::LeftButton);
    }
    K::WMessageEnable(K::MouseButUp, 0);
    EXPECT_EQ(next().kind, 0);
  }
  // Without a press waiting a release that comes while releases are off is not kept.
  T::mouse(0, K::MouseButUp, K::LeftButton, 5, 5);
  // Switching on only after the release came shows that it was dropped on arrival and not merely
  // held back.
  K::WMessageEnable(K::MouseButUp, 1);
  EXPECT_EQ(next().kind, 0);
}

TEST_F(KitWindows, TheSeamReadsBackWhichKindsAreSwitchedOn) {
  for (int kind : {K::MouseMove, K::MouseButUp, K::FieldChanged}) EXPECT_FALSE(T::message_enabled(kind)) << kind;
  EXPECT_TRUE(T::message_enabled(K::MouseButDown)) << "always delivered";
  // The steps build on each other: move, up and changed give the whole state after this step and
  // all before it. After the fourth, for example, moves are off again while releases and field
  // changes remain on. The fifth tries to switch presses off, which changes nothing.
  struct Step {
    int kind, on;
    bool move, up, changed;
  };
  const Step steps[] = {{K::MouseMove, 1, true, false, false},
                        {K::FieldChanged, 1, true, false, true},
                        {K::MouseButUp, 1, true, true, true},
                        {K::MouseMove, 0, false, true, true},
                        {K::MouseButDown, 0, false, true, true},
                        {K::FieldChanged, 0, false, true, false}};
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.kind) + " to " + std::to_string(st.on));
    K::WMessageEnable(st.kind, st.on);
    EXPECT_EQ(T::message_enabled(K::MouseMove), st.move);
    EXPECT_EQ(T::message_enabled(K::MouseButUp), st.up);
    EXPECT_EQ(T::message_enabled(K::FieldChanged), st.changed);
    EXPECT_TRUE(T::message_enabled(K::MouseButDown));
  }
  T::reset();
  EXPECT_FALSE(T::message_enabled(K::MouseButUp)) << "a reset starts off again";
}

TEST_F(KitWindows, MovesCarryTheButtonsAndKeysHeld) {
  K::WMessageEnable(K::MouseMove, 1);
  // The button goes in as a button number and comes back in value2 as a Move flag, with the flags
  // of the held keys added. The right button with Ctrl and Shift gives MoveRight + MoveCtrl +
  // MoveShift, and no button with no key gives 0.
  struct Case {
    int button, keys, value2;
  } cases[] = {{0, 0, 0},
               {K::LeftButton, 0, K::MoveLeft},
               {K::LeftButton, K::MoveCtrl, K::MoveLeft + K::MoveCtrl},
               {K::LeftButton, K::MoveShift, K::MoveLeft + K::MoveShift},
               {K::MiddleButton, 0, K::MoveMiddle},
               {K::RightButton, K::MoveCtrl + K::MoveShift, K::MoveRight + K::MoveCtrl + K::MoveShift}};
  for (const Case& c : cases) {
    T::mouse(0, K::MouseMove, c.button, 4, 4, c.keys);
    Got g = next();
    EXPECT_EQ(g.kind, K::MouseMove);
    EXPECT_EQ(g.m.value2, c.value2) << c.button << " " << c.keys;
  }
  // A press keeps value2 for what it has always meant: nothing.
  T::mouse(0, K::MouseButDown, K::LeftButton, 4, 4, K::MoveCtrl);
  EXPECT_EQ(next().m.value2, 0);
  K::WMessageEnable(K::MouseMove, 0);
}

TEST_F(KitWindows, CloseBoxAsksAndKeysArrive) {
  T::close_window(0);
  Got g = next();
  EXPECT_EQ(g.kind, K::CloseRequest);
  EXPECT_EQ(g.m.win, 0);
  EXPECT_TRUE(T::window_widget(0)->isVisible()) << "the program decides whether to close";
  // The key goes to the same window after its close request, which shows that the window still
  // takes input.
  T::key(0, 'q');
  g = next();
  EXPECT_EQ(g.kind, K::KeyDown);
  EXPECT_EQ(g.m.value1, 'q');
}

TEST_F(KitWindows, TimerTicksAndInjectedMessagesShareTheQueue) {
  K::Win_Message m;
  m.value1 = 30099;
  // Injected before the timer is started, so it is first in the queue and the tick must come
  // second.
  T::inject(K::CommandRequested, m);
  K::WMessageTimer(5, 3);
  int kind = 0;
  K::Win_Message got;
  K::WMessage(kind, got);
  EXPECT_EQ(kind, K::CommandRequested);
  EXPECT_EQ(got.value1, 30099);
  // The injected message is gone by now, so this call can only return with the timer's tick;
  // value1 then holds the timer's number, 3, and not its interval, 5.
  K::WMessage(kind, got);
  EXPECT_EQ(kind, K::TimerExpired);
  EXPECT_EQ(got.value1, 3);
  K::WMessageTimer(0, 3);
}

TEST_F(KitWindows, ToolbarPlacesIconSizesAndTexts) {
  QToolButton* b = button_of(CmdOpen);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->iconSize(), QSize(32, 32));
  K::WMenuSetString(CmdOpen, "&Open a job...");
  // The new text reaches the action behind the button, with the ampersand that marks the shortcut
  // letter kept.
  EXPECT_EQ(b->defaultAction()->text().toStdString(), "&Open a job...");
  K::WToolbarRegister(30102, {16, {{CmdQuit, "", "Quit"}}});
  K::WMenuToolbar(30102, 2);
  EXPECT_TRUE(T::click_toolbar(CmdQuit));
  EXPECT_EQ(next().m.value1, CmdQuit);
  // Resource number 0 empties a place instead of filling it. Only place 1 is named, so the bar put
  // at place 2 is not addressed.
  K::WMenuToolbar(0, 1);
  EXPECT_FALSE(T::click_toolbar(CmdOpen)) << "place 1 emptied";
  // Place 5 is refused with ErrBadValue although the toolbar number itself is registered.
  K::WMenuToolbar(30102, 5);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
}

// A wrapped bar wider than its window goes on in further rows, broken at its separators, every button in sight; a
// bar of a higher place stands beside the last row where it fits there, else below it; put again, the bars keep
// their places' order. Buttons report the place of their bar whichever row holds them.
TEST_F(KitWindows, WrappedToolbarTakesRowsInsteadOfAChevron) {
  // A window of known width replaces the demo as window 0, since the number of rows depends on the
  // width.
  K::WindowOpen("Rows", 400, 300, 0);
  QWidget* top = T::window_widget(0)->window();
  ASSERT_EQ(top->width(), 400);
  top->show();
  K::Toolbar_Resource wide{16, {}};
  // Eight groups of four buttons get the numbers 40500 to 40531. The entry with number 0 after
  // each group is a separator, a point where the bar may be broken.
  for (int group = 0; group < 8; ++group) {
    for (int i = 0; i < 4; ++i) wide.buttons.push_back({40500 + 4 * group + i, "", "Button " + std::to_string(group)});
    wide.buttons.push_back({0, "", ""});
  }
  // Removes the separator after the last group, which would have nothing to divide.
  wide.buttons.pop_back();
  wide.wrap = true;
  K::WToolbarRegister(30201, wide);
  K::WToolbarRegister(30202, {16, {{40600, "", "Small"}, {40601, "", "Small"}}});
  K::Toolbar_Resource big_tail{16, {}};
  for (int i = 0; i < 14; ++i) big_tail.buttons.push_back({40700 + i, "", "Tail"});
  K::WToolbarRegister(30203, big_tail);
  // Returns how many rows the visible bars take, counted as distinct y positions, so bars side by
  // side count once. On the way it checks that each button lies fully inside the window. Pending
  // events and the layout must be worked off first, or the positions would be those from before
  // the last toolbar change.
  const auto rows = [&] {
    QCoreApplication::processEvents();
    top->layout()->activate();
    std::vector<int> ys;
    for (const QToolBar* bar : top->findChildren<QToolBar*>()) {
      if (bar->isHidden()) continue;
      // Qt gives its overflow button this object name. It may exist while hidden, so only a
      // visible one counts as overflow.
      const QToolButton* chevron = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      EXPECT_TRUE(chevron == nullptr || !chevron->isVisible()) << "a bar overflows";
      for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        const QWidget* b = bar->widgetForAction(a);
        EXPECT_TRUE(b && b->isVisible() && top->rect().contains(QRect(b->mapTo(top, QPoint(0, 0)), b->size())))
            << a->data().toInt();
      }
      if (std::find(ys.begin(), ys.end(), bar->y()) == ys.end()) ys.push_back(bar->y());
    }
    return ys.size();
  };
  // The higher place is filled first on purpose: the order of the bars has to follow their places
  // and not the order of these calls.
  K::WMenuToolbar(30202, 4);
  K::WMenuToolbar(30201, 1);
  EXPECT_GE(rows(), 2u) << "32 buttons need more than one row of 400 pixels";
  const size_t wrapped = rows();
  std::vector<int> places;
  for (const auto& b : T::window_record(0).buttons) places.push_back(b.place);
  // 8 * 4 = 32 buttons of the wrapped bar and 2 of the small one; separators are not recorded as
  // buttons.
  ASSERT_EQ(places.size(), 34u);
  EXPECT_TRUE(std::all_of(places.begin(), places.begin() + 32, [](int p) { return p == 1; }));
  EXPECT_EQ(places.back(), 4);
  EXPECT_NE(T::toolbar_button(0, 40531), nullptr) << "the last button of the last row";
  // The small bar at place 4 went beside the last row; a bar too wide for it takes a row of its own.
  K::WMenuToolbar(30203, 4);
  // The new bar replaces the small one at place 4, so the extra row comes from its 14 buttons
  // alone.
  EXPECT_EQ(rows(), wrapped + 1);
  K::WMenuToolbar(0, 4);
  K::WMenuToolbar(0, 1);
  EXPECT_EQ(rows(), 0u);
}

TEST_F(KitWindows, MainWindowSizedByScreenFractionStaysOnTop) {
  // Sizes given as floating-point numbers are fractions of the screen: on 1920 x 1080 this asks
  // for about 960 x 270. The tolerance of 40 pixels leaves room for rounding and window limits.
  K::WindowOpen("Fractions", 0.5, 0.25, 0, K::WinStayOnTop);
  QWidget* top = T::window_widget(0);
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->width(), K::WInfoScreen(1) / 2, 40);
  EXPECT_NEAR(top->height(), K::WInfoScreen(2) / 4, 40);
  EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(top->windowTitle().toStdString(), "Fractions");
  K::WindowTitle("Renamed");
  EXPECT_EQ(top->windowTitle().toStdString(), "Renamed");
}

TEST_F(KitWindows, TimedWaitServesRepaintsAndKeepsTheQueue) {
  K::Win_Message m;
  m.value1 = 30077;
  T::inject(K::CommandRequested, m);
  const int before = T::paint_count(0);
  QTimer repaint;
  // update() only schedules a paint, so the count can rise only if the wait below runs Qt's event
  // loop, which also has to fire this timer.
  QObject::connect(&repaint, &QTimer::timeout, []() { T::area_widget(0)->update(); });
  repaint.start(2);
  K::WMessageTimedWait(60);
  repaint.stop();
  EXPECT_GT(T::paint_count(0), before);
  // The message injected before the wait must still be there, untouched by the events served
  // meanwhile.
  Got g = next();
  EXPECT_EQ(g.kind, K::CommandRequested);
  EXPECT_EQ(g.m.value1, 30077);
}

TEST_F(KitWindows, SplitPaneIsAWindowOfItsOwn) {
  ASSERT_GT(demo.pane, 0);
  EXPECT_GT(K::WInfoWindow(demo.pane, 1), 100);
  EXPECT_NEAR(K::WInfoWindow(demo.pane, 1), K::WInfoWindow(0, 1), 20) << "the split halves the area";
  // The position is counted within the pane, and the message names the pane as its window, not the
  // main window 0.
  T::mouse(demo.pane, K::MouseButDown, K::LeftButton, 1, 1);
  EXPECT_EQ(next().m.win, demo.pane);
  int child = 0;
  K::WindowOpenChild(child, "Child", 200, 100);
  EXPECT_GT(child, demo.pane);
  EXPECT_EQ(K::WInfoWindowCurrent(), child);
  K::WindowCloseChild(child);
  EXPECT_EQ(T::window_widget(child), nullptr);
  // Closing the same child twice is harmless but reported: the second call finds no window under
  // that number.
  K::WindowCloseChild(child);
  EXPECT_EQ(K::WInfoError(), K::ErrNoWindow);
}

TEST_F(KitWindows, ScreenshotShowsStatusTextsAndTheGreyedButton) {
  // Has to precede the grab, as the image keeps the state of that moment.
  K::WMenuSetState(CmdRun, K::ItemEnabled, 0);
  QWidget* top = T::window_widget(0);
  const QImage shot = T::grab(top);
  ASSERT_FALSE(shot.isNull());
  // Maps a widget's rectangle into the top window's coordinates, which are those of the image.
  auto region = [&](QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); };
  // Text in parts 1 and 3, none in the empty parts 2 and 4.
  EXPECT_GT(dark_pixels(shot, region(T::status_part(1))), 10);
  EXPECT_GT(dark_pixels(shot, region(T::status_part(3))), 10);
  // Three pixels are taken off each side so that a frame around the part is not counted as text.
  const QRect empty2 = region(T::status_part(2)).adjusted(3, 3, -3, -3);
  EXPECT_EQ(dark_pixels(shot, empty2), 0);
  // The greyed button's icon has lost its colour; the other keeps it.
  const auto strongest = [&](const QRect& r) {
    // Finds the highest HSV saturation in the rectangle: a pure grey pixel gives 0, a pure red one
    // 255. QRect's right and bottom belong to the rectangle, hence the <= in both loops.
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) most = std::max(most, QColor(shot.pixel(x, y)).hsvSaturation());
    return most;
  };
  EXPECT_GT(strongest(region(button_of(CmdOpen))), 120);
  EXPECT_LT(strongest(region(button_of(CmdRun))), 60);
}

}  // namespace
