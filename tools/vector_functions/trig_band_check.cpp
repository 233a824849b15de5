// How near the middle between two floats the C library's cosf and sinf round differently from the exact value:
// every float argument of magnitude up to 1e5 (both signs) is evaluated as lib/math/ORVL_Vector_Functions.cpp
// evaluates it (in double, the same operations), and where its float differs from the library's the distance of
// the double from the midpoint is recorded, in units of 2^-29 of the float's last place (the units of Trig_Band).
// Prints the largest such distance, by the library's polynomial that makes the value (its sine's or its
// cosine's) and by |r| in sixteenths of pi/4, and how many lanes a band of a given width marks. Built and run
// by hand (about 20 s on 8 threads):
//   g++ -std=c++20 -O2 -ffp-contract=off -pthread trig_band_check.cpp -o trig_band_check && ./trig_band_check
// Run it under GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA too: the library then takes its form without fused
// multiply-adds (glibc 2.36: __sinf_sse2 instead of __sinf_fma).
// Found with glibc 2.36 (Debian 12): values from the cosine polynomial round differently from the exact value
// only within 0.00090 units of a midpoint, with either form; values from the sine polynomial within 0.0607
// units with fused multiply-adds and 0.276 units without (two arguments then lie beyond the 0.07 margin).
// It also compares each value with the double functions' cos and sin rounded to a float, as Cos_Sin_Rounded
// leaves it (zero and subnormal sines aside, which it takes from the library): 2848 of 4.8e9 values differ,
// each within 0.00012 units of a midpoint.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr double Round_Shift = 6755399441055744.0;
constexpr double Two_Over_Pi = 6.36619772367581382433e-01;
constexpr double Pio2_Hi = 1.57079632673412561417e+00;
constexpr double Pio2_Lo = 6.07710050650619224932e-11;
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09;

void values(float x, double& cd, double& sd, std::uint64_t& quadrant, double& reduced) {
  const double xd = static_cast<double>(x);
  const double shifted = xd * Two_Over_Pi + Round_Shift;
  const std::int64_t k = std::bit_cast<std::int64_t>(shifted);
  const double kd = shifted - Round_Shift;
  const double r = (xd - kd * Pio2_Hi) - kd * Pio2_Lo;
  const double r2 = r * r;
  const double sin_r = r + r * r2 * (S1 + r2 * (S2 + r2 * (S3 + r2 * (S4 + r2 * S5))));
  const double cos_r = (1.0 - 0.5 * r2) + r2 * r2 * (C1 + r2 * (C2 + r2 * (C3 + r2 * (C4 + r2 * C5))));
  const std::uint64_t q = static_cast<std::uint64_t>(k);
  quadrant = q;
  reduced = std::fabs(r);
  const std::uint64_t swap = 0 - (q & 1);
  const std::uint64_t sb = std::bit_cast<std::uint64_t>(sin_r), cb = std::bit_cast<std::uint64_t>(cos_r);
  cd = std::bit_cast<double>(((sb & swap) | (cb & ~swap)) ^ (((q + 1) & 2) << 62));
  sd = std::bit_cast<double>(((cb & swap) | (sb & ~swap)) ^ ((q & 2) << 62));
}

// Distance of v from the nearest midpoint between floats, in 2^-29 of the float's last place; -1 outside the
// normal floats (always marked).
std::int64_t distance(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t e = (bits >> 52) & 0x7ffu;
  if (e - (1023u - 126u) > 126u + 127u) return -1;
  const std::int64_t low = static_cast<std::int64_t>(bits & 0x1fffffffu);
  return std::llabs(low - 0x10000000);
}

constexpr int Bands = 8;
constexpr std::int64_t Band[Bands] = {268435, 536871, 1073742, 2147484, 5368709, 10737418, 18790482, 37580964};

// The worst distances by kernel (0 the sine's polynomial, 1 the cosine's) and by |r| in sixteenths of pi/4.
constexpr int Bins = 16;
constexpr double Bin_Width = 0.78539816339744830962 / Bins;

struct Result {
  std::int64_t worst_bin[2][Bins + 1] = {};
  std::uint64_t count_bin[2][Bins + 1] = {};
  std::int64_t worst = 0;   // largest distance where the library's float is the other one
  std::uint64_t count = 0;  // values looked at
  std::uint64_t differ = 0;
  std::uint64_t marked[Bands] = {};
  std::uint64_t differ_exact = 0;  // values whose float is not the double function's rounded
  std::int64_t worst_exact = 0;    // the largest distance of the double function's value from the midpoint there
  float worst_x = 0.0f;
};

void scan(std::uint32_t from, std::uint32_t to, Result& res) {
  for (std::uint32_t u = from; u < to; ++u)
    for (const float x : {std::bit_cast<float>(u), -std::bit_cast<float>(u)}) {
      double cd, sd, r;
      std::uint64_t q;
      values(x, cd, sd, q, r);
      const int bin = std::min(Bins, static_cast<int>(r / Bin_Width));
      const int kernel[2] = {(q & 1) ? 0 : 1, (q & 1) ? 1 : 0};
      const float cl = std::cos(x), sl = std::sin(x);
      const double vs[2] = {cd, sd};
      const float ls[2] = {cl, sl};
      for (int w = 0; w < 2; ++w) {
        ++res.count;
        const std::int64_t d = distance(vs[w]);
        for (int b = 0; b < Bands; ++b) res.marked[b] += d < 0 || d < Band[b];
        if (d < 0) continue;
        const double exact = w == 0 ? std::cos(static_cast<double>(x)) : std::sin(static_cast<double>(x));
        const float rounded = static_cast<float>(exact);
        if (std::bit_cast<std::uint32_t>(static_cast<float>(vs[w])) != std::bit_cast<std::uint32_t>(rounded)) {
          ++res.differ_exact;
          res.worst_exact = std::max(res.worst_exact, distance(exact));
        }
        ++res.count_bin[kernel[w]][bin];
        if (std::bit_cast<std::uint32_t>(static_cast<float>(vs[w])) != std::bit_cast<std::uint32_t>(ls[w])) {
          ++res.differ;
          res.worst_bin[kernel[w]][bin] = std::max(res.worst_bin[kernel[w]][bin], d);
          if (d > res.worst) {
            res.worst = d;
            res.worst_x = x;
          }
        }
      }
    }
}

}  // namespace

int main() {
  const std::uint32_t top = std::bit_cast<std::uint32_t>(1.0e5f) + 1;
  const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<Result> res(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back(scan, static_cast<std::uint32_t>(static_cast<std::uint64_t>(top) * t / threads),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(top) * (t + 1) / threads),
                      std::ref(res[t]));
  for (std::thread& th : pool) th.join();
  Result all;
  for (const Result& r : res) {
    all.count += r.count;
    all.differ += r.differ;
    all.differ_exact += r.differ_exact;
    all.worst_exact = std::max(all.worst_exact, r.worst_exact);
    for (int b = 0; b < Bands; ++b) all.marked[b] += r.marked[b];
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b <= Bins; ++b) {
        all.worst_bin[k][b] = std::max(all.worst_bin[k][b], r.worst_bin[k][b]);
        all.count_bin[k][b] += r.count_bin[k][b];
      }
    if (r.worst > all.worst) {
      all.worst = r.worst;
      all.worst_x = r.worst_x;
    }
  }
  std::printf("values %llu, the library's float the other one at %llu\n", static_cast<unsigned long long>(all.count),
              static_cast<unsigned long long>(all.differ));
  std::printf("largest distance from the midpoint there: %lld (%.5f units), x = %a\n",
              static_cast<long long>(all.worst), static_cast<double>(all.worst) / 536870912.0,
              static_cast<double>(all.worst_x));
  std::printf("against the double functions rounded: %llu values differ, within %.6f units of a midpoint\n",
              static_cast<unsigned long long>(all.differ_exact), static_cast<double>(all.worst_exact) / 536870912.0);
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b <= Bins; ++b)
      std::printf("%s kernel, |r| from %.4f: worst %.5f units over %llu values\n", k ? "cosine" : "sine",
                  b * Bin_Width, static_cast<double>(all.worst_bin[k][b]) / 536870912.0,
                  static_cast<unsigned long long>(all.count_bin[k][b]));
  for (int b = 0; b < Bands; ++b)
    std::printf("band %9lld (%.4f units): %.3f %% of lanes marked\n", static_cast<long long>(Band[b]),
                static_cast<double>(Band[b]) / 536870912.0,
                100.0 * static_cast<double>(all.marked[b]) / static_cast<double>(all.count));
}
