// Speed of the plotting program's smoothing, Fourier filter and sum of profiles, each against its numpy or scipy peer
// in the same run (plotvane_smoothing_peer.py under /usr/bin/python3, timed by its own clock and printed back); ratio =
// ours / the peer's, both the fastest of seven runs by their thread's CPU time.
// - Low_Pass_Filter on 1,000,000 points against scipy.signal.savgol_filter(y, 5, 2): target ratio <= 1.0.
// - Fourier_Low_Pass of 1,000,000 points with pts 20 against the same filter by numpy.fft.rfft / irfft on the same
//   padded length: target ratio <= 2.0.
// - The sum's arithmetic over 100 profiles of 100,000 points against numpy.sum over the same array: target <= 1.0.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/array.hpp"
#include "core/vanex_profile_store.hpp"
#include "vanex_profile_sums.hpp"
#include "vanex_smoothing.hpp"

namespace {

namespace P = vanex_profile_store;
namespace S = vanex_smoothing;
constexpr int Points = 1000000;
constexpr float Pts = 20.0f;
constexpr int Profiles = 100;
constexpr int Profile_Points = 100000;

// The peer's times by name, run once for the three benchmarks.
const std::map<std::string, double>& peer_times(std::string& failure) {
  static std::string why;
  static const std::map<std::string, double>& times = *[] {
    auto* m = new std::map<std::string, double>;
    std::string text;
    int status = 0;
    const vx_bench::Peer_Run ran = vx_bench::run_peer_script(
        VX_PLOTVANE_SMOOTHING_PEER_SCRIPT,
        {std::to_string(Points), "20", std::to_string(Profiles), std::to_string(Profile_Points)}, text, status);
    if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "numpy peer not run: " + text.substr(0, text.find('\n'));
      return m;
    }
    std::istringstream in(text);
    std::string word;
    double ms = 0.0;
    while (in >> word >> ms) (*m)[word] = ms;
    return m;
  }();
  failure = why;
  return times;
}

vx::rt::Vec<float> pattern(int n) {
  vx::rt::Vec<float> y(n);
  for (int i = 1; i <= n; ++i) y(i) = static_cast<float>(100 + (i - 1) % 97);
  return y;
}

void report(benchmark::State& state, const std::string& peer, double ours_s) {
  state.counters["ours_ms"] = ours_s * 1e3;
  std::string failure;
  const auto& times = peer_times(failure);
  const auto it = times.find(peer);
  if (it == times.end()) return state.SetLabel(failure.empty() ? "no time from the peer" : failure);
  state.counters["peer_ms"] = it->second;
  state.counters["ratio"] = ours_s * 1e3 / it->second;
}

void BM_Low_Pass_Filter(benchmark::State& state) {
  const vx::rt::Vec<float> y0 = pattern(Points);
  vx::rt::Vec<float> y = y0;
  auto run = [&y] { S::Low_Pass_Filter(y); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  report(state, "savgol_ms", best);
}

void BM_Fourier_Low_Pass(benchmark::State& state) {
  const vx::rt::Vec<float> y0 = pattern(Points);
  vx::rt::Vec<float> y = y0;
  auto run = [&y, &y0] {
    y = y0;
    S::Fourier_Low_Pass(y, Points, Pts);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  report(state, "lowpass_ms", best);
}

void BM_Sum_Intensities(benchmark::State& state) {
  for (int k = 1; k <= P::Store().nperfiles; ++k) P::Clear_Pattern(Vanex_Test_Access::pattern(k));
  Vanex_Test_Access::store().nperfiles = Profiles + 1;
  std::vector<const P::Diffraction_Pattern*> rows;
  for (int k = 1; k <= Profiles; ++k) {
    P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(k);
    p.npts = Profile_Points;
    p.x.allocate(Profile_Points);
    p.y = pattern(Profile_Points);
    for (int i = 1; i <= Profile_Points; ++i) p.x(i) = static_cast<float>(i);
    rows.push_back(&p);
  }
  P::Copy_Pattern(Vanex_Test_Access::pattern(1), Vanex_Test_Access::pattern(Profiles + 1));
  // The result starts as the first profile again each time, as the command's copy makes it.
  auto run = [&rows] {
    const P::Diffraction_Pattern& first = P::Pattern(1);
    std::copy(first.y.data(), first.y.data() + first.y.size(), Vanex_Test_Access::pattern(Profiles + 1).y.data());
    vanex_profile_sums::Sum_Intensities(Vanex_Test_Access::pattern(Profiles + 1), rows, 0);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1, vx_bench::Clock::Thread_Cpu));
  report(state, "sum_ms", best);
}

BENCHMARK(BM_Low_Pass_Filter)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Fourier_Low_Pass)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Sum_Intensities)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
