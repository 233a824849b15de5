// The plotting program started as a user starts it and driven from outside by keys, on a server without a window
// manager: what the user meets after a command that fails, and where its windows and boxes stand.
#include <gtest/gtest.h>

#include <QRect>
#include <QColor>
#include <QImage>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "kit/kit_screen_support.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
using kit_screen::Started_Program;
using kit_screen::tool_exists;

constexpr const char* Main_Title = "^Plotvane-2006 Version";

struct Folder {
  fs::path dir;
  explicit Folder(const std::string& name)
      : dir(fs::path(vx::rt::temp_folder()) / (name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
};

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main window once the box about the missing preferences file, which a first start shows, is answered.
std::string started_window(const Started_Program& p) {
  const std::string id = p.await_window(Main_Title);
  if (id.empty()) return id;
  const std::string box = p.await_window("^Loading preferences file$", 30);
  if (!box.empty()) {
    p.keys(box, "Return");
    kit_screen::wait_until([&] { return !p.shows("^Loading preferences file$"); }, 20);
  }
  return id;
}

// Run Ctlpad names a program that is not there: the failure is told, and afterwards the preferences dialog is left
// by Escape and by its Exit button as before, and the generic graphs still open.
TEST(VanexUserX11, AFailedStartLeavesTheDialogsAndCommandsWorking) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_failed_start");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string());
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  p.menu(id, "alt+e", "Down Down Down Down Down Return");  // Ext. Applications > Run Ctlpad
  const std::string error = p.await_window("^Error Message$", 30);
  ASSERT_FALSE(error.empty()) << "the failed start is not told";
  p.keys(error, "Return");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Error Message$"); }, 20));
  for (const char* leave : {"Escape", "Exit"}) {
    SCOPED_TRACE(leave);
    p.menu(id, "alt+o", "Down Down Down Down Return");  // Options > Preferences...
    const std::string prefs = p.await_window("^Preferences$", 30);
    ASSERT_FALSE(prefs.empty()) << "no preferences dialog";
    if (std::string(leave) == "Escape") {
      p.keys(prefs, "Escape");
    } else {
      // The Exit button, at its place in the dialog's units (1.5 and 1.625 pixels).
      p.click(prefs, QPoint(static_cast<int>(85 * 1.5), static_cast<int>(279 * 1.625)));
    }
    EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Preferences$"); }, 20))
        << "the preferences dialog is not left by " << leave;
  }
  p.menu(id, "alt+f", "Up Up Up Return");  // File > Plotvane Generic Graphs, third from the end
  EXPECT_FALSE(p.await_window("^Generic Graphics on Plotvane$", 30).empty()) << "the generic graphs do not open";
  if (!HasFailure()) fs::remove_all(f.dir);
}

// Started on a data file, the program asks its format in a dialog that stands over its own window, not in the
// middle of the screen, where the questions of two programs started together would stand on one spot.
TEST(VanexUserX11, TheFormatQuestionStandsOverItsOwnWindow) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_format_box");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/data_files/synth.xy", f.dir / "scan.dat");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"scan.dat"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  const std::string format = p.await_window("^Format of the data file$", 30);
  ASSERT_FALSE(format.empty()) << "no format dialog";
  std::optional<QRect> box, main;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    box = kit_screen::window_rect(format);
    main = kit_screen::window_rect(id);
    return box && main && box->width() > 1;
  }));
  const QPoint off = box->center() - main->center();
  EXPECT_LE(off.manhattanLength(), 4) << "the dialog at " << box->x() << "," << box->y() << " is not centred on the "
                                      << "window at " << main->x() << "," << main->y() << " " << main->width() << "x"
                                      << main->height();
  if (!HasFailure()) fs::remove_all(f.dir);
}

// The view bar of a profile file shows "All right" in a picture of its own. The profile ("2Theta") turned to
// d-space keeps the way back: the X space menu opens on its first item, 2theta,
// enabled and highlighted, where a greyed item would pass the highlight to the next one.
TEST(VanexUserX11, AfterDSpaceThe2ThetaItemLeadsBack) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_xspace_back");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  const std::string file = (f.dir / "menu.png").string();
  // The view bar below the main bar: All left, Left, Right, All right. "All right" shows a picture of its own, not
  // that of "Right" beside it.
  const QRect win = kit_screen::placed(id);
  const QRect right(win.topLeft() + QPoint(89, 55), QSize(16, 16)), all_right = right.translated(25, 0);
  QImage bar;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    bar = kit_screen::root_shot(file);
    return kit_screen::strong_pixels(bar, right) > 20;
  }, 20)) << "no view bar: " << file;
  EXPECT_GT(kit_screen::differing(bar, all_right, bar.copy(right)), 0.1) << "All right looks as Right: " << file;
  p.menu(id, "alt+x", "Down Return");  // X space > d-space, the next enabled item after 2theta
  // The popup of the X space menu: the window of the program that is not the main one, below the menu bar.
  const auto popup = [&]() -> std::optional<QRect> {
    std::istringstream ids(kit_screen::output_of("xdotool search --all --onlyvisible --pid " +
                                                 std::to_string(p.run.processId()) + " 2>/dev/null"));
    for (std::string w; ids >> w;) {
      if (w == id) continue;
      const std::optional<QRect> r = kit_screen::window_rect(w);
      if (r && r->width() > 50 && r->height() > 100 && r->top() < 40) return r;
    }
    return std::nullopt;
  };
  // The program takes the keys in order: the menu opens again once the conversion is done.
  p.menu(id, "alt+x", "");
  std::optional<QRect> menu;
  ASSERT_TRUE(kit_screen::wait_until([&] { return (menu = popup()).has_value(); }, 20)) << "no X space menu";
  const auto highlighted = [](const QImage& shot, const QRect& row) {
    long n = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x <= row.right(); ++x) {
        const QColor c(shot.pixel(x, y));
        if (c.blue() > c.red() + 60) ++n;
      }
    return n;
  };
  QImage shot;
  const QRect first(menu->left() + 4, menu->top() + 4, menu->width() - 8, 14);
  const QRect third(menu->left() + 4, menu->top() + 4 + 2 * 21, menu->width() - 8, 14);
  EXPECT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return highlighted(shot, first) > first.width() * first.height() / 2;
  }, 10)) << "2theta is not the highlighted item: " << file;
  EXPECT_LT(highlighted(shot, third), third.width() * third.height() / 4) << file;
  kit_screen::xdo("key Escape");
  if (!HasFailure()) fs::remove_all(f.dir);
}

// The plot of a profile file whose title is wider than the picture, saved as PostScript from the toolbar's Save
// Graphic button: the title ends with the ellipsis the window shows, read back as one from the file, not as "?".
TEST(VanexUserX11, APostScriptFileKeepsTheEllipsisOfAShortenedTitle) {
  if (!tool_exists("xdotool") || !tool_exists("ps2pdf") || !tool_exists("pdftotext"))
    GTEST_SKIP() << "no xdotool, ps2pdf or pdftotext";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_ps_title");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  p.click(id, QPoint(41, 34));  // Save Graphic into file, the main bar's second button
  const std::string format = p.await_window("^Select Graphic Format File$", 30);
  ASSERT_FALSE(format.empty()) << "no format dialog";
  p.keys(format, "Return");  // PostScript, the first format
  const std::string chooser = p.await_window("^Exporting Graphics$", 30);
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  const fs::path ps = f.dir / "title.ps";
  EXPECT_TRUE(kit_screen::choose(chooser, ps.string())) << "the file dialog stayed";
  ASSERT_TRUE(kit_screen::wait_until([&] { return fs::exists(ps) && fs::file_size(ps) > 1000; }, 30)) << "no file";
  const std::string pdf = (f.dir / "title.pdf").string(), txt = (f.dir / "title.txt").string();
  ASSERT_EQ(std::system(("ps2pdf '" + ps.string() + "' '" + pdf + "' && pdftotext '" + pdf + "' '" + txt + "'").c_str()),
            0);
  std::ifstream in(txt);
  std::string title;
  std::getline(in, title);
  EXPECT_EQ(title.rfind("NaCl neutron", 0), 0u) << title;
  EXPECT_NE(title.find("\u2026"), std::string::npos) << title;
  EXPECT_EQ(title.find('?'), std::string::npos) << title;
  if (!HasFailure()) fs::remove_all(f.dir);
}

// Ext. Applications > Run Vardex, Cancel in its file dialog: no box, and the pattern shown stays drawn.
TEST(VanexUserX11, ACancelledRunVardexKeepsThePatternWithoutABox) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_cancel_run");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  const QRect win = kit_screen::placed(id);
  const QRect plot(win.left() + win.width() / 8, win.top() + win.height() / 4, win.width() * 3 / 4, win.height() / 2);
  const std::string file = (f.dir / "shot.png").string();
  // The pattern once drawn whole: two shots in a row alike.
  QImage before, last;
  ASSERT_TRUE(kit_screen::wait_until([&] {
    last = before;
    before = kit_screen::root_shot(file);
    return !last.isNull() && kit_screen::drawn_share(before, plot) > 0.01 &&
           kit_screen::differing(before, plot, last.copy(plot)) < 0.001;
  }, 30)) << "no pattern drawn: " << file;
  p.menu(id, "alt+e", "Down Down Down Down Return");  // Ext. Applications > Run Vardex
  const std::string chooser = p.await_window("^Vardex Program$", 30);
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  p.keys(chooser, "Escape");
  ASSERT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Vardex Program$"); }, 20)) << "the dialog stayed";
  // A box, had there been one, comes at once after the dialog.
  EXPECT_FALSE(kit_screen::wait_until([&] { return p.shows("^Error Message$"); }, 3)) << "a box after a Cancel";
  QImage after;
  EXPECT_TRUE(kit_screen::wait_until(
      [&] { return kit_screen::differing(after = kit_screen::root_shot(file), plot, before.copy(plot)) < 0.01; }, 10))
      << "the pattern is no longer drawn as before: " << file;
  if (!HasFailure()) fs::remove_all(f.dir);
}

// Save Graphic into file, PostScript, a name typed without an extension: the file takes the format's extension.
TEST(VanexUserX11, AGraphicNamedWithoutAnExtensionTakesTheFormats) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_ps_extension");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  p.click(id, QPoint(41, 34));  // Save Graphic into file
  const std::string format = p.await_window("^Select Graphic Format File$", 30);
  ASSERT_FALSE(format.empty()) << "no format dialog";
  p.keys(format, "Return");  // PostScript
  const std::string chooser = p.await_window("^Exporting Graphics$", 30);
  ASSERT_FALSE(chooser.empty()) << "no file dialog";
  EXPECT_TRUE(kit_screen::choose(chooser, (f.dir / "plotA").string())) << "the file dialog stayed";
  EXPECT_TRUE(kit_screen::wait_until([&] { return fs::exists(f.dir / "plotA.ps") && fs::file_size(f.dir / "plotA.ps") > 1000; }, 30))
      << "no plotA.ps";
  EXPECT_FALSE(fs::exists(f.dir / "plotA")) << "written without its extension";
  if (!HasFailure()) fs::remove_all(f.dir);
}

// Run Densovue with VARDEX naming a folder of data alone: the viewer beside this program starts.
TEST(VanexUserX11, RunDensovueFindsTheViewerBesideTheProgram) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  const fs::path densovue = fs::path(VX_STARTED_PROGRAM).parent_path() / "densovue";
  if (!fs::exists(densovue)) GTEST_SKIP() << "no densovue built beside the program";
  Folder f("vx_vanex_run_densovue");
  fs::create_directories(f.dir / "data");
  ::setenv("VARDEX", (f.dir / "data").c_str(), 1);
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string());
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  p.menu(id, "alt+e", "Down Down Down Down Down Down Down Down Return");  // Ext. Applications > Run Densovue
  std::string viewer;
  const bool started = kit_screen::wait_until([&] {
    viewer = kit_screen::window_id("^Densovue Program");
    return !viewer.empty() || p.shows("^Error Message$");
  }, 60);
  EXPECT_TRUE(started && !viewer.empty()) << "the viewer did not start";
  if (!viewer.empty()) {
    const std::string pid = kit_screen::output_of("xdotool getwindowpid " + viewer + " 2>/dev/null");
    if (std::atol(pid.c_str()) > 0) ::kill(std::atol(pid.c_str()), SIGTERM);
  }
  ::unsetenv("VARDEX");
  if (!HasFailure()) fs::remove_all(f.dir);
}

// The reflection ticks stand in the band below the profile; a zoom box above the band leaves them outside the
// frame, where nothing is drawn: no tick pixel anywhere on the plot, on the screen or in the PNG, SVG and PostScript
// files of the zoomed view.
TEST(VanexUserX11, AfterAZoomNoTickIsDrawnOutsideTheFrame) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Folder f("vx_vanex_zoom_ticks");
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
  Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
  const std::string id = started_window(p);
  ASSERT_FALSE(id.empty()) << "no main window";
  const QRect win = kit_screen::placed(id);
  // Below the bars and above the status line: the plot, its frame and the band of ticks.
  const QRect plot(win.left(), win.top() + 90, win.width(), win.height() - 120);
  // The ticks' own colour, a dark green that neither the profiles nor the window's background show.
  const auto ticks = [](const QImage& image, const QRect& r) {
    long n = 0;
    const QRect in = r & image.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x) {
        const QColor c(image.pixel(x, y));
        n += c.green() > 90 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
      }
    return n;
  };
  const std::string file = (f.dir / "shot.png").string();
  QImage shot;
  ASSERT_TRUE(kit_screen::wait_until([&] { return ticks(shot = kit_screen::root_shot(file), plot) > 50; }, 30))
      << "no ticks drawn: " << file;
  const QImage full = shot.copy(plot);
  // A zoom box from the middle of the frame down to just above the profile's foot, above the band of ticks.
  const QRect frame(win.x() + win.width() / 6, win.y() + win.height() / 4, win.width() * 2 / 3, win.height() / 2);
  const int left = frame.x() - win.x() + frame.width() / 8, right = left + frame.width() / 2;
  const int top = frame.y() - win.y() + frame.height() / 2 - 60, bottom = frame.y() - win.y() + frame.height() - 20;
  const auto at = [&](int x, int y) {
    return "mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y);
  };
  kit_screen::xdo(at(left, top) + " mousedown 1 " + at((left + right) / 2, (top + bottom) / 2) + " " +
                  at(right, bottom) + " mouseup 1");
  ASSERT_TRUE(kit_screen::wait_until([&] {
    shot = kit_screen::root_shot(file);
    return kit_screen::differing(shot, plot, full) > 0.01;
  }, 15)) << "no zoom: " << file;
  // The zoomed view drawn whole: two shots alike.
  QImage last;
  kit_screen::wait_until([&] {
    last = shot;
    shot = kit_screen::root_shot(file);
    return kit_screen::differing(shot, plot, last.copy(plot)) < 0.001;
  }, 10);
  EXPECT_EQ(ticks(shot, plot), 0) << "ticks outside the frame: " << file;
  // The zoomed view in each file format, by its place in the format dialog: PostScript, SVG, PNG.
  for (const auto& [format_keys, name] : {std::pair{"Return", "zoom.ps"}, std::pair{"Down Return", "zoom.svg"},
                                          std::pair{"Down Down Return", "zoom.png"}}) {
    SCOPED_TRACE(name);
    p.click(id, QPoint(41, 34));  // Save Graphic into file
    const std::string format = p.await_window("^Select Graphic Format File$", 30);
    ASSERT_FALSE(format.empty()) << "no format dialog";
    p.keys(format, format_keys);
    const std::string chooser = p.await_window("^Exporting Graphics$", 30);
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    EXPECT_TRUE(kit_screen::choose(chooser, (f.dir / name).string())) << "the file dialog stayed";
    ASSERT_TRUE(kit_screen::wait_until(
        [&] { return !p.shows("^Exporting Graphics$") && fs::exists(f.dir / name) && fs::file_size(f.dir / name) > 500; },
        30)) << "nothing exported";
  }
  const QImage png(QString::fromStdString((f.dir / "zoom.png").string()));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(ticks(png, png.rect()), 0) << "ticks outside the frame in the PNG";
  // The files' own words for the ticks' colour: SVG names it as #008000, PostScript as its fractions.
  std::ifstream svg_in(f.dir / "zoom.svg");
  const std::string svg((std::istreambuf_iterator<char>(svg_in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(svg.find("#008000"), std::string::npos) << "a tick in the SVG";
  if (tool_exists("gs")) {
    const std::string raster = (f.dir / "zoom_ps.png").string();
    ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=png16m -r72 -sOutputFile='" + raster + "' '" +
                           (f.dir / "zoom.ps").string() + "' >/dev/null 2>&1").c_str()), 0);
    const QImage ps(QString::fromStdString(raster));
    ASSERT_FALSE(ps.isNull());
    EXPECT_EQ(ticks(ps, ps.rect()), 0) << "ticks outside the frame in the PostScript";
  }
  if (!HasFailure()) fs::remove_all(f.dir);
}

// A text edited in the built-in editor is never lost unasked: Escape or the close box of the editor, File > Exit
// and the main window's close box ask; Cancel keeps the editor and its text, No drops it, Yes saves it into the
// file the user names (the editor was opened on a new text).
TEST(VanexUserX11, AnEditedTextAsksBeforeTheEditorOrTheProgramGoes) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* leave;
    const char* answer;  // after a first Cancel
  };
  for (const Case c : {Case{"Escape", "alt+n"}, Case{"editor's close box", "Return"}, Case{"Exit", "Return"},
                       Case{"main close box", "alt+n"}}) {
    SCOPED_TRACE(std::string(c.leave) + " then " + c.answer);
    Folder f("vx_vanex_edited_text");
    Started_Program p(VX_STARTED_PROGRAM, f.dir.string());
    const std::string id = started_window(p);
    ASSERT_FALSE(id.empty()) << "no main window";
    p.menu(id, "alt+e", "Down Down Return");  // Ext. Applications > Text editor
    const std::string editor = p.await_window("^Plotvane text editor$", 30);
    ASSERT_FALSE(editor.empty()) << "no editor window";
    ASSERT_TRUE(kit_screen::wait_until([&] {
      const std::optional<QRect> r = kit_screen::window_rect(editor);
      return r && r->width() > 1;
    }));
    p.type(editor, "peaks to index");
    const std::string leave = c.leave;
    const bool program = leave == "Exit" || leave == "main close box";
    const auto leave_it = [&] {
      if (leave == "Escape") p.keys(editor, "Escape");
      else if (leave == "editor's close box") ASSERT_TRUE(kit_screen::close_window(editor));
      else if (leave == "Exit") p.menu(id, "alt+f", "Up Return");
      else ASSERT_TRUE(kit_screen::close_window(id));
    };
    ASSERT_EQ(p.cancel_then_answer(leave_it, c.answer, {"^Plotvane text editor$", Main_Title}), "");
    const fs::path saved = f.dir / "notes.txt";
    if (std::string(c.answer) == "Return") {
      const std::string saver = p.await_window("^Save the Text$", 30);
      ASSERT_FALSE(saver.empty()) << "Yes asked for no file";
      EXPECT_TRUE(kit_screen::choose(saver, saved.string())) << "the file dialog stayed";
    }
    if (!program) {
      EXPECT_TRUE(kit_screen::wait_until([&] { return !p.shows("^Plotvane text editor$"); }, 20))
          << "the editor stayed after the answer";
      EXPECT_TRUE(p.shows(Main_Title)) << "closing the editor ended the program";
      p.menu(id, "alt+f", "Up Return");  // File > Exit: nothing unsaved is left, so no question
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    if (std::string(c.answer) == "Return") EXPECT_EQ(text_of(saved), "peaks to index\n");
    else EXPECT_FALSE(fs::exists(saved));
    if (!HasFailure()) fs::remove_all(f.dir);
  }
}

// Background points and peaks put on the plot by the pointer are the user's work: File > Exit and the close box
// ask; Cancel keeps the program, No ends it without a file, Yes saves the list into the file the user names.
TEST(VanexUserX11, AnEditedPointListAsksBeforeTheProgramEnds) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  struct Case {
    const char* list;
    const char* leave;
    const char* answer;  // after a first Cancel
    const char* saver;   // the title of the file dialog of Yes
    const char* file;    // the name it proposes
  };
  for (const Case c : {Case{"background", "Exit", "Return", "^Save Background Points Data File$", "background.bgr"},
                       Case{"peaks", "close box", "alt+n", "", "peak.aps"},
                       Case{"peaks", "Exit", "Return", "^Save Peaks Data File$", "peak.aps"}}) {
    SCOPED_TRACE(std::string(c.list) + ", " + c.leave + " then " + c.answer);
    Folder f("vx_vanex_edited_list");
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "programs/plotvane-2006/prf/nacl_n.prf", f.dir / "nacl_n.prf");
    Started_Program p(VX_STARTED_PROGRAM, f.dir.string(), {"nacl_n.prf"});
    const std::string id = started_window(p);
    ASSERT_FALSE(id.empty()) << "no main window";
    const QRect win = kit_screen::placed(id);
    const QRect plot(win.left() + win.width() / 8, win.top() + win.height() / 4, win.width() * 3 / 4, win.height() / 2);
    const std::string shot = (f.dir / "shot.png").string();
    ASSERT_TRUE(kit_screen::wait_until([&] { return kit_screen::drawn_share(kit_screen::root_shot(shot), plot) > 0.01; },
                                       30))
        << "no pattern drawn: " << shot;
    // Calculations > Background (its last item) or Peak detection (the one before) > Enable, then Insert: the
    // items the tool enables follow Disabled, which is the first enabled one then.
    const bool background = std::string(c.list) == "background";
    const std::string tool = background ? "Up Right" : "Up Up Right";
    p.menu(id, "alt+c", tool + " Return");
    p.menu(id, "alt+c", tool + (background ? " Down Down Down Return" : " Down Down Down Down Return"));
    p.click(id, QPoint(win.width() / 2, win.height() / 2));
    const std::string leave = c.leave;
    const auto leave_it = [&] {
      if (leave == "Exit") p.menu(id, "alt+f", "Up Return");
      else ASSERT_TRUE(kit_screen::close_window(id));
    };
    ASSERT_EQ(p.cancel_then_answer(leave_it, c.answer, {Main_Title}), "") << shot;
    if (std::string(c.answer) == "Return") {
      const std::string saver = p.await_window(c.saver, 30);
      ASSERT_FALSE(saver.empty()) << "Yes asked for no file";
      p.keys(saver, "Return");  // the name proposed, in the working folder
    }
    EXPECT_TRUE(p.ends_well()) << "the program did not end with status 0";
    EXPECT_EQ(fs::exists(f.dir / c.file), std::string(c.answer) == "Return") << c.file;
    if (!HasFailure()) fs::remove_all(f.dir);
  }
}

}  // namespace
