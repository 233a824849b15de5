/*
 * Runs the engine's main program inside the test process, and at the end also as a spawned console
 * process, and compares exit code, screen lines and written files with fixed lists of lines. Each
 * test makes a Scratch_Folder first and then uses relative file names, so the runs don't meet each
 * other's files. The in-process runs leave their result in global state such as FE::Job_Code and
 * Run, which a test reads after the run and before the next one. Expected screens are built by
 * joining Screen_Banner with the lines that one case adds.
 */
#include "driver/Vardex_Engine.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

// POSIX leaves this declaration to the program; posix_spawn gets it so that the child inherits the
// environment.
extern char** environ;

namespace E = Vardex_Engine;
namespace FE = Vardex_Front_End;
using engine_test::file_lines;
using engine_test::fixed_instant;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;
using engine_test::write_file;

namespace {

// Eight lines, compared character for character: the last one is two blanks, not an empty line.
// The process test cuts the output at a literal 8, which has to follow any change of length here.
const std::vector<std::string> Screen_Banner = {
    " =>         **********************************************************",
    " =>         ** PROGRAM Vardex.2k (Version 5.90 - Dec2016)           **",
    " =>         **********************************************************",
    " =>                        M U L T I -- P A T T E R N",
    " =>             Rietveld, Profile Matching & Integrated Intensity",
    " =>                  Refinement of X-ray and/or Neutron Data",
    " =>                      (Multi_Pattern: Linux-version)",
    "  ",
};

// Ten lines, two of them with trailing blanks that count in the comparison. With the three stamp
// lines a fresh listing has 13, the number the process test expects.
const std::vector<std::string> File_Banner = {
    "",
    "",
    "        **********************************************************",
    "        ** PROGRAM Vardex.2k (Version 5.90 - Dec2016)           **",
    "        **********************************************************",
    "                       M U L T I -- P A T T E R N                 ",
    "            Rietveld, Profile Matching & Integrated Intensity     ",
    "                 Refinement of X-ray and/or Neutron Data",
    "",
    "",
};

// The first list is taken by value, so appending to it leaves the shared banner constants as they
// are.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The time stamp matches only in-process runs. The spawned program is compared with single entries
// of this list by index, so their order matters there too.
const std::vector<std::string> Job_Tail = {
    "  ",
    " => START Date:05/03/2024  Time => 14:03:07.250",
    " => Reading control file *.PCR ...",
    " =>  Error reading the PCR file:",
    " => Non FATAL End of file !,  logical unit:    1",
    " =>  Program interrupted",
};

}  // namespace

// Without a data argument the data name comes from the code, which is split once more at its last
// dot: "a.b.c" loses ".c" to give the code "a.b", which then gives data "a" and extension ".b". An
// extension is cut to six characters (".xrdml_long" to ".xrdml"), and empty arguments are passed
// over.
TEST(Engine_Main, CommandLineGivesCodeAndDataFile) {
  struct Case {
    std::vector<std::string> args;
    std::string code, data, ext;
    bool wait;
  };
  const std::vector<Case> cases = {
      {{"job"}, "job", "job", "", false},
      {{"job.pcr", "run12.xy"}, "job", "run12", ".xy", false},
      {{"a.b.c"}, "a.b", "a", ".b", false},
      {{"job", "data.v1.dat", "lprompt"}, "job", "data.v1", ".dat", true},
      {{"my folder/job.pcr", "d.xrdml_long"}, "my folder/job", "d", ".xrdml", false},
      {{"", "job", ""}, "job", "job", "", false},
      // A dot in a folder name starts no extension.
      {{"run.v2/job"}, "run.v2/job", "run.v2/job", "", false},
      {{"job", "scans.2024/r1"}, "job", "scans.2024/r1", "", false},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("cmd");
    Main_Result r = run_main_program(c.args);
    std::string shown = c.args[0];
    EXPECT_EQ(r.code, 1) << shown;
    EXPECT_EQ(FE::Job_Code.trimmed(), c.code) << shown;
    EXPECT_EQ(FE::Data_File_Name(1).trimmed(), c.data) << shown;
    EXPECT_EQ(FE::Data_File_Ext(1).trimmed(), c.ext) << shown;
    // Checked in each case, so a true left by the "lprompt" case would show up in the one after
    // it.
    EXPECT_EQ(E::Wait_At_End, c.wait) << shown;
    // No control file: the banner, then the open-error report.
    EXPECT_EQ(r.console, joined(Screen_Banner, {" => Error opening file: " + c.code + ".pcr Unit: 1"})) << shown;
  }
}

// The arguments pass through one joined line, so a blank inside "my job" must not split it into a
// code and a data file; the empty argument must not take the data file's place either.
TEST(Engine_Main, JoinedLineQuotesArgumentsWithBlanks) {
  Scratch_Folder folder("join");
  run_main_program({"my job", "", "x"});
  EXPECT_EQ(FE::Job_Code.trimmed(), "my job");
  EXPECT_EQ(FE::Data_File_Name(1).trimmed(), "x");
  // The joined line holds 256 characters.
  run_main_program({std::string(300, 'q')});
  EXPECT_EQ(FE::Job_Code.trimmed(), std::string(256, 'q'));
}

// The one-line control file makes the reader meet the end of the file, which stops the run with
// code 1. The listing and the summary are opened and stamped before that, so both exist with the
// same text.
TEST(Run_Job, StampsTheListingAndStopsAtTheReader) {
  Scratch_Folder folder("job");
  write_file("job.pcr", "COMM test\n");
  Main_Result r = run_main_program({"job"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.console, joined(Screen_Banner, Job_Tail));
  // The stamp text is 40 characters long and is expected at a width of 70.
  const std::vector<std::string> listing =
      joined(File_Banner, {vx::rt::fit("    Date: 05/03/2024  Time: 14:03:07.250", 70), "", " => PCR file code: job"});
  EXPECT_EQ(file_lines("job.out"), listing);
  EXPECT_EQ(file_lines("job.sum"), listing);
}

// A third argument names the log. The exact screen list proves that nothing follows the three file
// messages there, while the log starts with the banner again and takes the rest.
TEST(Engine_Main, LogFileTakesEveryLaterLine) {
  Scratch_Folder folder("log");
  write_file("job.pcr", "COMM test\n");
  Main_Result r = run_main_program({"job", "data", "out1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.console, joined(Screen_Banner, {" =>                        PCR file: job.pcr",
                                              " =>                        DAT file: data.dat",
                                              " =>     Vardex log-output in file: out1.log"}));
  EXPECT_EQ(file_lines("out1.log"), joined(Screen_Banner, Job_Tail));
}

// The first word is accepted in upper or lower case, and "multi_pattern" sets the second flag.
// Both flags are still readable after the refusal.
TEST(Engine_Main, SequentialWordsStartTheSequentialMode) {
  struct Case {
    std::vector<std::string> args;
    bool multi;
  };
  // Lines without the two numbers: the sequential mode refuses them before it opens anything.
  const std::vector<Case> cases = {{{"SEQ", "job"}, false}, {{"cyc", "job", "multi_pattern"}, true}};
  for (const Case& c : cases) {
    Scratch_Folder folder("seq");
    Main_Result r = run_main_program(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_EQ(Vardex_Run_Data::Run.Sequential_Flag, 1) << c.args[0];
    EXPECT_EQ(Vardex_Run_Data::Run.Multi_Pattern_Sequential, c.multi) << c.args[0];
    // No banner is expected: the refusal is the only line on the screen.
    EXPECT_EQ(r.console, (std::vector<std::string>{"  ==> Error in command line! cmd_line="}));
  }
}

namespace {

// Goes two levels up from the running test binary, so /b/tests/x leads to /b/engine/vardexc. The
// path is absolute and holds whatever the current folder is.
std::string vardexc_path() {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "engine" / "vardexc").string();
}

// Starts the console engine as its own process, input from a file, output into another; returns its exit status.
int run_vardexc(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
  std::string program = vardexc_path();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into the strings of all, so they are taken only after the last insertion,
  // which could move the strings, and all must outlive the spawn call.
  for (std::string& a : all) argv.push_back(a.data());
  // posix_spawn finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  // O_TRUNC matters because one test sends two runs to the same out.txt.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. There is no child to wait for then, and -1
  // can't be mistaken for an exit status, which lies in 0 to 255.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Vardexc, ProcessWithoutControlFile) {
  if (!std::filesystem::exists(vardexc_path())) GTEST_SKIP() << "vardexc not built";
  Scratch_Folder folder("proc");
  write_file("empty.txt", "");
  EXPECT_EQ(run_vardexc({"nosuch"}, "empty.txt", "out.txt"), 1);
  EXPECT_EQ(file_lines("out.txt"), joined(Screen_Banner, {" => Error opening file: nosuch.pcr Unit: 1"}));
  EXPECT_FALSE(std::filesystem::exists("nosuch.out"));

  // No code on the line and none typed at the prompt.
  EXPECT_EQ(run_vardexc({}, "empty.txt", "out.txt"), 1);
  // The prompt leaves its line open, so the message that follows the end of the input stands on
  // the same line.
  EXPECT_EQ(file_lines("out.txt"),
            joined(Screen_Banner, {"  ==> Give the code of the files (xx for xx.pcr):  =>   No input file has been provided!"}));
}

TEST(Vardexc, ProcessStoppedByAnEndOfFileLeavesItsFilesFlushed) {
  if (!std::filesystem::exists(vardexc_path())) GTEST_SKIP() << "vardexc not built";
  Scratch_Folder folder("proc2");
  write_file("empty.txt", "");
  write_file("job.pcr", "COMM test\n");
  EXPECT_EQ(run_vardexc({"job"}, "empty.txt", "out.txt"), 1);
  std::vector<std::string> out = file_lines("out.txt");
  ASSERT_EQ(out.size(), Screen_Banner.size() + Job_Tail.size());
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 8), Screen_Banner);
  // The child stamps the real time, so only the 15 fixed characters are compared.
  EXPECT_EQ(out[9].substr(0, 15), " => START Date:");
  EXPECT_EQ(out[10], Job_Tail[2]);
  EXPECT_EQ(out[11], Job_Tail[3]);
  // Every file is flushed before the stop: the listing holds its stamp and the code line.
  std::vector<std::string> listing = file_lines("job.out");
  ASSERT_EQ(listing.size(), 13u);
  EXPECT_EQ(listing[12], " => PCR file code: job");
  EXPECT_EQ(file_lines("job.sum"), listing);
}

// Typed text is not treated like an argument: "job.pcr" keeps its ending and the engine looks for
// job.pcr.pcr. "seq" leads to a second question, which meets the end of the input.
TEST(Engine_Main, CodeAskedAtThePrompt) {
  struct Case {
    std::string typed;
    std::vector<std::string> console;
  };
  const std::string prompt = "  ==> Give the code of the files (xx for xx.pcr): ";
  const std::vector<Case> cases = {
      {"", joined(Screen_Banner, {prompt + " =>   No input file has been provided!"})},
      {"job.pcr\n", joined(Screen_Banner, {prompt + " => Error opening file: job.pcr.pcr Unit: 1"})},
      {"seq\n", joined(Screen_Banner, {prompt + "  ==> Code of the starting *.pcr file (xx for xx.pcr):  =>   No input file has been provided!"})},
  };
  for (const Case& c : cases) {
    Scratch_Folder folder("prompt");
    write_file("input.txt", c.typed);
    vx::rt::OpenOptions o;
    o.status = "old";
    o.action = "read";
    // Unit 5 is connected to the typed text before the run and closed after it, so that the next
    // case can connect its own file.
    vx::rt::open(5, "input.txt", o);
    Main_Result r = run_main_program({});
    vx::rt::close(5);
    EXPECT_EQ(r.code, 1) << c.typed;
    EXPECT_EQ(r.console, c.console) << c.typed;
  }
}
