// Speed of filling the neighbour table (Fill_Coordination_Table, no listing) against gemmi's NeighborSearch
// (gemmi/neighbor.hpp, C++) finding the neighbours of the same atoms within the same limit: building its grid
// of the cell's images (populate) and one search around each atom. Two structures of random atoms:
// a P 1 cell of 40 A with 4000 atoms and dmax 3.5, and a P 21/c cell of 20 x 25 x 30 A (beta 105) with 600
// atoms in the asymmetric unit and dmax 3.2. Before timing, each atom's neighbours (atom and distance) are
// checked to be gemmi's; a difference ends the benchmark with an error. The two sides are timed in
// alternating batches and the fastest batch of each is kept. Without gemmi our figure is printed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "paired_timing.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

#ifdef VX_HAVE_GEMMI
#include <gemmi/model.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/unitcell.hpp>
#endif

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

struct Structure {
  const char* group;
  V3<float> lengths;
  V3<float> angles;
  int atoms;
  float dmax;
};

const Structure P1_Cell{"P 1", {40.0f, 40.0f, 40.0f}, {90.0f, 90.0f, 90.0f}, 4000, 3.5f};
const Structure P21c_Cell{"P 1 21/c 1", {20.0f, 25.0f, 30.0f}, {90.0f, 105.0f, 90.0f}, 600, 3.2f};

struct Setup {
  ORVL_Cell_Metrics::Cell_Type cell;
  CS::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  int room = 0;
};

void make(const Structure& s, Setup& out) {
  ORVL_Cell_Metrics::Set_Cell_Metrics(s.lengths, s.angles, out.cell);
  CS::Set_SpaceGroup(s.group, out.group);
  ORVL_Atoms::Allocate_Atom_List(s.atoms, out.atoms);
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = 1; i <= s.atoms; ++i) {
    out.atoms.Atoms(i).Label = "C" + std::to_string(i);
    out.atoms.Atoms(i).Position = V3<float>{u(rng), u(rng), u(rng)};
  }
  GC::Allocate_Coordination_Table(out.atoms, out.group.Multiplicity, s.dmax, out.room);
}

// Each atom's neighbours as (atom, distance) pairs, sorted, from the table.
std::vector<std::vector<std::pair<int, float>>> table_pairs(int n) {
  std::vector<std::vector<std::pair<int, float>>> p(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= GC::Coordination_Table.Coordination(i); ++k)
      p[static_cast<size_t>(i - 1)].emplace_back(GC::Coordination_Table.Neighbour_Atoms(k, i) - 1,
                                                 GC::Coordination_Table.Distances(k, i));
    std::sort(p[static_cast<size_t>(i - 1)].begin(), p[static_cast<size_t>(i - 1)].end());
  }
  return p;
}

#ifdef VX_HAVE_GEMMI
struct Gemmi_Side {
  gemmi::UnitCell cell;
  gemmi::Model model{"1"};
  double dmax = 0.0;
  std::vector<std::vector<std::pair<int, float>>> found;

  Gemmi_Side(const Structure& s, const Setup& ours) : dmax(s.dmax) {
    cell.set(s.lengths(1), s.lengths(2), s.lengths(3), s.angles(1), s.angles(2), s.angles(3));
    cell.set_cell_images_from_spacegroup(gemmi::find_spacegroup_by_name(s.group));
    gemmi::Chain chain("A");
    gemmi::Residue residue;
    residue.name = "X";
    for (int i = 1; i <= ours.atoms.Atom_Count; ++i) {
      gemmi::Atom a;
      a.name = "C";
      a.element = gemmi::El::C;
      const V3<float>& x = ours.atoms.Atoms(i).Position;
      a.pos = cell.orthogonalize(gemmi::Fractional(x(1), x(2), x(3)));
      residue.atoms.push_back(a);
    }
    chain.residues.push_back(residue);
    model.chains.push_back(chain);
    found.resize(static_cast<size_t>(ours.atoms.Atom_Count));
  }

  // The grid of the images and one search per atom; what each finds is kept, as the table keeps it.
  void operator()() {
    gemmi::NeighborSearch ns(model, cell, dmax);
    ns.populate();
    const std::vector<gemmi::Atom>& atoms = model.chains[0].residues[0].atoms;
    const float r = static_cast<float>(dmax);
    for (size_t i = 0; i < atoms.size(); ++i) {
      std::vector<std::pair<int, float>>& f = found[i];
      f.clear();
      ns.for_each(atoms[i].pos, '\0', r, [&](const gemmi::NeighborSearch::Mark& m, float d2) {
        if (d2 >= 1.0e-6f) f.emplace_back(m.atom_idx, std::sqrt(d2));
      });
    }
  }
};

// Both sides find the same neighbours of every atom: the same atoms at the same distances.
bool same_pairs(const std::vector<std::vector<std::pair<int, float>>>& ours,
                std::vector<std::vector<std::pair<int, float>>> theirs, std::string& why) {
  for (size_t i = 0; i < ours.size(); ++i) {
    std::sort(theirs[i].begin(), theirs[i].end());
    if (ours[i].size() != theirs[i].size()) {
      why = "atom " + std::to_string(i + 1) + ": " + std::to_string(ours[i].size()) + " neighbours, gemmi " +
            std::to_string(theirs[i].size());
      return false;
    }
    for (size_t k = 0; k < ours[i].size(); ++k) {
      if (ours[i][k].first != theirs[i][k].first || std::fabs(ours[i][k].second - theirs[i][k].second) > 1.0e-3f) {
        why = "atom " + std::to_string(i + 1) + ": neighbour " + std::to_string(k + 1) + " differs";
        return false;
      }
    }
  }
  return true;
}
#endif

void run(benchmark::State& state, const Structure& s) {
  Setup setup;
  make(s, setup);
  auto ours = [&] { GC::Fill_Coordination_Table(setup.room, s.dmax, setup.cell, setup.group, setup.atoms); };
  for (auto _ : state) ours();
  if (GC::Err_Geom_Calc) {
    state.SkipWithError(GC::Err_Geom_Calc_Mess.trimmed().c_str());
    return;
  }
  const auto pairs = table_pairs(setup.atoms.Atom_Count);
  size_t total = 0;
  for (const auto& p : pairs) total += p.size();
  state.counters["pairs"] = static_cast<double>(total);

#ifdef VX_HAVE_GEMMI
  Gemmi_Side theirs(s, setup);
  theirs();
  std::string why;
  if (!same_pairs(pairs, theirs.found, why)) {
    state.SkipWithError(("not gemmi's pairs: " + why).c_str());
    return;
  }
  vx_bench::time_against_peer(state, ours, theirs, 0.05);
#else
  vx_bench::time_alone(state, ours, 0.05);
#endif
  GC::Release_Coordination_Table();
}

void BM_Neighbour_Table_P1_4000(benchmark::State& state) { run(state, P1_Cell); }
BENCHMARK(BM_Neighbour_Table_P1_4000)->Unit(benchmark::kMillisecond);

void BM_Neighbour_Table_P21c_600(benchmark::State& state) { run(state, P21c_Cell); }
BENCHMARK(BM_Neighbour_Table_P21c_600)->Unit(benchmark::kMillisecond);

}  // namespace
