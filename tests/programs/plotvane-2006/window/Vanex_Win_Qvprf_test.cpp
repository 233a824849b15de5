// The Quick View PRF window driven as a user does: the folder scan and its refusals, stepping, the zoom, the picture,
// the hand-over to the main window and closing, through the program's own message routing.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_win_qvprf.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_prf_reader.hpp"
#include "programs/plotvane-2006/core/vanex_prf_fixtures.hpp"
#include "rt/io.hpp"
#include "vanex_main.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace Q = vanex_win_qvprf;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;

// The base text for the readable fixtures below. The tests vary its title line or cut it short, so
// the data keep a real layout.
std::string nacl_text() {
  return vanex_prf_fixtures::read_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf");
}

// The NaCl result with a temperature in its title line.
std::string nacl_at(float t) {
  // Only the first line is replaced. The rest is taken from the newline itself, so the line
  // structure stays intact; a text without a newline would make substr throw. For 300 the title
  // ends in "TEMP:   300.00", the number being eight characters wide.
  std::string s = nacl_text();
  const auto eol = s.find('\n');
  return "NaCl neutron TEMP: " + vx::rt::sformat("(f8.2)", t) + s.substr(eol);
}

// A peak-fitting result of five points and one peak at the temperature given.
std::string pksv_at(float t) {
  // The header announces five points and one peak, and the rows below must agree with it.
  std::string s = "Peaks of a fit TEMP: " + vx::rt::sformat("(f8.2)", t) + "\n";
  s += "fitted profile\nScattering Variable: 2Theta\nNumber of points: 5\nNumber of peaks: 1\n";
  s += "  x  yobs  ycalc  diff  bgr  pos  -  int  fwhm  eta\n";
  // The first row carries the one peak to the right of its five point columns, so it counts both
  // as a point and as the peak.
  s += "10.0 100.0 98.0 2.0 5.0 12.0 0 50.0 0.1 0.5\n";
  // Four more rows at x = 11, 12, 13 and 14, with the point columns only. Together with the row at
  // 10 they make the five points announced.
  for (int i = 1; i <= 4; ++i) s += vx::rt::sformat("(f6.1,4f8.1)", 10.0f + static_cast<float>(i), 100.0f, 99.0f, 1.0f, 5.0f) + "\n";
  return s;
}

// Each test starts with the Quick View window already opened by its menu command and no profile in
// the store. Actions are injected as messages and pumped through the program's dispatcher, so the
// tests see the same routing as a user's click, and results are read from the state, the widgets
// and the recorded drawing.
class QuickView : public ::testing::Test {
 protected:
  Scratch s;
  // A copy taken when the fixture is constructed, before SetUp and the test body can change any
  // preference, and written back in TearDown.
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override {
    open_main_window();
    // This state is shared by the tests in the process. The open flag and the bitmap handle are
    // cleared before the open command, so a window left from an earlier test does not count as
    // open.
    Vanex_Test_Access::shared().QuickView_Open = false;
    Vanex_Test_Access::shared().Quick_View_Bitmap = 0;
    P::Clear_All_Profiles();
    inject_command(0, Q::Cmd_Open_From_Main);
  }
  // Profiles, preferences and plot mode are put back here, since tests change all three and the
  // next one reads the same records.
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
    Vanex_Test_Access::shared().Plot_Mode = "none";
  }
  // Read afresh on each call, because the handle changes as the window opens and closes; after
  // closing it is -1.
  int handle() const { return W::State().Quick_View_Window; }
  // Names may hold a subfolder, such as "mix/b300.prf", so the parent folder is made first.
  void put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(s.path(name)).parent_path());
    s.put(name, text);
  }
  // Every queued message through the program's routing.
  void pump() {
    // Settling first lets pending window events become messages. A type of 0 means the queue is
    // empty, and the limit of 1000 keeps messages that breed further messages from hanging the
    // test.
    K::test::settle();
    for (int n = 0; n < 1000; ++n) {
      int itype = 0;
      K::Win_Message m;
      K::WMessagePeek(itype, m);
      if (itype == 0) return;
      vanex_main::Dispatch_Message(itype, m);
    }
  }
  // Window 0 is the main window; the Quick View's own commands carry its handle. The message is
  // pumped at once, so its effects can be checked as soon as this returns.
  void inject_command(int win, int command) {
    K::Win_Message m;
    m.win = win;
    m.value1 = command;
    K::test::inject(K::CommandRequested, m);
    pump();
  }
  // The answer has to be queued before the command, because the folder chooser opens while the
  // command is being dispatched. Code 1 accepts the folder; a later test uses 0 to cancel.
  void choose(const std::string& dir) {
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::Dir;
    a.code = 1;
    a.paths = {dir};
    K::test::answer(a);
    inject_command(handle(), Q::Cmd_Choose_Folder);
  }
  // A missing button counts as off, so a false result alone does not prove that the button exists.
  bool button(int command) {
    QWidget* b = K::test::toolbar_button(handle(), command);
    return b != nullptr && b->isEnabled();
  }
  std::string part(int n) {
    QWidget* w = K::test::status_part(handle(), n);
    return w ? w->property("text").toString().toStdString() : std::string("<none>");
  }
  // Searches all recorded boxes, not just the latest, for an exact title and a piece of the text.
  // A box from an earlier step can therefore satisfy it.
  bool box_says(const std::string& title, const std::string& text) {
    for (const auto& b : K::test::boxes())
      if (b.title == title && b.text.find(text) != std::string::npos) return true;
    return false;
  }
  // The folder of the scan tests: five readable, four not.
  std::string mixed_folder() {
    // The files are written in an order that differs from the expected list, so the order has to
    // come from the scan.
    put("mix/b300.prf", nacl_at(300.0f));
    put("mix/a150.prf", nacl_at(150.0f));
    put("mix/c010.pksv", pksv_at(10.0f));
    // Profile text under a .pksv name: its contents would read as .prf, but the scan is expected
    // to name it among the unreadable files.
    put("mix/e000.pksv", nacl_at(5.0f));
    put("mix/d077.prf", nacl_at(77.0f));
    put("mix/d 2 \u00fc.prf", nacl_at(2.0f));  // read by its full path, blanks and letters as they are
    put("mix/empty.prf", "");
    put("mix/notes.prf", "this is a text file\nof another program\n");
    // The first third of a valid file: the title and layout begin as they should, but the data end
    // too early.
    const std::string t = nacl_at(20.0f);
    put("mix/truncated.prf", t.substr(0, t.size() / 3));
    return s.path("mix");
  }
  // Pixels of the window's drawing area at data x, y of the window drawn last.
  void pixel_of(double x, double y, int& px, int& py) {
    // Goes from data to a fraction of the window and then to pixels. Elements 1 and 2 of the frame
    // are its lower left corner, 3 and 4 its upper right. If the frame ran from 0.1 to 0.9 across
    // and the data from 0 to 100, x = 50 would give 0.5, or pixel 200 of 400.
    const int w = K::WInfoWindow(handle(), 1), h = K::WInfoWindow(handle(), 2);
    auto d = [](int i) { return static_cast<double>(Q::State().QV_Drawn(i)); };
    auto f = [](int i) { return static_cast<double>(G::State().Plot_Frame(i)); };
    const double fx = f(1) + (x - d(1)) / (d(2) - d(1)) * (f(3) - f(1));
    const double fy = f(2) + (y - d(3)) / (d(4) - d(3)) * (f(4) - f(2));
    px = static_cast<int>(std::lround(fx * w));
    // Fractions count from the bottom and pixels from the top, hence the flip: 0.25 in a window
    // 200 high is pixel 150.
    py = static_cast<int>(std::lround((1.0 - fy) * h));
  }
  // Both ends are turned into pixels before the press, because the release may change the drawn
  // window that pixel_of relies on. Pumping after each event lets the program handle press, move
  // and release one by one.
  void drag(double x1, double y1, double x2, double y2) {
    int a = 0, b = 0, c = 0, e = 0;
    pixel_of(x1, y1, a, b);
    pixel_of(x2, y2, c, e);
    K::test::mouse(handle(), K::MouseButDown, K::LeftButton, a, b);
    pump();
    K::test::mouse(handle(), K::MouseMove, K::LeftButton, c, e);
    pump();
    K::test::mouse(handle(), K::MouseButUp, K::LeftButton, c, e);
    pump();
  }
};

TEST_F(QuickView, OpensWithThePromptAndTheSteppingButtonsOff) {
  EXPECT_TRUE(W::State().QuickView_Open);
  // The menu item that opens this window is off while it is open; the closing test checks that it
  // comes back.
  EXPECT_EQ(enabled(Q::Cmd_Open_From_Main), 0);
  ASSERT_NE(K::test::window_widget(handle()), nullptr);
  EXPECT_TRUE(button(Q::Cmd_Choose_Folder));
  EXPECT_FALSE(button(Q::Cmd_Previous));
  EXPECT_FALSE(button(Q::Cmd_Next));
  EXPECT_FALSE(button(Q::Cmd_Set_To_Main));
  bool prompt = false;
  // The prompt is drawn into the bitmap and is not a widget, so it is looked for among the
  // recorded texts.
  for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Quick_View_Bitmap))
    prompt = prompt || (p.kind == "text" && p.text == Q::Prompt_Text);
  EXPECT_TRUE(prompt);
}

TEST_F(QuickView, ScanListsTheReadableFilesInOrderAndNamesTheOthers) {
  choose(mixed_folder());
  // The .prf files come first and the .pksv files after them, each group sorted by name. "d 2"
  // precedes "d077" because a blank sorts before a digit.
  EXPECT_EQ(Q::State().QV_Files,
            (std::vector<std::string>{"a150.prf", "b300.prf", "d 2 \u00fc.prf", "d077.prf", "c010.pksv"}));
  ASSERT_EQ(Q::State().QV_Count, 5);
  // The Celsius value is the temperature less 273.16, so 10.00 K gives -263.16. The vector counts
  // from 0, so entry 4 belongs to the fifth file.
  EXPECT_EQ(Q::State().QV_Temperatures[4], "   Temperature:    10.00 K --  -263.16 C");
  EXPECT_EQ(Q::State().QV_Temperatures[0], "   Temperature:   150.00 K --  -123.16 C");
  ASSERT_TRUE(box_says("Attention", "Unkown format files:"));
  for (const char* bad : {"empty.prf", "notes.prf", "truncated.prf", "e000.pksv"}) EXPECT_TRUE(box_says("Attention", bad)) << bad;
  EXPECT_FALSE(box_says("Attention", "a150.prf"));

  // QV_Index counts from 1, unlike the vectors of names and temperatures: index 1 is entry 0,
  // a150.prf.
  EXPECT_EQ(Q::State().QV_Index, 1);
  EXPECT_EQ(part(2), "( 1 / 5 )");
  EXPECT_NE(part(1).find("a150.prf   Temperature:   150.00 K"), std::string::npos) << part(1);
  EXPECT_FALSE(button(Q::Cmd_Previous));
  EXPECT_TRUE(button(Q::Cmd_Next));
  EXPECT_TRUE(button(Q::Cmd_Set_To_Main));

  inject_command(handle(), Q::Cmd_Next);
  EXPECT_EQ(part(2), "( 2 / 5 )");
  // The sample temperature comes from the pattern in memory, so it shows that the step read the
  // file and did not merely change the counter.
  EXPECT_FLOAT_EQ(Q::State().QV_Pattern.tsample, 300.0f);
  EXPECT_TRUE(button(Q::Cmd_Previous));
  inject_command(handle(), Q::Cmd_Next);
  EXPECT_FLOAT_EQ(Q::State().QV_Pattern.tsample, 2.0f);
  inject_command(handle(), Q::Cmd_Next);
  EXPECT_TRUE(button(Q::Cmd_Next));
  inject_command(handle(), Q::Cmd_Next);  // from QV_Count - 1 to the last
  EXPECT_EQ(part(2), "( 5 / 5 )");
  EXPECT_FALSE(button(Q::Cmd_Next));
  // Three steps back from 5 lead to 2, where Previous must still be on; it goes off only on
  // reaching 1.
  inject_command(handle(), Q::Cmd_Previous);
  inject_command(handle(), Q::Cmd_Previous);
  inject_command(handle(), Q::Cmd_Previous);
  EXPECT_TRUE(button(Q::Cmd_Previous));
  inject_command(handle(), Q::Cmd_Previous);  // back to 1
  EXPECT_EQ(part(2), "( 1 / 5 )");
  EXPECT_FALSE(button(Q::Cmd_Previous));
  EXPECT_TRUE(button(Q::Cmd_Next));
}

// The engine's own profile files of known temperature beside three that no reader takes, as the fixture's generator
// lists them: every readable one listed in order with its temperature and read in full when stepped to.
TEST_F(QuickView, EngineFilesOfKnownTemperatureAreListedAndTheOthersNamed) {
  const std::string dir = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/quickview";
  std::istringstream expected(vanex_prf_fixtures::read_file(dir + "/expected.txt"));
  std::vector<std::string> readable, unreadable;
  std::vector<float> temperatures;
  std::vector<int> points;
  // Blank lines and those starting with # are skipped. Each other line gives a name and a kind,
  // and unless the kind is "unreadable", a temperature and a number of points.
  for (std::string line; std::getline(expected, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream items(line);
    std::string name, kind;
    items >> name >> kind;
    if (kind == "unreadable") {
      unreadable.push_back(name);
      continue;
    }
    float t = 0.0f;
    int n = 0;
    items >> t >> n;
    readable.push_back(name);
    temperatures.push_back(t);
    points.push_back(n);
  }
  // Fatal, because with empty lists the loops further down would check nothing and the test would
  // still pass.
  ASSERT_EQ(readable.size(), 3u);
  ASSERT_EQ(unreadable.size(), 3u);
  choose(dir);
  EXPECT_EQ(Q::State().QV_Files, readable);
  ASSERT_EQ(Q::State().QV_Count, 3);
  for (std::size_t i = 0; i < readable.size(); ++i) {
    EXPECT_EQ(Q::State().QV_Temperatures[i], Q::Temperature_Text(temperatures[i])) << readable[i];
    // The scan already shows the first file, so Next is sent only from the second on. The file on
    // screen is then always entry i.
    if (i > 0) inject_command(handle(), Q::Cmd_Next);
    EXPECT_EQ(Q::State().QV_Pattern.npts, points[i]) << readable[i];
    EXPECT_FLOAT_EQ(Q::State().QV_Pattern.tsample, temperatures[i]) << readable[i];
  }
  for (const std::string& bad : unreadable) EXPECT_TRUE(box_says("Attention", bad)) << bad;
  for (const std::string& good : readable) EXPECT_FALSE(box_says("Attention", good)) << good;
}

TEST_F(QuickView, OneReadableFileLeavesBothStepsOff) {
  // With a single file, position 1 is the first and the last at once, so both steps are off while
  // the hand-over stays on.
  put("one/x.prf", nacl_at(290.0f));
  choose(s.path("one"));
  EXPECT_EQ(Q::State().QV_Count, 1);
  EXPECT_FALSE(button(Q::Cmd_Previous));
  EXPECT_FALSE(button(Q::Cmd_Next));
  EXPECT_TRUE(button(Q::Cmd_Set_To_Main));
  EXPECT_TRUE(K::test::boxes().empty());
}

TEST_F(QuickView, RefusedFoldersKeepTheListOnScreen) {
  choose(mixed_folder());
  // Moving to the second file matters: a refused scan that rebuilt the list would fall back to
  // position 1, which could not be told from an untouched one.
  inject_command(handle(), Q::Cmd_Next);
  std::filesystem::create_directories(s.path("many"));
  // Odd numbers give 1001 .prf files and even ones 1000 .pksv files. Neither kind passes 2000
  // alone, so the limit must count them together. Empty files are enough, as the refusal comes
  // from the count.
  for (int i = 1; i <= 2001; ++i) std::ofstream(s.path("many/f" + std::to_string(i) + (i % 2 ? ".prf" : ".pksv")));
  choose(s.path("many"));
  EXPECT_TRUE(box_says("Error Message", "Too many PRF/PKSV (> 2000) files in the selected directory"));
  std::filesystem::create_directories(s.path("none"));
  put("none/readme.txt", "x");
  choose(s.path("none"));
  EXPECT_TRUE(box_says("Error Message", "No PRF/PKSV file in the selected directory"));
  // Neither touched the list, the place in it or the buttons.
  EXPECT_EQ(Q::State().QV_Count, 5);
  EXPECT_EQ(Q::State().QV_Index, 2);
  EXPECT_EQ(part(2), "( 2 / 5 )");
  EXPECT_TRUE(button(Q::Cmd_Previous));
  EXPECT_TRUE(button(Q::Cmd_Next));
  // Stepping still reads the listed files, from their own folder; so does a folder chooser that was cancelled.
  K::test::Answer cancelled;
  cancelled.kind = K::test::Answer_Kind::Dir;
  cancelled.code = 0;
  K::test::answer(cancelled);
  inject_command(handle(), Q::Cmd_Choose_Folder);
  inject_command(handle(), Q::Cmd_Next);
  EXPECT_EQ(part(2), "( 3 / 5 )");
  EXPECT_GT(Q::State().QV_Pattern.npts, 0);
  EXPECT_FLOAT_EQ(Q::State().QV_Pattern.tsample, 2.0f);

  // 2000 are taken (and here none of them reads: the list is emptied, nothing left to hand over).
  std::filesystem::remove(s.path("many/f1.prf"));
  K::test::reset();
  choose(s.path("many"));
  EXPECT_TRUE(box_says("Error Message", "No valid PRF file in the selected directory"));
  // The attention box names only the first part of a long list: of 2000 unreadable files, 1970 are
  // summed up, which leaves 30 named.
  ASSERT_TRUE(box_says("Attention", "\u2026 and 1970 more"));
  // A scan that is carried out but finds nothing readable replaces the old list, unlike the two
  // refusals above, which left five files in place.
  EXPECT_EQ(Q::State().QV_Count, 0);
  EXPECT_FALSE(button(Q::Cmd_Next));
  EXPECT_FALSE(button(Q::Cmd_Set_To_Main));
}

TEST_F(QuickView, AZoomStaysWhileSteppingAndTheRightButtonGivesTheFullWindow) {
  choose(mixed_folder());
  // A copy, so later zooms can be compared with it. Elements 1 and 2 are the x limits, 3 and 4 the
  // y limits.
  const auto full = Q::State().QV_Full;
  EXPECT_FLOAT_EQ(Q::State().QV_Drawn(1), full(1));
  // A drag of x extent 0.02 or less does not zoom.
  const double lo = full(3), hi = full(4);
  // The drags run from 30 to 80 percent of the y range: limits of 0 and 1000 would give 300 and
  // 800.
  const double y_lo = lo + 0.3 * (hi - lo), y_hi = lo + 0.8 * (hi - lo);
  // One pixel of the window, in data units.
  const double x_px = static_cast<double>(full(2) - full(1)) / 250.0, y_px = (hi - lo) / 150.0;
  // Both ends lie at x = 40, so the x extent is 0 although the y extent is half the range. The
  // narrow x alone must prevent the zoom.
  drag(40.0, y_lo, 40.0, y_hi);
  EXPECT_EQ(Q::State().QV_Drawn, full);
  drag(40.0, y_lo, 60.0, y_hi);
  EXPECT_NEAR(Q::State().QV_Drawn(1), 40.0, x_px);
  EXPECT_NEAR(Q::State().QV_Drawn(2), 60.0, x_px);
  EXPECT_NEAR(Q::State().QV_Drawn(3), y_lo, y_px);
  EXPECT_NEAR(Q::State().QV_Drawn(4), y_hi, y_px);
  const auto zoom = Q::State().QV_Drawn;
  inject_command(handle(), Q::Cmd_Next);
  EXPECT_EQ(Q::State().QV_Drawn, zoom);
  // The pointer's place in data units, inside the frame.
  int px = 0, py = 0;
  pixel_of(50.0, 0.5 * (y_lo + y_hi), px, py);
  K::test::mouse(handle(), K::MouseMove, 0, px, py);
  pump();
  // The read-out is "X= " and a number, so the number starts at the fourth character. It is
  // compared within one pixel's worth of data, because the pointer can only stand on whole pixels.
  ASSERT_EQ(part(3).substr(0, 3), "X= ");
  EXPECT_NEAR(std::stod(part(3).substr(3)), 50.0, x_px) << part(3);
  ASSERT_EQ(part(4).substr(0, 3), "Y= ");
  EXPECT_NEAR(std::stod(part(4).substr(3)), 0.5 * (y_lo + y_hi), y_px) << part(4);
  K::test::mouse(handle(), K::MouseButDown, K::RightButton, px, py);
  pump();
  EXPECT_EQ(Q::State().QV_Drawn, Q::State().QV_Full);

  // A release that came before its delivery was on: the next move without the button ends the drag there. The band
  // is drawn inverted, and nothing drawn after it is.
  int ax = 0, ay = 0, bx = 0, by = 0;
  // Worked out after the right button has brought the full window back, since pixel_of uses the
  // limits that are drawn at this moment.
  pixel_of(40.0, y_lo, ax, ay);
  pixel_of(60.0, y_hi, bx, by);
  K::test::mouse(handle(), K::MouseButDown, K::LeftButton, ax, ay);
  pump();
  const auto& on_window = K::test::primitives(K::TargetWindow, handle());
  ASSERT_FALSE(on_window.empty());
  EXPECT_EQ(on_window.back().kind, "rectangle");
  EXPECT_EQ(on_window.back().mode, K::DrawExclusiveOr);
  K::IGrSelect(K::TargetWindow, handle());
  K::IGrJoin(0.0, 0.0, 1.0, 1.0);
  EXPECT_EQ(K::test::primitives(K::TargetWindow, handle()).back().mode, K::DrawNormal);
  K::test::mouse(handle(), K::MouseMove, 0, bx, by);
  pump();
  EXPECT_NEAR(Q::State().QV_Drawn(1), 40.0, x_px);
  EXPECT_NEAR(Q::State().QV_Drawn(2), 60.0, x_px);
}

TEST_F(QuickView, ThePictureHoldsTheCurvesAndTheMarksOfPhaseOne) {
  // An unusual colour picks out the calculated curve among the primitives and pixels. It is set
  // before the folder is chosen, because the scan draws the first file at once.
  Vanex_Test_Access::values<VP::Preferences_Record>().calculated.colour = VP::RGB(200, 0, 150);
  Vanex_Test_Access::values<VP::Preferences_Record>().quick_view_drawing = false;
  choose(mixed_folder());
  const auto& pat = Q::State().QV_Pattern;
  const auto& info = Q::State().QV_Profile_Info;
  ASSERT_GT(pat.ycalc.size(), 0);
  // The shift of the difference curve: for y from 0 to 1000 it is -140, so a point where observed
  // and calculated agree is drawn at -140, below the data.
  const float d = pat.ymin - 0.14f * (pat.ymax - pat.ymin);
  const QImage img = K::test::picture(K::TargetBitmap, W::State().Quick_View_Bitmap);
  ASSERT_FALSE(img.isNull());
  int calc_lines = 0, blue_lines = 0, marks = 0;
  for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Quick_View_Bitmap)) {
    if (p.kind == "polyline" && p.colour == VP::RGB(200, 0, 150)) ++calc_lines;
    if (p.kind == "polyline" && p.colour == VP::RGB(0, 0, 255)) ++blue_lines;
    if (p.kind == "line" && p.colour == VP::RGB(0, 128, 0)) ++marks;
  }
  EXPECT_GE(calc_lines, 1);
  bool x_title = false;
  for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Quick_View_Bitmap))
    x_title = x_title || (p.kind == "text" && p.text == "2Theta");
  EXPECT_TRUE(x_title);
  EXPECT_GE(blue_lines, 1);
  // Each phase-one reflection strictly inside the drawn x limits must give exactly one green line;
  // other phases and positions outside add none.
  int in_view = 0;
  for (int i = 1; i <= info.n_refl; ++i)
    if (info.refl_pos(i) > Q::State().QV_Drawn(1) && info.refl_pos(i) < Q::State().QV_Drawn(2) &&
        info.refl_phase(i) == 1)
      ++in_view;
  EXPECT_EQ(marks, in_view);

  // Pixels: the calculated curve at a point, the difference at y + D - calc, a green mark between D 0.3 and D 0.385.
  auto near_colour = [&](double x, double y, int rgb) {
    int px = 0, py = 0;
    pixel_of(x, y, px, py);
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) {
        const QColor c = img.pixelColor(px + dx, py + dy);
        if (c.red() + 256 * c.green() + 65536 * c.blue() == rgb) return true;
      }
    return false;
  };
  const int mid = pat.npts / 2;
  EXPECT_TRUE(near_colour(pat.x(mid), pat.ycalc(mid), VP::RGB(200, 0, 150)));
  const int quiet = 5;  // a point away from the peaks, where the circles do not cover the difference curve
  EXPECT_TRUE(near_colour(pat.x(quiet), pat.y(quiet) + d - pat.ycalc(quiet), VP::RGB(0, 0, 255)));
  for (int i = 1; i <= info.n_refl; ++i) {
    if (info.refl_phase(i) != 1) continue;
    // The factor 0.34 lies inside the mark's span: with d = -140 the mark runs from -42 to -53.9
    // and the probe is at -47.6. Only the first phase-one reflection is probed, then the loop
    // ends.
    EXPECT_TRUE(near_colour(info.refl_pos(i), static_cast<double>(d) * 0.34, VP::RGB(0, 128, 0))) << info.refl_pos(i);
    break;
  }
}

TEST_F(QuickView, SetToMainWarnsInCalculationAddsThenAsksBeforeOverwriting) {
  choose(mixed_folder());
  // In calculation mode the hand-over must stop at a warning and leave the store empty. The same
  // command succeeds below once only the mode has changed.
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  inject_command(handle(), Q::Cmd_Set_To_Main);
  EXPECT_TRUE(box_says("Warning", "Unable to add profile to main"));
  EXPECT_EQ(P::Store().nperfiles, 0);

  Vanex_Test_Access::shared().Plot_Mode = "none";
  inject_command(handle(), Q::Cmd_Set_To_Main);
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_TRUE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(P::Store().ProfilePRFactive, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "a150.prf");

  inject_command(handle(), Q::Cmd_Next);
  // Answers are queued before the command that raises the box. Answer 2 declines, so a150.prf
  // stays; answer 1 accepts, and b300.prf takes its slot with the count still 1.
  K::test::answer_box(2);
  inject_command(handle(), Q::Cmd_Set_To_Main);
  EXPECT_TRUE(box_says("Warning", "Do you want overwrite this profile?"));
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "a150.prf");
  K::test::answer_box(1);
  inject_command(handle(), Q::Cmd_Set_To_Main);
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "b300.prf");
  EXPECT_FLOAT_EQ(P::Pattern(1).tsample, 300.0f);

  // A file the x-space check refuses: its message, and the main window as it was.
  Vanex_Test_Access::store().xspace = "TOF";
  // The overwrite is agreed to in advance, so a declined question cannot be what keeps the main
  // window unchanged. Stepping back selects a150.prf, whose name would replace b300.prf if the
  // file were taken.
  K::test::answer_box(1);
  inject_command(handle(), Q::Cmd_Previous);
  inject_command(handle(), Q::Cmd_Set_To_Main);
  EXPECT_TRUE(box_says("Error Message", "Present space: TOF, file in 2theta,"));
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "b300.prf");
}

TEST_F(QuickView, RefreshRepaintsBothWindowsAndClosingGivesTheMenuItemBack) {
  choose(mixed_folder());
  // Kept in a variable because handle() gives -1 once the window is closed.
  const int h = handle();
  const int before = K::test::paint_count(h);
  // Painting happens when the events are processed, so the count is compared only after settling.
  vanex_window_calls::Refresh_Plot_Window();
  K::test::settle();
  EXPECT_GT(K::test::paint_count(h), before);
  // This only asks for the close. The program does its own part when pump dispatches the message,
  // so the state is checked after that.
  K::test::close_window(h);
  pump();
  EXPECT_FALSE(W::State().QuickView_Open);
  EXPECT_EQ(enabled(Q::Cmd_Open_From_Main), 1);
  // Both handles must be dropped with the window: -1 stands for no window and 0 for no bitmap.
  EXPECT_EQ(W::State().Quick_View_Window, -1);
  EXPECT_EQ(W::State().Quick_View_Bitmap, 0);
}

}  // namespace
