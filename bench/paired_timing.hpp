// Timing of our call against a peer's in the same run: alternating batches, the fastest batch of each kept.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <utility>

#include <time.h>

namespace vx_bench {

// What a batch is timed by: the wall clock, or the calling thread's CPU time, which leaves out the time the thread
// waits for a processor on a machine shared with other work.
enum class Clock { Wall, Thread_Cpu };

inline double clock_seconds(Clock clock) {
  if (clock == Clock::Wall)
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds per call of `calls` calls in a row.
template <typename Fn>
double batch_time(Fn& fn, long calls, Clock clock = Clock::Wall) {
  const double t0 = clock_seconds(clock);
  for (long i = 0; i < calls; ++i) fn();
  return (clock_seconds(clock) - t0) / static_cast<double>(calls);
}

// Calls that make a batch of about `seconds` (one call when a call alone takes longer); the first call warms up.
template <typename Fn>
long calls_per_batch(Fn& fn, double seconds) {
  fn();
  const double once = batch_time(fn, 1);
  return once > seconds ? 1 : static_cast<long>(seconds / (once > 1e-9 ? once : 1e-9)) + 1;
}

// Fastest seconds per call of ours and of the peer over seven alternating batches of about `batch_seconds` for the
// slower of the two, set as the counters ours_ms, peer_ms and ratio. Alternating keeps a change of machine load
// between the two out of the ratio.
template <typename Ours, typename Peer>
void time_against_peer(benchmark::State& state, Ours&& ours, Peer&& peer, double batch_seconds,
                       Clock clock = Clock::Wall) {
  ours();
  peer();
  const double once = std::max(batch_time(ours, 1, clock), batch_time(peer, 1, clock));
  const long calls = once > batch_seconds ? 1 : static_cast<long>(batch_seconds / (once > 1e-9 ? once : 1e-9)) + 1;
  double best_ours = 1e30, best_peer = 1e30;
  for (int round = 0; round < 7; ++round) {
    best_ours = std::min(best_ours, batch_time(ours, calls, clock));
    best_peer = std::min(best_peer, batch_time(peer, calls, clock));
  }
  state.counters["ours_ms"] = best_ours * 1e3;
  state.counters["peer_ms"] = best_peer * 1e3;
  state.counters["ratio"] = best_ours / best_peer;
}

// Whether our n values agree with the peer's before they are timed side by side: the largest difference as a
// fraction of the peer's largest modulus is set as the counter max_diff_rel, and beyond the tolerance the benchmark
// is skipped with that figure. pair(i) gives our value and the peer's of entry i (0-based).
template <typename Pair>
bool agrees_with_peer(benchmark::State& state, std::size_t n, double tolerance, Pair&& pair) {
  double scale = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [ours, peer] = pair(i);
    scale = std::max(scale, std::abs(std::complex<double>(peer)));
    worst = std::max(worst, std::abs(std::complex<double>(ours) - std::complex<double>(peer)));
  }
  state.counters["max_diff_rel"] = worst / scale;
  if (worst > tolerance * scale) {
    state.SkipWithError(("our F and cctbx's differ by " + std::to_string(worst / scale) + " of the largest").c_str());
    return false;
  }
  return true;
}

// Our figure alone (ours_ms), where the peer is missing.
template <typename Ours>
void time_alone(benchmark::State& state, Ours&& ours, double batch_seconds, Clock clock = Clock::Wall) {
  const long calls = calls_per_batch(ours, batch_seconds);
  double best = 1e30;
  for (int round = 0; round < 7; ++round) best = std::min(best, batch_time(ours, calls, clock));
  state.counters["ours_ms"] = best * 1e3;
}

}  // namespace vx_bench
