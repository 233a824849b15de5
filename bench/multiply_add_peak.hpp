// The multiply-add peak of one core, the peer of the normal-matrix benchmarks: independent chains of fused multiply-adds held in registers.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "paired_timing.hpp"

namespace vx_bench {

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_WIDE __attribute__((target("avx2,fma")))
#else
#define VX_WIDE
#endif

// 12 chains of 8 lanes, each step one fused multiply-add per lane: 96 per step, enough independent chains to keep
// both fused units busy through their latency.
inline constexpr int Peak_Lanes = 96;

VX_WIDE inline void peak_fma_wide(float* acc, float x, float y, long steps) {
  float a[Peak_Lanes];
  for (int i = 0; i < Peak_Lanes; ++i) a[i] = acc[i];
  for (long s = 0; s < steps; ++s)
    for (int i = 0; i < Peak_Lanes; ++i) a[i] = std::fma(a[i], x, y);
  for (int i = 0; i < Peak_Lanes; ++i) acc[i] = a[i];
}

// Whether the processor has the vector unit the peak is measured on (AVX2 with FMA).
inline bool have_wide_fma() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

// The chains doing about `multiply_adds` fused multiply-adds (whole steps of 96) on acc (Peak_Lanes values).
inline void peak_multiply_adds(float* acc, double multiply_adds) {
  peak_fma_wide(acc, 0.999999f, 1.0e-7f, static_cast<long>(multiply_adds / Peak_Lanes) + 1);
}

// Seconds of the calling thread's processor time per call of `calls` calls in a row: on a shared machine a batch
// that other work interrupts still counts only the time this thread ran.
template <typename Fn>
double batch_thread_time(Fn& fn, long calls) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  const double t0 = now();
  for (long i = 0; i < calls; ++i) fn();
  return (now() - t0) / static_cast<double>(calls);
}

// Ours against the chains doing the same number of multiply-adds as ours does (its count of useful ones), in seven
// alternating batches of about batch_seconds for the slower, the fastest batch of each kept, timed by the thread's
// processor time: the counters ours_ms, peak_ms, peak_gflops and ratio_to_peak. Without the vector unit only
// ours_ms is set (wall time).
template <typename Ours>
void time_against_peak(benchmark::State& state, Ours&& ours, double multiply_adds, double batch_seconds) {
  if (!have_wide_fma()) {
    time_alone(state, ours, batch_seconds);
    return;
  }
  std::vector<float> acc(Peak_Lanes, 1.0f);
  auto peak = [&] {
    peak_multiply_adds(acc.data(), multiply_adds);
    benchmark::DoNotOptimize(acc.data());
  };
  ours();
  peak();
  const double once = std::max(batch_thread_time(ours, 1), batch_thread_time(peak, 1));
  const long calls = once > batch_seconds ? 1 : static_cast<long>(batch_seconds / (once > 1e-9 ? once : 1e-9)) + 1;
  double best_ours = 1e30, best_peak = 1e30;
  for (int round = 0; round < 7; ++round) {
    best_ours = std::min(best_ours, batch_thread_time(ours, calls));
    best_peak = std::min(best_peak, batch_thread_time(peak, calls));
  }
  state.counters["ours_ms"] = best_ours * 1e3;
  state.counters["peak_ms"] = best_peak * 1e3;
  state.counters["peak_gflops"] = 2.0 * multiply_adds / best_peak * 1e-9;
  state.counters["ratio_to_peak"] = best_ours / best_peak;
}

}  // namespace vx_bench
