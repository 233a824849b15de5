// Speed of the 2-D detector viewer's window offscreen (absolute targets: no independent program has these
// interactions to compare with), in the viewer's own 1000 x 650 window:
// - A frame step of a 128 x 128 T4new run of 5 frames: the ">" button through the panel, its frame controls and the
//   redraw of the map (style 5, 20 levels): at most 150 ms.
// - A pointer move over the map with the read-out of position, intensity and the pixel's hkl: at most 1 ms.
// - The 3-D zone view of a 64 x 64 pixel zone of that run in its 220 x 280 window: the model built once per call, then
//   each drag step turning the view and drawing it again (lit, one shade per facet): at most 40 ms per frame. It needs
//   a display with OpenGL: run the benchmark under `xvfb-run -a` (LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb); without
//   one this row is skipped with that message.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "core/vanex_preferences.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace {

namespace K = vx::kit;
namespace D = vanex_mode2d;
namespace IR = ORVL_Instrument_Runs;

constexpr int Frames = 5;
const float Ub[3][3] = {{0.08f, 0.01f, 0.0f}, {-0.01f, 0.08f, 0.005f}, {0.0f, -0.005f, 0.081f}};

// The viewer open with one T4new run of spots on a noisy background read into it, its map drawn.
bool viewer_with_run() {
  static const bool ready = [] {
    if (!K::WInitialise()) return false;
    K::WindowOpen("plotvane-2006", 1100, 750);
    D::Open_Mode2D_Window();
    D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
    const D::Detector_Row g = D::Detector_Geometry_Row("T4new");
    s.Instrument_Name = "T4new";
    s.Instrument_Known = true;
    s.Npix_X = g.pixels_h;
    s.Npix_Y = g.pixels_v;
    D::Setup_Pixel_Axes();
    s.Run_List.allocate(1);
    IR::SXtal_Numor& run = s.Run_List(1);
    run.numor = 1;
    run.scan_type = "omega";
    run.nb_frames = Frames;
    run.wavelength = 1.5f;
    run.angles = {0.0f, 0.0f, 20.0f, 40.0f, 0.0f};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) run.ub(r, c) = Ub[r - 1][c - 1];
    run.counts.allocate(g.pixels_h * g.pixels_v, Frames);
    run.frame_values.allocate(4, Frames);
    unsigned noise = 12345u;
    for (int f = 1; f <= Frames; ++f) {
      run.frame_values(4, f) = 20.0f + 0.1f * static_cast<float>(f - 1);
      for (int z = 1; z <= g.pixels_v; ++z)
        for (int x = 1; x <= g.pixels_h; ++x) {
          noise = noise * 1103515245u + 12345u;
          float c = 5.0f + static_cast<float>((noise >> 16) % 7u);
          for (int k = 1; k <= 12; ++k) {
            const float sx = static_cast<float>(g.pixels_h) * k / 13.0f,
                        sz = static_cast<float>(g.pixels_v) * (k % 5 + 1) / 6.0f;
            c += 2000.0f * std::exp(-((x - sx) * (x - sx) + (z - sz) * (z - sz)) / 8.0f);
          }
          run.counts(x + (z - 1) * g.pixels_h, f) = c;
        }
    }
    s.Numor_Count = 1;
    s.Runs_Loaded = true;
    s.Current_Index = D::Find_Run_Index(1);
    s.Current_Numor = 1;
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().contour_type = 5;
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().contour_granularity = 20;
    D::Show_Run_Information();
    D::Redraw_2D_Views();
    return s.Image_Drawn;
  }();
  return ready;
}

void BM_Frame_Step(benchmark::State& state) {
  if (!viewer_with_run()) {
    state.SkipWithError("no viewer");
    return;
  }
  auto step = [] {
    Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1;
    D::Numor_Panel_Button(D::Button_Next_Frame);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(step, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 150;
}

void BM_Read_Out(benchmark::State& state) {
  if (!viewer_with_run()) {
    state.SkipWithError("no viewer");
    return;
  }
  K::Win_Message m;
  m.win = D::State().Window_2D;
  int k = 0;
  // Moves across the map's middle, one pixel column to the next.
  auto move = [&m, &k] {
    const D::Graph_Settings_Record& r = D::Graph_Settings()(1);
    m.gx = r.plot_x1 + (r.plot_x2 - r.plot_x1) * (0.1f + 0.8f * static_cast<float>(k % 100) / 100.0f);
    m.gy = 0.5f * (r.plot_y1 + r.plot_y2);
    ++k;
    D::Mouse_Event_2D(K::MouseMove, m);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(move, 200, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 1;
}

// One call of the zone view per iteration: its first frame (the model built and drawn), then Drag_Steps moves of a
// left drag, each turning the view and drawing it, then the close box. The frame time is the median gap between two
// of the view's waits for a message, each gap one move served and drawn.
constexpr int Drag_Steps = 40;

void BM_Zone_View_64x64(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr || !viewer_with_run()) {
    state.SkipWithError("needs a display with OpenGL: run under xvfb-run -a");
    return;
  }
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  using Clock = std::chrono::steady_clock;
  std::vector<double> frames, firsts;
  for (auto _ : state) {
    int zone = 0;
    K::WindowOpenChild(zone, "3D Zone", 220, 280);
    s.Zone_Window = zone;
    K::init_err_kit();
    K::WglSelect(K::TargetWindow, zone);
    if (K::Err_Kit) {
      state.SkipWithError("no OpenGL frame in the zone window");
      return;
    }
    K::WglSelect(0);
    s.Plot_Limits = {33.0f, 96.0f, 33.0f, 96.0f};
    int k = 0;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    D::Zone_View_Idle() = [&] {
      const Clock::time_point now = Clock::now();
      if (k == 0)
        firsts.push_back(std::chrono::duration<double, std::milli>(now - start).count());
      else if (k >= 2)
        frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
      K::Win_Message m;
      m.win = zone;
      m.value1 = K::LeftButton;
      m.value2 = K::MoveLeft;
      m.x = 110 + (k % 20) * 3;
      m.y = 140 - (k % 20);
      if (k == 0)
        vx::kit::test::inject(K::MouseButDown, m);
      else if (k <= Drag_Steps)
        vx::kit::test::inject(K::MouseMove, m);
      else
        vx::kit::test::inject(K::CloseRequest, m);
      ++k;
      last = Clock::now();
    };
    D::Zone_View_3D();
    D::Zone_View_Idle() = nullptr;
    if (s.Zone_Window > 0) K::WindowCloseChild(s.Zone_Window);
    s.Zone_Window = -1;
  }
  K::WMessageEnable(K::MouseButUp, 0);
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["ours_ms"] = median(frames);
  state.counters["first_frame_ms"] = median(firsts);
  state.counters["target_ms"] = 40;
}

BENCHMARK(BM_Frame_Step)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Read_Out)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Zone_View_64x64)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
