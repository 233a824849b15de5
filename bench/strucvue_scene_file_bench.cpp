// The 3-D structure viewer's scene file: the read of 200 atoms in P 1 21/c 1 with three CONN lines, one POLY line
// and a magnetic block of 24 terms, bond search, polyhedra and list compilation included (at most 150 ms), the same
// lines when no builder but the magnetic atom's has anything to do (the parsing, at most 5 ms), and the write of that
// scene (at most 10 ms). With a display (run it as
// `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb bench_strucvue_scene_file_bench`) the display lists
// are filled through software OpenGL; without one the rows time the placements alone and say so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "strucvue_bench_support.hpp"
#include "paired_timing.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"
#include "draw/Strucvue_Display.hpp"

namespace {
// The scene (and display) the benchmarks of this file share, as a window owns its one of each.
Scene_Model::Scene scene;
Strucvue_View::Display display;
}  // namespace

namespace {

namespace K = vx::kit;
namespace SR = Scene_Reader;
namespace SW = Scene_Writer;


std::string folder() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / "strucvue_scene_file_bench";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

// 200 atoms, Fe, Co and O, at scattered general positions of a cell of 12 x 9 x 14 A; with builders false the CONN
// and POLY lines name species and a label that no atom has.
std::string scene_file(bool builders) {
  std::ostringstream s;
  s << "CELL 12.0 9.0 14.0 90 104.5 90 MULTIPLE\nSPACEG P 1 21/c 1\nBOX -0.15 1.15 -0.15 1.15 -0.15 1.15\n";
  vx_bench::write_scattered_atoms(s, 200);
  const char* a = builders ? "Fe" : "Xe";
  const char* b = builders ? "O" : "Kr";
  s << "CONN " << a << ' ' << b << " 1.6 2.3\nCONN Co " << b << " 1.6 2.3 RADIUS 0.8\nCONN " << b << ' ' << b
    << " 2.2 2.6 COLOR 1 0 0 1\n";
  s << "POLY " << (builders ? "Fe1" : "Xe1") << " COLOR 0.5 0.5 0.9 0.6 EDGECOL 0 0 0\n";
  // The magnetic block: the four operators of the group with their magnetic ones, and one atom of 24 terms.
  s << "{\nLATTICE P\nK 0 0 0\nK 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y+1/2,-z+1/2\nMSYM -u,v,-w,0.0\n"
       "SYMM -x,-y,-z\nMSYM u,v,w,0.0\nSYMM x,-y+1/2,z+1/2\nMSYM -u,v,-w,0.0\n"
       "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 1.2 GROUP ENVELOP\n";
  for (int t = 0; t < 24; ++t) {
    char line[96];
    std::snprintf(line, sizeof line, "SKP %d 1 %.3f %.3f %.3f 0.0 %.3f 0.0 %.3f\n", 1 + t % 2, 0.1 * t, 1.0 - 0.04 * t,
                  0.2, 0.05 * t, 0.01 * t);
    s << line;
  }
  s << "}\n";
  const std::string name = folder() + (builders ? "/scene.svz" : "/lines.svz");
  std::ofstream(name) << s.str();
  return name;
}

void time_read(benchmark::State& state, bool builders) {
  vx_bench::select_strucvue_display(scene, display);
  const std::string name = scene_file(builders);
  auto once = [&] { SR::read_scene_file(scene, name); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["atoms"] = Scene_Atoms::atom_count(scene);
  state.counters["bond_groups"] = Scene_Bonds::group_count(scene);
  state.counters["polyhedra_groups"] = Scene_Polyhedra_Groups::group_count(scene);
  state.counters["magnetic_terms"] =
      scene.magnetic_atoms.head ? static_cast<double>(scene.magnetic_atoms.head->components.size()) : 0.0;
  if (!Strucvue_View::gl_bound(display)) state.SetLabel("no display: the placements alone");
}

void BM_Read_Scene(benchmark::State& state) { time_read(state, true); }
void BM_Read_Lines_Only(benchmark::State& state) { time_read(state, false); }

void BM_Write_Scene(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  SR::read_scene_file(scene, scene_file(true));
  const std::string name = folder() + "/written.svz";
  auto once = [&] { SW::write_scene_file(scene, name, scene.view_quaternion); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["error"] = scene.write_error ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(BM_Read_Scene)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Lines_Only)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Scene)->Iterations(20)->Unit(benchmark::kMillisecond);
