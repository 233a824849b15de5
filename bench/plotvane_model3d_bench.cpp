// Speed of the plotting program's 3-D model window on a grid of 2,000 x 50, against numpy in the same run
// (bench/plotvane_model3d_peer.py under /usr/bin/python3, timed by its own clock and printed back); ratio = ours /
// numpy's, both the fastest of seven runs by their thread's CPU time.
// - Build_Model3D (the vertex arrays, the kit's store filled with the surface, the bars, the labels and the six
//   materials) against numpy's vertex arrays by np.meshgrid and one vectorised expression and the facet list by
//   np.arange index arithmetic: target ratio <= 1.0.
// - Smooth_Model_Grid (one pass along the profiles, then along the x points) against numpy's five-point weighted sums
//   along both axes: target ratio <= 1.0.
// - A redraw of that model at Gouraud shading (light, eye, render, swap) into a frame of the window's 800 x 550
//   drawing area, under a virtual X server with the software renderer (run it with xvfb-run and
//   LIBGL_ALWAYS_SOFTWARE=1; without a display it is skipped): wall time, target <= 60 ms. The model is built once.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "viewers/model3d/vanex_3dmodel.hpp"
#include "window/vanex_graphics.hpp"

namespace {

namespace M = vanex_3dmodel;
namespace G = vanex_graphics;
constexpr int Nx = 2000, Ny = 50;

const std::map<std::string, double>& peer_times(std::string& failure) {
  static std::string why;
  static const std::map<std::string, double>& times = *[] {
    auto* m = new std::map<std::string, double>;
    std::string text;
    int status = 0;
    const vx_bench::Peer_Run ran =
        vx_bench::run_peer_script(VX_PLOTVANE_MODEL3D_PEER_SCRIPT, {std::to_string(Nx), std::to_string(Ny)}, text,
                                  status);
    if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "numpy peer not run: " + text.substr(0, text.find('\n'));
      return m;
    }
    std::istringstream in(text);
    std::string word;
    double ms = 0.0;
    while (in >> word >> ms) (*m)[word] = ms;
    return m;
  }();
  failure = why;
  return times;
}

void report(benchmark::State& state, const std::string& peer, double ours_s) {
  state.counters["ours_ms"] = ours_s * 1e3;
  std::string failure;
  const auto& times = peer_times(failure);
  const auto it = times.find(peer);
  if (it == times.end()) return state.SetLabel(failure.empty() ? "no time from the peer" : failure);
  state.counters["peer_ms"] = it->second;
  state.counters["ratio"] = ours_s * 1e3 / it->second;
}

// The peer's grid: x = 10 + 0.01 i, intensities 100 + 10 j + (i mod 97) and a peak that moves with the profile.
void fill_grid() {
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_X.allocate(Nx);
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y.allocate(Ny);
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z.allocate(Nx, Ny);
  for (int i = 1; i <= Nx; ++i)
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_X(i) = 10.0f + 0.01f * static_cast<float>(i - 1);
  for (int j = 1; j <= Ny; ++j) {
    Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y(j) = static_cast<float>(j);
    for (int i = 1; i <= Nx; ++i) {
      const double d = (static_cast<double>(G::State().Grid_X(i)) - 20.0 - 0.05 * j) / 0.3;
      Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(i, j) =
          static_cast<float>(100.0 + 10.0 * j + (i - 1) % 97 + 500.0 * std::exp(-d * d));
    }
  }
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y_Label = "Pattern";
  Vanex_Test_Access::shared().X_Axis_Title = "2theta (deg)";
  Vanex_Test_Access::store().nperfiles = Ny;
}

void BM_Build_Model3D(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!vx::kit::WInitialise()) return state.SkipWithError("the kit cannot start");
  fill_grid();
  auto run = [] { M::Build_Model3D(); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  if (M::State().Model_Too_Large) return state.SkipWithError("the model did not fit");
  report(state, "build_ms", best);
}

void BM_Smooth_Model_Grid(benchmark::State& state) {
  fill_grid();
  auto run = [] { M::Smooth_Model_Grid(); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  report(state, "smooth_ms", best);
}

void BM_Redraw_Gouraud(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) return state.SkipWithError("no display: run under xvfb-run");
  if (!vx::kit::WInitialise()) return state.SkipWithError("the kit cannot start");
  namespace K = vx::kit;
  fill_grid();
  M::Build_Model3D();
  int bmp = 0;
  K::WBitmapCreate(bmp, 800, 550);
  K::WglSelect(K::TargetBitmap, bmp);
  if (K::WInfoError() != 0) return state.SkipWithError("no OpenGL on the display");
  K::IGrBackground(M::Model_Background);
  M::Set_Opening_Values();
  auto run = [] {
    K::IGrColourN(M::State().edge_colour);
    K::W3dLight(M::State().light_position[0], M::State().light_position[1], M::State().light_position[2]);
    K::W3dEye(M::State().eye_position[0], M::State().eye_position[1], M::State().eye_position[2], 0.0, 0.0, 0.0);
    K::W3dRender(K::W3dLitSmooth);
    K::WglSwapBuffers();
  };
  run();  // the model goes to OpenGL once, at its first drawing
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  K::WglSelect(0);
}

BENCHMARK(BM_Build_Model3D)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Smooth_Model_Grid)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Redraw_Gouraud)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
