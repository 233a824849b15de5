// Speed of the plotting program's 2-D plot, of its window refresh and of its limits, offscreen in a 1200 x 800 window
// (absolute targets: no independent program draws this plot to compare with).
// - One PRF profile of 10,000 points, 3 phases and 3,000 reflections, with the calculated, difference and background
//   curves and the legend: plot_graph2d at most 20 ms.
// - 20 data profiles of 5,000 points each with circle markers and lines: plot_graph2d at most 100 ms.
// - Refresh_Plot_Window in "calculation" with the background tool's 300 points: at most 3 ms.
// - The limits of Plot_ReMake alone over 2,000 profiles of 1,000 points: at most 10 ms.
// - Each view-movement command of the toolbar on the PRF profile of 10,000 points, its redraw included: within the
//   20 ms of the plot, the command's own work at most 0.1 ms (timed with the guard's stop in place of the redraw,
//   the stop's throw and catch included).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <string>

#include "kit/kit.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/stop.hpp"
#include "plotvane_window_bench_support.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_win_root.hpp"
#include "window/vanex_win_root_commands.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace WC = vanex_window_calls;
namespace VP = vanex_preferences;

// The main window open offscreen with its menu and every profile shown; false when the kit cannot start.
bool open_window() {
  if (!plotvane_bench::open_main_window()) return false;
  for (int i = 1; i <= W::Max_Profiles; ++i) Vanex_Test_Access::shared().Profile_Shown(i) = true;
  return true;
}

// A profile of n points from x0 to x1: peaks on a background, with its calculated and background curves.
int add_profile(int n, float x0, float x1, const char* kind) {
  P::Add_Profile_Slot();
  const int k = P::Store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(k);
  auto& info = Vanex_Test_Access::info(k);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  float lo = 1e30f, hi = -1e30f;
  for (int i = 1; i <= n; ++i) {
    const float x = x0 + (x1 - x0) * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    const float peak = 1000.0f * std::exp(-std::pow(std::fmod(x, 5.0f) - 2.5f, 2.0f) / 0.02f);
    pat.x(i) = x;
    pat.y(i) = 100.0f + peak + static_cast<float>(k % 7);
    pat.ycalc(i) = 100.0f + 0.97f * peak;
    pat.bgr(i) = 100.0f;
    pat.sigma(i) = std::sqrt(pat.y(i));
    lo = std::min(lo, pat.y(i));
    hi = std::max(hi, pat.y(i));
  }
  pat.npts = n;
  pat.xmin = x0;
  pat.xmax = x1;
  pat.ymin = lo;
  pat.ymax = hi;
  info.kind = kind;
  info.file_name = "profile" + std::to_string(k) + ".dat";
  return k;
}

void BM_Prf_Plot(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 2;
  Vanex_Test_Access::shared().Show_Ycalc = Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = Vanex_Test_Access::shared().Show_Background = true;
  const int k = add_profile(10000, 10.0f, 150.0f, "PRF");
  auto& info = Vanex_Test_Access::info(k);
  plotvane_bench::spread_reflections(info, 3000, [](int) { return "(1 1 1)"; });
  WC::Plot_ReMake();
  for (auto _ : state) WC::plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
  // The drawing area the plot had, in pixels.
  state.counters["width"] = K::WInfoWindow(0, 1);
  state.counters["height"] = K::WInfoWindow(0, 2);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Prf_Plot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Data_Profiles_Plot(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  for (int r = 1; r <= 12; ++r) {
    auto& st = Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(r);
    st.line_style = 0;
    st.marker_type = 2;  // circles
  }
  for (int i = 0; i < 20; ++i) add_profile(5000, 10.0f, 150.0f, "DATA");
  WC::Plot_ReMake();
  for (auto _ : state) WC::plot_graph2d(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax, W::State().Plot_Ymin, W::State().Plot_Ymax);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Data_Profiles_Plot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture put back alone, in mode "single": what the refresh costs before any mark.
void BM_Refresh_Single(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  add_profile(5000, 10.0f, 150.0f, "DATA");
  WC::Plot_ReMake();
  for (auto _ : state) WC::Refresh_Plot_Window();
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Refresh_Single)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Refresh_Calculation(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  add_profile(5000, 10.0f, 150.0f, "DATA");
  WC::Plot_ReMake();
  WC::Set_Tool_Menu_State(3);
  Vanex_Test_Access::shared().Background_Points.n = W::Max_List_Points;
  for (int i = 1; i <= W::Max_List_Points; ++i) {
    Vanex_Test_Access::shared().Background_Points.x(i) = 10.0f + 140.0f * static_cast<float>(i) / 301.0f;
    Vanex_Test_Access::shared().Background_Points.y(i) = 100.0f;
  }
  WC::Plot_Current_Mode();
  for (auto _ : state) WC::Refresh_Plot_Window();
  Vanex_Test_Access::shared().Background_Points.n = 0;
  WC::Set_Tool_Menu_State(0);
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Refresh_Calculation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Plot_Limits(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  Vanex_Test_Access::values<VP::Preferences_Record>().ignore_excluded_at_sides = true;
  for (int i = 0; i < 2000; ++i) {
    const int k = add_profile(1000, 10.0f + 0.001f * static_cast<float>(i), 150.0f, i == 1000 ? "PRF" : "DATA");
    auto& info = Vanex_Test_Access::info(k);
    info.n_excl = 2;
    info.excl_min(1) = 0.0f;
    info.excl_max(1) = 12.0f;
    info.excl_min(2) = 140.0f;
    info.excl_max(2) = 160.0f;
  }
  for (auto _ : state) {
    P::Recompute_PRF_State();
    G::Compute_Plot_Limits(P::Loaded());
    benchmark::DoNotOptimize(W::State().Plot_Ymax);
  }
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_Plot_Limits)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seven view commands in turn ("Left", "Right", "All left", "Contract graph", "Expand graph", "Go Up", "Go
// Down"), each with the redraw it makes; the view is put back after the round so that it does not drift.
void BM_View_Commands(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<VP::Preferences_Record>() = VP::Plot_Preferences{};
  Vanex_Test_Access::shared().Show_Ycalc = Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = Vanex_Test_Access::shared().Show_Background = true;
  add_profile(10000, 10.0f, 150.0f, "PRF");
  WC::Plot_ReMake();
  const float x0 = W::State().Plot_Xmin, x1 = W::State().Plot_Xmax, y0 = W::State().Plot_Ymin, y1 = W::State().Plot_Ymax;
  constexpr int commands[] = {40106, 40109, 40133, 40136, 40137, 40118, 40119};
  for (auto _ : state) {
    for (int c : commands) vanex_win_root::Run_Command(c);
    Vanex_Test_Access::shared().Plot_Xmin = x0, Vanex_Test_Access::shared().Plot_Xmax = x1, Vanex_Test_Access::shared().Plot_Ymin = y0, Vanex_Test_Access::shared().Plot_Ymax = y1;
  }
  state.counters["commands"] = 7;
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_View_Commands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same seven commands without their redraw: in a stacked view the view guard stops in its place, so what is
// timed is the command's own work with a throw and a catch on top.
void BM_View_Commands_Own(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  add_profile(10000, 10.0f, 150.0f, "PRF");
  WC::Plot_ReMake();
  Vanex_Test_Access::shared().Plot_Mode = "graph3d";
  const float x0 = W::State().Plot_Xmin, x1 = W::State().Plot_Xmax, y0 = W::State().Plot_Ymin, y1 = W::State().Plot_Ymax;
  constexpr int commands[] = {40106, 40109, 40133, 40136, 40137, 40118, 40119};
  int stops = 0;
  for (auto _ : state) {
    for (int c : commands) {
      try {
        vanex_win_root::Run_Command(c);
      } catch (const vx::rt::Stop_Request&) {
        ++stops;
      }
    }
    Vanex_Test_Access::shared().Plot_Xmin = x0, Vanex_Test_Access::shared().Plot_Xmax = x1, Vanex_Test_Access::shared().Plot_Ymin = y0, Vanex_Test_Access::shared().Plot_Ymax = y1;
  }
  if (stops != 7 * static_cast<int>(state.iterations())) state.SkipWithError("a command redrew");
  state.counters["commands"] = 7;
  Vanex_Test_Access::shared().Plot_Mode = "single";
  K::WindowClose();
  P::Clear_All_Profiles();
}
BENCHMARK(BM_View_Commands_Own)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
