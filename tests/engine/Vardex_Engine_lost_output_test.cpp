// Whole NaCl jobs whose listing, summary, profile file, log or screen cannot be written (sent to /dev/full,
// which fails every write with "No space left on device" as a full disk does): the run says which file and
// ends with exit status 1, the control file is still written when its own write succeeds, and a staged file of the
// run before is kept whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace FE = Vardex_Front_End;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;

constexpr const char* Full_Device = "/dev/full";

void copy_job() {
  engine_test::write_file("nacl_n.pcr", engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr"));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
}

int count_of(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

bool rewritten_control_file() {
  return engine_test::read_text("nacl_n.pcr").find("! Current global Chi2 (Bragg contrib.) =") != std::string::npos &&
         !fs::exists("nacl_n.new");
}

TEST(Lost_Output, AFileThatCannotBeWrittenEndsTheRunWithStatusOne) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  struct Case {
    std::vector<std::string> args;
    const char* lost;      // the name that leads to the full device
    const char* message;   // the one screen line that names it
    const char* complete;  // an output file that is still written in full
  } cases[] = {
      {{"nacl_n"}, "nacl_n.out", " => Error writing file 'nacl_n.out' (unit 7): No space left on device", "nacl_n.sum"},
      // The summary is written under its work name until the job closes.
      {{"nacl_n"}, "nacl_n.sum.tmp", " => Error writing file 'nacl_n.sum.tmp' (unit 8): No space left on device",
       "nacl_n.out"},
      {{"nacl_n"}, "nacl_n.prf.tmp", " => Error writing file 'nacl_n.prf.tmp' (unit 17): No space left on device",
       "nacl_n.out"},
      // The log takes the screen lines: its loss is told on standard output.
      {{"nacl_n", "nacl_n", "screen"}, "screen.log", " => Error writing file 'screen.log' (unit 34): No space left on device",
       "nacl_n.out"},
  };
  for (const Case& c : cases) {
    engine_test::Scratch_Folder folder("lost_output");
    copy_job();
    fs::create_symlink(Full_Device, c.lost);
    const Main_Result r = run_main_program(c.args);
    EXPECT_EQ(r.code, 1) << c.lost;
    EXPECT_EQ(count_of(r.console, c.message), 1) << c.lost;
    EXPECT_TRUE(rewritten_control_file()) << c.lost;
    const std::vector<std::string> complete = file_lines(c.complete);
    ASSERT_FALSE(complete.empty()) << c.lost;
    EXPECT_EQ(complete.back().substr(0, 21), " => Run finished at: ") << c.lost;
  }
  Vardex_Test_Access::values<FE::Front_End_Store>().Output_Lost = false;
}

// The summary and the profile file are written under work names: one that a full disk cuts short leaves the file of
// the run before whole, and no work file behind.
TEST(Lost_Output, TheFileOfTheRunBeforeStaysWholeWhenItsSuccessorIsCutShort) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  for (const std::string target : {"nacl_n.prf", "nacl_n.sum"}) {
    engine_test::Scratch_Folder folder("lost_output_kept");
    copy_job();
    const std::string before = "the file of the run before\n";
    engine_test::write_file(target, before);
    fs::create_symlink(Full_Device, target + ".tmp");
    const Main_Result r = run_main_program({"nacl_n"});
    EXPECT_EQ(r.code, 1) << target;
    EXPECT_EQ(engine_test::read_text(target), before) << target;
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp"))) << target;
    EXPECT_TRUE(rewritten_control_file()) << target;
  }
  Vardex_Test_Access::values<FE::Front_End_Store>().Output_Lost = false;
}

// The console engine as its own process, standard output sent to the full device: it neither loops nor
// crashes, says on standard error that the screen was lost, and ends with status 1 after writing its files.
TEST(Lost_Output, ScreenOnAFullDeviceIsToldOnStandardError) {
  if (!fs::exists(Full_Device)) GTEST_SKIP() << "no " << Full_Device;
  const std::string program =
      (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "engine" / "vardexc").string();
  if (!fs::exists(program)) GTEST_SKIP() << "vardexc not built";
  engine_test::Scratch_Folder folder("lost_screen");
  copy_job();
  engine_test::write_file("empty.txt", "");
  std::vector<std::string> all = {program, "nacl_n"};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "empty.txt", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, Full_Device, O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(rc, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(file_lines("err.txt"),
            (std::vector<std::string>{" => Error writing standard output (unit 6): No space left on device"}));
  EXPECT_TRUE(rewritten_control_file());
  const std::vector<std::string> out = file_lines("nacl_n.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().substr(0, 21), " => Run finished at: ");
}

}  // namespace
