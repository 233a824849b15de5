// The main window's outside programs: the program and argument list of every row, the derived files of the control
// file, the chosen files with their dialogs, the indexing runs after a saved peak file, the documentation and web
// rows, the built-in editor window, the failure to start, the common end of the engine runs and the sequential run.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_win_root_programs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "rt/system.hpp"
#include "vanex_main.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_window_test;
namespace fs = std::filesystem;
namespace P = vanex_profile_store;
namespace I = vanex_initialize;
namespace RP = vanex_win_root_programs;
using vanex_preferences::Preferences;
using vanex_plot_pending::Calls;
using Args = std::vector<std::string>;

void inject(int command) {
  K::Win_Message m;
  m.value1 = command;
  K::test::inject(K::CommandRequested, m);
  for (;;) {
    int itype = 0;
    K::Win_Message q;
    K::WMessagePeek(itype, q);
    if (itype == 0) return;
    if (itype == K::CommandRequested) vanex_main::Dispatch_Message(itype, q);
  }
}

void choose(const std::string& path, int code = 1) {
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = code;
  a.paths = {path};
  K::test::answer(a);
}

class Programs : public ::testing::Test {
 protected:
  Scratch s;
  vanex_preferences::Plot_Preferences saved = Preferences();
  std::string start = vx::rt::current_folder();
  std::string suite;
  void SetUp() override {
    open_main_window();
    K::test::record_commands(true, false);
    I::init_configure();
    suite = s.path("suite dir");  // a blank inside the suite folder stays inside its argument
    fs::create_directories(suite);
    vanex_preferences::Plot_Preferences& pref = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>();
    pref.vardex_path = suite;
    pref.text_editor = "gedit";
    pref.web_navigator = "firefox";
    pref.pdf_reader = "evince";
    pref.console_prefix = "xterm -e";
    pref.internal_text_editor = false;
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
    K::IOsDirChange(s.dir);
    vanex_plot_pending::Clear_Calls();
  }
  void TearDown() override {
    K::IOsDirChange(start);
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = saved;
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
    P::Clear_All_Profiles();
    Vanex_Test_Access::shared().Plot_Mode = "none";
  }
  // A suite program absent from the suite's folder (and from this test's own) is started by its bare name, which
  // the system looks for on PATH.
  std::string prog(int k) const {
    const std::string name = I::State().Viduv_Programs(k).trimmed();
    return ::access((suite + "/" + name).c_str(), X_OK) == 0 ? suite + "/" + name : name;
  }
  const K::test::Command_Record& last() const {
    static const K::test::Command_Record none{"<none>", {}, -1};
    return K::test::commands().empty() ? none : K::test::commands().back();
  }
};

TEST_F(Programs, SuiteProgramsOnTheControlFileAndItsDerivedFiles) {
  const std::string control = s.put("run 5.pcr", "control");
  s.put("run 51.svz", "structure");
  Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = control;
  struct Row {
    int command;
    int program;
    Args args;
  };
  const Row rows[] = {{40117, 2, {control}}, {40108, 3, {s.path("run 51.svz")}}, {40129, 4, {}}, {40134, 6, {}},
                      {40142, 5, {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    inject(r.command);
    EXPECT_EQ(last().program, prog(r.program));
    EXPECT_EQ(last().args, r.args);
    EXPECT_EQ(last().flags, 0);
  }
  // A control file without a "." and a blank one give no derived file.
  EXPECT_EQ(RP::Derived_File(s.path("run5"), ".qvl"), "");
  EXPECT_EQ(RP::Derived_File("", ".qvl"), "");
  s.put("run 5.qvl", "q");
  EXPECT_EQ(RP::Derived_File(control, ".qvl"), s.path("run 5.qvl"));
  Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
  inject(40117);
  EXPECT_EQ(last().args, Args{});
}

TEST_F(Programs, ProgramsOnAChosenFileWithTheirDialogs) {
  struct Row {
    int command;
    const char* title;
    const char* file;
    std::string program;
    Args args;
  };
  const std::string odd = s.put("-x; $HOME & \"q\".sat", "v");
  const Row rows[] = {
      {40188, "Run DICVOL06 program", "my peaks.dic", prog(7), {s.path("my peaks.dic")}},
      {40193, "Run TREOR90 program", "t.inp", prog(9), {s.path("t.inp")}},
      {40178, "Run VECSCAN program", "-x; $HOME & \"q\".sat", "xterm", {"-e", prog(8), odd}},
      {40197, "Run Runpull program", "r.inp", "xterm", {"-e", prog(10), "-fil", s.path("r.inp")}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    s.put(r.file, "x");
    choose(s.path(r.file));
    inject(r.command);
    EXPECT_EQ(K::test::last_file_dialog().title, r.title);
    EXPECT_EQ(last().program, r.program);
    EXPECT_EQ(last().args, r.args);
  }
  // Cancelled: nothing starts.
  const size_t before = K::test::commands().size();
  choose(s.path("my peaks.dic"), 0);
  inject(40188);
  EXPECT_EQ(K::test::commands().size(), before);
}

// The dialog makes the chosen file's folder the working one: the copy is made there.
TEST_F(Programs, ItoRunsOnACopyOverwrittenEachTime) {
  fs::create_directories(s.path("cells"));
  for (const char* text : {"first cell\n", "second\n"}) {
    const std::string f = s.put(std::string("cells/peaks ") + text[0] + ".ito", text);
    choose(f);
    inject(40192);
    EXPECT_EQ(K::test::last_file_dialog().title, "Run ITO15 program");
    EXPECT_EQ(vx::rt::current_folder(), s.path("cells"));
    EXPECT_EQ(s.read("cells/ito_inp.dat"), text);
    EXPECT_EQ(last().program, prog(11));
    EXPECT_EQ(last().args, Args{"ito_inp.dat"});
  }
}

TEST_F(Programs, IndexingRunsAfterASavedPeakFile) {
  struct Case {
    int command;
    const char* title;
    int answer;
    std::string program;
    Args args;
    int flags;
  };
  const std::string f = s.put("my peaks.dic", "p");
  const Case cases[] = {
      {40098, "Running DICVOL06", 2, "", {}, -1},
      {40098, "Running DICVOL06", 1, "dicvol06", {f}, K::ProcBlocked},
      {40191, "Running TREOR90", 1, I::State().Viduv_Programs(9).trimmed(), {f}, K::ProcBlocked},
      {40160, "Running ITO15", 1, I::State().Viduv_Programs(11).trimmed(), {"ito_inp.dat"}, K::ProcBlocked},
      {40177, "Running Vecscan", 1, "xterm", {"-e", prog(8), f}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.answer));
    K::test::reset();
    K::test::record_commands(true, false);
    K::test::answer_box(c.answer);
    RP::Offer_Indexing_Run(c.command, f);
    ASSERT_EQ(K::test::boxes().size(), 1u);
    EXPECT_EQ(K::test::last_box().title, c.title);
    EXPECT_EQ(K::test::last_box().icon, K::QuestionIcon);
    EXPECT_EQ(K::test::last_box().default_button, "No");
    if (c.flags < 0) {
      EXPECT_TRUE(K::test::commands().empty());
      continue;
    }
    ASSERT_EQ(K::test::commands().size(), 1u);
    EXPECT_EQ(last().program, c.program);
    EXPECT_EQ(last().args, c.args);
    EXPECT_EQ(last().flags, c.flags);
  }
  EXPECT_EQ(I::State().Viduv_Programs(7).trimmed(), "dicvol06");
  EXPECT_EQ(s.read("ito_inp.dat"), "p");
  // A save that wrote nothing asks nothing.
  K::test::reset();
  K::test::record_commands(true, false);
  Vanex_Test_Access::shared().Peak_List.n = 0;
  inject(40098);
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::last_box().text, "No peaks has been selected");
  EXPECT_TRUE(K::test::commands().empty());
}

TEST_F(Programs, DocumentationAndWebRows) {
  struct Row {
    int command;
    const char* program;
    std::string arg;
  };
  const std::string docs = suite + "/Docs/";
  // The documents go to the outside editor all the same.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().internal_text_editor = true;
  const Row rows[] = {{40082, "gedit", docs + "vardex.ins"},
                      {40076, "gedit", docs + "plotvane-2006_news.txt"},
                      {40121, "gedit", docs + "vardexc.inf"},
                      {40084, "firefox", docs + "vx_frame.htm"},
                      {40156, "firefox", docs + "Vardex_News.htm"},
                      {40085, "evince", docs + "Vardex_Manual.pdf"},
                      {40086, "evince", docs + "Manual_Strucvue.pdf"},
                      {40130, "firefox", I::State().About_Texts.web_site.trimmed()},
                      {40080, "firefox", I::State().About_Texts.download.trimmed()},
                      {40079, "firefox", I::State().About_Texts.download.trimmed()}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    inject(r.command);
    EXPECT_EQ(last().program, r.program);
    EXPECT_EQ(last().args, Args{r.arg});
  }
  EXPECT_EQ(Calls("Open_Editor_Window"), 0);
  // The console, and the explorer on the working folder.
  inject(40128);
  EXPECT_EQ(last().program, I::State().Terminal_Program.trimmed());
  EXPECT_EQ(last().args, Args{});
  inject(40132);
  EXPECT_EQ(last().args.back(), vx::rt::current_folder());
}

TEST_F(Programs, TextEditorRowsInsideAndOutside) {
  const std::string control = s.put("job.pcr", "COMM a job\n");
  Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = control;
  inject(40107);
  EXPECT_EQ(last().program, "gedit");
  EXPECT_EQ(last().args, Args{});
  inject(40104);
  EXPECT_EQ(last().args, Args{control});
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().internal_text_editor = true;
  const size_t started = K::test::commands().size();
  inject(40107);
  ASSERT_GE(W::State().Editor_Child, 1);
  QWidget* child = K::test::window_widget(W::State().Editor_Child);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->window()->windowTitle().toStdString(), "Plotvane text editor");
  EXPECT_EQ(K::WInfoWindow(W::State().Editor_Child, 1), 600);
  // The text fills the window above the row of its Close button, which leaves it without a window manager.
  EXPECT_NE(child->window()->findChild<QPushButton*>("vx_close_button"), nullptr);
  EXPECT_LT(K::WInfoWindow(W::State().Editor_Child, 2), 400);
  EXPECT_GE(K::WInfoWindow(W::State().Editor_Child, 2), 350);
  K::WindowSelect(W::State().Editor_Child);
  EXPECT_EQ(K::WEditGetLength(), 0);
  // Closed as the program closes its editor: the window, then its handle.
  K::WindowCloseChild(W::State().Editor_Child);
  W::Set_Editor_Child(-1);
  inject(40104);
  K::WindowSelect(W::State().Editor_Child);
  EXPECT_EQ(K::WEditGetLength(), 11);
  K::WindowSelect(0);
  EXPECT_EQ(K::test::commands().size(), started);
  // Edit PIK-file: the chosen file in the same editor.
  K::WindowCloseChild(W::State().Editor_Child);
  W::Set_Editor_Child(-1);
  const std::string pik = s.put("fit.pik", "12345");
  choose(pik);
  inject(40225);
  EXPECT_EQ(K::test::last_file_dialog().title, "Select PIK/NEW file to open");
  K::WindowSelect(W::State().Editor_Child);
  EXPECT_EQ(K::WEditGetLength(), 5);
  K::WindowSelect(0);
}

// The real processes: the editor as the kit's argument writer, and a program that is missing.
TEST_F(Programs, RealStartsKeepEveryArgumentWhole) {
  K::test::record_commands(false);
  const std::string out = s.path("args out.txt");
  const std::string writer = std::string("\"") + VX_KIT_HELPER + "\" write \"" + out + "\"";
  // The editor's setting takes a whole command text.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().text_editor = writer;
  inject(40082);
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(s.read("args out.txt"), suite + "/Docs/vardex.ins\n");
  EXPECT_TRUE(K::test::boxes().empty());
  // A program that is not there: one box, and the command ends.
  inject(40117);
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::last_box().text, "Unable to start " + prog(2));
}

TEST_F(Programs, EngineRunsCommonEndAndTheSequentialRun) {
  RP::Engine_Result_Tail(true);
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::last_box().text, "Error loading PRF file ...");
  EXPECT_EQ(Calls("Plot_ReMake"), 1);
  // A result profile: mode "single" with the PRF state.
  K::test::reset();
  ++Vanex_Test_Access::store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(1);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(Vanex_Test_Access::info(1));
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, 11);
  pat.scat_var = "2theta";
  for (int i = 1; i <= 11; ++i) pat.x(i) = 10.0f + static_cast<float>(i), pat.y(i) = 5.0f;
  pat.xmin = 11.0f;
  pat.xmax = 21.0f;
  pat.ymin = pat.ymax = 5.0f;
  Vanex_Test_Access::info(1).kind = "PRF";
  Vanex_Test_Access::info(1).file_name = "nacl_n.prf";
  Vanex_Test_Access::store().xspace = "2theta";
  RP::Engine_Result_Tail(false);
  EXPECT_TRUE(K::test::boxes().empty());
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
  EXPECT_TRUE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(Calls("Plot_ReMake"), 2);
  // A profile the window's x-space refuses: its text, and the window left empty.
  K::test::reset();
  K::test::record_commands(true, false);
  Vanex_Test_Access::store().xspace = "mono";
  RP::Engine_Result_Tail(false);
  EXPECT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
  EXPECT_EQ(Calls("Plot_ReMake"), 3);
  // The sequential run: the suite's engine with the dialog's words, waited for, no redraw.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().engine_program = "vardexc";
  RP::Run_Sequential("-seq \"my job\" 1 3");
  EXPECT_EQ(last().program, suite + "/vardexc");
  EXPECT_EQ(last().args, (Args{"-seq", "my job", "1", "3"}));
  EXPECT_EQ(last().flags, K::ProcBlocked);
  EXPECT_EQ(Calls("Plot_ReMake"), 3);
}

}  // namespace
