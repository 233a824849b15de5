// Speed of the propagation-vector search: the whole search on a P cell with a 40 x 40 x 40 grid and 80
// observations, and the d* of one candidate's satellites against a plain loop of the same arithmetic over
// contiguous arrays (which the compiler vectorises), checked identical to it first. Counters of the candidate:
// ours_ms, peer_ms (the plain loop) and ratio, fastest of seven alternating batches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Vecscan.hpp"
#include "math/orvl_math_general.hpp"
#include "paired_timing.hpp"
#include "rt/units.hpp"

namespace {

// The input of an orthorhombic P cell, 80 satellites of k = (0.23, 0.11, 0.37) taken from its parents in order of d*.
Vecscan::Satellite_Input Set_Input() {
  Vecscan::Satellite_Input S;
  S.cell = {7.1f, 8.3f, 9.7f, 90.f, 90.f, 90.f};
  S.lattice = 1;
  S.nx = S.ny = S.nz = 40;
  S.long_out = S.short_out = false;
  std::vector<float> d;
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        const float u = static_cast<float>(h) - 0.23f, v = static_cast<float>(k) - 0.11f,
                    w = static_cast<float>(l) - 0.37f;
        d.push_back(std::sqrt(u * u / (7.1f * 7.1f) + v * v / (8.3f * 8.3f) + w * w / (9.7f * 9.7f)));
      }
  std::sort(d.begin(), d.end());
  S.nobs = 80;
  for (int i = 1; i <= 80; ++i) {
    S.ds(i) = d[static_cast<std::size_t>(i - 1) * 3];
    S.x(i) = 0.0f;
    S.err(i) = 0.002f;
  }
  float sum = 0.0f;
  for (int i = 1; i <= 80; ++i) sum += S.err(i) / S.ds(i);
  S.expected_r = 100.0f * sum;
  S.accept_r = 2.0f * S.expected_r;
  vx::rt::open(6, "/dev/null");
  vx::rt::open(Vecscan::Result_Unit, "/dev/null");
  return S;
}

void BM_Search_Grid_40(benchmark::State& state) {
  const Vecscan::Satellite_Input sat = Set_Input();
  for (auto _ : state) Vecscan::search_propagation_vectors(sat);
  state.counters["parents"] = Vecscan::parent_count();
  vx::rt::close(Vecscan::Result_Unit);
  vx::rt::close(6);
}
BENCHMARK(BM_Search_Grid_40)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Candidate_Dstar(benchmark::State& state) {
  Vecscan::Satellite_Input sat = Set_Input();
  sat.commensurate = true;
  Vecscan::search_propagation_vectors(sat);
  vx::rt::close(Vecscan::Result_Unit);
  vx::rt::close(6);
  const int n = Vecscan::parent_count();
  // The reciprocal metric formed as the search forms it.
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  const float a = 7.1f, b = 8.3f, c = 9.7f;
  const float ca = cosd(90.f), cb = ca, cg = ca, sa = sind(90.f), sb = sa, sg = sa;
  const float Q = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float G11 = sa * sa / (a * a * Q), G22 = sb * sb / (b * b * Q), G33 = sg * sg / (c * c * Q);
  const float G12 = (ca * cb - cg) / (a * b * Q), G13 = (ca * cg - cb) / (a * c * Q), G23 = (cb * cg - ca) / (b * c * Q);
  std::vector<float> h(static_cast<std::size_t>(n)), k(h), l(h), ref(h), ours(static_cast<std::size_t>(n) + 1);
  for (int p = 1; p <= n; ++p) {
    int ih = 0, ik = 0, il = 0;
    Vecscan::parent_hkl(p, ih, ik, il);
    h[static_cast<std::size_t>(p - 1)] = static_cast<float>(ih);
    k[static_cast<std::size_t>(p - 1)] = static_cast<float>(ik);
    l[static_cast<std::size_t>(p - 1)] = static_cast<float>(il);
  }
  const float kx = 0.23f, ky = 0.11f, kz = 0.37f;
  auto plain = [&] {
    for (std::size_t p = 0; p < h.size(); ++p) {
      const float u = h[p] - kx, v = k[p] - ky, w = l[p] - kz;
      ref[p] = std::sqrt(G11 * u * u + G22 * v * v + G33 * w * w + 2.0f * G12 * u * v + 2.0f * G13 * u * w +
                         2.0f * G23 * v * w);
    }
    benchmark::DoNotOptimize(ref.data());
  };
  auto mine = [&] {
    Vecscan::calculated_positions(kx, ky, kz, 1, n, ours.data());
    benchmark::DoNotOptimize(ours.data());
  };
  plain();
  mine();
  for (int p = 0; p < n; ++p)
    if (ours[static_cast<std::size_t>(p) + 1] != ref[static_cast<std::size_t>(p)]) {
      state.SkipWithError("the candidate's d* differ from the plain loop");
      return;
    }
  for (auto _ : state) vx_bench::time_against_peer(state, mine, plain, 0.05);
  state.counters["parents"] = n;
}
BENCHMARK(BM_Candidate_Dstar)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
