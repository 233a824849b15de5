// Speed of the viewer's plane drawing: a c* plane of 5,000 nodes (cubic 40 A cell, d_min 1 A, P 21 21 21), 5,000
// observed intensities on its nodes, the absences and ten resolution circles, drawn by DRAW_PLOT into an offscreen
// main window of 1280 x 1024 pixels. Counter frame_ms is the median of 20 frames (target: at most 25 ms).
// And of its 3-D view: 50,000 spots and three cells with their -3..3 grids, turned by 20 drag steps, each drawn by
// DRAW_PLOT_3D into a 1280 x 1024 bitmap copied to the window (frame_ms the median, target at most 40 ms); the depth
// sort of the 50,000 values against numpy's argsort (recivue_draw_peer.py, ratio at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "peer_script.hpp"
#include "rt/system.hpp"

#include "kit/kit.hpp"
#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
#include "programs/recivue/core/recivue_test_access.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace K = vx::kit;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;

void set_up() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  K::WindowOpen("draw", 1280, 1024);
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  ORVL_Cell_Metrics::Set_Cell_Metrics({40.0f, 40.0f, 40.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 21 21 21", PT::D().SpG);
  PT::D().Dmin = 1.0f;
  PT::V().Mode_2D = true;
  PT::V().View_Mode = 3;
  PT::V().Plane_Vec.fill(0.0f);
  PT::V().Plane_Vec(1, 1) = 1.0f;
  PT::V().Plane_Vec(2, 2) = 1.0f;
  RCVU_PROC::LIST_REFLEC_PLANE({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, PT::D().Dmin);
  const int n = PT::D().Ref_Calc.NRef;
  ORVL_Reflection_Utilities::Allocate_Reflection_List(PT::D().Ref_Obs, n);
  PT::D().Ref_Obs.NRef = n;
  for (int i = 1; i <= n; ++i) {
    PT::D().Ref_Obs.Ref(i).H = PT::D().Ref_Calc.Ref(i).H;
    PT::D().Ref_Obs.Ref(i).Fo = static_cast<float>((i * 37) % 1000);
  }
  for (int c = 1; c <= P::Max_Res_Circles; ++c) PT::V().Res_Circle(c).D = 1.0f + 0.3f * static_cast<float>(c);
  PT::V().NRes_Circles = P::Max_Res_Circles;
  PT::V().Show_Obs = true;
  PT::V().Show_Absences = true;
  PT::V().Show_Res_Circles = true;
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
  state.counters["nodes"] = PT::D().Ref_Calc.NRef;
  state.counters["frame_ms"] = (frames[9] + frames[10]) / 2.0;
  K::WindowClose();
}
BENCHMARK(BM_Draw_Plane_5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The user's zone plane after the zone dialog's OK: the basis of [1 1 0] in a 25 A monoclinic cell at d_min 0.8 A,
// the plane's list, the scale and the drawing (target: at most 50 ms; median of 20).
void BM_User_Zone_Plane(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  K::WindowOpen("zone", 1280, 1024);
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  ORVL_Cell_Metrics::Set_Cell_Metrics({25.0f, 26.0f, 27.0f}, {90.0f, 105.0f, 90.0f}, PT::D().Cells(1));
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", PT::D().SpG);
  PT::D().Dmin = 0.8f;
  PT::V().Mode_2D = true;
  std::vector<double> frames;
  for (auto _ : state) {
    for (int f = 0; f < 20; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      bool found = false;
      ORVL_Cell_Metrics::Zone_Axis_Basis(PT::D().Dmin, {1, 1, 0}, PT::D().Cells(1), PT::D().Zone, found);
      PT::V().View_Mode = 4;
      vx::rt::V3<float> u1{}, u2{};
      for (int i = 1; i <= 3; ++i) {
        u1(i) = static_cast<float>(PT::D().Zone.First_Vector(i));
        u2(i) = static_cast<float>(PT::D().Zone.Second_Vector(i));
        PT::V().Plane_Vec(1, i) = u1(i);
        PT::V().Plane_Vec(2, i) = u2(i);
      }
      RCVU_PROC::LIST_REFLEC_PLANE(u1, u2, PT::D().Dmin);
      RCVU_PLOT::SET_SCALE_LIMITS();
      RCVU_PLOT::DRAW_PLOT();
      const auto t1 = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["nodes"] = PT::D().Ref_Calc.NRef;
  state.counters["plane_ms"] = (frames[9] + frames[10]) / 2.0;
  K::WindowClose();
}
BENCHMARK(BM_User_Zone_Plane)->Iterations(1)->Unit(benchmark::kMillisecond);

// 50,000 spots in a sphere of radius 1 / d_min with intensities, three cells, all grids drawn, in the 3-D view.
void set_up_3d() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  K::WindowOpen("draw 3d", 1280, 1024);
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, PT::D().Cells(1));
  ORVL_Cell_Metrics::Set_Cell_Metrics({6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(2));
  ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 8.0f, 9.0f}, {80.0f, 95.0f, 105.0f}, PT::D().Cells(3));
  PT::D().NCells = 3;
  PT::D().Dmin = 1.0f;
  const int n = 50000;
  PT::D().Spot_XYZ.allocate(n, 5);
  PT::D().Spot_Selected.allocate(n);
  PT::D().NSpots = n;
  std::mt19937 gen(50000);
  std::uniform_real_distribution<float> u(-0.9f, 0.9f), v(0.0f, 1000.0f);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= 3; ++j) PT::D().Spot_XYZ(i, j) = u(gen);
    PT::D().Spot_XYZ(i, 4) = v(gen);
    PT::D().Spot_XYZ(i, 5) = 2.0f;
    PT::D().Spot_Selected(i) = 1;
  }
  PT::V().Mode_3D = true;
  PT::V().Show_Obs = true;
  PT::V().Plot_Cell = {true, true, true};
  RCVU_PROC::RECIP_CELL_3D();
  RCVU_PLOT::SET_SCALE_LIMITS();
  K::WBitmapCreate(PT::V().Bitmap_3D, K::WInfoWindow(0, 1), K::WInfoWindow(0, 2));
}

double cpu_ms() { return 1e3 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void BM_Draw_3D_50000(benchmark::State& state) {
  set_up_3d();
  std::vector<double> frames;
  for (auto _ : state) {
    frames.clear();
    for (int f = 0; f < 20; ++f) {
      // A drag step turns the points and the cells by a degree about y, as the mouse does, then draws.
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 1; i <= PT::D().NSpots; ++i) {
        const auto w = ORVL_Vector_Geometry::Rotate_Vector_Y({PT::D().Spot_XYZ(i, 1), PT::D().Spot_XYZ(i, 2), PT::D().Spot_XYZ(i, 3)},
                                                            1.0f);
        for (int j = 1; j <= 3; ++j) PT::D().Spot_XYZ(i, j) = w(j);
      }
      RCVU_PLOT::DRAW_PLOT_3D();
      const auto t1 = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  state.counters["spots"] = PT::D().NSpots;
  state.counters["frame_ms"] = (frames[9] + frames[10]) / 2.0;
  K::WindowClose();
}
BENCHMARK(BM_Draw_3D_50000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Depth_Sort_50000(benchmark::State& state) {
  const int n = 50000;
  vx::rt::Vec<float> z;
  z.allocate(n);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 1; i <= n; ++i) z(i) = u(gen);
  vx::rt::Vec<int> order;
  order.allocate(n);
  double best_ms = 1e30;
  for (auto _ : state) {
    const double t0 = cpu_ms();
    orvl_math_general::sort_r(z, n, order);
    best_ms = std::min(best_ms, cpu_ms() - t0);
  }
  const std::string file = vx::rt::temp_folder() + "/vx_recivue_depths.txt";
  {
    std::ofstream out(file);
    out.precision(9);
    for (int i = 1; i <= n; ++i) out << z(i) << '\n';
  }
  state.counters["ours_ms"] = best_ms;
  double peer_ms = 0.0;
  std::string text;
  const bool ran = vx_bench::run_peer_ms(VX_RECIVUE_DRAW_PEER_SCRIPT, {"depth", file}, peer_ms, text);
  std::remove(file.c_str());
  if (!ran) return state.SetLabel(text.empty() ? "the peer script failed" : text);
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best_ms / peer_ms;
}
BENCHMARK(BM_Depth_Sort_50000)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
