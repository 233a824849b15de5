// Speed of the 3-D structure viewer's scene lists.
// - search_bond_pairs for CONN Si O 1.5 1.7 on alpha-quartz (P 32 2 1, 9 positions) and for CONN O O 2.4 2.8 on
//   twenty oxygen sites at general positions of F m -3 m (192 operators, a = 40 A), against numpy evaluating the same
//   exhaustive set of distances vectorised over every position, shift and position combination
//   (strucvue_scene_peer.py under /usr/bin/python3, timed by its own clock and printed back). ratio = ours / numpy's,
//   both by their thread's CPU time; target <= 1.0.
// - The expansion of 400 atoms at general positions of F m -3 m (init_scene_atom): at most 5 ms.
// - Compiling the atom lists of that scene (every atom's spheres in the default box, and the atoms scene list): at
//   most 50 ms. With a display (run it as `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//   bench_strucvue_scene_bench`) the display lists are filled through software OpenGL; without one the row times
//   the placements alone and says so.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "strucvue_bench_support.hpp"
#include "draw/Scene_Cell.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Atom_Expansion.hpp"
#include "scene/Bond_Search.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "draw/Strucvue_Display.hpp"

namespace {
// The scene (and display) the benchmarks of this file share, as a window owns its one of each.
Scene_Model::Scene scene;
Strucvue_View::Display display;
}  // namespace

namespace {

namespace AE = Atom_Expansion;
namespace BS = Bond_Search;
namespace BX = Scene_Box;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace K = vx::kit;
namespace SA = Scene_Atoms;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;

void clear_scene(Scene_Model::Scene& scene) {
  Scene_Bonds::delete_all_bond_groups(scene);
  SA::delete_all_scene_atoms(scene);
  scene.box.reset();
  scene.cell.reset();
  scene.molecule_mode = false;
}

// The scene of a case and the two selections of its request; false when the group is not known.
bool prepare(const std::string& which, vx::rt::Vec<SM::Scene_Atom>& one, vx::rt::Vec<SM::Scene_Atom>& two,
             float& dmin, float& dmax, bool& by_species) {
  clear_scene(scene);
  bool found = false;
  by_species = true;
  if (which == "quartz") {
    Scene_Drawing::set_scene_cell(scene, V3{4.9134f, 4.9134f, 5.4052f}, V3{90.0f, 90.0f, 120.0f});
    BX::set_scene_space_group(scene, "P 32 2 1");
    SA::add_scene_atom(scene, "Si1", "Si", {0.4697f, 0.0f, 2.0f / 3.0f}, 0.5f, 1.11f, false);
    SA::add_scene_atom(scene, "O1", "O", {0.4135f, 0.2669f, 0.7857667f}, 0.5f, 1.26f, false);
    SA::select_atoms_by_species(scene, "Si", one, found);
    SA::select_atoms_by_species(scene, "O", two, found);
    dmin = 1.5f, dmax = 1.7f;
  } else {
    Scene_Drawing::set_scene_cell(scene, V3{40.0f, 40.0f, 40.0f}, V3{90.0f, 90.0f, 90.0f});
    BX::set_scene_space_group(scene, "F m -3 m");
    for (int k = 0; k < 20; ++k) {
      const double x = std::fmod(0.05 + 0.043 * k, 1.0), y = std::fmod(0.11 + 0.037 * k, 1.0),
                   z = std::fmod(0.17 + 0.029 * k, 1.0);
      SA::add_scene_atom(scene, std::string("O").append(std::to_string(k + 1)), "O",
                         {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, 0.5f, 1.26f, false);
    }
    SA::select_atoms_by_species(scene, "O", one, found);
    two = one;
    dmin = 2.4f, dmax = 2.8f;
  }
  return scene.space_group && !CS::Symmetry_Error;
}

int bonds(const vx::rt::Vec<SM::Bond_Pair>& pairs) {
  int n = 0;
  for (const SM::Bond_Pair& p : pairs) {
    for (int j = 1; j <= p.segments.cols(); ++j) {
      bool zero = true;
      for (int k = 1; k <= 6; ++k) zero = zero && p.segments(k, j) == 0.0f;
      n += zero ? 0 : 1;
    }
  }
  return n;
}

void search(benchmark::State& state, const std::string& which) {
  vx::rt::Vec<SM::Scene_Atom> one, two;
  float dmin = 0, dmax = 0;
  bool by_species = true;
  if (!prepare(which, one, two, dmin, dmax, by_species)) return state.SkipWithError("the group is not known");
  vx::rt::Vec<SM::Bond_Pair> pairs;
  auto once = [&] { BS::search_bond_pairs(scene, one, two, dmin, dmax, pairs, by_species); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["bonds"] = bonds(pairs);
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_STRUCVUE_SCENE_PEER_SCRIPT, {which}, text, status);
  std::istringstream in(text);
  std::string word, word2;
  double peer_ms = 0.0;
  int count = 0;
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(in >> word >> peer_ms >> word2 >> count)) {
    return state.SetLabel("numpy peer not run: " + text.substr(0, text.find('\n')));
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["peer_bonds"] = count;
  state.counters["ratio"] = best * 1e3 / peer_ms;
  clear_scene(scene);
}

void BM_Search_Quartz(benchmark::State& state) { search(state, "quartz"); }
void BM_Search_Fm3m_20_Atoms(benchmark::State& state) { search(state, "fm3m"); }

// 400 sites at general positions (none on a mirror of the cube).
V3 site(int k) {
  return V3{static_cast<float>(std::fmod(0.013 + 0.0071 * k, 0.47) + 0.011),
            static_cast<float>(std::fmod(0.027 + 0.0053 * k, 0.43) + 0.51),
            static_cast<float>(std::fmod(0.031 + 0.0037 * k, 0.41) + 0.023)};
}

void BM_Expand_400_Atoms_Fm3m(benchmark::State& state) {
  CS::Space_Group g;
  CS::Set_SpaceGroup("F m -3 m", g);
  std::vector<SM::Scene_Atom> atoms(400);
  long positions = 0;
  auto once = [&] {
    positions = 0;
    for (int k = 0; k < 400; ++k) {
      AE::init_scene_atom(scene, "O1", "O", site(k), 0.5f, 1.0f, SM::Colour{1, 0, 0, 1}, g,
                          atoms[static_cast<size_t>(k)]);
      positions += atoms[static_cast<size_t>(k)].multiplicity;
    }
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["positions"] = static_cast<double>(positions);
}

void BM_Compile_Atom_Lists_Fm3m(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  clear_scene(scene);
  Scene_Drawing::set_scene_cell(scene, V3{40.0f, 40.0f, 40.0f}, V3{90.0f, 90.0f, 90.0f});
  BX::set_scene_space_group(scene, "F m -3 m");
  for (int k = 0; k < 400; ++k) SA::add_scene_atom(scene, "O1", "O", site(k), 0.5f, 1.0f, false);
  scene.symmetry_changed = false;
  // The compilation a frame after a change of box does, without the frame's call of the scene list (its drawing).
  auto once = [&] {
    for (SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) SA::build_atom_list(scene, *a);
    SA::build_atoms_scene_list(scene);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  std::vector<V3> spheres;
  long n = 0;
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    SA::sphere_placements(scene, *a, spheres);
    n += static_cast<long>(spheres.size());
  }
  state.counters["ours_ms"] = best * 1e3;
  state.counters["spheres"] = static_cast<double>(n);
  if (!Strucvue_View::gl_bound(display)) state.SetLabel("no display: the placements alone");
  clear_scene(scene);
}

}  // namespace

BENCHMARK(BM_Search_Quartz)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Fm3m_20_Atoms)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expand_400_Atoms_Fm3m)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_Atom_Lists_Fm3m)->Iterations(5)->Unit(benchmark::kMillisecond);
