// Speed of the plotting program's automatic peak search.
// - Automatic_Search in peak mode on a pattern of 200,000 points with 400 lines, against the same pipeline in scipy
//   (plotvane_search_peer.py under /usr/bin/python3: CubicSpline resampling at twice the density and its derivative,
//   the smoothing kernel by numpy.convolve, zero crossings by numpy comparisons, scipy.signal.find_peaks for the
//   prominence step; timed by its own clock and printed back). ratio = ours / scipy's search, both by their thread's
//   CPU time; target <= 1.0.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "core/vanex_search.hpp"
#include "core/vanex_shared_state.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace S = vanex_search;
constexpr int Points = 200000;
constexpr int Peaks = 400;

// The pattern as the peer makes it.
void make(S::Diffraction_Pattern& pat) {
  pat.npts = Points;
  pat.x.allocate(Points);
  pat.y.allocate(Points);
  pat.x_allocated = pat.y_allocated = true;
  pat.file_name = "bench.dat";
  pat.instrument = "FREE";
  for (int i = 1; i <= Points; ++i) {
    const double j = i - 1;
    pat.x(i) = static_cast<float>(5.0 + j * (160.0 / Points));
  }
  const double spacing = 160.0 / (Peaks + 1), s = 0.05 / 2.354820045;
  std::vector<double> y(Points);
  for (int i = 1; i <= Points; ++i) y[static_cast<size_t>(i - 1)] = 100.0 + static_cast<double>(((i - 1L) * 7919) % 1000) / 1000.0 - 0.5;
  for (int k = 0; k < Peaks; ++k) {
    const double pos = 5.0 + spacing * (k + 1);
    for (int i = 1; i <= Points; ++i) {
      const double x = pat.x(i);
      if (std::fabs(x - pos) < 12.0 * s) y[static_cast<size_t>(i - 1)] += 1000.0 * std::exp(-0.5 * ((x - pos) / s) * ((x - pos) / s));
    }
  }
  for (int i = 1; i <= Points; ++i) pat.y(i) = static_cast<float>(y[static_cast<size_t>(i - 1)]);
}

void BM_Automatic_Search_Peaks(benchmark::State& state) {
  // The search writes peak.aps into the current folder: a folder of the benchmark's own.
  namespace fs = std::filesystem;
  std::string t = (fs::temp_directory_path() / "vanex_search_bench_XXXXXX").string();
  const fs::path dir = ::mkdtemp(t.data()), before = fs::current_path();
  fs::current_path(dir);
  S::Diffraction_Pattern pat;
  make(pat);
  Vanex_Test_Access::shared().Peak_Type = 1;
  int found = 0;
  auto once = [&pat, &found] {
    S::Search_Result r;
    S::Automatic_Search(pat, -1.0e30f, 1.0e30f, " ", r);
    found = S::State().Search_Failed ? -1 : r.n;
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  fs::current_path(before);
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (found != Peaks) return state.SkipWithError(("the search found " + std::to_string(found) + " peaks").c_str());
  state.counters["ours_ms"] = best * 1e3;
  std::string text;
  double peer_ms = 0.0;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_SEARCH_PEER_SCRIPT, {std::to_string(Points), std::to_string(Peaks)}, peer_ms,
                             text)) {
    return state.SetLabel("scipy peer not run: " + text);
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

BENCHMARK(BM_Automatic_Search_Peaks)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
