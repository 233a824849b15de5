// Speed of the library's structure factors of a reflection list (Structure_Factors_List) against cctbx's direct
// summation (cctbx::xray::structure_factors::direct): 500 general atoms in P 1 21/c 1 and 37,710 reflections,
// X-rays with the library's own four-Gaussian coefficients on both sides, isotropic B. The benchmark checks
// that the two agree before it times them in alternating batches. Timed for us: the list sums with the tables
// made (what the calculator and the simulator repeat), and the tables made and summed; besides, the structure
// factor of one reflection from the species tables (Structure_Factor_Hkl). Without cctbx only our times print.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cctbx_direct_peer.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "paired_timing.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace SF = ORVL_Structure_Factors;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace CT = ORVL_Chemical_Tables;
namespace RU = ORVL_Reflection_Utilities;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;
constexpr int Atom_Count = 500;
constexpr int Reflection_Count = 37710;
const char* const Species[] = {"C", "N", "O", "S", "Fe"};

struct Job {
  float cell[6] = {21.3f, 18.7f, 24.9f, 90.0f, 101.4f, 90.0f};
  CS::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  RU::Reflection_List reflections;
};

Job make_job() {
  Job job;
  CS::Set_SpaceGroup("P 1 21/c 1", job.group);
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{job.cell[0], job.cell[1], job.cell[2]},
                                      V3<float>{job.cell[3], job.cell[4], job.cell[5]}, cell);
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  ORVL_Atoms::Allocate_Atom_List(Atom_Count, job.atoms);
  for (int j = 1; j <= Atom_Count; ++j) {
    ORVL_Atoms::Atom_Record& a = job.atoms.Atoms(j);
    a.Label = std::string("A").append(std::to_string(j));
    a.Chemical_Symbol = Species[(j - 1) % 5];
    a.Scattering_Symbol = Species[(j - 1) % 5];
    a.Position = V3<float>{u(rng), u(rng), u(rng)};
    a.Occupancy = 1.0f;
    a.B_Iso = 0.5f + 2.0f * u(rng);
  }
  // The first 37,710 reflections of the half-sphere h >= 0, shell by shell in a box.
  std::vector<V3<int>> hkl;
  for (int h = 0; h <= 30 && static_cast<int>(hkl.size()) < Reflection_Count; ++h)
    for (int k = -30; k <= 30 && static_cast<int>(hkl.size()) < Reflection_Count; ++k)
      for (int l = -30; l <= 30 && static_cast<int>(hkl.size()) < Reflection_Count; ++l)
        if (h > 0 || k > 0 || (k == 0 && l > 0)) hkl.push_back(V3<int>{h, k, l});
  job.reflections.NRef = static_cast<int>(hkl.size());
  job.reflections.Ref.allocate(job.reflections.NRef);
  for (int i = 1; i <= job.reflections.NRef; ++i) {
    job.reflections.Ref(i).H = hkl[static_cast<size_t>(i - 1)];
    job.reflections.Ref(i).S = RU::Sin_Theta_Over_Lambda(hkl[static_cast<size_t>(i - 1)], cell);
  }
  return job;
}

#ifdef VX_HAVE_CCTBX
// The same structure for cctbx: u_iso = B / (8 pi^2), occupancy 1 at general positions, and the library's
// four-Gaussian coefficients for every species.
struct Peer : vx_bench::Direct_Peer {
  explicit Peer(const Job& job)
      : Direct_Peer(scitbx::af::double6(job.cell[0], job.cell[1], job.cell[2], job.cell[3], job.cell[4], job.cell[5]),
                    "P 1 21/c 1") {
    for (int i = 1; i <= job.reflections.NRef; ++i) {
      const auto& h = job.reflections.Ref(i).H;
      indices.push_back(cctbx::miller::index<>(h(1), h(2), h(3)));
    }
    for (int j = 1; j <= job.atoms.Atom_Count; ++j) {
      const auto& a = job.atoms.Atoms(j);
      cctbx::xray::scatterer<> s(a.Label.trimmed(), cctbx::fractional<>(a.Position(1), a.Position(2), a.Position(3)),
                                 static_cast<double>(a.B_Iso) / (8.0 * Pi * Pi), 1.0, a.Scattering_Symbol.trimmed(), 0.0, 0.0);
      s.apply_symmetry(cell, group, 0.0);
      scatterers.push_back(s);
    }
    registry.process(scatterers.const_ref());
    CT::Load_Xray_FF_Table();
    for (const char* sp : Species) {
      const vx::rt::Text<4> key(vx::rt::lower(sp));
      for (int t = 1; t <= CT::Xray_FF_Table.size(); ++t) {
        const auto& e = CT::Xray_FF_Table(t);
        if (!(e.Key == key.view())) continue;
        scitbx::af::small<double, 10> ga, gb;
        for (int c = 1; c <= 4; ++c) ga.push_back(e.A(c)), gb.push_back(e.B(c));
        registry.assign(sp, cctbx::eltbx::xray_scattering::gaussian(ga, gb, e.C, true));
        break;
      }
    }
    CT::Release_Xray_FF_Table();
  }
};
#endif

Job& shared_job() {
  static Job job = make_job();
  return job;
}

void time_list(benchmark::State& state, const std::function<void()>& ours_call) {
  Job& job = shared_job();
  for (auto _ : state) ours_call();
  state.counters["reflections"] = job.reflections.NRef;
  state.counters["atoms"] = job.atoms.Atom_Count;
#ifdef VX_HAVE_CCTBX
  Peer peer(job);
  ours_call();
  const scitbx::af::shared<std::complex<double>> g = peer.f_calc();
  const auto pair = [&](size_t i) {
    const auto& r = job.reflections.Ref(static_cast<int>(i) + 1);
    return std::pair{std::complex<double>(r.A, r.B), g[i]};
  };
  if (!vx_bench::agrees_with_peer(state, static_cast<size_t>(job.reflections.NRef), 1e-4, pair)) return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours_call, peer_call, 0.5);
#else
  vx_bench::time_alone(state, ours_call, 0.5);
#endif
}

// The calculator's repeated call: the tables made once, the list summed.
void BM_Structure_Factors_List(benchmark::State& state) {
  Job& job = shared_job();
  SF::Init_SF_Tables(job.reflections, job.atoms, job.group);
  if (SF::SF_Error) {
    state.SkipWithError(SF::SF_Error_Message.trimmed().c_str());
    return;
  }
  time_list(state, [&] { SF::Structure_Factors_List(job.atoms, job.group, job.reflections); });
}
BENCHMARK(BM_Structure_Factors_List)->Unit(benchmark::kMillisecond)->Iterations(1);

// The tables made and the list summed, as a first call does.
void BM_Structure_Factors_List_With_Tables(benchmark::State& state) {
  Job& job = shared_job();
  time_list(state, [&] {
    SF::Init_SF_Tables(job.reflections, job.atoms, job.group);
    SF::Structure_Factors_List(job.atoms, job.group, job.reflections);
  });
}
BENCHMARK(BM_Structure_Factors_List_With_Tables)->Unit(benchmark::kMillisecond)->Iterations(1);

// One reflection from the species tables.
void BM_Structure_Factor_Hkl(benchmark::State& state) {
  Job& job = shared_job();
  SF::Init_SF_Single(job.atoms, "XRA");
  const auto& r = job.reflections.Ref(1000);
  float intensity = 0.0f;
  for (auto _ : state) {
    SF::Structure_Factor_Hkl("S", "X", r.H, r.S * r.S, job.atoms, job.group, intensity);
    benchmark::DoNotOptimize(intensity);
  }
  state.counters["atoms"] = job.atoms.Atom_Count;
}
BENCHMARK(BM_Structure_Factor_Hkl)->Unit(benchmark::kMicrosecond);

}  // namespace
