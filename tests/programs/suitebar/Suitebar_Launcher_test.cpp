// The launcher's openers: the recorded program and arguments of each way a command is built (console programs through
// the prefix, GUI programs by name, the editor's quoting, the browser, the viewer and the Mac's quoting), a typed name
// that would be a shell command arriving as one argument, the built-in editor window, and the script dialog.
#include <gtest/gtest.h>

#include <QWidget>

#include "programs/suitebar/suitebar_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using namespace suitebar_test;

// The fixture is empty, so every test sets the editor, browser or viewer it depends on, or relies
// on the state Scratch gives.
class SuitebarLauncher : public ::testing::Test {};

// The default prefix split into words. It ends with a bar so that the program's own words can be
// appended directly.
const std::string Prefix_Words = "xterm|-geometry|140|-bg|black|-fg|green|-e|";

// Checks both stages of a start: the command text that is built, and the separate words that
// finally reach the program. The quotes in the text only group words and are gone from the second
// form.
TEST_F(SuitebarLauncher, ProgramsStartAsTheWordsOfTheirCommandLines) {
  Scratch s("launch");
  struct Case {
    const char* what;
    const char* name;
    std::optional<std::string_view> args;
    bool console;
    std::string command;   // the command text built
    std::string recorded;  // program|arg|...
  };
  const std::string v = s.vardex();
  // A console program gets the prefix and the program folder in front; a GUI program is started by
  // its bare name. A name is put in quotes unless it holds some already, and two blanks separate
  // it from its arguments, whether or not these begin with a blank. In the console name with
  // quotes, the folder and the quoted part join into one word. The last two rows hold ";" and
  // "$(", which must arrive as ordinary characters, since the words are not passed to a shell.
  const std::vector<Case> cases = {
      {"console program through the prefix", "vecscan", "job.sat", true,
       "xterm -geometry 140 -bg black -fg green -e \"" + v + "vecscan\"  job.sat", Prefix_Words + v + "vecscan|job.sat"},
      {"console program without arguments", "cifconv", std::nullopt, true,
       "xterm -geometry 140 -bg black -fg green -e \"" + v + "cifconv\"  ", Prefix_Words + v + "cifconv"},
      {"console name holding quotes", "\"my tools/vecscan\"", " job.sat", true,
       "xterm -geometry 140 -bg black -fg green -e " + v + "\"my tools/vecscan\"  job.sat",
       Prefix_Words + v + "my tools/vecscan|job.sat"},
      {"GUI program without arguments", "absenta", std::nullopt, false, "\"absenta\"  ", "absenta"},
      {"GUI program with a file", "ghkltrim", "abc.red", false, "\"ghkltrim\"  abc.red", "ghkltrim|abc.red"},
      {"GUI name holding quotes", "\"/opt/my viewer/VESTA\" -nogui", std::nullopt, false,
       "\"/opt/my viewer/VESTA\" -nogui  ", "/opt/my viewer/VESTA|-nogui"},
      {"a file name made to look like a shell command", "ctlpad", "\"a;rm -rf x.pcr\"", false,
       "\"ctlpad\"  \"a;rm -rf x.pcr\"", "ctlpad|a;rm -rf x.pcr"},
      {"command substitution stays a word", "ctlpad", "$(touch_x).pcr", false, "\"ctlpad\"  $(touch_x).pcr",
       "ctlpad|$(touch_x).pcr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    K::test::record_commands(true, false);
    EXPECT_EQ(SL::program_command(c.name, c.args, c.console), c.command);
    SL::launch_program(c.name, K::ProcBlocked, c.args, c.console);
    // ASSERT, because the flags are then read from the first recorded command, which has to exist.
    ASSERT_EQ(recorded(), std::vector<std::string>{c.recorded});
    EXPECT_EQ(K::test::commands()[0].flags, K::ProcBlocked);
  }
  K::test::record_commands(true, false);
  // The name is judged after trimming, and an argument alone is not enough to start something.
  SL::launch_program("   ", 0, "x");
  EXPECT_TRUE(recorded().empty()) << "a blank name starts nothing";
}

TEST_F(SuitebarLauncher, TheEditorIsQuotedAsThePartSaysAndItsFileStaysOneArgument) {
  Scratch s("editor");
  struct Case {
    const char* editor;
    const char* file;
    std::string trace;
    std::string recorded;
  };
  // The first word is quoted and options stay outside, as in "gedit -s", yet the blank in "/opt/my
  // editor/ed" remains part of the program. An editor already in single quotes is left as it is,
  // and those quotes stay in the recorded program name. A file name with a blank gets quotes
  // unless it has them, so "a;rm -rf x.pcr" is one argument. With an empty file name the editor
  // starts alone.
  const std::vector<Case> cases = {
      {"gedit -s", "my job.pcr", "Prog_Editor: \"gedit\" -s \"my job.pcr\"", "gedit|-s|my job.pcr"},
      {"gedit", "abc.pcr", "Prog_Editor: \"gedit\" abc.pcr", "gedit|abc.pcr"},
      {"/opt/my editor/ed", "abc.pcr", "Prog_Editor: \"/opt/my editor/ed\" abc.pcr", "/opt/my editor/ed|abc.pcr"},
      {"'kate' -n", "abc.pcr", "Prog_Editor: 'kate' -n abc.pcr", "'kate'|-n|abc.pcr"},
      {"gedit", "a;rm -rf x.pcr", "Prog_Editor: \"gedit\" \"a;rm -rf x.pcr\"", "gedit|a;rm -rf x.pcr"},
      {"gedit", "\"quoted name.pcr\"", "Prog_Editor: \"gedit\"  \"quoted name.pcr\"", "gedit|quoted name.pcr"},
      {"gedit", "", "Prog_Editor: \"gedit\"", "gedit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor + std::string(" / ") + c.file);
    SS::session().settings.editor = c.editor;
    K::test::record_commands(true, false);
    const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [&] { SL::edit_text_file(c.file); });
    // The trace shows the command line as built, and the recorded words show how it was split; a
    // quoting mistake could appear in either one.
    EXPECT_EQ(screen, vxtest::Lines{c.trace});
    EXPECT_EQ(recorded(), std::vector<std::string>{c.recorded});
  }
}

TEST_F(SuitebarLauncher, TheBuiltInEditorOpensOnceAndASecondRequestChangesNothing) {
  Scratch s("builtin");
  write_text(s.job("abc.pcr"), "COMM first job\n");
  write_text(s.job("other.pcr"), "COMM other job\n");
  // No external editor is set in this test, so the request opens the window built into the
  // program.
  SL::edit_text_file(s.job("abc.pcr"));
  const int handle = SS::window_state().Editor_Window;
  ASSERT_GT(handle, 0);
  QWidget* w = K::test::window_widget(handle);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Vardex Viduv Editor");
  // WEditGetLength names no window and works on the selected one, so the editor window must be
  // selected before each reading.
  K::WindowSelect(handle);
  const int length = K::WEditGetLength();
  // Fifteen characters, the line end included: the text arrives in the window as it stands in the
  // file.
  EXPECT_EQ(length, static_cast<int>(std::string("COMM first job\n").size()));
  SL::edit_text_file(s.job("other.pcr"));
  EXPECT_EQ(SS::window_state().Editor_Window, handle);
  EXPECT_EQ(K::test::window_widget(handle + 1), nullptr) << "no second window";
  K::WindowSelect(handle);
  EXPECT_EQ(K::WEditGetLength(), length) << "the first file stays";
  // Neither request may fall back to an external program.
  EXPECT_TRUE(recorded().empty());
}

TEST_F(SuitebarLauncher, BrowserAndViewerGetTheirTargetsAndABlankBrowserIsSilent) {
  Scratch s("browser");
  SL::open_in_browser("https://example.org/news");
  EXPECT_EQ(recorded(), std::vector<std::string>{"firefox|https://example.org/news"});
  K::test::record_commands(true, false);
  // With a blank browser the request is dropped: no program starts and xdg-open does not take its
  // place.
  SS::session().settings.browser = "";
  SL::open_in_browser("https://example.org/news");
  EXPECT_TRUE(recorded().empty());

  fs::create_directories(s.vardex("Docs"));
  write_text(s.vardex("Docs/my manual.pdf"), "%PDF");
  write_text(s.vardex("Docs/notes.html"), "<p>");
  // The viewer serves PDF documents only; the HTML page still goes to xdg-open.
  SS::session().settings.pdf_viewer = "evince";
  struct Case {
    const char* tag;
    std::string document;
    std::string trace;
    std::string recorded;
  };
  // The Mac rows differ from the Linux ones only in the quotes of the trace. In both, "my
  // manual.pdf" reaches the viewer as one argument in spite of its blank.
  const std::vector<Case> cases = {
      {"LINU", s.vardex("Docs/my manual.pdf"), "WHelpfile: " + s.vardex("Docs/my manual.pdf"),
       "evince|" + s.vardex("Docs/my manual.pdf")},
      {"LINU", s.vardex("Docs/notes.html"), "WHelpfile: " + s.vardex("Docs/notes.html"),
       "xdg-open|" + s.vardex("Docs/notes.html")},
      {"MACO", s.vardex("Docs/notes.html"), "WHelpfile: \"" + s.vardex("Docs/notes.html") + "\"",
       "xdg-open|" + s.vardex("Docs/notes.html")},
      {"MACO", s.vardex("Docs/my manual.pdf"), "WHelpfile: \"" + s.vardex("Docs/my manual.pdf") + "\"",
       "evince|" + s.vardex("Docs/my manual.pdf")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.document);
    SS::session().settings.os_tag = c.tag;
    K::test::record_commands(true, false);
    const vxtest::Lines screen = vxtest::CaptureUnit(s.root(), 6, [&] { SL::open_help_file(c.document); });
    EXPECT_EQ(screen, vxtest::Lines{c.trace});
    EXPECT_EQ(recorded(), std::vector<std::string>{c.recorded});
  }
}

TEST_F(SuitebarLauncher, TheScriptDialogStartsWhatIsTypedOrBrowsedThroughThePrefix) {
  Scratch s("script");
  SL::register_dialogs();
  // This test opens no main window, so it initialises the toolkit itself before the dialog is
  // used.
  K::WInitialise();
  // Typed, then OK.
  SS::window_state().Dialog_Shown = [](int dialog) {
    ASSERT_EQ(dialog, SL::Script_Dialog);
    // The typed line is split into words like any other command: the quotes keep "my data.dat"
    // together, and the prefix goes in front.
    K::WDialogPutString(1046, "myscript.sh -v \"my data.dat\"");
  };
  K::test::inject(K::PushButton, button(SL::Script_Dialog, K::IDOK));
  SL::run_script();
  EXPECT_EQ(recorded(), std::vector<std::string>{Prefix_Words + "myscript.sh|-v|my data.dat"});
  // Browsed, then OK: the chosen file's folder becomes the current one.
  SS::window_state().Dialog_Shown = nullptr;
  fs::create_directories(s.root("scripts"));
  write_text(s.root("scripts/run.sh"), "#!/bin/sh\n");
  K::test::record_commands(true, false);
  answer_file(s.root("scripts/run.sh"));
  // Browse has to come before OK in the queue, because OK starts whatever the field holds at that
  // moment.
  K::test::inject(K::PushButton, button(SL::Script_Dialog, 1047));
  K::test::inject(K::PushButton, button(SL::Script_Dialog, K::IDOK));
  SL::run_script();
  EXPECT_EQ(K::test::last_file_dialog().title, "Select Script/Program");
  EXPECT_EQ(K::test::last_file_dialog().filters,
            K::test::qt_filters("Programs/Scripts files|*.exe;*;*.bat|"));
  EXPECT_EQ(recorded(), std::vector<std::string>{Prefix_Words + s.root("scripts/run.sh")});
  // This differs from Browse in the settings dialog, which leaves the current folder alone; here
  // the script runs from its own folder.
  EXPECT_EQ(vx::rt::current_folder(), s.root("scripts"));
  // Cancel.
  K::test::record_commands(true, false);
  K::test::inject(K::PushButton, button(SL::Script_Dialog, K::IDCANCEL));
  SL::run_script();
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
