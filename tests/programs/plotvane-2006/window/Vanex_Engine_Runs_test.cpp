// Running the console engine and the pair-distribution program from the window: the command lines recorded, the
// data-file decision, the profile read back (checked against a reading of its own) and the refusals.
#include "window/vanex_engine_runs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "kit/kit_test.hpp"
#include "rt/text.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_window_test;
namespace D = vanex_dialogs;
namespace P = vanex_profile_store;
namespace T = vx::kit::test;
namespace I = vanex_initialize;
namespace fs = std::filesystem;

// Ends with a slash because file names are appended to it as they stand.
const std::string Examples = std::string(VX_SOURCE_DIR) + "/examples/";
const std::string Prf_Fixture = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf";

// Turns literals into the type of the recorded arguments, so that EXPECT_EQ compares word by word.
// A name with a blank then counts as one element, not two.
std::vector<std::string> args(std::initializer_list<const char*> a) { return {a.begin(), a.end()}; }

// Each test queues the answers of the file dialogs, switches command recording on, calls the run
// and then checks the recorded command, the error code, the store and the last message box. Store,
// preferences and start configuration outlive a test, so SetUp puts back what these tests depend
// on.
class EngineRuns : public ::testing::Test {
 protected:
  Scratch s;
  // Taken before a run can change the working folder to that of the control file. TearDown goes
  // back there before the scratch member is destroyed, so the process is not left standing in a
  // test's folder.
  std::string home = fs::current_path().string();
  void SetUp() override {
    open_main_window();
    P::Clear_All_Profiles();
    auto& e = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>();
    e.engine_program = "vardexc";
    e.console_prefix = "";
    e.vardex_path = "";
    // The name Run_Pdf_Calculation starts, joined to vardex_path when that is set.
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Viduv_Programs(12) = "Quorpel";
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Data_File = "";
    // The engine is found through the search path, as a user's settings name it.
    static const bool path_set = [] {
      // The engine's folder goes in front of the old search path, so it is found before any other
      // program of that name. The static initialiser runs once per process; otherwise the path
      // would grow with each test.
      const std::string dir = fs::path(VX_VARDEXC_PATH).parent_path().string();
      ::setenv("PATH", (dir + ":" + std::getenv("PATH")).c_str(), 1);
      return true;
    }();
    (void)path_set;
  }
  void TearDown() override { fs::current_path(home); }
  // Must come before the run that opens the dialog. The 1 stands for a file accepted; a cancelled
  // dialog is queued with 0 and no file.
  void choose(const std::string& file) { T::answer({T::Answer_Kind::File, 1, {file}}); }
  void copy_example(const std::string& from, const std::string& to) {
    fs::copy_file(Examples + from, s.path(to), fs::copy_options::overwrite_existing);
  }
  // Printed when a run that should succeed does not, since the reason is shown in a message box
  // and not in the error code.
  std::vector<std::string> box_texts() {
    std::vector<std::string> t;
    for (const T::Box_Record& b : T::boxes()) t.push_back(b.text);
    return t;
  }
};

// The observed and calculated columns of the point block, read apart from the program's reader: the count is the
// second word of the fourth line, and the first n numbers after the header are the observed, the next n the
// calculated counts.
std::vector<std::vector<double>> point_columns(const std::string& prf) {
  std::ifstream in(prf);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Five header lines and at least one line of numbers are needed. A shorter file, like a bad
  // count or too few numbers, gives an empty result, which the caller's check for two columns
  // turns into a failure.
  if (lines.size() < 6) return {};
  std::istringstream count_line(lines[3]);
  std::string first;
  long n = 0;
  if (!(count_line >> first >> n) || n <= 0) return {};
  std::vector<double> v;
  // Numbers are taken across line ends until 2n are held, whatever the number per line. With n = 3
  // the first six words are read: 0 to 2 are observed, 3 to 5 calculated, and whatever follows in
  // the file is ignored.
  for (size_t l = 5; l < lines.size() && static_cast<long>(v.size()) < 2 * n; ++l) {
    std::istringstream w(lines[l]);
    for (std::string word; static_cast<long>(v.size()) < 2 * n && w >> word;) v.push_back(std::stod(word));
  }
  if (static_cast<long>(v.size()) < 2 * n) return {};
  return {std::vector<double>(v.begin(), v.begin() + n), std::vector<double>(v.begin() + n, v.end())};
}

TEST_F(EngineRuns, TheEngineRunsOnNaclNWithoutADataArgumentAndItsProfileIsLoaded) {
  copy_example("nacl_n.pcr", "nacl_n.pcr");
  copy_example("nacl_n.dat", "nacl_n.dat");
  choose(s.path("nacl_n.pcr"));
  // The second flag lets the recorded command really run; with false it is only noted, and no
  // profile appears.
  T::record_commands(true, true);
  // Starts at a value none of the tests expects back, so a 0 afterwards shows that the run has set
  // it.
  int ierr = 7;
  D::Run_Engine_Job(ierr);
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].program, "vardexc");
  EXPECT_EQ(T::commands()[0].args, args({"nacl_n", "lprompt"}));
  EXPECT_EQ(T::commands()[0].flags, K::ProcBlocked);
  ASSERT_EQ(ierr, 0) << ::testing::PrintToString(box_texts());
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "nacl_n.prf");
  EXPECT_EQ(I::State().Current_Control_File.trimmed(), "nacl_n.pcr");
  // The run moves to the folder of the control file, which is why the bare code is enough as an
  // argument.
  EXPECT_EQ(fs::current_path(), fs::path(s.dir));

  const auto cols = point_columns(s.path("nacl_n.prf"));
  const P::Diffraction_Pattern& pat = P::Pattern(1);
  ASSERT_EQ(cols.size(), 2u);
  ASSERT_EQ(static_cast<int>(cols[0].size()), pat.npts);
  ASSERT_TRUE(pat.ycalc_allocated);
  for (int i = 1; i <= pat.npts; ++i) {
    // The columns count from 0, the pattern from 1.
    const double obs = cols[0][i - 1], calc = cols[1][i - 1];
    // The tolerance grows with the count: 0.0001 at zero, about 0.1 at 1000.
    ASSERT_NEAR(pat.y(i), obs, 1e-4 * (1.0 + std::abs(obs))) << i;
    ASSERT_NEAR(pat.ycalc(i), calc, 1e-4 * (1.0 + std::abs(calc))) << i;
    // The difference is held to a fixed 0.002, so at large counts the two columns may not drift
    // apart even where each passes its own looser check.
    ASSERT_NEAR(pat.y(i) - pat.ycalc(i), obs - calc, 2e-3) << i;
  }
}

TEST_F(EngineRuns, ACodeWithABlankIsOneArgumentAndItsProfileIsRead) {
  copy_example("nacl_n.pcr", "nacl n.pcr");
  copy_example("nacl_n.dat", "nacl_n.dat");
  choose(s.path("nacl n.pcr"));
  T::record_commands(true, true);
  int ierr = 7;
  D::Run_Engine_Job(ierr);
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].args, args({"nacl n", "lprompt"}));
  ASSERT_EQ(ierr, 0) << ::testing::PrintToString(box_texts());
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "nacl n.prf");
}

// The data-file decision from the control file's first lines and the files beside it, recorded without a run.
TEST_F(EngineRuns, TheDataArgumentFollowsNpattTheJobAndTheFilesBesideIt) {
  struct Case {
    const char* what;
    std::string pcr;
    std::vector<const char*> beside;
    const char* dialog;  // the data-file dialog's answer: nullptr not expected, "" cancelled
    std::vector<std::string> expected;  // the arguments; empty: nothing started
    const char* data_file;              // Current_Data_File afterwards (relative to the scratch folder)
  };
  // Four lines, so that the line a case appends is the fifth and its first word is the job number.
  const std::string head = "title\n!Nph Dum\n   1   0\n!Job Npr Nba\n";
  // Puts the NPATT of the last case at the end of a very long first line, where it must not count
  // as the keyword: the data argument is still expected.
  const std::string long_line(300000, 'x');
  // A data file with the code's own name is passed as the bare code, and .dat wins over .int when
  // both exist. One chosen in the dialog keeps its extension, as in "other.xy". Jobs -3, -2, 2 and
  // 3 and an early NPATT get no data argument.
  const std::vector<Case> cases = {
      {"NPATT in line 4", "a\nb\nc\nNPATT 1 1\n", {"code.dat"}, nullptr, {"code", "lprompt"}, ""},
      {"NPATT in line 5 is too late", "a\nb\nc\nd\nNPATT 1 1\n", {"code.dat"}, nullptr,
       {"code", "code", "lprompt"}, "code.dat"},
      {"Job -3", head + "  -3   7   0\n", {"code.dat"}, nullptr, {"code", "lprompt"}, ""},
      {"Job -2", head + "  -2   7   0\n", {"code.dat"}, nullptr, {"code", "lprompt"}, ""},
      {"Job 2", head + "   2   7   0\n", {"code.dat"}, nullptr, {"code", "lprompt"}, ""},
      {"Job 3", head + "   3   7   0\n", {"code.dat"}, nullptr, {"code", "lprompt"}, ""},
      {"Job 0 with dat", head + "   0   7   0\n", {"code.dat", "code.int"}, nullptr, {"code", "code", "lprompt"},
       "code.dat"},
      {"Job 1 with int only", head + "   1   7   0\n", {"code.int"}, nullptr, {"code", "code", "lprompt"},
       "code.int"},
      {"Job -1 asks for the data", head + "  -1   7   0\n", {"other.xy"}, "other.xy",
       {"code", "other.xy", "lprompt"}, "other.xy"},
      {"data dialog cancelled", head + "   0   7   0\n", {}, "", {}, ""},
      {"Job line of words", head + "  two  7   0\n", {"code.dat"}, nullptr, {"code", "code", "lprompt"}, "code.dat"},
      {"empty file", "", {"code.int"}, nullptr, {"code", "code", "lprompt"}, "code.int"},
      {"binary with a long line", std::string("\0\x01\xff", 3) + long_line + "NPATT\n", {"code.dat"}, nullptr,
       {"code", "code", "lprompt"}, "code.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, as the files beside the control file decide the outcome and
    // those of the case before would change it.
    Scratch here;
    std::ofstream(here.path("code.pcr"), std::ios::binary) << c.pcr;
    for (const char* f : c.beside) here.put(f, "1\n");
    // Comes before the answers are queued and recording is switched on, so that each case starts
    // from nothing and can expect exactly one command.
    T::reset();
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Data_File = "";
    choose(here.path("code.pcr"));
    // Queued after the control file because the dialogs open in that order. A null entry queues
    // nothing, an empty one queues a cancelled dialog.
    if (c.dialog && *c.dialog) T::answer({T::Answer_Kind::File, 1, {here.path(c.dialog)}});
    if (c.dialog && !*c.dialog) T::answer({T::Answer_Kind::File, 0, {}});
    T::record_commands(true, false);
    int ierr = 7;
    D::Run_Engine_Job(ierr);
    // Nothing started is no failed run: the profiles stay as they were.
    EXPECT_EQ(ierr, c.expected.empty() ? 1 : -1);
    EXPECT_EQ(P::Store().nperfiles, 0);
    // The data-file dialog is shown only when the decision needs it.
    EXPECT_EQ(T::last_file_dialog().filters.front().find("PCR") == std::string::npos, c.dialog != nullptr);
    if (c.expected.empty()) {
      EXPECT_TRUE(T::commands().empty());
    } else {
      ASSERT_EQ(T::commands().size(), 1u);
      EXPECT_EQ(T::commands()[0].program, "vardexc");
      EXPECT_EQ(T::commands()[0].args, c.expected);
      // Nothing ran, so there is no profile to read.
      EXPECT_EQ(T::last_box().text, "PRF File not found");
    }
    // The state keeps the full path of the data file even where the command line gets only the
    // code.
    EXPECT_EQ(I::State().Current_Data_File.trimmed(), *c.data_file ? here.path(c.data_file) : "");
    // Leaves the case's folder before it goes out of scope at the end of this pass.
    fs::current_path(home);
  }
}

TEST_F(EngineRuns, ANewFileIsCopiedOverThePcrAndAPcrCopiesNothing) {
  // Both texts start with NPATT, so no data file is asked for; the second word tells which of them
  // ends up in code.pcr.
  s.put("code.new", "NPATT new\n");
  s.put("code.pcr", "NPATT old\n");
  choose(s.path("code.pcr"));
  T::record_commands(true, false);
  int ierr = 0;
  D::Run_Engine_Job(ierr);
  EXPECT_EQ(s.read("code.pcr"), "NPATT old\n");
  choose(s.path("code.new"));
  D::Run_Engine_Job(ierr);
  EXPECT_EQ(s.read("code.pcr"), "NPATT new\n");
  ASSERT_EQ(T::commands().size(), 2u);
  EXPECT_EQ(T::commands()[1].args, args({"code", "lprompt"}));
  // After a ".new" choice the state names the .pcr copy, not the file that was chosen.
  EXPECT_EQ(I::State().Current_Control_File.trimmed(), "code.pcr");
  // The ".new" test looks at the file's own extension, never at a folder's.
  fs::create_directory(s.path("run.new"));
  s.put("run.new/job.pcr", "NPATT\n");
  choose(s.path("run.new/job.pcr"));
  D::Run_Engine_Job(ierr);
  ASSERT_EQ(T::commands().size(), 3u);
  EXPECT_EQ(T::commands()[2].args, args({"job", "lprompt"}));
  EXPECT_EQ(s.read("run.new/job.pcr"), "NPATT\n");
  // This is the file a search for ".new" in the whole path would have produced from
  // "run.new/job.pcr".
  EXPECT_FALSE(fs::exists(s.path("run.pcr")));
}

TEST_F(EngineRuns, TheGuiBuildAndAConsolePrefixShapeTheLine) {
  // For vardexw the console prefix is dropped and no "lprompt" is added.
  EXPECT_EQ(D::Engine_Command("vardexw", "xterm -e", "code", "").program, "vardexw");
  EXPECT_EQ(D::Engine_Command("vardexw", "xterm -e", "code", "").args, args({"code"}));
  EXPECT_EQ(D::Engine_Command("vardexw", "", "my code", "my data.dat").args, args({"my code", "my data.dat"}));
  // The prefix is split at its blanks: its first word becomes the program, and the rest goes ahead
  // of the engine's name and arguments.
  const D::Program_Line c = D::Engine_Command("vardexc", "xterm -e", "code", "code");
  EXPECT_EQ(c.program, "xterm");
  EXPECT_EQ(c.args, args({"-e", "vardexc", "code", "code", "lprompt"}));
  const D::Program_Line q = D::Pdf_Command("xterm -e", "/opt/my suite", '/', "Quorpel", "a b.qvl");
  EXPECT_EQ(q.program, "xterm");
  EXPECT_EQ(q.args, args({"-e", "/opt/my suite/Quorpel", "a b.qvl", "calcp"}));
  // With an empty folder the name stands alone, without a separator in front.
  EXPECT_EQ(D::Pdf_Command("", "", '/', "Quorpel", "x.qvl").program, "Quorpel");
}

// The engine's two-pattern job writes code_1.prf and code_2.prf; a code.prf an earlier run left beside them is not
// taken for this run's result.
TEST_F(EngineRuns, AJobWritingOnlyTheFirstPatternFileIsRead) {
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/engine/nacl_n_two_patterns.pcr", s.path("two.pcr"));
  copy_example("nacl_n.dat", "nacl_n.dat");
  // The stale file bears the plain name the run would otherwise look for, so loading two_1.prf
  // shows that it was passed over.
  fs::copy_file(Prf_Fixture, s.path("two.prf"));
  choose(s.path("two.pcr"));
  T::record_commands(true, true);
  int ierr = 7;
  D::Run_Engine_Job(ierr);
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].args, args({"two", "lprompt"}));
  ASSERT_TRUE(fs::exists(s.path("two_2.prf")));
  ASSERT_EQ(ierr, 0) << ::testing::PrintToString(box_texts());
  ASSERT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "two_1.prf");
  EXPECT_GT(P::Pattern(1).npts, 0);
}

TEST_F(EngineRuns, AMissingEngineOrAnOldProfileLoadsNothing) {
  copy_example("nacl_n.dat", "nacl_n.dat");
  fs::copy_file(Prf_Fixture, s.path("broken.prf"));
  s.put("broken.pcr", "NPATT 1 1\nthis is not a control file\n");
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().engine_program = "no_such_engine_here";
  choose(s.path("broken.pcr"));
  int ierr = 7;
  D::Run_Engine_Job(ierr);
  // 1 means that no engine was started, while -1 below means that it was started but left no
  // profile of its own. In both cases the old broken.prf is in place and must stay unloaded.
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(T::last_box().text, "Unable to start no_such_engine_here");
  // The engine fails on the broken file: the profile of an earlier run is not shown as this one's.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().engine_program = "vardexc";
  choose(s.path("broken.pcr"));
  D::Run_Engine_Job(ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(T::last_box().text, "PRF File not updated by the run");
  // A chosen file that cannot be read starts nothing.
  T::reset();
  T::record_commands(true, false);
  choose(s.path("absent.pcr"));
  D::Run_Engine_Job(ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(T::commands().empty());
  EXPECT_EQ(T::last_box().text, "Unable to read the control file " + s.path("absent.pcr"));
}

TEST_F(EngineRuns, ThePairDistributionRunPassesTheBareNameAndReadsItsProfile) {
  Scratch suite;
  // A shell script stands in for the program. It writes the fixture under the stem of its first
  // argument into the working folder, and only if the second is "calcp"; a wrong command line
  // therefore leaves no profile.
  const std::string quorpel = suite.put("Quorpel", "#!/bin/sh\n[ \"$2\" = calcp ] && cp '" + Prf_Fixture +
                                                       "' \"$(basename \"$1\" .qvl)\".prf\n");
  fs::permissions(quorpel, fs::perms::owner_all, fs::perm_options::add);
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().vardex_path = suite.dir;
  s.put("nacl.qvl", "title\n");
  // Set by the test itself, since the script writes to the working folder.
  fs::current_path(s.dir);
  T::record_commands(true, true);
  vx::rt::Text<1024> file = s.path("nacl.qvl");
  int ierr = 7;
  D::Run_Pdf_Calculation(file, ierr);
  // The caller's text is changed in place: the folder is cut off and the bare name stays.
  EXPECT_EQ(file.trimmed(), "nacl.qvl");
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].program, suite.path("Quorpel"));
  EXPECT_EQ(T::commands()[0].args, args({"nacl.qvl", "calcp"}));
  ASSERT_EQ(ierr, 0) << ::testing::PrintToString(box_texts());
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "nacl.prf");
  EXPECT_EQ(P::Store().xspace.trimmed(), "2theta");

  // A name without extension is the stem of its profile file.
  s.put("bare", "title\n");
  file = "bare";
  D::Run_Pdf_Calculation(file, ierr);
  ASSERT_EQ(ierr, 0) << ::testing::PrintToString(box_texts());
  EXPECT_EQ(T::commands().back().args, args({"bare", "calcp"}));
  // The second run adds its profile behind the first instead of replacing it.
  EXPECT_EQ(P::Info(2).file_name.trimmed(), "bare.prf");

  fs::remove(quorpel);
  file = "nacl.qvl";
  D::Run_Pdf_Calculation(file, ierr);
  // Unlike Run_Engine_Job, which gives 1 here, this run reports a program it cannot start as -1.
  // The two profiles already loaded stay.
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(P::Store().nperfiles, 2);
  EXPECT_EQ(T::last_box().text, "Unable to start " + suite.path("Quorpel"));
}

}  // namespace
