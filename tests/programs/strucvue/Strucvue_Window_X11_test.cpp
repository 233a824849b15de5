// The viewer as a user meets it on a real display: the program started with a scene-file name, looked at through
// screenshots of the screen taken from outside (import), driven with the pointer and the keys (xdotool).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QProcess>
#include <QString>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/kit_screen_support.hpp"
#include "programs/strucvue/strucvue_test_support.hpp"

extern char** environ;

namespace {

using kit_screen::tool_exists;
using strucvue_test::Scratch;

// The program runs apart from this one: nothing of it to wait for here.
QImage screenshot(const std::string& file) { return kit_screen::root_shot(file).convertToFormat(QImage::Format_RGB32); }

bool grey_230(QRgb p) {
  return qRed(p) >= 229 && qRed(p) <= 230 && qGreen(p) == qRed(p) && qBlue(p) == qRed(p);
}

// The drawing field on the screen: the rows of the background grey of the scene's frame, found down the middle
// column of the window (its first and last row), and whether the splash picture's blue is still anywhere.
struct Layout {
  int canvas_top = -1, canvas_bottom = -1;
  int status_top = -1, status_bottom = -1;  // the white status line above the field
  bool splash = false;
};

Layout layout_of(const QImage& img) {
  Layout l;
  if (img.isNull()) return l;
  for (int y = 0; y < img.height(); y += 4)
    for (int x = 0; x < img.width(); x += 4)
      if (img.pixel(x, y) == qRgb(0x10, 0x30, 0x80)) l.splash = true;
  const int x = 400;
  int run = 0;
  for (int y = 0; y < img.height(); ++y) {
    run = grey_230(img.pixel(x, y)) ? run + 1 : 0;
    if (run == 100 && l.canvas_top < 0) l.canvas_top = y - 99;
    if (l.canvas_top >= 0 && run == 0 && l.canvas_bottom < 0) l.canvas_bottom = y - 1;
  }
  if (l.canvas_top < 0) return l;
  for (int y = l.canvas_top - 1; y > 0; --y) {
    const bool white = img.pixel(x, y) == qRgb(255, 255, 255);
    if (white && l.status_bottom < 0) l.status_bottom = y;
    if (!white && l.status_bottom >= 0) {
      l.status_top = y + 1;
      break;
    }
  }
  return l;
}

long dark_pixels(const QImage& img, const QRect& r) {
  return kit_screen::dark_pixels(img, r, [](QRgb p) { return QColor(p).lightness() < 100; });
}

void pointer_click(int x, int y) {
  std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str());
}

TEST(Strucvue_Window, TheRealWindowShowsTheFrameAndTakesTheUsersClicks) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("window");
  std::ofstream(s.path("x.svz")) << "TITLE a scene\n";
  const std::string program = VX_PROGRAM_PATH;
  char arg0[] = "strucvue";
  char arg1[] = "x";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

  // The splash picture first, then the main window with its frame drawn.
  Layout start;
  QImage first;
  for (int tries = 0; tries < 300; ++tries) {
    first = screenshot(s.path("start.png"));
    start = layout_of(first);
    if (!start.splash && start.canvas_top >= 0 && start.status_top >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(start.canvas_top, 0) << "no drawing field of the scene's background on the screen";
  ASSERT_GE(start.status_top, 0) << "no status line above it";
  EXPECT_GT(start.canvas_bottom - start.canvas_top, 300) << "the field takes the window's room";
  const QRect status(10, start.status_top + 2, 600, start.status_bottom - start.status_top - 3);
  const long name_ink = dark_pixels(first, status);
  EXPECT_GT(name_ink, 10) << "the file's name in the status line";
  // Every toolbar button shows a picture, and no window of the program stands over another's menu bar.
  {
    const std::vector<std::pair<std::string, QRect>> wins = kit_screen::windows_of(pid);
    ASSERT_FALSE(wins.empty());
    QRect main = wins.front().second;
    for (const auto& w : wins)
      if (w.second.width() * w.second.height() > main.width() * main.height()) main = w.second;
    EXPECT_EQ(kit_screen::screen_faults(first, wins, main), "") << s.path("start.png");
  }

  // The check box above the status line (its box, left of its picture) switches the continuous re-read on: the
  // status line says so.
  pointer_click(16, start.status_top - 18);
  long continuous_ink = name_ink;
  QImage second;
  for (int tries = 0; tries < 100 && continuous_ink <= name_ink * 2; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    second = screenshot(s.path("continuous.png"));
    continuous_ink = dark_pixels(second, status);
  }
  EXPECT_GT(continuous_ink, name_ink * 2) << "\"READ CONTINUOUS\" is longer than \"x.svz\"";
  const Layout after = layout_of(second);
  EXPECT_EQ(after.canvas_top, start.canvas_top) << "the frame is drawn on, re-read after re-read";

  // File, then its last item (Exit), with the keys once its popup shows.
  EXPECT_TRUE(kit_screen::menu_keys(pid, [] { pointer_click(19, 8); }, "Up Return")) << "no File menu";
  int status_code = -1;
  for (int tries = 0; tries < 100; ++tries) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      status_code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (status_code < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(status_code, 0) << "Exit ends the program";
}

// A user's session with a real structure: four atoms of four colours at the corners of a tall cell (no symmetry,
// the box holding each once) opened from the command line; the first view shows every atom whole inside the drawing
// field, no toolbar button of one colour and no window over a menu bar; File > Export Graphics saves the picture,
// which holds the four atoms too; File > Exit ends the program.
TEST(Strucvue_Window, AUserSeesEveryAtomOfAStructureExportsThePictureAndExits) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("user");
  std::ofstream(s.path("corners.svz")) << "TITLE Four corners\nCELL 3 9 3 90 90 90\nSPGR P 1\n"
                                          "BOX 0 0.99 0 0.99 0 0.99\n"
                                          "ATOM M1 Fe 0 0 0 COLOR 1 0 1 1 RADIUS 1.5\n"
                                          "ATOM C1 Fe 0.98 0 0 COLOR 0 1 1 1 RADIUS 1.5\n"
                                          "ATOM Y1 Fe 0 0.98 0 COLOR 1 1 0 1 RADIUS 1.5\n"
                                          "ATOM R1 Fe 0.98 0.98 0 COLOR 1 0.5 0 1 RADIUS 1.5\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"corners"});
  const std::string id = p.await_window("^Strucvue");
  ASSERT_FALSE(id.empty()) << "no window Strucvue";
  // The four hues of the atoms (magenta, cyan, yellow, orange), none of the axes' red, green or blue.
  const int hues[4] = {300, 180, 60, 30};
  const auto hue_of = [&](QRgb px) {
    const QColor c(px);
    if (c.hsvSaturation() < 150 || c.value() < 100) return -1;
    for (int k = 0; k < 4; ++k)
      if (std::abs(c.hsvHue() - hues[k]) <= 10) return k;
    return -1;
  };
  struct Blob {
    long n = 0;
    long sx = 0, sy = 0;
    bool on_edge = false;
  };
  const auto blobs_in = [&](const QImage& img, const QRect& field) {
    std::vector<Blob> b(4);
    for (int y = field.top(); y <= field.bottom(); ++y)
      for (int x = field.left(); x <= field.right(); ++x)
        if (const int k = hue_of(img.pixel(x, y)); k >= 0) {
          ++b[k].n, b[k].sx += x, b[k].sy += y;
          if (x == field.left() || x == field.right() || y == field.top() || y == field.bottom()) b[k].on_edge = true;
        }
    return b;
  };
  const std::string file = s.path("first.png");
  QImage first;
  QRect field;
  std::vector<Blob> seen;
  const bool drawn = kit_screen::wait_until([&] {
    first = screenshot(file);
    const Layout l = layout_of(first);
    if (l.splash || l.canvas_top < 0) return false;
    // The field's columns: the background's grey along a row just inside its top.
    int left = -1, right = -1;
    for (int x = 0; x < first.width(); ++x)
      if (grey_230(first.pixel(x, l.canvas_top + 2))) (left < 0 ? left = x : 0), right = x;
    field = QRect(QPoint(left, l.canvas_top), QPoint(right, l.canvas_bottom));
    seen = blobs_in(first, field);
    return std::all_of(seen.begin(), seen.end(), [](const Blob& b) { return b.n > 30; });
  });
  EXPECT_TRUE(drawn) << "not every atom drawn in the first view: " << file;
  for (int k = 0; k < 4 && drawn; ++k) {
    SCOPED_TRACE("atom of hue " + std::to_string(hues[k]));
    EXPECT_FALSE(seen[k].on_edge) << "the atom is cut by the field's edge";
    EXPECT_TRUE(field.contains(QPoint(seen[k].sx / seen[k].n, seen[k].sy / seen[k].n)));
  }
  // The main window: the largest of the program's (the splash picture, gone by now, bore the same name).
  const std::vector<std::pair<std::string, QRect>> wins = p.windows();
  ASSERT_FALSE(wins.empty());
  std::pair<std::string, QRect> main = wins.front();
  for (const auto& w : wins)
    if (w.second.width() * w.second.height() > main.second.width() * main.second.height()) main = w;
  EXPECT_EQ(kit_screen::screen_faults(first, wins, main.second), "") << file;

  // File > Export Graphics, its fifth item, and the picture's name typed into the file dialog.
  p.menu(main.first, "alt+f", "Down Down Down Down Down Return");
  const std::string saver = p.await_window("^Save as Bitmap$");
  ASSERT_FALSE(saver.empty()) << "no file dialog Save as Bitmap";
  EXPECT_TRUE(kit_screen::choose(saver, s.path("corners.bmp"))) << "the file dialog stayed";
  QImage picture;
  EXPECT_TRUE(kit_screen::wait_until([&] { return !(picture = QImage(QString::fromStdString(s.path("corners.bmp")))).isNull(); }))
      << "no picture saved";
  if (!picture.isNull()) {
    const std::vector<Blob> in_picture = blobs_in(picture.convertToFormat(QImage::Format_RGB32), picture.rect());
    for (int k = 0; k < 4; ++k) EXPECT_GT(in_picture[k].n, 30) << "the atom of hue " << hues[k] << " in the picture";
  }
  p.menu(main.first, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

// The first view in a wide, short field holds every atom: a cell four times as high as wide, its atoms at the
// corners of the box seen along c, with the window made 1270 x 520 from outside; the four corners' atoms all show,
// inside the field.
TEST(Strucvue_Window, TheFirstViewOfAWideShortFieldHoldsEveryAtom) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("wide_field");
  std::ofstream(s.path("tall.svz")) << "CELL 3 12 3 90 90 90\nBOX -0.1 1.1 -0.1 1.1 -0.1 1.1\n"
                                       "ATOM Fe1 Fe 0 0 0 COLOR 1 0 1 1 RADIUS 3\n";
  const std::string program = VX_PROGRAM_PATH;
  char arg0[] = "strucvue";
  char arg1[] = "tall";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  Layout start;
  for (int tries = 0; tries < 300; ++tries) {
    start = layout_of(screenshot(s.path("start.png")));
    if (!start.splash && start.canvas_top >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GE(start.canvas_top, 0);
  std::system("xdotool search --onlyvisible --name Strucvue windowsize 1270 520");
  const auto magenta = [](QRgb p) { return qRed(p) > 120 && qBlue(p) > 120 && qGreen(p) < qRed(p) / 2; };
  QImage img;
  Layout field;
  for (int tries = 0; tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    img = screenshot(s.path("wide.png"));
    field = layout_of(img);
    if (field.canvas_top >= 0 && field.canvas_bottom - field.canvas_top < 300) break;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_LT(field.canvas_bottom - field.canvas_top, 300) << "the window took its new size";
  // The atoms' pixels in the field (the toolbar's squares above it hold the same colour), by quarter of their own
  // bounding box; none on the field's first or last row, where an atom cut by the frame would end.
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
  for (int y = field.canvas_top; y <= field.canvas_bottom; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (magenta(img.pixel(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GE(x1, 0) << "no atom on the screen";
  EXPECT_GT(y0, field.canvas_top + 1) << "the top atoms inside the field";
  EXPECT_LT(y1, field.canvas_bottom - 1) << "the bottom atoms inside the field";
  long quarter[2][2] = {{0, 0}, {0, 0}};
  const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (magenta(img.pixel(x, y))) ++quarter[y > my][x > mx];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_GT(quarter[i][j], 10) << "the atom of corner " << i << j;
  EXPECT_GT(y1 - y0, (field.canvas_bottom - field.canvas_top) / 3) << "the box's height, not a band of it";
}

// The main window: the largest of the program's (the splash picture, gone once the scene is read, bore the same name).
std::string main_window(const kit_screen::Started_Program& p) {
  const std::vector<std::pair<std::string, QRect>> wins = p.windows();
  if (wins.empty()) return "";
  std::pair<std::string, QRect> main = wins.front();
  for (const auto& w : wins)
    if (w.second.width() * w.second.height() > main.second.width() * main.second.height()) main = w;
  return main.first;
}

// A user opens files that are no scene: 3,000 random bytes named on the command line, then, through File > Open, a
// text file whose space group is no group and whose atom has a y that is no number. Each time a message box stands
// on the screen, over the drawing field and clear of the menu bar, with its line of text; OK (Return) takes it away
// and the window goes on to File > Exit.
TEST(Strucvue_Window, AFileThatIsNoSceneIsNamedInAMessageBox) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("no_scene");
  {
    std::ofstream noise(s.path("noise.svz"), std::ios::binary);
    unsigned state = 175;
    for (int k = 0; k < 3000; ++k) noise.put(static_cast<char>((state = state * 1103515245u + 12345u) >> 16));
  }
  std::ofstream(s.path("typo.svz")) << "TITLE not a scene\nCELL 4 4 4 90 90 90\nSPACEG Q 9/z\nATOM Fe1 Fe 0.1 x 0.3\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"noise.svz"});
  ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
  // The box, its text looked at on the screen, and OK pressed.
  const auto message_shown = [&](const std::string& shot) {
    const std::string box = p.await_window("^Error Message$", 30);
    if (box.empty()) return std::string("no message box");
    std::optional<QRect> where;
    QImage img;
    kit_screen::wait_until([&] {
      where = kit_screen::window_rect(box);
      img = screenshot(s.path(shot));
      return where && kit_screen::text_pixels(img, *where) > 200;
    }, 20);
    if (!where) return std::string("the box has no place");
    const long ink = kit_screen::text_pixels(img, *where);
    if (ink <= 200) return "the box holds no line of text (" + std::to_string(ink) + " dark pixels): " + s.path(shot);
    if (where->top() < 30) return "the box stands over the menu bar: " + s.path(shot);
    p.keys(box, "Return");
    if (!kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20)) return std::string("OK left the box");
    return std::string();
  };
  EXPECT_EQ(message_shown("noise.png"), "");
  const std::string main = main_window(p);
  p.menu(main, "alt+f", "Down Return");
  const std::string opener = p.await_window("^Open Strucvue files$");
  ASSERT_FALSE(opener.empty()) << "no file dialog Open Strucvue files";
  EXPECT_TRUE(kit_screen::choose(opener, s.path("typo.svz"))) << "the file dialog stayed";
  EXPECT_EQ(message_shown("typo.png"), "");
  // A cell whose length is beyond a float: refused with its line, not shown as a scene without a cell.
  std::ofstream(s.path("bigcell.svz")) << "TITLE too big\nCELL 1e39 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\n";
  p.menu(main, "alt+f", "Down Return");
  const std::string again = p.await_window("^Open Strucvue files$");
  ASSERT_FALSE(again.empty()) << "no file dialog Open Strucvue files";
  p.type(again, s.path("bigcell.svz"));
  p.keys(again, "Return");
  EXPECT_EQ(message_shown("bigcell.png"), "");
  p.menu(main, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

// A user stretches a of SrTiO3 from 3.905 to 6 angstrom in Crystal > Lattice parameters: the two oxygens along a stand
// 3 angstrom from titanium, outside the file's Ti-O rule of 1.8 to 2.1, and the magenta TiO6 octahedron becomes the
// TiO4 square on the screen. File > Save and File > Open of the same file then show the same picture: the magenta
// pixels cover the same place, as many of them within the flicker of the flat square's two faces.
TEST(Strucvue_Window, ACellEditShowsWhatTheSavedSceneShowsOnceOpenedAgain) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("cell_edit");
  std::ofstream(s.path("srtio3.svz")) << "TITLE SrTiO3, its TiO6 octahedron\nCELL 3.905 3.905 3.905 90 90 90\n"
                                         "SPGR P m -3 m\nBOX 0 1 0 1 0 1\nROTXYZ 20 -30 0\n"
                                         "ATOM Sr1 Sr 0 0 0 RADIUS 0.3\nATOM Ti1 Ti 0.5 0.5 0.5 RADIUS 0.3\n"
                                         "ATOM O1 O 0.5 0.5 0 RADIUS 0.3\nCONN Ti O 1.8 2.1 NODISPLAY\n"
                                         "POLY Ti1 COLOR 0.8 0 0.8 1\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"srtio3"});
  ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
  struct Patch {
    long n = 0;
    QRect bounds;
  };
  const auto magenta_in_field = [](const QImage& img) {
    Patch patch;
    const Layout l = layout_of(img);
    if (l.splash || l.canvas_top < 0) return patch;
    // From the field's top down: the cell's lines cross the column the layout looks down.
    for (int y = l.canvas_top; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c(img.pixel(x, y));
        if (c.hsvSaturation() < 120 || c.value() < 40 || std::abs(c.hsvHue() - 300) > 12) continue;
        ++patch.n;
        patch.bounds |= QRect(x, y, 1, 1);
      }
    return patch;
  };
  const auto settled = [&](const std::string& shot, Patch& patch) {
    // Two screenshots alike in a row: the frame after the change is on the screen.
    Patch last{-1, QRect()};
    return kit_screen::wait_until([&] {
      patch = magenta_in_field(screenshot(s.path(shot)));
      const bool same = patch.n > 200 && patch.n == last.n && patch.bounds == last.bounds;
      last = patch;
      return same;
    });
  };
  Patch first;
  ASSERT_TRUE(settled("first.png", first)) << "no octahedron drawn: " << s.path("first.png");
  const std::string main = main_window(p);

  p.menu(main, "alt+c", "Down Return");
  const std::string lattice = p.await_window("^Cell parameters");
  ASSERT_FALSE(lattice.empty()) << "no dialog Cell parameters";
  p.keys(lattice, "ctrl+a");
  p.type(lattice, "6.0");
  // Past b, c and the three angles to OK, which applies the cell and takes the dialog off the field.
  p.keys(lattice, "Tab Tab Tab Tab Tab Tab space");
  ASSERT_TRUE(kit_screen::wait_until([&] { return magenta_in_field(screenshot(s.path("stretching.png"))).bounds !=
                                                  first.bounds; }))
      << "the picture did not change with the cell: " << s.path("stretching.png");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Cell parameters"); }, 20)) << "OK left the dialog up";
  Patch edited;
  ASSERT_TRUE(settled("edited.png", edited)) << s.path("edited.png");

  p.menu(main, "alt+f", "Down Down Return");
  std::string saved_text;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    std::ifstream saved(s.path("srtio3.svz"));
    saved_text.assign((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    return saved_text.find("6.0000") != std::string::npos;
  })) << "File > Save wrote no cell of 6 angstrom";
  EXPECT_NE(saved_text.find("\nTITLE SrTiO3, its TiO6 octahedron\n"), std::string::npos) << saved_text;
  p.menu(main, "alt+f", "Down Return");
  const std::string opener = p.await_window("^Open Strucvue files$");
  ASSERT_FALSE(opener.empty()) << "no file dialog Open Strucvue files";
  EXPECT_TRUE(kit_screen::choose(opener, s.path("srtio3.svz"))) << "the file dialog stayed";
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Open Strucvue files$"); }, 20));
  Patch reopened;
  ASSERT_TRUE(settled("reopened.png", reopened)) << s.path("reopened.png");

  EXPECT_LT(edited.n, first.n) << "the square covers less than the octahedron did";
  const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
  EXPECT_TRUE(near(edited.bounds.left(), reopened.bounds.left()) && near(edited.bounds.right(), reopened.bounds.right()) &&
              near(edited.bounds.top(), reopened.bounds.top()) &&
              near(edited.bounds.bottom(), reopened.bounds.bottom()))
      << "the polyhedron after the edit spans " << edited.bounds.left() << ".." << edited.bounds.right() << " x "
      << edited.bounds.top() << ".." << edited.bounds.bottom() << ", opened again " << reopened.bounds.left() << ".."
      << reopened.bounds.right() << " x " << reopened.bounds.top() << ".." << reopened.bounds.bottom() << ": "
      << s.path("edited.png") << " " << s.path("reopened.png");
  EXPECT_NEAR(static_cast<double>(edited.n), static_cast<double>(reopened.n), 0.05 * static_cast<double>(reopened.n))
      << s.path("edited.png") << " " << s.path("reopened.png");
  p.menu(main, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

// SrTiO3 stretched to a = 6 angstrom: its file's Ti-O rule finds no oxygen in range and the POLY rule builds nothing.
// Lattice parameters back to 3.905 and OK: the dialog goes and the magenta octahedron appears, the rule having been
// kept; File > Save writes the rule and the title. Box limits: a lower x limit of -1 typed changes the picture at once,
// and Escape (Cancel) takes the change back, the picture as before. Help > Manual without the suite's folder says
// that the page is not there.
TEST(Strucvue_Window, ARuleThatBuiltNothingIsKeptAndCancelPutsBackWhatItsDialogApplied) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("rule_kept");
  std::ofstream(s.path("stretched.svz")) << "TITLE SrTiO3 stretched\nCELL 6 6 6 90 90 90\nSPGR P m -3 m\n"
                                            "BOX 0 1 0 1 0 1\nROTXYZ 20 -30 0\nATOM Sr1 Sr 0 0 0 RADIUS 0.3\n"
                                            "ATOM Ti1 Ti 0.5 0.5 0.5 RADIUS 0.3\nATOM O1 O 0.5 0.5 0 RADIUS 0.3\n"
                                            "CONN Ti O 1.8 2.1 NODISPLAY\nPOLY Ti1 COLOR 0.8 0 0.8 1\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"stretched"});
  ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
  const auto magenta = [](const QImage& img) {
    long n = 0;
    const Layout l = layout_of(img);
    if (l.splash || l.canvas_top < 0) return -1L;
    for (int y = l.canvas_top; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c(img.pixel(x, y));
        if (c.hsvSaturation() >= 120 && c.value() >= 40 && std::abs(c.hsvHue() - 300) <= 12) ++n;
      }
    return n;
  };
  // The count once two screenshots in a row agree.
  const auto settled = [&](const std::string& shot) {
    long last = -2, now = -3;
    kit_screen::wait_until([&] {
      now = magenta(screenshot(s.path(shot)));
      const bool same = now >= 0 && now == last;
      last = now;
      return same;
    });
    return now;
  };
  ASSERT_TRUE(kit_screen::wait_until([&] { return !layout_of(screenshot(s.path("start.png"))).splash; }))
      << "the splash picture stayed";
  EXPECT_LT(settled("start.png"), 50) << "an octahedron drawn in the stretched cell: " << s.path("start.png");
  const std::string main = main_window(p);

  p.menu(main, "alt+c", "Down Return");
  const std::string lattice = p.await_window("^Cell parameters");
  ASSERT_FALSE(lattice.empty()) << "no dialog Cell parameters";
  p.keys(lattice, "ctrl+a");
  p.type(lattice, "3.905");
  p.keys(lattice, "Tab ctrl+a");
  p.type(lattice, "3.905");
  p.keys(lattice, "Tab ctrl+a");
  p.type(lattice, "3.905");
  p.keys(lattice, "Tab Tab Tab Tab space");
  EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Cell parameters"); }, 20)) << "OK left the dialog up";
  const long one = settled("edited.png");
  EXPECT_GT(one, 200) << "the kept rule built no octahedron in the edited cell: " << s.path("edited.png");

  p.menu(main, "alt+f", "Down Down Return");
  std::string saved;
  EXPECT_TRUE(kit_screen::wait_until([&] {
    std::ifstream in(s.path("stretched.svz"));
    saved.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return saved.find("3.9050") != std::string::npos;
  })) << "File > Save wrote no edited cell";
  EXPECT_NE(saved.find("\nTITLE SrTiO3 stretched\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nPOLY Ti1 "), std::string::npos) << saved;

  p.menu(main, "alt+v", "Down Down Return");
  const std::string box = p.await_window("^Box limits");
  ASSERT_FALSE(box.empty()) << "no dialog Box limits";
  p.keys(box, "ctrl+a");
  p.type(box, "-1");
  p.keys(box, "Tab");
  const long two = settled("box.png");
  // The wider box is drawn smaller to fit the field: the picture changes, whichever way its count goes.
  EXPECT_GT(std::abs(two - one), one / 5) << "the typed limit changed nothing: " << s.path("box.png");
  p.keys(box, "Escape");
  EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Box limits"); }, 20)) << "Escape left the dialog up";
  const long back = settled("cancelled.png");
  EXPECT_NEAR(static_cast<double>(back), static_cast<double>(one), 0.1 * static_cast<double>(one))
      << "Cancel kept the box it had applied: " << s.path("cancelled.png");

  if (std::getenv("VARDEX") == nullptr) {
    p.menu(main, "alt+h", "Return");
    const std::string told = p.await_window("^Error Message$", 20);
    EXPECT_FALSE(told.empty()) << "Help > Manual said nothing";
    if (!told.empty()) p.keys(told, "Return");
  }
  p.menu(main, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

// A user inserts, changes and deletes in the Atoms, Bonds and K-vector dialogs, sees the changes in a File > Save,
// then leaves each dialog by its Cancel button, by Escape or by its close box: a File > Save afterwards writes the
// file the scene gave before the dialog was opened, every line of it. The keys walk each dialog's fields in their
// order: the list, the page tab, the page's fields, then Insert, Delete, OK, Cancel.
TEST(Strucvue_Window, CancelInTheAtomBondAndKVectorDialogsTakesBackTheirInsertAndDelete) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("list_cancel");
  const std::string file = s.path("lists.svz");
  std::ofstream(file) << "TITLE Cancel takes back\nCELL 4 4 4 90 90 90\nSPGR P 1\nBOX 0 1 0 1 0 1\n"
                         "ATOM Fe1 Fe 0 0 0 RADIUS 0.5\nATOM O1 O 0.5 0 0 RADIUS 0.3\nATOM O2 O 0 0.5 0 RADIUS 0.3\n"
                         "CONN Fe O 1.5 2.5\nBOND Fe1 O2 1.0 2.5 COLOR 0 0 1 1\n"
                         "{\nLATTICE P\nK 0 0 0\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
                         "SKP 1 1 1 0 0 0 0 0 0\n}\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"lists"});
  ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
  // The main window drawn, not the splash picture, which bears the same name, nor a screen not yet drawn on.
  ASSERT_TRUE(kit_screen::wait_until([&] {
    const Layout l = layout_of(screenshot(s.path("start.png")));
    return !l.splash && l.canvas_top >= 0;
  })) << s.path("start.png");
  const std::string main = main_window(p);
  // File > Save into a file taken away first: the text once the whole file stands there again.
  const auto saved = [&] {
    std::filesystem::remove(file);
    p.menu(main, "alt+f", "Down Down Return");
    std::string text;
    kit_screen::wait_until([&] {
      std::ifstream in(file);
      text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return !text.empty();
    });
    return text;
  };
  const std::string before = saved();
  ASSERT_NE(before.find("\nATOM O1 "), std::string::npos) << before;

  struct Step {
    const char* keys;
    const char* text;
  };
  // From Insert back to the list, and from the list on to Delete, past the page tab and the five fields between.
  const std::string back_to_list = "shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab";
  const std::string delete_from_list = " Tab Tab Tab Tab Tab Tab Tab Tab space";
  struct Case {
    const char* dialog;
    const char* alt;
    const char* items;
    std::vector<Step> steps;
    std::vector<std::string> applied, gone;  // in the file saved before the Cancel, and not in it
    const char* leave;                       // the keys to the Cancel button, "Escape", or "" for the close box
  };
  const std::string atom_change = back_to_list + " Home Tab Tab Tab Tab ctrl+a";
  const std::string atom_delete = back_to_list + " Home Down" + delete_from_list;
  const std::string bond_delete = back_to_list + " Home" + delete_from_list;
  const std::vector<Case> cases = {
      {"^Atoms",
       "alt+c",
       "Down Down Return",
       {{"End Tab Tab ctrl+a", "Cu9"},
        {"Tab ctrl+a", "Cu"},
        {"Tab ctrl+a", "0.25"},
        {"Tab ctrl+a", "0.25"},
        {"Tab ctrl+a", "0.25"},
        {"Tab space", ""},
        {atom_change.c_str(), "0.1"},
        {"Tab Tab Tab space", ""},
        {atom_delete.c_str(), ""}},
       {"\nATOM Cu9       Cu  0.25000", "\nATOM Fe1       Fe  0.10000"},
       {"\nATOM O1 "},
       "Tab Tab space"},
      {"^Bonds",
       "alt+c",
       "Down Down Down Return",
       {{"End Tab Tab Tab ctrl+a", "Fe"},
        {"Tab ctrl+a", "Fe"},
        {"Tab ctrl+a", "3.5"},
        {"Tab ctrl+a", "4.5"},
        {"Tab space", ""},
        {bond_delete.c_str(), ""}},
       {"\nCONN Fe        Fe         3.500 4.500"},
       {"\nCONN Fe        O "},
       "Escape"},
      {"^Magnetic phase",
       "alt+m",
       "Return",
       {{"Tab Tab Tab ctrl+a", "0.25"},
        {"Tab ctrl+a", "0.5"},
        {"Tab ctrl+a", "0.75"},
        {"Tab space", ""},
        {"shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Home Tab space", ""}},
       {"\nK   0.2500  0.5000  0.7500\n"},
       {"\nK   0.0000  0.0000  0.0000\n"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    p.menu(main, c.alt, c.items);
    const std::string dialog = p.await_window(c.dialog, 30);
    ASSERT_FALSE(dialog.empty()) << "no dialog " << c.dialog;
    for (const Step& step : c.steps) {
      p.keys(dialog, step.keys);
      if (*step.text) p.type(dialog, step.text);
    }
    const std::string edited = saved();
    for (const std::string& line : c.applied) EXPECT_NE(edited.find(line), std::string::npos) << line << " in\n" << edited;
    for (const std::string& line : c.gone) EXPECT_EQ(edited.find(line), std::string::npos) << line << " in\n" << edited;
    if (*c.leave) {
      p.keys(dialog, c.leave);
    } else {
      ASSERT_TRUE(kit_screen::close_window(dialog)) << "no close box request reached the server";
    }
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows(c.dialog); }, 20)) << "the dialog stayed up";
    EXPECT_EQ(saved(), before) << "Cancel kept what the dialog applied";
  }
  p.menu(main, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

// A user widens the Fe-O bond range of a rock-salt scene in Crystal > Bonds from 2.0 to 2.6 angstrom and presses
// OK: File > Save writes the new range. A cell edit then, not saved: Escape in the main window asks whether to save
// it (Escape asks to close the main window, as its close box does), and Cancel there keeps the program with the edit;
// File > Exit asks again, and No ends it with the file as last saved.
TEST(Strucvue_Window, ABondEditTakesItsOkAndAnEditNotSavedIsAskedForAtTheEnd) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("bond_edit");
  const std::string file = s.path("feo.svz");
  std::ofstream(file) << "TITLE FeO\nCELL 4.3 4.3 4.3 90 90 90\nSPGR F m -3 m\nBOX 0 1 0 1 0 1\n"
                         "ATOM Fe1 Fe 0 0 0 RADIUS 0.4\nATOM O1 O 0.5 0.5 0.5 RADIUS 0.4\nBOND Fe1 O1 1.0 2.0\n";
  const auto text_of = [&] {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Crystal > Bonds, the first group's Max distance (the list, the page tab, the radio buttons, the two names and
  // the Min distance before it) typed, and OK (past Insert and Delete).
  const auto edit_bond = [&](kit_screen::Started_Program& p, const std::string& main, const char* maximum) {
    p.menu(main, "alt+c", "Down Down Down Return");
    const std::string dialog = p.await_window("^Bonds", 30);
    if (dialog.empty()) return std::string("no dialog Bonds");
    p.keys(dialog, "Home Tab Tab Tab Tab Tab Tab ctrl+a");
    p.type(dialog, maximum);
    p.keys(dialog, "Tab Tab Tab space");
    if (!kit_screen::wait_until([&] { return !p.shows("^Bonds"); }, 20)) return std::string("OK left the dialog up");
    return std::string();
  };
  const auto drawn = [&](const std::string& shot) {
    return kit_screen::wait_until([&] {
      const Layout l = layout_of(screenshot(s.path(shot)));
      return !l.splash && l.canvas_top >= 0;
    });
  };
  {
    kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"feo"});
    ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
    ASSERT_TRUE(drawn("start.png")) << s.path("start.png");
    const std::string main = main_window(p);
    ASSERT_EQ(edit_bond(p, main, "2.6"), "");
    std::filesystem::remove(file);
    p.menu(main, "alt+f", "Down Down Return");
    std::string saved;
    ASSERT_TRUE(kit_screen::wait_until([&] { return !(saved = text_of()).empty(); })) << "File > Save wrote nothing";
    EXPECT_NE(saved.find("\nBOND Fe1       O1         1.000 2.600"), std::string::npos) << saved;

    // A cell edit in Crystal > Lattice parameters, not saved.
    p.menu(main, "alt+c", "Down Return");
    const std::string lattice = p.await_window("^Cell parameters");
    ASSERT_FALSE(lattice.empty()) << "no dialog Cell parameters";
    p.keys(lattice, "ctrl+a");
    p.type(lattice, "4.5");
    p.keys(lattice, "Tab Tab Tab Tab Tab Tab space");
    ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Cell parameters"); }, 20)) << "OK left the dialog up";
    p.keys(main, "Escape");
    std::string ask = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(ask.empty()) << "Escape with an edit not saved asked nothing";
    p.keys(ask, "Escape");
    EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Unsaved Modifications$"); }, 20))
        << "Cancel left the question up";
    EXPECT_EQ(p.run.state(), QProcess::Running) << "Cancel ended the program";
    p.menu(main, "alt+f", "Up Return");
    ask = p.await_window("^Unsaved Modifications$", 30);
    ASSERT_FALSE(ask.empty()) << "File > Exit with an edit not saved asked nothing";
    p.keys(ask, "n");
    EXPECT_TRUE(p.ends_well()) << "No did not end the program with status 0";
    EXPECT_EQ(text_of(), saved) << "No wrote the edit";
  }
}

// The toolbar's button of a command by its place in the first bar (the one below the menu bar): the pictures' columns
// across that row, grouped where a gap parts them, and the n-th group's centre; nothing when the row shows fewer.
std::optional<QPoint> toolbar_button(const std::string& file, const std::string& window, int n) {
  const std::optional<QRect> win = kit_screen::window_rect(window);
  if (!win) return std::nullopt;
  const QImage shot = screenshot(file);
  const int top = win->top() + 24, bottom = win->top() + 44;
  const auto drawn = [&](int x) {
    for (int y = top; y <= bottom; ++y) {
      const QColor c(shot.pixel(x, y));
      if (c.saturation() > 80 || c.lightness() < 100) return true;
    }
    return false;
  };
  std::vector<std::pair<int, int>> groups;  // first and last column
  int gap = 99;
  for (int x = std::max(win->left(), 0); x <= std::min(win->right(), shot.width() - 1); ++x) {
    if (!drawn(x)) {
      ++gap;
      continue;
    }
    if (gap >= 4) groups.emplace_back(x, x);
    groups.back().second = x;
    gap = 0;
  }
  if (static_cast<int>(groups.size()) < n) return std::nullopt;
  const auto& [first, last] = groups[static_cast<size_t>(n - 1)];
  return QPoint((first + last) / 2, (top + bottom) / 2);
}

// The scene file edited in the program's own editor (the toolbar's last file button) is never lost unasked: Escape,
// the editor's close box, File > Exit, Escape and the close box of the main window ask; Cancel keeps the editor,
// its text and the program, No leaves the file as it was, Yes saves the text into it.
TEST(Strucvue_Window, AnEditedSceneFileAsksBeforeTheEditorOrTheProgramGoes) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* leave;
    const char* answer;  // after a first Cancel
  };
  for (const Case c : {Case{"Escape", "alt+n"}, Case{"editor's close box", "Return"}, Case{"Exit", "alt+n"},
                       Case{"Exit", "Return"}, Case{"main Escape", "alt+n"}, Case{"main close box", "Return"}}) {
    SCOPED_TRACE(std::string(c.leave) + " then " + c.answer);
    Scratch s("edited_scene");
    const std::string file = s.path("feo.svz");
    const std::string original = "TITLE FeO\nCELL 4.3 4.3 4.3 90 90 90\nSPGR F m -3 m\nATOM Fe1 Fe 0 0 0 RADIUS 0.4\n";
    std::ofstream(file) << original;
    const auto text_of = [&] {
      std::ifstream in(file);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"feo"});
    ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
    ASSERT_TRUE(kit_screen::wait_until([&] {
      const Layout l = layout_of(screenshot(s.path("start.png")));
      return !l.splash && l.canvas_top >= 0;
    })) << s.path("start.png");
    const std::string main = main_window(p);
    const std::optional<QPoint> edit = toolbar_button(s.path("bar.png"), main, 6);
    ASSERT_TRUE(edit) << "no sixth button in the toolbar: " << s.path("bar.png");
    p.click(*edit);
    const std::string editor = p.await_window("^Edition of file", 30);
    ASSERT_FALSE(editor.empty()) << "no editor window";
    ASSERT_TRUE(kit_screen::wait_until([&] {
      const std::optional<QRect> r = kit_screen::window_rect(editor);
      return r && r->width() > 1;
    }));
    p.keys(editor, "ctrl+Home");
    p.type(editor, "edited ");
    const std::string leave = c.leave;
    const bool program = leave == "Exit" || leave == "main Escape" || leave == "main close box";
    const auto leave_it = [&] {
      if (leave == "Escape") p.keys(editor, "Escape");
      else if (leave == "editor's close box") ASSERT_TRUE(kit_screen::close_window(editor));
      else if (leave == "Exit") p.menu(main, "alt+f", "Up Return");
      else if (leave == "main Escape") p.keys(main, "Escape");
      else ASSERT_TRUE(kit_screen::close_window(main));
    };
    ASSERT_EQ(p.cancel_then_answer(leave_it, c.answer, {"^Edition of file"}), "");
    if (!program) {
      EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Edition of file"); }, 20))
          << "the editor stayed after the answer";
      EXPECT_EQ(p.run.state(), QProcess::Running) << "closing the editor ended the program";
      p.menu(main, "alt+f", "Up Return");  // File > Exit: nothing unsaved is left, so no question
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    if (std::string(c.answer) == "Return") EXPECT_EQ(text_of(), "edited " + original);
    else EXPECT_EQ(text_of(), original);
  }
}

// The magnetic moments listed in a window of their own: it takes the keys as it opens, and Escape closes it, the
// main window going on to File > Exit.
TEST(Strucvue_Window, TheMomentListWindowIsLeftByEscape) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot or input tool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("moment_list");
  std::ofstream(s.path("iron.svz")) << "CELL 2.87 2.87 2.87 90 90 90\nSPGR I m -3 m\nATOM Fe1 Fe 0 0 0\n";
  kit_screen::Started_Program p(VX_PROGRAM_PATH, s.dir.string(), {"iron"});
  ASSERT_FALSE(p.await_window("^Strucvue").empty()) << "no window Strucvue";
  ASSERT_TRUE(kit_screen::wait_until([&] { return !layout_of(screenshot(s.path("start.png"))).splash; }));
  const std::string main = main_window(p);
  p.menu(main, "alt+m", "Down Down Down Return");
  const std::string list = p.await_window("^Strucvue Magnetic list$", 30);
  ASSERT_FALSE(list.empty()) << "no window Strucvue Magnetic list";
  kit_screen::xdo("key Escape");
  EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Strucvue Magnetic list$"); }, 20))
      << "Escape left the list window up";
  p.menu(main, "alt+f", "Up Return");
  EXPECT_TRUE(p.ends_well()) << "File > Exit did not end the program with status 0";
}

}  // namespace
