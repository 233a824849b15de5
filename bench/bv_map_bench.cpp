// Speed of the bond-valence maps (Calc_BVEL_Map and Calc_BVS_Map, their files included) on a 64^3 grid of a
// 2 x 2 x 2 supercell of rutile MnO2 (P 1, 16 MN+4 and 32 O-2) with one mobile H+1 as the test ion, cutoff
// 5 A, against a plain loop in the same run that evaluates exactly the (grid point, image within the cutoff)
// terms of the same map (distance and term) with the same sqrt, exp, erfc and pow, the list of those terms
// made beforehand. The
// sums of the plain loop are checked against the map's grid file first. The sum map runs with a window of
// 0.3 valence units (the repulsion then decides which points keep their sum) and writes its text map. MN+4/O-2 has no printed bond-valence
// parameter, so the sum map takes d0 1.753 and B0 0.37 from a user line.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Atoms_symmetry.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "paired_timing.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace BV = ORVL_Bond_Valence;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

constexpr int Grid = 64;
constexpr float Cutoff = 5.0f;

struct Setup {
  ORVL_Cell_Metrics::Cell_Type cell;
  CS::Space_Group group;
  BV::BV_Atom_List list;
  std::string code;
};

// Rutile MnO2 (a 4.3983, c 2.8730, O at x = 0.3053) doubled along each axis, and one H+1 in a channel.
Setup& rutile() {
  static Setup s = [] {
    Setup r;
    ORVL_Cell_Metrics::Set_Cell_Metrics({8.7966f, 8.7966f, 5.746f}, {90.0f, 90.0f, 90.0f}, r.cell);
    CS::Set_SpaceGroup("P 1", r.group);
    const float x = 0.3053f;
    const float mn[2][3] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    const float o[4][3] = {{x, x, 0}, {-x, -x, 0}, {0.5f + x, 0.5f - x, 0.5f}, {0.5f - x, 0.5f + x, 0.5f}};
    struct Atom {
      const char* symbol;
      float charge;
      V3<float> p;
    };
    std::vector<Atom> atoms;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          auto at = [&](const float* f) {
            return V3<float>{(f[0] + static_cast<float>(i)) / 2.0f, (f[1] + static_cast<float>(j)) / 2.0f,
                             (f[2] + static_cast<float>(k)) / 2.0f};
          };
          for (const auto& m : mn) atoms.push_back({"Mn", 4.0f, at(m)});
          for (const auto& p : o) atoms.push_back({"O", -2.0f, at(p)});
        }
    atoms.push_back({"H", 1.0f, {0.25f, 0.0f, 0.25f}});
    BV::Init_BV_Atom_List(static_cast<int>(atoms.size()), r.list);
    for (int n = 1; n <= r.list.Num_Atoms; ++n) {
      ORVL_Atoms::Atom_Record& a = r.list.Atoms(n);
      const Atom& t = atoms[static_cast<size_t>(n - 1)];
      a.Label = std::string(t.symbol) + std::to_string(n);
      a.Chemical_Symbol = t.symbol;
      a.Scattering_Symbol = t.symbol;
      a.Charge = t.charge;
      a.Position = t.p;
      for (int l = 1; l <= 3; ++l) a.Position(l) -= std::floor(a.Position(l));
      a.Multiplicity = 1;
      a.Occupancy = 1.0f;
    }
    BV::Set_BV_Species(r.list, 1);
    r.code = (std::filesystem::temp_directory_path() / ("vx_bv_map_bench_" + std::to_string(::getpid()))).string();
    return r;
  }();
  return s;
}

// The terms of one map, as the plain loop takes them: per grid point the (atom, distance) pairs within the
// cutoff, and per atom the constants of its term.
struct Terms {
  std::vector<int> first;  // per point, index of its first term; one more entry at the end
  std::vector<int> image;  // per term, its image
  std::vector<float> ix, iy, iz;  // per image, Cartesian coordinates
  std::vector<int> atom;          // per image, its cell atom
  std::vector<char> like;
  std::vector<float> a, b, c, e;  // per cell atom: the term's constants
};

struct Point {
  float x, y, z;
};
Point point(const Setup& s, int i, int j, int k) {
  const vx::rt::M3<float>& m = s.cell.Cr_Orth_cel;
  const float f[3] = {static_cast<float>(i) / Grid, static_cast<float>(j) / Grid, static_cast<float>(k) / Grid};
  return {m(1, 1) * f[0] + m(1, 2) * f[1] + m(1, 3) * f[2], m(2, 1) * f[0] + m(2, 2) * f[1] + m(2, 3) * f[2],
          m(3, 1) * f[0] + m(3, 2) * f[1] + m(3, 3) * f[2]};
}

Terms collect(const Setup& s, bool energy) {
  Terms t;
  ORVL_Atoms::Atom_List copy, cell_atoms;
  ORVL_Atoms::Allocate_Atom_List(s.list.Num_Atoms, copy);
  int kt = 0;
  float rt = 0.0f;
  for (int n = 1; n <= s.list.Num_Atoms; ++n) {
    copy.Atoms(n) = s.list.Atoms(n);
    if (s.list.Species(copy.Atoms(n).Index_Slots(1)).view() == "H+1 ") {
      copy.Atoms(n).Active = false;
      kt = copy.Atoms(n).Index_Slots(1);
      rt = s.list.Radius(kt);
    }
  }
  copy.Atom_Count = s.list.Num_Atoms;
  ORVL_Atoms::Expand_Atoms_To_Cell(s.group, copy, cell_atoms, true);
  for (int n = 1; n <= cell_atoms.Atom_Count; ++n) {
    const ORVL_Atoms::Atom_Record& at = cell_atoms.Atoms(n);
    const int v = at.Index_Slots(1);
    t.like.push_back(at.Charge >= 0.0f);
    if (energy) {
      const float rho = 0.74f * (rt + s.list.Radius(v));
      t.a.push_back(BV::BVEL_Pair_D0(kt, v));
      t.b.push_back(BV::BVEL_Pair_Rmin(kt, v));
      t.c.push_back(BV::BVEL_Pair_Alpha(kt, v));
      t.e.push_back(rho);
    } else {
      t.a.push_back(0.99f * (rt + s.list.Radius(v)));
      t.b.push_back(BV::BVS_Pair_d0(kt, v));
      t.c.push_back(BV::BVS_Pair_B0(kt, v));
      t.e.push_back(0.0f);
    }
  }
  const vx::rt::M3<float>& m = s.cell.Cr_Orth_cel;
  for (int n = 1; n <= cell_atoms.Atom_Count; ++n) {
    const V3<float>& x = cell_atoms.Atoms(n).Position;
    for (int tz = -2; tz <= 2; ++tz)
      for (int ty = -2; ty <= 2; ++ty)
        for (int tx = -2; tx <= 2; ++tx) {
          const float f[3] = {x(1) + static_cast<float>(tx), x(2) + static_cast<float>(ty), x(3) + static_cast<float>(tz)};
          t.ix.push_back(m(1, 1) * f[0] + m(1, 2) * f[1] + m(1, 3) * f[2]);
          t.iy.push_back(m(2, 1) * f[0] + m(2, 2) * f[1] + m(2, 3) * f[2]);
          t.iz.push_back(m(3, 1) * f[0] + m(3, 2) * f[1] + m(3, 3) * f[2]);
          t.atom.push_back(n - 1);
        }
  }
  const float rc2 = Cutoff * Cutoff;
  for (int k = 0; k < Grid; ++k)
    for (int j = 0; j < Grid; ++j)
      for (int i = 0; i < Grid; ++i) {
        t.first.push_back(static_cast<int>(t.image.size()));
        const Point p = point(s, i, j, k);
        for (size_t q = 0; q < t.ix.size(); ++q) {
          const float dx = t.ix[q] - p.x, dy = t.iy[q] - p.y, dz = t.iz[q] - p.z;
          if (dx * dx + dy * dy + dz * dz <= rc2) t.image.push_back(static_cast<int>(q));
        }
      }
  t.first.push_back(static_cast<int>(t.image.size()));
  return t;
}

// The distance of term q of point p, as the map forms it.
inline float term_distance(const Terms& t, const Point& p, int q) {
  const size_t im = static_cast<size_t>(t.image[static_cast<size_t>(q)]);
  const float dx = t.ix[im] - p.x, dy = t.iy[im] - p.y, dz = t.iz[im] - p.z;
  return std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0e-4f);
}

std::vector<Point> grid_points(const Setup& s) {
  std::vector<Point> p;
  for (int k = 0; k < Grid; ++k)
    for (int j = 0; j < Grid; ++j)
      for (int i = 0; i < Grid; ++i) p.push_back(point(s, i, j, k));
  return p;
}

// The values of a grid file; empty when it cannot be read.
std::vector<float> grid_values(const std::string& path) {
  std::vector<float> v(static_cast<size_t>(Grid) * Grid * Grid);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  const bool ok = std::fseek(f, 152, SEEK_SET) == 0 && std::fread(v.data(), sizeof(float), v.size(), f) == v.size();
  std::fclose(f);
  return ok ? v : std::vector<float>{};
}

// False when a value of the map differs from the plain loop's by more than 1e-4 of its size (the distances
// are formed in another order).
bool same_grid(const std::vector<float>& map, const std::vector<float>& plain) {
  if (map.size() != plain.size()) return false;
  for (size_t i = 0; i < map.size(); ++i)
    if (std::abs(map[i] - plain[i]) > 1e-4f * std::max(1.0f, std::abs(plain[i]))) return false;
  return true;
}

void BM_BVEL_Map(benchmark::State& state) {
  Setup& s = rutile();
  BV::init_err_bv();
  BV::Set_Soft_BV_Pair_Table(s.list);
  if (BV::Err_BV) {
    state.SkipWithError(BV::Err_BV_Mess.trimmed().c_str());
    return;
  }
  const Terms t = collect(s, true);
  const std::vector<Point> points = grid_points(s);
  std::vector<float> sums(static_cast<size_t>(Grid) * Grid * Grid);
  // The Coulomb factor of H+1 with MN+4 (w 1): 1 * 4 / sqrt(1 * 4).
  const float coulomb = 4.0f / std::sqrt(4.0f);
  auto plain = [&] {
    for (size_t p = 0; p + 1 < t.first.size(); ++p) {
      float sm = 0.0f, sc = 0.0f;
      const Point pt = points[p];
      for (int q = t.first[p]; q < t.first[p + 1]; ++q) {
        const size_t n = static_cast<size_t>(t.atom[static_cast<size_t>(t.image[static_cast<size_t>(q)])]);
        const float d = term_distance(t, pt, q);
        if (t.like[n]) {
          sc += (std::erfc(d / t.e[n]) / d - std::erfc(Cutoff / t.e[n]) / Cutoff) * coulomb;
        } else {
          const float e = std::exp(t.c[n] * (t.b[n] - d)) - 1.0f;
          sm += (e * e - 1.0f) * t.a[n];
        }
      }
      sums[p] = static_cast<float>(static_cast<double>(sm) + 14.39964485168457 * static_cast<double>(sc));
    }
    benchmark::DoNotOptimize(sums.data());
  };
  auto ours = [&] {
    BV::Calc_BVEL_Map(s.list, s.group, s.cell, s.code, Grid, Grid, Grid, "H+1", Cutoff);
  };
  ours();
  plain();
  if (BV::Err_BV) {
    state.SkipWithError(BV::Err_BV_Mess.trimmed().c_str());
    return;
  }
  if (!same_grid(grid_values(s.code + "_bvel.pgrid"), sums)) {
    state.SkipWithError("the energy map differs from the plain loop");
    return;
  }
  for (auto _ : state) vx_bench::time_against_peer(state, ours, plain, 0.5);
  state.counters["terms_per_point"] = static_cast<double>(t.image.size()) / static_cast<double>(sums.size());
  std::filesystem::remove(s.code + "_bvel.pgrid");
}

void BM_BVS_Map(benchmark::State& state) {
  Setup& s = rutile();
  BV::init_err_bv();
  const std::vector<std::string> lines = {"MN+4 O-2 1.753 0.37"};
  BV::Set_BV_Pair_Table(s.list, 1, lines);
  if (BV::Err_BV) {
    state.SkipWithError(BV::Err_BV_Mess.trimmed().c_str());
    return;
  }
  const Terms t = collect(s, false);
  const std::vector<Point> points = grid_points(s);
  std::vector<float> sums(static_cast<size_t>(Grid) * Grid * Grid), reps(sums.size());
  auto plain = [&] {
    for (size_t p = 0; p + 1 < t.first.size(); ++p) {
      float sv = 0.0f, r = 0.0f;
      const Point pt = points[p];
      for (int q = t.first[p]; q < t.first[p + 1]; ++q) {
        const size_t n = static_cast<size_t>(t.atom[static_cast<size_t>(t.image[static_cast<size_t>(q)])]);
        const float d = term_distance(t, pt, q);
        if (t.like[n])
          r += std::pow(t.a[n] / d, 18.0f);
        else
          sv += std::exp((t.b[n] - d) / t.c[n]);
      }
      sums[p] = sv;
      reps[p] = r;
    }
    benchmark::DoNotOptimize(sums.data());
    benchmark::DoNotOptimize(reps.data());
  };
  // With a window the repulsion decides which points keep their sum, so the map needs every term.
  const float delta = 0.3f;
  float volume = 0.0f;
  auto ours = [&] { BV::Calc_BVS_Map(s.list, s.group, s.cell, s.code, Grid, Grid, Grid, "H+1", Cutoff, delta, &volume); };
  ours();
  plain();
  if (BV::Err_BV) {
    state.SkipWithError(BV::Err_BV_Mess.trimmed().c_str());
    return;
  }
  std::vector<float> kept(sums.size(), 0.0f);
  for (size_t p = 0; p < sums.size(); ++p)
    if (std::abs(sums[p] - 1.0f) <= delta && reps[p] <= 0.01f) kept[p] = sums[p];
  if (!same_grid(grid_values(s.code + "_bvs.pgrid"), kept)) {
    state.SkipWithError("the sum map differs from the plain loop");
    return;
  }
  for (auto _ : state) vx_bench::time_against_peer(state, ours, plain, 0.5);
  state.counters["volume_A3"] = volume;
  std::filesystem::remove(s.code + ".map");
  std::filesystem::remove(s.code + "_bvs.pgrid");
}

BENCHMARK(BM_BVEL_Map)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BVS_Map)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
