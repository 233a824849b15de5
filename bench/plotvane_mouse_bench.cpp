// Speed of the plotting program's main-window mouse, offscreen in a 1200 x 800 window (absolute targets: no
// independent program has these interactions to compare with).
// - A pointer move with live reflections over a PRF profile of 20,000 reflections in 3 phases and an open HKL list of
//   5,000 marks, the found list changing at every move (search, redraw, highlight and hint box): at most 2 ms.
// - The same with the found list unchanged from move to move (the searches alone, nothing drawn): at most 2 ms.
// - A step of the view drag (mouse mode 1): one Plot_Current_Mode, counted (`redraws_per_step`).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_loop_message.hpp"
#include "kit/kit.hpp"
#include "plotvane_window_bench_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_hkl_gen.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_plot_pending.hpp"
#include "window/vanex_win_root_mouse.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace WC = vanex_window_calls;
namespace R = vanex_win_root;

constexpr int Reflections = 20000, Marks = 5000;

// One PRF profile of 20,000 points from 10 to 150 with its reflections spread evenly over the range in 3 phases,
// drawn in mode "single"; false when the kit cannot start.
bool prf_plot() {
  if (!plotvane_bench::open_main_window()) return false;
  // The read-out goes to the status bar the program gives its window.
  K::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  Vanex_Test_Access::shared().Profile_Shown(1) = true;
  Vanex_Test_Access::shared().Show_Reflexions = true;
  P::Add_Profile_Slot();
  auto& pat = Vanex_Test_Access::pattern(1);
  auto& info = Vanex_Test_Access::info(1);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  const int n = 20000;
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  for (int i = 1; i <= n; ++i) {
    const float x = 10.0f + 140.0f * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.x(i) = x;
    pat.y(i) = 100.0f + 1000.0f * std::exp(-std::pow(std::fmod(x, 5.0f) - 2.5f, 2.0f) / 0.02f);
    pat.ycalc(i) = pat.y(i);
    pat.bgr(i) = 100.0f;
    pat.sigma(i) = 10.0f;
  }
  pat.npts = n;
  pat.xmin = 10.0f, pat.xmax = 150.0f, pat.ymin = 100.0f, pat.ymax = 1100.0f;
  info.kind = "PRF";
  info.file_name = "bench.prf";
  plotvane_bench::spread_reflections(info, Reflections, [](int i) {
    return std::string("(").append(std::to_string(i)).append(" 0 0) ph: ").append(std::to_string(1 + i % 3));
  });
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = true;
  WC::Plot_ReMake();
  Vanex_Test_Access::shared().N_HKL_Marks = Marks;
  Vanex_Test_Access::shared().HKL_Marks.allocate(Marks);
  for (int i = 1; i <= Marks; ++i)
    Vanex_Test_Access::shared().HKL_Marks(i) = {10.0f + 140.0f * static_cast<float>(i) / static_cast<float>(Marks + 1), 1e6f,
                       vx::rt::Text<30>{std::string("(").append(std::to_string(i)).append(" 1 0)")}};
  Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = true;
  R::Mouse_Record& pointer = Vanex_Test_Access::values<R::Mouse_State_Record>();
  pointer.Found_Refl = {};
  pointer.Shown_PRF_Refl = {};
  pointer.Shown_HKLGen_Refl = {};
  return P::Store().ProfilePRFpresent && K::WInfoError() == 0;
}

// A pointer move over the window at the fraction (fx, fy), handed to the dispatcher as the loop hands it.
void move_to(float fx, float fy) {
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::MouseMove;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.gx = fx;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.gy = fy;
  WC::Ihand_WinRoot();
}

// The fraction of the window of a data x, and of the middle of the tick band of phase 1.
float fx_of(float x) {
  const auto& d = G::State().Drawn_Window;
  return G::State().Plot_Frame(1) + (x - d(1)) / (d(2) - d(1)) * (G::State().Plot_Frame(3) - G::State().Plot_Frame(1));
}
float fy_of_band() {
  const auto& d = G::State().Drawn_Window;
  const float y = G::State().Refl_Band_Base + 0.5f * (G::State().Refl_Tick_Bottom(1) + G::State().Refl_Tick_Top(1));
  return G::State().Plot_Frame(2) + (y - d(3)) / (d(4) - d(3)) * (G::State().Plot_Frame(4) - G::State().Plot_Frame(2));
}

void finish() {
  // A failure of the kit during the runs would otherwise pass for the next window's.
  if (K::WInfoError() != 0) std::fputs("the kit reported an error during the runs\n", stderr);
  Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = false;
  Vanex_Test_Access::shared().N_HKL_Marks = 0;
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = false;
  K::WindowClose();
  P::Clear_All_Profiles();
}

void BM_Live_Move_Changing(benchmark::State& state) {
  if (!prf_plot()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  // Two places 7 units apart: each move finds another list of 28 ticks and another of HKL marks.
  const float a = fx_of(60.0f), b = fx_of(67.0f), y = fy_of_band();
  bool at_a = false;
  vanex_plot_pending::Clear_Calls();
  for (auto _ : state) {
    at_a = !at_a;
    move_to(at_a ? a : b, y);
  }
  state.counters["found"] = R::Mouse_State().Found_Refl.count;
  state.counters["refreshes_per_move"] =
      static_cast<double>(vanex_plot_pending::Calls("Refresh_Plot_Window")) / static_cast<double>(state.iterations());
  finish();
}
BENCHMARK(BM_Live_Move_Changing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Live_Move_Same(benchmark::State& state) {
  if (!prf_plot()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  const float a = fx_of(60.0f), y = fy_of_band();
  move_to(a, y);
  vanex_plot_pending::Clear_Calls();
  for (auto _ : state) move_to(a, y);
  state.counters["found"] = R::Mouse_State().Found_Refl.count;
  state.counters["refreshes_per_move"] =
      static_cast<double>(vanex_plot_pending::Calls("Refresh_Plot_Window")) / static_cast<double>(state.iterations());
  finish();
}
BENCHMARK(BM_Live_Move_Same)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Drag_Step(benchmark::State& state) {
  if (!prf_plot()) {
    state.SkipWithError("the kit cannot start");
    return;
  }
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = false;
  Vanex_Test_Access::shared().MoveMode = 1;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::MouseButDown;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = K::LeftButton;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.gx = 0.5f;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.gy = 0.5f;
  WC::Ihand_WinRoot();
  bool right = false;
  vanex_plot_pending::Clear_Calls();
  for (auto _ : state) {
    right = !right;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::MouseMove;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value2 = K::MoveLeft;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.gx = right ? 0.52f : 0.5f;
    WC::Ihand_WinRoot();
  }
  state.counters["redraws_per_step"] =
      static_cast<double>(vanex_plot_pending::Calls("Plot_Current_Mode")) / static_cast<double>(state.iterations());
  Vanex_Test_Access::shared().MoveMode = 0;
  finish();
}
BENCHMARK(BM_Drag_Step)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

