// One cycle of an integrated-intensity refinement, stage by stage: 20 000 reflections of a P 21/c crystal of 40
// atoms with x, y, z and B of every atom and the scale refined (161 parameters). The structure-factor stage is the
// nuclear kernel with its derivatives for every reflection (Strf_Nuclear, as the cycles call it); the normal-matrix
// stage adds the observations to the normal equations (Accumulate_Set) from the stored F2 and derivatives, timed
// against the multiply-add peak; the whole cycle runs both together; a fourth case times the kernel without
// derivatives. The structure-factor stage is set beside cctbx's direct summation with its gradients
// (structure_factors::direct, then gradients_direct of the site and u_iso of every atom) on the same atoms,
// reflections and form factors, after both sides are checked to give the same F. Without cctbx only our times are
// printed.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "multiply_add_peak.hpp"
#include "paired_timing.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

#ifdef VX_HAVE_CCTBX
#include <cctbx/sgtbx/site_symmetry_table.h>
#include <cctbx/xray/gradients_direct.h>
#endif

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace SI = Vardex_Sxtal_Intensities;

constexpr int N_Refl = 20000, N_Atoms = 40;
constexpr int N_Par = 4 * N_Atoms + 1;  // x, y, z, B of each atom, then the scale
constexpr double Pi = 3.14159265358979323846;

struct Job {
  ORVL_Cell_Metrics::Cell_Type cell{};
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s2;
  std::vector<float> ff;                 // F2 of each reflection
  std::vector<std::vector<float>> deriv; // and its derivatives by parameters 1..N_Par - 1
  SI::Set_Input set;
  std::string error;
};

// F2 of reflection i (0-based) by the nuclear kernel, its derivatives left in DERIV.
float nuclear_f2(const Job& job, int i) {
  const RD::Phase_Record& ph = RD::Phase(1);
  const auto& h = job.hkl[static_cast<size_t>(i)];
  float f2 = 0.0f;
  D::DERIV.fill_zero();
  NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, N_Atoms, 0, ph.Cen,
                   {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])},
                   job.s2[static_cast<size_t>(i)], f2);
  return f2;
}

// The phase and its 40 atoms (mostly carbon, with nitrogen, oxygen and sulphur) in the engine's run data as the
// set-up leaves them, every x, y, z and B refined; the species of Cu K-alpha; the set of observations.
bool load(Job& job) {
  // The first N_Refl of increasing d*.
  vx_bench::Sequence r{4046};
  if (!vx_bench::random_p21c_structure("sxtal_cycle_bench", N_Refl, N_Atoms, N_Par, r, job.cell, job.hkl, job.s2, job.error)) {
    return false;
  }

  // The observations: F2 20 % off the model, sigma 1 % + 1.
  SI::Set_Input& in = job.set;
  in.Npar = N_Par;
  const auto& gr = job.cell.GR;
  in.Metric = {gr(1, 1), gr(2, 2), gr(3, 3), 2.0f * gr(2, 3), 2.0f * gr(1, 3), 2.0f * gr(1, 2)};
  in.Lambda = 1.54056f;
  in.Jtyp = 0;
  in.Scale(1) = 1.0f;
  in.Scale_Num(1) = N_Par;
  in.Rmua = 1.0f;
  job.ff.assign(N_Refl, 0.0f);
  job.deriv.assign(N_Refl, std::vector<float>(N_Par, 0.0f));
  for (int i = 0; i < N_Refl; ++i) {
    const auto& h = job.hkl[static_cast<size_t>(i)];
    const float f2 = nuclear_f2(job, i);
    job.ff[static_cast<size_t>(i)] = f2;
    for (int p = 1; p < N_Par; ++p) job.deriv[static_cast<size_t>(i)][static_cast<size_t>(p)] = D::DERIV(p);
    SI::Reflection_In x;
    x.h = h[0];
    x.k = h[1];
    x.l = h[2];
    x.ICOD = 1;
    x.FOBS = 1.2f * f2;
    x.SIGM = 0.01f * x.FOBS + 1.0f;
    x.Stl = std::sqrt(job.s2[static_cast<size_t>(i)]);
    in.Reflections.push_back(x);
  }
  return true;
}

// The structure-factor stage: F2 and its derivatives of every reflection, as a cycle asks for them.
void structure_factors(const Job& job) {
  for (int i = 0; i < N_Refl; ++i) benchmark::DoNotOptimize(nuclear_f2(job, i));
  benchmark::DoNotOptimize(D::DERIV(1));
}

SI::Extinction no_extinction() {
  return [](int, bool, const vx::rt::V3<float>&, float, float, float, vx::rt::Vec<float>&) { return 1.0f; };
}

// The set's observations into the normal equations, the structure factors given by sf; the number of
// observations.
int normal_equations(const Job& job, const SI::Structure_Factor& sf) {
  vx::rt::Mat<float> rjac(N_Par, N_Par);
  vx::rt::Vec<float> vx(N_Par);
  SI::Set_Output out;
  SI::Accumulate_Set(job.set, sf, no_extinction(), rjac, vx, out);
  benchmark::DoNotOptimize(rjac(1, 1));
  return out.Observations;
}

// The stored F2 and derivatives of each reflection (the structure-factor stage's results).
SI::Structure_Factor stored(const Job& job) {
  return [&job](int r, int, int, int, const vx::rt::V3<float>&, float, vx::rt::Vec<float>& deriv) {
    const std::vector<float>& d = job.deriv[static_cast<size_t>(r - 1)];
    for (int p = 1; p < N_Par; ++p) deriv(p) = d[static_cast<size_t>(p)];
    return job.ff[static_cast<size_t>(r - 1)];
  };
}

// The kernel itself, its derivatives copied from DERIV, as the cycle's dispatch gives them.
SI::Structure_Factor kernel() {
  return [](int r, int, int, int, const vx::rt::V3<float>& hr, float s2, vx::rt::Vec<float>& deriv) {
    const RD::Phase_Record& ph = RD::Phase(1);
    float f2 = 0.0f;
    D::DERIV.fill_zero();
    NS::Strf_Nuclear(1, r, 1, ph.Nsym, N_Atoms, 0, ph.Cen, hr, s2, f2);
    for (int p = 1; p < N_Par; ++p) deriv(p) = D::DERIV(p);
    return f2;
  };
}

void counters(benchmark::State& state) {
  state.counters["reflections"] = N_Refl;
  state.counters["atoms"] = N_Atoms;
  state.counters["parameters"] = N_Par;
}

#ifdef VX_HAVE_CCTBX
// The same atoms for cctbx, with the gradients of their sites and u_iso flagged: u_iso = B / (8 pi^2), the
// Gaussians, f' and f'' of the engine's species slots.
struct Peer : vx_bench::Direct_Peer {
  cctbx::sgtbx::site_symmetry_table sites;
  scitbx::af::shared<double> u_iso_params;
  scitbx::af::shared<std::complex<double>> d_target_d_f;

  explicit Peer(const Job& job)
      : Direct_Peer(scitbx::af::double6(12.3, 9.8, 15.6, 90.0, 104.0, 90.0), "P 1 21/c 1") {
    for (const auto& h : job.hkl) indices.push_back(cctbx::miller::index<>(h[0], h[1], h[2]));
    for (int a = 1; a <= N_Atoms; ++a) {
      const RD::Control_Atom_Record& at = RD::Atoms(a);
      const int k = SD::Atom_Species(a, 1);
      cctbx::xray::scatterer<> s(at.Atom.trimmed(),
                                 cctbx::fractional<>(at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)),
                                 static_cast<double>(at.Val(RD::atom::Biso)) / (8.0 * Pi * Pi), 1.0, at.Typ.trimmed(),
                                 SD::Species_Fp(k, 1),
                                 SD::Species_Fpp(k, 1));
      sites.process(s.apply_symmetry(cell, group, 0.5));
      s.flags.set_use_u_iso(true);
      s.flags.set_grad_site(true);
      s.flags.set_grad_u_iso(true);
      scatterers.push_back(s);
      u_iso_params.push_back(s.u_iso);
    }
    registry.process(scatterers.const_ref());
    vx_bench::assign_engine_species(registry, N_Atoms);
    // A least-squares target's derivatives by F: any values do, the summation is the same work.
    d_target_d_f = f_calc();
  }

  // The peer's structure-factor stage: F of every reflection, then the gradients of the target by every site and
  // u_iso.
  double run() const {
    const auto f = f_calc();
    cctbx::xray::structure_factors::gradients_direct<> g(cell, group, indices.const_ref(), scatterers.const_ref(),
                                                          u_iso_params.const_ref(), registry, sites,
                                                          d_target_d_f.const_ref());
    return std::abs(f[0]) + g.d_target_d_u_iso()[0];
  }
};
#endif

Job* the_job() {
  static Job* job = [] {
    auto* j = new Job;
    load(*j);  // a failure is left in j->error for each case to report
    return j;
  }();
  return job;
}

void BM_Sxtal_Cycle_Structure_Factors(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours = [&] { structure_factors(job); };
  for (auto _ : state) ours();
  counters(state);
#ifdef VX_HAVE_CCTBX
  const Peer peer(job);
  const auto g = peer.f_calc();
  if (!vx_bench::agrees_with_peer(state, job.hkl.size(), 1e-5, [&](size_t i) {
        return std::pair{std::complex<float>(D::ASFA(static_cast<int>(i) + 1, 1), D::BSFA(static_cast<int>(i) + 1, 1)),
                         g[i]};
      }))
    return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.run()); };
  vx_bench::time_against_peer(state, ours, peer_call, 0.3);
#else
  vx_bench::time_alone(state, ours, 0.3);
#endif
}

// The same kernel without derivatives (nothing refined) beside cctbx's summation of F alone, to show what the
// derivatives cost on each side.
void BM_Sxtal_Cycle_Values_Only(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  RD::Run.N_Refined = 0;
  std::function<void()> ours = [&] { structure_factors(job); };
  for (auto _ : state) ours();
  counters(state);
#ifdef VX_HAVE_CCTBX
  const Peer peer(job);
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours, peer_call, 0.3);
#else
  vx_bench::time_alone(state, ours, 0.3);
#endif
  RD::Run.N_Refined = N_Par;
}

// The stage against the multiply-add peak: the chains doing observations x P(P+1)/2 fused multiply-adds, the
// upper triangle's share of the observations, in alternating batches.
void BM_Sxtal_Cycle_Normal_Matrix(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  const SI::Structure_Factor sf = stored(job);
  int observations = 0;
  for (auto _ : state) observations = normal_equations(job, sf);
  counters(state);
  const double multiply_adds = static_cast<double>(observations) * N_Par * (N_Par + 1) / 2.0;
  state.counters["observations"] = observations;
  state.counters["multiply_adds"] = multiply_adds;
  std::function<void()> ours = [&] { normal_equations(job, sf); };
  vx_bench::time_against_peak(state, ours, multiply_adds, 0.3);
}

void BM_Sxtal_Cycle_Whole(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  const SI::Structure_Factor sf = kernel();
  for (auto _ : state) normal_equations(job, sf);
  counters(state);
}

}  // namespace

BENCHMARK(BM_Sxtal_Cycle_Structure_Factors)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sxtal_Cycle_Values_Only)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sxtal_Cycle_Normal_Matrix)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sxtal_Cycle_Whole)->Unit(benchmark::kMillisecond)->Iterations(3);
