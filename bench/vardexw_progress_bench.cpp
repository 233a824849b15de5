// Speed of the window program's per-cycle progress plot on the PbSO4-sized job (bench/data/pbso4_bench.pcr: 6001
// points, its reflections of two wavelengths): the engine's Show_Progress hook of the window build, drawn into a
// fresh offscreen bitmap of an 800 x 600 plot window and copied to it, as after every cycle. Its target is 5 % of
// the whole cycle's target of the engine's cycle benchmark (20 ms). The job is read and set up once, in a scratch
// folder of its own, without a display (Qt's offscreen platform).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine_bench_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Window.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

namespace K = vx::kit;
namespace P = Vardexw_Plot;

bool ready(benchmark::State& state) {
  static std::string failure = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vx_bench::copy_bench_files({"pbso4_bench.pcr", "pbso4_bench.dat"}, vx_bench::scratch_folder("vardexw_progress"));
    std::string why = vx_bench::read_and_set_up("pbso4_bench", "pbso4_bench");
    if (!why.empty()) return why;
    if (!K::WInitialise()) return std::string("no display for the kit, even offscreen");
    K::WindowOpen("Vardex Program", 1000, 700);
    K::WindowOpenChild(Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window, "Vardex Plot", 800, 600);
    return std::string();
  }();
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  return failure.empty();
}

void BM_Show_Progress(benchmark::State& state) {
  if (!ready(state)) return;
  P::Reset_Plot_State();
  int cycle = 1;
  for (auto _ : state) Vardex_Front_End::Show_Progress(cycle);
  state.counters["points"] = Vardex_Run_Data::Pattern(1).NPTS;
  state.counters["target_ms"] = 0.05 * 20.0;
}
BENCHMARK(BM_Show_Progress)->Unit(benchmark::kMillisecond);

}  // namespace
