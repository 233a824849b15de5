// How often the C library's cosf and sinf differ from Cos_Sin_Rounded (the exact value rounded once): for each range
// of arguments, 8 M floats drawn uniformly from it (a fixed seed) go through Cos_Sin_Rounded and through the
// library, and the values whose bits differ are counted, cosines and sines apart, in parts per thousand. Built and
// run by hand from the top of the tree (a few seconds):
//   src=tools/vector_functions/trig_library_differences.cpp
//   g++ -std=c++20 -O2 -ffp-contract=off -Ilib $src lib/math/ORVL_Vector_Functions.cpp -o tld && ./tld
// Found with glibc 2.36 (Debian 12), with and without GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA: 12.9 to 13.1 per
// mille of the cosines and of the sines differ on every range from +-pi to +-1e5; within +-pi/4, where the
// library's sine polynomial makes every sine and its cosine polynomial every cosine, 25.5 of the sines and 0.5 of
// the cosines. Over every float argument to 1e5 (most of them tiny, whose cosine is 1 and sine the argument) the
// share is 1.9 per mille (trig_band_check.cpp: 9.0 million of 4.8e9 values).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "math/ORVL_Vector_Functions.hpp"

int main() {
  constexpr int N = 8 * 1024 * 1024;
  const double ranges[] = {0.78539816339744831, 3.14159265358979324, 6.28318530717958648, 100.0, 1.0e3, 1.0e4, 1.0e5};
  std::vector<float> x(N), c(N), s(N);
  std::mt19937_64 gen(20261230u);
  for (const double range : ranges) {
    std::uniform_real_distribution<double> u(-range, range);
    for (float& v : x) v = static_cast<float>(u(gen));
    ORVL_Vector_Functions::Cos_Sin_Rounded(N, x.data(), c.data(), s.data(), true);
    long long dc = 0, ds = 0;
    for (int i = 0; i < N; ++i) {
      dc += std::bit_cast<std::uint32_t>(c[i]) != std::bit_cast<std::uint32_t>(std::cos(x[i]));
      ds += std::bit_cast<std::uint32_t>(s[i]) != std::bit_cast<std::uint32_t>(std::sin(x[i]));
    }
    std::printf("|x| <= %-10g cosines %6.2f, sines %6.2f per mille differ (%lld, %lld of %d each)\n", range,
                1000.0 * static_cast<double>(dc) / N, 1000.0 * static_cast<double>(ds) / N, dc, ds, N);
  }
}
