// Speed of the flipping ratio (Strf_Nuclear_Magnetic_Sx) of a P 4/m m m phase with four magnetic atoms (two MPOL,
// one DIPO, one MULT) over 5000 reflections, without and with the derivatives of every form-factor slot, the scale
// and the extinction, against the engine's nuclear kernel (Strf_Nuclear) on the same atoms and reflections, timed in
// alternating batches of the same run. The target: within three times the nuclear kernel.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/space_group_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "paired_timing.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace SX = Vardex_Sxtal_Data;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace FF = Vardex_Form_Factor;
namespace FR = Vardex_Flipping_Ratio;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

constexpr int N_Refl = 5000;
// Cell edges in angstroms, a = b = A and c = C. The metric set-up and the s2 formula of the
// reflection loop both read them, so the two stay in step when a value changes.
constexpr float A = 8.2f, C = 10.6f;

// h and s2 run in parallel, entry i holding reflection i + 1 of the engine's 1-based numbering.
// refined keeps the full parameter count, because run() overwrites RD::Run.N_Refined. ok turns
// true only at the very end of the set-up, so every early return reports failure.
struct Job {
  std::vector<V3<float>> h;
  std::vector<float> s2;
  int refined = 0;
  bool ok = false;
};

// Builds the phase in the engine's global run data on the first call and hands the same Job to
// both benchmarks afterwards. made is set before the work starts, so a set-up that fails is not
// tried again and ok stays false.
Job& job() {
  static Job jb;
  static bool made = false;
  if (made) return jb;
  made = true;
  vx_bench::open_listing("flipping_ratio_bench", "listing.out");
  vx_bench::allocate_one_pattern(N_Refl + 10, 400);
  FF::Reset_Form_Factor_Variables();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Record& ph = RD::Phase(1);
  CS::Space_Group g;
  CS::Set_SpaceGroup("P 4/m m m", g);
  // P 4/m m m has 16 general positions; any other count means the symbol was not turned into the
  // expected group.
  if (g.Multiplicity != 16) return jb;
  engine_test::set_phase_operators(ph, g);
  ph.Cen = 1;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{A, A, C}, V3<float>{90, 90, 90}, RD::Phase_Cell(ph));
  for (int i = 1; i <= 3; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, i < 3 ? A : C);
  for (int i = 4; i <= 6; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, 90.0f);
  ph.Nat = 4;
  // Species 1: iron, b' 0.945, with the <j0>, <j2> rows of Fe3+.
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s = RD::Scattering_Entry{};
  s.Symbol = "MFE3";
  const float fe3[14] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f,
                         1.3602f, 11.998f,  1.5188f, 5.003f,  0.4705f, 1.991f,  0.0038f};
  for (int i = 1; i <= 14; ++i) s.Table(i) = fe3[i - 1];
  s.Value1 = 0.945f;
  auto& sp = Vardex_Test_Access::values<SD::Scattering_Data_Store>();
  const char* types[4] = {"MPOL", "MPOL", "DIPO", "MULT"};
  // One row per atom, in the order of types, copied to consecutive slots from Form_First. The rows
  // hold 4, 4, 7 and 14 values.
  const std::vector<std::vector<float>> ff = {
      {1, 0.1f, 0, 0},
      {0.9f, 0.2f, 0, 0},
      {1.0f, 0.6f, 0.4f, 30, 0.7f, 75, 3},
      {0.8f, 3.5f, 0.3f, 2.5f, 0.1f, 0.2f, -0.3f, 3, 0.1f, 0.2f, 0.3f, -0.1f, 0.2f, 3.2f}};
  // How many leading form-factor slots of each atom are refined: both MPOL atoms refine two of
  // their four values, the DIPO and MULT atoms their whole row.
  const int slots[4] = {2, 2, 7, 14};
  int refined = 0;
  for (int j = 1; j <= 4; ++j) {
    RD::Control_Atom_Record& a = RD::Atoms(j);
    a = RD::Control_Atom_Record{};
    a.Atom = std::string("Fe").append(std::to_string(j));
    a.Typ = types[j - 1];
    a.N_t = 4;
    // Atom 1 lands at (0.11, 0.22, 0.08) and atom 4 at (0.44, 0.07, 0.32). None of the four lies
    // on a symmetry element, so each has 16 distinct images.
    a.Val(RD::atom::X) = 0.11f * static_cast<float>(j);
    a.Val(RD::atom::Y) = 0.27f - 0.05f * static_cast<float>(j);
    a.Val(RD::atom::Z) = 0.08f * static_cast<float>(j);
    a.Val(RD::atom::Biso) = 0.5f;
    a.Val(RD::atom::Occ) = 1.0f;
    for (size_t k = 0; k < ff[static_cast<size_t>(j - 1)].size(); ++k)
      a.Val(RD::atom::Form_First + static_cast<int>(k)) = ff[static_cast<size_t>(j - 1)][k];
    // Parameter numbers run on without gaps across the atoms: 1-2, 3-4, 5-11 and 12-25. The scale
    // then takes 26.
    for (int k = 0; k < slots[j - 1]; ++k) {
      a.Num(RD::atom::Form_First + k) = ++refined;
      a.Code(RD::atom::Form_First + k) = 1.0f;
    }
    a.Spc = j;
    RD::Orbitals(j) = RD::Orbital_Object{};
    for (int i = 1; i <= 3; ++i) RD::Orbitals(j).Matrix(i, i) = 1.0f;
    sp.Atom_Species(j, 1) = -1;
    sp.Atom_Mag_Species(j, 1) = -1;
  }
  RD::Orbitals(3).Ints(2) = 2;  // DIPO: hydrogen-like 2p
  const int powers[6] = {2, 3, 1, 2, 3, 4};
  for (int i = 1; i <= 6; ++i) RD::Orbitals(4).Ints(i) = powers[i - 1];
  auto& pp = RD::Phase_Pattern(1, 1);
  pp.Val(RD::slot::Sc(1)) = 1.0f;
  pp.Num(RD::slot::Sc(1)) = ++refined;
  pp.Code(RD::slot::Sc(1)) = 1.0f;
  jb.refined = refined;
  Vardex_Test_Access::values<SX::Sxtal_Data_Store>().Polarp = 0.95f;
  Vardex_Test_Access::values<SX::Sxtal_Data_Store>().Polarm = 0.92f;
  // The index limits follow from the s2 cut-off: h = 17 would give 289 / 67.24 / 4 = 1.07 and l =
  // 22 gives 484 / 112.36 / 4 = 1.08, both above 1. The size test stands in all three conditions
  // so that reaching N_Refl ends the whole nest.
  for (int h = 0; h <= 16 && static_cast<int>(jb.h.size()) < N_Refl; ++h)
    for (int k = 0; k <= 16 && static_cast<int>(jb.h.size()) < N_Refl; ++k)
      for (int l = -21; l <= 21 && static_cast<int>(jb.h.size()) < N_Refl; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        // (sin theta / lambda)^2 = 1 / (4 d^2) for a tetragonal cell; (1, 0, 0) gives 1 / 67.24 /
        // 4 = 0.0037.
        const float s2 = ((static_cast<float>(h * h + k * k)) / (A * A) + static_cast<float>(l * l) / (C * C)) / 4.0f;
        if (s2 > 1.0f) continue;
        // Taken before the push_back, so it equals the i + 1 that run() passes for this
        // reflection, and ICOD and GAM are filled under that number.
        const int i = static_cast<int>(jb.h.size()) + 1;
        D::ICOD(i, 1) = 1;
        D::GAM(i, 1) = 0.8f;
        jb.h.push_back(V3<float>{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)});
        jb.s2.push_back(s2);
      }
  FF::Start_Cycle(1);
  jb.ok = static_cast<int>(jb.h.size()) == N_Refl;
  return jb;
}

// Times one pass over all reflections by each kernel. The nuclear side runs without derivatives in
// both cases, so the derivative benchmark's ratio charges the whole cost of the derivatives to the
// flipping ratio.
void run(benchmark::State& state, bool derivatives) {
  Job& jb = job();
  if (!jb.ok) {
    state.SkipWithError("the phase could not be set up");
    return;
  }
  const RD::Phase_Record& ph = RD::Phase(1);
  float sink = 0.0f;
  auto ours = [&] {
    // Set on every pass, not once before timing: the batches alternate and the peer leaves this
    // global at 0, which would otherwise turn the derivatives off after its first batch.
    RD::Run.N_Refined = derivatives ? jb.refined : 0;
    if (derivatives) D::DERIV.fill_zero();
    for (int i = 0; i < N_Refl; ++i) {
      float r = 0.0f;
      FR::Strf_Nuclear_Magnetic_Sx(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, jb.h[static_cast<size_t>(i)],
                                   jb.s2[static_cast<size_t>(i)], r);
      sink += r;
    }
  };
  auto peer = [&] {
    RD::Run.N_Refined = 0;
    for (int i = 0; i < N_Refl; ++i) {
      float f2 = 0.0f;
      NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, jb.h[static_cast<size_t>(i)],
                       jb.s2[static_cast<size_t>(i)], f2);
      sink += f2;
    }
  };
  // The paired timing repeats the passes itself, hence the single iteration registered for each
  // benchmark.
  for (auto _ : state) vx_bench::time_against_peer(state, ours, peer, 0.05);
  // Both kernels add their results to sink, and using it here keeps the compiler from discarding
  // those sums.
  benchmark::DoNotOptimize(sink);
}

void BM_Flipping_Ratio(benchmark::State& s) { run(s, false); }
void BM_Flipping_Ratio_Derivatives(benchmark::State& s) { run(s, true); }
BENCHMARK(BM_Flipping_Ratio)->Iterations(1);
BENCHMARK(BM_Flipping_Ratio_Derivatives)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
