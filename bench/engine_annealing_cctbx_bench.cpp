// The simulated annealing's inner work on the anglesite job (P n m a, 5 atoms, 8 operators, 138 neutron reflections):
// cost evaluations per second (the whole agreement over every reflection, Simann_Cost) and trial moves per second
// (a shift of one limited parameter, the cost, the Metropolis test and the undo of a rejected move), each with the
// full evaluation and with the incremental one (only the atoms a move changed recomputed), set beside cctbx's direct
// summation of the same structure and reflections (structure_factors::direct) after both sides are checked to give
// the same F2. Without cctbx only our times are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "engine_bench_support.hpp"
#include "paired_timing.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

#ifdef VX_HAVE_CCTBX
#include "cctbx_direct_peer.hpp"
#endif

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;

struct Job {
  SA::Annealed_Phase a;
  std::string error;
};

// The anglesite job of the tests read and set up, its eleven coordinates at a random start.
bool load(Job& job) {
  const auto& dir = vx_bench::scratch_folder("annealing_bench");
  vx_bench::copy_bench_files({"anglesite_sa.pcr", "anglesite_sa.int"}, dir);
  job.error = vx_bench::read_and_set_up("anglesite_sa", "anglesite_sa");
  if (!job.error.empty()) return false;
  Vardex_Test_Access::values<SA::Annealing_Store>().Uniform_Source = [state = 7u]() mutable {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  RD::Run.InitConf = 0;
  SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, job.a);
  return true;
}

float cost(const Job& job) {
  float c = 0.0f;
  SA::Simann_Cost(1, 1, job.a.Offset, job.a.Last, job.a.Used_First, job.a.Obs_Sum, c);
  return c;
}

// One trial move of parameter i: the shift, the cost, and the Metropolis test at a temperature that rejects most
// rises (a rejected move is undone). With always_accept every shift is kept: each call is then one evaluation of a
// model whose one atom moved.
struct Mover {
  Job& job;
  float current = 0.0f;
  bool always_accept = false;
  int i = 0;
  long moves = 0, accepted = 0;
  SA::Shift_Undo undo;
  void operator()() {
    i = i % RD::Run.Nre + 1;
    int position = RD::Run.Nre;
    float shift = (always_accept ? 0.002f : 0.05f) * (2.0f * SA::Uniform() - 1.0f);
    bool halved = false;
    SA::Apply_Parameter_Shift(1, 1, i, position, job.a.Links.Count(i), job.a.Links, shift, halved, &undo);
    const float c = cost(job);
    ++moves;
    if (always_accept || c - current <= 0.0f || SA::Uniform() < std::exp(-(c - current) / 0.5f)) {
      current = c;
      ++accepted;
    } else {
      SA::Undo_Parameter_Shift(undo);
    }
  }
};

// A batch of calls: seconds per call.
using Batch = std::function<double(long calls)>;

template <typename Fn>
double seconds_per_call(Fn& fn, long calls) {
  const auto t0 = std::chrono::steady_clock::now();
  for (long k = 0; k < calls; ++k) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(calls);
}

// The fastest seconds per call of each batch over seven rounds that alternate them, each batch about `seconds`
// long: a change of machine load between them stays out of their ratios.
std::vector<double> time_alternating(const std::vector<Batch>& batches, double seconds) {
  std::vector<long> calls;
  for (const Batch& b : batches) {
    b(1);
    const double once = b(1);
    calls.push_back(once > seconds ? 1 : static_cast<long>(seconds / std::max(once, 1e-9)) + 1);
  }
  std::vector<double> best(batches.size(), 1e30);
  for (int round = 0; round < 7; ++round)
    for (size_t k = 0; k < batches.size(); ++k) best[k] = std::min(best[k], batches[k](calls[k]));
  return best;
}

// The batches of one kind of call, full and incremental: the incremental one opens its scope for the batch (its first
// call computes every atom, as a full evaluation does).
std::vector<Batch> full_and_incremental(Job& job, std::function<void()>& call) {
  return {[&](long n) { return seconds_per_call(call, n); },
          [&](long n) {
            SA::Incremental_Cost_Scope scope(1, 1, job.a.Offset, job.a.Last, job.a.Used_First);
            return seconds_per_call(call, n);
          }};
}

// The counters of full and incremental calls per second, their ratio, and beside the peer (when timed) both ratios.
void set_counters(benchmark::State& state, const std::vector<double>& t, const char* per_s) {
  state.counters[std::string(per_s) + "_full"] = 1.0 / t[0];
  state.counters[std::string(per_s) + "_incremental"] = 1.0 / t[1];
  state.counters["full_ms"] = t[0] * 1e3;
  state.counters["incremental_ms"] = t[1] * 1e3;
  state.counters["incremental_speedup"] = t[0] / t[1];
  if (t.size() > 2) {
    state.counters["peer_ms"] = t[2] * 1e3;
    state.counters["ratio_full"] = t[0] / t[2];
    state.counters["ratio_incremental"] = t[1] / t[2];
  }
}

#ifdef VX_HAVE_CCTBX
// The same structure for cctbx: the engine's site occupancies, u_iso = B / 8 pi^2, each type's factor as the engine
// forms it.
struct Peer : vx_bench::Direct_Peer {
  explicit Peer(const Job& job)
      : Direct_Peer(scitbx::af::double6(RD::Phase_Pattern(1, 1).Cell(1), RD::Phase_Pattern(1, 1).Cell(2),
                                        RD::Phase_Pattern(1, 1).Cell(3), RD::Phase_Pattern(1, 1).Cell(4),
                                        RD::Phase_Pattern(1, 1).Cell(5), RD::Phase_Pattern(1, 1).Cell(6)),
                    "P n m a") {
    constexpr double Pi = 3.14159265358979323846;
    for (int j = job.a.Last; j >= job.a.First; --j) {
      const int u = std::abs(D::IREFS(j, 1));
      indices.push_back(cctbx::miller::index<>((u / 65536) % 256 - 128, (u / 256) % 256 - 128, u % 256 - 128));
    }
    for (int a = 1; a <= RD::Phase(1).Nat; ++a) {
      const RD::Control_Atom_Record& at = RD::Atoms(a);
      cctbx::xray::scatterer<> s(std::string(at.Atom.trimmed()),
                                 cctbx::fractional<>(at.Val(1), at.Val(2), at.Val(3)),
                                 static_cast<double>(at.Val(4)) / (8.0 * Pi * Pi), 1.0, std::string(at.Typ.trimmed()),
                                 0.0, 0.0);
      // Every image summed as a general position, weighted by the engine's site occupancy.
      s.apply_symmetry(cell, group, 0.0);
      s.occupancy = static_cast<double>(at.Val(5)) * static_cast<double>(group.order_z()) /
                    static_cast<double>(s.multiplicity());
      scatterers.push_back(s);
    }
    registry.process(scatterers.const_ref());
    // The engine's factor of each species: its four Gaussians, the constant and f' (the scattering length of a
    // neutron species).
    for (int a = 1; a <= RD::Phase(1).Nat; ++a) {
      const int k = SD::Atom_Species(a, 1);
      scitbx::af::small<double, 10> ga, gb;
      for (int i = 0; i < 4; ++i) {
        ga.push_back(SD::Species_Coef(2 * i + 1, k, 1));
        gb.push_back(SD::Species_Coef(2 * i + 2, k, 1));
      }
      const double c = static_cast<double>(SD::Species_Coef(9, k, 1)) + static_cast<double>(SD::Species_Fp(k, 1));
      registry.assign(std::string(RD::Atoms(a).Typ.trimmed()), cctbx::eltbx::xray_scattering::gaussian(ga, gb, c, true));
    }
  }
};
#endif

// The peer's call, when there is one, after its F2 is checked against the cost's FF; false (the benchmark skipped)
// when they differ.
bool add_peer([[maybe_unused]] benchmark::State& state, [[maybe_unused]] Job& job,
              [[maybe_unused]] std::vector<Batch>& batches) {
#ifdef VX_HAVE_CCTBX
  static std::unique_ptr<Peer> peer;
  peer = std::make_unique<Peer>(job);
  cost(job);
  const scitbx::af::shared<std::complex<double>> g = peer->f_calc();
  // The cost's F2 (FF) against the peer's |F|^2, reflection by reflection from the top of the block down.
  if (!vx_bench::agrees_with_peer(state, g.size(), 1e-5, [&](size_t i) {
        const int j = job.a.Last - static_cast<int>(i);
        return std::pair{std::complex<float>(D::FF(j, 1), 0.0f), std::complex<double>(std::norm(g[i]), 0.0)};
      }))
    return false;
  batches.push_back([](long n) {
    auto call = [] { benchmark::DoNotOptimize(peer->f_calc().begin()); };
    return seconds_per_call(call, n);
  });
#endif
  return true;
}

// One cost evaluation: the full one on an unchanged model, the incremental one after one coordinate moved a little
// (one atom recomputed per call).
void BM_Annealing_Cost(benchmark::State& state) {
  Job job;
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours = [&] { benchmark::DoNotOptimize(cost(job)); };
  for (auto _ : state) ours();
  state.counters["reflections"] = static_cast<double>(job.a.Last - job.a.Used_First + 1);
  Mover walk{job, cost(job), true, 0, 0, 0, {}};
  std::function<void()> moved = [&] { walk(); };
  std::vector<Batch> batches = full_and_incremental(job, moved);
  batches[0] = [&](long n) { return seconds_per_call(ours, n); };
  if (!add_peer(state, job, batches)) return;
  set_counters(state, time_alternating(batches, 0.02), "evaluations_per_s");
}
BENCHMARK(BM_Annealing_Cost)->Unit(benchmark::kMillisecond);

// One trial move with the Metropolis test, a rejected move undone: with the full evaluation and the incremental one.
void BM_Annealing_Moves(benchmark::State& state) {
  Job job;
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  Mover mover{job, cost(job), false, 0, 0, 0, {}};
  std::function<void()> ours = [&] { mover(); };
  for (auto _ : state) ours();
  std::vector<Batch> batches = full_and_incremental(job, ours);
  if (!add_peer(state, job, batches)) return;
  mover.moves = mover.accepted = 0;
  set_counters(state, time_alternating(batches, 0.02), "moves_per_s");
  state.counters["accepted_fraction"] = static_cast<double>(mover.accepted) / static_cast<double>(mover.moves);
}
BENCHMARK(BM_Annealing_Moves)->Unit(benchmark::kMillisecond);

}  // namespace
