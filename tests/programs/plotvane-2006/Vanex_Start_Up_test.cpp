// The program's start-up in the test's own process: the command line, the preferences and their boxes, the main
// window, the file named at start, and the message loop's routing by window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_prf_fixtures.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "vanex_files_test_support.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_main.hpp"
#include "vanex_peak_files.hpp"
#include "window/vanex_initialize.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_files_test;
namespace M = vanex_main;

// HOME and VARDEX on scratch folders; the start folder is the scratch folder.
struct Start {
  Scratch s;
  std::string old_home, old_folder;
  Start() {
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    old_folder = vx::rt::current_folder();
    fs::create_directory(s.path("home"));
    fs::create_directory(s.path("vardex"));
    ::setenv("HOME", s.path("home").c_str(), 1);
    ::setenv("VARDEX", s.path("vardex").c_str(), 1);
    vx::rt::set_current_folder(s.dir);
    fresh_files();
  }
  ~Start() {
    vx::rt::set_current_folder(old_folder);
    ::setenv("HOME", old_home.c_str(), 1);
    vx::rt::set_command_arguments(std::vector<std::string>{"plotvane-2006"});
  }
  void run(const std::vector<std::string>& args) {
    std::vector<std::string> a = {"plotvane-2006"};
    a.insert(a.end(), args.begin(), args.end());
    vx::rt::set_command_arguments(a);
    vanex_window_record::clear();
    ASSERT_TRUE(M::Start_Up());
  }
  void preferences(int width, int height) {
    vanex_initialize::init_configure();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().window_width = width;
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().window_height = height;
    bool err = true;
    vx::rt::Text<200> msg;
    vanex_preferences::Write_Preferences(err, msg, "global");
    ASSERT_FALSE(err);
  }
};

TEST(VanexStartUp, WithoutPreferencesTheDefaultsAndOneWarning) {
  Start st;
  K::test::answer_box(1);
  st.run({});
  EXPECT_EQ(K::test::unanswered(), 0);
  EXPECT_EQ(K::test::last_box().title, "Loading preferences file");
  EXPECT_EQ(K::test::last_box().text,
            "WARNING: No preferences file.\nDefault preferences will be used\nGo to <Options> menu, click on "
            "<Preferences>\nand then on <Save global preferences>");
  EXPECT_EQ(M::State().Window_Width, 800);
  EXPECT_EQ(M::State().Window_Height, 500);
  ASSERT_NE(K::test::window_widget(0), nullptr);
  EXPECT_EQ(K::test::window_widget(0)->windowTitle().toStdString(), "Plotvane-2006 Version: 0.50-2012");
  EXPECT_NE(K::test::status_part(5), nullptr);
  EXPECT_EQ(M::State().Preferences_Path.trimmed(), st.s.path("home/.vxsu/vaneq050.set"));
  EXPECT_EQ(vanex_preferences::Preferences().vardex_path.trimmed(), st.s.path("vardex"));
  // The start screen, the reset, the empty window, the start screen again.
  std::vector<std::string> names;
  for (const auto& c : vanex_window_record::calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Update_Recent_Files_Menu", "Draw_Start_Screen", "Reset_Main_Window",
                                             "Set_Mode_None", "Draw_Start_Screen"}));
  EXPECT_EQ(P::Store().nperfiles, 0);
}

TEST(VanexStartUp, PreferencesFileAndWindowSizeArguments) {
  Start st;
  st.preferences(1024, 640);
  st.s.copy("synth.xy", "a.xy");
  struct Case {
    std::vector<std::string> args;
    int width, height;
  };
  const std::vector<Case> cases = {{{}, 1024, 640},
                                   {{"a.xy", "700"}, 1024, 640},
                                   {{"a.xy", "700", "300"}, 700, 300},
                                   {{"a.xy", "700", "tall"}, 700, 640},
                                   {{"a.xy", "-w", "300"}, 1024, 300},
                                   {{"a.xy", "", ""}, 1024, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    fresh_files();
    st.run(c.args);
    EXPECT_EQ(K::test::unanswered(), 0) << "no box with a good preferences file";
    EXPECT_EQ(M::State().Window_Width, c.width);
    EXPECT_EQ(M::State().Window_Height, c.height);
  }
  // The recent files of the last run come back at start.
  Vanex_Test_Access::shared().RecentFiles(1) = "remembered.xy";
  vanex_recent_files::Save_Recent_Files();
  Vanex_Test_Access::shared().RecentFiles(1) = "-";
  fresh_files();
  st.run({});
  EXPECT_EQ(W::State().RecentFiles(1).trimmed(), "remembered.xy");

  // A damaged file: the defaults, and the box with the reader's message.
  std::ofstream(M::State().Preferences_Path.trimmed(), std::ios::trunc) << "<<<<< header\n";
  fresh_files();
  K::test::answer_box(1);
  st.run({});
  EXPECT_EQ(K::test::last_box().text,
            "ERROR: loading preferences file.\nError reading line 2 of header\nDefault preferences will be used");
  EXPECT_EQ(M::State().Window_Width, 800);
}

TEST(VanexStartUp, FileNamedOnTheCommandLine) {
  Start st;
  st.preferences(800, 500);
  vanex_prf_fixtures::write_lines(st.s.path("x.PRF"), vanex_prf_fixtures::engine_file(20, {{11.0f, 1, 1, 1, 1, 0}}, 1, false));
  st.run({"\"x.PRF\""});
  EXPECT_EQ(M::State().Command_Line_File.trimmed(), "x.PRF");
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).kind.trimmed(), "PRF");
  EXPECT_EQ(vanex_window_record::count("Plot_ReMake"), 1);
  // Named without its folder, the profile keeps the start folder: the peak file's header names it.
  EXPECT_EQ(P::Info(1).folder.trimmed(), st.s.dir);
  EXPECT_EQ(vanex_peak_files::Free_Lines().at(0), "! Data file : " + st.s.path("x.PRF"));

  // A relative path opens from the start folder, also when the working folder is another one.
  fs::create_directory(st.s.path("sub"));
  st.s.copy("synth.xy", "sub/a.xy");
  fresh_files();
  st.run({"sub/a.xy"});
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).folder.trimmed(), st.s.path("sub"));
  EXPECT_EQ(vx::rt::current_folder(), st.s.dir);
  EXPECT_EQ(vanex_window_record::count("Plot_ReMake"), 1);

  // An extension not listed: nothing, no box; none at all: the box.
  fresh_files();
  st.run({"a.foo"});
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(vanex_window_record::count("Plot_ReMake"), 0);
  EXPECT_EQ(K::test::unanswered(), 0);
  for (const char* arg : {"noextension", "-w", "\""}) {
    SCOPED_TRACE(arg);
    fresh_files();
    K::test::answer_box(1);
    st.run({arg});
    EXPECT_EQ(P::Store().nperfiles, 0);
    if (std::string(arg) != "\"") {
      EXPECT_EQ(K::test::last_box().title, "Plotvane-2006");
      EXPECT_EQ(K::test::last_box().text, "ERROR: Unkown Data File format");
    }
    K::test::reset();
  }
}

TEST(VanexStartUp, MessagesGoToTheHandlerOfTheirWindow) {
  Start st;
  st.preferences(800, 500);
  st.run({});
  Vanex_Test_Access::shared().Editor_Child = 41;  // as opening the built-in editor's window sets it
  struct Case {
    int win;
    bool dialog;
    std::string handler;  // empty: none
  };
  const std::vector<Case> cases = {{0, false, "Ihand_WinRoot"},      {40, false, "ihand_winqvprf"},
                                   {41, false, "Close_Child_On_Request"}, {128, true, "Clipboard_Dialog_Handler"},
                                   {156, true, ""},                   {99, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    vanex_window_record::clear();
    K::Win_Message m;
    m.win = c.win;
    m.dialog = c.dialog;
    M::Dispatch_Message(K::Expose, m);
    if (c.handler.empty()) {
      EXPECT_TRUE(vanex_window_record::calls().empty());
    } else {
      ASSERT_EQ(vanex_window_record::calls().size(), 1u);
      EXPECT_EQ(vanex_window_record::calls()[0].name, c.handler);
      EXPECT_EQ(vanex_window_record::calls()[0].args, std::vector<std::string>{std::to_string(K::Expose)});
    }
    EXPECT_EQ(vanex_loop_message::State().Message.win, c.win);
  }
  // Through the loop: the queued messages in order, then the main window's close request ends the program and
  // keeps the recent files.
  vanex_window_record::clear();
  Vanex_Test_Access::shared().RecentFiles(1) = "last.xy";
  for (const Case& c : cases) {
    K::Win_Message m;
    m.win = c.win;
    m.dialog = c.dialog;
    K::test::inject(K::Expose, m);
  }
  K::test::inject(K::CloseRequest, K::Win_Message{});
  int code = -1;
  try {
    M::Message_Loop();
  } catch (const vx::rt::Stop_Request& stop) {
    code = stop.code();
  }
  EXPECT_EQ(code, 0);
  std::vector<std::string> names;
  for (const auto& c : vanex_window_record::calls()) names.push_back(c.name);
  // The window's own messages (its first exposure) may come before the injected ones.
  const std::vector<std::string> injected = {"Ihand_WinRoot", "ihand_winqvprf", "Close_Child_On_Request",
                                             "Clipboard_Dialog_Handler", "Ihand_WinRoot"};
  ASSERT_GE(names.size(), injected.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()), injected);
  std::ifstream in(st.s.path("home/.vxsu/plotvane.mlf"));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "last.xy");
}

}  // namespace
