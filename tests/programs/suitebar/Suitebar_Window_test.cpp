// The toolbar's window: the current file from the command line and from the two kinds of file dialog, the status
// parts, the File-menu kinds enabled by the files present, the external programs' items, the exit question and the
// end of the program with its settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QWidget>

#include <sys/wait.h>

#include "rt/clock.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

namespace {

using namespace suitebar_test;

// Most tests call the toolbar's functions directly and compare the session's job, the status parts
// and the menu items with what the folder and settings call for. Two others inject messages and
// answers first and then run SW::suitebar_main(), which works through them until one ends the
// program. Window, session and command arguments are shared, so the order of the steps matters:
// settings that shape the window are set before it opens, and answers are given before the call
// that asks. The last test starts the built program as a separate process.
class SuitebarWindow : public ::testing::Test {};

TEST_F(SuitebarWindow, TheCommandLineGivesFolderCodeAndTypeAsTyped) {
  Scratch s("args");
  fs::create_directories(s.root("jobs"));
  struct Case {
    std::vector<std::string> args;
    std::string folder, file, code, type, current;
  };
  // The command line cuts at the first dot, and the type keeps at most five characters:
  // "abc.old.pcr" gives the code "abc" and, from "old.pcr", the type "old.p". Without a dot the
  // whole name is the code and the type stays blank. Only the first argument counts.
  const std::vector<Case> cases = {
      {{s.root("jobs/abc.pcr")}, s.root("jobs/"), "abc.pcr", "abc", "pcr", s.root("jobs")},
      {{"abc.old.pcr", "ignored.pcr"}, s.job(), "abc.old.pcr", "abc", "old.p", s.root("job")},
      {{"README"}, s.job(), "README", "README", "", s.root("job")},
      {{}, s.job(), "", "", "", s.root("job")},
      // A folder that names nothing: the folder as the argument gives it, the process where it was, no message.
      {{s.root("gone/x.pcr")}, s.root("gone/"), "x.pcr", "x", "pcr", s.root("job")}};
  // The session is not reset between cases, so the case without arguments also shows that the file
  // name and code left by README are cleared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no argument") : c.args[0]);
    // The first case moves the process into "jobs"; without this step the next names, which carry
    // no folder, would be taken from there.
    vx::rt::set_current_folder(s.job());
    // The first entry stands for the program itself, so the file argument is the second.
    std::vector<std::string> argv = {"suitebar"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    vx::rt::set_command_arguments(argv);
    SW::read_toolbar_arguments();
    EXPECT_EQ(SS::session().job.working_folder.trimmed(), c.folder);
    EXPECT_EQ(SS::session().job.file_name.trimmed(), c.file);
    EXPECT_EQ(SS::session().job.code.trimmed(), c.code);
    EXPECT_EQ(SS::session().job.type.trimmed(), c.type);
    EXPECT_EQ(vx::rt::current_folder(), c.current);
  }
  EXPECT_TRUE(K::test::boxes().empty());
  // The arguments outlive the test, so they go back to the bare program name for the tests that
  // follow.
  vx::rt::set_command_arguments(std::vector<std::string>{"suitebar"});
}

TEST_F(SuitebarWindow, TheFileDialogsCutCodeAndTypeEachTheirWay) {
  Scratch s("dialogs");
  fs::create_directories(s.root("other"));
  write_text(s.root("other/abc.old.pcr"), "");
  // The status parts checked below belong to this window, so it has to be open before a file is
  // chosen.
  SW::open_main_window();
  answer_file(s.root("other/abc.old.pcr"));
  ASSERT_TRUE(SW::select_viduv_file());
  EXPECT_EQ(K::test::last_file_dialog().title, "Select Vardex Viduv Files");
  EXPECT_EQ(K::test::last_file_dialog().filters.size(), 7u);
  // This dialog cuts at the last dot, so "abc.old.pcr" gives "abc.old" and "PCR", with the type in
  // upper case.
  EXPECT_EQ(SS::session().job.code.trimmed(), "abc.old");
  EXPECT_EQ(SS::session().job.type.trimmed(), "PCR");
  EXPECT_EQ(SS::session().job.working_folder.trimmed(), s.root("other/"));
  EXPECT_EQ(vx::rt::current_folder(), s.root("other"));
  EXPECT_EQ(status_text(4), "abc.old");
  EXPECT_EQ(status_text(6), "PCR");

  answer_file(s.root("other/abc.old.pcr"));
  // The same file through the dialog for one kind is cut at the first dot: the code is "abc", and
  // the type is the first five characters of "old.pcr" in upper case.
  ASSERT_TRUE(SW::select_file_of_kind("Input Control File|*.pcr|"));
  EXPECT_EQ(SS::session().job.code.trimmed(), "abc");
  EXPECT_EQ(SS::session().job.type.trimmed(), "OLD.P");

  // A cancelled kind dialog changes nothing.
  vx::rt::set_current_folder(s.job());
  cancel_file();
  EXPECT_FALSE(SW::select_file_of_kind("Input Data File|*.dat|"));
  EXPECT_EQ(SS::session().job.working_folder.trimmed(), s.root("other/"));
  EXPECT_EQ(SS::session().job.code.trimmed(), "abc");
  EXPECT_EQ(SS::session().job.type.trimmed(), "OLD.P");
  // The process was moved to the job folder before the dialog while the session still names
  // "other", so this shows that a cancelled dialog does not enter the session's folder either.
  EXPECT_EQ(vx::rt::current_folder(), s.root("job"));

  // Removing the current file clears code and type and keeps the file name.
  SW::clear_current_file();
  EXPECT_TRUE(SS::session().job.code.blank());
  EXPECT_TRUE(SS::session().job.type.blank());
  EXPECT_EQ(SS::session().job.file_name.trimmed(), "abc.old.pcr");
  EXPECT_EQ(status_text(4), "");
  EXPECT_EQ(status_text(6), "");
}

TEST_F(SuitebarWindow, TheWindowShowsItsBarsAndTheEightStatusParts) {
  Scratch s("status");
  std::string long_folder = s.root("");
  while (long_folder.size() < 99) long_folder += "d";
  long_folder += "/";
  // The expected text below holds for exactly 100 characters: 5 from the front, three dots and 67
  // from the end make 75. A scratch path already too long for the padding stops here with a clear
  // cause.
  ASSERT_EQ(long_folder.size(), 100u);
  fs::create_directories(long_folder);
  SS::session().job.working_folder = long_folder;
  SS::session().job.code = "abc";
  SS::session().job.type = "pcr";
  // The window takes this setting as it opens, so it is set before open_main_window(), like the
  // job shown in the status parts.
  SS::session().settings.behaviour = "onTop";
  SW::open_main_window();
  QWidget* w = K::test::window_widget(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->window()->windowTitle().toStdString(), "Vardex Viduv ToolBar");
  EXPECT_TRUE(w->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(status_text(1), "Working Directory:");
  EXPECT_EQ(status_text(2), long_folder.substr(0, 5) + "..." + long_folder.substr(33));
  EXPECT_EQ(status_text(3), "Code File:");
  EXPECT_EQ(status_text(4), "abc");
  EXPECT_EQ(status_text(5), "Type:");
  EXPECT_EQ(status_text(6), "pcr");
  EXPECT_EQ(status_text(7), "Date:");
  const vx::rt::Date_Time now = vx::rt::date_and_time();
  char date[16];
  // The day comes before the month, as in 31/12/2026; these ten characters and the closing null
  // fit in the 16 of the buffer.
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", now.day, now.month, now.year);
  EXPECT_EQ(status_text(8), date);
  // The labels plain, the values in sunken frames.
  for (int part = 1; part <= 8; ++part) {
    const auto* frame = qobject_cast<const QFrame*>(K::test::status_part(0, part));
    ASSERT_NE(frame, nullptr) << part;
    EXPECT_EQ(frame->frameShape(), part % 2 == 1 ? QFrame::NoFrame : QFrame::Panel) << part;
    if (part % 2 == 0) {
      EXPECT_EQ(frame->frameShadow(), QFrame::Sunken) << part;
    }
  }
  // The toolbar's buttons with their tooltips.
  for (const auto& [command, tip] : std::vector<std::pair<int, std::string>>{
           {40005, "Search Input Files"}, {40118, "Run  vecscan"}, {40133, "Run the program Quorpel"},
           {40013, "Connect to the Vardex Web"}}) {
    QWidget* b = K::test::toolbar_button(0, command);
    ASSERT_NE(b, nullptr) << command;
    EXPECT_EQ(b->toolTip().toStdString(), tip) << command;
  }
  // The first window has to go before the second opens, since a changed behaviour is tested on a
  // newly opened window and both are looked up as window 0.
  K::WindowClose();
  SS::session().settings.behaviour = "Expose";
  SW::open_main_window();
  EXPECT_FALSE(K::test::window_widget(0)->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SuitebarWindow, TheKindsPresentInTheFolderEnableExactlyTheirItems) {
  Scratch s("kinds");
  // Twelve kinds are present, each under a different base name, so an item has to follow the
  // extension and not the name of the current job.
  const std::vector<std::pair<std::string, int>> present = {
      {"a.atm", 40029}, {"b.qvl", 40035}, {"c.mcif", 40135}, {"d.dat", 40019}, {"e.xys", 40059}, {"f.flts", 40048},
      {"g.inp", 40031}, {"h.pcr", 40018}, {"i.prf", 40052}, {"j.sat", 40065}, {"k.tpcr", 40131}, {"l.sym", 40028}};
  for (const auto& [file, command] : present) write_text(s.job(file), "");
  write_text(s.job("m.kup"), "");  // listed by the SUP dialog, but the item follows "*.sup"
  SW::open_main_window();
  // The items are set from a look at the folder, so the files have to be written and the menu has
  // to exist before this call.
  SW::file_type_list();
  const std::vector<int> all = {40029, 40017, 40032, 40036, 40035, 40034, 40135, 40039, 40022, 40019, 40126, 40059, 40048,
                                40042, 40041, 40051, 40038, 40031, 40027, 40020, 40023, 40057, 40024, 40018, 40030, 40056,
                                40052, 40037, 40040, 40065, 40021, 40033, 40026, 40025, 40066, 40028, 40131};
  // The list holds every kind's item, so the 25 without a file are checked to be disabled as well
  // as the 12 to be enabled.
  ASSERT_EQ(all.size(), 37u);
  for (int command : all) {
    bool expected = false;
    for (const auto& p : present) expected = expected || p.second == command;
    EXPECT_EQ(K::WMenuGetState(command, K::ItemEnabled), expected ? 1 : 0) << command;
  }
}

// Finds a menu item by its exact text in window 0 and gives null when there is none. The tests use
// it to see labels, which the item's number does not show.
QAction* action_named(const std::string& text) {
  for (QAction* a : K::test::window_widget(0)->window()->findChildren<QAction*>())
    if (a->text().toStdString() == text) return a;
  return nullptr;
}

TEST_F(SuitebarWindow, TheExternalProgramsMenuFollowsTheTools) {
  Scratch s("tools");
  SW::open_main_window();
  // With no tools defined, the menu and its three items are all disabled.
  SW::set_external_programs_menu();
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_External_Programs, K::ItemEnabled), 0);
  for (int c : {SW::Cmd_Tool_1, SW::Cmd_Tool_2, SW::Cmd_Tool_3}) EXPECT_EQ(K::WMenuGetState(c, K::ItemEnabled), 0);
  SS::session().settings.tool_count = 2;
  SS::session().settings.tools[0].command = "/opt/my tools/plot";
  SS::session().settings.tools[0].label = "My plot";
  SS::session().settings.tools[1].command = "xclock";
  SS::session().settings.tools[1].label = "Clock";
  // Changed settings reach the menu only through another call; it enables as many items as there
  // are tools and gives them their labels.
  SW::set_external_programs_menu();
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_External_Programs, K::ItemEnabled), 1);
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_Tool_1, K::ItemEnabled), 1);
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_Tool_2, K::ItemEnabled), 1);
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_Tool_3, K::ItemEnabled), 0);
  EXPECT_NE(action_named("My plot"), nullptr);
  EXPECT_NE(action_named("Clock"), nullptr);
  // The third place has no tool and shows this placeholder instead of a label.
  EXPECT_NE(action_named("---- Not Defined ----"), nullptr);
  Suitebar_Commands::toolbar_menu(SW::Cmd_Tool_1);
  // The third tool is beyond the count of 2, so its command starts nothing and the record holds
  // the first tool alone.
  Suitebar_Commands::toolbar_menu(SW::Cmd_Tool_3);
  EXPECT_EQ(recorded(), std::vector<std::string>{"/opt/my tools/plot"}) << "a tool's command with blanks is one program";
}

TEST_F(SuitebarWindow, TheCloseBoxAsksAndOnlyYesEndsTheProgramWhichThenSavesItsSettings) {
  Scratch s("close");
  write_text(s.job("abc.pcr"), "");
  vx::rt::set_command_arguments(std::vector<std::string>{"suitebar", s.job("abc.pcr")});
  // The built-in editor's close box asks nothing; the main window's asks, No goes on, Yes ends.
  SS::session().settings.editor = "";
  K::test::inject(K::CommandRequested, command(40003));
  std::vector<int> seen;
  int editor = -1;
  // The observer runs once a message has been handled, so the editor is already open when its
  // command is seen. The close requests are injected from here because the editor's window number
  // is not known before.
  SS::window_state().Message_Observer = [&](int itype, const K::Win_Message& m) {
    if (itype == K::CommandRequested || itype == K::CloseRequest) seen.push_back(itype);
    if (itype == K::CommandRequested && m.value1 == 40003) {
      editor = SS::window_state().Editor_Window;
      K::Win_Message c;
      c.win = editor;
      K::test::inject(K::CloseRequest, c);
      K::test::inject(K::CloseRequest, K::Win_Message{});
      K::test::inject(K::CloseRequest, K::Win_Message{});
    }
  };
  // The answers are used in order: 2 is No and keeps the program running, 1 is Yes and ends it.
  K::test::answer_box(2);
  K::test::answer_box(1);
  SW::suitebar_main();
  EXPECT_GT(editor, 0);
  // The editor's close request took effect: -1 is the value when no editor is open.
  EXPECT_EQ(SS::window_state().Editor_Window, -1);
  // One command and three close requests passed through, yet only two boxes are expected below, as
  // the editor's own request asks nothing.
  EXPECT_EQ(seen, (std::vector<int>{K::CommandRequested, K::CloseRequest, K::CloseRequest, K::CloseRequest}));
  ASSERT_EQ(K::test::boxes().size(), 2u);
  for (const K::test::Box_Record& b : K::test::boxes()) {
    EXPECT_EQ(b.title, "Exit");
    EXPECT_EQ(b.text, "Do you really want to quit the Vardex Viduv toolbar ?");
    EXPECT_EQ(b.icon, K::QuestionIcon);
    EXPECT_EQ(b.buttons.size(), 2u);
  }
  ASSERT_TRUE(fs::exists(s.settings_file()));
  // The file keeps the folder without its closing slash, and the folder is that of the file given
  // on the command line.
  EXPECT_NE(text_of(s.settings_file()).find("  LastDirectory = " + s.root("job") + "\n"), std::string::npos);
  vx::rt::set_command_arguments(std::vector<std::string>{"suitebar"});
}

TEST_F(SuitebarWindow, ExitEndsWithoutAQuestionAfterTheAboutBoxIsClosed) {
  Scratch s("exit");
  vx::rt::set_command_arguments(std::vector<std::string>{"suitebar"});
  K::test::inject(K::CommandRequested, command(SW::Cmd_About));
  // The OK button is injected between the two commands, so the About box is closed before Exit is
  // handled.
  K::test::inject(K::PushButton, button(SW::About_Dialog, K::IDOK));
  K::test::inject(K::CommandRequested, command(SW::Cmd_Exit));
  SW::suitebar_main();
  // The Exit command ends the program at once; the question belongs to the close box of the main
  // window.
  EXPECT_TRUE(K::test::boxes().empty());
  EXPECT_TRUE(fs::exists(s.settings_file()));
}

}  // namespace

namespace {

TEST(SuitebarProgram, WithoutADisplayItSaysSoAndWritesNothing) {
  Scratch s("nodisplay");
  const std::string out = s.root("out.txt");
  // QT_QPA_PLATFORM is removed along with the two display variables because a platform such as
  // offscreen would let Qt start without a display. HOME points into the scratch folder, so a
  // settings file written by mistake would be found there. The quotes keep paths with blanks in
  // one piece.
  const std::string command = "cd '" + s.job() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                              s.home() + "' '" + VX_PROGRAM_PATH + "' abc.pcr > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  // WEXITSTATUS has a meaning only after a normal exit, so that is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(text_of(out).find(" => The Vardex Viduv toolbar needs a display: "), std::string::npos) << text_of(out);
  EXPECT_FALSE(fs::exists(s.settings_file()));
}

}  // namespace
