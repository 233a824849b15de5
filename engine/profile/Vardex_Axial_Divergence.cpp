#include "profile/Vardex_Axial_Divergence.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

#include "constants/Vardex_Constants.hpp"

struct Vardex_Axial_Divergence::Axial_Divergence_Access {
  static constexpr Axial_Divergence_Variables& Values = Axial_Divergence_Store::Values;
};
namespace {
auto& V = Vardex_Axial_Divergence::Axial_Divergence_Access::Values;
}

namespace Vardex_Axial_Divergence {

using Vardex_Constants::Deg_Per_Rad_7;
using Vardex_Constants::Half_Pi;
using Vardex_Constants::Pi;
using Vardex_Constants::Two_Over_Pi;
using Vardex_Constants::Two_Sqrt_Ln2;
using Vardex_Constants::Two_Sqrt_Ln2_Over_Pi;


void Reset_Axial_Divergence_Variables() { V = Axial_Divergence_Variables{}; }

Axial_Nodes_Type<float>& Slot_Nodes(int slot) {
  if (static_cast<int>(V.Axial_Slot_Nodes.size()) <= slot) V.Axial_Slot_Nodes.resize(static_cast<size_t>(slot) + 1);
  return V.Axial_Slot_Nodes[static_cast<size_t>(slot)];
}

namespace {

// The roots of a rule are carried Lanes at a time: the recurrence of one root is a chain of dependent divisions, and
// side by side the chains of several overlap (through the vector units where the machine has them). Each lane takes
// the operations of the one-root recurrence in their order, so every root is bit for bit the one found alone.
constexpr int Lanes = 8;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_GL_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_GL_SIMD
#endif

// Legendre polynomial P_n and its derivative at each x, by the three-term recurrence
//   P_0 = 1, P_1 = x, P_k = ((2k - 1) x P_(k-1) - (k - 1) P_(k-2)) / k,   P_n' = n (x P_n - P_(n-1)) / (x^2 - 1).
VX_GL_SIMD void legendre_lanes(int n, const double* x, double* p, double* dp) {
  double p0[Lanes], p1[Lanes];
  for (int l = 0; l < Lanes; ++l) {
    p0[l] = 1.0;
    p1[l] = x[l];
  }
  for (int k = 2; k <= n; ++k) {
    const double a = 2.0 * k - 1.0, b = k - 1.0, c = k;
    for (int l = 0; l < Lanes; ++l) {
      const double p2 = (a * x[l] * p1[l] - b * p0[l]) / c;
      p0[l] = p1[l];
      p1[l] = p2;
    }
  }
  for (int l = 0; l < Lanes; ++l) {
    p[l] = n == 0 ? 1.0 : p1[l];
    dp[l] = n * (x[l] * p1[l] - p0[l]) / (x[l] * x[l] - 1.0);
  }
}

// Roots first .. first+Lanes-1 of P_n (counted from the largest), each by Newton's method from its cosine estimate
// until a step below 1e-16 (at most 100 steps), and their weights. Lanes past the last root repeat it.
void rule_roots(int n, int first, int last, double* x, double* w) {
  bool active[Lanes];
  for (int l = 0; l < Lanes; ++l) {
    const int j = std::min(first + l, last);
    x[l] = std::cos(Pi * (j - 0.25) / (n + 0.5));
    active[l] = true;
  }
  double p[Lanes], dp[Lanes];
  for (int it = 0; it < 100; ++it) {
    legendre_lanes(n, x, p, dp);
    bool any = false;
    for (int l = 0; l < Lanes; ++l) {
      if (!active[l]) continue;
      const double dx = p[l] / dp[l];
      x[l] -= dx;
      if (std::fabs(dx) < 1.0e-16) active[l] = false;
      any = any || active[l];
    }
    if (!any) break;
  }
  legendre_lanes(n, x, p, dp);
  for (int l = 0; l < Lanes; ++l) w[l] = 2.0 / ((1.0 - x[l] * x[l]) * dp[l] * dp[l]);
}

}  // namespace

void Gauss_Legendre_Tables() {
  V.GL_Abscissae(0) = 0.0f;
  V.GL_Weights(0) = 0.0f;
  for (int r = 1; r <= GL_Rules; ++r) {
    const int n = GL_Counts(r);
    const int half = n / 2;
    // Root j of P_n counted from the largest; stored from the smallest positive one.
    for (int first = 1; first <= half; first += Lanes) {
      double x[Lanes], w[Lanes];
      rule_roots(n, first, half, x, w);
      for (int j = first; j <= std::min(first + Lanes - 1, half); ++j) {
        const int at = GL_Offsets(r) + half + 1 - j;
        V.GL_Abscissae(at) = static_cast<float>(x[j - first]);
        V.GL_Weights(at) = static_cast<float>(w[j - first]);
      }
    }
  }
  V.GL_Tables_Filled = -1;
}


template <typename T>
void Pseudo_Voigt_Kernel(T x, T fwhm, T eta, T& value, T& d_centre, T& d_fwhm, T& d_eta) {
  T g = T(0), g_c = T(0), g_h = T(0);
  if (!(std::fabs(x) / fwhm > T(6))) {
    const T r = T(Two_Sqrt_Ln2) * x / fwhm;
    const T q = r * r;
    g = T(Two_Sqrt_Ln2_Over_Pi) * std::exp(-q) / fwhm;
    g_c = T(5.545178) * x * g / (fwhm * fwhm);
    g_h = (T(2) * q - T(1)) * g / fwhm;
  }
  const T r = T(4) * x * x + fwhm * fwhm;
  const T l = T(Two_Over_Pi) * fwhm / r;
  const T l_c = T(5.092958) * fwhm * x / (r * r);
  const T l_h = T(Two_Over_Pi) * (T(4) * x * x - fwhm * fwhm) / (r * r);
  value = (T(1) - eta) * g + eta * l;
  d_centre = (T(1) - eta) * g_c + eta * l_c;
  d_fwhm = (T(1) - eta) * g_h + eta * l_h;
  d_eta = l - g;
}

template <typename T>
T Axial_Arcsine_Term(T y, T x0, T sn0) {
  if (std::fabs(y - x0) < T(1.0e-5)) return T(Half_Pi);
  const T sy = std::sin(y);
  const T sn2 = sn0 * sn0;
  // Written so that a 0/0 at a degenerate angle gives the bound rather than a NaN.
  T a = (sy - sn2) / std::fabs(sn0 * (sy - T(1)));
  a = a < T(1) ? a : T(1);
  T b = -(sn2 + sy) / std::fabs(sn0 * (T(1) + sy));
  b = b > T(-1) ? b : T(-1);
  return T(0.5) * (std::asin(a) - std::asin(b));
}

template <typename T>
T Axial_Log_Term(T y) {
  const T sy = std::sin(y);
  return T(0.25) * (std::log(std::fabs(T(1) + sy)) - std::log(std::fabs(sy - T(1))));
}

template void Pseudo_Voigt_Kernel<float>(float, float, float, float&, float&, float&, float&);
template void Pseudo_Voigt_Kernel<double>(double, double, double, double&, double&, double&, double&);
template float Axial_Arcsine_Term<float>(float, float, float);
template double Axial_Arcsine_Term<double>(double, double, double);
template float Axial_Log_Term<float>(float);
template double Axial_Log_Term<double>(double);

namespace detail {

// The largest float b with |x| > b exactly where the rounded quotient |x| / fwhm exceeds 6, for a positive finite
// fwhm: the quotient rounds above 6 only when it exceeds the midpoint 6 + 2^-22 (the tie goes to the even 6), and that
// product with fwhm is exact in double. Its float below or at it decides the same for every float |x|, so the window
// test of the kernel needs no division. Zero, negative, infinite and NaN widths keep the division (false returned).
bool Six_Fwhm_Bound(float fwhm, float& bound) {
  if (!(fwhm > 0.0f) || !std::isfinite(fwhm)) return false;
  const double t = (6.0 + 0x1p-22) * static_cast<double>(fwhm);
  float b = static_cast<float>(t);
  if (static_cast<double>(b) > t) b = std::nextafter(b, -std::numeric_limits<float>::infinity());
  bound = b;
  return true;
}
}  // namespace detail

namespace {

// The single-precision exponential of the C library, four lanes at a time: x = (k + r) ln2 / 32, exp x = 2^(k/32)
// 2^(r/32) with 2^(k/32) from a table of 32 and a cubic in r, in double, rounded once to single. These are the
// library's operations (fused where it fuses them on a machine with FMA and AVX2, the only one that takes this
// path), its table and its coefficients, so each value is the library's bit for bit; |x| >= 88 and NaN are left to
// the library, whose special cases they are.
constexpr double Exp_Inv_Ln2_N = 0x1.71547652b82fep+5;  // 32 / ln 2
constexpr double Exp_Shift = 0x1.8p+52;                 // rounds k to an integer in the low bits
constexpr double Exp_C0 = 0x1.c6af84b912394p-20, Exp_C1 = 0x1.ebfce50fac4f3p-13, Exp_C2 = 0x1.62e42ff0c52d6p-6;
// Bits of 2^(i/32) less i << 47, so that adding k << 47 puts k / 32 into the exponent.
constexpr std::uint64_t Exp_Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VX_EXP_LANES 1
// The library's steps on four lanes, before its special cases: the value of every |x| < 88.
__attribute__((target("avx2,fma"), always_inline)) inline __m128 exp_steps(__m128 xf) {
  const __m256d inv = _mm256_set1_pd(Exp_Inv_Ln2_N), shift = _mm256_set1_pd(Exp_Shift);
  const __m256d xd = _mm256_cvtps_pd(xf);
  __m256d kd = _mm256_fmadd_pd(inv, xd, shift);
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, shift);
  const __m256d r = _mm256_fmsub_pd(inv, xd, kd);
  __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(Exp_Table),
                                     _mm256_and_si256(ki, _mm256_set1_epi64x(31)), 8);
  t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
  const __m256d z = _mm256_fmadd_pd(r, _mm256_set1_pd(Exp_C0), _mm256_set1_pd(Exp_C1));
  const __m256d r2 = _mm256_mul_pd(r, r);
  __m256d y = _mm256_fmadd_pd(r, _mm256_set1_pd(Exp_C2), _mm256_set1_pd(1.0));
  y = _mm256_fmadd_pd(z, r2, y);
  y = _mm256_mul_pd(y, _mm256_castsi256_pd(t));
  return _mm256_cvtpd_ps(y);
}

// Eight lanes: the lanes of `in` with |x| >= 88 (NaN and the infinities among them) go to the library, whose special
// cases they are; the others' values stand as the steps give them.
__attribute__((target("avx2,fma"), always_inline)) inline __m256 exp_lanes8(__m256 arg, __m256 in) {
  __m256 e = _mm256_insertf128_ps(_mm256_castps128_ps256(exp_steps(_mm256_castps256_ps128(arg))),
                                  exp_steps(_mm256_extractf128_ps(arg, 1)), 1);
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256i special = _mm256_and_si256(
      _mm256_cmpgt_epi32(_mm256_castps_si256(_mm256_and_ps(arg, abs_mask)), _mm256_set1_epi32(0x42b00000 - 1)),
      _mm256_castps_si256(in));
  if (_mm256_movemask_epi8(special) != 0) {
    alignas(32) float a[8], v[8];
    alignas(32) int sp[8];
    _mm256_store_ps(a, arg);
    _mm256_store_ps(v, e);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sp), special);
    for (int l = 0; l < 8; ++l)
      if (sp[l] != 0) v[l] = std::exp(a[l]);
    e = _mm256_load_ps(v);
  }
  return e;
}

__attribute__((target("avx2,fma"))) void exp_lanes(const float* arg, const int* gate, int m, float* e) {
  const __m128i abs_mask = _mm_set1_epi32(0x7fffffff), limit = _mm_set1_epi32(0x42b00000 - 1);
  int j = 0;
  for (; j + 4 <= m; j += 4) {
    const __m128i in = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gate + j)), _mm_setzero_si128());
    if (_mm_movemask_epi8(in) == 0) {
      _mm_storeu_ps(e + j, _mm_setzero_ps());
      continue;
    }
    const __m128 xf = _mm_loadu_ps(arg + j);
    // Lanes the gate leaves out take +0; |x| >= 88 (NaN and the infinities among them) goes to the library.
    const __m128 v = _mm_and_ps(exp_steps(xf), _mm_castsi128_ps(in));
    _mm_storeu_ps(e + j, v);
    const __m128i special = _mm_and_si128(_mm_cmpgt_epi32(_mm_and_si128(_mm_castps_si128(xf), abs_mask), limit), in);
    if (_mm_movemask_epi8(special) != 0)
      for (int l = 0; l < 4; ++l)
        if (gate[j + l] > 0 && !(std::fabs(arg[j + l]) < 88.0f)) e[j + l] = std::exp(arg[j + l]);
  }
  for (; j < m; ++j) e[j] = gate[j] > 0 ? std::exp(arg[j]) : 0.0f;
}

// The value-only sums of kept node terms at eight points at a time: lane l takes point l through every node in the
// order of the table, with the operations of the kernel and of the exponential above, so each point's value is the one
// the node-by-node path gives it, bit for bit.
__attribute__((target("avx2,fma"))) void node_sums_lanes(const Axial_Nodes_Type<float>& nd, const float* two_theta,
                                                         int count, float fwhm, float eta, float* value) {
  const __m256 f = _mm256_set1_ps(fwhm), six = _mm256_set1_ps(6.0f);
  const __m256 c_g = _mm256_set1_ps(static_cast<float>(Vardex_Constants::Two_Sqrt_Ln2));
  const __m256 c_n = _mm256_set1_ps(static_cast<float>(Vardex_Constants::Two_Sqrt_Ln2_Over_Pi));
  const __m256 c_l = _mm256_set1_ps(static_cast<float>(Vardex_Constants::Two_Over_Pi));
  const __m256 four = _mm256_set1_ps(4.0f), f2 = _mm256_mul_ps(f, f);
  const __m256 a_g = _mm256_set1_ps(1.0f - eta), a_l = _mm256_set1_ps(eta);
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  float bound = 0.0f;
  const bool by_bound = detail::Six_Fwhm_Bound(fwhm, bound);
  const __m256 b = _mm256_set1_ps(bound);
  const size_t nodes = nd.Phi.size();
  float s_w = nd.S_W;
  if (std::fabs(s_w) <= 1.0e-6f) s_w = 1.0f;
  for (int i0 = 0; i0 < count; i0 += 8) {
    alignas(32) float tt[8];
    for (int l = 0; l < 8; ++l) tt[l] = two_theta[std::min(i0 + l, count - 1)];
    const __m256 t = _mm256_load_ps(tt);
    __m256 sum = _mm256_setzero_ps();
    for (size_t q = 0; q < nodes; ++q) {
      const __m256 x = _mm256_sub_ps(t, _mm256_set1_ps(nd.Phi[q]));
      const __m256 ax = _mm256_and_ps(x, abs_mask);
      const __m256 out =
          by_bound ? _mm256_cmp_ps(ax, b, _CMP_GT_OQ) : _mm256_cmp_ps(_mm256_div_ps(ax, f), six, _CMP_GT_OQ);
      const __m256 in = _mm256_xor_ps(out, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
      // Points beyond 6 FWHM of this node in every lane take +0 for the Gaussian part: no exponential.
      __m256 g = _mm256_setzero_ps();
      if (_mm256_movemask_ps(in) != 0) {
        const __m256 rg = _mm256_div_ps(_mm256_mul_ps(c_g, x), f);
        const __m256 arg = _mm256_sub_ps(_mm256_setzero_ps(), _mm256_mul_ps(rg, rg));
        const __m256 e = exp_lanes8(arg, in);
        g = _mm256_and_ps(_mm256_div_ps(_mm256_mul_ps(c_n, e), f), in);
      }
      const __m256 rr = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(four, x), x), f2);
      const __m256 l = _mm256_div_ps(_mm256_mul_ps(c_l, f), rr);
      const __m256 v = _mm256_add_ps(_mm256_mul_ps(a_g, g), _mm256_mul_ps(a_l, l));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(nd.Ww[q]), v));
    }
    // Each lane's quotient is the scalar one.
    alignas(32) float sums[8];
    _mm256_store_ps(sums, _mm256_div_ps(sum, _mm256_set1_ps(s_w)));
    for (int l = 0; l < 8 && i0 + l < count; ++l) value[i0 + l] = sums[l];
  }
}

// The plain kernel with its derivatives at the eight abscissae of run.X: lane l takes offset X[l] - two_theta0 through
// the operations of Pseudo_Voigt_Kernel in their order (its window test by the quotient, its exponential the
// library's by the steps above), so each lane holds the values of a call of its own, bit for bit.
__attribute__((target("avx2,fma"))) void plain_kernel_lanes(float two_theta0, float fwhm, float eta,
                                                            Plain_Run_Type& run) {
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256 sign_mask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u)));
  const __m256 f = _mm256_set1_ps(fwhm), ff = _mm256_mul_ps(f, f);
  const __m256 x = _mm256_sub_ps(_mm256_loadu_ps(run.X), _mm256_set1_ps(two_theta0));
  const __m256 out = _mm256_cmp_ps(_mm256_div_ps(_mm256_and_ps(x, abs_mask), f), _mm256_set1_ps(6.0f), _CMP_GT_OQ);
  const __m256 in = _mm256_xor_ps(out, _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
  __m256 g = _mm256_setzero_ps(), g_c = g, g_h = g;
  if (_mm256_movemask_ps(in) != 0) {
    const __m256 r = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(static_cast<float>(Two_Sqrt_Ln2)), x), f);
    const __m256 q = _mm256_mul_ps(r, r);
    const __m256 arg = _mm256_xor_ps(q, sign_mask);
    const __m256 e = exp_lanes8(arg, in);
    const __m256 g0 = _mm256_div_ps(_mm256_mul_ps(_mm256_set1_ps(static_cast<float>(Two_Sqrt_Ln2_Over_Pi)), e), f);
    const __m256 gc0 = _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(5.545178f), x), g0), ff);
    const __m256 gh0 = _mm256_div_ps(
        _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), q), _mm256_set1_ps(1.0f)), g0), f);
    g = _mm256_and_ps(g0, in);
    g_c = _mm256_and_ps(gc0, in);
    g_h = _mm256_and_ps(gh0, in);
  }
  const __m256 c_l = _mm256_set1_ps(static_cast<float>(Two_Over_Pi));
  const __m256 x4 = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(4.0f), x), x);
  const __m256 rr = _mm256_add_ps(x4, ff), rr2 = _mm256_mul_ps(rr, rr);
  const __m256 l = _mm256_div_ps(_mm256_mul_ps(c_l, f), rr);
  const __m256 l_c = _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(5.092958f), f), x), rr2);
  const __m256 l_h = _mm256_div_ps(_mm256_mul_ps(c_l, _mm256_sub_ps(x4, ff)), rr2);
  const __m256 a_g = _mm256_set1_ps(1.0f - eta), a_l = _mm256_set1_ps(eta);
  _mm256_storeu_ps(run.Value, _mm256_add_ps(_mm256_mul_ps(a_g, g), _mm256_mul_ps(a_l, l)));
  _mm256_storeu_ps(run.D_Centre, _mm256_add_ps(_mm256_mul_ps(a_g, g_c), _mm256_mul_ps(a_l, l_c)));
  _mm256_storeu_ps(run.D_Fwhm, _mm256_add_ps(_mm256_mul_ps(a_g, g_h), _mm256_mul_ps(a_l, l_h)));
  _mm256_storeu_ps(run.D_Eta, _mm256_sub_ps(l, g));
}
#endif

}  // namespace

namespace {

// ---- The node sums of the axial profile in single precision ----
//
// The profile at a point is a sum over 20 to 1000 nodes of one pseudo-Voigt kernel each. The sums are taken eight
// nodes at a time in eight partial sums by fused multiply-adds, added together in one fixed order at the end; the
// kernel's quotients by the width are products with its reciprocal, made once per call, one reciprocal of the
// Lorentzian's denominator serves its value and slopes, and the exponential is a single-precision one (Cody and
// Waite's reduction by ln 2 with a polynomial of degree 6, within 2 units in the last place, arguments below
// -87.3, whose values are below the smallest normal float, giving +0). The value alone and the value with the
// derivatives take the same operations for the value, so the two agree bit for bit; every machine takes the same
// operations (the vector units where they exist), so the results do not depend on it. Against the node-by-node
// kernel in the table's order the profile differs by a few units in the last place of single precision.
constexpr int Sum_Lanes = 8;

struct Fast_Kernel {
  // q = x^2 a2 is the Gaussian's exponent, x^2 n2 its multiple of 1/ln 2; 1 / (x^2 + f2q) is 4 / (4 x^2 + f^2).
  float a2, n2, f2q, gv, lv, cn, cl, ge, le, inv_f, bound, gc, lc, lh;
};

// The constants of one call; false for a width that is not positive and finite (those keep the node-by-node path).
bool fast_kernel(float fwhm, float eta, Fast_Kernel& k) {
  if (!detail::Six_Fwhm_Bound(fwhm, k.bound)) return false;
  k.inv_f = 1.0f / fwhm;
  const float a = static_cast<float>(Two_Sqrt_Ln2) * k.inv_f;
  k.a2 = a * a;
  k.n2 = k.a2 * 1.44269504088896341f;
  k.f2q = 0.25f * (fwhm * fwhm);
  k.cn = static_cast<float>(Two_Sqrt_Ln2_Over_Pi) * k.inv_f;
  k.cl = 0.25f * (static_cast<float>(Two_Over_Pi) * fwhm);
  k.ge = 1.0f - eta;
  k.le = eta;
  k.gv = k.ge * k.cn;
  k.lv = eta * k.cl;
  k.gc = 5.545178f * k.inv_f * k.inv_f;
  k.lc = 0.0625f * (5.092958f * fwhm);
  k.lh = 0.25f * static_cast<float>(Two_Over_Pi);
  return true;
}

// fast_kernel through the constants kept with a table of node terms: the point routine's reflections take turns at a
// point, each with its own width and eta from point to point.
template <typename T>
bool kept_kernel(Axial_Nodes_Type<T>& nd, float fwhm, float eta, Fast_Kernel& k) {
  static_assert(sizeof(Fast_Kernel) == sizeof(nd.Kernel));
  if (!nd.Kernel_Made || std::bit_cast<std::uint32_t>(nd.Kernel_Fwhm) != std::bit_cast<std::uint32_t>(fwhm) ||
      std::bit_cast<std::uint32_t>(nd.Kernel_Eta) != std::bit_cast<std::uint32_t>(eta)) {
    nd.Kernel_Usable = fast_kernel(fwhm, eta, k);
    nd.Kernel_Made = true;
    nd.Kernel_Fwhm = fwhm;
    nd.Kernel_Eta = eta;
    std::memcpy(nd.Kernel, &k, sizeof(k));
    return nd.Kernel_Usable;
  }
  std::memcpy(&k, nd.Kernel, sizeof(k));
  return nd.Kernel_Usable;
}

constexpr float Fx_C1 = 0.693359375f, Fx_C2 = -2.12194440e-4f;
constexpr float Fx_P0 = 1.9875691500e-4f, Fx_P1 = 1.3981999507e-3f, Fx_P2 = 8.3334519073e-3f,
                Fx_P3 = 4.1665795894e-2f, Fx_P4 = 1.6666665459e-1f, Fx_P5 = 5.0000001201e-1f;
// exp(-q) is below the smallest normal float beyond this: +0.
constexpr float Fx_High = 87.3f;

// exp(-q) for q >= 0 (nq = q / ln 2 formed by the caller), as the vector form below takes it, one lane.
inline float fast_exp_neg(float q, float nq) {
  if (!(q <= Fx_High)) return 0.0f;
  const float n = -std::nearbyint(nq);
  float r = -std::fma(n, Fx_C1, q);
  r = std::fma(-n, Fx_C2, r);
  float p = Fx_P0;
  p = std::fma(p, r, Fx_P1);
  p = std::fma(p, r, Fx_P2);
  p = std::fma(p, r, Fx_P3);
  p = std::fma(p, r, Fx_P4);
  p = std::fma(p, r, Fx_P5);
  const float y = std::fma(p, r * r, r) + 1.0f;
  const std::int32_t e = (static_cast<std::int32_t>(n) + 127) << 23;
  return y * std::bit_cast<float>(e);
}

// Partial sums, lane by lane, added in one fixed order.
inline float lanes_total(const float* s) { return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7])); }

// The sums over the nodes at one point: value (p), and with Derivatives the FWHM, eta, position, s and d sums.
struct Fast_Sums {
  float p = 0.0f, h = 0.0f, eta = 0.0f, pos = 0.0f, s = 0.0f, d = 0.0f;
};

template <bool Derivatives>
void fast_sums_lanes_scalar(const Axial_Nodes_Type<float>& nd, float two_theta, const Fast_Kernel& k, Fast_Sums& out) {
  float sp[Sum_Lanes] = {}, sh[Sum_Lanes] = {}, se[Sum_Lanes] = {}, spos[Sum_Lanes] = {}, ss[Sum_Lanes] = {},
        sd[Sum_Lanes] = {};
  const size_t count = nd.Phi.size();
  for (size_t b = 0; b < count; b += Sum_Lanes) {
    for (int l = 0; l < Sum_Lanes; ++l) {
      const size_t q = b + static_cast<size_t>(l);
      const bool real = q < count;
      // Lanes past the last node take weight 0 at offset two_theta, as the vector form's masked loads give them.
      const float x = two_theta - (real ? nd.Phi[q] : 0.0f);
      const float ww = real ? nd.Ww[q] : 0.0f;
      const float xx = x * x;
      const float ir = 1.0f / (xx + k.f2q);
      const bool in = !(std::fabs(x) > k.bound);
      const float qg = in ? xx * k.a2 : 0.0f;
      const float e = in ? fast_exp_neg(qg, xx * k.n2) : 0.0f;
      const float v = std::fma(k.gv, e, k.lv * ir);
      sp[l] = std::fma(ww, v, sp[l]);
      if constexpr (Derivatives) {
        const float g = k.cn * e, lval = k.cl * ir;
        const float ir2 = ir * ir;
        const float gcv = (k.gc * x) * g;
        const float ghv = std::fma(2.0f, qg, -1.0f) * (g * k.inv_f);
        const float lcv = (k.lc * x) * ir2;
        const float lhv = (k.lh * (xx - k.f2q)) * ir2;
        const float dcv = std::fma(k.ge, gcv, k.le * lcv);
        const float dh = std::fma(k.ge, ghv, k.le * lhv);
        const float de = lval - g;
        const float weight = real ? nd.Weight[q] : 0.0f;
        const float wv = real ? nd.W[q] : 0.0f;
        const float dwp = real ? nd.Dwt_Dpos[q] : 0.0f, dpp = real ? nd.Dphi_Dpos[q] : 0.0f;
        const float dws = real ? nd.Dwt_Dsum[q] : 0.0f, dps = real ? nd.Dphi_Dsum[q] : 0.0f;
        const float wds = real ? nd.Wds[q] : 0.0f, wdd = real ? nd.Wdd[q] : 0.0f;
        const float wdc = wv * dcv;
        sh[l] = std::fma(ww, dh, sh[l]);
        se[l] = std::fma(ww, de, se[l]);
        spos[l] = std::fma(weight, std::fma(dwp, v, wdc * dpp), spos[l]);
        const float move = weight * std::fma(dws, v, wdc * dps);
        ss[l] = std::fma(wds, v, ss[l]) + move;
        sd[l] = std::fma(wdd, v, sd[l]) + move;
      }
    }
  }
  out.p = lanes_total(sp);
  if constexpr (Derivatives) {
    out.h = lanes_total(sh);
    out.eta = lanes_total(se);
    out.pos = lanes_total(spos);
    out.s = lanes_total(ss);
    out.d = lanes_total(sd);
  }
}
#if VX_EXP_LANES
__attribute__((target("avx2,fma"))) inline __m256 fast_exp_neg_lanes(__m256 q, __m256 nq) {
  const __m256 low = _mm256_cmp_ps(q, _mm256_set1_ps(Fx_High), _CMP_LE_OQ);
  q = _mm256_min_ps(q, _mm256_set1_ps(Fx_High));
  nq = _mm256_min_ps(nq, _mm256_set1_ps(Fx_High * 1.5f));
  const __m256 n =
      _mm256_sub_ps(_mm256_setzero_ps(), _mm256_round_ps(nq, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  __m256 r = _mm256_fnmsub_ps(n, _mm256_set1_ps(Fx_C1), q);
  r = _mm256_fnmadd_ps(n, _mm256_set1_ps(Fx_C2), r);
  __m256 p = _mm256_set1_ps(Fx_P0);
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(Fx_P1));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(Fx_P2));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(Fx_P3));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(Fx_P4));
  p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(Fx_P5));
  const __m256 y = _mm256_add_ps(_mm256_fmadd_ps(p, _mm256_mul_ps(r, r), r), _mm256_set1_ps(1.0f));
  const __m256i e = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
  return _mm256_and_ps(_mm256_mul_ps(y, _mm256_castsi256_ps(e)), low);
}

template <bool Derivatives>
__attribute__((target("avx2,fma"))) void fast_sums_lanes_avx2(const Axial_Nodes_Type<float>& nd, float two_theta,
                                                             const Fast_Kernel& k, Fast_Sums& out) {
  const __m256 t = _mm256_set1_ps(two_theta), one = _mm256_set1_ps(1.0f);
  const __m256 a2 = _mm256_set1_ps(k.a2), n2 = _mm256_set1_ps(k.n2), f2q = _mm256_set1_ps(k.f2q);
  const __m256 gv = _mm256_set1_ps(k.gv), lv = _mm256_set1_ps(k.lv), bound = _mm256_set1_ps(k.bound);
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  __m256 sp = _mm256_setzero_ps(), sh = sp, se = sp, spos = sp, ss = sp, sd = sp;
  const int count = static_cast<int>(nd.Phi.size());
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
#define VX_NODE_LOAD(v) (full ? _mm256_loadu_ps((v).data() + b) : _mm256_maskload_ps((v).data() + b, mask))
  for (int b = 0; b < count; b += Sum_Lanes) {
    const bool full = b + Sum_Lanes <= count;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - b), lane);
    const __m256 x = _mm256_sub_ps(t, VX_NODE_LOAD(nd.Phi));
    const __m256 ww = VX_NODE_LOAD(nd.Ww);
    const __m256 xx = _mm256_mul_ps(x, x);
    const __m256 ir = _mm256_div_ps(one, _mm256_add_ps(xx, f2q));
    const __m256 in = _mm256_cmp_ps(_mm256_and_ps(x, abs_mask), bound, _CMP_NGT_UQ);
    __m256 e = _mm256_setzero_ps(), qg = _mm256_setzero_ps();
    if (_mm256_movemask_ps(in) != 0) {
      qg = _mm256_and_ps(_mm256_mul_ps(xx, a2), in);
      e = _mm256_and_ps(fast_exp_neg_lanes(qg, _mm256_mul_ps(xx, n2)), in);
    }
    const __m256 v = _mm256_fmadd_ps(gv, e, _mm256_mul_ps(lv, ir));
    sp = _mm256_fmadd_ps(ww, v, sp);
    if constexpr (Derivatives) {
      const __m256 g = _mm256_mul_ps(_mm256_set1_ps(k.cn), e), lval = _mm256_mul_ps(_mm256_set1_ps(k.cl), ir);
      const __m256 ir2 = _mm256_mul_ps(ir, ir);
      const __m256 gcv = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(k.gc), x), g);
      const __m256 ghv = _mm256_mul_ps(_mm256_fmsub_ps(_mm256_set1_ps(2.0f), qg, one),
                                       _mm256_mul_ps(g, _mm256_set1_ps(k.inv_f)));
      const __m256 lcv = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(k.lc), x), ir2);
      const __m256 lhv = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(k.lh), _mm256_sub_ps(xx, f2q)), ir2);
      const __m256 ge = _mm256_set1_ps(k.ge), le = _mm256_set1_ps(k.le);
      const __m256 dc = _mm256_fmadd_ps(ge, gcv, _mm256_mul_ps(le, lcv));
      const __m256 dh = _mm256_fmadd_ps(ge, ghv, _mm256_mul_ps(le, lhv));
      const __m256 de = _mm256_sub_ps(lval, g);
      const __m256 weight = VX_NODE_LOAD(nd.Weight), wdc = _mm256_mul_ps(VX_NODE_LOAD(nd.W), dc);
      sh = _mm256_fmadd_ps(ww, dh, sh);
      se = _mm256_fmadd_ps(ww, de, se);
      spos = _mm256_fmadd_ps(
          weight, _mm256_fmadd_ps(VX_NODE_LOAD(nd.Dwt_Dpos), v, _mm256_mul_ps(wdc, VX_NODE_LOAD(nd.Dphi_Dpos))), spos);
      const __m256 move = _mm256_mul_ps(
          weight, _mm256_fmadd_ps(VX_NODE_LOAD(nd.Dwt_Dsum), v, _mm256_mul_ps(wdc, VX_NODE_LOAD(nd.Dphi_Dsum))));
      ss = _mm256_add_ps(_mm256_fmadd_ps(VX_NODE_LOAD(nd.Wds), v, ss), move);
      sd = _mm256_add_ps(_mm256_fmadd_ps(VX_NODE_LOAD(nd.Wdd), v, sd), move);
    }
  }
#undef VX_NODE_LOAD
  // The sums' lanes added in the order of lanes_total, ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)), every sum at once:
  // the horizontal additions pair neighbouring lanes (an addition gives the same bits in either order), then the two
  // halves.
  if constexpr (Derivatives) {
    const __m256 g0 = _mm256_hadd_ps(_mm256_hadd_ps(sp, sh), _mm256_hadd_ps(se, spos));
    const __m256 h1 = _mm256_hadd_ps(ss, sd);
    const __m256 g1 = _mm256_hadd_ps(h1, h1);
    alignas(16) float t0[4], t1[4];
    _mm_store_ps(t0, _mm_add_ps(_mm256_castps256_ps128(g0), _mm256_extractf128_ps(g0, 1)));
    _mm_store_ps(t1, _mm_add_ps(_mm256_castps256_ps128(g1), _mm256_extractf128_ps(g1, 1)));
    out.p = t0[0];
    out.h = t0[1];
    out.eta = t0[2];
    out.pos = t0[3];
    out.s = t1[0];
    out.d = t1[1];
  } else {
    const __m256 h0 = _mm256_hadd_ps(sp, sp);
    const __m256 g0 = _mm256_hadd_ps(h0, h0);
    out.p = _mm_cvtss_f32(_mm_add_ss(_mm256_castps256_ps128(g0), _mm256_extractf128_ps(g0, 1)));
  }
}
// The value sums of two points through one pass over the nodes: each point takes the operations of
// fast_sums_lanes_avx2<false> (a group of nodes beyond 6 FWHM of both points forms no exponential; one beyond only
// one point's forms it for both and keeps +0 at the other, as that point's own pass would), so each value is the
// one a pass of its own gives, bit for bit.
__attribute__((target("avx2,fma"))) void fast_values_pair_avx2(const Axial_Nodes_Type<float>& nd, float two_theta_a,
                                                               float two_theta_b, const Fast_Kernel& k, float& p_a,
                                                               float& p_b) {
  const __m256 ta = _mm256_set1_ps(two_theta_a), tb = _mm256_set1_ps(two_theta_b), one = _mm256_set1_ps(1.0f);
  const __m256 a2 = _mm256_set1_ps(k.a2), n2 = _mm256_set1_ps(k.n2), f2q = _mm256_set1_ps(k.f2q);
  const __m256 gv = _mm256_set1_ps(k.gv), lv = _mm256_set1_ps(k.lv), bound = _mm256_set1_ps(k.bound);
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  __m256 sa = _mm256_setzero_ps(), sb = sa;
  const int count = static_cast<int>(nd.Phi.size());
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int b = 0; b < count; b += Sum_Lanes) {
    const bool full = b + Sum_Lanes <= count;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - b), lane);
    const __m256 phi = full ? _mm256_loadu_ps(nd.Phi.data() + b) : _mm256_maskload_ps(nd.Phi.data() + b, mask);
    const __m256 ww = full ? _mm256_loadu_ps(nd.Ww.data() + b) : _mm256_maskload_ps(nd.Ww.data() + b, mask);
    const __m256 xa = _mm256_sub_ps(ta, phi), xb = _mm256_sub_ps(tb, phi);
    const __m256 xxa = _mm256_mul_ps(xa, xa), xxb = _mm256_mul_ps(xb, xb);
    const __m256 ira = _mm256_div_ps(one, _mm256_add_ps(xxa, f2q)), irb = _mm256_div_ps(one, _mm256_add_ps(xxb, f2q));
    const __m256 ina = _mm256_cmp_ps(_mm256_and_ps(xa, abs_mask), bound, _CMP_NGT_UQ);
    const __m256 inb = _mm256_cmp_ps(_mm256_and_ps(xb, abs_mask), bound, _CMP_NGT_UQ);
    __m256 ea = _mm256_setzero_ps(), eb = ea;
    if (_mm256_movemask_ps(_mm256_or_ps(ina, inb)) != 0) {
      const __m256 qa = _mm256_and_ps(_mm256_mul_ps(xxa, a2), ina), qb = _mm256_and_ps(_mm256_mul_ps(xxb, a2), inb);
      ea = _mm256_and_ps(fast_exp_neg_lanes(qa, _mm256_mul_ps(xxa, n2)), ina);
      eb = _mm256_and_ps(fast_exp_neg_lanes(qb, _mm256_mul_ps(xxb, n2)), inb);
    }
    sa = _mm256_fmadd_ps(ww, _mm256_fmadd_ps(gv, ea, _mm256_mul_ps(lv, ira)), sa);
    sb = _mm256_fmadd_ps(ww, _mm256_fmadd_ps(gv, eb, _mm256_mul_ps(lv, irb)), sb);
  }
  const __m256 h = _mm256_hadd_ps(sa, sb);
  const __m256 g = _mm256_hadd_ps(h, h);
  alignas(16) float t[4];
  _mm_store_ps(t, _mm_add_ps(_mm256_castps256_ps128(g), _mm256_extractf128_ps(g, 1)));
  p_a = t[0];
  p_b = t[1];
}
#endif

template <bool Derivatives>
void fast_sums(const Axial_Nodes_Type<float>& nd, float two_theta, const Fast_Kernel& k, Fast_Sums& out) {
#if VX_EXP_LANES
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (lanes) {
    fast_sums_lanes_avx2<Derivatives>(nd, two_theta, k, out);
    return;
  }
#endif
  fast_sums_lanes_scalar<Derivatives>(nd, two_theta, k, out);
}

}  // namespace

bool detail::Node_Sums(const Axial_Nodes_Type<float>& nodes, float two_theta, float fwhm, float eta, bool portable,
                       float (&sums)[6]) {
  Fast_Kernel k;
  if (!fast_kernel(fwhm, eta, k)) return false;
  Fast_Sums r;
#if VX_EXP_LANES
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (!portable && lanes)
    fast_sums_lanes_avx2<true>(nodes, two_theta, k, r);
  else
    fast_sums_lanes_scalar<true>(nodes, two_theta, k, r);
#else
  (void)portable;
  fast_sums_lanes_scalar<true>(nodes, two_theta, k, r);
#endif
  const float v[6] = {r.p, r.h, r.eta, r.pos, r.s, r.d};
  std::copy(v, v + 6, sums);
  return true;
}

void Exp_Values(const float* arg, const int* gate, int m, float* e) {
#if VX_EXP_LANES
  // The library takes its fused form on exactly these machines.
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (lanes) {
    exp_lanes(arg, gate, m, e);
    return;
  }
#endif
  for (int j = 0; j < m; ++j) e[j] = gate[j] > 0 ? std::exp(arg[j]) : 0.0f;
}

void Plain_Kernel_Of_Run(int slot, float eta, float fwhm, float two_theta, float two_theta0, const float* column,
                         int count, float& value, float& d_centre, float& d_fwhm, float& d_eta) {
#if VX_EXP_LANES
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  // Finite offsets and widths only: any other call is rare and takes the kernel itself.
  if (lanes && slot >= 0 && std::isfinite(two_theta - two_theta0) && fwhm > 0.0f && std::isfinite(fwhm) &&
      std::isfinite(eta)) {
    if (static_cast<int>(V.Plain_Runs.size()) <= slot) V.Plain_Runs.resize(static_cast<size_t>(slot) + 1);
    Plain_Run_Type& run = V.Plain_Runs[static_cast<size_t>(slot)];
    constexpr int L = Plain_Run_Type::Lanes;
    const auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
    const bool key = run.Valid && same(run.Position, two_theta0) && same(run.Fwhm, fwhm) && same(run.Eta, eta) &&
                     run.Column == column && run.Count == count;
    int l = key ? run.Hint : L;
    if (key && (l >= L || !same(run.X[l], two_theta)))
      for (l = 0; l < L && !same(run.X[l], two_theta); ++l) {
      }
    if (l >= L) {
      // The point's place in the column: next to the block for a caller that moved on by one point, else by bisection.
      int j = -1;
      if (column != nullptr && count > 0) {
        if (key && run.Next >= 0 && run.Next < count && same(column[run.Next], two_theta)) {
          j = run.Next;
        } else {
          j = static_cast<int>(std::lower_bound(column, column + count, two_theta) - column);
          if (j >= count || !same(column[j], two_theta)) j = -1;
        }
      }
      run.X[0] = two_theta;
      for (int m = 1; m < L; ++m) run.X[m] = j >= 0 && j + m < count ? column[j + m] : two_theta;
      plain_kernel_lanes(two_theta0, fwhm, eta, run);
      run.Valid = true;
      run.Position = two_theta0;
      run.Fwhm = fwhm;
      run.Eta = eta;
      run.Column = column;
      run.Count = count;
      run.Next = j >= 0 ? j + L : -1;
      l = 0;
    }
    run.Hint = l + 1;
    value = run.Value[l];
    d_centre = run.D_Centre[l];
    d_fwhm = run.D_Fwhm[l];
    d_eta = run.D_Eta[l];
    return;
  }
#else
  (void)slot;
  (void)column;
  (void)count;
#endif
  Pseudo_Voigt_Kernel(two_theta - two_theta0, fwhm, eta, value, d_centre, d_fwhm, d_eta);
}

namespace detail {

namespace {

template <typename T>
constexpr T Deg_To_Rad = T(Pi) / T(180);
template <typename T>
constexpr T Rad_To_Deg = T(Deg_Per_Rad_7);

// Steps that depend only on the key: the reading of the ratios, the inflection and limiting ray
// angles, the closed-form normalisation and the quadrature rule.
template <typename T>
void Axial_Geometry(Axial_Cache_Type<T>& c, T s_l, T d_l, T two_theta0, bool sum_difference_form) {
  c.Filled = true;
  c.Two_Theta0 = two_theta0;
  c.S_L = s_l;
  c.D_L = d_l;
  c.Sum_Difference = sum_difference_form;
  T s = s_l, d = d_l;
  if (sum_difference_form) {
    s = (s_l - d_l) / T(2);
    d = (s_l + d_l) / T(2);
  }
  c.S = s;
  c.D = d;
  c.S_Plus_D = s + d;
  const T x0 = two_theta0 * Deg_To_Rad<T>;
  const T c0 = std::cos(x0);
  const T sn0 = std::sin(x0);
  c.Cos_Two_Theta0 = c0;

  const T t_infl = c0 * std::sqrt(T(1) + (s - d) * (s - d));
  T raw_infl = two_theta0;
  c.Cos_Infl_Raw = c0;
  if (!(std::fabs(t_infl) > T(1) || std::fabs(c0) >= std::fabs(t_infl))) {
    raw_infl = std::acos(t_infl) * Rad_To_Deg<T>;
    c.Cos_Infl_Raw = t_infl;
  }
  if (std::fabs(s) <= T(1.0e-6) || std::fabs(d) <= T(1.0e-6) || std::fabs(s - d) < T(1.0e-5)) {
    c.Two_Phi_Infl = two_theta0;
  } else {
    c.Two_Phi_Infl = raw_infl;
  }

  const T sum = s + d;
  const T root = std::sqrt(T(1) + sum * sum);
  const T t_min = c0 * root;
  c.dPhi_Min_dTheta0 = T(0);
  c.dPhi_Min_dSum = T(0);
  c.Range = T(0);
  if (std::fabs(t_min) <= T(1)) {
    c.Two_Phi_Min = std::acos(t_min) * Rad_To_Deg<T>;
    c.Range = two_theta0 - c.Two_Phi_Min;
    // The range is often far narrower than the digits of the angles: take it from
    // cos 2phi_min - cos 2theta0 = c0 (s + d)^2 / (root + 1), free of cancellation.
    const T across = std::sin((two_theta0 + c.Two_Phi_Min) / T(2) * Deg_To_Rad<T>);
    if (std::fabs(across) > T(1.0e-3)) {
      const T half_sine = c0 * sum * sum / ((root + T(1)) * T(2) * across);
      if (std::fabs(half_sine) < T(1)) {
        c.Range = T(2) * std::asin(half_sine) * Rad_To_Deg<T>;
        c.Two_Phi_Min = two_theta0 - c.Range;
      }
    }
    const T sine = std::sqrt(std::max(T(0), T(1) - t_min * t_min));
    if (sine > T(0)) {
      c.dPhi_Min_dTheta0 = sn0 * root / sine;
      c.dPhi_Min_dSum = -Rad_To_Deg<T> * c0 * sum / (root * sine);
    }
  } else {
    c.Two_Phi_Min = t_min > T(1) ? T(0) : T(180);
    c.Range = two_theta0 - c.Two_Phi_Min;
  }

  // Normalisation (kept for the record of the geometry; the derivatives follow the quadrature itself).
  const T y_min = c.Two_Phi_Min * Deg_To_Rad<T>;
  const T y_infl = c.Two_Phi_Infl * Deg_To_Rad<T>;
  if (d != T(0)) {
    const T a_m = Axial_Arcsine_Term(y_min, x0, sn0);
    const T a_i = Axial_Arcsine_Term(y_infl, x0, sn0);
    const T b_m = Axial_Log_Term(y_min);
    const T b_i = Axial_Log_Term(y_infl);
    if (std::fabs(s - d) < T(1.0e-5)) {
      c.N = T(Half_Pi) - a_m - (b_i - b_m) / d;
      c.N_s = (T(Half_Pi) - a_m) / (T(2) * d);
      c.N_d = c.N_s - c.N / d;
    } else {
      c.N = (s + d) / (T(2) * d) * (a_i - a_m) - (b_i - b_m) / d + (std::min(s, d) / d) * (T(Half_Pi) - a_i);
      if (s <= d) {
        c.N_s = (T(2) * T(Half_Pi) - a_m - a_i) / (T(2) * d);
        c.N_d = (a_i - a_m) / (T(2) * d) - c.N / d;
      } else {
        c.N_s = (a_i - a_m) / (T(2) * d);
        c.N_d = (T(2) * T(Half_Pi) - a_m - a_i) / (T(2) * d) - c.N / d;
      }
    }
  } else {
    c.N = T(1);
    c.N_s = T(0);
    c.N_d = T(0);
  }
  if (!(c.N > T(1.0e-6))) c.N = T(1);

  // Rule: 1000 points per degree of weight range, truncated, within the stored counts. Above 90
  // degrees the range lies above the peak; its width, not its signed length, sets the count.
  const T per_mille = T(1000) * std::fabs(c.Range);
  const int k = per_mille >= T(1000000) ? 1000000 : (per_mille > T(0) ? static_cast<int>(per_mille) : 0);
  int rule = GL_Rules;
  for (int r = 1; r <= GL_Rules; ++r) {
    if (GL_Counts(r) >= k) {
      rule = r;
      break;
    }
  }
  c.Points = GL_Counts(rule);
  c.Half_Points = c.Points / 2;
  // The rules are filled by the first geometry that takes its nodes from them: a job without axial divergence
  // never pays for them.
  Fill_Gauss_Legendre_Tables_Once();
  c.Table_Start = GL_Offsets(rule);

  // S_L = D_L = 0, or a range the arithmetic cannot resolve: the weight is a spike at the peak and
  // the profile is the kernel itself, whose one-sided derivatives in the ratios vanish (the range
  // grows with the square of s + d).
  const T range = std::fabs(c.Range);
  const T resolution = T(8) * std::numeric_limits<T>::epsilon() * std::max(T(1), std::fabs(two_theta0));
  c.Degenerate = (std::fabs(s) <= T(1.0e-6) && std::fabs(d) <= T(1.0e-6)) || !(range > resolution);
}

template <typename T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The kernel over the nodes of a kept table, a block of nodes at a time, in three passes: what needs no exponential
// (vectorised), the exponentials (the library's, one by one, only where the Gaussian part is not 0), and the
// kernel's values with the nodes' terms of the sums (vectorised). Each lane takes the operations of
// Pseudo_Voigt_Kernel in their order, and the sums are then formed node by node in the order of the table, so the
// results are those of the kernel called node by node, bit for bit. Built for AVX2 as well and chosen at run time;
// without contraction both give the same bits. The double-precision profile (the tests' reference) takes this path;
// the single-precision one takes the node sums above, and this one only for a width that is not positive and finite.
constexpr int Node_Block = 64;

// Offsets from the nodes, which of them reach the Gaussian part (at most 6 FWHM away) and its exponent.
template <typename T>
inline void node_arguments_body(T two_theta, const T* __restrict phi, int m, T fwhm, T* __restrict arg,
                                int* __restrict gate) {
  float bound = 0.0f;
  if (std::is_same_v<T, float> && Six_Fwhm_Bound(static_cast<float>(fwhm), bound)) {
    const T b = static_cast<T>(bound);
    for (int j = 0; j < m; ++j) {
      const T x = two_theta - phi[j];
      gate[j] = std::fabs(x) > b ? 0 : 1;
      const T r = T(Two_Sqrt_Ln2) * x / fwhm;
      arg[j] = -(r * r);
    }
    return;
  }
  for (int j = 0; j < m; ++j) {
    const T x = two_theta - phi[j];
    gate[j] = std::fabs(x) / fwhm > T(6) ? 0 : 1;
    const T r = T(Two_Sqrt_Ln2) * x / fwhm;
    arg[j] = -(r * r);
  }
}

// The Gaussian and Lorentzian parts of the kernel and, with the derivatives, their slopes; a node that does not
// reach the Gaussian part takes +0 for it as the kernel does.
template <typename T>
struct Kernel_Lane {
  T value, d_centre, d_fwhm, d_eta;
};
// v where the gate is 1, +0 where it is 0, bit by bit (a select the vectoriser keeps without branches).
template <typename T>
inline T gated(T v, int gate) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  return std::bit_cast<T>(std::bit_cast<Bits>(v) & (Bits(0) - static_cast<Bits>(gate)));
}
template <typename T, bool Derivatives>
inline Kernel_Lane<T> kernel_lane(T x, T fwhm, T eta, T e, int in) {
  const T rg = T(Two_Sqrt_Ln2) * x / fwhm;
  const T q = rg * rg;
  const T g0 = T(Two_Sqrt_Ln2_Over_Pi) * e / fwhm;
  const T g = gated(g0, in);
  const T r = T(4) * x * x + fwhm * fwhm;
  const T l = T(Two_Over_Pi) * fwhm / r;
  Kernel_Lane<T> k{};
  k.value = (T(1) - eta) * g + eta * l;
  if constexpr (Derivatives) {
    const T gc0 = T(5.545178) * x * g0 / (fwhm * fwhm);
    const T gh0 = (T(2) * q - T(1)) * g0 / fwhm;
    const T g_c = gated(gc0, in), g_h = gated(gh0, in);
    const T l_c = T(5.092958) * fwhm * x / (r * r);
    const T l_h = T(Two_Over_Pi) * (T(4) * x * x - fwhm * fwhm) / (r * r);
    k.d_centre = (T(1) - eta) * g_c + eta * l_c;
    k.d_fwhm = (T(1) - eta) * g_h + eta * l_h;
    k.d_eta = l - g;
  }
  return k;
}

// The nodes' terms of the seven sums of the profile and its derivatives.
template <typename T>
struct Node_Terms {
  T p[Node_Block], h[Node_Block], eta[Node_Block], pos[Node_Block], s[Node_Block], d[Node_Block];
};
template <typename T>
inline void node_terms_body(const Axial_Nodes_Type<T>& nd, size_t b, int m, T two_theta, T fwhm, T eta,
                            const T* __restrict e, const int* __restrict gate, Node_Terms<T>& t) {
  const T* __restrict phi = nd.Phi.data() + b;
  const T* __restrict w = nd.W.data() + b;
  const T* __restrict ww = nd.Ww.data() + b;
  const T* __restrict weight = nd.Weight.data() + b;
  const T* __restrict dwt_dpos = nd.Dwt_Dpos.data() + b;
  const T* __restrict dphi_dpos = nd.Dphi_Dpos.data() + b;
  const T* __restrict dwt_dsum = nd.Dwt_Dsum.data() + b;
  const T* __restrict dphi_dsum = nd.Dphi_Dsum.data() + b;
  const T* __restrict wds = nd.Wds.data() + b;
  const T* __restrict wdd = nd.Wdd.data() + b;
  for (int j = 0; j < m; ++j) {
    const Kernel_Lane<T> k = kernel_lane<T, true>(two_theta - phi[j], fwhm, eta, e[j], gate[j]);
    t.p[j] = ww[j] * k.value;
    t.h[j] = ww[j] * k.d_fwhm;
    t.eta[j] = ww[j] * k.d_eta;
    t.pos[j] = weight[j] * (dwt_dpos[j] * k.value + w[j] * k.d_centre * dphi_dpos[j]);
    const T move_p = weight[j] * (dwt_dsum[j] * k.value + w[j] * k.d_centre * dphi_dsum[j]);
    t.s[j] = wds[j] * k.value + move_p;
    t.d[j] = wdd[j] * k.value + move_p;
  }
}
template <typename T>
inline void node_values_body(const Axial_Nodes_Type<T>& nd, size_t b, int m, T two_theta, T fwhm, T eta,
                             const T* __restrict e, const int* __restrict gate, T* __restrict p) {
  const T* __restrict phi = nd.Phi.data() + b;
  const T* __restrict ww = nd.Ww.data() + b;
  for (int j = 0; j < m; ++j) p[j] = ww[j] * kernel_lane<T, false>(two_theta - phi[j], fwhm, eta, e[j], gate[j]).value;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_AXIAL_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_AXIAL_SIMD
#endif

VX_AXIAL_SIMD void node_arguments_f(float two_theta, const float* phi, int m, float fwhm, float* arg, int* gate) {
  node_arguments_body(two_theta, phi, m, fwhm, arg, gate);
}
VX_AXIAL_SIMD void node_terms_f(const Axial_Nodes_Type<float>& nd, size_t b, int m, float two_theta, float fwhm,
                                float eta, const float* e, const int* gate, Node_Terms<float>& t) {
  node_terms_body(nd, b, m, two_theta, fwhm, eta, e, gate, t);
}
VX_AXIAL_SIMD void node_values_f(const Axial_Nodes_Type<float>& nd, size_t b, int m, float two_theta, float fwhm,
                                 float eta, const float* e, const int* gate, float* p) {
  node_values_body(nd, b, m, two_theta, fwhm, eta, e, gate, p);
}
inline void node_arguments(float two_theta, const float* phi, int m, float fwhm, float* arg, int* gate) {
  node_arguments_f(two_theta, phi, m, fwhm, arg, gate);
}
inline void node_arguments(double two_theta, const double* phi, int m, double fwhm, double* arg, int* gate) {
  node_arguments_body(two_theta, phi, m, fwhm, arg, gate);
}
inline void node_terms(const Axial_Nodes_Type<float>& nd, size_t b, int m, float two_theta, float fwhm, float eta,
                       const float* e, const int* gate, Node_Terms<float>& t) {
  node_terms_f(nd, b, m, two_theta, fwhm, eta, e, gate, t);
}
inline void node_terms(const Axial_Nodes_Type<double>& nd, size_t b, int m, double two_theta, double fwhm, double eta,
                       const double* e, const int* gate, Node_Terms<double>& t) {
  node_terms_body(nd, b, m, two_theta, fwhm, eta, e, gate, t);
}
inline void node_values(const Axial_Nodes_Type<float>& nd, size_t b, int m, float two_theta, float fwhm, float eta,
                        const float* e, const int* gate, float* p) {
  node_values_f(nd, b, m, two_theta, fwhm, eta, e, gate, p);
}
inline void node_values(const Axial_Nodes_Type<double>& nd, size_t b, int m, double two_theta, double fwhm,
                        double eta, const double* e, const int* gate, double* p) {
  node_values_body(nd, b, m, two_theta, fwhm, eta, e, gate, p);
}

// The exponentials of the nodes that reach the Gaussian part; +0 for the others.
template <typename T>
inline void node_exponentials(const T* arg, const int* gate, int m, T* e) {
  for (int j = 0; j < m; ++j) e[j] = gate[j] != 0 ? std::exp(arg[j]) : T(0);
}
inline void node_exponentials(const float* arg, const int* gate, int m, float* e) { Exp_Values(arg, gate, m, e); }

}  // namespace

namespace {

// The profile with its derivatives, or (Value_Only, with node terms kept) its value alone: the same value bit for
// bit, without the sums that only the derivatives need.
template <typename T, bool Value_Only>
void axial_profile(Axial_Cache_Type<T>& cache, T eta, T fwhm, T s_l, T d_l, T two_theta, T two_theta0, T& d_pos,
                   T& d_fwhm, T& d_eta, T& d_sl, T& d_dl, T& value, bool use_asymmetry, int sum_difference,
                   Axial_Nodes_Type<T>* nodes) {
  d_sl = T(0);
  d_dl = T(0);
  if (!use_asymmetry) {
    Pseudo_Voigt_Kernel(two_theta - two_theta0, fwhm, eta, value, d_pos, d_fwhm, d_eta);
    return;
  }
  const bool sd_form = (sum_difference & 1) != 0 || d_l < T(1.0e-6);
  // Any key that moved makes the geometry stale; so does the other reading of the two ratios.
  if (!cache.Filled || std::fabs(two_theta0 - cache.Two_Theta0) > T(1.0e-6) || std::fabs(s_l - cache.S_L) > T(1.0e-6) ||
      std::fabs(d_l - cache.D_L) > T(1.0e-6) || sd_form != cache.Sum_Difference) {
    // The geometry is a function of its key alone: one made before for the same key, bit for bit, is the one that
    // would be made again (the point routine's reflections take turns in the one cache).
    Axial_Cache_Type<T>* kept = nodes != nullptr ? &nodes->Geometry : nullptr;
    if (kept != nullptr && kept->Filled && same_bits(kept->Two_Theta0, two_theta0) && same_bits(kept->S_L, s_l) &&
        same_bits(kept->D_L, d_l) && kept->Sum_Difference == sd_form) {
      Fill_Gauss_Legendre_Tables_Once();
      cache = *kept;
    } else {
      Axial_Geometry(cache, s_l, d_l, two_theta0, sd_form);
      if (kept != nullptr) *kept = cache;
    }
  }
  const Axial_Cache_Type<T>& c = cache;
  if (c.Degenerate) {
    Pseudo_Voigt_Kernel(two_theta - two_theta0, fwhm, eta, value, d_pos, d_fwhm, d_eta);
    return;
  }

  const T s = c.S, d = c.D, sum = c.S_Plus_D;
  const T c0 = c.Cos_Two_Theta0;
  const T abs_c0 = std::fabs(c0);
  const T sign_c0 = c0 < T(0) ? T(-1) : T(1);
  const T x0 = two_theta0 * Deg_To_Rad<T>;
  // How cos 2theta0 moves with the position: the rays' derivative terms need it, a call on kept node terms does not.
  T dc0_dtheta0 = T(0);
  const bool past_infl_possible = c.Two_Phi_Infl != c.Two_Theta0;
  const bool d_is_smaller = d <= s;
  const T small = std::min(s, d);
  // Quadrature over the ray angle from 2phi_min to 2theta0 (a descending range above 90 degrees).
  const T half = c.Range / T(2);
  const T mid = two_theta0 - half;
  // How the ends of the range move: 2theta0 with the position, 2phi_min with the position and s + d.
  const T dmid_dpos = (T(1) + c.dPhi_Min_dTheta0) / T(2);
  const T dhalf_dpos = (T(1) - c.dPhi_Min_dTheta0) / T(2);
  const T dmid_dsum = c.dPhi_Min_dSum / T(2);
  const T dhalf_dsum = -c.dPhi_Min_dSum / T(2);

  auto finish = [&](T s_w, T s_p, T s_h, T s_eta, T w_pos, T p_pos, T w_s, T p_s, T w_d, T p_d) {
    if (std::fabs(s_w) <= T(1.0e-6)) {
      s_w = T(1);
      w_pos = w_s = w_d = T(0);
    }
    value = s_p / s_w;
    d_pos = (p_pos - value * w_pos) / s_w;
    d_fwhm = s_h / s_w;
    d_eta = s_eta / s_w;
    const T dp_ds = (p_s - value * w_s) / s_w;
    const T dp_dd = (p_d - value * w_d) / s_w;
    if (c.Sum_Difference) {
      d_sl = (dp_ds + dp_dd) / T(2);
      d_dl = (dp_dd - dp_ds) / T(2);
    } else {
      d_sl = dp_ds;
      d_dl = dp_dd;
    }
  };
  // One ray of the quadrature: its angle, the weight function of the branch used and their derivatives, and
  // how the weight and the angle move with the position and with s + d (the ray angle moves with the ends of
  // the range; the kernel's centre is the ray angle).
  struct Ray {
    T phi, w, dw_ds, dw_dd, ww, dphi_dpos, dphi_dsum, dwt_dpos, dwt_dsum, move_w;
  };
  auto ray = [&](T node, T weight, int side) {
    const T u = side == 0 ? node : -node;
    const T phi = mid + half * u;
    const T y = phi * Deg_To_Rad<T>;
    T cc = std::cos(y);
    T dcc_dphi = -std::sin(y) * Deg_To_Rad<T>;
    const bool clamped = std::fabs(cc) < T(1.0e-15);
    if (clamped) {
      cc = T(1.0e-15);
      dcc_dphi = T(0);
    }
    const T abs_cc = std::fabs(cc);
    const T sign_cc = cc < T(0) ? T(-1) : T(1);
    // cos^2 2phi - cos^2 2theta0 as a product, so that rays next to the peak keep their digits.
    const T dy = half * (u - T(1)) * Deg_To_Rad<T>;
    const T xx = clamped ? cc * cc - c0 * c0
                     : T(-2) * std::sin(x0 + dy / T(2)) * std::sin(dy / T(2)) * (cc + c0);
    T e = T(0), de_dc = T(0), de_dc0 = T(0);
    if (xx > T(0)) {
      const T root = std::sqrt(xx);
      e = abs_c0 / root;
      de_dc = -abs_c0 * cc / (xx * root);
      de_dc0 = sign_c0 * cc * cc / (xx * root);
    }
    // The derivatives in s and d are those of the branch of the weight actually used.
    T w, dw_dc, dw_dc0, dw_ds, dw_dd;
    // Past the inflection the ray's relative height 1/e is below |s - d|; told by the height rather
    // than by the angles, which sit too close together near the peak for single precision.
    if (past_infl_possible && std::fabs(s - d) * e > T(1)) {
      w = T(2) * small * e / abs_cc;
      dw_dc = T(2) * small * (de_dc / abs_cc - e * sign_cc / (cc * cc));
      dw_dc0 = T(2) * small * de_dc0 / abs_cc;
      dw_ds = d_is_smaller ? T(0) : T(2) * e / abs_cc;
      dw_dd = d_is_smaller ? T(2) * e / abs_cc : T(0);
    } else {
      w = (sum * e - T(1)) / abs_cc;
      dw_dc = sum * de_dc / abs_cc - (sum * e - T(1)) * sign_cc / (cc * cc);
      dw_dc0 = sum * de_dc0 / abs_cc;
      dw_ds = e / abs_cc;
      dw_dd = dw_ds;
    }
    const T dphi_dpos = dmid_dpos + dhalf_dpos * u;
    const T dphi_dsum = dmid_dsum + dhalf_dsum * u;
    const T dwt_dpos = dw_dc * dcc_dphi * dphi_dpos + dw_dc0 * dc0_dtheta0;
    const T dwt_dsum = dw_dc * dcc_dphi * dphi_dsum;
    return Ray{phi, w, dw_ds, dw_dd, weight * w, dphi_dpos, dphi_dsum, dwt_dpos, dwt_dsum, weight * dwt_dsum};
  };
  // In single precision every call takes node terms: the caller's, or the module's own for a call that keeps none.
  if constexpr (std::is_same_v<T, float>) {
    if (nodes == nullptr) nodes = &V.Call_Nodes;
  }
  if (nodes != nullptr) {
    Axial_Nodes_Type<T>& nd = *nodes;
    if (!nd.Valid || !same_bits(nd.Two_Theta0, c.Two_Theta0) || !same_bits(nd.S_L, c.S_L) ||
        !same_bits(nd.D_L, c.D_L) || nd.Sum_Difference != c.Sum_Difference ||
        !same_bits(nd.Call_Two_Theta0, two_theta0) || (!Value_Only && nd.Values_Only)) {
      nd.Valid = true;
      nd.Values_Only = Value_Only;
      nd.Two_Theta0 = c.Two_Theta0;
      nd.S_L = c.S_L;
      nd.D_L = c.D_L;
      nd.Sum_Difference = c.Sum_Difference;
      nd.Call_Two_Theta0 = two_theta0;
      for (std::vector<T>* v : {&nd.Phi, &nd.W, &nd.Ww, &nd.Dwt_Dpos, &nd.Dphi_Dpos, &nd.Dwt_Dsum, &nd.Dphi_Dsum,
                                &nd.Weight, &nd.Wds, &nd.Wdd})
        v->clear();
      nd.S_W = nd.W_Pos = nd.W_S = nd.W_D = T(0);
      if constexpr (Value_Only) {
        // The value needs of each ray only its angle and weight: the same operations as ray() for those two.
        for (int j = 1; j <= c.Half_Points; ++j) {
          const T node = static_cast<T>(V.GL_Abscissae(c.Table_Start + j));
          const T weight = static_cast<T>(V.GL_Weights(c.Table_Start + j));
          for (int side = 0; side < 2; ++side) {
            const T u = side == 0 ? node : -node;
            const T phi = mid + half * u;
            const T y = phi * Deg_To_Rad<T>;
            T cc = std::cos(y);
            const bool clamped = std::fabs(cc) < T(1.0e-15);
            if (clamped) cc = T(1.0e-15);
            const T abs_cc = std::fabs(cc);
            const T dy = half * (u - T(1)) * Deg_To_Rad<T>;
            const T xx = clamped ? cc * cc - c0 * c0
                                 : T(-2) * std::sin(x0 + dy / T(2)) * std::sin(dy / T(2)) * (cc + c0);
            T e = T(0);
            if (xx > T(0)) e = abs_c0 / std::sqrt(xx);
            const T w = past_infl_possible && std::fabs(s - d) * e > T(1) ? T(2) * small * e / abs_cc
                                                                            : (sum * e - T(1)) / abs_cc;
            nd.Phi.push_back(phi);
            nd.Ww.push_back(weight * w);
            nd.S_W += weight * w;
          }
        }
      }
      if (!Value_Only) dc0_dtheta0 = -std::sin(x0) * Deg_To_Rad<T>;
      for (int j = 1; j <= c.Half_Points && !Value_Only; ++j) {
        const T node = static_cast<T>(V.GL_Abscissae(c.Table_Start + j));
        const T weight = static_cast<T>(V.GL_Weights(c.Table_Start + j));
        for (int side = 0; side < 2; ++side) {
          const Ray r = ray(node, weight, side);
          nd.Phi.push_back(r.phi);
          nd.W.push_back(r.w);
          nd.Ww.push_back(r.ww);
          nd.Dwt_Dpos.push_back(r.dwt_dpos);
          nd.Dphi_Dpos.push_back(r.dphi_dpos);
          nd.Dwt_Dsum.push_back(r.dwt_dsum);
          nd.Dphi_Dsum.push_back(r.dphi_dsum);
          nd.Weight.push_back(weight);
          nd.Wds.push_back(weight * r.dw_ds);
          nd.Wdd.push_back(weight * r.dw_dd);
          // The sums that do not involve the peak, in the order of the nodes.
          nd.S_W += r.ww;
          nd.W_Pos += weight * r.dwt_dpos;
          nd.W_S += weight * r.dw_ds + r.move_w;
          nd.W_D += weight * r.dw_dd + r.move_w;
        }
      }
    }
    if constexpr (std::is_same_v<T, float>) {
      Fast_Kernel k;
      if (kept_kernel(nd, fwhm, eta, k)) {
        Fast_Sums r;
        if constexpr (Value_Only) {
          fast_sums<false>(nd, two_theta, k, r);
          T s_w = nd.S_W;
          if (std::fabs(s_w) <= T(1.0e-6)) s_w = T(1);
          value = r.p / s_w;
        } else {
          fast_sums<true>(nd, two_theta, k, r);
          finish(nd.S_W, r.p, r.h, r.eta, nd.W_Pos, r.pos, nd.W_S, r.s, nd.W_D, r.d);
        }
        return;
      }
    }
    // The same sums as the loop below, term by term in the same order, with the node terms taken from the table.
    T s_w = nd.S_W, s_p = T(0), s_h = T(0), s_eta = T(0);
    T w_pos = nd.W_Pos, p_pos = T(0), w_s = nd.W_S, p_s = T(0), w_d = nd.W_D, p_d = T(0);
    const size_t count = nd.Phi.size();
    T arg[Node_Block], e[Node_Block];
    int gate[Node_Block];
    if constexpr (Value_Only) {
      T p[Node_Block];
      for (size_t b = 0; b < count; b += Node_Block) {
        const int m = static_cast<int>(std::min<size_t>(Node_Block, count - b));
        node_arguments(two_theta, nd.Phi.data() + b, m, fwhm, arg, gate);
        node_exponentials(arg, gate, m, e);
        node_values(nd, b, m, two_theta, fwhm, eta, e, gate, p);
        for (int j = 0; j < m; ++j) s_p += p[j];
      }
      if (std::fabs(s_w) <= T(1.0e-6)) s_w = T(1);
      value = s_p / s_w;
    } else {
      Node_Terms<T> t;
      for (size_t b = 0; b < count; b += Node_Block) {
        const int m = static_cast<int>(std::min<size_t>(Node_Block, count - b));
        node_arguments(two_theta, nd.Phi.data() + b, m, fwhm, arg, gate);
        node_exponentials(arg, gate, m, e);
        node_terms(nd, b, m, two_theta, fwhm, eta, e, gate, t);
        for (int j = 0; j < m; ++j) {
          s_p += t.p[j];
          s_h += t.h[j];
          s_eta += t.eta[j];
          p_pos += t.pos[j];
          p_s += t.s[j];
          p_d += t.d[j];
        }
      }
      finish(s_w, s_p, s_h, s_eta, w_pos, p_pos, w_s, p_s, w_d, p_d);
    }
    return;
  }
  T s_w = T(0), s_p = T(0), s_h = T(0), s_eta = T(0);
  // Derivatives of the two sums with respect to the position, s and d.
  T w_pos = T(0), p_pos = T(0), w_s = T(0), p_s = T(0), w_d = T(0), p_d = T(0);
  dc0_dtheta0 = -std::sin(x0) * Deg_To_Rad<T>;
  for (int j = 1; j <= c.Half_Points; ++j) {
    const T node = static_cast<T>(V.GL_Abscissae(c.Table_Start + j));
    const T weight = static_cast<T>(V.GL_Weights(c.Table_Start + j));
    for (int side = 0; side < 2; ++side) {
      const Ray r = ray(node, weight, side);
      T pv, pv_c, pv_h, pv_eta;
      Pseudo_Voigt_Kernel(two_theta - r.phi, fwhm, eta, pv, pv_c, pv_h, pv_eta);
      s_w += r.ww;
      s_p += r.ww * pv;
      s_h += r.ww * pv_h;
      s_eta += r.ww * pv_eta;
      w_pos += weight * r.dwt_dpos;
      p_pos += weight * (r.dwt_dpos * pv + r.w * pv_c * r.dphi_dpos);
      const T move_p = weight * (r.dwt_dsum * pv + r.w * pv_c * r.dphi_dsum);
      w_s += weight * r.dw_ds + r.move_w;
      w_d += weight * r.dw_dd + r.move_w;
      p_s += weight * r.dw_ds * pv + move_p;
      p_d += weight * r.dw_dd * pv + move_p;
    }
  }
  finish(s_w, s_p, s_h, s_eta, w_pos, p_pos, w_s, p_s, w_d, p_d);
}

}  // namespace

template <typename T>
void Axial_Profile(Axial_Cache_Type<T>& cache, T eta, T fwhm, T s_l, T d_l, T two_theta, T two_theta0, T& d_pos,
                   T& d_fwhm, T& d_eta, T& d_sl, T& d_dl, T& value, bool use_asymmetry, int sum_difference,
                   Axial_Nodes_Type<T>* nodes) {
  axial_profile<T, false>(cache, eta, fwhm, s_l, d_l, two_theta, two_theta0, d_pos, d_fwhm, d_eta, d_sl, d_dl, value,
                          use_asymmetry, sum_difference, nodes);
}

template <typename T>
T Axial_Profile_Value(Axial_Cache_Type<T>& cache, T eta, T fwhm, T s_l, T d_l, T two_theta, T two_theta0,
                      bool use_asymmetry, int sum_difference, Axial_Nodes_Type<T>& nodes) {
  T value = T(0), d_pos, d_fwhm, d_eta, d_sl, d_dl;
  axial_profile<T, true>(cache, eta, fwhm, s_l, d_l, two_theta, two_theta0, d_pos, d_fwhm, d_eta, d_sl, d_dl, value,
                         use_asymmetry, sum_difference, &nodes);
  return value;
}

template void Axial_Profile<float>(Axial_Cache_Type<float>&, float, float, float, float, float, float, float&, float&,
                                   float&, float&, float&, float&, bool, int, Axial_Nodes_Type<float>*);
template void Axial_Profile<double>(Axial_Cache_Type<double>&, double, double, double, double, double, double, double&,
                                    double&, double&, double&, double&, double&, bool, int, Axial_Nodes_Type<double>*);
template float Axial_Profile_Value<float>(Axial_Cache_Type<float>&, float, float, float, float, float, float, bool,
                                          int, Axial_Nodes_Type<float>&);
template double Axial_Profile_Value<double>(Axial_Cache_Type<double>&, double, double, double, double, double, double,
                                            bool, int, Axial_Nodes_Type<double>&);

}  // namespace detail

void Axial_Divergence_Profile_Deriv(const float& eta, const float& fwhm, const float& s_l, const float& d_l,
                                    const float& two_theta, const float& two_theta0, float& d_pos, float& d_fwhm,
                                    float& d_eta, float& d_sl, float& d_dl, float& value,
                                    const Vardex_Dimensions::Logical& use_asymmetry, const int& sum_difference) {
  detail::Axial_Profile(V.Axial_Cache, eta, fwhm, s_l, d_l, two_theta, two_theta0, d_pos, d_fwhm, d_eta, d_sl, d_dl,
                        value, (use_asymmetry & 1) != 0, sum_difference);
}

void Axial_Divergence_Profile_Deriv(const float& eta, const float& fwhm, const float& s_l, const float& d_l,
                                    const float& two_theta, const float& two_theta0, float& d_pos, float& d_fwhm,
                                    float& d_eta, float& d_sl, float& d_dl, float& value,
                                    const Vardex_Dimensions::Logical& use_asymmetry, const int& sum_difference,
                                    Axial_Nodes_Type<float>& nodes) {
  detail::Axial_Profile(V.Axial_Cache, eta, fwhm, s_l, d_l, two_theta, two_theta0, d_pos, d_fwhm, d_eta, d_sl, d_dl,
                        value, (use_asymmetry & 1) != 0, sum_difference, &nodes);
}

float Axial_Divergence_Profile_Value(float eta, float fwhm, float s_l, float d_l, float two_theta, float two_theta0,
                                     const Vardex_Dimensions::Logical& use_asymmetry, int sum_difference) {
  return detail::Axial_Profile_Value(V.Axial_Cache, eta, fwhm, s_l, d_l, two_theta, two_theta0, (use_asymmetry & 1) != 0,
                                     sum_difference, V.Value_Nodes);
}

void Axial_Divergence_Profile_Values(float eta, float fwhm, float s_l, float d_l, const float* two_theta, int count,
                                      float two_theta0, const Vardex_Dimensions::Logical& use_asymmetry,
                                      int sum_difference, float* value) {
  if (count <= 0) return;
  // The first point makes the geometry and the node terms of the peak, as a call of its own would.
  value[0] = Axial_Divergence_Profile_Value(eta, fwhm, s_l, d_l, two_theta[0], two_theta0, use_asymmetry,
                                            sum_difference);
  const Axial_Nodes_Type<float>& nd = V.Value_Nodes;
  const bool on_nodes = (use_asymmetry & 1) != 0 && !V.Axial_Cache.Degenerate && nd.Valid &&
                        std::memcmp(&nd.Call_Two_Theta0, &two_theta0, sizeof(float)) == 0;
#if VX_EXP_LANES
  static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  Fast_Kernel k;
  if (on_nodes && fast_kernel(fwhm, eta, k)) {
    float s_w = nd.S_W;
    if (std::fabs(s_w) <= 1.0e-6f) s_w = 1.0f;
    int i = 1;
    for (; lanes && i + 1 < count; i += 2) {
      float p_a, p_b;
      fast_values_pair_avx2(nd, two_theta[i], two_theta[i + 1], k, p_a, p_b);
      value[i] = p_a / s_w;
      value[i + 1] = p_b / s_w;
    }
    for (; i < count; ++i) {
      Fast_Sums r;
      fast_sums<false>(nd, two_theta[i], k, r);
      value[i] = r.p / s_w;
    }
    return;
  }
  // Without the divergence (or with a weight too narrow to resolve) the value is the plain kernel at the peak: one
  // node of weight 1 at 2theta0 gives it bit for bit (+0 + 1 v = v, and v / 1 = v).
  const bool plain = (use_asymmetry & 1) == 0 || V.Axial_Cache.Degenerate;
  if (plain && lanes && count > 1) {
    static Axial_Nodes_Type<float> peak = [] {
      Axial_Nodes_Type<float> one;
      one.Phi.assign(1, 0.0f);
      one.Ww.assign(1, 1.0f);
      one.S_W = 1.0f;
      return one;
    }();
    peak.Phi[0] = two_theta0;
    node_sums_lanes(peak, two_theta + 1, count - 1, fwhm, eta, value + 1);
    return;
  }
#else
  (void)on_nodes;
#endif
  for (int i = 1; i < count; ++i)
    value[i] = Axial_Divergence_Profile_Value(eta, fwhm, s_l, d_l, two_theta[i], two_theta0, use_asymmetry,
                                              sum_difference);
}

void Axial_Divergence_Profile(const vx::rt::Vec<float>& x, vx::rt::Vec<float>& profile, float two_theta0, float eta,
                              float fwhm, float s_l, float d_l) {
  const int n = x.size();
  if (profile.size() != n || profile.lbound() != x.lbound()) profile.allocate_range(x.lbound(), x.ubound());
  if (n <= 0) return;
  const Vardex_Dimensions::Logical asym = s_l > 0.0f || d_l > 0.0f ? -1 : 0;
  Axial_Divergence_Profile_Values(eta, fwhm, s_l, d_l, x.data(), n, two_theta0, asym, 0, profile.data());
}

}  // namespace Vardex_Axial_Divergence
