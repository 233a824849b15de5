// The plot under a real pointer: the program built and started on a .prf file of the start folder, driven with
// pointer events sent from outside (xdotool), its screen read back with screenshots. A drag without height, and a
// click whose press and release arrive together, leave the plot as it was; a drag zooms; the right button brings
// the full view back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "kit/kit_screen_support.hpp"
#include "vanex_files_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using kit_screen::tool_exists;
using kit_screen::window_id;
using kit_screen::window_rect;

std::string text_of(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr const char* Title = "Plotvane-2006 Version: 0.50-2012";

// The observed points are drawn in pure red: how many of them the window shows.
long red_pixels(const QImage& shot, const QRect& rect) {
  return kit_screen::dark_pixels(shot, rect & shot.rect(), [](QRgb p) { return (p & 0xFFFFFF) == 0xFF0000; });
}

void run(const std::string& command) { (void)std::system((command + " 2>/dev/null").c_str()); }

TEST(VanexMouseX11, ZeroHeightDragAndPairedClickKeepThePlotRightClickBringsItBack) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  vanex_files_test::Scratch root;
  fs::create_directories(root.path("home"));
  fs::create_directories(root.path("data"));
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf", root.path("data/nacl_n.prf"));
  const std::string out = root.path("program.txt");

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)!::chdir(root.path("data").c_str());
    ::setenv("HOME", root.path("home").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(out.c_str(), "a", stderr);
    ::execl(VX_PROGRAM_PATH, "plotvane-2006", "nacl_n.prf", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct Stop {
    pid_t pid;
    ~Stop() {
      int status = 0;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  } stop{pid};

  // Without a preferences file the program says so first: the box is answered with its key.
  std::string box;
  for (int tries = 0; tries < 80 && box.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    box = window_id("Loading preferences file");
  }
  ASSERT_FALSE(box.empty()) << "no box about the missing preferences; " << text_of(out);
  run("xdotool windowfocus --sync " + box + "; xdotool key Return");

  std::string id;
  QRect rect;
  QImage shot;
  int shots = 0;
  // Screenshots until the window shows what is looked for (or the tries run out); the last one is kept.
  auto shoot_until = [&](auto seen) {
    for (int tries = 0; tries < 40; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      id = window_id(Title);
      const std::optional<QRect> r = id.empty() ? std::nullopt : window_rect(id);
      if (!r) continue;
      rect = *r;
      shot = kit_screen::root_shot(root.path("shot" + std::to_string(++shots) + ".png"));
      if (!shot.isNull() && seen()) return true;
    }
    return false;
  };
  // The plot's frame lies within the middle of the window; its picture as the full view drew it.
  auto frame_of = [](const QRect& window) {
    return QRect(window.x() + window.width() / 6, window.y() + window.height() / 4, window.width() * 2 / 3,
                 window.height() / 2);
  };
  auto pointer = [&](const std::string& steps) { run("xdotool " + steps); };
  auto at = [&](int x, int y) { return "mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y); };

  ASSERT_TRUE(shoot_until([&] { return red_pixels(shot, frame_of(rect)) > 1500; }))
      << "no profile drawn; red " << red_pixels(shot, frame_of(rect)) << "; " << text_of(out);
  const QRect frame = frame_of(rect);
  const QImage full = shot.copy(frame);
  const long full_red = red_pixels(shot, frame);
  const int left = frame.x() - rect.x() + frame.width() / 8, right = left + frame.width() / 2;
  const int middle = frame.y() - rect.y() + frame.height() / 2;
  // The same picture again, but for the band and the read-out the pointer may leave at its edges.
  auto as_full = [&] { return kit_screen::differing(shot, frame, full) < 0.01; };

  // A drag along one height: the view stays (an empty frame of y 0 to 1 was drawn).
  pointer("mousemove --window " + id + " 0 0");
  pointer(at(left, middle) + " mousedown 1 " + at((left + right) / 2, middle) + " " + at(right, middle) + " mouseup 1");
  EXPECT_TRUE(shoot_until(as_full)) << "differing " << kit_screen::differing(shot, frame, full);
  EXPECT_GT(red_pixels(shot, frame), full_red / 2) << "the plot is not blank";

  // A click whose press and release come together, then moves without a button: no zoom to where the pointer went.
  pointer(at(left, middle) + " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pointer(at((left + right) / 2, middle + 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pointer(at(right, middle + 40));
  EXPECT_TRUE(shoot_until(as_full)) << "differing " << kit_screen::differing(shot, frame, full);
  EXPECT_GT(red_pixels(shot, frame), full_red / 2) << "the plot is not blank";

  // A true drag zooms: another picture; the right button brings the full view back.
  pointer(at(left, middle - 60) + " mousedown 1 " + at((left + right) / 2, middle) + " " + at(right, middle + 40) +
          " mouseup 1");
  EXPECT_TRUE(shoot_until([&] { return kit_screen::differing(shot, frame, full) > 0.05; })) << "no zoom";
  pointer(at((left + right) / 2, middle) + " click 3");
  EXPECT_TRUE(shoot_until(as_full)) << "differing " << kit_screen::differing(shot, frame, full);

  // Two paired clicks in a row, then the right button: the full view, never a blank frame.
  pointer(at(left, middle) + " click 1 " + at(right, middle) + " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pointer(at((left + right) / 2, middle) + " click 3");
  EXPECT_TRUE(shoot_until(as_full)) << "differing " << kit_screen::differing(shot, frame, full);
  EXPECT_GT(red_pixels(shot, frame), full_red / 2) << "the plot is not blank";
}

// A user's session from outside: File > Open Rietveld/Profile file of a real .prf in the file dialog, the plot with
// its title inside the window, a drag without height and a paired click that keep it, a zoom and the full view back,
// File > Save Graphic into file as SVG and as PNG, File > Exit; no toolbar button of one colour, no window over the
// menu bar.
TEST(VanexMouseX11, AUserOpensAProfileZoomsExportsAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  vanex_files_test::Scratch root;
  fs::create_directories(root.path("data"));
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf", root.path("data/nacl_n.prf"));
  kit_screen::Started_Program p(VX_STARTED_PROGRAM, root.path("data"));
  // Without a preferences file the program says so first: the box is answered with its key.
  const std::string box = p.await_window("^Loading preferences file$");
  ASSERT_FALSE(box.empty()) << "no box about the missing preferences";
  p.keys(box, "Return");
  const std::string id = p.await_window(std::string("^") + Title + "$");
  ASSERT_FALSE(id.empty()) << "no main window";
  p.menu(id, "alt+f", "Down Return");  // File > Open Rietveld/Profile file, its second item
  const std::string chooser = p.await_window("^Select PRF files to open$");
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  EXPECT_TRUE(kit_screen::choose(chooser, root.path("data/nacl_n.prf"))) << "the file dialog stayed";

  const QRect win = kit_screen::placed(id);
  const QRect frame(win.x() + win.width() / 6, win.y() + win.height() / 4, win.width() * 2 / 3, win.height() / 2);
  const std::string file = root.path("shot.png");
  QImage shot;
  ASSERT_TRUE(kit_screen::wait_until([&] { return red_pixels(shot = kit_screen::root_shot(file), frame) > 1500; }))
      << "no profile drawn: " << file;
  EXPECT_EQ(kit_screen::screen_faults(shot, p.windows(), win), "") << file;
  // The title, in its own colour, stands whole inside the window: clear of both edges.
  int first = win.right(), last = win.left();
  long title = 0;
  for (int y = win.top(); y < frame.top(); ++y)
    for (int x = win.left(); x <= win.right(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == 0x800040) ++title, first = std::min(first, x), last = std::max(last, x);
  EXPECT_GT(title, 300) << "no title drawn: " << file;
  EXPECT_GT(first, win.left() + 2) << "the title is cut at the left: " << file;
  EXPECT_LT(last, win.right() - 2) << "the title is cut at the right: " << file;

  const QImage full = shot.copy(frame);
  const long full_red = red_pixels(shot, frame);
  const auto as_full = [&] {
    return kit_screen::wait_until([&] { return kit_screen::differing(shot = kit_screen::root_shot(file), frame, full) < 0.01; }, 15);
  };
  const int left = frame.x() - win.x() + frame.width() / 8, right = left + frame.width() / 2;
  const int middle = frame.y() - win.y() + frame.height() / 2;
  auto at = [&](int x, int y) { return "mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y); };
  // A drag along one height, then a click whose press and release come together and a move after it.
  run("xdotool " + at(left, middle) + " mousedown 1 " + at((left + right) / 2, middle) + " " + at(right, middle) +
      " mouseup 1");
  EXPECT_TRUE(as_full()) << "a drag without height changed the view: " << file;
  run("xdotool " + at(left, middle) + " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run("xdotool " + at(right, middle + 40));
  EXPECT_TRUE(as_full()) << "a paired click changed the view: " << file;
  EXPECT_GT(red_pixels(shot, frame), full_red / 2) << "the plot is blank: " << file;
  // A true drag zooms; the right button brings the full view back.
  run("xdotool " + at(left, middle - 60) + " mousedown 1 " + at((left + right) / 2, middle) + " " +
      at(right, middle + 40) + " mouseup 1");
  EXPECT_TRUE(kit_screen::wait_until([&] { return kit_screen::differing(shot = kit_screen::root_shot(file), frame, full) > 0.05; }, 15))
      << "no zoom: " << file;
  run("xdotool " + at((left + right) / 2, middle) + " click 3");
  EXPECT_TRUE(as_full()) << "the right button did not bring the full view back: " << file;

  // File > Save Graphic into file, its tenth item, in each format by its place in the format dialog.
  for (const auto& [format_keys, name] : {std::pair{"Down", "plot.svg"}, std::pair{"Down Down", "plot.png"}}) {
    SCOPED_TRACE(name);
    p.menu(id, "alt+f", "Down Down Down Down Down Down Down Down Down Return");
    const std::string formats = p.await_window("^Select Graphic Format File$");
    ASSERT_FALSE(formats.empty()) << "no format dialog";
    p.keys(formats, std::string(format_keys) + " Return");
    const std::string saving = p.await_window("^Exporting Graphics$");
    ASSERT_FALSE(saving.empty()) << "no file dialog for the export";
    p.keys(saving, "ctrl+a");
    p.type(saving, root.path("data/") + name);
    p.keys(saving, "Return");
    EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Exporting Graphics$") && fs::exists(root.path("data/") + name); }))
        << "nothing exported";
  }
  const std::string svg = text_of(root.path("data/plot.svg"));
  EXPECT_NE(svg.find("</svg>"), std::string::npos) << "the SVG is not whole";
  EXPECT_NE(svg.find("NaCl neutron"), std::string::npos) << "the SVG holds no title";
  const QImage png(QString::fromStdString(root.path("data/plot.png")));
  ASSERT_FALSE(png.isNull()) << "the PNG cannot be read";
  EXPECT_GT(red_pixels(png, png.rect()), 1500) << "the PNG holds no profile";
  // The PNG is the window's plot pixel for pixel, its grey frame and border included: found on the last screenshot
  // (the full view) at the height of the plot area, the signature's corner left out.
  const QImage screen = shot.convertToFormat(QImage::Format_RGB32), picture = png.convertToFormat(QImage::Format_RGB32);
  // The frame's colour is the one the screen shows most inside the plot area.
  std::map<QRgb, long> colours;
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = frame.left(); x <= frame.right(); ++x) ++colours[screen.pixel(x, y) & 0xFFFFFF];
  const QRgb frame_grey =
      std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  long best = -1, grey_on_screen = 0, grey_in_file = 0;
  for (int dy = 0; dy + picture.height() <= win.height(); ++dy) {
    long same = 0, on_screen = 0, in_file = 0;
    for (int y = 0; y < picture.height(); y += 2)
      for (int x = 0; x < std::min(picture.width(), win.width()); x += 2) {
        if (x > picture.width() * 2 / 3 && y > picture.height() * 9 / 10) continue;
        const QRgb s = screen.pixel(win.x() + x, win.y() + dy + y) & 0xFFFFFF, f = picture.pixel(x, y) & 0xFFFFFF;
        same += s == f;
        on_screen += s == frame_grey;
        in_file += s == frame_grey && f == s;
      }
    if (same > best) best = same, grey_on_screen = on_screen, grey_in_file = in_file;
  }
  EXPECT_GT(grey_on_screen, 10000) << "no grey frame on the screen: " << file;
  EXPECT_EQ(grey_in_file, grey_on_screen) << "the PNG lacks the frame's grey where the screen has it: " << file;

  p.menu(id, "alt+f", "Up Return");  // File > Exit, its last item
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

}  // namespace
