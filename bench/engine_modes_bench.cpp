// Speed of the profile part of one refinement cycle in each calculation mode: the point loop of the cycle
// (every reflection prepared, every point's profile, derivatives and share of the normal equations) with the
// general pair (mode 0), the pair of modes 1 and 5 and the pair of modes 10 and above, on the PbSO4-sized job
// (bench/data/pbso4_bench.pcr: X-rays, two wavelengths, TCH profile with asymmetry, 33 refined parameters) and on
// the single-phase NaCl job (bench/data/nacl_n.pcr) turned to the pseudo-Voigt (profile 5, eta 0.3, asymmetry).
// The counters give the fastest pass of each mode over several batches (mode_ms, general_ms, the thread's CPU time:
// the machine is shared) and speedup = general_ms / mode_ms. Each job's modes are timed in alternating batches so
// that the machine's load falls on all of them alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "paired_timing.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;

// The NaCl job with the pseudo-Voigt of eta 0.3 and its asymmetry below 60 degrees.
void write_nacl_pv_job() {
  std::FILE* in = std::fopen("nacl_n.pcr", "r");
  std::FILE* out = std::fopen("nacl_n_pv.pcr", "w");
  if (in == nullptr || out == nullptr) return;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string l(buffer);
    if (l == "   0   7   0   0   0\n") l = "   0   5   0   0   0\n";
    if (l.rfind(" 1.540000 1.540000", 0) == 0) l.replace(l.find("   0.00 "), 8, "  60.00 ");
    if (l.rfind("   2.0000       0.0000", 0) == 0) l.replace(0, 22, "   2.0000       0.3000");
    if (l.rfind("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000", 0) == 0)
      l = "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    std::fputs(l.c_str(), out);
  }
  std::fclose(in);
  std::fclose(out);
}

void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  vx_bench::copy_bench_files({"pbso4_bench.pcr", "pbso4_bench.dat", "nacl_n.pcr", "nacl_n.dat"},
                             vx_bench::scratch_folder("engine_modes_bench"));
  write_nacl_pv_job();
  done = true;
}

std::string loaded_job;

bool load_job(const std::string& code, const std::string& data, benchmark::State& state) {
  enter_scratch_folder();
  if (loaded_job == code) return true;
  loaded_job.clear();
  const std::string failure = vx_bench::read_and_set_up(code, data);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
  PC::Install_Background_Hook();
  VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  loaded_job = code;
  return true;
}

// The cycle's point loop in mode m, its normal equations cleared first.
void point_loop(int m) {
  RD::Calc_Mode(1) = m;
  const int n = std::min({RD::Run.N_Refined, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)});
  PC::Flush_Normal_Equations();
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = 0.0f;
    for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
  }
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
}

double thread_seconds() { return vx_bench::clock_seconds(vx_bench::Clock::Thread_Cpu); }

// Fastest pass of the mode and of the general mode, in alternating batches of about 20 ms.
void time_modes(int mode, benchmark::State& state) {
  try {
    for (auto _ : state) point_loop(mode);
    double t0 = thread_seconds();
    point_loop(0);
    const double once = thread_seconds() - t0;
    const long calls = once > 0.02 ? 1 : static_cast<long>(0.02 / std::max(once, 1e-9)) + 1;
    double best_mode = 1e30, best_general = 1e30;
    for (int r = 0; r < 9; ++r) {
      for (int m : {mode, 0}) {
        t0 = thread_seconds();
        for (long c = 0; c < calls; ++c) point_loop(m);
        const double t = (thread_seconds() - t0) / static_cast<double>(calls);
        (m == 0 ? best_general : best_mode) = std::min(m == 0 ? best_general : best_mode, t);
      }
    }
    RD::Calc_Mode(1) = 0;
    state.counters["mode_ms"] = best_mode * 1e3;
    state.counters["general_ms"] = best_general * 1e3;
    state.counters["speedup"] = best_general / best_mode;
  } catch (const vx::rt::Stop_Request&) {
    RD::Calc_Mode(1) = 0;
    state.SkipWithError("the engine stopped the run in the point loop (see screen.txt)");
  }
}

void BM_Modes_PbSO4(benchmark::State& state) {
  if (!load_job("pbso4_bench", "pbso4_bench", state)) return;
  time_modes(static_cast<int>(state.range(0)), state);
}
BENCHMARK(BM_Modes_PbSO4)->ArgName("mode")->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_Modes_NaCl_Pseudo_Voigt(benchmark::State& state) {
  if (!load_job("nacl_n_pv", "nacl_n", state)) return;
  time_modes(static_cast<int>(state.range(0)), state);
}
BENCHMARK(BM_Modes_NaCl_Pseudo_Voigt)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
