// Speed of the viewer's plane drawing: a c* plane of 5,000 nodes (cubic 40 A cell, d_min 1 A, P 21 21 21), 5,000
// observed intensities on its nodes, the absences and ten resolution circles, drawn by DRAW_PLOT into an offscreen
// main window of 1280 x 1024 pixels. Counter frame_ms is the median of 20 frames (target: at most 25 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "kit/kit.hpp"
#include "recivue_init.hpp"
#include "recivue_param.hpp"
#include "recivue_plot.hpp"
#include "recivue_proc.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace K = vx::kit;
namespace P = RCVU_PARAM;

void set_up() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  K::WindowOpen("draw", 1280, 1024);
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  ORVL_Cell_Metrics::Set_Cell_Metrics({40.0f, 40.0f, 40.0f}, {90.0f, 90.0f, 90.0f}, P::Cells(1));
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 21 21 21", P::SpG);
  P::Dmin = 1.0f;
  P::Mode_2D = true;
  P::View_Mode = 3;
  P::Plane_Vec.fill(0.0f);
  P::Plane_Vec(1, 1) = 1.0f;
  P::Plane_Vec(2, 2) = 1.0f;
  RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, P::Dmin);
  const int n = P::Ref_Calc.NRef;
  ORVL_Reflection_Utilities::Allocate_Reflection_List(P::Ref_Obs, n);
  P::Ref_Obs.NRef = n;
  for (int i = 1; i <= n; ++i) {
    P::Ref_Obs.Ref(i).H = P::Ref_Calc.Ref(i).H;
    P::Ref_Obs.Ref(i).Fo = static_cast<float>((i * 37) % 1000);
  }
  for (int c = 1; c <= P::Max_Res_Circles; ++c) P::Res_Circle(c).D = 1.0f + 0.3f * static_cast<float>(c);
  P::NRes_Circles = P::Max_Res_Circles;
  P::Show_Obs = true;
  P::Show_Absences = true;
  P::Show_Res_Circles = true;
  RCVU_PLOT::SET_SCALE_LIMITS();
}

void BM_Draw_Plane_5000(benchmark::State& state) {
  set_up();
  std::vector<double> frames;
  for (auto _ : state) {
    frames.clear();
    for (int f = 0; f < 20; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      RCVU_PLOT::DRAW_PLOT();
      const auto t1 = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["nodes"] = P::Ref_Calc.NRef;
  state.counters["frame_ms"] = (frames[9] + frames[10]) / 2.0;
  K::WindowClose();
}
BENCHMARK(BM_Draw_Plane_5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
