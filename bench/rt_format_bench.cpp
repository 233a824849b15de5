// Speed of formatted output and input through the format engine, as long listings use it.
#include <benchmark/benchmark.h>

#include "rt/io.hpp"

namespace {

void BM_SformatListingLine(benchmark::State& state) {
  float x = 1.2345f, y = -0.000123f;
  int h = 3, k = -4, l = 12;
  for (auto _ : state) {
    std::string s = vx::rt::sformat("(3i4,2f12.4,e14.5,a)", h, k, l, x, y, 1.0e-7 * h, "  obs");
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SformatListingLine);

void BM_ReadFromNumbers(benchmark::State& state) {
  std::string line = "   3  -4  12      1.2345     -0.0001   0.30000E-06";
  int h = 0, k = 0, l = 0;
  float x = 0, y = 0;
  double z = 0;
  for (auto _ : state) {
    vx::rt::IoStatus st = vx::rt::read_from(line, "(3i4,2f12.4,e14.5)", h, k, l, x, y, z);
    benchmark::DoNotOptimize(st);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK(BM_ReadFromNumbers);

}  // namespace
