// Speed of the nuclear structure factor (Strf_Nuclear) of a phase whose ten atoms are oriented objects (hollow
// cylinders, CYLI) against the same phase with ten point atoms, per reflection, on 2000 reflections of P 21/c
// (a 12.3, b 9.8, c 15.6, beta 104), without and with the derivatives of every position, Biso, occupancy and object
// parameter. The objects' frames are taken once (one cycle), as the cycles do; the frame matrix turns the
// scattering vector once per operator. The target: an object atom costs at most three times a point atom.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace FF = Vardex_Form_Factor;
using vx::rt::V3;

constexpr int N_Atoms = 10, N_Refl = 2000;

struct Job {
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s2;
  bool ok = false;
};

// The phase with ten atoms, objects or points, and its reflections.
Job& job(bool objects) {
  static Job j[2];
  Job& jb = j[objects ? 1 : 0];
  vx_bench::open_listing("form_factor_bench", "listing.out");
  vx_bench::allocate_one_pattern(N_Refl + 10, 200);
  FF::Reset_Form_Factor_Variables();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Record& ph = RD::Phase(1);
  ORVL_Cell_Metrics::Cell_Type cell;
  if (!vx_bench::set_p21c_phase(cell)) return jb;
  ph.Nat = N_Atoms;
  vx_bench::carbon_species();
  int refined = 0;
  for (int j = 1; j <= N_Atoms; ++j) {
    RD::Control_Atom_Record& a = RD::Atoms(j);
    a = RD::Control_Atom_Record{};
    a.Atom = std::string("C").append(std::to_string(j));
    a.Typ = objects ? "CYLI" : "C";
    a.N_t = objects ? 4 : 0;
    a.Val(RD::atom::X) = 0.05f + 0.09f * static_cast<float>(j);
    a.Val(RD::atom::Y) = 0.31f - 0.07f * static_cast<float>(j);
    a.Val(RD::atom::Z) = 0.13f + 0.05f * static_cast<float>(j);
    a.Val(RD::atom::Biso) = 1.0f;
    a.Val(RD::atom::Occ) = 1.0f;
    const int slots[5] = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ};
    for (const int s : slots) {
      a.Num(s) = ++refined;
      a.Code(s) = 1.0f;
    }
    if (objects) {
      const float p[13] = {0.8f, 1.6f, 1.2f, 0, 0, 0, 0, 0.3f + 0.1f * static_cast<float>(j), 0.7f, -0.2f, -1.0f, 1.0f, 0};
      for (int k = 0; k < 13; ++k) a.Val(RD::atom::Form_First + k) = p[k];
      for (const int k : {0, 1, 2, 7, 8, 9, 10, 11}) {
        a.Num(RD::atom::Form_First + k) = ++refined;
        a.Code(RD::atom::Form_First + k) = 1.0f;
      }
    }
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(j, 1) = objects ? -1 : 1;
  }
  RD::Run.N_Refined = refined;
  vx_bench::first_p21c_reflections(cell, ph.SpG, N_Refl, jb.hkl, jb.s2);
  FF::Start_Cycle(1);
  jb.ok = static_cast<int>(jb.hkl.size()) == N_Refl;
  return jb;
}

void run(benchmark::State& state, bool objects, bool derivatives) {
  Job& jb = job(objects);
  if (!jb.ok) {
    state.SkipWithError("the phase could not be set up");
    return;
  }
  if (!derivatives) RD::Run.N_Refined = 0;
  const RD::Phase_Record& ph = RD::Phase(1);
  vx_bench::time_each_reflection(state, jb.hkl, jb.s2, [&](int i, const V3<float>& h, float s2, float& f2) {
    NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2);
  });
}

void BM_Strf_Nuclear_PointAtoms(benchmark::State& s) { run(s, false, false); }
void BM_Strf_Nuclear_ObjectAtoms(benchmark::State& s) { run(s, true, false); }
void BM_Strf_Nuclear_PointAtoms_Derivatives(benchmark::State& s) { run(s, false, true); }
void BM_Strf_Nuclear_ObjectAtoms_Derivatives(benchmark::State& s) { run(s, true, true); }
BENCHMARK(BM_Strf_Nuclear_PointAtoms);
BENCHMARK(BM_Strf_Nuclear_ObjectAtoms);
BENCHMARK(BM_Strf_Nuclear_PointAtoms_Derivatives);
BENCHMARK(BM_Strf_Nuclear_ObjectAtoms_Derivatives);

}  // namespace

BENCHMARK_MAIN();
