// Speed of the calculator's neighbour search, as CONN and DIST with "X_*" run it, against gemmi's NeighborSearch
// (gemmi/neighbor.hpp, C++) on the same atoms in the same run. A P 21/c cell of 34 x 40 x 55 A (beta 105) with
// 1000 random atoms in the list (4000 in the cell) and d_max 3.2 A: our side sorts the images of every atom under
// the 4 operators into its grid and searches around every atom, with CONN's window (0.1 A to d_max, both kept,
// the translations reaching d_max) or the "_*" walk's (0.5 A to d_max, both left out, -2..2); gemmi builds its grid
// of the cell's images (populate) and searches around every atom. Before timing, each atom's neighbours (atom and
// distance) are checked to be gemmi's; a difference ends the benchmark with an error. The two sides are timed in
// alternating batches and the fastest batch of each is kept. Without gemmi our figure is printed alone. The plain
// walk (every atom, operator and translation) around one centre is timed alone, for scale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Neighbour_Search.hpp"
#include "paired_timing.hpp"

#ifdef VX_HAVE_GEMMI
#include <gemmi/model.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/unitcell.hpp>
#endif

namespace {

namespace NS = Tabrix_Neighbour_Search;
using NS::Point;

const std::array<float, 6> Cell{34.f, 40.f, 55.f, 90.f, 105.f, 90.f};
constexpr int Atom_Count = 1000;
constexpr float D_Max = 3.2f;

using Pairs = std::vector<std::vector<std::pair<int, float>>>;

struct Setup {
  std::vector<Point> atoms;
  std::vector<NS::Image> images;
};

Setup make() {
  Tabrix_Cell::set_cell(Cell);
  Tabrix_Cell::volume_calculation("no_out");
  Setup s;
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  for (int i = 0; i < Atom_Count; ++i) s.atoms.push_back({u(rng), u(rng), u(rng)});
  // x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2
  const float sign[4][3] = {{1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, 1}};
  const float shift[4][3] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}};
  for (int a = 0; a < Atom_Count; ++a) {
    for (int k = 0; k < 4; ++k) {
      const Point& x = s.atoms[static_cast<std::size_t>(a)];
      s.images.push_back({a, k, {sign[k][0] * x[0] + shift[k][0], sign[k][1] * x[1] + shift[k][1],
                                 sign[k][2] * x[2] + shift[k][2]}});
    }
  }
  return s;
}

NS::Window conn_window() {
  return {0.1f, D_Max, true, {static_cast<int>(Cell[0] / D_Max) + 1, static_cast<int>(Cell[1] / D_Max) + 1,
                              static_cast<int>(Cell[2] / D_Max) + 1}};
}
NS::Window dist_window() { return {0.5f, D_Max, false, {2, 2, 2}}; }

// Our search: the grid of the images, then every atom as a centre; what each finds is kept as (atom, distance).
struct Our_Side {
  const Setup& s;
  NS::Window window;
  Pairs found;
  void operator()() {
    NS::Image_Grid grid;
    grid.build(s.images, D_Max);
    found.resize(s.atoms.size());
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
      std::vector<std::pair<int, float>>& f = found[i];
      f.clear();
      for (const NS::Found& n : grid.find(s.atoms[i], window)) f.emplace_back(s.images[n.image].atom, n.d);
    }
  }
};

// Pairs inside both windows' rounding, sorted: the two sides compute the distance each in its own precision.
[[maybe_unused]] Pairs comparable(Pairs p, const NS::Window& w) {
  for (auto& row : p) {
    std::erase_if(row, [&w](const std::pair<int, float>& x) {
      return x.second < w.lo + 1.0e-3f || x.second > w.hi - 1.0e-3f;
    });
    std::sort(row.begin(), row.end());
  }
  return p;
}

[[maybe_unused]] bool same_pairs(const Pairs& ours, const Pairs& theirs, std::string& why) {
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i].size() != theirs[i].size()) {
      why = "atom " + std::to_string(i + 1) + ": " + std::to_string(ours[i].size()) + " neighbours, gemmi " +
            std::to_string(theirs[i].size());
      return false;
    }
    for (std::size_t k = 0; k < ours[i].size(); ++k) {
      if (ours[i][k].first != theirs[i][k].first || std::fabs(ours[i][k].second - theirs[i][k].second) > 1.0e-3f) {
        why = "atom " + std::to_string(i + 1) + ": neighbour " + std::to_string(k + 1) + " differs";
        return false;
      }
    }
  }
  return true;
}

#ifdef VX_HAVE_GEMMI
struct Gemmi_Side {
  gemmi::UnitCell cell;
  gemmi::Model model{"1"};
  Pairs found;

  explicit Gemmi_Side(const Setup& ours) {
    cell.set(Cell[0], Cell[1], Cell[2], Cell[3], Cell[4], Cell[5]);
    cell.set_cell_images_from_spacegroup(gemmi::find_spacegroup_by_name("P 1 21/c 1"));
    gemmi::Chain chain("A");
    gemmi::Residue residue;
    residue.name = "X";
    for (const Point& x : ours.atoms) {
      gemmi::Atom a;
      a.name = "C";
      a.element = gemmi::El::C;
      a.pos = cell.orthogonalize(gemmi::Fractional(x[0], x[1], x[2]));
      residue.atoms.push_back(a);
    }
    chain.residues.push_back(residue);
    model.chains.push_back(chain);
    found.resize(ours.atoms.size());
  }

  void operator()() {
    gemmi::NeighborSearch ns(model, cell, D_Max);
    ns.populate();
    const std::vector<gemmi::Atom>& atoms = model.chains[0].residues[0].atoms;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      std::vector<std::pair<int, float>>& f = found[i];
      f.clear();
      ns.for_each(atoms[i].pos, '\0', D_Max, [&](const gemmi::NeighborSearch::Mark& m, float d2) {
        if (d2 >= 1.0e-6f) f.emplace_back(m.atom_idx, std::sqrt(d2));
      });
    }
  }
};
#endif

void run(benchmark::State& state, const NS::Window& window) {
  const Setup setup = make();
  Our_Side ours{setup, window, {}};
  for (auto _ : state) ours();
  std::size_t total = 0;
  for (const auto& p : ours.found) total += p.size();
  state.counters["pairs"] = static_cast<double>(total);
#ifdef VX_HAVE_GEMMI
  Gemmi_Side theirs(setup);
  theirs();
  std::string why;
  if (!same_pairs(comparable(ours.found, window), comparable(theirs.found, window), why)) {
    state.SkipWithError(("not gemmi's pairs: " + why).c_str());
    return;
  }
  vx_bench::time_against_peer(state, ours, theirs, 0.05);
#else
  vx_bench::time_alone(state, ours, 0.05);
#endif
}

void BM_Tabrix_Conn_Neighbours_P21c_1000(benchmark::State& state) { run(state, conn_window()); }
BENCHMARK(BM_Tabrix_Conn_Neighbours_P21c_1000)->Unit(benchmark::kMillisecond);

void BM_Tabrix_Dist_All_Images_P21c_1000(benchmark::State& state) { run(state, dist_window()); }
BENCHMARK(BM_Tabrix_Dist_All_Images_P21c_1000)->Unit(benchmark::kMillisecond);

// The walk over every translation CONN tries, around one atom.
void BM_Tabrix_Plain_Walk_One_Centre(benchmark::State& state) {
  const Setup setup = make();
  const NS::Window window = conn_window();
  std::size_t n = 0;
  auto once = [&] { n = NS::plain_walk(setup.images, setup.atoms[0], window).size(); };
  for (auto _ : state) once();
  state.counters["pairs"] = static_cast<double>(n);
  vx_bench::time_alone(state, once, 0.2);
}
BENCHMARK(BM_Tabrix_Plain_Walk_One_Centre)->Unit(benchmark::kMillisecond);

}  // namespace
