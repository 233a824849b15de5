// One cycle of a Laue refinement, stage by stage: 20 000 observations of a P 21/c crystal of 20 atoms, each at its
// own wavelength (0.8-3.2 A) and detector angle, with x, y, z and B of every atom, the scale, the four coefficients
// of a Chebyshev spectrum and the extinction refined (86 parameters). The structure-factor stage is the nuclear
// kernel with its derivatives for every reflection, as the Laue calculation asks for each generated reflection once;
// the correction stage is the spectrum, efficiency and extinction of every observation with their log-derivatives
// (Observation_Correction); the normal-matrix stage adds the observations to the normal equations
// (Accumulate_Laue_Phase) from the stored F2, corrections and derivatives; the whole cycle runs the three together.
// The correction stage is timed against the structure-factor stage in the same run: its target is a fifth of it.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "cycle/Vardex_Laue_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "paired_timing.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace LI = Vardex_Laue_Intensities;

constexpr int N_Obs = 20000, N_Atoms = 20;
constexpr int N_Struct = 4 * N_Atoms;            // x, y, z, B of each atom
constexpr int P_Scale = N_Struct + 1;            // then the scale,
constexpr int P_Flux = N_Struct + 2;             // the four spectrum coefficients
constexpr int P_Ext = N_Struct + 6;              // and the extinction
constexpr int N_Par = P_Ext;

struct Observation {
  vx::rt::V3<float> hr{};
  float s = 0.0f, lambda = 0.0f, nu = 0.0f, f0 = 0.0f;
};

struct Job {
  ORVL_Cell_Metrics::Cell_Type cell{};
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s2;
  std::vector<Observation> obs;
  LI::Correction_Model model;
  LI::Phase_In in;
  std::vector<float> ff, corr;                   // F2 and CORR of each observation
  std::vector<std::vector<float>> dlnf, dlnc;    // d ln F2 and d ln CORR by parameters 1..N_Par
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

// The correction of observation i (0-based) with its log-derivatives added to deriv.
float correction(const Job& job, int i, float f2, vx::rt::Vec<float>& deriv) {
  const Observation& o = job.obs[static_cast<size_t>(i)];
  return LI::Observation_Correction(job.model, o.f0, 0, o.hr, o.s, o.lambda, f2, o.nu, deriv, N_Par, nullptr).CORR;
}

// The phase and its 20 atoms in the engine's run data as the set-up leaves them, every x, y, z and B refined; the
// observations, each the only one of its reflection; the spectrum, efficiency and extinction models.
bool load(Job& job) {
  vx_bench::Sequence r{4048};
  if (!vx_bench::random_p21c_structure("laue_cycle_bench", N_Obs, N_Atoms, N_Par, r, job.cell, job.hkl, job.s2, job.error)) {
    return false;
  }

  // The spectrum exp(-sum c_i D_i) of four coefficients on 0.8-3.2 A, the 1/cos(nu) efficiency and the isotropic
  // extinction of the Laue sets.
  LI::Correction_Model& m = job.model;
  m.Inc_Spect = 1;
  m.Range = {0.8f, 3.2f, 2.0f};
  m.Flux.assign(60, 0.0f);
  m.Flux_Num.assign(60, 0);
  const float c[4] = {0.30f, -0.20f, 0.10f, 0.05f};
  for (int i = 0; i < 4; ++i) {
    m.Flux[static_cast<size_t>(i)] = c[i];
    m.Flux_Num[static_cast<size_t>(i)] = P_Flux + i;
  }
  m.Ext_Model = 1;
  m.Ext(1) = 0.05f;
  m.Ext_Num(1) = P_Ext;

  // Each reflection seen once, at a wavelength whose sin(theta) stays below 0.95, below 50 degrees of elevation.
  LI::Phase_In& in = job.in;
  in.Npar = N_Par;
  in.Ngen = N_Obs;
  in.Scale(1) = 1.0f;
  in.Scale_Num(1) = P_Scale;
  in.Weights.Npar = N_Par;
  in.Weights.Rmua = 1.0f;
  job.ff.assign(N_Obs, 0.0f);
  job.corr.assign(N_Obs, 0.0f);
  job.dlnf.assign(N_Obs, std::vector<float>(N_Par + 1, 0.0f));
  job.dlnc.assign(N_Obs, std::vector<float>(N_Par + 1, 0.0f));
  vx::rt::Vec<float> deriv(N_Par);
  for (int i = 0; i < N_Obs; ++i) {
    const auto& h = job.hkl[static_cast<size_t>(i)];
    Observation o;
    o.hr = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    o.s = std::sqrt(job.s2[static_cast<size_t>(i)]);
    const float top = std::min(3.2f, 0.95f / o.s);
    o.lambda = 0.8f + static_cast<float>(r.next()) * (std::max(top, 0.81f) - 0.8f);
    o.nu = static_cast<float>(-50.0 + 100.0 * r.next());
    const float d = 0.5f / o.s;
    o.f0 = 4.0f * (d / o.lambda) * (d / o.lambda);
    job.obs.push_back(o);

    const float f2 = nuclear_f2(job, i);
    job.ff[static_cast<size_t>(i)] = f2;
    for (int p = 1; p <= N_Struct; ++p)
      job.dlnf[static_cast<size_t>(i)][static_cast<size_t>(p)] = f2 >= 1.0e-10f ? D::DERIV(p) / f2 : 0.0f;
    deriv.fill_zero();
    job.corr[static_cast<size_t>(i)] = correction(job, i, f2, deriv);
    for (int p = 1; p <= N_Par; ++p) job.dlnc[static_cast<size_t>(i)][static_cast<size_t>(p)] = deriv(p);

    LI::Observation_In x;
    x.Link = i + 1;
    x.ICOD = 1;
    x.FOBS = 1.2f * f2 * job.corr[static_cast<size_t>(i)];
    x.SIGM = 0.02f * x.FOBS + 1.0f;
    x.Stl = o.s;
    x.Lambda = o.lambda;
    in.Observations.push_back(x);
    in.Generated_Used.push_back(true);
  }
  return true;
}

// The structure-factor stage: F2 and its derivatives of every reflection.
void structure_factors(const Job& job) {
  for (int i = 0; i < N_Obs; ++i) benchmark::DoNotOptimize(nuclear_f2(job, i));
  benchmark::DoNotOptimize(D::DERIV(1));
}

// The correction stage: the correction and its log-derivatives of every observation, on the stored F2.
void corrections(const Job& job, vx::rt::Vec<float>& deriv) {
  float sum = 0.0f;
  for (int i = 0; i < N_Obs; ++i) sum += correction(job, i, job.ff[static_cast<size_t>(i)], deriv);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(deriv(1));
}

// The observations into the normal equations, the structure factors and corrections given.
void normal_equations(const Job& job, const LI::Generated_Structure_Factor& sf, const LI::Observation_Correction_Call& cc) {
  vx::rt::Mat<float> rjac(N_Par, N_Par);
  vx::rt::Vec<float> vx(N_Par);
  LI::Phase_Out out;
  LI::Accumulate_Laue_Phase(job.in, sf, cc, rjac, vx, out);
  benchmark::DoNotOptimize(rjac(1, 1));
}

// The stored values of the first two stages.
LI::Generated_Structure_Factor stored_f2(const Job& job) {
  return [&job](int i, vx::rt::Vec<float>& deriv) {
    const float f2 = job.ff[static_cast<size_t>(i - 1)];
    const std::vector<float>& d = job.dlnf[static_cast<size_t>(i - 1)];
    for (int p = 1; p <= N_Struct; ++p) deriv(p) = d[static_cast<size_t>(p)] * f2;
    return f2;
  };
}
LI::Observation_Correction_Call stored_corr(const Job& job) {
  return [&job](int o, int, float, vx::rt::Vec<float>& deriv) {
    const std::vector<float>& d = job.dlnc[static_cast<size_t>(o - 1)];
    for (int p = N_Struct + 1; p <= N_Par; ++p) deriv(p) += d[static_cast<size_t>(p)];
    return job.corr[static_cast<size_t>(o - 1)];
  };
}

// The kernel and the correction themselves, as the Laue calculation calls them.
LI::Generated_Structure_Factor kernel(const Job& job) {
  return [&job](int i, vx::rt::Vec<float>& deriv) {
    const float f2 = nuclear_f2(job, i - 1);
    for (int p = 1; p <= N_Struct; ++p) deriv(p) = D::DERIV(p);
    return f2;
  };
}
LI::Observation_Correction_Call live_corr(const Job& job) {
  return [&job](int o, int, float f2, vx::rt::Vec<float>& deriv) { return correction(job, o - 1, f2, deriv); };
}

void counters(benchmark::State& state) {
  state.counters["observations"] = N_Obs;
  state.counters["atoms"] = N_Atoms;
  state.counters["parameters"] = N_Par;
}

Job* the_job() {
  static Job* job = [] {
    auto* j = new Job;
    load(*j);  // a failure is left in j->error for each case to report
    return j;
  }();
  return job;
}

// Corrections against structure factors: ours_ms the corrections, peer_ms the structure factors, ratio the share.
void BM_Laue_Cycle_Corrections(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  vx::rt::Vec<float> deriv(N_Par);
  std::function<void()> ours = [&] { corrections(job, deriv); };
  std::function<void()> sf = [&] { structure_factors(job); };
  for (auto _ : state) ours();
  counters(state);
  vx_bench::time_against_peer(state, ours, sf, 0.3);
}

void BM_Laue_Cycle_Structure_Factors(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours = [&] { structure_factors(job); };
  for (auto _ : state) ours();
  counters(state);
  vx_bench::time_alone(state, ours, 0.3);
}

void BM_Laue_Cycle_Normal_Matrix(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  const auto sf = stored_f2(job);
  const auto cc = stored_corr(job);
  std::function<void()> ours = [&] { normal_equations(job, sf, cc); };
  for (auto _ : state) ours();
  counters(state);
  vx_bench::time_alone(state, ours, 0.3);
}

void BM_Laue_Cycle_Whole(benchmark::State& state) {
  const Job& job = *the_job();
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  const auto sf = kernel(job);
  const auto cc = live_corr(job);
  std::function<void()> ours = [&] { normal_equations(job, sf, cc); };
  for (auto _ : state) ours();
  counters(state);
  vx_bench::time_alone(state, ours, 0.3);
}

}  // namespace

BENCHMARK(BM_Laue_Cycle_Corrections)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Laue_Cycle_Structure_Factors)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Laue_Cycle_Normal_Matrix)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Laue_Cycle_Whole)->Unit(benchmark::kMillisecond)->Iterations(1);
