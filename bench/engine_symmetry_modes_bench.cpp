// Speed of the structure factor of a symmetry-mode phase (Strf_Symmetry_Modes, Jbt 6) against the nuclear structure
// factor (Strf_Nuclear) of the same phase written with its displaced positions, per reflection, on 2000 reflections
// of P 21/c (a 12.3, b 9.8, c 15.6, beta 104) with ten carbon atoms, each moved by two of six displacive modes,
// without and with the derivatives (every amplitude refined, against every coordinate refined). The effective
// positions and the mode terms are made once (one cycle), as the cycles do. The target: within 1.3 times
// Strf_Nuclear.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace FF = Vardex_Form_Factor;
namespace SM = Vardex_Symmetry_Modes;
namespace SMK = Vardex_Symmetry_Mode_Structure_Factor;
using vx::rt::V3;

constexpr int N_Atoms = 10, N_Refl = 2000;

struct Job {
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s2;
  bool ok = false;
};

// The phase with ten atoms, by its modes or by its displaced positions, and its reflections.
Job& job(bool modes) {
  static Job j[2];
  Job& jb = j[modes ? 1 : 0];
  vx_bench::open_listing("symmetry_modes_bench", "listing.out");
  vx_bench::allocate_one_pattern(N_Refl + 10, 200);
  FF::Reset_Form_Factor_Variables();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Record& ph = RD::Phase(1);
  ORVL_Cell_Metrics::Cell_Type cell;
  if (!vx_bench::set_p21c_phase(cell)) return jb;
  ph.Nat = N_Atoms;
  vx_bench::carbon_species();
  // Six modes; atom j takes modes (j mod 6) + 1 and ((j + 2) mod 6) + 1, with amplitudes 0.1 .. 0.6.
  ph.Jbt = modes ? 6 : 0;
  SM::Reset_Mode_Phases();
  SM::Mode_Phase& mp = Vardex_Test_Access::values<SM::Mode_Phases_Store>().Phases(1);
  mp.N_Amplitudes = 6;
  ph.Furth = modes ? 6 : 0;
  int refined = 0;
  for (int m = 1; m <= 6 && modes; ++m) {
    RD::Phase_Pattern(1, 1).Val(97 + m) = 0.1f * static_cast<float>(m);
    RD::Phase_Pattern(1, 1).Num(97 + m) = ++refined;
    RD::Phase_Pattern(1, 1).Code(97 + m) = 1.0f;
  }
  for (int j = 1; j <= N_Atoms; ++j) {
    RD::Control_Atom_Record& a = RD::Atoms(j);
    a = RD::Control_Atom_Record{};
    a.Atom = std::string("C").append(std::to_string(j));
    a.Typ = "C";
    a.Val(RD::atom::X) = 0.05f + 0.09f * static_cast<float>(j);
    a.Val(RD::atom::Y) = 0.31f - 0.07f * static_cast<float>(j);
    a.Val(RD::atom::Z) = 0.13f + 0.05f * static_cast<float>(j);
    a.Val(RD::atom::Biso) = 1.0f;
    a.Val(RD::atom::Occ) = 1.0f;
    for (const int m : {j % 6 + 1, (j + 2) % 6 + 1}) {
      SM::Mode_Record r;
      r.Nm = m;
      r.Atm = a.Atom.view();
      r.Irrep = "GM1+";
      r.Coeff = 0.02f;
      r.V = {0.6f, -0.3f, 0.74f};
      mp.Vector_Modes.push_back(r);
      // The same structure written with the displaced positions.
      if (!modes)
        for (int k = 1; k <= 3; ++k) a.Val(k) += 0.1f * static_cast<float>(m) * r.Coeff * r.V(k);
    }
    for (const int s : {RD::atom::Biso, RD::atom::Occ}) {
      a.Num(s) = ++refined;
      a.Code(s) = 1.0f;
    }
    if (!modes)
      for (const int s : {RD::atom::X, RD::atom::Y, RD::atom::Z}) {
        a.Num(s) = ++refined;
        a.Code(s) = 1.0f;
      }
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(j, 1) = 1;
  }
  mp.N_Vector = static_cast<int>(mp.Vector_Modes.size());
  RD::Run.N_Refined = refined;
  vx_bench::first_p21c_reflections(cell, ph.SpG, N_Refl, jb.hkl, jb.s2);
  jb.ok = static_cast<int>(jb.hkl.size()) == N_Refl;
  return jb;
}

void run(benchmark::State& state, bool modes, bool derivatives) {
  Job& jb = job(modes);
  if (!jb.ok) {
    state.SkipWithError("the phase could not be set up");
    return;
  }
  if (!derivatives) RD::Run.N_Refined = 0;
  SM::Clear_Mode_Tables();
  const RD::Phase_Record& ph = RD::Phase(1);
  vx_bench::time_each_reflection(state, jb.hkl, jb.s2, [&](int i, const V3<float>& h, float s2, float& f2) {
    if (modes)
      SMK::Strf_Symmetry_Modes(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
    else
      NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  });
}

void BM_Strf_Nuclear_Displaced(benchmark::State& s) { run(s, false, false); }
void BM_Strf_Symmetry_Modes(benchmark::State& s) { run(s, true, false); }
void BM_Strf_Nuclear_Displaced_Derivatives(benchmark::State& s) { run(s, false, true); }
void BM_Strf_Symmetry_Modes_Derivatives(benchmark::State& s) { run(s, true, true); }
BENCHMARK(BM_Strf_Nuclear_Displaced);
BENCHMARK(BM_Strf_Symmetry_Modes);
BENCHMARK(BM_Strf_Nuclear_Displaced_Derivatives);
BENCHMARK(BM_Strf_Symmetry_Modes_Derivatives);

}  // namespace

BENCHMARK_MAIN();
