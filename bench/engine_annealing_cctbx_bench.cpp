// The simulated annealing's inner work on the anglesite job (P n m a, 5 atoms, 8 operators, 138 neutron reflections):
// cost evaluations per second (the whole agreement over every reflection, Simann_Cost) and trial moves per second
// (a shift of one limited parameter, the cost, the Metropolis test and the undo of a rejected move), set beside
// cctbx's direct summation of the same structure and reflections (structure_factors::direct) after both sides are
// checked to give the same F2. Without cctbx only our times are printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <functional>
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
// rises (a rejected move is undone).
struct Mover {
  Job& job;
  float current = 0.0f;
  int i = 0;
  SA::Shift_Undo undo;
  void operator()() {
    i = i % RD::Run.Nre + 1;
    int position = RD::Run.Nre;
    float shift = 0.05f * (2.0f * SA::Uniform() - 1.0f);
    bool halved = false;
    SA::Apply_Parameter_Shift(1, 1, i, position, job.a.Links.Count(i), job.a.Links, shift, halved, &undo);
    const float c = cost(job);
    if (c - current <= 0.0f || SA::Uniform() < std::exp(-(c - current) / 0.5f)) current = c;
    else SA::Undo_Parameter_Shift(undo);
  }
};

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

void BM_Annealing_Cost(benchmark::State& state) {
  Job job;
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours = [&] { benchmark::DoNotOptimize(cost(job)); };
  for (auto _ : state) ours();
  state.counters["reflections"] = static_cast<double>(job.a.Last - job.a.Used_First + 1);
#ifdef VX_HAVE_CCTBX
  Peer peer(job);
  cost(job);
  const scitbx::af::shared<std::complex<double>> g = peer.f_calc();
  // The cost's F2 (FF) against the peer's |F|^2, reflection by reflection from the top of the block down.
  if (!vx_bench::agrees_with_peer(state, g.size(), 1e-5, [&](size_t i) {
        const int j = job.a.Last - static_cast<int>(i);
        return std::pair{std::complex<float>(D::FF(j, 1), 0.0f), std::complex<double>(std::norm(g[i]), 0.0)};
      }))
    return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours, peer_call, 0.02);
  state.counters["evaluations_per_s"] = 1e3 / state.counters["ours_ms"];
#else
  vx_bench::time_alone(state, ours, 0.02);
  state.counters["evaluations_per_s"] = 1e3 / state.counters["ours_ms"];
#endif
}
BENCHMARK(BM_Annealing_Cost)->Unit(benchmark::kMillisecond);

void BM_Annealing_Moves(benchmark::State& state) {
  Job job;
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  Mover mover{job, cost(job), 0, {}};
  std::function<void()> ours = [&] { mover(); };
  for (auto _ : state) ours();
  vx_bench::time_alone(state, ours, 0.02);
  state.counters["moves_per_s"] = 1e3 / state.counters["ours_ms"];
}
BENCHMARK(BM_Annealing_Moves)->Unit(benchmark::kMillisecond);

}  // namespace
