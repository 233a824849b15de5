// A job interrupted by SIGINT or SIGTERM while it refines: the run ends through its normal stop, every file flushed
// and closed, and the files a run writes only at its end (the summary, the profile files) stay those of the run
// before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace fs = std::filesystem;
namespace E = Vardex_Engine;
namespace FE = Vardex_Front_End;

constexpr const char* Code = "nacl_n_two_patterns";

std::string bytes_of(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Child_End {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that killed it
};

// The engine as a copy of this process, in the current folder, its screen into screen.txt: when the job's second
// cycle polls for an interruption, another thread sends the signal to the process, as a terminal or a batch system
// would, and waits until it is delivered.
Child_End run_interrupted_job(int signal) {
  vx::rt::flush_all();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(120);
    // A program started in the background by a shell without job control (a batch `make test &`) inherits SIGINT
    // ignored, and the engine rightly keeps an ignored signal ignored: the job is given the disposition a terminal
    // gives it, so that what is tested is the engine's handler.
    ::signal(signal, SIG_DFL);
    Vardex_Test_Access::values<E::Engine_Store>().Wait_At_End = false;
    Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
    Vardex_Run_Data::Test_Writes::Run.Multi_Pattern_Sequential = false;
    FE::Init_Engine_Error();
    Vardex_Test_Access::values<FE::Front_End_Store>().Interruption_Poll_Observer = [signal] {
      if (Vardex_Refinement_Cycles::Cycle_Counter == 2) std::thread([signal] { ::kill(::getpid(), signal); }).join();
    };
    std::string program = "vardexc", code = Code;
    char* argv[] = {program.data(), code.data(), nullptr};
    ::_exit(vx::rt::run_main(2, argv, E::Engine_Main));
  }
  Child_End end;
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid) return end;
  end.exited = WIFEXITED(st);
  end.status = end.exited ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? WTERMSIG(st) : -1);
  return end;
}

// The files of an earlier run are all there; the interrupted run leaves its summary and profile files as they were
// (and its control file, which only the end rewrites), its listing ending with a whole line after the second cycle,
// one screen line saying so, no work file, and exit status 130.
TEST(Interruption, SignalAtTheSecondCycleKeepsTheFilesOfTheRunBefore) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(::strsignal(signal));
    engine_test::Scratch_Folder folder("interruption");
    const std::string pcr = bytes_of(engine_test::Data_Dir + Code + ".pcr");
    engine_test::write_file(std::string(Code) + ".pcr", pcr);
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    const std::vector<std::pair<std::string, std::string>> earlier = {
        {std::string(Code) + ".sum", "The summary of the run before\n   its last line\n"},
        {std::string(Code) + "_1.prf", "The profile of pattern 1 of the run before\n"},
        {std::string(Code) + "_2.prf", "The profile of pattern 2 of the run before\n"},
    };
    for (const auto& [name, text] : earlier) engine_test::write_file(name, text);

    const Child_End end = run_interrupted_job(signal);
    EXPECT_TRUE(end.exited) << "killed by signal " << end.status;
    EXPECT_EQ(end.status, 130);
    for (const auto& [name, text] : earlier) EXPECT_EQ(bytes_of(name), text) << name;
    EXPECT_EQ(bytes_of(std::string(Code) + ".pcr"), pcr);
    const std::string out = bytes_of(std::string(Code) + ".out");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_NE(out.find(" => CYCLE No.:    2\n"), std::string::npos);
    EXPECT_EQ(out.find(" => CYCLE No.:    3\n"), std::string::npos);
    const std::vector<std::string> screen = engine_test::file_lines("screen.txt");
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), " => Run interrupted");
    EXPECT_FALSE(fs::exists(std::string(Code) + ".sum.tmp"));
  }
}

}  // namespace
