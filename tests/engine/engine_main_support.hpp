// Helpers of the engine tests that run the main program in the test's own process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/Vardex_Engine.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/clock.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace engine_test {

namespace E = Vardex_Engine;
namespace FE = Vardex_Front_End;

inline vx::rt::Date_Time fixed_instant() {
  vx::rt::Date_Time t;
  t.year = 2024;
  t.month = 3;
  t.day = 5;
  t.hour = 14;
  t.minute = 3;
  t.second = 7;
  t.millisecond = 250;
  return t;
}

// Each job of a test runs as in a new process: the pattern suffix of an earlier multi-pattern job, and the fallback
// name of the reflection file that an earlier job read (which names the reflection file a later job writes when it
// reads none), last a process's life, as the sequential runs rely on.
inline void start_job_files_as_in_a_new_process() {
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  Vardex_Test_Access::values<FE::Front_End_Store>().Reflection_Fallback = 0;
}

struct Main_Result {
  int code = -1;
  std::vector<std::string> console;
};

// Runs the main program in this process with the given arguments, its standard output sent to a file.
inline Main_Result run_main_program(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"vardexc"};
  argv.insert(argv.end(), args.begin(), args.end());
  vx::rt::set_command_arguments(argv);
  Vardex_Test_Access::values<E::Engine_Store>().Wait_At_End = false;
  Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
  Vardex_Run_Data::Test_Writes::Run.Multi_Pattern_Sequential = false;
  FE::Init_Engine_Error();
  start_job_files_as_in_a_new_process();
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = fixed_instant;
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(6, "console.txt", o);
  Main_Result r;
  try {
    E::Engine_Main();
  } catch (const vx::rt::Stop_Request& s) {
    r.code = s.code();
  }
  for (int unit : {1, 7, 8, 34}) vx::rt::close(unit);
  vx::rt::close(6);
  FE::Set_Screen_Unit(6);
  Vardex_Test_Access::values<FE::Front_End_Store>().Clock_Source = nullptr;
  r.console = file_lines("console.txt");
  return r;
}

struct Child_Result {
  bool ended = false;  // the run ended by itself
  int code = -1;       // its exit status, when it did
  std::string why;     // else what it was stopped for
};

// The resident memory of a process in bytes, 0 when it cannot be read.
inline long long resident_bytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs the main program (main_routine, the engine's by default; the console program's is E::Console_Main) in a copy
// of this process, in the current folder, its screen into screen_file and its console input empty. A run that does not end is killed, so that a hang fails its test rather than hold the machine:
// after timeout_seconds (generous: a sanitised job takes seconds), or once it holds more than memory_limit bytes (a
// run reading without end grows by the second). The engine takes SIGTERM as a request for its next poll, so the
// copy is killed with SIGKILL.
inline Child_Result run_main_program_in_child(const std::vector<std::string>& args, const std::string& screen_file,
                                              int timeout_seconds = 300, long long memory_limit = 2LL << 30,
                                              void (*main_routine)() = E::Engine_Main) {
  vx::rt::flush_all();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(screen_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(in, 0) < 0) ::_exit(120);
    Vardex_Test_Access::values<E::Engine_Store>().Wait_At_End = false;
    Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
    Vardex_Run_Data::Test_Writes::Run.Multi_Pattern_Sequential = false;
    FE::Init_Engine_Error();
    start_job_files_as_in_a_new_process();
    std::vector<std::string> all = {"vardexc"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::_exit(vx::rt::run_main(static_cast<int>(all.size()), argv.data(), main_routine));
  }
  Child_Result r;
  if (pid < 0) {
    r.why = "no copy of the process";
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      r.why = "lost the copy of the process";
      return r;
    }
    if (std::chrono::steady_clock::now() > deadline) r.why = "still running after " + std::to_string(timeout_seconds) + " s";
    else if (resident_bytes(pid) > memory_limit) r.why = "holding more than " + std::to_string(memory_limit >> 20) + " MiB";
    if (!r.why.empty()) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.ended = WIFEXITED(status);
  if (r.ended)
    r.code = WEXITSTATUS(status);
  else
    r.why = "ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return r;
}

}  // namespace engine_test
