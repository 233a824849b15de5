// Speed of the Fourier transforms against FFTW (single thread, measured plans): each benchmark reports
// our time per transform, FFTW's, and their ratio as the counters ours_ms, peer_ms and ratio. FFTW's plan is
// made with FFTW_MEASURE (it tries its algorithms on the machine and keeps the fastest) before anything is
// timed, and its array is filled after planning, since measuring overwrites it. The two are timed by the
// thread's CPU time in alternating batches and the fastest batch of each is kept, so that a change of machine
// load between them does not show up in the ratio. Without FFTW only ours_ms is printed.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"
#include "paired_timing.hpp"

#ifdef VX_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using cf = std::complex<float>;
using namespace ORVL_Fast_Fourier;

void fill_random(cf* p, size_t n) {
  std::mt19937 gen(12345u);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) p[i] = cf(u(gen), u(gen));
}

template <typename Body>
void timed_loop(benchmark::State& state, Body& body) {
  for (auto _ : state) body();
}

void BM_Fourier_Transform_3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vx::rt::Arr3<cf> grid(n, n, n);
  fill_random(grid.data(), grid.size());
  int status = 0;
  int dir = 1;
  auto ours = [&] {
    Fourier_Transform_3D(grid, dir, status);
    dir = -dir;  // keep the values bounded
    benchmark::DoNotOptimize(grid.data());
  };
  timed_loop(state, ours);
#ifdef VX_HAVE_FFTW
  std::vector<cf> buf(grid.size());
  auto* p = reinterpret_cast<fftwf_complex*>(buf.data());
  fftwf_plan plan = fftwf_plan_dft_3d(n, n, n, p, p, FFTW_BACKWARD, FFTW_MEASURE);
  fill_random(buf.data(), buf.size());
  vx_bench::time_against_peer(state, ours, [&] { fftwf_execute(plan); }, 0.02, vx_bench::Clock::Thread_Cpu);
  fftwf_destroy_plan(plan);
#else
  vx_bench::time_alone(state, ours, 0.02, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Fourier_Transform_3D)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The in-place form on a whole n^3 grid (unitary, every dimension), the road for grids that are not powers of
// two, against FFTW's 3-D plan (which leaves the transform unscaled).
void BM_Mixed_Radix_FFT_N(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const size_t total = static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
  vx::rt::Vec<cf> grid(static_cast<int>(total));
  fill_random(grid.data(), total);
  vx::rt::Vec<int> shape(3);
  shape(1) = n;
  shape(2) = n;
  shape(3) = n;
  bool inv = false;
  auto ours = [&] {
    Mixed_Radix_FFT_N(grid, shape, std::nullopt, inv);
    inv = !inv;
    benchmark::DoNotOptimize(grid.data());
  };
  timed_loop(state, ours);
#ifdef VX_HAVE_FFTW
  std::vector<cf> buf(total);
  auto* p = reinterpret_cast<fftwf_complex*>(buf.data());
  fftwf_plan plan = fftwf_plan_dft_3d(n, n, n, p, p, FFTW_FORWARD, FFTW_MEASURE);
  fill_random(buf.data(), buf.size());
  vx_bench::time_against_peer(state, ours, [&] { fftwf_execute(plan); }, 0.02, vx_bench::Clock::Thread_Cpu);
  fftwf_destroy_plan(plan);
#else
  vx_bench::time_alone(state, ours, 0.02, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Mixed_Radix_FFT_N)->Arg(90)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_Mixed_Radix_FFT(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vx::rt::Vec<cf> a(n);
  fill_random(a.data(), static_cast<size_t>(n));
  auto ours = [&] {
    vx::rt::Vec<cf> r = Mixed_Radix_FFT(a);
    benchmark::DoNotOptimize(r.data());
  };
  timed_loop(state, ours);
#ifdef VX_HAVE_FFTW
  std::vector<cf> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  fftwf_plan plan = fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in.data()),
                                      reinterpret_cast<fftwf_complex*>(out.data()), FFTW_FORWARD, FFTW_MEASURE);
  fill_random(in.data(), in.size());
  vx_bench::time_against_peer(state, ours, [&] { fftwf_execute(plan); }, 0.02, vx_bench::Clock::Thread_Cpu);
  fftwf_destroy_plan(plan);
#else
  vx_bench::time_alone(state, ours, 0.02, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Mixed_Radix_FFT)->Arg(65536)->Arg(30030)->Arg(97)->Unit(benchmark::kMicrosecond);

void BM_Split_Radix_FFT(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  vx::rt::Vec<cf> a(n);
  fill_random(a.data(), static_cast<size_t>(n));
  bool inv = false;
  auto ours = [&] {
    Split_Radix_FFT(a, inv ? "INV" : "");
    inv = !inv;
    benchmark::DoNotOptimize(a.data());
  };
  timed_loop(state, ours);
#ifdef VX_HAVE_FFTW
  std::vector<cf> buf(static_cast<size_t>(n));
  auto* p = reinterpret_cast<fftwf_complex*>(buf.data());
  fftwf_plan plan = fftwf_plan_dft_1d(n, p, p, FFTW_FORWARD, FFTW_MEASURE);
  fill_random(buf.data(), buf.size());
  vx_bench::time_against_peer(state, ours, [&] { fftwf_execute(plan); }, 0.02, vx_bench::Clock::Thread_Cpu);
  fftwf_destroy_plan(plan);
#else
  vx_bench::time_alone(state, ours, 0.02, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Split_Radix_FFT)->Arg(65536)->Unit(benchmark::kMicrosecond);

}  // namespace
