// Child windows with bars of their own: commands that name their window, one command number as one action in
// every window, toggle buttons, status bars per window, a split child window with a dialog pane, dialogs owned by a
// window, wheel steps, and what closing a child window takes with it.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenuBar>
#include <QToolButton>

#include "demos/child_windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using namespace kit_demo;
using namespace kit_test;

namespace {

QRect region_in(QWidget* top, QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }

// The action of a command in a window's menu bar, as the user would find it.
QAction* menu_action(int handle, int command) {
  auto* bar = T::window_widget(handle)->findChild<QMenuBar*>();
  if (!bar) return nullptr;
  for (QMenu* m : bar->findChildren<QMenu*>()) {
    for (QAction* a : m->actions()) {
      if (a->data().toInt() == command) return a;
    }
  }
  return nullptr;
}

const T::Button_Record* button_state(int handle, int command, T::Window_Record& keep) {
  keep = T::window_record(handle);
  for (const T::Button_Record& b : keep.buttons) {
    if (b.command == command) return &b;
  }
  return nullptr;
}

int pixels_of(const QImage& img, QRect r, QRgb colour) {
  int n = 0;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    }
  }
  return n;
}

class KitChildWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    demo = open_child_windows_demo();
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    drain();
  }
  Child_Windows_Demo demo;
};

TEST_F(KitChildWindows, CommandsNameTheWindowThatSentThem) {
  struct Case {
    const char* how;
    int handle, command;
    bool toolbar;
  } cases[] = {{"main menu", 0, CmdOpenFile, false},
               {"main menu, shared number", 0, CmdPreferences, false},
               {"graphs menu, shared number", demo.graphs, CmdPreferences, false},
               {"graphs menu", demo.graphs, CmdCloseGraphs, false},
               {"graphs toolbar", demo.graphs, CmdPreferences, true},
               {"viewer toolbar from its drawing pane", demo.drawing, CmdZone, true}};
  for (const Case& c : cases) {
    if (c.toolbar) {
      ASSERT_TRUE(T::click_toolbar(c.command, c.handle)) << c.how;
    } else {
      T::trigger_menu(c.command, c.handle);
    }
    Got g = next();
    EXPECT_EQ(g.kind, K::CommandRequested) << c.how;
    EXPECT_EQ(g.m.value1, c.command) << c.how;
    // A pane's bars are its window's: the viewer's toolbar speaks for the viewer.
    const int sender = c.handle == demo.drawing ? demo.viewer : c.handle;
    EXPECT_EQ(g.m.win, sender) << c.how;
    EXPECT_FALSE(g.m.dialog) << c.how;
  }
  EXPECT_FALSE(T::click_toolbar(CmdOpenFile, demo.graphs)) << "not on the graphs window's toolbar";
  EXPECT_EQ(next().kind, 0);
}

TEST_F(KitChildWindows, OneNumberIsOneActionInEveryWindow) {
  QAction* in_main = menu_action(0, CmdPreferences);
  QAction* in_graphs = menu_action(demo.graphs, CmdPreferences);
  ASSERT_NE(in_main, nullptr);
  ASSERT_NE(in_graphs, nullptr);
  EXPECT_NE(in_main, in_graphs) << "each window has its own item";
  K::WMenuSetState(CmdPreferences, K::ItemEnabled, 0);
  EXPECT_FALSE(in_main->isEnabled());
  EXPECT_FALSE(in_graphs->isEnabled());
  EXPECT_FALSE(T::toolbar_button(demo.graphs, CmdPreferences)->isEnabled());
  EXPECT_EQ(K::WMenuGetState(CmdPreferences, K::ItemEnabled), 0);
  T::trigger_menu(CmdPreferences, 0);
  T::trigger_menu(CmdPreferences, demo.graphs);
  T::click_toolbar(CmdPreferences, demo.graphs);
  EXPECT_EQ(next().kind, 0) << "greyed everywhere, it sends nothing from anywhere";

  // A window that shows the number later shows it in the state it has.
  int late = 0;
  K::WindowOpenChild(late, "Another graphs window", 300, 200);
  K::WMenu(GraphsMenu);
  drain();
  ASSERT_NE(menu_action(late, CmdPreferences), nullptr);
  EXPECT_FALSE(menu_action(late, CmdPreferences)->isEnabled());
  K::WMenuSetState(CmdPreferences, K::ItemEnabled, 1);
  EXPECT_TRUE(menu_action(late, CmdPreferences)->isEnabled());
  EXPECT_TRUE(in_main->isEnabled());
  K::WMenuSetString(CmdPreferences, "Settings...");
  EXPECT_EQ(in_graphs->text().toStdString(), "Settings...");

  // A number that no window shows is left alone; the error is recorded and nothing else happens.
  K::WMenuSetState(40225, K::ItemChecked, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrNoResource);
  EXPECT_EQ(next().kind, 0);
}

TEST_F(KitChildWindows, ToggleButtonsShowPressedAndChangeOnlyWhenSet) {
  QWidget* top = T::window_widget(demo.viewer);
  QWidget* button = T::toolbar_button(demo.drawing, CmdSection);
  ASSERT_NE(button, nullptr);
  T::Window_Record rec;
  const T::Button_Record* b = button_state(demo.viewer, CmdSection, rec);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->checked);
  EXPECT_TRUE(button_state(demo.viewer, CmdContour, rec)->checked) << "set by the demo";
  const QImage raised = T::grab(top).copy(region_in(top, button));

  K::WMenuSetState(CmdSection, K::ItemChecked, 1);
  EXPECT_TRUE(button_state(demo.viewer, CmdSection, rec)->checked);
  EXPECT_EQ(K::WMenuGetState(CmdSection, K::ItemChecked), 1);
  const QImage pressed = T::grab(top).copy(region_in(top, button));
  ASSERT_EQ(raised.size(), pressed.size());
  int changed = 0;
  for (int y = 0; y < raised.height(); ++y) {
    for (int x = 0; x < raised.width(); ++x) changed += raised.pixel(x, y) != pressed.pixel(x, y) ? 1 : 0;
  }
  EXPECT_GT(changed, 20) << "the button is drawn pressed";

  // The same number on the graphs window's toolbar is the same toggle.
  EXPECT_TRUE(button_state(demo.graphs, CmdSection, rec)->checked);
  // A click sends the command; the state is the program's to change.
  ASSERT_TRUE(T::click_toolbar(CmdSection, demo.viewer));
  Got g = next();
  EXPECT_EQ(g.kind, K::CommandRequested);
  EXPECT_EQ(g.m.value1, CmdSection);
  EXPECT_EQ(K::WMenuGetState(CmdSection, K::ItemChecked), 1);
  EXPECT_TRUE(button_state(demo.viewer, CmdSection, rec)->checked);
  K::WMenuSetState(CmdSection, K::ItemChecked, 0);
  EXPECT_FALSE(button_state(demo.viewer, CmdSection, rec)->checked);
  EXPECT_FALSE(button_state(demo.graphs, CmdSection, rec)->checked);
}

TEST_F(KitChildWindows, EveryWindowKeepsItsOwnStatusBar) {
  K::WindowSelect(0);
  K::WindowOutStatusBar(1, "main one");
  K::WindowSelect(demo.graphs);
  K::WindowOutStatusBar(2, "( 1 / 3 )");
  K::WindowSelect(demo.drawing);  // a pane writes into its window's bar
  K::WindowOutStatusBar(3, "X= 12.5");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  struct Want {
    int handle;
    std::vector<std::string> texts;
  } wants[] = {{0, {"main one", "", "", "", "none"}},
               {demo.graphs, {"graphs.dat", "( 1 / 3 )", "", ""}},
               {demo.viewer, {"", "", "X= 12.5", ""}}};
  for (const Want& w : wants) {
    const T::Window_Record rec = T::window_record(w.handle);
    ASSERT_EQ(rec.status.size(), w.texts.size()) << "window " << w.handle;
    for (size_t i = 0; i < w.texts.size(); ++i) {
      EXPECT_EQ(rec.status[i].part, static_cast<int>(i) + 1);
      EXPECT_EQ(rec.status[i].text, w.texts[i]) << "window " << w.handle << " part " << i + 1;
    }
  }
  EXPECT_EQ(T::window_record(demo.drawing).status.size(), 4u) << "the pane's record lists its window's bar";

  // Refused, and nothing changes: a part past the bar's four, a bar of nine parts, a window without a bar.
  K::WindowSelect(demo.graphs);
  K::WindowOutStatusBar(5, "lost");
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::WindowOutStatusBar(0, "lost");
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::WindowStatusBarParts(9, {});
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  EXPECT_EQ(T::window_record(demo.graphs).status.size(), 4u);
  EXPECT_EQ(T::window_record(demo.graphs).status[1].text, "( 1 / 3 )");
  int bare = 0;
  K::WindowOpenChild(bare, "No bar", 300, 200);
  K::WindowOutStatusBar(1, "lost");
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::WMenuToolbar(GraphsToolbar, 5);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  EXPECT_TRUE(T::window_record(bare).buttons.empty());
}

TEST_F(KitChildWindows, StatusWidthsAreSharesOfTheBar) {
  // 4500, 2500, 1500 and the rest: the rest weighs the mean of the three given, 2833.
  const double weights[] = {4500, 2500, 1500, 2833};
  double widths[4];
  double total_w = 0.0, total = 0.0;
  for (int i = 0; i < 4; ++i) {
    widths[i] = T::status_part(demo.viewer, i + 1)->width();
    total += widths[i];
    total_w += weights[i];
  }
  ASSERT_GT(total, 500.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(widths[i] / total, weights[i] / total_w, 0.02) << "part " << i + 1;
  }
  // They keep their shares when the window is resized.
  T::window_widget(demo.viewer)->resize(700, 500);
  T::settle();
  EXPECT_NEAR(T::status_part(demo.viewer, 1)->width() / static_cast<double>(T::status_part(demo.viewer, 3)->width()),
              3.0, 0.2);
}

// Each part's border style: plain, sunken or raised, sunken without one; another style is refused, the bar kept.
TEST_F(KitChildWindows, StatusPartsHaveTheirBorderStyles) {
  K::WindowSelect(demo.graphs);
  K::WindowStatusBarParts(4, {1200, 4350, 650, -1}, {K::StatusPartPlain, K::StatusPartSunken, K::StatusPartRaised});
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const struct {
    QFrame::Shape shape;
    QFrame::Shadow shadow;
  } wants[] = {{QFrame::NoFrame, QFrame::Plain},
               {QFrame::Panel, QFrame::Sunken},
               {QFrame::Panel, QFrame::Raised},
               {QFrame::Panel, QFrame::Sunken}};
  const auto check = [&](const char* when) {
    for (int part = 1; part <= 4; ++part) {
      const auto* frame = qobject_cast<const QFrame*>(T::status_part(demo.graphs, part));
      ASSERT_NE(frame, nullptr) << when << " part " << part;
      EXPECT_EQ(frame->frameShape(), wants[part - 1].shape) << when << " part " << part;
      if (frame->frameShape() != QFrame::NoFrame) {
        EXPECT_EQ(frame->frameShadow(), wants[part - 1].shadow) << when;
      }
    }
  };
  check("set");
  K::WindowOutStatusBar(1, "Working Directory:");
  K::WindowStatusBarParts(4, {}, {K::StatusPartSunken, 3});
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  check("after a refused style");
  EXPECT_EQ(T::window_record(demo.graphs).status[0].text, "Working Directory:");
}

TEST_F(KitChildWindows, SplitChildWindowHoldsADialogPaneAndADrawingPane) {
  QWidget* top = T::window_widget(demo.viewer);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(T::window_widget(demo.drawing)->window(), top);
  // The window is as wide as the screen lets it be (the offscreen screen is narrower than the 1000 pixels asked).
  const int whole = top->width();
  const int width = K::WInfoWindow(demo.drawing, 1);
  EXPECT_NEAR(width, whole / 2, 20) << "the split halves the window";

  // The panel fills the left pane and speaks as dialog 165.
  QWidget* panel = T::dialog_widget(NumorPanel);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isWindow());
  EXPECT_EQ(panel->window(), top);
  EXPECT_TRUE(panel->isVisible());
  const QRect panel_box = region_in(top, panel);
  const QRect drawing_box = region_in(top, T::area_widget(demo.drawing));
  EXPECT_FALSE(panel_box.intersects(drawing_box));
  EXPECT_LT(panel_box.right(), drawing_box.left());
  EXPECT_GT(panel_box.width(), whole * 2 / 5);
  ASSERT_TRUE(T::type_into(NumorPanel, FieldNumor, "4711"));
  int numor = 0;
  K::WDialogSelect(NumorPanel);
  K::WDialogGetInteger(FieldNumor, numor);
  EXPECT_EQ(numor, 4711);
  ASSERT_TRUE(T::click_button(NumorPanel, FieldRead));
  Got g = next();
  EXPECT_EQ(g.kind, K::PushButton);
  EXPECT_TRUE(g.m.dialog);
  EXPECT_EQ(g.m.win, NumorPanel);
  EXPECT_EQ(g.m.value1, FieldRead);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(T::field_widget(NumorPanel, FieldNumor), &escape);
  // The pane is a face of the split window: Escape there asks to close that window, as its close box does.
  const Got closing = next();
  EXPECT_EQ(closing.kind, K::CloseRequest) << "Escape in a pane asks to close its window";
  EXPECT_FALSE(closing.m.dialog);
  EXPECT_EQ(closing.m.win, demo.viewer);

  // Drawing into the right pane lands there only.
  K::IGrSelect(K::TargetWindow, demo.drawing);
  K::IGrColourN(255);
  K::IGrFillPattern(K::FillSolid);
  K::IGrRectangle(0.0, 0.0, 1.0, 1.0);
  const QImage shot = T::grab(top);
  EXPECT_GT(pixels_of(shot, drawing_box, qRgb(255, 0, 0)), drawing_box.width() * drawing_box.height() * 9 / 10);
  EXPECT_EQ(pixels_of(shot, panel_box, qRgb(255, 0, 0)), 0);

  // Hidden, the panel gives the pane's own area back; shown again, it takes the pane again.
  K::WDialogHide();
  EXPECT_TRUE(T::area_widget(demo.viewer)->isVisible());
  K::WDialogShowInPane(demo.viewer);
  EXPECT_FALSE(T::area_widget(demo.viewer)->isVisible());
  EXPECT_EQ(T::dialog_widget(NumorPanel)->window(), top);
  K::WDialogShowInPane(999);
  EXPECT_EQ(K::WInfoError(), K::ErrNoWindow);
}

TEST_F(KitChildWindows, OwnedDialogIsCentredOnItsWindowAndGoesWithIt) {
  QWidget* graphs = T::window_widget(demo.graphs);
  graphs->move(180, 140);
  T::settle();
  K::WDialogRegister(115, [](K::Dialog_Spec& d) {
    d.caption = "Preferences";
    K::Field_Spec ok;
    ok.id = K::IDOK;
    ok.kind = K::Field_Kind::PushButton;
    ok.caption = "OK";
    d.fields = {ok};
  });
  K::WDialogLoad(115, demo.graphs);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  T::settle();
  QWidget* d = T::dialog_widget(115);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isWindow());
  EXPECT_EQ(d->parentWidget(), graphs) << "it stays above its window";
  const QPointF want = QRectF(graphs->frameGeometry()).center();
  const QPointF got = QRectF(d->frameGeometry()).center();
  EXPECT_NEAR(got.x(), want.x(), 2.0);
  EXPECT_NEAR(got.y(), want.y(), 2.0);
  K::WDialogLoad(116, 999);
  EXPECT_EQ(K::WInfoError(), K::ErrNoWindow);
  K::WindowCloseChild(demo.graphs);
  EXPECT_EQ(T::dialog_widget(115), nullptr) << "closed with its window";
  K::WDialogSelect(115);
  EXPECT_EQ(K::WInfoError(), K::ErrNoDialog);
}

TEST_F(KitChildWindows, WheelStepsArriveAsButtonsFourAndFive) {
  struct Case {
    int steps, code, count;
  } cases[] = {{1, K::WheelNearer, 1}, {-1, K::WheelFarther, 1}, {2, K::WheelNearer, 2}};
  for (const Case& c : cases) {
    T::wheel(demo.drawing, c.steps, 120, 80);
    for (int i = 0; i < c.count; ++i) {
      Got g = next();
      EXPECT_EQ(g.kind, K::MouseButDown) << "steps " << c.steps;
      EXPECT_EQ(g.m.value1, c.code) << "steps " << c.steps;
      EXPECT_EQ(g.m.win, demo.drawing);
      EXPECT_EQ(g.m.x, 120);
      EXPECT_EQ(g.m.y, 80);
      EXPECT_NEAR(g.m.gx, 120.0f / static_cast<float>(K::WInfoWindow(demo.drawing, 1) - 1), 1e-4f);
    }
    EXPECT_EQ(next().kind, 0) << "steps " << c.steps << ": one message per step";
  }
  EXPECT_EQ(K::WheelNearer, 4);
  EXPECT_EQ(K::WheelFarther, 5);
}

TEST_F(KitChildWindows, ClosingAChildTakesItsBarsPanesAndMessagesAlong) {
  // Messages of the viewer and its pane wait in the queue, and one of the graphs window.
  T::mouse(demo.drawing, K::MouseButDown, K::LeftButton, 5, 5);
  ASSERT_TRUE(T::click_toolbar(CmdZone, demo.viewer));
  ASSERT_TRUE(T::click_button(NumorPanel, FieldRead));
  T::trigger_menu(CmdCloseGraphs, demo.graphs);
  T::settle();
  K::WindowCloseChild(demo.viewer);
  Got g = next();
  EXPECT_EQ(g.kind, K::CommandRequested);
  EXPECT_EQ(g.m.win, demo.graphs);
  EXPECT_EQ(next().kind, 0) << "the viewer's, its pane's and its panel's messages are gone";
  T::settle();
  EXPECT_EQ(T::window_widget(demo.viewer), nullptr);
  EXPECT_EQ(T::window_widget(demo.drawing), nullptr);
  EXPECT_EQ(T::dialog_widget(NumorPanel), nullptr);
  EXPECT_EQ(K::WInfoWindow(demo.drawing, 1), 0);
  EXPECT_EQ(K::WInfoError(), K::ErrNoWindow);
  EXPECT_EQ(K::WInfoWindowCurrent(), 0) << "the viewer's pane was current";

  // Its commands: one only it showed is gone; one it shared lives on in the graphs window.
  K::WMenuSetState(CmdZone, K::ItemChecked, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrNoResource);
  K::WMenuSetState(CmdSection, K::ItemChecked, 1);
  EXPECT_FALSE(K::Err_Kit);
  T::Window_Record rec;
  EXPECT_TRUE(button_state(demo.graphs, CmdSection, rec)->checked);
  K::WindowSelect(demo.drawing);
  EXPECT_EQ(K::WInfoError(), K::ErrNoWindow);
  K::WindowOutStatusBar(1, "main");  // the main window is current again
  EXPECT_EQ(T::window_record(0).status[0].text, "main");
}

}  // namespace
