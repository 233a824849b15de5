// The generic-graphs window as the user meets it: its menu, toolbar and title screen, Open and Reload by extension,
// Close, export to PostScript and printing (rendered by ghostscript and pdftoppm), Preferences owned by the window,
// and Exit, through the window's own loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "programs/plotvane-2006/viewers/generic/vanex_generic_test_support.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"
#include "window/vanex_preferences_dialog.hpp"

namespace {

using namespace vanex_generic_test;
namespace VP = vanex_preferences;

// The helpers are static so that timer lambdas without captures can call them too.
class GenericWindow : public ::testing::Test {
 protected:
  Scratch s;
  void SetUp() override {
    fresh();
    // The kit answers its dialogs from one queue in order: each case scripts its file dialogs and boxes as met.
    vanex_window_test::open_main_window();
  }
  // A test may end with the window open or already closed, and a handle of 0 stands for no window.
  // The record is zeroed by hand because the window is closed through the kit here and not by the
  // viewer's own exit.
  void TearDown() override {
    if (G::Generic_Window() > 0) K::WindowCloseChild(G::Generic_Window());
    Vanex_Test_Access::values<G::Generic_Window_Record>().handle = 0;
  }
  // Reads the strings recorded among the window's drawing primitives, so the tests can tell the
  // title screen from a graph without comparing pixels.
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& p : K::test::primitives(K::TargetWindow, G::Generic_Window()))
      if (p.kind == "text") out.push_back(p.text);
    return out;
  }
  static bool shows(const std::string& t) {
    for (const auto& x : texts())
      if (x == t) return true;
    return false;
  }
  // Queues the answer for a file dialog that opens later, so it must come before the command. An
  // empty path is a cancel (code 0), any other a choice (code 1).
  static void choose(const std::string& path) {
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::File;
    a.code = path.empty() ? 0 : 1;
    if (!path.empty()) a.paths = {path};
    K::test::answer(a);
  }
  // The start value 99 makes a command that sets no result fail against both 0, done, and 1,
  // refused or cancelled.
  static int command(int c) {
    int result = 99;
    G::Generic_Graph_Command(c, result);
    return result;
  }
  // Hands the message straight to the window's handler, without the loop. Only the window is
  // filled in.
  static void message(int kind) {
    K::Win_Message m;
    m.win = G::Generic_Window();
    G::Generic_Message(kind, m);
  }
  // Wipes the drawing, so that a text found afterwards must have been drawn again.
  static void clear_window() {
    K::IGrSelect(K::TargetWindow, G::Generic_Window());
    K::IGrAreaClear();
  }
  // The limits leave room for smoothed line edges. An image that failed to load has no pixels and
  // gives false, so a failed rendering fails the test as well.
  static bool has_reddish(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 90 && c.blue() < 90) return true;
      }
    return false;
  }
};

TEST_F(GenericWindow, OpensWithItsBarsAndTheTitleScreen) {
  G::Open_Generic_Window();
  const int h = G::Generic_Window();
  ASSERT_GT(h, 0);
  QWidget* w = K::test::window_widget(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), G::Window_Title);
  EXPECT_TRUE(shows("Generic Graphics Mode"));
  for (int c : {G::Cmd_Open, G::Cmd_Close, G::Cmd_Reload, G::Cmd_Print, G::Cmd_Exit})
    EXPECT_NE(K::test::toolbar_button(h, c), nullptr) << c;
  EXPECT_EQ(K::test::hover_menu(G::Cmd_Open, h), "Open a generic graphics file");
  EXPECT_EQ(K::test::hover_menu(G::Cmd_Export_PS, h), "Save plot as postscript format");
  // No metafile writer outside Windows.
  EXPECT_EQ(K::WMenuGetState(G::Cmd_Export_EMF, K::ItemEnabled), 0);
  EXPECT_EQ(K::WMenuGetState(G::Cmd_Export_PS, K::ItemEnabled), 1);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
  // The empty window resized: the title screen again.
  clear_window();
  message(K::Resize);
  EXPECT_TRUE(shows("Generic Graphics Mode"));
}

TEST_F(GenericWindow, OpenTakesTheFileByItsExtension) {
  G::Open_Generic_Window();
  choose(s.path("notes.txt"));
  K::test::answer_box(1);
  // The content would begin a .gdf, so the refusal rests on the extension. The file need only
  // exist by the time of the command, not when the choice is queued.
  s.put("notes.txt", "N_PLOTS 1\n");
  EXPECT_EQ(command(G::Cmd_Open), 1);
  EXPECT_EQ(last_box_text(), G::Msg_Incompatible_Format);
  EXPECT_EQ(K::test::last_file_dialog().title, "Generic Data Files");
  EXPECT_EQ(K::test::last_file_dialog().filters, K::test::qt_filters("Generic Data Files|*.gdf;*.seq|"));
  // The upper-case copy shows that the extension is matched in any case.
  std::filesystem::copy_file(fixture("example.gdf"), s.path("EXAMPLE.GDF"));
  choose(s.path("EXAMPLE.GDF"));
  EXPECT_EQ(command(G::Cmd_Open), 0);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 2);
  EXPECT_EQ(G::Generic_Graph_Store().data_file.trimmed(), s.path("EXAMPLE.GDF"));
  EXPECT_TRUE(shows("Cell volume against temperature"));
  // A cancelled dialog leaves the graph as it was.
  clear_window();
  choose("");
  EXPECT_EQ(command(G::Cmd_Open), 1);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 2);
  // The wiped window stays blank: a cancel neither changes the store nor draws.
  EXPECT_TRUE(texts().empty());
  // A failed read empties the store and shows the title screen.
  choose(s.put("bad.gdf", "N_PLOTS 0\n"));
  K::test::answer_box(1);
  EXPECT_EQ(command(G::Cmd_Open), 1);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
  EXPECT_TRUE(shows("Generic Graphics Mode"));
  EXPECT_EQ(last_box_text(), G::Msg_Plots_Zero);
}

TEST_F(GenericWindow, ReloadReadsAGdfAgainAndWithoutAFileIsOpen) {
  G::Open_Generic_Window();
  const std::string path = s.put("g.gdf", "TITLE first\nN_PLOTS 1\n{/ a\nN_POINTS 1\n1 2\n/}\n");
  choose(path);
  // No file has been opened yet, so Reload takes the queued choice as Open would.
  EXPECT_EQ(command(G::Cmd_Reload), 0);
  EXPECT_EQ(K::test::last_file_dialog().title, "Generic Data Files");
  EXPECT_TRUE(shows("first"));
  s.put("g.gdf", "TITLE second\nN_PLOTS 1\n{/ a\nN_POINTS 2\n1 2\n3 4\n/}\n");
  // No file choice is queued this time: Reload uses the path kept in data_file, and the second
  // point shows that the file was read from disk again.
  EXPECT_EQ(command(G::Cmd_Reload), 0);
  EXPECT_TRUE(shows("second"));
  EXPECT_EQ(G::Generic_Graph_Store().n_points(1), 2);
  // Close: the title screen, an empty store, and Reload asks for a file again.
  EXPECT_EQ(command(G::Cmd_Close), 0);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 0);
  // The blank path is what sends the next Reload back to the file dialog, where the queued cancel
  // gives 1.
  EXPECT_TRUE(G::Generic_Graph_Store().data_file.blank());
  EXPECT_TRUE(shows("Generic Graphics Mode"));
  choose("");
  EXPECT_EQ(command(G::Cmd_Reload), 1);
  // A graph is drawn again at every expose.
  choose(path);
  EXPECT_EQ(command(G::Cmd_Open), 0);
  clear_window();
  message(K::Expose);
  EXPECT_TRUE(shows("second"));
}

TEST_F(GenericWindow, ReloadOfASeqOpensTheDialogOnTheKeptSelection) {
  G::Open_Generic_Window();
  int dialogs = 0;
  G::Dialog_Idle() = [&] {
    ++dialogs;
    K::test::settle();
    // Only the first dialog gets a tick. The second is closed by OK alone, so the one curve after
    // Reload must come from the kept selection.
    if (dialogs == 1) K::WGridPutCellCheckBox(G::Grid_Y_Axis, 1, 4, 1);
    K::test::click_button(G::Dialog_Sequential, K::IDOK);
  };
  choose(fixture("three_blocks.seq"));
  EXPECT_EQ(command(G::Cmd_Open), 0);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 1);
  const int names = G::Sequential_Selection().n_names;
  // Spoils the line held in memory. The unchanged number of names shows that Reload did not
  // rebuild the list from it.
  Vanex_Test_Access::values<G::Generic_Graph_Store_Record>().file_lines(1) = "not read again";
  EXPECT_EQ(command(G::Cmd_Reload), 0);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(G::Sequential_Selection().n_names, names);
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 1);
  // The hook refers to the local counter and must be removed before the test returns.
  G::Dialog_Idle() = nullptr;
}

TEST_F(GenericWindow, ExportWritesPostScriptUnderThePsName) {
  G::Open_Generic_Window();
  choose(fixture("curves_3_5.gdf"));
  ASSERT_EQ(command(G::Cmd_Open), 0);
  // The chosen extension is replaced, plot.emf to plot.ps, and a name without one gets it, noext
  // to noext.ps.
  choose(s.path("plot.emf"));
  EXPECT_EQ(command(G::Cmd_Export_PS), 0);
  EXPECT_EQ(K::test::last_file_dialog().title, "Export Graphics Files");
  EXPECT_TRUE(K::test::last_file_dialog().save);
  EXPECT_FALSE(std::filesystem::exists(s.path("plot.emf")));
  ASSERT_TRUE(std::filesystem::exists(s.path("plot.ps")));
  choose(s.path("noext"));
  EXPECT_EQ(command(G::Cmd_Export_PS), 0);
  ASSERT_TRUE(std::filesystem::exists(s.path("noext.ps")));
  QProcess p;
  const QString png = QString::fromStdString(s.path("plot.png"));
  p.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png,
                 QString::fromStdString(s.path("plot.ps"))});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);
  // The first curve's red line is on the page.
  EXPECT_TRUE(has_reddish(QImage(png)));
  // The metafile is not written here: nothing under its name.
  choose(s.path("meta.emf"));
  // The command reports 0 here although it writes no file, so the result alone does not tell that
  // an export took place.
  EXPECT_EQ(command(G::Cmd_Export_EMF), 0);
  EXPECT_FALSE(std::filesystem::exists(s.path("meta.emf")));
}

TEST_F(GenericWindow, PrintGoesToThePrinter) {
  G::Open_Generic_Window();
  choose(fixture("curves_3_5.gdf"));
  ASSERT_EQ(command(G::Cmd_Open), 0);
  // Sends the print to a PDF, which pdftoppm then turns into a picture. With -singlefile the
  // output is printed.png, without a page number in its name.
  K::test::printer_file(s.path("printed.pdf"));
  K::test::answer_box(1);
  EXPECT_EQ(command(G::Cmd_Print), 0);
  ASSERT_TRUE(std::filesystem::exists(s.path("printed.pdf")));
  QProcess p;
  p.start("pdftoppm", {"-png", "-r", "36", "-singlefile", QString::fromStdString(s.path("printed.pdf")),
                       QString::fromStdString(s.path("printed"))});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(has_reddish(QImage(QString::fromStdString(s.path("printed.png")))));
  // This setting belongs to the kit and not to the fixture, so it is taken back here.
  K::test::printer_file("");
}

TEST_F(GenericWindow, PreferencesAreOwnedByTheWindowAndTheGraphComesBackAtTheExpose) {
  G::Open_Generic_Window();
  choose(fixture("example.gdf"));
  ASSERT_EQ(command(G::Cmd_Open), 0);
  bool owned = false;
  // The command returns only after the dialog has closed, so the check and the closing are queued
  // first and run from the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* d = K::test::dialog_widget(VP::Dialog_Preferences);
    owned = d && d->parentWidget() && d->parentWidget()->window() == K::test::window_widget(G::Generic_Window());
    K::test::close_dialog(VP::Dialog_Preferences);
  });
  EXPECT_EQ(command(G::Cmd_Preferences), 0);
  EXPECT_TRUE(owned);
  clear_window();
  message(K::Expose);
  EXPECT_TRUE(shows("Cell volume against temperature"));
}

TEST_F(GenericWindow, ExitThenTheMenuAgainOpensAnEmptyWindow) {
  // Generic_Graphs_Main holds control until the window is left, so the user's actions are timers
  // set beforehand. Exit waits in a second timer, set after Open was triggered, so that Open is
  // asked for first.
  QTimer::singleShot(0, [] {
    choose(fixture("example.gdf"));
    K::test::trigger_menu(G::Cmd_Open, G::Generic_Window());
    QTimer::singleShot(0, [] { K::test::trigger_menu(G::Cmd_Exit, G::Generic_Window()); });
  });
  G::Generic_Graphs_Main();
  EXPECT_EQ(G::Generic_Window(), 0);
  // Leaving keeps the two curves in the store; it is the next opening that empties it, as the
  // second run checks.
  EXPECT_EQ(G::Generic_Graph_Store().n_curves, 2);
  bool empty = false, title = false;
  QTimer::singleShot(0, [&] {
    empty = G::Generic_Graph_Store().n_curves == 0;
    title = shows("Generic Graphics Mode");
    // This run leaves by closing the window instead of the Exit command, and the handle must be 0
    // again all the same.
    K::test::close_window(G::Generic_Window());
  });
  G::Generic_Graphs_Main();
  EXPECT_TRUE(empty);
  EXPECT_TRUE(title);
  EXPECT_EQ(G::Generic_Window(), 0);
}

TEST_F(GenericWindow, OpenAtOnceAsksForTheFileFirst) {
  choose("");
  // Starts as true so that a timer that never ran would fail the check for false. After that check
  // it is false, which serves the second run in the same way.
  bool drawn = true;
  QTimer::singleShot(0, [&] {
    drawn = !texts().empty();
    K::test::click_toolbar(G::Cmd_Exit, G::Generic_Window());
  });
  G::Generic_Graphs_Main(true);
  EXPECT_EQ(K::test::last_file_dialog().title, "Generic Data Files");
  // After the cancel the window stays empty until its expose.
  EXPECT_FALSE(drawn);
  choose(fixture("example.gdf"));
  QTimer::singleShot(0, [&] {
    drawn = shows("Cell volume against temperature");
    K::test::click_toolbar(G::Cmd_Exit, G::Generic_Window());
  });
  G::Generic_Graphs_Main(true);
  EXPECT_TRUE(drawn);
}

}  // namespace
