// Speed of the 2-D detector viewer's reciprocal grid against its numpy peer in the same run
// (plotvane_reciprocal_grid_peer.py under /usr/bin/python3, timed by its own clock and printed back); ratio = ours /
// the peer's, both the fastest of seven runs by their thread's CPU time.
// - Build_Reciprocal_Grid of a T4new-like omega scan of 41 frames of 128 x 128 and of an M84 omega scan of 20 frames
//   of 640 x 256: target ratio <= 0.5 each.
// - Redraw_2D_Views of a 640 x 256 frame (background and a dozen spots) in style 5 with 20 levels into a 1000 x 650
//   pane: target <= 500 ms; of a 128 x 128 frame: target <= 150 ms (ours alone: frame stepping must stay usable).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "peer_script.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/units.hpp"
#include "core/vanex_preferences.hpp"
#include "viewers/detector/vanex_mode2d.hpp"

namespace {

namespace D = vanex_mode2d;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

struct Scan {
  const char* instrument;
  int frames;
};

constexpr float Lambda = 1.5f, Gamma = 40.0f, Omega0 = 20.0f, Omega_Step = 0.1f;
const float Ub[3][3] = {{0.08f, 0.01f, 0.0f}, {-0.01f, 0.08f, 0.005f}, {0.0f, -0.005f, 0.081f}};

// The run shown as the viewer shows it: the instrument's detector, the run's UB and its counts.
void set_up(const Scan& scan) {
  Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
  const D::Detector_Row g = D::Detector_Geometry_Row(scan.instrument);
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Name = scan.instrument;
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Known = true;
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_X = g.pixels_h;
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_Y = g.pixels_v;
  D::Setup_Pixel_Axes();
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List.allocate(1);
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  run.numor = 1;
  run.scan_type = "omega";
  run.nb_frames = scan.frames;
  run.wavelength = Lambda;
  run.angles = {0.0f, 0.0f, Omega0, Gamma, 0.0f};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) run.ub(r, c) = Ub[r - 1][c - 1];
  run.counts.allocate(g.pixels_h * g.pixels_v, scan.frames);
  run.frame_values.allocate(4, scan.frames);
  for (int f = 1; f <= scan.frames; ++f) {
    run.frame_values(4, f) = Omega0 + Omega_Step * static_cast<float>(f - 1);
    for (int z = 1; z <= g.pixels_v; ++z)
      for (int x = 1; x <= g.pixels_h; ++x)
        run.counts(x + (z - 1) * g.pixels_h, f) = static_cast<float>((7 * x + 3 * z + 11 * f) % 50);
  }
  Vanex_Test_Access::values<D::Mode2D_Record>().Numor_Count = 1;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Index = 1;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1;
  D::Show_Run_Information();
}

std::vector<std::string> peer_args(const Scan& scan) {
  const D::Detector_Row g = D::Detector_Geometry_Row(scan.instrument);
  std::vector<std::string> a = {std::to_string(g.pixels_h), std::to_string(g.pixels_v), std::to_string(scan.frames),
                                std::to_string(g.distance), std::to_string(g.pitch_h),  std::to_string(g.pitch_v),
                                std::to_string(g.type),     std::to_string(Lambda),     std::to_string(Gamma),
                                std::to_string(Omega0),     std::to_string(Omega_Step)};
  for (const auto& row : Ub)
    for (float v : row) a.push_back(std::to_string(v));
  return a;
}

void BM_Reciprocal_Grid(benchmark::State& state, Scan scan) {
  set_up(scan);
  auto run = [] { benchmark::DoNotOptimize(D::Build_Reciprocal_Grid()); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  vx::rt::flush(6);
  state.counters["ours_ms"] = best * 1e3;
  state.counters["cells"] = static_cast<double>(D::State().Grid_NH) * D::State().Grid_NK * D::State().Grid_NL;
  double peer_ms = 0.0;
  std::string text;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_RECIPROCAL_GRID_PEER_SCRIPT, peer_args(scan), peer_ms, text))
    return state.SetLabel("numpy peer not run: " + text);
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

// A frame as a detector records one: a background of a few counts, its noise, and a dozen spots of 2 pixels' width.
void spot_frame(const Scan& scan, int frame) {
  const D::Detector_Row g = D::Detector_Geometry_Row(scan.instrument);
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  unsigned noise = 12345u;
  for (int z = 1; z <= g.pixels_v; ++z)
    for (int x = 1; x <= g.pixels_h; ++x) {
      noise = noise * 1103515245u + 12345u;
      float c = 5.0f + static_cast<float>((noise >> 16) % 7u);
      for (int k = 1; k <= 12; ++k) {
        const float sx = static_cast<float>(g.pixels_h) * k / 13.0f,
                    sz = static_cast<float>(g.pixels_v) * (k % 5 + 1) / 6.0f;
        const float r2 = (x - sx) * (x - sx) + (z - sz) * (z - sz);
        c += 2000.0f * std::exp(-r2 / 8.0f);
      }
      run.counts(x + (z - 1) * g.pixels_h, frame) = c;
    }
}

void BM_Redraw(benchmark::State& state, Scan scan) {
  static bool opened = [] {
    vx::kit::WInitialise();
    vx::kit::WindowOpen("plotvane-2006", 1100, 750);
    return true;
  }();
  (void)opened;
  set_up(scan);
  int pane = 0;
  vx::kit::WindowOpenChild(pane, "2D", 1000, 650);
  Vanex_Test_Access::values<D::Mode2D_Record>().Window_2D = pane;
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().contour_type = 5;
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().contour_granularity = 20;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = scan.frames / 2;
  spot_frame(scan, D::State().Current_Frame);
  auto run = [] { D::Redraw_2D_Views(); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  vx::kit::WindowCloseChild(pane);
}

BENCHMARK_CAPTURE(BM_Reciprocal_Grid, T4new_41x128x128, Scan{"T4new", 41})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_Reciprocal_Grid, M84_20x640x256, Scan{"M84", 20})->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(BM_Redraw, M84_640x256_style5, Scan{"M84", 3})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Redraw, T4new_128x128_style5, Scan{"T4new", 3})->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
