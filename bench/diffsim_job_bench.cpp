// Opening a 2,000-atom simulator job and showing it in the main dialog, offscreen; absolute (at most 1 s).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Diffsim_Calculation.hpp"
#include "Diffsim_Job_Dialog.hpp"
#include "core/Diffsim_Job.hpp"
#include "Diffsim_Window.hpp"
#include "kit/kit.hpp"

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;

constexpr int Atoms = 2000;
// The session of the runs, owned here as the window owns it.
DC::Simulation sim;

// The job: general positions of P 1 in a 40 A cell, fixed by a linear congruential stream.
void write_job(const std::string& name) {
  std::ofstream f(name);
  f << "Title  Two thousand atoms\nCell    40.0 40.0 40.0 90 90 90\nSpgr  P 1\nLambda  1.54\nPattern 5 0.05 60\n";
  unsigned long long s = 2000;
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  };
  const char* types[] = {"C", "N", "O", "S"};
  char line[128];
  for (int i = 1; i <= Atoms; ++i) {
    const char* t = types[i % 4];
    std::snprintf(line, sizeof line, "Atom   %s%-5d %2s  %.4f %.4f %.4f 1.0 1.0\n", t, i, t, next(), next(), next());
    f << line;
  }
}

void BM_Open_And_Show_Job(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("DISPLAY");
  const fs::path dir = fs::temp_directory_path() / ("vx_diffsim_job_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  write_job("big.qvl");
  Diffsim_Window::open_main_window(sim);
  for (auto _ : state) {
    sim.names.job_file = "big.qvl";
    sim.names.job_name = "big";
    Diffsim_Job::read_pattern_job(sim);
    Diffsim_Window::show_job_in_dialog(sim);
    if (sim.program_state != 0 || sim.job_atoms.Atom_Count != Atoms) state.SkipWithError("the job did not read");
  }
  vx::kit::WindowClose();
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_Open_And_Show_Job)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
