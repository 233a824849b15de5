// Helpers of the window tests that look at the screen from outside the program: screenshots, places, differences.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace kit_screen
