// The viewer's frame time, offscreen into a 1000 x 800 bitmap with 20 levels: a 64 x 64 layer as line contours
// (target <= 20 ms), filled bands (<= 40 ms) and the 3-D contour surface (<= 60 ms); an oblique 127 x 127 layer as
// lines (<= 40 ms); the sum of 48 layers (<= 30 ms more than one layer); the overlay of 500 atoms (<= 10 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Densovue_Main.hpp"
#include "Densovue_Map.hpp"
#include "Densovue_Sections.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "Densovue_Window_Session.hpp"

namespace {
// The session the benchmarks share, as the window owns one for its whole run.
Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
}  // namespace

namespace {

namespace DS = Densovue_State;
namespace K = vx::kit;

// A map of a few Gaussian peaks on an n^3 grid of a cell of the given beta, in a window and bitmap of 1000 x 800.
void set_up(int n, float beta) {
  static bool open = false;
  if (!open) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Densovue_Main::init_viewer_state(session());
    Densovue_Main::open_main_window(session());
    K::WBitmapCreate(session().display.plot_bitmap, 1000, 800);
    open = true;
  }
  const int bitmap = session().display.plot_bitmap;
  session().display = DS::Display_State{};
  session().display.plot_bitmap = bitmap;
  session().instructions.grid = {n, n, n};
  ORVL_Cell_Metrics::Set_Cell_Metrics({8.0f, 9.0f, 10.0f}, {90.0f, beta, 90.0f}, session().instructions.cell);
  session().map.rho.allocate(n, n, n);
  session().map.rho_ext.allocate(n + 1, n + 1, n + 1);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const float x = static_cast<float>(i - 1) / n, y = static_cast<float>(j - 1) / n, z = static_cast<float>(k - 1) / n;
        float v = -0.5f;
        for (const float c : {0.25f, 0.5f, 0.75f})
          v += 10.0f * std::exp(-40.0f * ((x - c) * (x - c) + (y - 0.6f * c) * (y - 0.6f * c) + (z - 0.5f) * (z - 0.5f)));
        session().map.rho(i, j, k) = v;
      }
  session().map.map_limits = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  session().map.grid_step = {1.0f / n, 1.0f / n, 1.0f / n};
  Densovue_Map::extend_density_grid(session());
  session().display.section_layer = {1, 1, n / 2 + 1};
}

void BM_Layer_64(benchmark::State& state) {
  set_up(63, 90.0f);
  session().display.plot_kind = static_cast<int>(state.range(0));
  for (auto _ : state) Densovue_Sections::draw_density_section(session());
}
BENCHMARK(BM_Layer_64)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Oblique_127(benchmark::State& state) {
  set_up(63, 110.0f);
  session().display.section_axis = 3;
  session().display.section_layer = {1, 32, 1};
  for (auto _ : state) Densovue_Sections::draw_density_section(session());
  state.counters["nodes"] = session().display.section_grid.extent(1);
}
BENCHMARK(BM_Oblique_127)->Unit(benchmark::kMillisecond);

void BM_Layer_Sum_48(benchmark::State& state) {
  set_up(48, 90.0f);
  session().display.slab_mode = true;
  session().display.sum_from = {0.0f, 0.0f};
  session().display.sum_to = {1.0f, 0.0f};
  for (auto _ : state) Densovue_Sections::draw_density_section(session());
}
BENCHMARK(BM_Layer_Sum_48)->Unit(benchmark::kMillisecond);

void BM_Layer_48(benchmark::State& state) {
  set_up(48, 90.0f);
  for (auto _ : state) Densovue_Sections::draw_density_section(session());
}
BENCHMARK(BM_Layer_48)->Unit(benchmark::kMillisecond);

// 500 atoms in P 1, all on the drawn layer's slab, drawn over a layer; the overlay alone is the difference to
// BM_Layer_64/1.
void BM_Overlay_500(benchmark::State& state) {
  set_up(63, 90.0f);
  ORVL_Atoms::Allocate_Atom_List(500, session().instructions.atoms);
  for (int k = 1; k <= 500; ++k) {
    char label[8];
    std::snprintf(label, sizeof label, "C%d", k);
    session().instructions.atoms.Atoms(k).Label = label;
    session().instructions.atoms.Atoms(k).Position = {static_cast<float>(k % 23) / 23.0f, static_cast<float>(k % 19) / 19.0f,
                                                0.5f};
  }
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1", session().instructions.space_group);
  session().display.atoms = true;
  for (auto _ : state) Densovue_Sections::draw_density_section(session());
}
BENCHMARK(BM_Overlay_500)->Unit(benchmark::kMillisecond);

}  // namespace
