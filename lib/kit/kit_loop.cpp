// The kit's start, its error state, the message queue and loop, windows, menus, toolbars and the status bar.
#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QTimer>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace vx::kit {
namespace detail {

Kit_State& S() {
  static Kit_State s;
  return s;
}

void fail(int code, std::string_view message) {
  Err_Kit = true;
  Err_Kit_Code = code;
  Err_Kit_Mess = message;
}

QFont family_font(int family) {
  const QString name = family == FontMono    ? QStringLiteral("DejaVu Sans Mono")
                       : family == FontSerif ? QStringLiteral("DejaVu Serif")
                                             : QStringLiteral("DejaVu Sans");
  if (QFontDatabase::hasFamily(name)) return QFont(name);
  if (family == FontMono) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QFont f = QApplication::font();
  f.setStyleHint(family == FontSerif ? QFont::Serif : QFont::SansSerif);
  f.setFamilies({});
  return f;
}

QColor colour_of(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }
int rgb_of(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

bool input_held() {
  if (S().holds > 0) return true;
  for (auto& [id, d] : S().dialogs) {
    if (d->type == DialogSemiModeless || d->running) return true;
  }
  return false;
}

void push(int itype, const Win_Message& msg) {
  Kit_State& s = S();
  if (itype == MouseMove && !s.deliver_move) return;
  // A release that comes while its press still waits in the queue (a click whose two events arrive together) is
  // kept with it: the program switches releases on when it takes the press, and the pair must stay whole. take()
  // drops it if releases are still off by then.
  if (itype == MouseButUp && !s.deliver_up &&
      std::none_of(s.queue.begin(), s.queue.end(), [](const auto& e) { return e.first == MouseButDown; }))
    return;
  if (itype == FieldChanged && !s.deliver_changed) return;
  // A dialog that holds the windows back drops their input; repaints, resizes and close requests still come.
  const bool input = itype == KeyDown || itype == CommandRequested || itype == MouseButDown || itype == MouseButUp ||
                     itype == MouseMove;
  if (input && !msg.dialog && input_held()) return;
  // While a started program is waited for, a dialog's buttons and fields are as dead as the windows: a press
  // queued now would start its action after the run, on what the run has changed.
  if (s.program_waits > 0 && (input || itype == PushButton || itype == FieldChanged)) return;
  s.queue.emplace_back(itype, msg);
}

bool take(int& itype, Win_Message& msg) {
  Kit_State& s = S();
  // A release kept for its press is handed out only if the press switched releases on.
  while (!s.queue.empty() && s.queue.front().first == MouseButUp && !s.deliver_up) s.queue.pop_front();
  if (s.queue.empty()) return false;
  itype = s.queue.front().first;
  msg = s.queue.front().second;
  s.queue.pop_front();
  return true;
}

// The window a message the program takes was asked from. A move or a release is no request, and a repaint, a resize
// or a timer is no user's at all; a dialog's button or field asks from the window that owns the dialog.
void note_asker(int itype, const Win_Message& msg) {
  Kit_State& s = S();
  const bool asks = itype == KeyDown || itype == CommandRequested || itype == MouseButDown || itype == CloseRequest ||
                    itype == PushButton || itype == FieldChanged;
  if (asks && !msg.dialog) {
    s.asking_window = msg.win;
  } else if (asks) {
    const auto d = s.dialogs.find(msg.win);
    if (d != s.dialogs.end() && d->second->owner >= 0) s.asking_window = d->second->owner;
  }
}

void serve(bool waiting) {
  if (waiting) {
    // Qt's X11 connection sets aside the input events (a close box's request among them) that come while Qt
    // processes events without user input, and hands them out only once the next event from the server wakes the
    // loop: without a poke, a close request or a click sent to an idle program waited for a key that never came.
    QTimer poke;
    poke.setInterval(200);
    QObject::connect(&poke, &QTimer::timeout, [] {
      if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    });
    poke.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Kit_Window* window(int handle) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end()) {
    fail(ErrNoWindow, "No window of handle " + std::to_string(handle));
    return nullptr;
  }
  return &it->second;
}

Kit_Window* bars_window(int handle) {
  Kit_Window* w = window(handle);
  if (!w) return nullptr;
  Kit_Window* t = w->frame ? w : window(w->top);
  if (t && !t->frame) {
    fail(ErrNoWindow, "No window holds the pane " + std::to_string(handle));
    return nullptr;
  }
  return t;
}

QWidget* area_of(Kit_Window& w) {
  return w.editor ? static_cast<QWidget*>(w.editor) : static_cast<QWidget*>(w.canvas);
}

QVBoxLayout* pane_layout(int handle) {
  Kit_Window* w = window(handle);
  if (!w) return nullptr;
  if (w->frame && w->holder == w->frame) {
    // The area alone fills its window: it is put into a holder of its own, as a pane's is, so that a split or a
    // dialog can stand beside it or in its place.
    auto* holder = new QWidget();
    auto* lay = new QVBoxLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    QWidget* central = w->frame->takeCentralWidget();
    if (central) lay->addWidget(central);
    w->frame->setCentralWidget(holder);
    w->holder = holder;
  }
  auto* lay = qobject_cast<QVBoxLayout*>(w->holder->layout());
  if (!lay) fail(ErrNoWindow, "The area of window " + std::to_string(handle) + " takes no pane");
  return lay;
}

namespace {

// Where the pointer is: pixels from the top left, and graphics coordinates 0 to 1 across and up.
void place(Win_Message& m, const QPoint& pt, int width, int height) {
  m.x = pt.x();
  m.y = pt.y();
  const int w = std::max(1, width - 1), h = std::max(1, height - 1);
  m.gx = static_cast<float>(pt.x()) / static_cast<float>(w);
  m.gy = 1.0f - static_cast<float>(pt.y()) / static_cast<float>(h);
}

// Where the window's drawing area starts below its own top: the height of its menu bar and toolbars once laid out
// (0 without an area).
int area_top(const QMainWindow* f) {
  const QWidget* area = f->centralWidget();
  return area ? area->mapTo(f, QPoint(0, 0)).y() : 0;
}

}  // namespace

void place_pointer(Win_Message& m, int kind, QMouseEvent* e, int width, int height) {
  place(m, e->position().toPoint(), width, height);
  const Qt::MouseButton b = kind == MouseMove ? Qt::NoButton : e->button();
  const Qt::MouseButtons held = e->buttons();
  if (b == Qt::LeftButton || (b == Qt::NoButton && (held & Qt::LeftButton))) {
    m.value1 = LeftButton;
  } else if (b == Qt::MiddleButton || (b == Qt::NoButton && (held & Qt::MiddleButton))) {
    m.value1 = MiddleButton;
  } else if (b == Qt::RightButton || (b == Qt::NoButton && (held & Qt::RightButton))) {
    m.value1 = RightButton;
  }
}

// ---- the drawing area ----------------------------------------------------------------------------------------

Canvas::Canvas(int h, QWidget* parent) : QWidget(parent), handle(h) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

Canvas::~Canvas() { forget_picture(&image); }

void Canvas::paintEvent(QPaintEvent*) {
  ++paints;
  settle(&image);
  QPainter p(this);
  if (image.isNull()) {
    p.fillRect(rect(), Qt::white);
  } else {
    p.drawImage(0, 0, image);
  }
}

void Canvas::resizeEvent(QResizeEvent*) {
  // The bitmap keeps what was drawn; new parts are white.
  settle(&image);
  QImage next(size(), QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image);
  }
  image = next;
  if (isVisible()) {
    Win_Message m;
    m.win = handle;
    m.nx = width();
    m.ny = height();
    push(Resize, m);
    push(Expose, m);
  }
}

void Canvas::showEvent(QShowEvent*) {
  Win_Message m;
  m.win = handle;
  m.nx = width();
  m.ny = height();
  push(Expose, m);
}

void Canvas::mouse_message(int kind, QMouseEvent* e) {
  Win_Message m;
  m.win = handle;
  place_pointer(m, kind, e, width(), height());
  // A move tells what is held, as a drag needs to know: 1 Ctrl, 2 Shift, 4 left, 8 middle, 16 right button.
  if (kind == MouseMove) {
    const Qt::KeyboardModifiers k = e->modifiers();
    const Qt::MouseButtons b = e->buttons();
    m.value2 = ((k & Qt::ControlModifier) ? MoveCtrl : 0) + ((k & Qt::ShiftModifier) ? MoveShift : 0) +
               ((b & Qt::LeftButton) ? MoveLeft : 0) + ((b & Qt::MiddleButton) ? MoveMiddle : 0) +
               ((b & Qt::RightButton) ? MoveRight : 0);
  }
  push(kind, m);
}

void Canvas::mousePressEvent(QMouseEvent* e) { mouse_message(MouseButDown, e); }
void Canvas::mouseReleaseEvent(QMouseEvent* e) { mouse_message(MouseButUp, e); }
void Canvas::mouseMoveEvent(QMouseEvent* e) { mouse_message(MouseMove, e); }

void Canvas::wheelEvent(QWheelEvent* e) {
  // A step is 15 degrees (120 eighths); a fine-grained wheel sends parts of one, kept until they make a step.
  wheel_rest += e->angleDelta().y();
  const int steps = wheel_rest / 120;
  wheel_rest -= steps * 120;
  e->accept();
  if (steps == 0) return;
  Win_Message m;
  m.win = handle;
  place(m, e->position().toPoint(), width(), height());
  m.value1 = steps > 0 ? WheelNearer : WheelFarther;
  for (int i = 0; i < std::abs(steps); ++i) push(MouseButDown, m);
}

void Canvas::keyPressEvent(QKeyEvent* e) {
  Win_Message m;
  m.win = handle;
  const QString t = e->text();
  m.value1 = t.isEmpty() ? e->key() : static_cast<int>(t.at(0).unicode());
  push(KeyDown, m);
}

bool Frame::event(QEvent* e) {
  const bool done = QMainWindow::event(e);
  // The display learns where this window's bars end whenever they may have moved, so that the windows other programs
  // open later leave them clear.
  const QEvent::Type t = e->type();
  if ((t == QEvent::Show || t == QEvent::Resize || t == QEvent::LayoutRequest) && isVisible() && !closing) {
    const int bars = std::max(0, area_top(this));
    if (bars != told_bars) {
      told_bars = bars;
      tell_bars(this, bars);
    }
  }
  return done;
}

void Frame::closeEvent(QCloseEvent* e) {
  if (closing) {
    e->accept();
    return;
  }
  // The program decides: the close box only asks.
  e->ignore();
  Win_Message m;
  m.win = handle;
  push(CloseRequest, m);
}

namespace {

bool holds(const std::vector<int>& commands, int command) {
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// Whether a window's menu or one of its toolbars shows the command.
bool shows(const Window_Bars& b, int command) {
  if (holds(b.menu_commands, command)) return true;
  for (int k = 0; k < 4; ++k) {
    if (b.places[k] && holds(b.place_commands[k], command)) return true;
  }
  return false;
}

// The actions of a command in every window; shown_only keeps those a menu or toolbar shows.
std::vector<QAction*> actions_of(int command, bool shown_only) {
  std::vector<QAction*> out;
  for (auto& [h, w] : S().windows) {
    if (!w.frame) continue;
    auto it = w.bars.actions.find(command);
    if (it == w.bars.actions.end()) continue;
    if (!shown_only || shows(w.bars, command)) out.push_back(it->second);
  }
  return out;
}

// The action of a command in window w, made on first use with the state that the number has where it is shown.
QAction* action_of(Kit_Window& w, int command) {
  auto it = w.bars.actions.find(command);
  if (it != w.bars.actions.end()) return it->second;
  const std::vector<QAction*> others = actions_of(command, true);
  auto* a = new QAction(QString::number(command), w.frame);
  a->setData(command);
  if (!others.empty()) {
    a->setEnabled(others.front()->isEnabled());
    a->setCheckable(others.front()->isCheckable());
    a->setChecked(others.front()->isChecked());
  }
  const int handle = w.handle;
  QObject::connect(a, &QAction::triggered, [a, handle, command]() {
    // Qt has turned the check mark over; it is the program's to set, so it is put back before the command goes.
    if (a->isCheckable()) {
      QSignalBlocker quiet(a);
      a->setChecked(!a->isChecked());
    }
    Win_Message m;
    m.win = handle;
    m.value1 = command;
    push(CommandRequested, m);
  });
  w.bars.actions[command] = a;
  return a;
}

// A popup that carries a number takes states by it, as an item does: disabled it cannot be opened.
void number_popup(Kit_Window& w, QMenu* popup, const Menu_Item& it) {
  if (it.command == 0) return;
  QAction* a = popup->menuAction();
  a->setCheckable(it.checkable);
  w.bars.actions[it.command] = a;
  w.bars.menu_commands.push_back(it.command);
}

// The item's help, blank when it has none.
QString help_of(const Menu_Resource& menu, int command) {
  const auto h = menu.help.find(command);
  return h == menu.help.end() ? QString() : QString::fromStdString(h->second);
}

void fill_menu(Kit_Window& w, QMenu* menu, const std::vector<Menu_Item>& items, const Menu_Resource& resource) {
  for (const Menu_Item& it : items) {
    if (!it.items.empty()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(it.text));
      number_popup(w, sub, it);
      fill_menu(w, sub, it.items, resource);
    } else if (it.command == 0) {
      menu->addSeparator();
    } else {
      QAction* a = action_of(w, it.command);
      w.bars.menu_commands.push_back(it.command);
      a->setText(QString::fromStdString(it.text));
      a->setCheckable(it.checkable || a->isCheckable());
      if (!it.shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(it.shortcut)));
      a->setStatusTip(help_of(resource, it.command));
      menu->addAction(a);
    }
  }
}

Canvas* new_area(int handle, QWidget* holder, Kit_Window& w) {
  w.handle = handle;
  w.holder = holder;
  w.canvas = new Canvas(handle, holder);
  return w.canvas;
}

}  // namespace

}  // namespace detail

using namespace detail;

int WInfoError() {
  const int code = Err_Kit_Code;
  init_err_kit();
  return code;
}

bool WInitialise() {
  if (QApplication::instance() != nullptr) return true;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((platform == nullptr || *platform == '\0') && (display == nullptr || *display == '\0') &&
      (wayland == nullptr || *wayland == '\0')) {
    // Qt would abort the program here; the caller gets the error instead.
    fail(ErrNoDisplay, "No display: set DISPLAY, or QT_QPA_PLATFORM=offscreen for a run without one");
    return false;
  }
  // Qt's X11 connection sets aside the input events (a close box's request among them) that come while it serves
  // events without the user's input, and its GLib event source wakes only for the events of its main queue: such a
  // request waited for another event from the server, on a loaded machine for good. Qt's own dispatcher takes the
  // set-aside events at every turn of the loop. A user's own setting stays.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  static int argc = 1;
  static char name[] = "vardex";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return true;
}

void WMessage(int& itype, Win_Message& msg) {
  if (!WInitialise()) {
    itype = 0;
    return;
  }
  serve(false);
  while (!take(itype, msg)) serve(true);
  note_asker(itype, msg);
}

void WMessagePeek(int& itype, Win_Message& msg) {
  itype = 0;
  if (!WInitialise()) return;
  serve(false);
  if (!take(itype, msg)) itype = 0;
  else note_asker(itype, msg);
}

void WMessageOrIdle(int& itype, Win_Message& msg, const std::function<void()>& idle) {
  if (!idle) {
    WMessage(itype, msg);
    return;
  }
  for (;;) {
    WMessagePeek(itype, msg);
    if (itype != 0) return;
    idle();
  }
}

void WMessageEnable(int kind, int on) {
  Kit_State& s = S();
  if (kind == MouseMove) {
    s.deliver_move = on != 0;
  } else if (kind == MouseButUp) {
    s.deliver_up = on != 0;
  } else if (kind == FieldChanged) {
    s.deliver_changed = on != 0;
  }
  if (on == 0) {
    // What was queued of a kind just switched off is not handed out any more.
    std::erase_if(s.queue, [kind](const auto& e) { return e.first == kind; });
  }
}

void WMessageTimer(int msecs, int id) {
  if (!WInitialise()) return;
  Kit_State& s = S();
  auto it = s.timers.find(id);
  if (it != s.timers.end()) {
    delete it->second;
    s.timers.erase(it);
  }
  if (msecs <= 0) return;
  auto* t = new QTimer();
  // Qt's default coarse timer may fire up to 5 % late on every tick, so a program stepping at 100 ms would make
  // fewer than ten steps a second; the period a program asks for is the period it gets.
  t->setTimerType(Qt::PreciseTimer);
  QObject::connect(t, &QTimer::timeout, [id]() {
    // One tick waiting is enough: ticks do not pile up behind a busy program.
    for (const auto& e : S().queue) {
      if (e.first == TimerExpired && e.second.value1 == id) return;
    }
    Win_Message m;
    m.value1 = id;
    push(TimerExpired, m);
  });
  t->start(msecs);
  s.timers[id] = t;
}

void WMessageTimedWait(int msecs) {
  if (!WInitialise()) return;
  QElapsedTimer clock;
  clock.start();
  QTimer alarm;
  alarm.setSingleShot(true);
  alarm.setTimerType(Qt::PreciseTimer);
  // As the wait for a started program does, this one serves Qt's events, so that the windows stay painted and
  // answer resizes; what arrives only goes to the queue, so the caller's handlers are not entered before the wait
  // ends. The alarm is set again for what remains, so that the wait never blocks past its end.
  for (qint64 left = msecs; left > 0; left = msecs - clock.elapsed()) {
    alarm.start(static_cast<int>(left));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// ---- windows -------------------------------------------------------------------------------------------------

namespace {

// The height above a window's drawing area: its title (a window manager's frame), menu bar and toolbars.
int menu_bottom_of(Frame* f) {
  // A window opened a moment ago has not been laid out yet: its layout is run first, so that the bars have their
  // places (and their heights, where the area has none yet).
  if (f->layout()) f->layout()->activate();
  int inside = area_top(f);
  if (inside <= 0) {
    if (f->menuWidget()) inside += f->menuWidget()->sizeHint().height();
    for (const QToolBar* bar : f->findChildren<QToolBar*>())
      if (!bar->isHidden()) inside += bar->sizeHint().height();
  }
  return std::max(0, f->geometry().top() - f->frameGeometry().top()) + inside;
}

}  // namespace

std::string detail::opener_place() {
  const Kit_State& s = S();
  const auto it = s.windows.find(0);
  if (it == s.windows.end() || !it->second.frame || !it->second.frame->isVisible()) return {};
  Frame* f = it->second.frame;
  const QRect r = f->frameGeometry();
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height()) + "," + std::to_string(menu_bottom_of(f));
}

namespace {

// The starter's place from the environment, when a window program started this one.
bool place_from_opener(QWidget* window) {
  const QByteArray text = qgetenv(Opener_Place);
  const QList<QByteArray> parts = text.split(',');
  if (parts.size() != 5) return false;
  int v[5] = {};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || (i >= 2 && v[i] < 0) || std::abs(v[i]) > 100000) return false;
  }
  std::vector<QRect> windows = desktop_windows();
  // The starter's own frame, whatever the server has seen of it yet: lowest, below the windows it started, where the
  // server's own list (lowest first) does not place it otherwise.
  windows.insert(windows.begin(), QRect(v[0], v[1], v[2], v[3]));
  place_beside(window, QRect(v[0], v[1], v[2], v[3]), v[4], desktop_bars(), false, windows);
  return true;
}

}  // namespace

void WindowOpen(std::string_view title, double width, double height, int menu, int flags, int x, int y) {
  if (!WInitialise()) return;
  Kit_State& s = S();
  if (s.windows.count(0) != 0) WindowClose();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const int w = width <= 1.0 ? static_cast<int>(width * screen.width()) : static_cast<int>(width);
  const int h = height <= 1.0 ? static_cast<int>(height * screen.height()) : static_cast<int>(height);
  auto* f = new Frame(0);
  f->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
  if ((flags & WinStayOnTop) != 0) f->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Kit_Window& kw = s.windows[0];
  kw.frame = f;
  f->setCentralWidget(new_area(0, f, kw));
  f->resize(std::max(w, 64), std::max(h, 64));
  // Started from another window program, the window stands beside its starter's even where the program names a place
  // of its own: that place would cover the starter's bars (or another program's started from it).
  if (!place_from_opener(f) && x >= 0 && y >= 0) f->move(x, y);
  s.current_window = 0;
  if (menu != 0) WMenu(menu);
  f->show();
}

void WindowClose() {
  Kit_State& s = S();
  close_all_dialogs();
  for (auto& [h, w] : s.windows) {
    if (w.frame) {
      w.frame->closing = true;
      w.frame->close();
      w.frame->deleteLater();
    }
  }
  // The actions, toolbars and status parts go with their frames.
  s.windows.clear();
  s.current_window = 0;
  s.asking_window = 0;
  s.next_handle = 1;
  serve(false);
}

void WindowOpenChild(int& handle, std::string_view title, int width, int height, int flags, int x, int y) {
  handle = -1;
  if (!WInitialise()) return;
  Kit_State& s = S();
  const int h = s.next_handle++;
  auto* f = new Frame(h);
  f->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
  if ((flags & WinStayOnTop) != 0) f->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Kit_Window& kw = s.windows[h];
  kw.frame = f;
  kw.top = h;
  f->setCentralWidget(new_area(h, f, kw));
  f->resize(std::max(width, 16), std::max(height, 16));
  Frame* parent = placing_parent();
  if (x >= 0 && y >= 0) f->move(x, y);
  else if (parent) {
    std::vector<QRect> bars = desktop_bars();
    for (const auto& [number, other] : s.windows) {
      if (other.frame && other.top == number && other.frame->isVisible() && other.frame != parent) {
        const QRect g = other.frame->frameGeometry();
        bars.emplace_back(g.topLeft(), QSize(g.width(), menu_bottom_of(other.frame)));
      }
    }
    place_beside(f, parent->frameGeometry(), menu_bottom_of(parent), bars, (flags & WinFitBeside) != 0);
  }
  f->show();
  s.current_window = h;
  handle = h;
}

void WindowCloseChild(int handle) {
  Kit_State& s = S();
  if (handle == 0) {
    fail(ErrNoWindow, "The main window is closed by WindowClose");
    return;
  }
  Kit_Window* w = window(handle);
  if (!w) return;
  // A window goes with its panes, the dialogs shown in them or owned by them, its menu, toolbars and status bar
  // (children of its frame), and whatever of theirs still waits in the queue.
  std::vector<int> gone;
  for (auto& [h, kw] : s.windows) {
    if (h == handle || (w->frame && !kw.frame && kw.top == handle)) gone.push_back(h);
  }
  std::vector<int> dialogs;
  for (auto& [id, d] : s.dialogs) {
    if (holds(gone, d->pane) || holds(gone, d->owner)) dialogs.push_back(id);
  }
  for (int id : dialogs) WDialogUnload(id);
  if (w->frame) {
    w->frame->closing = true;
    w->frame->close();
    w->frame->deleteLater();
  }
  for (int h : gone) {
    s.windows.erase(h);
    if (s.current_window == h) s.current_window = 0;
    if (s.asking_window == h) s.asking_window = 0;
  }
  std::erase_if(s.queue, [&gone](const auto& e) { return !e.second.dialog && holds(gone, e.second.win); });
}

void WindowSplit(int& pane, int direction, int size) { WindowSplit(pane, direction, size, 0); }

void WindowSplit(int& pane, int direction, int size, int parent) {
  pane = -1;
  Kit_Window* w = bars_window(parent);
  if (!w) return;
  Frame* f = w->frame;
  const int top = w->handle;
  Kit_State& s = S();
  const bool first_split = w->holder == w->frame;
  const QSize before = f->centralWidget() ? f->centralWidget()->size() : f->size();
  if (first_split && !pane_layout(top)) return;
  auto* split = new QSplitter(direction == 1 ? Qt::Vertical : Qt::Horizontal, f);
  QWidget* first = f->takeCentralWidget();
  split->addWidget(first);
  const int h = s.next_handle++;
  auto* holder = new QWidget(split);
  Kit_Window& kw = s.windows[h];
  kw.top = top;
  Canvas* c = new_area(h, holder, kw);
  auto* lay = new QVBoxLayout(holder);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(c);
  split->addWidget(holder);
  f->setCentralWidget(split);
  const int total = direction == 1 ? before.height() : before.width();
  const int one = size > 0 ? std::min(size, std::max(1, total - 1)) : total / 2;
  split->setSizes({one, std::max(1, total - one)});
  pane = h;
}

void WindowSelect(int handle) {
  if (window(handle)) S().current_window = handle;
}

int WInfoWindowCurrent() { return S().current_window; }

void WindowTitle(std::string_view title) {
  Kit_Window* w = window(S().current_window);
  if (!w) return;
  QWidget* top = w->frame ? static_cast<QWidget*>(w->frame) : w->holder->window();
  top->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
}

int WInfoWindow(int handle, int item) {
  Kit_Window* w = window(handle);
  if (!w) return 0;
  QWidget* area = w->editor ? static_cast<QWidget*>(w->editor) : static_cast<QWidget*>(w->canvas);
  return item == 1 ? area->width() : item == 2 ? area->height() : 0;
}

int WInfoScreen(int item) {
  if (!WInitialise()) return 0;
  QScreen* sc = QGuiApplication::primaryScreen();
  if (item == 1) return sc->geometry().width();
  if (item == 2) return sc->geometry().height();
  if (item == 3) return static_cast<int>(sc->logicalDotsPerInch());
  return 0;
}

void WindowStatusBarParts(int parts, const std::vector<int>& widths, const std::vector<int>& styles) {
  Kit_Window* w = bars_window(S().current_window);
  if (!w) return;
  if (parts < 1 || parts > 8) {
    fail(ErrBadValue, "A status bar has 1 to 8 parts");
    return;
  }
  for (const int style : styles) {
    if (style != StatusPartPlain && style != StatusPartSunken && style != StatusPartRaised) {
      fail(ErrBadValue, "No status-bar part style " + std::to_string(style));
      return;
    }
  }
  // The widths are weights of the bar's width, so that the parts keep their shares as the window is resized; a
  // part without one takes the rest, as much as a part of the mean weight given.
  std::vector<long long> weights(static_cast<size_t>(parts), 0);
  long long sum = 0, given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (i < widths.size() && widths[i] > 0) {
      weights[i] = widths[i];
      sum += widths[i];
      ++given;
    }
  }
  const long long rest = given > 0 ? std::max(1LL, sum / given) : 1;
  for (long long& x : weights) {
    if (x == 0) x = rest;
  }
  // Stretch factors are ints of the layout: large weights are brought down in proportion.
  const long long top = *std::max_element(weights.begin(), weights.end());
  const long long scale = top > 10000 ? top / 10000 + 1 : 1;
  QStatusBar* bar = w->frame->statusBar();
  for (QLabel* p : w->bars.status_parts) {
    bar->removeWidget(p);
    delete p;
  }
  w->bars.status_parts.clear();
  for (size_t i = 0; i < weights.size(); ++i) {
    const long long x = weights[i];
    const int style = i < styles.size() ? styles[i] : StatusPartSunken;
    auto* l = new QLabel(bar);
    l->setFrameStyle(style == StatusPartPlain    ? QFrame::NoFrame
                     : style == StatusPartRaised ? QFrame::Panel | QFrame::Raised
                                                 : QFrame::Panel | QFrame::Sunken);
    // The texts do not widen their parts: the weights alone share the bar.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(1);
    bar->addWidget(l, static_cast<int>(std::max(1LL, x / scale)));
    w->bars.status_parts.push_back(l);
  }
}

void WindowOutStatusBar(int part, std::string_view text) {
  Kit_Window* w = bars_window(S().current_window);
  if (!w) return;
  auto& parts = w->bars.status_parts;
  if (part < 1 || part > static_cast<int>(parts.size())) {
    fail(ErrBadValue, "No status-bar part " + std::to_string(part) + " in window " + std::to_string(w->handle));
    return;
  }
  parts[static_cast<size_t>(part - 1)]->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

// ---- menus and toolbars --------------------------------------------------------------------------------------

void WMenuRegister(int id, const Menu_Resource& menu) { S().menus[id] = menu; }
void WToolbarRegister(int id, const Toolbar_Resource& toolbar) { S().toolbars[id] = toolbar; }

void WMenu(int id) {
  Kit_Window* w = bars_window(S().current_window);
  if (!w) return;
  // Menu 0 takes the bar away: a window that swaps its menu for toolbars shows none meanwhile.
  static const Menu_Resource no_menu{};
  auto it = S().menus.find(id);
  if (id != 0 && it == S().menus.end()) {
    fail(ErrNoResource, "No menu " + std::to_string(id) + " registered");
    return;
  }
  const Menu_Resource& menu = id == 0 ? no_menu : it->second;
  QMenuBar* bar = w->frame->menuBar();
  bar->clear();
  // The popups of the menu replaced go with it (their submenus are their children).
  // A numbered popup's action is its menu's and goes with it.
  for (auto a = w->bars.actions.begin(); a != w->bars.actions.end();) {
    if (a->second->parent() != w->frame) a = w->bars.actions.erase(a);
    else ++a;
  }
  for (QMenu* m : w->bars.menus) delete m;
  w->bars.menus.clear();
  for (QAction* f : w->bars.bar_faces) delete f;
  w->bars.bar_faces.clear();
  w->bars.menu_commands.clear();
  for (const Menu_Item& top : menu.items) {
    if (!top.items.empty()) {
      QMenu* m = bar->addMenu(QString::fromStdString(top.text));
      w->bars.menus.push_back(m);
      number_popup(*w, m, top);
      fill_menu(*w, m, top.items, menu);
    } else if (top.command != 0) {
      QAction* a = action_of(*w, top.command);
      a->setText(QString::fromStdString(top.text));
      w->bars.menu_commands.push_back(top.command);
      // The bar shows a face of its own for the command: Qt paints a bar item's icon in place of its text, and a
      // toolbar button of the same number gives the command an icon. The face follows the command's state.
      a->setStatusTip(help_of(menu, top.command));
      auto* face = new QAction(a->text(), bar);
      face->setData(top.command);
      face->setStatusTip(a->statusTip());
      face->setEnabled(a->isEnabled());
      QObject::connect(face, &QAction::triggered, a, [a]() { a->trigger(); });
      QObject::connect(a, &QAction::changed, face, [a, face]() {
        face->setEnabled(a->isEnabled());
        face->setText(a->text());
      });
      w->bars.bar_faces.push_back(face);
      bar->addAction(face);
    }
  }
  // Items' help shows in the window's status bar, which the window then has.
  if (!menu.help.empty()) (void)w->frame->statusBar();
}

namespace {

// The actions of a command that some window shows; none, with the error set, when no window's menu or toolbar shows
// it: such a state is left alone.
std::vector<QAction*> shown_actions(int command) {
  std::vector<QAction*> out = actions_of(command, true);
  if (out.empty()) fail(ErrNoResource, "No menu item or button " + std::to_string(command));
  return out;
}

}  // namespace

void WMenuSetState(int command, int kind, int value) {
  if (shown_actions(command).empty()) return;
  // Every window's action of the number takes the state, shown or not, so that they stay one command.
  for (QAction* a : actions_of(command, false)) {
    if (kind == ItemEnabled) {
      a->setEnabled(value != 0);
    } else if (kind == ItemChecked) {
      a->setCheckable(true);
      a->setChecked(value != 0);
    }
  }
}

int WMenuGetState(int command, int kind) {
  const std::vector<QAction*> a = shown_actions(command);
  if (a.empty()) return 0;
  if (kind == ItemEnabled) return a.front()->isEnabled() ? 1 : 0;
  if (kind == ItemChecked) return a.front()->isChecked() ? 1 : 0;
  return 0;
}

void WMenuSetString(int command, std::string_view text) {
  if (shown_actions(command).empty()) return;
  for (QAction* a : actions_of(command, false)) a->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void WMenuToolbar(int id, int place) {
  Kit_Window* w = bars_window(S().current_window);
  if (!w) return;
  if (place < 1 || place > 4) {
    fail(ErrBadValue, "A toolbar place is 1 to 4");
    return;
  }
  Kit_State& s = S();
  auto it = s.toolbars.find(id);
  if (id != 0 && it == s.toolbars.end()) {
    fail(ErrNoResource, "No toolbar " + std::to_string(id) + " registered");
    return;
  }
  Frame* f = w->frame;
  QToolBar*& slot = w->bars.places[place - 1];
  std::vector<QToolBar*>& rows = w->bars.place_rows[place - 1];
  for (QToolBar* row : rows) {
    f->removeToolBar(row);
    delete row;
  }
  rows.clear();
  if (slot) {
    f->removeToolBar(slot);
    delete slot;
    slot = nullptr;
  }
  w->bars.place_commands[place - 1].clear();
  w->bars.place_wraps[place - 1] = false;
  if (id == 0) return;
  w->bars.place_wraps[place - 1] = it->second.wrap;
  const int size = it->second.icon_size >= 32 ? 32 : 16;
  const auto new_bar = [&] {
    auto* bar = new QToolBar(f);
    bar->setIconSize(QSize(size, size));
    bar->setMovable(false);
    return bar;
  };
  slot = new_bar();
  QToolBar* bar = slot;
  // A wrapped bar is filled a group (the buttons between two separators) at a time; a group that would take the
  // row past the window's width begins the next row.
  const std::vector<Toolbar_Button>& buttons = it->second.buttons;
  const int room = f->width();
  std::vector<QAction*> group;
  for (size_t i = 0; i <= buttons.size(); ++i) {
    const bool group_ends = i == buttons.size() || buttons[i].command == 0;
    if (group_ends && it->second.wrap && !group.empty() && !bar->actions().isEmpty() &&
        bar->sizeHint().width() > room) {
      for (QAction* a : group) bar->removeAction(a);
      // The separator left at the row's end goes with it.
      if (!bar->actions().isEmpty() && bar->actions().back()->isSeparator()) bar->removeAction(bar->actions().back());
      bar = new_bar();
      rows.push_back(bar);
      for (QAction* a : group) bar->addAction(a);
    }
    if (group_ends) group.clear();
    if (i == buttons.size()) break;
    const Toolbar_Button& b = buttons[i];
    if (b.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = action_of(*w, b.command);
    QIcon icon = b.icon.empty() ? QIcon() : QIcon(QString::fromStdString(b.icon));
    // No image of the program's own: the suite's picture for what the button does, read from its tooltip or, for a
    // button without one, from its menu item's words.
    if (icon.isNull()) icon = toolbar_picture(b.tooltip.empty() ? a->text() : QString::fromStdString(b.tooltip), size);
    a->setIcon(icon);
    if (!b.tooltip.empty()) a->setToolTip(QString::fromStdString(b.tooltip));
    bar->addAction(a);
    group.push_back(a);
    w->bars.place_commands[place - 1].push_back(b.command);
  }
  // The bars stand in the order of their places. A bar put after those of the lower places, none of them wrapped, is
  // added at the end as it always was; otherwise the bars are laid out again in their places' order, each wrapped
  // bar's further rows below its first, and a bar that follows a wrapped one beside its last row where it fits there,
  // else in a row of its own.
  bool in_order = !it->second.wrap;
  for (int k = 0; k < 4; ++k) {
    if (!w->bars.places[k]) continue;
    if (k > place - 1 || w->bars.place_wraps[k]) in_order = false;
  }
  if (in_order) {
    f->addToolBar(Qt::TopToolBarArea, slot);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    if (w->bars.places[k] && w->bars.places[k] != slot) f->removeToolBar(w->bars.places[k]);
    if (k != place - 1)
      for (QToolBar* row : w->bars.place_rows[k]) f->removeToolBar(row);
  }
  int row_width = 0;
  bool after_wrapped = false, first = true;
  for (int k = 0; k < 4; ++k) {
    QToolBar* t = w->bars.places[k];
    if (!t) continue;
    const int width = t->sizeHint().width();
    if (!first && after_wrapped && row_width + width > room) {
      f->addToolBarBreak(Qt::TopToolBarArea);
      row_width = 0;
    }
    // A bar taken out to be put back was hidden by its removal; the new one shows as an added bar always did.
    f->addToolBar(Qt::TopToolBarArea, t);
    if (k != place - 1) t->show();
    row_width += width;
    for (QToolBar* row : w->bars.place_rows[k]) {
      f->addToolBarBreak(Qt::TopToolBarArea);
      f->addToolBar(Qt::TopToolBarArea, row);
      if (k != place - 1) row->show();
      row_width = row->sizeHint().width();
    }
    after_wrapped = w->bars.place_wraps[k];
    first = false;
  }
}

void WCursorShape(int shape) {
  if (!WInitialise()) return;
  Qt::CursorShape c = Qt::ArrowCursor;
  if (shape == CursorBusy) c = Qt::WaitCursor;
  if (shape == CursorText) c = Qt::IBeamCursor;
  if (shape == CursorCross) c = Qt::CrossCursor;
  if (shape == CursorMove) c = Qt::SizeAllCursor;
  for (auto& [h, w] : S().windows) {
    if (w.canvas) w.canvas->setCursor(c);
  }
}

// ---- the test seam's windows ---------------------------------------------------------------------------------

namespace test {

void inject(int itype, const Win_Message& msg) { push(itype, msg); }

size_t queued() { return S().queue.size(); }

bool message_enabled(int kind) {
  const Kit_State& s = S();
  if (kind == MouseMove) return s.deliver_move;
  if (kind == MouseButUp) return s.deliver_up;
  if (kind == FieldChanged) return s.deliver_changed;
  return true;
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

Kit_Window* bars_of(int handle) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end()) return nullptr;
  if (it->second.frame) return &it->second;
  auto t = S().windows.find(it->second.top);
  return t == S().windows.end() || !t->second.frame ? nullptr : &t->second;
}

// The windows that could send a command, the main window first; or the one given.
std::vector<Kit_Window*> senders(int handle) {
  std::vector<Kit_Window*> out;
  if (handle >= 0) {
    if (Kit_Window* w = bars_of(handle)) out.push_back(w);
    return out;
  }
  for (auto& [h, w] : S().windows) {
    if (w.frame) out.push_back(&w);
  }
  return out;
}

}  // namespace

void trigger_menu(int command) { trigger_menu(command, -1); }

void trigger_menu(int command, int handle) {
  for (Kit_Window* w : senders(handle)) {
    auto it = w->bars.actions.find(command);
    if (it != w->bars.actions.end() && holds(w->bars.menu_commands, command)) {
      it->second->trigger();
      return;
    }
  }
  // A command that no menu shows still has its action (an accelerator's, a toolbar's).
  for (Kit_Window* w : senders(handle)) {
    auto it = w->bars.actions.find(command);
    if (it != w->bars.actions.end()) {
      it->second->trigger();
      return;
    }
  }
}

std::string hover_menu(int command, int handle) {
  for (Kit_Window* w : senders(handle)) {
    auto it = w->bars.actions.find(command);
    if (it == w->bars.actions.end() || !holds(w->bars.menu_commands, command)) continue;
    // As a menu does when the pointer comes onto the item: the item's help goes to the window's status bar (a
    // command on the bar itself shows through its face there).
    QAction* shown = it->second;
    for (QAction* f : w->bars.bar_faces)
      if (f->data().toInt() == command) shown = f;
    shown->showStatusText(w->frame);
    return w->frame->statusBar()->currentMessage().toStdString();
  }
  return {};
}

bool click_toolbar(int command) { return click_toolbar(command, -1); }

bool click_toolbar(int command, int handle) {
  for (Kit_Window* w : senders(handle)) {
    if (auto* b = qobject_cast<QToolButton*>(toolbar_button(w->handle, command))) {
      b->click();
      return true;
    }
  }
  return false;
}

QWidget* toolbar_button(int handle, int command) {
  Kit_Window* w = bars_of(handle);
  if (!w) return nullptr;
  auto it = w->bars.actions.find(command);
  if (it == w->bars.actions.end()) return nullptr;
  for (int k = 0; k < 4; ++k) {
    if (!w->bars.places[k]) continue;
    if (QWidget* b = w->bars.places[k]->widgetForAction(it->second)) return b;
    for (QToolBar* row : w->bars.place_rows[k])
      if (QWidget* b = row->widgetForAction(it->second)) return b;
  }
  return nullptr;
}

void wheel(int handle, int steps, int x, int y) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end() || !it->second.canvas) return;
  Canvas* c = it->second.canvas;
  const QPointF local(x, y);
  QWheelEvent e(local, c->mapToGlobal(local), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(c, &e);
}

Window_Record window_record(int handle) {
  Window_Record r;
  r.figures = primitives(TargetWindow, handle);
  Kit_Window* w = bars_of(handle);
  if (!w) return r;
  int part = 0;
  for (QLabel* l : w->bars.status_parts) r.status.push_back({++part, l->text().toStdString()});
  for (int k = 0; k < 4; ++k) {
    if (!w->bars.places[k]) continue;
    std::vector<QToolBar*> bars{w->bars.places[k]};
    bars.insert(bars.end(), w->bars.place_rows[k].begin(), w->bars.place_rows[k].end());
    for (QToolBar* t : bars) {
      for (QAction* a : t->actions()) {
        auto* b = qobject_cast<QToolButton*>(t->widgetForAction(a));
        if (a->isSeparator() || !b) continue;
        r.buttons.push_back({k + 1, a->data().toInt(), b->isEnabled(), b->isChecked()});
      }
    }
  }
  return r;
}

QWidget* window_widget(int handle) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end()) return nullptr;
  return it->second.frame ? static_cast<QWidget*>(it->second.frame) : it->second.holder;
}

QWidget* area_widget(int handle) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end()) return nullptr;
  if (it->second.editor) return it->second.editor;
  return it->second.canvas;
}

void mouse(int handle, int kind, int button, int x, int y, int keys) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end() || !it->second.canvas) return;
  Canvas* c = it->second.canvas;
  const Qt::MouseButton b = button == LeftButton     ? Qt::LeftButton
                            : button == MiddleButton ? Qt::MiddleButton
                            : button == RightButton  ? Qt::RightButton
                                                     : Qt::NoButton;
  const QEvent::Type type = kind == MouseButDown ? QEvent::MouseButtonPress
                            : kind == MouseButUp ? QEvent::MouseButtonRelease
                                                 : QEvent::MouseMove;
  const QPointF local(x, y);
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (keys & MoveCtrl) modifiers |= Qt::ControlModifier;
  if (keys & MoveShift) modifiers |= Qt::ShiftModifier;
  QMouseEvent e(type, local, c->mapToGlobal(local), kind == MouseMove ? Qt::NoButton : b,
                kind == MouseButUp ? Qt::NoButton : Qt::MouseButtons(b), modifiers);
  QCoreApplication::sendEvent(c, &e);
}

void key(int handle, int k) {
  QWidget* a = area_widget(handle);
  if (!a) return;
  QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, k < 0x10000 ? QString(QChar(k)) : QString());
  QCoreApplication::sendEvent(a, &e);
}

void close_window(int handle) {
  if (QWidget* w = window_widget(handle)) w->window()->close();
}

QWidget* status_part(int part) { return status_part(0, part); }

QWidget* status_part(int handle, int part) {
  Kit_Window* w = bars_of(handle);
  if (!w) return nullptr;
  auto& p = w->bars.status_parts;
  if (part < 1 || part > static_cast<int>(p.size())) return nullptr;
  return p[static_cast<size_t>(part - 1)];
}

int paint_count(int handle) {
  auto it = S().windows.find(handle);
  if (it == S().windows.end() || !it->second.canvas) return 0;
  return it->second.canvas->paints;
}

QImage grab(QWidget* w) {
  if (!w) return {};
  settle();
  return w->grab().toImage();
}

}  // namespace test
}  // namespace vx::kit
