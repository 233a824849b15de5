// Speed of the structure factor of a symmetry-mode phase (Strf_Symmetry_Modes, Jbt 6) against the nuclear structure
// factor (Strf_Nuclear) of the same phase written with its displaced positions, per reflection, on 2000 reflections
// of P 21/c (a 12.3, b 9.8, c 15.6, beta 104) with ten carbon atoms, each moved by two of six displacive modes,
// without and with the derivatives (every amplitude refined, against every coordinate refined). The effective
// positions and the mode terms are made once (one cycle), as the cycles do. The target: within 1.3 times
// Strf_Nuclear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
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
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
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
  vx_bench::scratch_folder("symmetry_modes_bench");
  vx::rt::OpenOptions w;
  w.status = "replace";
  w.action = "write";
  vx::rt::open(7, "listing.out", w);
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 100;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = N_Refl + 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 200;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  FF::Reset_Form_Factor_Variables();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Pattern(1, 1).Contributes = 1;
  RD::Phase_Record& ph = RD::Phase(1);
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{12.3f, 9.8f, 15.6f}, V3<float>{90.0f, 104.0f, 90.0f}, cell, "A");
  ph.Cell = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  CS::Set_SpaceGroup("P 21/c", ph.SpG);
  if (CS::Symmetry_Error) return jb;
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, "P 21/c", D::NMAGM);
  ph.Nat = N_Atoms;
  // One X-ray species (carbon's coefficients) for every atom.
  RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
  const float c[9] = {2.31f, 20.8439f, 1.02f, 10.2075f, 1.5886f, 0.5687f, 0.865f, 51.6512f, 0.2156f};
  for (int i = 0; i < 9; ++i) e.Table(i + 1) = c[i];
  // Six modes; atom j takes modes (j mod 6) + 1 and ((j + 2) mod 6) + 1, with amplitudes 0.1 .. 0.6.
  ph.Jbt = modes ? 6 : 0;
  SM::Reset_Mode_Phases();
  SM::Mode_Phase& mp = SM::Phases(1);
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
  std::vector<std::pair<double, std::array<int, 3>>> all;
  for (int h = 0; h <= 14; ++h)
    for (int k = 0; k <= 12; ++k)
      for (int l2 = -18; l2 <= 18; ++l2) {
        if ((h == 0 && k == 0 && l2 <= 0) || (h == 0 && l2 < 0)) continue;
        if (RU::Reflection_Absent(vx::rt::V3<int>{h, k, l2}, ph.SpG)) continue;
        double q = 0.0;
        const double hv[3] = {static_cast<double>(h), static_cast<double>(k), static_cast<double>(l2)};
        for (int i = 0; i < 3; ++i)
          for (int m = 0; m < 3; ++m) q += hv[i] * static_cast<double>(cell.GR(i + 1, m + 1)) * hv[m];
        all.push_back({q, {h, k, l2}});
      }
  std::sort(all.begin(), all.end());
  jb.hkl.clear();
  jb.s2.clear();
  for (int i = 0; i < N_Refl && i < static_cast<int>(all.size()); ++i) {
    jb.hkl.push_back(all[static_cast<size_t>(i)].second);
    jb.s2.push_back(static_cast<float>(all[static_cast<size_t>(i)].first / 4.0));
  }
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
  for (auto _ : state) {
    for (int i = 0; i < N_Refl; ++i) {
      const auto& h = jb.hkl[static_cast<size_t>(i)];
      float f2 = 0.0f;
      const V3<float> hv{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
      if (modes)
        SMK::Strf_Symmetry_Modes(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, jb.s2[static_cast<size_t>(i)], f2);
      else
        NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, jb.s2[static_cast<size_t>(i)], f2);
      benchmark::DoNotOptimize(f2);
    }
  }
  state.SetItemsProcessed(state.iterations() * N_Refl);
  state.counters["per_reflection"] =
      benchmark::Counter(static_cast<double>(N_Refl), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
