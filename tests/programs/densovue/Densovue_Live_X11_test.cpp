// The viewer as a user starts it on a real display: the program built, started on a fixture job in a folder of its
// own; screenshots taken from outside show the map's contours in the plot window once fourier has run, its SVG
// button exports the view to the file its dialog proposes, the plot toolbar's exit button gives the main window back, and the Quit key of its menu bar ends it with status 0 and the
// folder kept for the next start; after the iso-surface view the next map's layer button works.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "programs/densovue/densovue_live_support.hpp"
#include "programs/densovue/densovue_test_support.hpp"

namespace {

using namespace densovue_test;
using kit_screen::tool_exists;

// Pixels of a strong hue (the contour levels' colours) in a rectangle of the screenshot.
long coloured_in(const QImage& shot, const QRect& r) {
  long n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(shot.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(shot.width() - 1, r.right()); ++x)
      if (QColor(shot.pixel(x, y)).hsvSaturation() > 120 && QColor(shot.pixel(x, y)).value() > 120) ++n;
  return n;
}

// The centre of the pixels of one colour (a toolbar button without a picture is a square of its command's colour).
std::optional<QPoint> centre_of(const QImage& shot, QRgb rgb, const QRect& area) {
  long n = 0, sx = 0, sy = 0;
  const QRect r = area.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n, sx += x, sy += y;
  if (n < 20) return std::nullopt;
  return QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

TEST(Densovue_Live, StartOnAJobShowsItsContoursAndTheMainWindowComesBackOnExit) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("live");
  s.copy_job("monoclinic", "monoclinic.inp");
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);

  const pid_t pid = densovue_live::start_viewer(VX_PROGRAM_PATH, job_folder, "monoclinic");
  ASSERT_GE(pid, 0);
  auto ended = [pid](int& status, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };

  // The plot window, once fourier has run and its picture is on the screen.
  std::string id;
  std::optional<QRect> g;
  long coloured = 0, black = 0;
  QImage shot;
  const std::string shot_file = s.job("shot.png");
  // The picture stands on the black background of the plot window; on a busy machine part of the window can be
  // on the screen before the rest, so the colours, the background and the exit button are all waited for.
  const auto black_in = [](const QImage& image, const QRect& r) {
    long n = 0;
    for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
      for (int x = r.left(); x < r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    return n;
  };
  // The exit button of the plot toolbar, by the colour of the door in its picture, inside the plot window; the plot
  // toolbar itself by the dark blue of its filled-contour picture, which no picture of the main toolbar has (the exit
  // picture is the same in both).
  const QRgb exit_colour = QColor(0xb0, 0x78, 0x40).rgb();
  const QRgb plot_bar_colour = QColor(0x22, 0x46, 0xa8).rgb();
  const auto shown = [&] {
    return g && coloured >= 500 && black > g->width() * g->height() / 8 && centre_of(shot, exit_colour, *g) &&
           centre_of(shot, plot_bar_colour, *g);
  };
  for (int tries = 0; tries < 120 && !shown(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    id = kit_screen::window_id("Densovue Program: .*");
    g = id.empty() ? std::nullopt : kit_screen::window_rect(id);
    if (!g) continue;
    shot = kit_screen::root_shot(shot_file);
    if (shot.isNull()) continue;
    coloured = coloured_in(shot, *g);
    black = black_in(shot, *g);
  }
  ASSERT_TRUE(g.has_value()) << "no window titled Densovue Program: <title>";
  EXPECT_GT(coloured, 500) << "the contours' colours: " << shot_file;
  EXPECT_GT(black, g->width() * g->height() / 8);
  shot.save(QString::fromStdString(s.job("plot.png")));
  // Every button of the plot window's bars shows a picture, and no window of the program covers another's menu.
  const std::vector<QPoint> plain =
      kit_screen::plain_squares(shot, QRect(g->topLeft(), QSize(g->width(), std::min(130, g->height()))), 12);
  EXPECT_TRUE(plain.empty()) << plain.size() << " toolbar buttons of one colour: " << s.job("plot.png");
  EXPECT_EQ(kit_screen::menu_bar_covered(kit_screen::windows_of(pid)), "");

  // The view exported as SVG by its button (the one picture of the bar with a purple curve, left of the exit door),
  // the file dialog's proposed name taken with Return.
  const std::optional<QPoint> door = centre_of(shot, exit_colour, *g);
  ASSERT_TRUE(door.has_value()) << "no exit button on " << shot_file;
  const auto purple = [](QRgb p) {
    const QColor c(p);
    return c.hsvHue() >= 270 && c.hsvHue() <= 300 && c.hsvSaturation() > 90;
  };
  const QRect bar(door->x() - 160, door->y() - 8, 150, 16);
  long px = 0, sx = 0, sy = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y)
    for (int x = bar.left(); x <= bar.right(); ++x)
      if (shot.rect().contains(x, y) && purple(shot.pixel(x, y))) ++px, sx += x, sy += y;
  ASSERT_GT(px, 3) << "no SVG export button on " << shot_file;
  std::system(("xdotool mousemove " + std::to_string(sx / px) + " " + std::to_string(sy / px) + " click 1").c_str());
  std::string chooser;
  for (int tries = 0; tries < 80 && chooser.empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    chooser = kit_screen::window_id("Graphics File");
  }
  ASSERT_FALSE(chooser.empty()) << "no file dialog for the export";
  std::system(("xdotool windowfocus --sync " + chooser + " 2>/dev/null; xdotool key Return").c_str());
  bool exported = false;
  for (int tries = 0; tries < 80 && !exported; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    exported = text_of(s.job("monoclinic.svg")).find("</svg>") != std::string::npos;
  }
  EXPECT_TRUE(exported) << "no whole monoclinic.svg written";
  const std::string svg = text_of(s.job("monoclinic.svg"));
  EXPECT_NE(svg.find("<polyline"), std::string::npos) << "the exported view holds no contour line";
  EXPECT_FALSE(fs::exists(s.job("monoclinic.svg.part"))) << "a work file left beside the export";

  // The exit button, clicked where it shows.
  const std::optional<QPoint> exit_at = centre_of(shot, exit_colour, *g);
  ASSERT_TRUE(exit_at.has_value()) << "no exit button on " << shot_file;
  std::system(("xdotool mousemove " + std::to_string(exit_at->x()) + " " + std::to_string(exit_at->y()) +
               " click 1").c_str());
  bool gone = false;
  for (int tries = 0; tries < 40 && !gone; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const QImage now = kit_screen::root_shot(shot_file);
    gone = !now.isNull() && !centre_of(now, plot_bar_colour, *g);
  }
  EXPECT_TRUE(gone) << "the plot toolbar is still shown";

  // The run behind the picture.
  EXPECT_NE(text_of(s.job("monoclinic.fout")).find("Fourier Program finished OK"), std::string::npos);
  EXPECT_TRUE(fs::exists(s.job("monoclinic.bin")));

  // Quit, by its key in the menu bar, as a user presses it.
  std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key alt+q").c_str());
  int status = 0;
  if (!ended(status, 20)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "Quit did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(s.job("viewer.txt"));
  EXPECT_EQ(text_of(s.home(".densovue_dir")), job_folder + "\n");
}

// The cubic job (P m -3 m) started as `densovue cubic.inp`: its contours drawn, the plot left by its exit button,
// File > Save under a new name writes the job's own group and reflection file, as Open would have read them. Then a
// second start without a job: File > Open shows the folder the user works in, so the bare name cubic.inp opens the
// job there, and its save holds the group too.
TEST(Densovue_Live, AJobGivenAtTheStartIsTheJobOpenReadsAndOpenStartsInTheWorkingFolder) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("start_job");
  s.copy_job("cubic", "cubic.inp");
  const std::string folder = s.job().substr(0, s.job().size() - 1);
  const auto saved_as = [&](const kit_screen::Started_Program& p, const std::string& main, const std::string& name) {
    p.menu(main, "alt+f", "Down Down Return");
    const std::string saver = p.await_window("^Save Input Data$", 30);
    if (saver.empty()) return std::string("no dialog Save Input Data");
    EXPECT_TRUE(kit_screen::choose(saver, name)) << "the file dialog stayed";
    std::string text;
    kit_screen::wait_until([&] { return (text = text_of(s.job(name))).find("End") != std::string::npos; }, 30);
    return text;
  };
  {
    kit_screen::Started_Program p(VX_PROGRAM_PATH, folder, {"cubic.inp"});
    const QRgb exit_colour = QColor(0xb0, 0x78, 0x40).rgb();
    std::optional<QPoint> door;
    std::string plot;
    ASSERT_TRUE(kit_screen::wait_until([&] {
      plot = p.await_window("^Densovue Program: ", 1);
      const std::optional<QRect> g = plot.empty() ? std::nullopt : kit_screen::window_rect(plot);
      if (!g) return false;
      const QImage shot = kit_screen::root_shot(s.job("plot.png"));
      door = centre_of(shot, exit_colour, *g);
      return door && coloured_in(shot, *g) > 500;
    }, 90)) << "no contours of the job named at the start: " << s.job("plot.png");
    p.click(*door);
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Densovue Program: "); }, 30)) << "the plot stayed";
    const std::string main = p.await_window("^Densovue Program$", 10);
    ASSERT_FALSE(main.empty());
    const std::string text = saved_as(p, main, "started.inp");
    EXPECT_NE(text.find("Spgr P M -3 M"), std::string::npos) << text;
    EXPECT_NE(text.find("File fou cubic.fou"), std::string::npos) << text;
    p.keys(main, "alt+q");
    EXPECT_TRUE(p.ends_well()) << "Quit did not end the program with status 0";
  }
  {
    Scratch t("open_job");
    t.copy_job("cubic", "cubic.inp");
    const std::string own = t.job().substr(0, t.job().size() - 1);
    kit_screen::Started_Program p(VX_PROGRAM_PATH, own);
    const std::string main = p.await_window("^Densovue Program$");
    ASSERT_FALSE(main.empty());
    p.menu(main, "alt+f", "Down Return");
    const std::string opener = p.await_window("^Load Input File$", 30);
    ASSERT_FALSE(opener.empty()) << "no dialog Load Input File";
    EXPECT_TRUE(kit_screen::choose(opener, "cubic.inp")) << "the file dialog stayed";
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Load Input File$"); }, 20));
    EXPECT_FALSE(p.shows("^Error Message$")) << "the bare name was not found where the user works";
    // The job opened is the one fourier runs on: its listing appears beside it.
    p.menu(main, "alt+c", "Return");
    EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(t.job("cubic.fout")); }, 60))
        << "Fourier Program ran on no job opened from the working folder";
    p.run.kill();
  }
}

// The iso-surface as a user turns to it: the cubic job's blobs drawn whole, with no black holes inside them.
TEST(Densovue_Live, TheIsoSurfaceReadsAsASurfaceWithoutHoles) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("live_iso");
  s.copy_job("cubic", "cubic.inp");
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);
  const pid_t pid = densovue_live::start_viewer(VX_PROGRAM_PATH, job_folder, "cubic");
  ASSERT_GE(pid, 0);
  const std::string shot_file = s.job("shot.png");
  // The depth colours: one amber hue from light to dark.
  const auto amber = [](QRgb p) {
    const QColor c(p);
    return c.hsvHue() >= 20 && c.hsvHue() <= 45 && c.hsvSaturation() > 60 && c.value() > 100;
  };
  // The iso-surface button stands two buttons right of the filled-contour one, found by their pictures' colours.
  const QRgb filled_colour = QColor(0x22, 0x46, 0xa8).rgb(), iso_colour = QColor(0x9f, 0xc5, 0xf8).rgb();
  QImage shot;
  std::optional<QPoint> iso_at;
  for (int tries = 0; tries < 240 && !iso_at; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    shot = kit_screen::root_shot(shot_file);
    if (shot.isNull()) continue;
    if (const std::optional<QPoint> filled = centre_of(shot, filled_colour, shot.rect()))
      iso_at = centre_of(shot, iso_colour, QRect(filled->x() + 12, filled->y() - 10, 70, 20));
  }
  ASSERT_TRUE(iso_at.has_value()) << "no iso-surface button on " << shot_file;
  std::system(("xdotool mousemove " + std::to_string(iso_at->x()) + " " + std::to_string(iso_at->y()) + " click 1").c_str());
  long surface = 0;
  for (int tries = 0; tries < 80 && surface < 5000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    shot = kit_screen::root_shot(shot_file);
    surface = 0;
    for (int y = 0; !shot.isNull() && y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) surface += amber(shot.pixel(x, y)) ? 1 : 0;
  }
  shot.save(QString::fromStdString(s.job("iso.png")));
  EXPECT_GE(surface, 5000) << "the surface in its depth colours: " << s.job("iso.png");
  // A hole: a black pixel with the surface close by on all four sides.
  const auto surface_within = [&](int x, int y, int dx, int dy) {
    for (int k = 1; k <= 10; ++k) {
      const int u = x + k * dx, v = y + k * dy;
      if (u < 0 || v < 0 || u >= shot.width() || v >= shot.height()) return false;
      if (amber(shot.pixel(u, v))) return true;
    }
    return false;
  };
  long holes = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == 0 && surface_within(x, y, 1, 0) && surface_within(x, y, -1, 0) &&
          surface_within(x, y, 0, 1) && surface_within(x, y, 0, -1))
        ++holes;
  EXPECT_LT(holes, 20) << "black holes inside the surface: " << s.job("iso.png");
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// After the iso-surface view, leaving the plot window and opening another map with the main toolbar's Open button:
// the plot opens in line contours with its layer button live (in its colours, not greyed), and a click on it moves
// the layer, which the picture and the status line show.
TEST(Densovue_Live, AfterTheIsoSurfaceViewTheNextMapsLayerButtonWorks) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("live_views");
  s.copy_job("monoclinic", "monoclinic.inp");
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/densovue/cubic.bin", s.job("cubic.bin"));
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);
  const pid_t pid = densovue_live::start_viewer(VX_PROGRAM_PATH, job_folder, "monoclinic");
  ASSERT_GE(pid, 0);
  struct Ended {
    pid_t pid;
    ~Ended() {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  } ended{pid};
  const std::string shot_file = s.job("shot.png");
  const auto click = [](const QPoint& p) {
    std::system(("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1").c_str());
  };
  const QRgb filled_colour = QColor(0x22, 0x46, 0xa8).rgb(), iso_colour = QColor(0x9f, 0xc5, 0xf8).rgb();
  const QRgb exit_colour = QColor(0xb0, 0x78, 0x40).rgb(), open_colour = QColor(0xe8, 0xb0, 0x4a).rgb();
  const QRgb arrow_colour = QColor(0x2a, 0x6f, 0xdb).rgb();
  QImage shot;
  // The plot toolbar's iso-surface button, two buttons right of the filled-contour one.
  const auto iso_button = [&]() -> std::optional<QPoint> {
    shot = kit_screen::root_shot(shot_file);
    if (shot.isNull()) return std::nullopt;
    const std::optional<QPoint> filled = centre_of(shot, filled_colour, QRect(0, 0, shot.width(), 60));
    if (!filled) return std::nullopt;
    return centre_of(shot, iso_colour, QRect(filled->x() + 12, filled->y() - 10, 70, 20));
  };
  std::optional<QPoint> iso_at;
  ASSERT_TRUE(kit_screen::wait_until([&] { return (iso_at = iso_button()).has_value(); }, 90))
      << "no plot window with its iso-surface button: " << shot_file;
  click(*iso_at);
  const auto amber = [](QRgb p) {
    const QColor c(p);
    return c.hsvHue() >= 20 && c.hsvHue() <= 45 && c.hsvSaturation() > 60 && c.value() > 100;
  };
  ASSERT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(shot_file);
    long surface = 0;
    for (int y = 0; !shot.isNull() && y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) surface += amber(shot.pixel(x, y)) ? 1 : 0;
    return surface >= 2000;
  })) << "no iso-surface drawn: " << shot_file;

  // Out of the plot window by its exit button; the main toolbar's Open button then shows.
  const std::optional<QPoint> door = centre_of(shot, exit_colour, QRect(0, 0, shot.width(), 40));
  ASSERT_TRUE(door.has_value()) << "no exit button on " << shot_file;
  click(*door);
  std::optional<QPoint> open_at;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(shot_file);
    open_at = shot.isNull() || centre_of(shot, filled_colour, QRect(0, 0, shot.width(), 60))
                  ? std::nullopt
                  : centre_of(shot, open_colour, QRect(0, 20, 120, 40));
    return open_at.has_value();
  })) << "no main window with its Open button: " << shot_file;
  click(*open_at);
  std::string chooser;
  ASSERT_TRUE(kit_screen::wait_until([&] { return !(chooser = kit_screen::window_id("Load Input File")).empty(); }))
      << "no file dialog for Open";
  std::system(("xdotool windowfocus --sync " + chooser + " 2>/dev/null; xdotool type '" + s.job("cubic.bin") +
               "'; xdotool key Return")
                  .c_str());

  // The cubic map in line contours; its Layer +1 button is the first blue arrow right of the iso-surface button,
  // in its own colour only when it is live.
  std::optional<QPoint> up_at;
  const auto coloured_plot = [&] {
    const std::optional<QPoint> iso = iso_button();
    if (!iso) return false;
    up_at = centre_of(shot, arrow_colour, QRect(iso->x() + 10, iso->y() - 8, 70, 16));
    return coloured_in(shot, QRect(0, 60, shot.width(), shot.height() - 120)) > 300;
  };
  ASSERT_TRUE(kit_screen::wait_until(coloured_plot, 60)) << "no plot of the opened map: " << shot_file;
  ASSERT_TRUE(kit_screen::wait_until([&] { return coloured_plot() && up_at.has_value(); }, 10))
      << "the Layer +1 button is greyed: " << shot_file;
  const QImage before = shot;
  before.save(QString::fromStdString(s.job("opened.png")));
  // A live button's picture changes under the press; the drawn layer is compared away from the toolbars.
  const QRect picture(0, 60, before.width(), before.height() - 60);
  click(*up_at);
  double changed = 0.0;
  kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(shot_file);
    changed = shot.isNull() ? 0.0 : kit_screen::differing(shot, picture, before.copy(picture));
    return changed > 0.001;
  }, 20);
  shot.save(QString::fromStdString(s.job("layer2.png")));
  EXPECT_GT(changed, 0.001) << "the Layer +1 click left the picture as it was: " << s.job("layer2.png");
}

}  // namespace
