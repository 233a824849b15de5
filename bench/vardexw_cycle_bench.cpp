// The engine's whole refinement cycle of the PbSO4-sized job (bench/data/pbso4_bench.pcr: 6001 points) in the
// window build: the cycle of the engine's cycle benchmark (reflection order, background, point loop, statistics,
// solution) alone, and followed by the window's per-cycle hook Show_Progress, which draws the plot into a fresh
// offscreen bitmap of an 800 x 600 plot window and copies it there, as after every cycle of a job in the window.
// The plot's target: at most 5 % added to the cycle. The console build cannot hold the window's front-end
// routines, so this variant of the cycle benchmark links the window program's library; the job is read and set
// up once, in a scratch folder of its own, without a display (Qt's offscreen platform).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle/Vardex_Normal_Equations.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine_bench_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/stop.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "Vardexw_Plot.hpp"
#include "Vardexw_Window.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace PS = Vardex_Pattern_Statistics;
namespace NE = Vardex_Normal_Equations;
namespace RC = Vardex_Refinement_Cycles;
namespace K = vx::kit;
namespace P = Vardexw_Plot;
using Clock = std::chrono::steady_clock;

int points() { return RD::Pattern(1).NPTS; }
int refined() { return std::min({RD::Run.N_Refined, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)}); }

// The job read and set up with the cycle's flags, its reflections prepared, and the plot window open.
bool ready(benchmark::State& state) {
  static std::string failure = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vx_bench::copy_bench_files({"pbso4_bench.pcr", "pbso4_bench.dat"}, vx_bench::scratch_folder("vardexw_cycle"));
    std::string why = vx_bench::read_and_set_up("pbso4_bench", "pbso4_bench");
    if (!why.empty()) return why;
    try {
      PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
      PC::Install_Background_Hook();
      VO::Order_Reflections_Per_Point(1, points());
      Vardex_Cycle_Background::Evaluate_Background(1);
      int hg = 0, hl = 0;
      for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) PC::Reflections_Cw(k, 1, hg, hl);
    } catch (const vx::rt::Stop_Request&) {
      return std::string("the engine stopped the run while setting the job up (see screen.txt)");
    }
    if (!K::WInitialise()) return std::string("no display for the kit, even offscreen");
    K::WindowOpen("Vardex Program", 1000, 700);
    K::WindowOpenChild(Vardexw_Test_Access::values<Vardexw_Window::Window_Store>().Plot_Window, "Vardex Plot", 800, 600);
    P::Reset_Plot_State();
    return std::string();
  }();
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  return failure.empty();
}

float cycle_chi2(int n) {
  PS::Compute_Pattern_Statistics(1, 1, 0);
  const int dof = PS::Pattern_Statistics(1).Points_With_Reflections - n;
  return RD::Run.W_PAT(1) * PS::Pattern_Chi2_Sum(1) / static_cast<float>(std::max(1, dof));
}

// One cycle as the engine's cycle benchmark times it; false when the normal equations have no solution.
bool whole_cycle(int n) {
  PC::Flush_Normal_Equations();
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = 0.0f;
    for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
  }
  VO::Order_Reflections_Per_Point(1, points());
  PS::Start_Point_Counts(1);
  Vardex_Cycle_Background::Evaluate_Background(1);
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
  return NE::Solve_Cycle(n, cycle_chi2(n));
}

using vx_bench::fastest;

void BM_Whole_Cycle_With_Plot(benchmark::State& state) {
  if (!ready(state)) return;
  const int n = refined();
  int cycle = 1;
  bool ok = true;
  try {
    for (auto _ : state) {
      if (!(ok = whole_cycle(n))) break;
      Vardex_Front_End::Show_Progress(cycle);
    }
  } catch (const vx::rt::Stop_Request&) {
    ok = false;
  }
  if (!ok) {
    state.SkipWithError("the cycle stopped (see screen.txt of the scratch folder)");
    return;
  }
  const double cycle_s = fastest([n] { whole_cycle(n); });
  const double plot_s = fastest([&cycle] { Vardex_Front_End::Show_Progress(cycle); });
  state.counters["cycle_ms"] = cycle_s * 1e3;
  state.counters["plot_ms"] = plot_s * 1e3;
  state.counters["plot_share_pct"] = 100.0 * plot_s / cycle_s;
  state.counters["target_share_pct"] = 5.0;
  state.counters["points"] = points();
}
BENCHMARK(BM_Whole_Cycle_With_Plot)->Unit(benchmark::kMillisecond);

}  // namespace
