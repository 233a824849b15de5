// Cosines, sines and exponentials of whole arrays of floats.
//
// A structure factor takes a cosine and a sine per atom and operator and an exponential per atom; one call of
// the C library per value cannot use the vector units. The main loops have no calls and no branches, so the
// compiler vectorises them; they are compiled for AVX2 as well and chosen at run time, and without contraction
// both forms do the same double operations. Each value is evaluated in double, far closer to the exact value
// than a float's half unit, and rounded once: that is the float the C library returns too, except where the
// exact value lies so near the middle between two floats that the library's own error could round it the other
// way. Those lanes (about one in fourteen cosines or sines, one in a hundred exponentials) take the library's
// value, so the results are the library's bit for bit (the tests compare them over a sweep of arguments; every
// float argument was compared once, with the AVX2 form and the plain one). Cos_Sin_Rounded leaves those lanes
// as they are: its values are the exact ones rounded once (every float argument compared with the double
// functions once), which the library's differ from in about 13 values in a thousand. Cos_Sin_Single and
// Exp_Single evaluate in single precision, eight lanes to an AVX2 register instead of four: each value within about
// one unit of its last place, not always the nearer float (about one in six cosines and sines and one in ten
// exponentials differ from the exact value rounded), at less than half the time.
#include "math/ORVL_Vector_Functions.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_VECTOR_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_VECTOR_SIMD
#endif

namespace ORVL_Vector_Functions {

namespace {

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer, which the low bits then hold.
constexpr double Round_Shift = 6755399441055744.0;

// pi/2 in two parts: the first has 33 bits, so its product with a quotient below 2^20 is exact.
constexpr double Two_Over_Pi = 6.36619772367581382433e-01;
constexpr double Pio2_Hi = 1.57079632673412561417e+00;
constexpr double Pio2_Lo = 6.07710050650619224932e-11;
// sin r = r + r^3 (S1 + r^2 S2 + ...), cos r = 1 - r^2/2 + r^4 (C1 + r^2 C2 + ...) on |r| <= pi/4: the
// coefficients of the standard double kernels, whose next terms (below 1e-11 of the value) are left out.
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09;
constexpr float Trig_Limit = 1.0e5f;

// ln 2 in two parts (the first with 32 bits), and exp r = sum of r^k / k! to k = 9 on |r| <= ln 2 / 2 (the
// next term is below 1e-11 of the value). Within the limit every value is a normal float.
constexpr double Inv_Ln2 = 1.44269504088896338700e+00;
constexpr double Ln2_Hi = 6.93147180369123816490e-01;
constexpr double Ln2_Lo = 1.90821492927058770002e-10;
constexpr float Exp_Limit = 87.0f;

// The C library's cosf, sinf and expf are within 0.561 and 0.502 units of the last place of the exact value:
// they round as the exact value does unless it lies within 0.061 and 0.002 units of the middle between two
// floats. Values within the wider margins below are left to the library; a margin is counted in the bits that
// a double has below a float's last place (2^29 to the unit).
constexpr std::uint64_t Trig_Band = 37580964;  // 0.07 units
// The library's error is almost all in its sine polynomial: where a value comes from its cosine polynomial
// (cos r or sin of an odd quadrant), the library rounds as the exact value does unless that lies within 0.0009
// units of a midpoint (every float argument within the limit compared, with the library's forms with and
// without fused multiply-adds: tools/vector_functions/trig_band_check.cpp), so a narrower margin serves there.
constexpr std::uint64_t Cos_Kernel_Band = 1073742;  // 0.002 units
constexpr std::uint64_t Exp_Band = 2684355;    // 0.005 units
constexpr int Short_Run = 8;

// 1 when v lies within band of a midpoint between two floats, for a v known to be a normal float's magnitude. A
// double's 29 bits below a float's last place hold its distance from the float grid: the midpoint is 2^28.
inline int near_midpoint_normal(double v, std::uint64_t band) {
  const std::uint64_t low = std::bit_cast<std::uint64_t>(v) & 0x1fffffffu;
  return static_cast<int>(low - (0x10000000u - band) < 2 * band);
}

// 1 when v lies outside the normal floats (zero, subnormal, too large, infinite or not a number).
inline int outside_normal(double v) {
  const std::uint64_t e = (std::bit_cast<std::uint64_t>(v) >> 52) & 0x7ffu;
  return static_cast<int>(e - (1023u - 126u) > 126u + 127u);
}

// 1 when v lies within band of a midpoint between two floats, or outside the normal floats.
inline int near_midpoint(double v, std::uint64_t band) { return near_midpoint_normal(v, band) | outside_normal(v); }

// f, or a quiet NaN when marked is 1.
inline float mark(float f, int marked) {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(marked);
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) | (0x7fc00000u & mask));
}

// The marked lanes' list, one per thread, so that callers on several threads never share it.
thread_local std::vector<int> Marked;

// For each pattern of eight lanes (bit l for lane l), its set lanes in order and their count.
struct Lane_List {
  std::uint8_t At[8] = {};
  std::uint8_t Count = 0;
};
struct Lane_Lists {
  Lane_List Of[256];
};
constexpr Lane_Lists make_lane_lists() {
  Lane_Lists t{};
  for (int mask = 0; mask < 256; ++mask)
    for (int l = 0; l < 8; ++l)
      if (mask & (1 << l)) t.Of[mask].At[t.Of[mask].Count++] = static_cast<std::uint8_t>(l);
  return t;
}
constexpr Lane_Lists Lists = make_lane_lists();

// The lanes i < n where v[i] is marked (a NaN), listed without a branch: each group of eight lanes makes the pattern
// of its marks, whose list is copied whole and counted in (a lane is marked at random, which a branch per lane or
// per group would mispredict).
inline std::span<const int> marked_lanes(int n, const float* v) {
  if (Marked.size() < static_cast<size_t>(n)) Marked.resize(static_cast<size_t>(n));
  int* const out = Marked.data();
  int m = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // isnan on the bits (the magnitude above that of infinity), eight lanes at once, then the lanes' bits summed.
    using U8 = std::int32_t __attribute__((vector_size(32)));
    U8 bits;
    std::memcpy(&bits, v + i, sizeof bits);
    const U8 weight = {1, 2, 4, 8, 16, 32, 64, 128};
    const U8 w = ((bits & 0x7fffffff) > 0x7f800000) & weight;
    const U8 w4 = w | __builtin_shufflevector(w, w, 4, 5, 6, 7, 0, 1, 2, 3);
    const U8 w2 = w4 | __builtin_shufflevector(w4, w4, 2, 3, 0, 1, 6, 7, 4, 5);
    const unsigned mask = static_cast<unsigned>(w2[0] | w2[1]);
    const Lane_List& list = Lists.Of[mask];
    // m <= i, so the eight stores stay below i + 8 <= n; those past the count are overwritten or not read.
    for (int l = 0; l < 8; ++l) out[m + l] = i + list.At[l];
    m += list.Count;
  }
  for (; i < n; ++i) {
    out[m] = i;
    m += static_cast<int>(std::isnan(v[i]));
  }
  return {out, static_cast<size_t>(m)};
}

// The values of Cos_Sin before the marked lanes are replaced; without Sines, s is left as it is. With Library_Bits
// the lanes near a midpoint are marked, else only arguments out of range; returns how many lanes are marked.
template <bool Sines, bool Library_Bits>
inline int cos_sin_values(int n, const float* __restrict x, float* __restrict c, float* __restrict s) {
  int marks = 0;
  for (int i = 0; i < n; ++i) {
    // x = k pi/2 + r; the quadrant k mod 4 picks the kernel and the sign.
    const double xd = static_cast<double>(x[i]);
    const double shifted = xd * Two_Over_Pi + Round_Shift;
    const std::int64_t k = std::bit_cast<std::int64_t>(shifted);
    const double kd = shifted - Round_Shift;
    const double r = (xd - kd * Pio2_Hi) - kd * Pio2_Lo;
    const double r2 = r * r;
    const double sin_r = r + r * r2 * (S1 + r2 * (S2 + r2 * (S3 + r2 * (S4 + r2 * S5))));
    const double cos_r = (1.0 - 0.5 * r2) + r2 * r2 * (C1 + r2 * (C2 + r2 * (C3 + r2 * (C4 + r2 * C5))));
    // Odd quadrants swap the kernels; cos changes sign in quadrants 1 and 2, sin in 2 and 3. Done on the bits,
    // so that the loop has no branch.
    const std::uint64_t q = static_cast<std::uint64_t>(k);
    const std::uint64_t swap = 0 - (q & 1);
    const std::uint64_t sb = std::bit_cast<std::uint64_t>(sin_r), cb = std::bit_cast<std::uint64_t>(cos_r);
    const std::uint64_t cv = (sb & swap) | (cb & ~swap);
    const double cd = std::bit_cast<double>(cv ^ (((q + 1) & 2) << 62));
    // Arguments out of range take the library's values.
    const int wild = static_cast<int>(!(std::fabs(x[i]) <= Trig_Limit));
    if constexpr (!Library_Bits) {
      marks += wild;
      c[i] = mark(static_cast<float>(cd), wild);
      if constexpr (Sines) {
        // The series gives sin(-0) = +0, and the library keeps the sign: zero and subnormal sines are its own.
        const std::uint64_t sv = (cb & swap) | (sb & ~swap);
        const double sd = std::bit_cast<double>(sv ^ ((q & 2) << 62));
        const int library = wild | outside_normal(sd);
        marks += library;
        s[i] = mark(static_cast<float>(sd), library);
      }
      continue;
    }
    // Where the value lies near the middle between two floats the C library's rounding may differ: such
    // lanes are marked and take the library's values too.
    // The margin of each value by the library's polynomial that makes it: the sine's in odd quadrants for cos.
    // Within the limit a cosine is never zero, subnormal or beyond the floats (its least magnitude is about
    // 4.2e-9, every float argument checked), so only its nearness to a midpoint is tested; a sine is zero at 0.
    const std::uint64_t c_band = (Trig_Band & swap) | (Cos_Kernel_Band & ~swap);
    c[i] = mark(static_cast<float>(cd), near_midpoint_normal(cd, c_band) | wild);
    if constexpr (Sines) {
      const std::uint64_t sv = (cb & swap) | (sb & ~swap);
      const double sd = std::bit_cast<double>(sv ^ ((q & 2) << 62));
      const std::uint64_t s_band = (Cos_Kernel_Band & swap) | (Trig_Band & ~swap);
      s[i] = mark(static_cast<float>(sd), near_midpoint(sd, s_band) | wild);
    }
  }
  return marks;
}

// The library's cosines and sines in the marked lanes.
inline void take_library_lanes(int n, const float* x, float* c, float* s, bool with_sines) {
  for (const int i : marked_lanes(n, c)) c[i] = std::cos(x[i]);
  if (!with_sines) return;
  for (const int i : marked_lanes(n, s)) s[i] = std::sin(x[i]);
}

// Cos_Sin_Single in single precision: pi/2 in three parts, the first two with few enough bits that their products
// with a quotient below 2^12 are exact (the reduction is then within a few units of the last place of r for every
// argument within Single_Trig_Limit), and the polynomials of the usual single-precision kernels on |r| <= pi/4
// (Cephes' sinf and cosf), nested, with no fused multiply-adds: the AVX2 form and the plain one give the same bits.
constexpr float Two_Over_Pi_F = 0.636619772367581343f;
constexpr float Round_Shift_F = 12582912.0f;  // 1.5 * 2^23: adding it rounds a float below 2^22 to an integer
constexpr float Pio2_1_F = 1.5703125f, Pio2_2_F = 4.837512969970703125e-4f, Pio2_3_F = 7.54978995489188216e-8f;
constexpr float S1_F = -1.6666654611e-1f, S2_F = 8.3321608736e-3f, S3_F = -1.9515295891e-4f;
constexpr float C1_F = 4.166664568298827e-2f, C2_F = -1.388731625493765e-3f, C3_F = 2.443315711809948e-5f;
constexpr float Single_Trig_Limit = 8192.0f;
// Below this magnitude sin x rounds to x itself (x^2 / 6 is below a quarter unit), zero and its sign included.
constexpr float Sine_Is_Argument = 2.44140625e-4f;  // 2^-12

template <bool Sines>
inline int cos_sin_single(int n, const float* __restrict x, float* __restrict c, float* __restrict s) {
  int wild = 0;
  for (int i = 0; i < n; ++i) {
    const float xv = x[i];
    const float shifted = xv * Two_Over_Pi_F + Round_Shift_F;
    const std::uint32_t q = std::bit_cast<std::uint32_t>(shifted);  // its low bits hold the quotient
    const float k = shifted - Round_Shift_F;
    const float r = ((xv - k * Pio2_1_F) - k * Pio2_2_F) - k * Pio2_3_F;
    const float r2 = r * r;
    const float sin_r = r + r * r2 * (S1_F + r2 * (S2_F + r2 * S3_F));
    const float cos_r = 1.0f + (r2 * r2 * (C1_F + r2 * (C2_F + r2 * C3_F)) - 0.5f * r2);
    // Odd quadrants swap the kernels; cos changes sign in quadrants 1 and 2, sin in 2 and 3 (on the bits, so that
    // the loop has no branch).
    const std::uint32_t swap = 0u - (q & 1u);
    const std::uint32_t sb = std::bit_cast<std::uint32_t>(sin_r), cb = std::bit_cast<std::uint32_t>(cos_r);
    c[i] = std::bit_cast<float>(((sb & swap) | (cb & ~swap)) ^ (((q + 1u) & 2u) << 30));
    const float ax = std::fabs(xv);
    wild += static_cast<int>(!(ax <= Single_Trig_Limit));
    if constexpr (Sines) {
      const float sv = std::bit_cast<float>(((cb & swap) | (sb & ~swap)) ^ ((q & 2u) << 30));
      s[i] = ax < Sine_Is_Argument ? xv : sv;
    }
  }
  return wild;
}

// Exp_Single: ln 2 in two parts (the first with 9 bits, so that its product with a quotient below 2^15 is exact)
// and the polynomial of the usual single-precision kernel on |r| <= ln 2 / 2 (Cephes' expf), by pairs of terms,
// with no fused multiply-adds. Within the limit 2^k and the value are normal floats.
constexpr float Inv_Ln2_F = 1.44269504088896341f;
constexpr float Ln2_Hi_F = 0.693359375f, Ln2_Lo_F = -2.12194440e-4f;
constexpr float E1_F = 5.0000001201e-1f, E2_F = 1.6666665459e-1f, E3_F = 4.1665795894e-2f, E4_F = 8.3334519073e-3f,
                E5_F = 1.3981999507e-3f, E6_F = 1.9875691500e-4f;
constexpr float Single_Exp_Limit = 87.0f;

}  // namespace

VX_VECTOR_SIMD void Cos_Sin(int n, const float* x, float* c, float* s, bool with_sines) {
  if (with_sines)
    cos_sin_values<true, true>(n, x, c, s);
  else
    cos_sin_values<false, true>(n, x, c, s);
  take_library_lanes(n, x, c, s, with_sines);
}

VX_VECTOR_SIMD void Cos_Sin_Rounded(int n, const float* x, float* c, float* s, bool with_sines) {
  const int marks = with_sines ? cos_sin_values<true, false>(n, x, c, s) : cos_sin_values<false, false>(n, x, c, s);
  // Arguments out of range and zero sines are rare: most runs have no lane to look for.
  if (marks != 0) take_library_lanes(n, x, c, s, with_sines);
}

VX_VECTOR_SIMD void Exp(int n, const float* x, float* y) {
  // A few values (the atoms of a small structure) cost less through the library than through the vector pass.
  if (n < Short_Run) {
    for (int i = 0; i < n; ++i) y[i] = std::exp(x[i]);
    return;
  }
  int marks = 0;
  for (int i = 0; i < n; ++i) {
    // x = k ln 2 + r, exp x = 2^k exp r.
    const double xd = static_cast<double>(x[i]);
    const double shifted = xd * Inv_Ln2 + Round_Shift;
    const std::int64_t k = std::bit_cast<std::int64_t>(shifted);
    const double kd = shifted - Round_Shift;
    const double r = (xd - kd * Ln2_Hi) - kd * Ln2_Lo;
    // The polynomial in pairs of terms and powers of r^2 (Estrin's scheme) rather than nested: a short run's
    // values then wait on six operations instead of eighteen; either is within a few units of a double's last
    // place of the sum.
    const double r2 = r * r, r4 = r2 * r2;
    const double p01 = 1.0 + r, p23 = 0.5 + r * (1.0 / 6.0), p45 = 1.0 / 24.0 + r * (1.0 / 120.0),
                 p67 = 1.0 / 720.0 + r * (1.0 / 5040.0), p89 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double p = (p01 + r2 * p23) + r4 * ((p45 + r2 * p67) + r4 * p89);
    // Within the limit 2^k is a normal double: its exponent field is k + 1023.
    const double scale = std::bit_cast<double>((static_cast<std::uint64_t>(k) + 1023u) << 52);
    const double yd = p * scale;
    const float yf = static_cast<float>(yd);
    // Within the limit the value is a normal float (above): only its nearness to a midpoint is tested.
    const int near = near_midpoint_normal(yd, Exp_Band) | static_cast<int>(!(std::fabs(x[i]) <= Exp_Limit));
    marks += near;
    y[i] = mark(yf, near);
  }
  // Most short runs have no marked lane at all.
  if (marks == 0) return;
  for (const int i : marked_lanes(n, y)) y[i] = std::exp(x[i]);
}

VX_VECTOR_SIMD void Cos_Sin_Single(int n, const float* x, float* c, float* s, bool with_sines) {
  const int wild = with_sines ? cos_sin_single<true>(n, x, c, s) : cos_sin_single<false>(n, x, c, s);
  // Arguments beyond the limit (or not finite) are rare: those lanes are made again by Cos_Sin_Rounded.
  if (wild == 0) return;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(x[i]) <= Single_Trig_Limit)) Cos_Sin_Rounded(1, x + i, c + i, s + i, with_sines);
}

VX_VECTOR_SIMD void Exp_Single(int n, const float* x, float* y) {
  int wild = 0;
  for (int i = 0; i < n; ++i) {
    // x = k ln 2 + r, exp x = 2^k exp r. The quotient is read from the low bits of the shifted value (2^22 + k),
    // which holds for any argument without a conversion that could overflow; lanes beyond the limit (or not
    // finite) are replaced below.
    const float xv = x[i];
    const float shifted = xv * Inv_Ln2_F + Round_Shift_F;
    const float kf = shifted - Round_Shift_F;
    const std::int32_t k = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(shifted) & 0x7fffffu) - 0x400000;
    const float r = (xv - kf * Ln2_Hi_F) - kf * Ln2_Lo_F;
    // The polynomial in pairs of terms and powers of r^2 (Estrin's scheme): a short run waits on fewer operations.
    const float r2 = r * r, r4 = r2 * r2;
    const float p = 1.0f + (r + r2 * ((E1_F + r * E2_F) + r2 * (E3_F + r * E4_F) + r4 * (E5_F + r * E6_F)));
    const float scale = std::bit_cast<float>(static_cast<std::uint32_t>(k + 127) << 23);
    wild += static_cast<int>(!(std::fabs(xv) <= Single_Exp_Limit));
    y[i] = p * scale;
  }
  // Arguments beyond the limit (or not finite) are rare: those lanes are the library's.
  if (wild == 0) return;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(x[i]) <= Single_Exp_Limit)) y[i] = std::exp(x[i]);
}

}  // namespace ORVL_Vector_Functions
