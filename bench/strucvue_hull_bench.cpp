// Speed of the 3-D structure viewer's convex hull and coordination polyhedra.
// - Build_Convex_Hull on 10 000 sets of 4 to 12 ligand points (tetrahedra, octahedra, cubes, distorted octahedra
//   and random shells, turned and shifted), against scipy.spatial.ConvexHull (qhull) called from Python on the same
//   sets (strucvue_hull_peer.py under /usr/bin/python3, timed by its own clock and printed back). ratio = ours /
//   scipy's, both by their thread's CPU time; target <= 0.1.
// - Build_Convex_Hull on 2000 random points on a sphere, against the same peer on that one set; target <= 20.
// - Build_Polyhedra for the SiO4 tetrahedra of alpha-quartz (CONN Si O 1.5 1.7, the default box): at most 5 ms. With
//   a display (`xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb bench_strucvue_hull_bench`) the display
//   lists are filled through software OpenGL; without one the row times the corners and hulls alone and says so.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "strucvue_bench_support.hpp"
#include "draw/Scene_Cell.hpp"
#include "draw/Strucvue_View.hpp"
#include "hull/chull3D.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Polyhedra.hpp"
#include "draw/Strucvue_Display.hpp"

namespace {
// The scene (and display) the benchmarks of this file share, as a window owns its one of each.
Scene_Model::Scene scene;
Strucvue_View::Display display;
}  // namespace

namespace {

namespace K = vx::kit;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;
using Set = vx::rt::Mat<float>;

std::vector<Set> ligand_sets() {
  std::mt19937 rng(150);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const std::vector<std::vector<double>> shapes[3] = {
      {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
      {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}};
  std::vector<Set> out;
  for (int s = 0; s < 10000; ++s) {
    std::vector<std::vector<double>> p;
    const int kind = s % 5;
    if (kind < 3) {
      p = shapes[kind];
    } else if (kind == 3) {
      p = shapes[1];
      for (auto& q : p) {
        for (double& c : q) c += 0.15 * uniform(rng);
      }
    } else {
      const int n = 4 + static_cast<int>(rng() % 9);
      for (int k = 0; k < n; ++k) {
        std::vector<double> q{normal(rng), normal(rng), normal(rng)};
        const double r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        for (double& c : q) c /= r;
        p.push_back(q);
      }
    }
    // A turn about z and a shift, as ligands around an atom somewhere in a cell.
    const double t = 3.0 * uniform(rng), sx = 5.0 * uniform(rng), sy = 5.0 * uniform(rng), sz = 5.0 * uniform(rng);
    Set m(3, static_cast<int>(p.size()));
    for (size_t k = 0; k < p.size(); ++k) {
      const int j = static_cast<int>(k) + 1;
      m(1, j) = static_cast<float>(2.0 * (std::cos(t) * p[k][0] - std::sin(t) * p[k][1]) + sx);
      m(2, j) = static_cast<float>(2.0 * (std::sin(t) * p[k][0] + std::cos(t) * p[k][1]) + sy);
      m(3, j) = static_cast<float>(2.0 * p[k][2] + sz);
    }
    out.push_back(std::move(m));
  }
  return out;
}

Set sphere_points() {
  std::mt19937 rng(2000);
  std::normal_distribution<double> normal;
  Set m(3, 2000);
  for (int j = 1; j <= 2000; ++j) {
    const double x = normal(rng), y = normal(rng), z = normal(rng), r = std::sqrt(x * x + y * y + z * z);
    m(1, j) = static_cast<float>(x / r), m(2, j) = static_cast<float>(y / r), m(3, j) = static_cast<float>(z / r);
  }
  return m;
}

// The sets in the peer's file form; empty on failure.
std::string write_sets(const std::vector<Set>& sets) {
  char name[] = "/tmp/strucvue_hull_bench_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "wb");
  bool ok = f != nullptr;
  for (const Set& s : sets) {
    const int n = s.cols();
    ok = ok && std::fwrite(&n, sizeof n, 1, f) == 1;
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= 3; ++i) ok = ok && std::fwrite(&s(i, j), sizeof(float), 1, f) == 1;
    }
  }
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::remove(name);
    return {};
  }
  return name;
}

void against_peer(benchmark::State& state, const std::vector<Set>& sets) {
  long faces = 0;
  chull3D::Hull hull;
  auto once = [&] {
    faces = 0;
    for (const Set& s : sets) {
      chull3D::Build_Convex_Hull(hull, s);
      faces += chull3D::face_count(hull);
    }
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["faces"] = static_cast<double>(faces);
  const std::string file = write_sets(sets);
  if (file.empty()) return state.SetLabel("scipy peer not run: the sets could not be written");
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_STRUCVUE_HULL_PEER_SCRIPT, {file}, text, status);
  std::remove(file.c_str());
  std::istringstream in(text);
  std::string word, word2, word3;
  double peer_ms = 0.0;
  long count = 0, facets = 0;
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(in >> word >> peer_ms >> word2 >> count >> word3 >> facets)) {
    return state.SetLabel("scipy peer not run: " + text.substr(0, text.find('\n')));
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["peer_facets"] = static_cast<double>(facets);
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

void BM_Hull_10000_Ligand_Sets(benchmark::State& state) { against_peer(state, ligand_sets()); }
void BM_Hull_2000_Points_On_A_Sphere(benchmark::State& state) { against_peer(state, {sphere_points()}); }

void BM_Build_Polyhedra_Quartz(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  Scene_Drawing::set_scene_cell(scene, V3{4.9134f, 4.9134f, 5.4052f}, V3{90.0f, 90.0f, 120.0f});
  Scene_Box::set_scene_space_group(scene, "P 32 2 1");
  Scene_Atoms::add_scene_atom(scene, "Si1", "Si", {0.4697f, 0.0f, 2.0f / 3.0f}, 0.5f, 1.11f, false);
  Scene_Atoms::add_scene_atom(scene, "O1", "O", {0.4135f, 0.2669f, 0.7857667f}, 0.5f, 1.26f, false);
  Scene_Bonds::add_bonds_by_species(scene, "Si", "O", 1.5f, 1.7f, 1.0f, false);
  vx::rt::Vec<SM::Polyhedra_Record> result;
  bool found = false;
  auto release = [&] {
    if (!Strucvue_View::gl_bound(display)) return;
    for (int r = 1; r <= result.size(); ++r) {
      for (int l = 1; l <= result(r).display_lists.size(); ++l) glDeleteLists(result(r).display_lists(l), 1);
    }
  };
  auto once = [&] {
    release();
    Scene_Polyhedra::Build_Polyhedra(scene, "Si1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["polyhedra"] = result.size() > 0 ? result(1).centre_positions.cols() : 0;
  if (!found) state.SetLabel("no polyhedron found");
  if (!Strucvue_View::gl_bound(display)) state.SetLabel("no display: the corners and hulls alone");
  release();
}

}  // namespace

BENCHMARK(BM_Hull_10000_Ligand_Sets)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hull_2000_Points_On_A_Sphere)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Polyhedra_Quartz)->Iterations(20)->Unit(benchmark::kMillisecond);
