// Speed of the 3-D structure viewer's magnetic moments, on one magnetic atom of 24 components (24 propagation
// vectors) at a general position of a cubic cell with lattice F and the 48 operators of m -3 m: 192 sites.
// - add_magnetic_atom (the spreading over the sites with every site coefficient, and the arrow placements): at most
//   5 ms. Its display lists are left to the next row, which compiles them.
// - compile_magnetic_atom_lists for that atom in a box of 2 x 2 x 2 cells, with envelopes and their edges: at most
//   50 ms. With a display (run it as `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
//   bench_strucvue_magnetic_bench`) the lists are filled through software OpenGL; without one the row times the
//   placements and envelope points alone and says so.
// - The moment listing of that scene (write_magnetic_moments into a file): at most 50 ms.
// - The moment evaluation, sum over the components of Re(S exp(-2 pi i (k . L + phi))), at every site in every cell
//   from -1 to 3 along each axis, against numpy's vectorised evaluation of the same formula over the same site
//   coefficients (strucvue_magnetic_peer.py under /usr/bin/python3, timed by its own clock and printed back).
//   ratio = ours / numpy's, both by their thread's CPU time; target <= 1.0.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "strucvue_bench_support.hpp"
#include "draw/Scene_Cell.hpp"
#include "draw/Scene_Moments.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/units.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Moment_Listing.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Magnetic_Block.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "draw/Strucvue_Display.hpp"

namespace {
// The scene (and display) the benchmarks of this file share, as a window owns its one of each.
Scene_Model::Scene scene;
Strucvue_View::Display display;
}  // namespace

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace K = vx::kit;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;


std::string folder() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("strucvue_magnetic_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

// The store: lattice F, the 48 rotations of m -3 m with their magnetic operators det(R) R, 24 propagation vectors.
void store_symmetry() {
  CS::Space_Group g;
  CS::Set_SpaceGroup("P m -3 m", g);
  std::vector<std::string> symm, msym;
  for (int j = 1; j <= g.Multiplicity; ++j) {
    const std::string text = g.Operator_Texts(j).trimmed();
    symm.push_back(text);
    msym.push_back(Scene_Magnetic_Block::list_magnetic_text(text, "1", true));
  }
  std::vector<V3> k;
  for (int c = 0; c < 24; ++c) {
    k.push_back(V3{0.5f * static_cast<float>(c % 2), 0.125f * static_cast<float>(c % 5),
                   0.1f * static_cast<float>(c % 7)});
  }
  SG::store_magnetic_symmetry(scene, "F", k, symm, msym, 24, static_cast<int>(symm.size()), 1);
}

std::vector<SG::Component_Input> components() {
  std::vector<SG::Component_Input> out;
  for (int c = 0; c < 24; ++c) {
    SG::Component_Input in;
    in.k_index = c + 1;
    in.set_index = 1;
    const float f = 0.1f * static_cast<float>(c + 1);
    in.coefficient = {std::complex<float>(1.0f + f, 0.5f * f), std::complex<float>(-f, 0.3f),
                      std::complex<float>(0.2f, -0.7f * f)};
    in.phase = 0.01f * static_cast<float>(c);
    in.colour = SM::Colour{f, 0.5f, 1.0f - f, 1.0f};
    out.push_back(in);
  }
  return out;
}

SG::Drawing_Options envelopes() {
  SG::Drawing_Options o;
  o.envelope = true;
  o.edge = true;
  return o;
}

void add_atom() {
  SG::add_magnetic_atom(scene, "Mn1", "Mn", V3{0.1f, 0.2f, 0.3f}, components(), 1.0f, false, true, 24, envelopes());
}

// The scene of every row: the cell, the box of 2 x 2 x 2 cells, the store and the atom.
void prepare() {
  SG::delete_all_magnetic_atoms(scene);
  Scene_Drawing::set_scene_cell(scene, V3{4.43f, 4.43f, 4.43f}, V3{90.0f, 90.0f, 90.0f});
  Scene_Box::set_scene_box(scene, 0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 2.0f);
  store_symmetry();
  add_atom();
}

void BM_Add_Magnetic_Atom(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  prepare();
  const bool bound = Strucvue_View::gl_bound(display);
  Strucvue_View::bind_gl(scene, display, false);  // the lists are the next row's
  auto once = [&] {
    SG::delete_all_magnetic_atoms(scene);
    add_atom();
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  Strucvue_View::bind_gl(scene, display, bound);
  state.counters["ours_ms"] = best * 1e3;
  state.counters["sites"] = static_cast<double>(scene.magnetic_atoms.head->site_positions.size());
}

void BM_Build_Magnetic_Atom_Lists(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  prepare();
  auto once = [&] { Scene_Drawing::compile_magnetic_atom_lists(scene, *scene.magnetic_atoms.head); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  state.counters["ours_ms"] = best * 1e3;
  const auto arrows = Scene_Moments::arrow_placements(scene, *scene.magnetic_atoms.head);
  state.counters["arrows"] = static_cast<double>(arrows.size());
  if (!Strucvue_View::gl_bound(display)) state.SetLabel("no display: the placements and envelope points alone");
}

void BM_Moment_Listing(benchmark::State& state) {
  vx_bench::select_strucvue_display(scene, display);
  prepare();
  const std::string name = folder() + "/temp.dat";
  long bytes = 0;
  auto once = [&] {
    const int unit = vx::rt::free_unit();
    vx::rt::OpenOptions o;
    o.status = "unknown";
    o.action = "write";
    vx::rt::open(unit, name, o);
    Moment_Listing::write_magnetic_moments(scene, unit);
    vx::rt::close(unit);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Wall));
  bytes = static_cast<long>(std::filesystem::file_size(name));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The cells of the evaluation, -1 to 3 along each axis (the listing's range for the box 0 to 2).
std::vector<V3> cells() {
  std::vector<V3> out;
  for (int x = -1; x <= 3; ++x) {
    for (int y = -1; y <= 3; ++y) {
      for (int z = -1; z <= 3; ++z) out.push_back(V3{float(x), float(y), float(z)});
    }
  }
  return out;
}

void BM_Moment_Evaluation(benchmark::State& state) {
  prepare();
  const SM::Scene_Magnetic_Atom& a = *scene.magnetic_atoms.head;
  const int sites = static_cast<int>(a.site_positions.size());
  const std::vector<V3> ls = cells();
  double total = 0.0;
  // As the arrows' builder evaluates them: the phase factors once per cell, then every site of the cell.
  auto once = [&] {
    double t = 0.0;
    for (const V3& l : ls) {
      const std::vector<std::complex<float>> f = Scene_Moments::cell_factors(scene, a, l);
      for (int m = 1; m <= sites; ++m) {
        const V3 v = Scene_Moments::site_moment_from_factors(scene, a, m, f);
        t += static_cast<double>(std::fabs(v(1)) + std::fabs(v(2)) + std::fabs(v(3)));
      }
    }
    total = t;
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["sum"] = total;

  // The peer's input: the k vectors and phases of the components, then every site's coefficients.
  const std::string input = folder() + "/coefficients.txt";
  {
    std::ofstream out(input);
    out.precision(9);
    out << a.components.size() << ' ' << sites << '\n';
    for (const SM::Moment_Component& c : a.components) {
      const V3& k = scene.magnetic_symmetry.mag_k_vectors[static_cast<std::size_t>(c.k_index - 1)];
      out << k(1) << ' ' << k(2) << ' ' << k(3) << ' ' << c.phase << '\n';
    }
    for (const SM::Moment_Component& c : a.components) {
      for (const SM::Complex3& s : c.site_coefficients) {
        for (const auto& v : s) out << v.real() << ' ' << v.imag() << ' ';
        out << '\n';
      }
    }
  }
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_STRUCVUE_MAGNETIC_PEER_SCRIPT, {input}, text, status);
  std::istringstream in(text);
  std::string word, word2;
  double peer_ms = 0.0, peer_sum = 0.0;
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(in >> word >> peer_ms >> word2 >> peer_sum)) {
    return state.SetLabel("numpy peer not run: " + text.substr(0, text.find('\n')));
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["peer_sum"] = peer_sum;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

}  // namespace

BENCHMARK(BM_Add_Magnetic_Atom)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Magnetic_Atom_Lists)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Moment_Listing)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Moment_Evaluation)->Iterations(5)->Unit(benchmark::kMillisecond);
