// Helpers of the window tests that look at the screen from outside the program: screenshots, places, differences.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kit_screen {

// Whether the shell finds the tool (a screenshot or input tool the case needs).
inline bool tool_exists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A widget's place on the screen as Qt keeps it: asking the server would flush the program's requests to it.
inline QRect on_screen(const QWidget* w) {
  const QWidget* top = w->window();
  return QRect(top->geometry().topLeft() + w->mapTo(top, QPoint(0, 0)), w->size());
}

// The share of pixels under rect of the screenshot that differ from the picture (1 when either is missing or the
// sizes differ).
inline double differing(const QImage& screen, const QRect& rect, const QImage& picture) {
  if (screen.isNull() || picture.isNull()) return 1.0;
  const QImage part = screen.copy(rect).convertToFormat(QImage::Format_RGB32);
  const QImage want = picture.convertToFormat(QImage::Format_RGB32);
  if (part.size() != want.size()) return 1.0;
  long bad = 0;
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if ((part.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff)) ++bad;
  return static_cast<double>(bad) / (static_cast<double>(part.width()) * part.height());
}

// The whole screen into file, as the X server holds it now; whether import succeeded.
inline bool import_root(const std::string& file) {
  return std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) == 0;
}

// The whole screen as the X server holds it now, read back (null when import failed).
inline QImage root_shot(const std::string& file) {
  if (!import_root(file)) return QImage();
  return QImage(QString::fromStdString(file));
}

// The screen once every paint this program has pending is done.
inline QImage screenshot(const std::string& file) {
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  QApplication::sync();
  return root_shot(file);
}

// How many pixels under rect of the screenshot are dark by the test's own measure. Read in place: a point off the
// picture reads as QImage gives it.
template <class Dark>
long dark_pixels(const QImage& screen, const QRect& rect, Dark dark) {
  long n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += dark(screen.pixel(x, y)) ? 1 : 0;
  return n;
}

// Pixels of text (dark by a grey level below 96) under rect of the screenshot.
inline long text_pixels(const QImage& screen, const QRect& rect) {
  return dark_pixels(screen, rect, [](QRgb p) { return qGray(p) < 96; });
}

// What a shell command prints on its standard output.
inline std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// The first window the X server has under a title, or "".
inline std::string window_id(const std::string& title) {
  std::string id = output_of("xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Where the X server has that window on the screen.
inline std::optional<QRect> window_rect(const std::string& id) {
  const std::string shell = output_of("xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
  int x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(shell.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &w, &h) != 4) return std::nullopt;
  return QRect(x, y, w, h);
}

// The server's visible windows of a process, each with its place, lowest first: without a window manager the
// server's order of its top-level windows is their stacking order.
inline std::vector<std::pair<std::string, QRect>> windows_of(qint64 pid) {
  std::vector<std::pair<std::string, QRect>> out;
  std::istringstream ids(output_of("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                   " --name '.' 2>/dev/null"));
  for (std::string id; ids >> id;)
    if (const std::optional<QRect> r = window_rect(id); r && r->width() > 1) out.emplace_back(id, *r);
  return out;
}

// Every visible window of the display with its place, lowest first (the windows of programs a program started too).
inline std::vector<std::pair<std::string, QRect>> windows_on_screen() {
  std::vector<std::pair<std::string, QRect>> out;
  std::istringstream ids(output_of("xdotool search --onlyvisible --name '.' 2>/dev/null"));
  for (std::string id; ids >> id;)
    if (const std::optional<QRect> r = window_rect(id); r && r->width() > 1) out.emplace_back(id, *r);
  return out;
}

// The top-left corners of squares of side n, in the rectangle, whose pixels are all one strong colour within a
// patch no wider than a button: a button drawn as a plain coloured square holds one (its 16 or 32 pixels less the
// border), a picture none; a plot's background below the bars is wider than any button.
inline std::vector<QPoint> plain_squares(const QImage& shot, const QRect& area, int n) {
  const QRect r = area.intersected(shot.rect());
  if (r.isEmpty()) return {};
  // For each pixel, how many equal pixels run to its right.
  std::vector<int> run(static_cast<size_t>(r.width()) * r.height(), 1);
  const auto at = [&](int x, int y) -> int& { return run[static_cast<size_t>(y - r.top()) * r.width() + (x - r.left())]; };
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.right() - 1; x >= r.left(); --x)
      if (shot.pixel(x, y) == shot.pixel(x + 1, y)) at(x, y) = at(x + 1, y) + 1;
  std::vector<QPoint> found;
  for (int y = r.top(); y + n - 1 <= r.bottom(); ++y) {
    for (int x = r.left(); x + n - 1 <= r.right(); ++x) {
      const QRgb c = shot.pixel(x, y);
      const bool starts = x == r.left() || shot.pixel(x - 1, y) != c;
      if (!starts || at(x, y) < n || at(x, y) > 32 || QColor(c).hsvSaturation() < 60) continue;
      bool plain = true;
      for (int k = 1; k < n && plain; ++k) plain = shot.pixel(x, y + k) == c && at(x, y + k) >= n && at(x, y + k) <= 32;
      if (plain) {
        found.emplace_back(x, y);
        x += n;  // one report a square
      }
    }
  }
  return found;
}

// Pixels of a strong colour (a toolbar picture's) under the rectangle.
inline long strong_pixels(const QImage& shot, const QRect& area) {
  long n = 0;
  const QRect r = area.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += QColor(shot.pixel(x, y)).hsvSaturation() >= 100 ? 1 : 0;
  return n;
}

// The first window of the list (lowest first) whose menu bar, the top bar pixels of its client area (a menu bar in
// the suite's fonts is no lower), a window above it covers: "" when none does, else which covers which.
inline std::string menu_bar_covered(const std::vector<std::pair<std::string, QRect>>& wins, int bar = 20) {
  for (size_t i = 0; i < wins.size(); ++i) {
    const QRect strip(wins[i].second.topLeft(), QSize(wins[i].second.width(), bar));
    for (size_t j = i + 1; j < wins.size(); ++j)
      if (wins[j].second.intersects(strip))
        return "window " + wins[j].first + " at y " + std::to_string(wins[j].second.y()) +
               " covers the menu bar of window " + wins[i].first + " at y " + std::to_string(wins[i].second.y());
  }
  return "";
}

// The share of the rectangle's pixels that differ from its commonest colour: a blank picture's is about 0.
inline double drawn_share(const QImage& shot, const QRect& area) {
  const QRect r = area.intersected(shot.rect());
  if (r.isEmpty()) return 0.0;
  std::map<QRgb, long> count;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++count[shot.pixel(x, y) & 0xffffff];
  long most = 0;
  for (const auto& [c, n] : count) most = std::max(most, n);
  const double all = static_cast<double>(r.width()) * r.height();
  return (all - static_cast<double>(most)) / all;
}

// The items of a window's menu bar on the screenshot, left to right: the spans of dark text in the bar's pixels at
// the top of its client area, a gap wider than the blank between two words of one item ending an item.
inline std::vector<QRect> menu_bar_items(const QImage& shot, const QRect& window, int bar = 20) {
  std::vector<QRect> items;
  const QRect strip = QRect(window.topLeft() + QPoint(0, 2), QSize(window.width(), bar - 4)) & shot.rect();
  int start = -1, last = -1;
  for (int x = strip.left(); x <= strip.right() + 9; ++x) {
    bool dark = false;
    for (int y = strip.top(); x <= strip.right() && y <= strip.bottom() && !dark; ++y) dark = qGray(shot.pixel(x, y)) < 110;
    if (dark) {
      if (start < 0) start = x;
      last = x;
    } else if (start >= 0 && x - last > 8) {
      items.emplace_back(start, strip.top(), last - start + 1, strip.height());
      start = -1;
    }
  }
  return items;
}

// What a person would find wrong on the screenshot of a program's windows (lowest first), its main window main:
// toolbar buttons of one colour in the main window's bars (its top 130 pixels), a window over another's menu bar
// (where the windows have menu bars). "" when nothing.
inline std::string screen_faults(const QImage& shot, const std::vector<std::pair<std::string, QRect>>& wins,
                                 const QRect& main, bool menu_bars = true) {
  std::string faults;
  const std::vector<QPoint> plain = plain_squares(shot, QRect(main.topLeft(), QSize(main.width(), std::min(130, main.height()))), 12);
  if (!plain.empty())
    faults += std::to_string(plain.size()) + " toolbar buttons of one colour, the first at " +
              std::to_string(plain.front().x()) + "," + std::to_string(plain.front().y()) + "; ";
  if (menu_bars) faults += menu_bar_covered(wins);
  return faults;
}

// Where a modal text viewer's Close button stands, from the bottom-right corner of its window: at the right end of
// the row below the text.
inline QPoint close_button_offset() { return QPoint(50, 18); }

// Runs an xdotool command line, as a user's pointer and keys reach the program.
inline int xdo(const std::string& args) { return std::system(("xdotool " + args + " 2>/dev/null").c_str()); }

// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW), which xdotool cannot send.
inline bool close_window(const std::string& id) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  const auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  };
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = static_cast<xcb_window_t>(std::stoul(id));
  e.type = atom("WM_PROTOCOLS");
  e.data.data32[0] = atom("WM_DELETE_WINDOW");
  e.data.data32[1] = XCB_CURRENT_TIME;
  // The request is checked, a round trip, before the connection closes: an X server that sees a client hang up may
  // drop what it had not read of it yet, and a request flushed and closed at once was lost now and then, most often
  // on a loaded machine, as if the program had let the close box go unanswered.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e)));
  const bool sent = error == nullptr;
  std::free(error);
  xcb_disconnect(c);
  return sent;
}

// Polls until the condition holds or the time is up; whether it held. A loaded machine is slow, not wrong.
template <class Condition>
bool wait_until(Condition holds, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// Where a window stands once it stands still (the same place on two looks 200 ms apart): a program may show its
// window before it has placed it, and a loaded machine widens the moment between. An empty rectangle when the
// window is gone or never settles.
inline QRect placed(const std::string& id, int seconds = 30) {
  std::optional<QRect> last, now;
  wait_until([&] {
    last = now;
    now = window_rect(id);
    return now && last && *now == *last;
  }, seconds);
  return now && last && *now == *last ? *now : QRect();
}

// Whether the server shows the window now (mapped, on a mapped parent).
inline bool viewable(const std::string& id) {
  return output_of("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

// A file named in a file dialog as a user does: its name typed over what the name field holds, and Return. On a
// loaded machine the first keys may come before the dialog's field takes them, as a user then sees a name cut short
// and types it again: the name is typed again while the dialog still shows; whether it went.
inline bool choose(const std::string& dialog, const std::string& name, int tries = 8) {
  for (int i = 0; i < tries && viewable(dialog); ++i) {
    xdo("windowfocus --sync " + dialog + " key --delay 60 ctrl+a");
    xdo("windowfocus --sync " + dialog + " type --delay 30 '" + name + "'");
    xdo("windowfocus --sync " + dialog + " key Return");
    if (wait_until([&] { return !viewable(dialog); }, 3)) return true;
  }
  return !viewable(dialog);
}

// The windows a program shows now, its menus' popups among them (a popup has no name).
inline std::set<std::string> visible_windows(qint64 pid) {
  std::istringstream ids(output_of("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
  std::set<std::string> shown;
  for (std::string w; ids >> w;) shown.insert(w);
  return shown;
}

// A menu of a program's window opened (by its Alt key, or a click on its title in the menu bar) and its popup
// awaited, as a user waits to see it (a key typed ahead of it reaches the window under it instead), then the keys
// that walk it; whether the popup showed. The popup is a window shown that was not shown before: a dialog that a
// loaded server unmaps only now (the file dialog just answered) leaves the count of windows as it was. A window
// that a dialog has just handed back the focus may lose the first Alt key, as a user then sees no menu and presses
// it again: it is pressed again while no popup shows.
template <class Open>
bool menu_keys(qint64 pid, Open open, const std::string& keys) {
  const std::set<std::string> before = visible_windows(pid);
  const auto popped = [&] {
    for (const std::string& w : visible_windows(pid))
      if (before.count(w) == 0) return true;
    return false;
  };
  bool popup = false;
  for (int attempt = 0; attempt < 4 && !popup; ++attempt) {
    open();
    popup = wait_until(popped, attempt < 3 ? 8 : 30);
  }
  xdo("key --delay 60 " + keys);
  return popup;
}

// A window program started as a user starts it, in a folder of its own that is also its home, on this display.
struct Started_Program {
  QProcess run;
  explicit Started_Program(const std::string& path, const std::string& folder, const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(folder));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The suite's other programs, which this one may start, are found beside it.
    env.insert("PATH", QString::fromStdString(path.substr(0, path.rfind('/') + 1)) + ":" + env.value("PATH"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QString::fromStdString(folder));
    run.setProgram(QString::fromStdString(path));
    run.setArguments(args);
    run.setStandardInputFile(QProcess::nullDevice());
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start();
    run.waitForStarted(20000);
  }
  ~Started_Program() {
    if (run.state() != QProcess::NotRunning) {
      run.kill();
      run.waitForFinished(10000);
    }
  }
  std::vector<std::pair<std::string, QRect>> windows() const { return windows_of(run.processId()); }
  // The window of the title (a regular expression) once the server shows it, or "".
  std::string await_window(const std::string& title, int seconds = 90) const {
    std::string id;
    wait_until([&] {
      id = output_of("xdotool search --all --onlyvisible --pid " + std::to_string(run.processId()) + " --name '" + title +
                     "' 2>/dev/null | tail -n 1");
      while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
      return !id.empty();
    }, seconds);
    return id;
  }
  // Whether a window of the title (a regular expression) is shown now.
  bool shows(const std::string& title) const {
    std::istringstream ids(output_of("xdotool search --all --onlyvisible --pid " + std::to_string(run.processId()) +
                                     " --name '" + title + "' 2>/dev/null"));
    for (std::string id; ids >> id;)
      if (window_rect(id)) return true;  // a window gone meanwhile has no place
    return false;
  }
  // Keys typed into a window, focused first.
  void keys(const std::string& id, const std::string& keys) const {
    xdo("windowfocus --sync " + id + " key --delay 60 " + keys);
  }
  // A menu's item reached by the arrows: the menu opened by its Alt key and its popup awaited, as a user waits to
  // see it (a key typed ahead of it reaches the window under it instead), then the arrows and Return.
  void menu(const std::string& id, const std::string& alt, const std::string& arrows) const {
    menu_keys(run.processId(), [&] { keys(id, alt); }, arrows);
  }
  void type(const std::string& id, const std::string& text) const {
    xdo("windowfocus --sync " + id + " type --delay 30 '" + text + "'");
  }
  // A click at a point of a window's client area, as the program laid it out.
  void click(const std::string& id, QPoint at) const {
    if (const std::optional<QRect> r = window_rect(id)) click(r->topLeft() + at);
  }
  void click(QPoint at) const {
    xdo("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
  }
  // The window's close box pressed until the program ends (a press before the program serves its window again is
  // lost, as a user's would be); whether it ended with status 0.
  bool closed_well(const std::string& id, int seconds = 30) {
    for (int i = 0; i < seconds / 2 && run.state() != QProcess::NotRunning; ++i) {
      close_window(id);
      // The title may also name a window of the toolkit's own that no close reaches: after a first try, every
      // window the program shows is asked, as a user closes what is left on the screen.
      if (i > 0)
        for (const auto& w : windows()) close_window(w.first);
      run.waitForFinished(2000);
    }
    return ends_well(1);
  }
  // A box answered by its keys, pressed again while the box titled so still shows (on a loaded machine the keys may
  // come before the box takes them, and a user presses again); whether it went.
  bool answer(const std::string& box, const std::string& keys_of_answer, const std::string& title, int seconds = 30) {
    for (int i = 0; i < seconds / 2 && shows(title); ++i) {
      keys(box, keys_of_answer);
      if (wait_until([&] { return !shows(title); }, 2)) return true;
    }
    return !shows(title);
  }
  // The suite's question before unsaved work goes ("Unsaved Modifications"), as a user meets it twice: asked by
  // leave, answered Cancel, which keeps every window titled in kept; asked again by leave, answered by the keys of
  // answer. "" when it went so, else what went wrong.
  std::string cancel_then_answer(const std::function<void()>& leave, const std::string& answer_keys,
                                 const std::vector<std::string>& kept) {
    const std::string title = "^Unsaved Modifications$";
    leave();
    std::string box = await_window(title, 30);
    if (box.empty()) return "the work was left without a question";
    if (!answer(box, "Escape", title)) return "Cancel left the question up";
    for (const std::string& k : kept)
      if (!shows(k)) return "Cancel closed " + k;
    if (run.state() == QProcess::NotRunning) return "Cancel ended the program";
    leave();
    box = await_window(title, 30);
    if (box.empty()) return "no question after a Cancel";
    if (!answer(box, answer_keys, title)) return answer_keys + " left the question up";
    return "";
  }
  // Whether the program ended of itself in time, with status 0.
  bool ends_well(int seconds = 30) {
    // Qt's wait is false for a program that has ended already.
    const bool ended = run.state() == QProcess::NotRunning || run.waitForFinished(seconds * 1000);
    return ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
  }
};

}  // namespace kit_screen
