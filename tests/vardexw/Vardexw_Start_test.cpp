// The start of the window program: the command line's control and data file, Load through scripted dialogs, the
// folder memory and the window's share of the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "vardexw/vardexw_test_support.hpp"
#include "Vardexw_Selection.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace M = Vardexw_Main;
namespace S = Vardexw_Selection;
namespace RD = Vardex_Run_Data;

// A control file whose job line (after "!Job") starts with job, and no multi-pattern line.
std::string control_file(int job) {
  return "Title line\n!Job Npr Nba Nex Nsc Nor\n" + vx::rt::sformat("(i4)", job) + "   7   0   0   0   0\n";
}

class Start : public ::testing::Test {
 protected:
  void SetUp() override {
    K::test::reset();
    Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().State = M::Main_State{};
    for (int i = 1; i <= 2; ++i) FE::Set_Data_File(i, "", "");
    FE::Set_Job_Code("");
  }
  void TearDown() override {
    K::test::reset();
    RD::Test_Writes::Run.Multi_Pattern_Sequential = false;
  }
  void args(std::vector<std::string> a) {
    a.insert(a.begin(), "vardexw");
    vx::rt::set_command_arguments(a);
  }
  void start_in(const Scratch& s) {
    Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().State.Working_Folder = s.job();
    vx::rt::set_current_folder(s.job());
  }
};

TEST_F(Start, CommandLineJobCode) {
  Scratch s("codes");
  write_text(s.job("job.pcr"), control_file(2));
  struct Case {
    const char* arg;
    bool opened;
    const char* code;
  };
  const std::vector<Case> cases = {{"job.PCr", true, "job"}, {"job.pcrx", true, "job"}, {"job", true, "job"},
                                   {"\"job.pcr\"", true, "job"}, {"job.pCr", false, "job.pCr"}};
  for (const Case& c : cases) {
    K::test::reset();
    start_in(s);
    args({c.arg});
    EXPECT_EQ(M::Command_Line_Job(), c.opened) << c.arg;
    EXPECT_EQ(FE::Job_Code.trimmed(), c.code) << c.arg;
    EXPECT_EQ(vx::rt::current_folder(), s.job().substr(0, s.job().size() - 1)) << c.arg;
    if (!c.opened) {
      EXPECT_EQ(K::test::last_box().text, "! Error opening the job.pCr.pcr file !");
    }
  }
}

TEST_F(Start, CommandLineDataFileSearch) {
  Scratch s("data");
  struct Case {
    const char* what;
    std::string pcr;
    std::vector<std::string> files;
    std::vector<std::string> more_args;
    const char* name;
    const char* ext;
    bool multi;
  };
  const std::vector<Case> cases = {
      {"NPATT", "T\nNPATT 1 1\n!Job\n   1\n", {"job.dat"}, {}, "", "", true},
      {"Job -2", control_file(-2), {"job.dat"}, {}, "job", "", true},
      {"Job 3", control_file(3), {}, {}, "job", "", true},
      {"Job 1, dat beside", control_file(1), {"job.dat", "job.xys"}, {}, "job", ".dat", false},
      {"Job 1, only xys", control_file(1), {"job.xys"}, {}, "job", ".xys", false},
      {"Job 1, only job1.int", control_file(1), {"job1.int"}, {}, "job", ".int", false},
      {"second argument", control_file(1), {"other.xy", "job.dat"}, {"other.xy"}, "other", ".xy", false},
      {"second argument without dot", control_file(1), {"other.dat", "job.xys"}, {"other"}, "other", ".dat", false},
      {"second argument missing", control_file(1), {"job.uxd"}, {"none.dat"}, "job", ".uxd", false},
  };
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(s.job())) fs::remove(e.path());
    write_text(s.job("job.pcr"), c.pcr);
    for (const std::string& f : c.files) write_text(s.job(f), "x\n");
    K::test::reset();
    start_in(s);
    FE::Set_Data_File(1, "", "");
    std::vector<std::string> a = {"job"};
    a.insert(a.end(), c.more_args.begin(), c.more_args.end());
    args(a);
    ASSERT_TRUE(M::Command_Line_Job()) << c.what;
    EXPECT_EQ(FE::Data_File_Name(1).trimmed(), c.name) << c.what;
    EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), c.ext) << c.what;
    EXPECT_EQ(RD::Run.Multi_Pattern_Sequential, c.multi) << c.what;
    EXPECT_EQ(K::test::unanswered(), 0) << c.what;  // no data-file dialog
  }
  // No data file anywhere: the dialog, cancelled, leaves the name blank and the job still runs.
  for (const auto& e : fs::directory_iterator(s.job())) fs::remove(e.path());
  write_text(s.job("job.pcr"), control_file(1));
  K::test::reset();
  start_in(s);
  args({"job"});
  EXPECT_TRUE(M::Command_Line_Job());
  EXPECT_EQ(K::test::last_file_dialog().title, "Select data file");
  EXPECT_EQ(FE::Data_File_Name(1).trimmed(), "");
}

TEST_F(Start, LoadWithScriptedDialogs) {
  Scratch s("load");
  struct Case {
    const char* what;
    const char* chosen;
    std::vector<std::pair<std::string, std::string>> files;
    bool cancelled;
    const char* code;
    const char* data;
    const char* ext;
    std::string pcr_after;  // what x.pcr holds after the Load
  };
  const std::string job1 = control_file(1), job2 = control_file(2), jobm3 = control_file(-3), jobm2 = control_file(-2);
  const std::vector<Case> cases = {
      {"x.new copied", "x.new", {{"x.new", job2}, {"x.pcr", job1}}, false, "x", "x", "", job2},
      {"x.NEW copied", "x.NEW", {{"x.NEW", job2}, {"x.pcr", job1}}, false, "x", "x", "", job2},
      {"x.New not copied", "x.New", {{"x.New", job2}, {"x.pcr", job1}, {"x.dat", "d"}}, false, "x", "x", "", job1},
      {"Job 2", "x.pcr", {{"x.pcr", job2}}, false, "x", "x", "", job2},
      {"Job -3", "x.pcr", {{"x.pcr", jobm3}}, false, "x", "x", "", jobm3},
      {"Job -2 looks for data", "x.pcr", {{"x.pcr", jobm2}, {"x.xys", "d"}}, false, "x", "x", ".xys", jobm2},
      {"dat before xys", "x.pcr", {{"x.pcr", job1}, {"x.dat", "d"}, {"x.xys", "d"}}, false, "x", "x", ".dat", job1},
      {"x1.int", "x.pcr", {{"x.pcr", job1}, {"x1.int", "d"}}, false, "x", "x", ".int", job1},
      {"cancelled data dialog", "x.pcr", {{"x.pcr", job1}}, true, "x", "", "", job1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(s.job())) fs::remove_all(e.path());
    for (const auto& [f, text] : c.files) write_text(s.job(f), text);
    K::test::reset();
    vx::rt::set_current_folder(s.home());
    std::string working = s.job();
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::File;
    a.code = 1;
    a.paths = {s.job(c.chosen)};
    K::test::answer(a);
    EXPECT_EQ(S::Select_Job_Files('/', working), c.cancelled);
    EXPECT_EQ(FE::Job_Code.trimmed(), c.code);
    EXPECT_EQ(working, s.job());
    EXPECT_EQ(vx::rt::current_folder() + "/", s.job());
    if (!c.cancelled) {
      EXPECT_EQ(FE::Data_File_Name(1).trimmed(), c.data);
      EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), c.ext);
    }
    std::ifstream in(s.job("x.pcr"));
    const std::string pcr((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pcr, c.pcr_after);
  }
  // The control-file dialog cancelled: nothing to run.
  K::test::reset();
  std::string working = s.job();
  EXPECT_TRUE(S::Select_Job_Files('/', working));
  EXPECT_EQ(K::test::last_file_dialog().title, "Select input PCR file");
}

TEST_F(Start, DataFileChosenInAnotherFolderKeepsTheControlFilesFolder) {
  Scratch s("other_folder");
  for (const auto& e : fs::directory_iterator(s.job())) fs::remove_all(e.path());
  write_text(s.job("x.pcr"), control_file(1));
  fs::create_directories(s.job("data"));
  write_text(s.job("data/run.xy"), "d");
  write_text(s.vardex("far.dat"), "d");
  K::test::reset();
  std::string working = s.job();
  K::test::Answer a;
  a.kind = K::test::Answer_Kind::File;
  a.code = 1;
  a.paths = {s.job("x.pcr")};
  K::test::answer(a);
  a.paths = {s.job("data/run.xy")};
  K::test::answer(a);
  EXPECT_FALSE(S::Select_Job_Files('/', working));
  EXPECT_EQ(FE::Data_File_Name(1).trimmed(), "data/run");
  EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), ".xy");
  EXPECT_EQ(vx::rt::current_folder() + "/", s.job());
  K::test::answer({K::test::Answer_Kind::File, 1, {s.job("x.pcr")}});
  K::test::answer({K::test::Answer_Kind::File, 1, {s.vardex("far.dat")}});
  EXPECT_FALSE(S::Select_Job_Files('/', working));
  EXPECT_EQ(FE::Data_File_Name(1).trimmed(), s.vardex("far"));
}

TEST(Vardexw_Folder_Memory, CreatedWrittenAtExitAndFollowedAtTheNextStart) {
  Scratch s("memory");
  write_text(s.home("vardex.dim"), "shorten = 1\n");
  {
    const Window_Run w = run_window({}, {{K::CommandRequested, command(M::Cmd_Run)},
                                         {K::CommandRequested, command(M::Cmd_Exit)}});
    EXPECT_EQ(w.code, 0);
  }
  ASSERT_TRUE(fs::exists(s.home(".vardex_dir")));
  EXPECT_EQ(lines_of(s.home(".vardex_dir")), (std::vector<std::string>{"", ""}));
  // The command-line job remembers its folder and code.
  const Window_Run job = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Run)},
                                                 {K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(job.code, 0);
  EXPECT_EQ(lines_of(s.home(".vardex_dir")), (std::vector<std::string>{s.job(), "nacl_n"}));
  // Two jobs ran: the command line's and Run's.
  int starts = 0;
  for (const std::string& l : job.pane)
    if (l.find("START Date:") != std::string::npos) ++starts;
  EXPECT_EQ(starts, 2);
  // The next start without arguments goes to the remembered folder; the window fills the screen (shorten 1).
  write_text(s.home(".vardex_dir"), s.console() + "\nnacl_n\n");
  vx::rt::set_current_folder(s.home());
  QSize size;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&size](int itype, const K::Win_Message& m) {
    if (itype == K::CommandRequested && m.value1 == M::Cmd_Normal) size = K::test::window_widget(0)->size();
  };
  const Window_Run back = run_window({}, {{K::CommandRequested, command(M::Cmd_Normal)},
                                          {K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(vx::rt::current_folder() + "/", s.console());
  EXPECT_EQ(size.width(), K::WInfoScreen(1));
  EXPECT_EQ(size.height(), K::WInfoScreen(2));
}

// The memory is written whole beside its file and put in its place: when that cannot be done (its work file
// cannot be made) the memory of the run before is kept byte for byte, and the program ends as always.
TEST(Vardexw_Folder_Memory, AMemoryThatCannotBeWrittenKeepsTheOldOne) {
  Scratch s("memorykept");
  write_text(s.home("vardex.dim"), "shorten = 1\n");
  const std::string before = s.console() + "\nnacl_n\n";
  write_text(s.home(".vardex_dir"), before);
  fs::create_directory(s.home(".vardex_dir.part"));
  const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(M::Cmd_Run)},
                                               {K::CommandRequested, command(M::Cmd_Exit)}});
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(lines_of(s.home(".vardex_dir")), (std::vector<std::string>{s.console(), "nacl_n"}));
}

}  // namespace
