// Speed of the plotting program's x-space conversions and of its profile sort.
// - Convert_Xspace round 2theta -> d-space -> q-space -> s-space -> 2theta of 200 profiles of 10,000 points (each with
//   y, variances and background), against numpy doing the same formulas vectorised in float32 over all profiles,
//   with the same turning of the arrays (plotvane_xspace_peer.py under /usr/bin/python3, timed by its own clock and
//   printed back). ratio = ours / numpy's round, both by their thread's CPU time; target <= 1.0.
// - Sort_Profiles_By_Key of 2000 profiles of 5000 points from descending keys (every pair exchanged): at most 1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/text.hpp"
#include "core/vanex_profile_store.hpp"
#include "vanex_xspace.hpp"

namespace {

namespace P = vanex_profile_store;
namespace X = vanex_xspace;
constexpr int Profiles = 200;
constexpr int Points = 10000;
constexpr float Lambda = 1.5406f;

// Profiles in 2theta as the peer makes them.
void load(int profiles, int points) {
  for (int k = 1; k <= P::Store().nperfiles; ++k) {
    P::Clear_Pattern(Vanex_Test_Access::pattern(k));
    P::Clear_Profile_Info(Vanex_Test_Access::info(k));
  }
  Vanex_Test_Access::store().nperfiles = profiles;
  for (int k = 1; k <= profiles; ++k) {
    P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(k);
    p.scat_var = "2theta";
    p.npts = points;
    for (auto* v : {&p.x, &p.y, &p.sigma, &p.bgr}) v->allocate(points);
    for (int i = 1; i <= points; ++i) {
      const double j = i - 1;
      p.x(i) = static_cast<float>(5.0 + j * (120.0 / points) + 0.001 * (k - 1));
      p.y(i) = static_cast<float>(100.0 + static_cast<double>((i - 1) % 97) + (k - 1));
      p.sigma(i) = 1.5f * p.y(i);
      p.bgr(i) = static_cast<float>(3.0 + 0.001 * j);
    }
    p.x_allocated = p.y_allocated = p.sigma_allocated = p.bgr_allocated = true;
    p.x_conversion(1) = Lambda;
    X::Set_Profile_Limits(p);
    Vanex_Test_Access::info(k).file_name = "profile_" + std::to_string(k) + ".dat";
    Vanex_Test_Access::info(k).kind = "DATA";
  }
  Vanex_Test_Access::store().xspace = "2theta";
}

void BM_Convert_Xspace_Round(benchmark::State& state) {
  load(Profiles, Points);
  bool failed = false;
  auto round = [&failed] {
    vx::rt::Text<500> msg;
    bool err = false;
    for (const char* target : {"d-space", "q-space", "s-space", "2theta"}) {
      X::Convert_Xspace(target, err, msg);
      failed = failed || err;
    }
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(round, 1, vx_bench::Clock::Thread_Cpu));
  if (failed) return state.SkipWithError("a conversion was refused");
  state.counters["ours_ms"] = best * 1e3;
  std::string text;
  double peer_ms = 0.0;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_XSPACE_PEER_SCRIPT,
                             {std::to_string(Profiles), std::to_string(Points), "1.5406"}, peer_ms, text)) {
    return state.SetLabel("numpy peer not run: " + text);
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

void BM_Sort_Profiles_By_Key(benchmark::State& state) {
  load(2000, 5000);
  vx::rt::Vec<float> keys(2000);
  double best = 1e30;
  for (auto _ : state) {
    for (int j = 1; j <= 2000; ++j) keys(j) = static_cast<float>(2001 - j);
    auto sort = [&keys] { P::Sort_Profiles_By_Key(1, keys); };
    best = std::min(best, vx_bench::batch_time(sort, 1, vx_bench::Clock::Thread_Cpu));
  }
  state.counters["sort_s"] = best;
  state.counters["target_s"] = 1.0;
}

BENCHMARK(BM_Convert_Xspace_Round)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Sort_Profiles_By_Key)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
