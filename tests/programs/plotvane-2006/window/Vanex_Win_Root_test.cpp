// The main window's dispatcher: routing by message kind, plot mode and mouse mode, the fault stop, the closing
// sequence by the close box and by E&xit, and the handlers of the editor's window and of the clipboard dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QCoreApplication>
#include <QLayout>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_main.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_window_test;
namespace fs = std::filesystem;
using vanex_plot_pending::Calls;

// The names under which the drawing side counts its calls. A mouse routine left out of this table
// would escape the "no other routine ran" checks, so a new one has to be added here too.
const char* const Mouse_Routines[] = {
    "MouseMovement_graph2d",     "MouseMovement_DragPlot", "MouseMovement_SelExclReg",
    "MouseMovement_OffsetAlign", "MouseMovement_ScalingY", "MouseMovement_ScalingX",
    "MouseMovement_graph2dcontour", "MouseMovement_graph3d"};

// Paired with a count of one for the expected routine, a sum of one proves that no second routine
// handled the same message.
int all_mouse_calls() {
  int n = 0;
  for (const char* r : Mouse_Routines) n += Calls(r);
  return n;
}

// Puts one message straight into the shared message record and calls the handler, without the
// kit's queue. The message is reset before value1 is set, so nothing of an earlier case leaks in.
// A stop raised by the handler passes through to the caller.
void send(int kind, int value1 = 0) {
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = kind;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = value1;
  WC::Ihand_WinRoot();
}

// The entry at a path of the menu bar (1-based positions, separators counted).
QAction* at_path(const std::vector<int>& path) {
  // The cast gives null when the top-level widget is not a QMainWindow, and callers then get null
  // instead of an action.
  auto* frame = qobject_cast<QMainWindow*>(K::test::window_widget(0)->window());
  if (!frame) return nullptr;
  QList<QAction*> level = frame->menuBar()->actions();
  QAction* a = nullptr;
  // Each position picks an entry and, where that entry has a submenu, steps down into it. {6, 9,
  // 9, 5} is the sixth menu of the bar, its ninth entry, the ninth entry of that and then its
  // fifth. Every position before the last must name an entry with a submenu, because the level
  // changes only there. An empty path gives null.
  for (int pos : path) {
    if (pos < 1 || pos > level.size()) return nullptr;
    a = level[pos - 1];
    if (a->menu()) level = a->menu()->actions();
  }
  return a;
}

TEST(VanexWinRoot, MenuPopupsSitAtTheirPathsAndTakeStatesByNumber) {
  open_main_window();
  struct Popup {
    int number;
    std::vector<int> path;
    const char* text;
  };
  const Popup popups[] = {{40001, {1}, "&File"},           {40214, {1, 10}, "Save Data as..."},
                          {40004, {2}, "&Plot"},           {40152, {3}, "Profiles"},
                          {40003, {4}, "&Options"},        {40006, {5}, "&X space"},
                          {40007, {6}, "&Calculations"},   {40035, {6, 6}, "Smoothing"},
                          {40024, {6, 8}, "Profile fitting"}, {40091, {6, 9}, "Peak detection"},
                          {40008, {6, 9, 9}, "Save peaks"}, {40120, {6, 10}, "Background"},
                          {40011, {7}, "&Ext. Applications"}, {40012, {8}, "&Tools"},
                          {40215, {8, 3}, "Spectral Lines"}, {40013, {9}, "&Help"},
                          {40075, {9, 1}, "User's guides"}, {40083, {9, 1, 2}, "Vardex Manual"},
                          {40077, {9, 3}, "Vardex news?"}};
  for (const Popup& p : popups) {
    SCOPED_TRACE(p.text);
    QAction* a = at_path(p.path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->menu(), nullptr);
    EXPECT_EQ(a->text().toStdString(), p.text);
    // The state is set by number but read back from the action found by position, which proves
    // that number and place mean the same popup. Enabling it again leaves the menus usable for the
    // nested popups later in the table.
    K::WMenuSetState(p.number, K::ItemEnabled, 0);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(enabled(p.number), 0);
    K::WMenuSetState(p.number, K::ItemEnabled, 1);
    EXPECT_TRUE(a->isEnabled());
  }
  // A few items by place, the recent items as the resource gives them.
  for (auto [path, text] : {std::pair{std::vector<int>{1, 26}, "E&xit"}, {{1, 20}, "1. <Empty>"},
                            {{1, 24}, "5. <Empty>"}, {{6, 9, 9, 5}, "Treor Format"}, {{8, 3, 7}, "L-alpha1 (W)"},
                            {{9, 9}, "About"}, {{2, 2}, "View target at centre"}})
    EXPECT_EQ(at_path(path) ? at_path(path)->text().toStdString() : "<none>", text);
}

TEST(VanexWinRoot, ToolbarsAsTabledWithTheirTips) {
  open_main_window();
  WC::Set_Tool_Menu_State(0);
  WC::Set_Mode_Single();
  std::vector<int> slot1, slot4;
  // Any place other than 1 lands in slot4, so a button put in an unexpected place makes the
  // comparison below fail instead of going unnoticed. The order of the record is kept, so the
  // order of the buttons is tested as well.
  for (const auto& b : K::test::window_record(0).buttons) (b.place == 1 ? slot1 : slot4).push_back(b.command);
  EXPECT_EQ(slot1, (std::vector<int>{40014, 40044, 40122, 40095, 40099, 40096, 40097, 40138, 40139, 40110, 40104,
                                     40117, 40129, 40134, 40142, 40135, 40016, 40108, 40112, 40161, 40155, 40188,
                                     40140, 40128, 40132, 40107, 40130, 40019, 40005}));
  EXPECT_EQ(slot4, (std::vector<int>{40133, 40106, 40109, 40116, 40118, 40119, 40136, 40137, 40113, 40105, 40021}));
  // The button of no action beside the viewers is the single profile's place of the CIF viewer of the bar of
  // several profiles.
  for (auto [command, tip] : {std::pair{40014, "Open Data File"}, {40105, "Shift all profiles graphically"},
                              {40142, "Run  Modefind"}, {40116, "All right"}, {40113, "End graphical shift"},
                              {40112, "View CIF file"}}) {
    // The cast also fails on a null button, so a command missing from the bars stops the test here
    // before its action is read.
    auto* button = qobject_cast<QToolButton*>(K::test::toolbar_button(0, command));
    ASSERT_NE(button, nullptr) << command;
    EXPECT_EQ(button->defaultAction()->toolTip().toStdString(), tip) << command;
    EXPECT_EQ(R::Command_String(command), tip) << command;
    EXPECT_EQ(button->iconSize().width(), 16);
  }
  // No button of any mode's bars shows its bare number as its tip.
  for (void (*enter)() : {+[] { WC::Set_Mode_Single(); }, +[] { WC::Set_Mode_Multi(); }, +[] { WC::Set_Mode_None(); }}) {
    enter();
    for (const auto& b : K::test::window_record(0).buttons) {
      auto* button = qobject_cast<QToolButton*>(K::test::toolbar_button(0, b.command));
      ASSERT_NE(button, nullptr) << b.command;
      const std::string tip = button->defaultAction()->toolTip().toStdString();
      // With no character outside the digits the search gives npos: "40014" would fail here, while
      // "Open Data File" passes.
      EXPECT_FALSE(tip.empty() || tip.find_first_not_of("0123456789") == std::string::npos) << b.command << ": " << tip;
    }
  }
}

// At the width the window opens with, every button of each mode's bars stands in the window with its picture, none
// behind an overflow chevron: the mode's bar goes on in a second row where it is wider than the window.
TEST(VanexWinRoot, EveryToolbarButtonInSightAtTheOpeningWidth) {
  open_main_window();
  QWidget* top = K::test::window_widget(0)->window();
  // The row and overflow checks below hold for this width only, so another opening width ends the
  // test at once.
  ASSERT_EQ(top->width(), 800);
  // Children of a window that has not been shown report isVisible() as false, so the visibility
  // checks need this call.
  top->show();
  const std::pair<const char*, void (*)()> modes[] = {
      {"none", [] { WC::Set_Mode_None(); }},
      {"single", [] { WC::Set_Mode_Single(); }},
      {"multi", [] { WC::Set_Mode_Multi(); }},
      {"single again", [] { WC::Set_Mode_Single(); }},
      {"none again", [] { WC::Set_Mode_None(); }}};
  // Single and none are entered a second time, coming from a mode with other bars, so buttons left
  // over from or lost in a switch show up in the count.
  for (const auto& [name, enter] : modes) {
    SCOPED_TRACE(name);
    enter();
    // Pending events are delivered and the layout is then forced, so that the positions measured
    // below belong to the mode just entered and not to the previous one.
    QCoreApplication::processEvents();
    if (top->layout()) top->layout()->activate();
    // top_row starts at the largest value and last_row at the smallest, so the first button
    // measured replaces both.
    int buttons = 0, top_row = top->height(), last_row = 0;
    for (const QToolBar* bar : top->findChildren<QToolBar*>()) {
      if (bar->isHidden()) continue;
      // Qt gives its overflow button this object name. It may be absent or merely hidden, and
      // either means that the bar fits.
      const QToolButton* chevron = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      EXPECT_TRUE(chevron == nullptr || !chevron->isVisible()) << "a bar overflows";
      for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        ++buttons;
        const QWidget* b = bar->widgetForAction(a);
        ASSERT_NE(b, nullptr);
        // A button's own position is relative to its bar. It is mapped to the top window so that
        // it can be compared with the window's rectangle and with buttons of other bars.
        const QRect at(b->mapTo(top, QPoint(0, 0)), b->size());
        EXPECT_TRUE(b->isVisible()) << a->toolTip().toStdString();
        EXPECT_TRUE(top->rect().contains(at)) << a->toolTip().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        top_row = std::min(top_row, at.top());
        last_row = std::max(last_row, at.top());
      }
    }
    // The widgets on screen are counted against the kit's own record, so a button recorded but not
    // shown, or shown but not recorded, fails.
    const int tabled = static_cast<int>(K::test::window_record(0).buttons.size());
    EXPECT_EQ(buttons, tabled);
    EXPECT_GT(buttons, 20);
    // Two rows at most: the drawing keeps its height.
    EXPECT_LT(last_row - top_row, 40);
  }
}

TEST(VanexWinRoot, KindsOtherThanMouseAndDrawingChangeNothing) {
  open_main_window();
  Vanex_Test_Access::shared().Plot_Mode = "single";
  for (int kind : {K::KeyDown, K::PushButton, K::FieldChanged, K::TimerExpired}) {
    SCOPED_TRACE(kind);
    vanex_plot_pending::Clear_Calls();
    // 40005 is the number of a toolbar button, yet it must do nothing here: value1 counts as a
    // command only when the message kind says so.
    send(kind, 40005);
    EXPECT_EQ(all_mouse_calls() + Calls("Refresh_Plot_Window") + Calls("Plot_Current_Mode") + Calls("Plot_ReMake"), 0);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
  }
  // A paint request only puts the last picture back; a resize draws the mode again; an unknown command is ignored.
  vanex_plot_pending::Clear_Calls();
  // The counts are not cleared between the next messages. After the resize the refresh count must
  // still be 1, and after the two commands the drawing count must still be 1. 40001 is the number
  // of the File popup, not of an item that can be run.
  send(K::Expose);
  EXPECT_EQ(Calls("Refresh_Plot_Window"), 1);
  EXPECT_EQ(Calls("Plot_Current_Mode") + Calls("Plot_ReMake") + Calls("plot_graph2d"), 0);
  send(K::Resize);
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);
  EXPECT_EQ(Calls("Refresh_Plot_Window"), 1);
  send(K::CommandRequested, 40999);
  send(K::CommandRequested, 40001);
  EXPECT_EQ(Calls("Plot_Current_Mode"), 1);
}

TEST(VanexWinRoot, MouseGoesByPlotModeAndMouseMode) {
  open_main_window();
  struct Case {
    const char* mode;
    int move_mode;
    const char* routine;  // nullptr: none
  };
  // Only "single" and "multi" choose by the mouse mode, 0 to 5. "calculation", the contour and the
  // 3D modes have one routine whatever the number, as "calculation" with 9 shows. The last two
  // rows are near misses in spelling: the mode text must match exactly, including case.
  const Case cases[] = {
      {"none", 0, nullptr},
      {"none", 3, nullptr},
      {"calculation", 0, "MouseMovement_graph2d"},
      {"calculation", 4, "MouseMovement_graph2d"},
      {"calculation", 9, "MouseMovement_graph2d"},
      {"single", 0, "MouseMovement_graph2d"},
      {"single", 1, "MouseMovement_DragPlot"},
      {"single", 2, "MouseMovement_SelExclReg"},
      {"single", 3, "MouseMovement_OffsetAlign"},
      {"single", 4, "MouseMovement_ScalingY"},
      {"single", 5, "MouseMovement_ScalingX"},
      {"multi", 0, "MouseMovement_graph2d"},
      {"multi", 1, "MouseMovement_DragPlot"},
      {"multi", 2, "MouseMovement_SelExclReg"},
      {"multi", 3, "MouseMovement_OffsetAlign"},
      {"multi", 4, "MouseMovement_ScalingY"},
      {"multi", 5, "MouseMovement_ScalingX"},
      {"graph2dcontour", 1, "MouseMovement_graph2dcontour"},
      {"graph3d", 2, "MouseMovement_graph3d"},
      {"graph3dsurf", 0, "MouseMovement_graph3d"},
      {"graph_2dcontour", 0, nullptr},
      {"Single", 0, nullptr},
  };
  for (const Case& c : cases) {
    for (int kind : {K::MouseButDown, K::MouseButUp, K::MouseMove}) {
      SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.move_mode) + " kind " + std::to_string(kind));
      Vanex_Test_Access::shared().Plot_Mode = c.mode;
      Vanex_Test_Access::shared().MoveMode = c.move_mode;
      vanex_plot_pending::Clear_Calls();
      send(kind, K::LeftButton);
      if (c.routine) {
        EXPECT_EQ(Calls(c.routine), 1);
        EXPECT_EQ(all_mouse_calls(), 1);
      } else {
        EXPECT_EQ(all_mouse_calls(), 0);
      }
      // Routing reads the mouse mode and must leave it as it was, or the next message of the same
      // drag would go to another routine.
      EXPECT_EQ(W::State().MoveMode, c.move_mode);
    }
  }
}

// One mouse message handled as the program's main routine would, ending the process as the program ends.
[[noreturn]] void run_as_program() {
  // argv needs writable characters and a closing null pointer, hence the local array instead of a
  // string literal.
  char name[] = "plotvane-2006";
  char* argv[] = {name, nullptr};
  std::exit(vx::rt::run_main_routine(1, argv, [] {
    send(K::MouseMove);
    // Reached only if the handler returns instead of stopping. The 3 differs from the status 0
    // that the death test expects.
    return 3;
  }));
}

TEST(VanexWinRootDeathTest, UnknownMoveModeEndsTheProgramWithTheFaultText) {
  // In this style the child process runs the test binary again up to the death check, instead of
  // going on from a bare fork, which is unreliable once the parent has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  open_main_window();
  Vanex_Test_Access::shared().Plot_Mode = "single";
  // One past 5, the highest mouse mode that has a routine.
  Vanex_Test_Access::shared().MoveMode = 6;
  // Both parts matter: the fault text must appear on standard error, and the process still ends
  // with status 0.
  EXPECT_EXIT(run_as_program(), ::testing::ExitedWithCode(0),
              "Fault: /vanex_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
}

// HOME on a scratch folder, the start folder kept.
struct Closing : ::testing::Test {
  Scratch s;
  std::string old_home, old_folder;
  void SetUp() override {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    old_folder = vx::rt::current_folder();
    fs::create_directory(s.path("home"));
    fs::create_directory(s.path("picked"));
    ::setenv("HOME", s.path("home").c_str(), 1);
    // Opened after HOME has been redirected, so anything read or written below HOME during opening
    // stays in the scratch folder.
    open_main_window();
    // "-" marks an empty slot. Filling only slots 1 and 3 leaves a gap, which shows whether the
    // saved list keeps positions or closes up.
    for (int i = 1; i <= 5; ++i) Vanex_Test_Access::shared().RecentFiles(i) = "-";
    Vanex_Test_Access::shared().RecentFiles(1) = "/data/one.xy";
    Vanex_Test_Access::shared().RecentFiles(3) = "/data/three.prf";
  }
  void TearDown() override {
    // The fixture's members are destroyed after TearDown, so the process leaves the scratch folder
    // before the scratch object goes.
    vx::rt::set_current_folder(old_folder);
    ::setenv("HOME", old_home.c_str(), 1);
  }
  // A file chosen in the folder "picked" moves the working folder there, as the file dialog does.
  void pick_a_file() {
    // The closing test calls this twice. Starting from the scratch folder each time makes the
    // check at the end prove that this dialog moved the folder, not the earlier one.
    vx::rt::set_current_folder(s.dir);
    s.put("picked/a.prf", "x\n");
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::File;
    a.code = 1;
    a.paths = {s.path("picked/a.prf")};
    // The answer has to be queued before the dialog is opened, since the call below takes it in
    // place of a user.
    K::test::answer(a);
    vx::rt::Text<256> name;
    K::WSelectFile("Input PRF File (*.prf)|*.prf;*.pksv|", K::DirChange, name, "Select PRF files to open");
    // Both sides are made canonical because a temporary folder may be reached through a symbolic
    // link. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(fs::canonical(vx::rt::current_folder()), fs::canonical(s.path("picked")));
  }
  // The next message of the main window through the program's loop routing; the status the program ends with.
  int run_until_stop() {
    // The bound keeps a close request that is never honoured from looping for ever. After 100
    // messages the result is -1, which no test here accepts.
    for (int n = 0; n < 100; ++n) {
      int itype = 0;
      K::Win_Message m;
      K::WMessage(itype, m);
      try {
        vanex_main::Dispatch_Message(itype, m);
      } catch (const vx::rt::Stop_Request& stop) {
        return stop.code();
      }
    }
    return -1;
  }
  std::string read(const std::string& name) { return s.read(name); }
};

TEST_F(Closing, CloseBoxAndExitLeaveTheSameFolderFileAndTheRecentList) {
  // The file is picked before closing because the folder saved is the working folder at the moment
  // the program ends.
  pick_a_file();
  K::test::close_window(0);
  EXPECT_EQ(run_until_stop(), 0);
  const std::string by_close_box = read("home/.vxsu/plotvane.dir");
  EXPECT_EQ(by_close_box, fs::current_path().string() + "\n");
  // One line for each of the five slots, in order, with the empty ones written as "-".
  EXPECT_EQ(read("home/.vxsu/plotvane.mlf"), "/data/one.xy\n-\n/data/three.prf\n-\n-\n");

  // With the first file removed, the text read after E&xit can only have been written by E&xit.
  fs::remove(s.path("home/.vxsu/plotvane.dir"));
  open_main_window();
  pick_a_file();
  K::test::trigger_menu(R::Cmd_Exit);
  EXPECT_EQ(run_until_stop(), 0);
  EXPECT_EQ(read("home/.vxsu/plotvane.dir"), by_close_box);
  // No work file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(s.path("home/.vxsu"))) files += e.is_regular_file() ? 1 : 0;
  // The two are plotvane.dir and plotvane.mlf.
  EXPECT_EQ(files, 2);
}

TEST_F(Closing, WithoutHomeNothingIsWrittenAndTheStatusIsZero) {
  // An empty HOME joined to "/.vxsu" would point at the root of the file system. The machine may
  // already have such an entry, so the test compares before and after instead of demanding that it
  // be absent.
  const bool root_had_settings = fs::exists("/.vxsu");
  ::unsetenv("HOME");
  // A write by relative path would land in the scratch folder, where the last two checks look for
  // it.
  vx::rt::set_current_folder(s.dir);
  // Stays -1 if the close request raises no stop, so a handler that merely returns fails the
  // status check.
  int code = -1;
  try {
    send(K::CloseRequest);
  } catch (const vx::rt::Stop_Request& stop) {
    code = stop.code();
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fs::exists("/.vxsu"), root_had_settings);
  EXPECT_TRUE(fs::is_empty(s.path("home")));
  EXPECT_FALSE(fs::exists(s.path("plotvane.dir")));
  EXPECT_FALSE(fs::exists(s.path(".vxsu")));
}

TEST(VanexWinRoot, EditorWindowClosesOnItsCloseBoxAndOnButtonTwo) {
  open_main_window();
  struct Case {
    int kind, value1;
    bool closes;
  };
  // Kind and value count together: button 1 does not close, and neither does a value of 2 that
  // arrives as a command. A close request needs no button value.
  for (const Case& c : {Case{K::Expose, 0, false}, Case{K::PushButton, 1, false}, Case{K::CommandRequested, 2, false},
                        Case{K::PushButton, 2, true}, Case{K::CloseRequest, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value1));
    int child = 0;
    K::WindowOpenChild(child, "Editor", 300, 200);
    // The child is opened directly and not by the editor's own command, so its handle has to be
    // recorded here by hand, and it is also put into the message.
    Vanex_Test_Access::shared().Editor_Child = child;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = c.kind;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.win = child;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = c.value1;
    WC::Close_Child_On_Request();
    EXPECT_EQ(K::test::window_widget(child) == nullptr, c.closes);
    EXPECT_EQ(K::WInfoWindowCurrent() == child, !c.closes);
    // A window that rightly stayed open is closed here, so that the next case starts without it.
    if (!c.closes) K::WindowCloseChild(child);
  }
}

TEST(VanexWinRoot, ClipboardDialogClearKeepsItOpenCloseAndCloseBoxUnloadIt) {
  open_main_window();
  for (int closing : {K::PushButton, K::CloseRequest}) {
    SCOPED_TRACE(closing);
    K::WDialogLoad(R::Dialog_Clipboard);
    K::WDialogShow(-1, -1, 0, K::DialogModeless);
    K::WDialogPutString(R::Field_Clipboard_Text, "10.0 200.0\n11.0 250.0");
    // Set by hand because the dialog was loaded directly. Without it the check after closing could
    // pass with the flag never having been raised.
    Vanex_Test_Access::shared().Clipboard_Loaded = true;
    ASSERT_NE(K::test::dialog_widget(R::Dialog_Clipboard), nullptr);
    EXPECT_EQ(K::test::dialog_widget(R::Dialog_Clipboard)->windowTitle().toStdString(), "Plotvane ClipBoard");

    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::PushButton;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{R::Dialog_Clipboard, true, R::Button_Clipboard_Clear};
    WC::Clipboard_Dialog_Handler();
    vx::rt::Text<100> text;
    // The field calls take no dialog number and work on the selected dialog, so it is selected
    // before its text is read.
    K::WDialogSelect(R::Dialog_Clipboard);
    K::WDialogGetString(R::Field_Clipboard_Text, text);
    EXPECT_TRUE(text.blank());
    EXPECT_TRUE(W::State().Clipboard_Loaded);
    EXPECT_NE(K::test::dialog_widget(R::Dialog_Clipboard), nullptr);

    // The second round sends a close request that carries the same button number, so both ways out
    // are tested on a freshly loaded dialog.
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = closing;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{R::Dialog_Clipboard, true, R::Button_Clipboard_Close};
    WC::Clipboard_Dialog_Handler();
    // The flag and the dialog must go together: a flag left standing would tell the rest of the
    // program that an unloaded dialog is still there.
    EXPECT_FALSE(W::State().Clipboard_Loaded);
    EXPECT_EQ(K::test::dialog_widget(R::Dialog_Clipboard), nullptr);
  }
}

}  // namespace
