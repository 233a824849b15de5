// Speed of the plotting program's stacked views, offscreen in a 1200 x 800 drawing area.
// - Make_Grid_Data over 200 profiles of 5,000 points on one x grid (every x compared bit for bit, the range found,
//   the columns copied), against numpy doing the same checks and slicing (bench/plotvane_grid_peer.py under
//   /usr/bin/python3, timed by its own clock and printed back). ratio = ours / numpy's; target <= 1.0.
// - Frame times on a grid of 2,000 x 50 (absolute targets: no independent program draws these views):
//   plot_graph2dcontour of line contours at most 200 ms and of 20 custom bands at most 600 ms, Draw_Graph3D of 50
//   profiles of 2,000 points at most 150 ms, Draw_Surface3D at most 500 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "plotvane_window_bench_support.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_root.hpp"

namespace {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;

bool open_window() { return plotvane_bench::open_main_window(); }

// Profiles on one x grid, x = 10 + 0.01 i, intensities 100 + 10 k + (i mod 97) with a peak, temperatures rising.
void fill_store(int profiles, int points) {
  P::Clear_All_Profiles();
  Vanex_Test_Access::store().xspace = "2theta";
  for (int k = 1; k <= profiles; ++k) {
    P::Add_Profile_Slot();
    auto& pat = Vanex_Test_Access::pattern(k);
    P::Clear_Pattern(pat);
    P::Clear_Profile_Info(Vanex_Test_Access::info(k));
    ORVL_Diffraction_Patterns::Allocate_Pattern(pat, points);
    for (int i = 1; i <= points; ++i) {
      pat.x(i) = 10.0f + 0.01f * static_cast<float>(i - 1);
      const float peak = 500.0f * std::exp(-std::pow((pat.x(i) - 20.0f - 0.05f * static_cast<float>(k)) / 0.3f, 2.0f));
      pat.y(i) = 100.0f + 10.0f * static_cast<float>(k) + static_cast<float>((i - 1) % 97) + peak;
    }
    pat.npts = points;
    pat.xmin = pat.x(1);
    pat.xmax = pat.x(points);
    pat.tsample = static_cast<float>(k);
    Vanex_Test_Access::info(k).kind = "DATA";
  }
}

void BM_Make_Grid_Data(benchmark::State& state) {
  constexpr int Profiles = 200, Points = 5000;
  fill_store(Profiles, Points);
  vx::rt::Text<500> message;
  bool failed = true;
  double best = 1e30;
  for (auto _ : state) {
    auto build = [&] { G::Make_Grid_Data(P::Loaded(), 12.0f, 55.0f, 1, Profiles, failed, vx::rt::TextRef(message)); };
    best = std::min(best, vx_bench::batch_time(build, 1));
    if (failed) return state.SkipWithError(message.trimmed().c_str());
  }
  state.counters["ours_ms"] = best * 1e3;
  std::string text;
  double peer_ms = 0.0;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_GRID_PEER_SCRIPT, {std::to_string(Profiles), std::to_string(Points)},
                             peer_ms, text)) {
    return state.SetLabel("numpy peer not run: " + text);
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}
BENCHMARK(BM_Make_Grid_Data)->Unit(benchmark::kMillisecond)->Iterations(20);

// The grid of 2,000 points by 50 profiles the drawings take.
bool drawing_grid(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return false;
  }
  fill_store(50, 2000);
  bool failed = true;
  vx::rt::Text<500> message;
  G::Make_Grid_Data(P::Loaded(), 0.0f, 100.0f, 1, 50, failed, vx::rt::TextRef(message));
  if (failed || G::State().Grid_X.size() != 2000) {
    state.SkipWithError("the grid was not built");
    return false;
  }
  return true;
}

void BM_Contour(benchmark::State& state) {
  if (!drawing_grid(state)) return;
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = static_cast<int>(state.range(0));
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = 20;
  for (auto _ : state) G::plot_graph2dcontour(G::State().Grid_X(1), G::State().Grid_X(2000), 1, 50);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Contour)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Graph3D(benchmark::State& state) {
  if (!drawing_grid(state)) return;
  for (auto _ : state) G::Draw_Graph3D(P::Loaded(), 50, 10.0f, 30.0f, 0.0f, 1200.0f, 30.0f, 22.0f);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Graph3D)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Surface3D(benchmark::State& state) {
  if (!drawing_grid(state)) return;
  for (auto _ : state) G::Draw_Surface3D(30.0f, 22.0f);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Surface3D)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
