// The kit's text windows: a file in an editor, text put in at a place and shown at once, find and go to line.
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>

#include "kit/kit_internal.hpp"
#include "rt/system.hpp"

namespace vx::kit {
namespace detail {
namespace {

QPlainTextEdit* current_editor() {
  Kit_Window* w = window(S().current_window);
  if (!w) return nullptr;
  if (!w->editor) {
    fail(ErrNoWindow, "Window " + std::to_string(w->handle) + " holds no text");
    return nullptr;
  }
  return w->editor;
}

// Lines in the programs' texts may end with a carriage return; the editor keeps one line break.
QString plain(QString t) {
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

void add_editor_keys(QPlainTextEdit* e, int handle) {
  auto* find = new QShortcut(QKeySequence::Find, e);
  QObject::connect(find, &QShortcut::activated, [e, handle]() {
    bool ok = false;
    const QString t = QInputDialog::getText(e, "Find", "Text:", QLineEdit::Normal, QString(), &ok);
    if (!ok || t.isEmpty()) return;
    const int keep = S().current_window;
    S().current_window = handle;
    WEditFind(t.toStdString());
    S().current_window = keep;
  });
  auto* go = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), e);
  QObject::connect(go, &QShortcut::activated, [e, handle]() {
    bool ok = false;
    const int n = QInputDialog::getInt(e, "Go to line", "Line:", 1, 1, std::max(1, e->blockCount()), 1, &ok);
    if (!ok) return;
    const int keep = S().current_window;
    S().current_window = handle;
    WEditGotoLine(n);
    S().current_window = keep;
  });
}

// An editor in a window of its own (modal, which holds the program until it is closed, or not) has a Close button
// below the text, and the Escape key, that ask for its closing as its close box does, so that it can be left
// without a window manager's box. The program decides, as it does for the close box.
void add_close_keys(Kit_Window* w, int handle) {
  QPlainTextEdit* e = w->editor;
  const auto ask_close = [handle]() {
    Win_Message m;
    m.win = handle;
    push(CloseRequest, m);
  };
  if (!e->findChild<QShortcut*>(QStringLiteral("vx_close_key"))) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), e);
    escape->setObjectName(QStringLiteral("vx_close_key"));
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, ask_close);
  }
  if (!w->frame || w->frame->centralWidget() != e) return;
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 4);
  w->frame->takeCentralWidget();
  column->addWidget(e);
  auto* row = new QHBoxLayout();
  row->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("vx_close_button"));
  QObject::connect(close, &QPushButton::clicked, ask_close);
  row->addWidget(close);
  row->addSpacing(8);
  column->addLayout(row);
  w->frame->setCentralWidget(box);
  e->setFocus();
}

// A window that holds the program takes the keyboard when it opens: without a window manager to give it, the keys
// would go on reaching the window the user was in, whose input is held, and Escape would do nothing until a click.
void take_focus(Kit_Window* w) {
  QWidget* top = w->frame ? static_cast<QWidget*>(w->frame) : w->holder->window();
  top->raise();
  top->activateWindow();
  if (w->editor) w->editor->setFocus();
}

}  // namespace
}  // namespace detail

using namespace detail;

int WEditFile(std::string_view file, int flags, std::string_view title) {
  if (!WInitialise()) return -1;
  Kit_State& s = S();
  QString text;
  const std::string name = vx::rt::native(file);
  if (!name.empty()) {
    QFile f(QString::fromStdString(name));
    if (!f.open(QIODevice::ReadOnly)) {
      fail(ErrFileIo, "Cannot read the file " + name);
      return -1;
    }
    text = plain(QString::fromUtf8(f.readAll()));
  }
  int handle = s.current_window;
  bool opened = false;
  if (handle == 0 || !window(handle)) {
    const std::string caption = !vx::rt::trim(title).empty() ? vx::rt::trim(title)
                                : name.empty() ? std::string("Text")
                                               : QFileInfo(QString::fromStdString(name)).fileName().toStdString();
    WindowOpenChild(handle, caption, 600, 400);
    if (handle < 0) return -1;
    opened = true;
  }
  Kit_Window* w = window(handle);
  if (!w->editor) {
    auto* e = new QPlainTextEdit();
    e->setFont(family_font(FontMono));
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    add_editor_keys(e, handle);
    if (w->frame && w->frame->centralWidget() == w->canvas) {
      w->frame->setCentralWidget(e);  // the frame deletes the drawing area
    } else {
      w->holder->layout()->replaceWidget(w->canvas, e);
      delete w->canvas;
    }
    w->canvas = nullptr;
    w->editor = e;
    // Shown and laid out now: the first lines put in are drawn before the loop runs again.
    e->show();
    if (w->holder->layout()) w->holder->layout()->activate();
  }
  QPlainTextEdit* e = w->editor;
  e->setPlainText(text);
  e->document()->setModified(false);
  w->editor_file = name;
  e->setReadOnly((flags & EditViewOnly) != 0);
  if (!opened && !vx::rt::trim(title).empty()) {
    QWidget* top = w->frame ? static_cast<QWidget*>(w->frame) : w->holder->window();
    top->setWindowTitle(QString::fromStdString(vx::rt::trim(title)));
  }
  s.current_window = handle;
  // An editor that fills a child window of its own can be left by its button and by Escape; one in a pane or in
  // the main window leaves with its window.
  const bool own_window = handle != 0 && w->frame && w->frame->centralWidget() == e;
  if (own_window || (flags & EditModal) != 0) add_close_keys(w, handle);
  if (own_window || (flags & EditModal) != 0) take_focus(w);
  if ((flags & EditModal) == 0) return handle;

  // A modal editor holds the other windows' input back until its close box is pressed.
  std::vector<std::pair<int, Win_Message>> kept;
  ++s.holds;
  while (s.windows.count(handle)) {
    int t = 0;
    Win_Message m;
    if (!take(t, m)) {
      serve(true);
      continue;
    }
    if (!m.dialog && m.win == handle) {
      if (t == CloseRequest) break;
      continue;
    }
    const bool input = t == KeyDown || t == CommandRequested || t == MouseButDown || t == MouseButUp || t == MouseMove;
    if (!input) kept.emplace_back(t, m);
  }
  --s.holds;
  if (s.windows.count(handle) && handle != 0) WindowCloseChild(handle);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) s.queue.push_front(*it);
  return handle;
}

void WEditPutTextPart(std::string_view text, int position) {
  QPlainTextEdit* e = current_editor();
  if (!e) return;
  QTextCursor c(e->document());
  const int length = e->document()->characterCount() - 1;
  c.setPosition(position >= 1 && position <= length ? position - 1 : length);
  c.insertText(plain(QString::fromUtf8(text.data(), static_cast<int>(text.size()))));
  e->setTextCursor(c);
  e->ensureCursorVisible();
  // The listing of a running job shows line by line, without a return to the loop.
  e->viewport()->repaint();
}

int WEditGetLength() {
  QPlainTextEdit* e = current_editor();
  return e ? e->document()->characterCount() - 1 : 0;
}

std::string WEditGetText() {
  QPlainTextEdit* e = current_editor();
  return e ? e->toPlainText().toStdString() : std::string();
}

std::string WEditFileName() {
  Kit_Window* w = window(S().current_window);
  return w && w->editor ? w->editor_file : std::string();
}

bool WEditModified() {
  QPlainTextEdit* e = current_editor();
  return e && e->document()->isModified();
}

void WEditMarkSaved(std::string_view file) {
  QPlainTextEdit* e = current_editor();
  if (!e) return;
  e->document()->setModified(false);
  window(S().current_window)->editor_file = std::string(file);
}

void WEditFind(std::string_view text) {
  QPlainTextEdit* e = current_editor();
  if (!e) return;
  const QString t = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  if (!e->find(t)) {
    // From the top once more, as an editor's find does at the end of the text.
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::Start);
    e->setTextCursor(c);
    if (!e->find(t)) fail(ErrBadValue, "Text not found: " + std::string(text));
  }
}

void WEditGotoLine(int line) {
  QPlainTextEdit* e = current_editor();
  if (!e) return;
  const int n = std::clamp(line, 1, std::max(1, e->blockCount()));
  QTextCursor c(e->document()->findBlockByNumber(n - 1));
  e->setTextCursor(c);
  e->ensureCursorVisible();
}

int WEditCurrentLine() {
  QPlainTextEdit* e = current_editor();
  return e ? e->textCursor().blockNumber() + 1 : 0;
}

}  // namespace vx::kit
