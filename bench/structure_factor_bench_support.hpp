// The structure-factor benchmarks' shared set-up of the engine's run data: one pattern, the P 21/c phase several of
// them time, its lowest reflections and the timing of a kernel over them, kept in one place so that the benchmarks
// compare their kernels on the same ground.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "engine_bench_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace vx_bench {

// Deterministic numbers in [0, 1) for generated structures: the same seed gives every run the same atoms.
struct Sequence {
  std::uint64_t s;
  double next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

// Enters the benchmark's scratch folder and opens the engine's listing (unit 7) anew on `file` there.
inline void open_listing(const std::string& bench, const std::string& file) {
  scratch_folder(bench);
  vx::rt::OpenOptions w;
  w.status = "replace";
  w.action = "write";
  vx::rt::open(7, file, w);
}

// The run data sized anew for one pattern and set to the control file's defaults.
inline void allocate_one_pattern(int reflections, int parameters, int points = 100) {
  namespace D = Vardex_Dimensions::Test_Writes;
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = points;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = reflections;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = parameters;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
  Vardex_Run_Data::Test_Writes::Set_Control_Defaults();
}

// Phase 1 in P 21/c (a 12.3, b 9.8, c 15.6, beta 104) with its operators, as the reader leaves it; the cell is
// given back for the reflections' metric. False when the group is refused.
inline bool set_p21c_phase(ORVL_Cell_Metrics::Cell_Type& cell) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace CS = ORVL_Crystallographic_Symmetry;
  RD::Phase_Record& ph = RD::Phase(1);
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{12.3f, 9.8f, 15.6f}, vx::rt::V3<float>{90.0f, 104.0f, 90.0f},
                                      cell, "A");
  RD::Phase_Cell(ph) = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  CS::Set_SpaceGroup("P 21/c", ph.SpG);
  if (CS::Symmetry_Error) return false;
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, "P 21/c", Vardex_Dimensions::Test_Writes::NMAGM);
  return true;
}

// Pattern 1 with phase 1 alone contributing through profile irf, the refinement codes taken as decoded.
inline void single_phase_pattern(int irf) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Pattern(1).Nsc = 0;
  RD::Phase_Pattern(1, 1).Irf = irf;
  RD::Phase_Pattern(1, 1).Jtyp = 0;
  RD::Phase_Pattern(1, 1).Contributes = 1;
}

// The species of the first `atoms` rows of phase 1 for Cu K-alpha X-rays, chosen by the engine from their types
// with every slot of pattern 1 cleared first. False, with the reason in `error`, when the set-up stops the run.
inline bool engine_species(int atoms, std::string& error) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace SD = Vardex_Scattering_Data;
  for (int k = 1; k <= Vardex_Dimensions::N_SPE; ++k) RD::Pattern(1).Scat(k) = RD::Scattering_Entry{};
  auto& species = Vardex_Test_Access::values<SD::Scattering_Data_Store>();
  for (int row = 1; row <= atoms; ++row) species.Atom_Species(row, 1) = 0;
  try {
    SD::Set_Chemical_Species(1, 1, atoms, 0, 3, 0, {RD::Pattern(1).Scat, RD::Phase(1).Phase_Counter});
  } catch (const vx::rt::Stop_Request&) {
    error = "the species set-up stopped the run";
    return false;
  }
  return true;
}

// One X-ray species (carbon's coefficients) in the first slot of pattern 1.
inline void carbon_species() {
  namespace RD = Vardex_Run_Data::Test_Writes;
  RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
  const float c[9] = {2.31f, 20.8439f, 1.02f, 10.2075f, 1.5886f, 0.5687f, 0.865f, 51.6512f, 0.2156f};
  for (int i = 0; i < 9; ++i) e.Table(i + 1) = c[i];
}

// Up to n reflections of increasing d* without the systematic absences of the phase's P 21/c (h >= 0, k >= 0,
// one of each Friedel pair), with s2 = (sin theta / lambda)^2, drawn from |h|, |k|, |l| up to hmax, kmax, lmax.
inline void first_p21c_reflections(const ORVL_Cell_Metrics::Cell_Type& cell,
                                   const ORVL_Crystallographic_Symmetry::Space_Group& group, int n,
                                   std::vector<std::array<int, 3>>& hkl, std::vector<float>& s2, int hmax = 14,
                                   int kmax = 12, int lmax = 18) {
  std::vector<std::pair<double, std::array<int, 3>>> all;
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= kmax; ++k)
      for (int l2 = -lmax; l2 <= lmax; ++l2) {
        if ((h == 0 && k == 0 && l2 <= 0) || (h == 0 && l2 < 0)) continue;
        if (ORVL_Reflection_Utilities::Reflection_Absent(vx::rt::V3<int>{h, k, l2}, group)) continue;
        double q = 0.0;
        const double hv[3] = {static_cast<double>(h), static_cast<double>(k), static_cast<double>(l2)};
        for (int i = 0; i < 3; ++i)
          for (int m = 0; m < 3; ++m) q += hv[i] * static_cast<double>(cell.GR(i + 1, m + 1)) * hv[m];
        all.push_back({q, {h, k, l2}});
      }
  std::sort(all.begin(), all.end());
  hkl.clear();
  s2.clear();
  for (int i = 0; i < n && i < static_cast<int>(all.size()); ++i) {
    hkl.push_back(all[static_cast<std::size_t>(i)].second);
    s2.push_back(static_cast<float>(all[static_cast<std::size_t>(i)].first / 4.0));
  }
}

// Phase 1 of one pattern in the engine's run data as the set-up leaves it: P 21/c with n_atoms atoms drawn from
// the sequence r, which goes on for the caller (mostly carbon, with nitrogen, oxygen and sulphur), every x, y, z and B refined, their species, and the
// first n_refl reflections of increasing d*; n_par parameters are refined in all, the atoms' first. The listing and
// the pattern's arrays are the bench's own; false with the reason when a step is refused.
inline bool random_p21c_structure(const std::string& listing, int n_refl, int n_atoms, int n_par, Sequence& r,
                                  ORVL_Cell_Metrics::Cell_Type& cell, std::vector<std::array<int, 3>>& hkl,
                                  std::vector<float>& s2, std::string& error) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  open_listing(listing, "species.out");
  allocate_one_pattern(n_refl + 10, n_par + 10);
  RD::Clear_Phase_Record(RD::Phase(1));
  if (!set_p21c_phase(cell)) {
    error = "the group P 21/c was refused";
    return false;
  }
  RD::Run.Cry = 1;
  single_phase_pattern(4);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Nat = n_atoms;
  int np = 0;
  for (int a = 1; a <= n_atoms; ++a) {
    const double u = r.next();
    const char* type = u < 0.66 ? "C" : u < 0.82 ? "N" : u < 0.96 ? "O" : "S";
    RD::Control_Atom_Record& at = RD::Atoms(a);
    at = RD::Control_Atom_Record{};
    at.Atom = std::string(type).append(std::to_string(a));
    at.Typ = type;
    at.N_t = 1;
    for (int i = 0; i < 3; ++i) at.Val(RD::atom::X + i) = static_cast<float>(r.next());
    at.Val(RD::atom::Biso) = static_cast<float>(1.5 + 3.0 * r.next());
    at.Val(RD::atom::Occ) = 1.0f;
    for (const int k : {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso}) {
      at.Num(k) = ++np;
      at.Code(k) = 1.0f;
    }
  }
  RD::Run.N_Refined = n_par;
  if (!engine_species(ph.Nat, error)) return false;
  first_p21c_reflections(cell, ph.SpG, n_refl, hkl, s2, 24, 19, 30);
  if (static_cast<int>(hkl.size()) < n_refl) {
    error = "too few reflections generated";
    return false;
  }
  return true;
}

// The benchmark's loop over every reflection, kernel(i, h, s2, f2) for reflection i (0-based), and its figures
// per reflection.
template <typename Kernel>
void time_each_reflection(benchmark::State& state, const std::vector<std::array<int, 3>>& hkl,
                          const std::vector<float>& s2, Kernel&& kernel) {
  const int n = static_cast<int>(hkl.size());
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const auto& h = hkl[static_cast<std::size_t>(i)];
      float f2 = 0.0f;
      kernel(i, vx::rt::V3<float>{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
             s2[static_cast<std::size_t>(i)], f2);
      benchmark::DoNotOptimize(f2);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_reflection"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace vx_bench

#ifdef VX_HAVE_CCTBX
#include "cctbx_direct_peer.hpp"

namespace vx_bench {

// The peer's form factor of every atom row's type: the four Gaussians and the constant of the engine's species
// slot of that row (pattern 1), so that both sides sum the same f0.
inline void assign_engine_species(cctbx::xray::scattering_type_registry& registry, int atoms) {
  namespace SD = Vardex_Scattering_Data;
  for (int row = 1; row <= atoms; ++row) {
    const int k = SD::Atom_Species(row, 1);
    scitbx::af::small<double, 10> ga, gb;
    for (int i = 0; i < 4; ++i) {
      ga.push_back(SD::Species_Coef(2 * i + 1, k, 1));
      gb.push_back(SD::Species_Coef(2 * i + 2, k, 1));
    }
    registry.assign(Vardex_Run_Data::Test_Writes::Atoms(row).Typ.trimmed(),
                    cctbx::eltbx::xray_scattering::gaussian(ga, gb, SD::Species_Coef(9, k, 1), true));
  }
}

}  // namespace vx_bench
#endif
