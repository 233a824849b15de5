// A dialog's image field as a drawing canvas, in a dialog that is the main window's area: its pointer, resize and
// expose messages in the field's pixels, and its picture that follows the field's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_test_support.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;

constexpr int Dialog = 701, Canvas = 7001, Plain = 7002, Status = 7003;

// Registers the dialog before loading it, then shows it in pane 0 of the main window. Settling at
// the end lets the layout finish, so that the tests read final widget sizes.
void open_canvas_window() {
  K::WDialogRegister(Dialog, [](K::Dialog_Spec& d) {
    d.add(Status, K::Field_Kind::Text);
    // This flag is what sets the field apart from Plain, which is also an image but sends no
    // messages.
    d.add(Canvas, K::Field_Kind::Image).canvas = true;
    d.add(Plain, K::Field_Kind::Image);
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
  });
  K::WindowOpen("Canvas", 400, 300);
  K::WDialogLoad(Dialog);
  K::WDialogShowInPane(0);
  T::settle();
}

// b is the button that caused the event and held the buttons down after it: a move has no b, a
// release has nothing held. sendEvent delivers directly, so the widget has handled the event on
// return.
void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(Kit_Canvas_Field, PointerMessagesComeInTheFieldsPixelsAndTheDialogsName) {
  T::reset();
  open_canvas_window();
  K::WMessageEnable(K::MouseMove, 1);
  K::WMessageEnable(K::MouseButUp, 1);
  // Throws away the messages that opening the window caused, so the next one read comes from the
  // mouse.
  kit_test::drain();
  QWidget* canvas = T::field_widget(Dialog, Canvas);
  ASSERT_NE(canvas, nullptr);
  send_mouse(canvas, QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
  send_mouse(canvas, QEvent::MouseMove, {35, 47}, Qt::NoButton, Qt::LeftButton);
  send_mouse(canvas, QEvent::MouseButtonRelease, {36, 48}, Qt::LeftButton, Qt::NoButton);
  // A plain image field stays a picture: it sends nothing.
  send_mouse(T::field_widget(Dialog, Plain), QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::LeftButton);
  const std::vector<std::pair<int, std::pair<int, int>>> expected = {
      {K::MouseButDown, {30, 40}}, {K::MouseMove, {35, 47}}, {K::MouseButUp, {36, 48}}};
  for (const auto& [kind, at] : expected) {
    const kit_test::Got g = kit_test::next();
    EXPECT_EQ(g.kind, kind);
    EXPECT_TRUE(g.m.dialog);
    EXPECT_EQ(g.m.win, Dialog);
    // The left button is expected for the move too, although that event names no button and just
    // reports it as held.
    EXPECT_EQ(g.m.value1, K::LeftButton);
    EXPECT_EQ(g.m.value2, Canvas);
    EXPECT_EQ(g.m.x, at.first);
    EXPECT_EQ(g.m.y, at.second);
    EXPECT_EQ(g.m.nx, canvas->width());
  }
  // An empty queue proves that the press on Plain left no message.
  EXPECT_EQ(kit_test::next().kind, 0);
  T::reset();
}

TEST(Kit_Canvas_Field, TheFieldGrowsWithTheWindowAndItsPictureFollows) {
  T::reset();
  open_canvas_window();
  kit_test::drain();
  QWidget* canvas = T::field_widget(Dialog, Canvas);
  const QSize before = canvas->size();
  EXPECT_GT(before.height(), 100) << "the canvas takes the room the other fields leave";
  K::WDialogSelect(Dialog);
  K::IGrSelect(K::TargetField, Canvas);
  EXPECT_EQ(K::WInfoGrTarget(1), before.width());
  EXPECT_EQ(K::WInfoGrTarget(2), before.height());

  T::window_widget(0)->resize(600, 500);
  T::settle();
  const QSize after = canvas->size();
  EXPECT_GT(after.width(), before.width());
  EXPECT_GT(after.height(), before.height());
  bool resized = false, exposed = false;
  // Reads until the queue is empty and skips other fields' messages. Resize and Expose may arrive
  // in either order and more than once; one Resize must carry the final size.
  for (kit_test::Got g = kit_test::next(); g.kind != 0; g = kit_test::next()) {
    if (!g.m.dialog || g.m.value2 != Canvas) continue;
    resized |= g.kind == K::Resize && g.m.nx == after.width() && g.m.ny == after.height();
    exposed |= g.kind == K::Expose;
  }
  EXPECT_TRUE(resized);
  EXPECT_TRUE(exposed);
  EXPECT_EQ(K::WInfoGrTarget(1), after.width()) << "the picture follows the field";
  EXPECT_EQ(K::WInfoGrTarget(2), after.height());
  // 1 asks for the width and 2 for the height; 3 is refused.
  K::WInfoGrTarget(3);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  T::reset();
}

}  // namespace
