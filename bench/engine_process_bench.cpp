// Time and memory of vardexc as a whole process (start, reading the control and data files, set-up, the cycles to
// convergence, the listings, the profile file and the rewritten control file) on the NaCl example job and on the
// PbSO4-sized job of bench/data, each started afresh in a scratch folder on fresh copies of its files. Beside the
// CPU time of the process (user and system, as wait4 reports it: the machine is shared, so its wall time counts the
// waits for a processor) it reports its wall time, its peak resident size and, as the floor it is measured against,
// the CPU time of the refinement cycles of the same job alone in this process (read and set up outside the timed
// region).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run_data_test_access.hpp"
#include "paired_timing.hpp"
#include "engine_bench_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
namespace RC = Vardex_Refinement_Cycles;
using Clock = std::chrono::steady_clock;

constexpr int Rounds = 15;

// The scratch folder of this benchmark: the spawned programs run in its "process" folder, the refinements of this
// process in the folder itself. Removed at exit.
const fs::path& scratch() {
  static const fs::path dir = [] {
    const fs::path d = vx_bench::scratch_folder("engine_process_bench");
    fs::create_directories(d / "process");
    return d;
  }();
  return dir;
}

// The job's control and data files, fresh from bench/data: the run rewrites the control file with its results.
void copy_job(const std::string& code, const fs::path& into) {
  for (const char* ext : {".pcr", ".dat"}) {
    const fs::path to = into / (code + ext);
    fs::remove(to);
    fs::copy_file(fs::path(VX_BENCH_DATA_DIR) / (code + ext), to);
  }
  for (const char* ext : {".out", ".sum", ".prf", ".new"}) fs::remove(into / (code + ext));
}

struct Process_Run {
  bool ok = false;
  std::string failure;
  double seconds = 0;
  double cpu_seconds = 0;
  long peak_rss_kib = 0;
};

// One run of vardexc on the job in the process folder, standard input empty, its screen in screen.txt there.
Process_Run run_process(const std::string& code) {
  Process_Run r;
  const fs::path dir = scratch() / "process";
  copy_job(code, dir);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = VX_VARDEXC_PATH;
  std::vector<char*> argv{program.data(), const_cast<char*>(code.c_str()), nullptr};
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    r.failure = "vardexc could not be started: " + program;
    return r;
  }
  int status = 0;
  struct rusage usage {};
  const pid_t waited = ::wait4(pid, &status, 0, &usage);
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.peak_rss_kib = usage.ru_maxrss;
  const auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  r.cpu_seconds = tv(usage.ru_utime) + tv(usage.ru_stime);
  if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.failure = "vardexc " + code + " did not end normally (see screen.txt of " + dir.string() + ")";
    return r;
  }
  r.ok = true;
  return r;
}

// The cycle of the last convergence that a screen file reports, 0 when none.
int convergence_cycle(const fs::path& screen) {
  std::ifstream in(screen);
  const std::string tag = "Convergence reached at this CYCLE !!!!: CYCLE No.";
  int cycle = 0;
  for (std::string line; std::getline(in, line);)
    if (const size_t at = line.find(tag); at != std::string::npos) cycle = std::atoi(line.c_str() + at + tag.size());
  return cycle;
}

// Reads and sets up the job in this process, then takes the CPU time of its refinement cycles; a negative time when
// the engine refused or stopped it.
double refinement_alone(const std::string& code) {
  copy_job(code, scratch());
  if (!vx_bench::read_and_set_up(code, code).empty()) return -1;
  try {
    int interrupted = 0;
    const double t0 = vx_bench::clock_seconds(vx_bench::Clock::Thread_Cpu);
    RC::Refine_Cycles(interrupted, RD::Run.N_Refined);
    const double s = vx_bench::clock_seconds(vx_bench::Clock::Thread_Cpu) - t0;
    return interrupted == 0 ? s : -1;
  } catch (const vx::rt::Stop_Request&) {
    return -1;
  }
}

// Fastest of alternating rounds of the whole process and of the refinement alone.
void BM_Vardexc_Process(benchmark::State& state, const std::string& code) {
  double best = 1e30, best_wall = 1e30, floor = 1e30;
  long rss = 0;
  for (auto _ : state) {
    const Process_Run r = run_process(code);
    if (!r.ok) {
      state.SkipWithError(r.failure.c_str());
      return;
    }
  }
  for (int round = 0; round < Rounds; ++round) {
    const Process_Run r = run_process(code);
    if (!r.ok) {
      state.SkipWithError(r.failure.c_str());
      return;
    }
    best = std::min(best, r.cpu_seconds);
    best_wall = std::min(best_wall, r.seconds);
    rss = std::max(rss, r.peak_rss_kib);
    const double s = refinement_alone(code);
    if (s < 0) {
      state.SkipWithError(("the refinement of " + code + " alone stopped (see screen.txt of the scratch folder)").c_str());
      return;
    }
    floor = std::min(floor, s);
  }
  vx::rt::close(7);
  vx::rt::close(8);
  state.counters["ours_ms"] = best * 1e3;
  state.counters["wall_ms"] = best_wall * 1e3;
  state.counters["peer_ms"] = floor * 1e3;
  state.counters["ratio"] = best / floor;
  state.counters["peak_rss_mib"] = static_cast<double>(rss) / 1024.0;
  state.counters["cycles"] = convergence_cycle(scratch() / "process" / "screen.txt");
}
BENCHMARK_CAPTURE(BM_Vardexc_Process, nacl_n, std::string("nacl_n"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Vardexc_Process, pbso4_bench, std::string("pbso4_bench"))
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
