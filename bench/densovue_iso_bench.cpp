// The iso-surface view, offscreen into a 1000 x 800 bitmap: the pipeline (the surface over the whole cell, made
// Cartesian and centred) on a three-atom Gaussian map of 64^3 and 128^3 at the level 0.3, side by side with
// skimage.measure.marching_cubes on the same grid and level (densovue_iso_peer.py under /usr/bin/python3, timed in
// its own process without the import), target ratio ours / skimage <= 0.5; the drawing of a 300000-point surface
// (<= 400 ms); one mouse turn of that surface, its atoms and its axes before the redraw (<= 10 ms); a layer of the
// 2-D view written as PostScript by the export command (<= 200 ms).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Densovue_Export.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Main.hpp"
#include "Densovue_Map.hpp"
#include "Densovue_Pointer.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "peer_script.hpp"
#include "Densovue_Window_Session.hpp"

namespace {
// The session the benchmarks share, as the window owns one for its whole run.
Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
}  // namespace

namespace {

namespace fs = std::filesystem;
namespace DS = Densovue_State;
namespace K = vx::kit;
namespace IS = Densovue_Iso;

constexpr float Level = 0.3f;

// The peer's map: three Gaussian atoms, periodic, in a cubic cell of 10 A; the level 0.3 is reached with a mean of
// 0.3 and a sigma level of 0.
void set_up(int n) {
  static bool open = false;
  if (!open) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    K::test::reset();
    Densovue_Main::init_viewer_state(session());
    Densovue_Main::open_main_window(session());
    K::WBitmapCreate(session().display.plot_bitmap, 1000, 800);
    open = true;
  }
  const int bitmap = session().display.plot_bitmap;
  session().display = DS::Display_State{};
  session().display.plot_bitmap = bitmap;
  session().state.code = "no_such_job";
  session().state.work_dir = "/nonexistent_densovue_iso_bench";
  session().instructions.grid = {n, n, n};
  ORVL_Cell_Metrics::Set_Cell_Metrics({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, session().instructions.cell);
  session().map.rho.allocate(n, n, n);
  session().map.rho_ext.allocate(n + 1, n + 1, n + 1);
  constexpr float Atoms[3][3] = {{0.25f, 0.30f, 0.35f}, {0.50f, 0.55f, 0.45f}, {0.70f, 0.40f, 0.65f}};
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double f[3] = {double(i - 1) / n, double(j - 1) / n, double(k - 1) / n};
        double v = 0.0;
        for (const auto& a : Atoms) {
          double d2 = 0.0;
          for (int c = 0; c < 3; ++c) {
            double d = f[c] - double(a[c]);
            d -= std::nearbyint(d);
            d2 += d * d;
          }
          v += std::exp(-60.0 * d2);
        }
        session().map.rho(i, j, k) = static_cast<float>(v);
      }
  session().map.map_limits = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  session().map.grid_step = {1.0f / n, 1.0f / n, 1.0f / n};
  Densovue_Map::extend_density_grid(session());
  session().map.rho_mean = Level;
  session().map.rho_sigma = 1.0f;
  session().display.iso_level = 0.0f;
  session().display.section_layer = {1, 1, n / 2 + 1};
}

void BM_Iso_Pipeline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  set_up(n);
  for (auto _ : state) {
    IS::run_pipeline(session());
    benchmark::DoNotOptimize(session().display.surface_point_count);
  }
  state.counters["points"] = session().display.surface_point_count;
  std::string text;
  int status = 0;
  const auto ran = vx_bench::run_peer_script(VX_DENSOVUE_ISO_PEER_SCRIPT, {std::to_string(n), "0.3"}, text, status);
  std::istringstream in(text);
  std::string word;
  double peer_ms = -1.0;
  if (ran == vx_bench::Peer_Run::Ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> word >> peer_ms) {
    state.counters["skimage_ms"] = peer_ms;
  } else {
    state.SetLabel("skimage peer not run: " + text.substr(0, text.find('\n')));
  }
}
BENCHMARK(BM_Iso_Pipeline)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The library's surface routine alone on the same map: what the pipeline adds is the rest.
void BM_Iso_Surface_Alone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  set_up(n);
  vx::rt::Vec<float> levels(1, Level);
  vx::rt::Vec<int> counts(1);
  vx::rt::Mat<float> points(4, IS::Max_Points);
  for (auto _ : state) {
    ORVL_Density_Maps::Calculate_Iso_Surface(session().map.rho, {n, n, n}, 1, levels, "TT", counts, points);
    benchmark::DoNotOptimize(counts(1));
  }
  state.counters["points"] = counts(1);
}
BENCHMARK(BM_Iso_Surface_Alone)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// 100000 triangles (300000 points) spread over the window at depths from -5 to 5 A.
void put_surface() {
  set_up(16);
  DS::Display_State& d = session().display;
  d.surface_points.allocate(4, IS::Max_Points);
  constexpr int Triangles = 100000;
  for (int t = 0; t < Triangles; ++t) {
    const float cx = -8.0f + 16.0f * static_cast<float>(t % 400) / 400.0f;
    const float cy = -6.0f + 12.0f * static_cast<float>(t / 400) / 250.0f;
    const float cz = -5.0f + 10.0f * static_cast<float>((t * 7919) % 1000) / 1000.0f;
    const float corner[3][2] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {0.0f, 0.05f}};
    for (int c = 0; c < 3; ++c) {
      const int e = 3 * t + c + 1;
      d.surface_points(1, e) = cx + corner[c][0];
      d.surface_points(2, e) = cy + corner[c][1];
      d.surface_points(3, e) = cz;
      d.surface_points(4, e) = 1.0f;
    }
  }
  d.surface_point_count = 3 * Triangles;
  d.plot_kind = 4;
  d.oblique_origin = {-10.0f, -8.0f};
  d.oblique_end = {10.0f, 8.0f};
  d.iso_window_set = true;
  d.view_matrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  IS::set_depth_palette();
}

void BM_Draw_Iso_300k(benchmark::State& state) {
  put_surface();
  for (auto _ : state) IS::draw_iso_surface(session());
}
BENCHMARK(BM_Draw_Iso_300k)->Unit(benchmark::kMillisecond);

void BM_Turn_Iso_300k(benchmark::State& state) {
  put_surface();
  for (auto _ : state) {
    Densovue_Pointer::turn_iso_view(session(), 2, 3.0f);
    benchmark::DoNotOptimize(session().display.surface_points(1, 1));
  }
}
BENCHMARK(BM_Turn_Iso_300k)->Unit(benchmark::kMillisecond);

// The command as the user runs it: the file dialog answered with a name, the layer drawn again into the hard copy.
void BM_Export_PostScript_Layer(benchmark::State& state) {
  set_up(63);
  session().display.plot_kind = 1;
  Densovue_Sections::draw_density_section(session());
  const fs::path file = fs::temp_directory_path() / "densovue_iso_bench_layer.ps";
  for (auto _ : state) {
    K::test::Answer a;
    a.kind = K::test::Answer_Kind::File;
    a.code = 1;
    a.paths = {file.string()};
    K::test::answer(a);
    Densovue_Export::export_postscript(session());
  }
  state.counters["bytes"] = static_cast<double>(fs::exists(file) ? fs::file_size(file) : 0);
  fs::remove(file);
}
BENCHMARK(BM_Export_PostScript_Layer)->Unit(benchmark::kMillisecond);

}  // namespace
