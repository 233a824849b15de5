// Speed of runpull's hkl grid: every pixel of a synthetic 200-frame M84 run (640 x 256 pixels a frame, omega
// scan) mapped onto a 128^3 grid, against a plain read of the same counts array (the sum of every count) in the
// same run, on up to 8 threads and on one. Counters: ours_ms, peer_ms (the plain read) and ratio, fastest of seven
// alternating batches.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Runpull.hpp"
#include "paired_timing.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace {

namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;

constexpr int Frames = 200;
constexpr int Pixels = 640 * 256;

IR::Vec<IR::SXtal_Numor> M84_Run() {
  IR::Vec<IR::SXtal_Numor> list;
  IR::Allocate_SXtal_Numors(1, 0, 0, 0, list);
  IR::SXtal_Numor& run = list(1);
  run.numor = 1;
  run.scan_type = "omega";
  run.angles = {0.0f, 0.0f, 10.0f, 45.0f, 0.0f};
  run.nb_frames = Frames;
  run.counts.allocate(Pixels, Frames, 0.0f);
  run.frame_values.allocate(4, Frames, 0.0f);
  for (int f = 1; f <= Frames; ++f) {
    run.frame_values(4, f) = 10.0f + 0.1f * static_cast<float>(f - 1);
    for (int p = 1; p <= Pixels; ++p) run.counts(p, f) = static_cast<float>((p * 7 + f * 13) % 101);
  }
  // An orthorhombic cell of 5, 6 and 7 angstrom, turned 20 degrees about z.
  const float c = std::cos(20.0f * 3.14159265f / 180.0f), s = std::sin(20.0f * 3.14159265f / 180.0f);
  IR::Update_Instrument_UB(1.0f, SG::M3f{c / 5.0f, s / 5.0f, 0.0f, -s / 6.0f, c / 6.0f, 0.0f, 0.0f, 0.0f, 1.0f / 7.0f});
  SG::Set_Detector_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  return list;
}

// The grid over the run's whole hkl range, 128 cells a side.
Runpull::Hkl_Grid Whole_Range_Grid(const IR::Vec<IR::SXtal_Numor>& list) {
  Runpull::Hkl_Grid g;
  vx::rt::FVec<float, 3> lo{}, hi{};
  Runpull::hkl_range(list, 1, lo, hi);
  g.hmin = lo;
  g.n = {128, 128, 128};
  for (int i = 1; i <= 3; ++i) g.step(i) = (hi(i) - lo(i)) / 128.0f;
  return g;
}

// The mapping on `threads` threads (0: as many as the machine has, 8 at most) against the plain read, timed by
// the given clock.
void Hkl_Grid_Against_Plain_Read(benchmark::State& state, int threads, vx_bench::Clock clock) {
  const IR::Vec<IR::SXtal_Numor> list = M84_Run();
  Runpull::Hkl_Grid g = Whole_Range_Grid(list);
  double checksum = 0.0;
  auto ours = [&] {
    Runpull::map_hkl_grid(list, 1, g, threads);
    benchmark::DoNotOptimize(g.sum(64, 64, 64));
  };
  auto plain = [&] {
    const IR::SXtal_Numor& run = list(1);
    float sum = 0.0f;
    for (int f = 1; f <= Frames; ++f) {
      const float* counts = &run.counts(1, f);
      for (int p = 0; p < Pixels; ++p) sum += counts[p];
    }
    checksum += static_cast<double>(sum);
    benchmark::DoNotOptimize(sum);
  };
  for (auto _ : state) vx_bench::time_against_peer(state, ours, plain, 1.0, clock);
  long placed = 0;
  for (int k = 1; k <= 128; ++k)
    for (int j = 1; j <= 128; ++j)
      for (int i = 1; i <= 128; ++i) placed += static_cast<long>(g.count(i, j, k));
  state.counters["pixels_placed"] = static_cast<double>(placed);
}

// The target row: up to 8 threads, by the wall clock (the thread's CPU time would leave out the other threads).
void BM_Hkl_Grid_M84_200_Frames(benchmark::State& state) {
  Hkl_Grid_Against_Plain_Read(state, 0, vx_bench::Clock::Wall);
}
BENCHMARK(BM_Hkl_Grid_M84_200_Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same work on one thread, by the thread's CPU time, which the load of the machine leaves out.
void BM_Hkl_Grid_M84_200_Frames_One_Thread(benchmark::State& state) {
  Hkl_Grid_Against_Plain_Read(state, 1, vx_bench::Clock::Thread_Cpu);
}
BENCHMARK(BM_Hkl_Grid_M84_200_Frames_One_Thread)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
