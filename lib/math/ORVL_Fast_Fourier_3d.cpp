// Three-dimensional power-of-two transform of density grids.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"
#include "math/ORVL_Fast_Fourier_simd.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_FFT_AVX2_KERNELS 1
#endif

namespace ORVL_Fast_Fourier {

namespace {

// Exponent m with n = 2^m and 3 <= m <= 20, or 0 when there is none.
int grid_exponent(int n) {
  for (int m = 3; m <= 20; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

struct Tables {
  int L = 4;
  std::vector<float> S;  // S[k] = sin(k*pi/(2L)), k = 0 .. L (S[0] = 0, S[L] = 1)
  std::vector<int> D;    // bit reversal of log2(L) bits

  explicit Tables(int m_max) {
    int e = m_max - 2 < 2 ? 2 : m_max - 2;
    L = 1 << e;
    S.assign(static_cast<size_t>(L) + 1, 0.0f);
    S[static_cast<size_t>(L)] = 1.0f;
    S[static_cast<size_t>(L / 2)] = 0.70710677f;
    const float halfpi_over_L = 1.5707964f / static_cast<float>(L);
    for (int j = L / 4; j >= 1; j /= 2) {
      float a = static_cast<float>(j) * halfpi_over_L;
      float sj = std::sin(a), cj = std::cos(a);
      S[static_cast<size_t>(j)] = sj;
      S[static_cast<size_t>(L - j)] = cj;
      // Odd multiples of j beyond, from the even multiples set on coarser rounds: sin(k) = sin(k-j)cos(j) + cos(k-j)sin(j).
      for (int k = 3 * j; k < L - j; k += 2 * j) {
        const int e = k - j;
        S[static_cast<size_t>(k)] = S[static_cast<size_t>(e)] * cj + S[static_cast<size_t>(L - e)] * sj;
      }
    }
    D.assign(static_cast<size_t>(L), 0);
    D[1] = L / 2;
    for (int p = 2; p < L; p *= 2) {
      D[static_cast<size_t>(p)] = L / (2 * p);
      for (int i = 1; i < p; ++i) D[static_cast<size_t>(p + i)] = D[static_cast<size_t>(i)] + D[static_cast<size_t>(p)];
    }
  }

  // sine and cosine of k*pi/(2L), 0 <= k < 4L
  void sincos(int k, float& s, float& c) const {
    int q = k / L, r = k % L;
    float s0 = S[static_cast<size_t>(r)], c0 = S[static_cast<size_t>(L - r)];
    switch (q & 3) {
      case 0: s = s0; c = c0; break;
      case 1: s = c0; c = -s0; break;
      case 2: s = -s0; c = -c0; break;
      default: s = -c0; c = s0; break;
    }
  }
};

// Radix-2 butterflies between two runs of cnt complex values.
inline void run2(float* a, float* b, size_t cnt) {
#pragma GCC ivdep
  for (size_t i = 0; i < 2 * cnt; ++i) {
    float x = a[i], y = b[i];
    a[i] = x + y;
    b[i] = x - y;
  }
}

inline void bfly4(float* p0, float* p1, float* p2, float* p3, size_t i, float x1r, float x1i, float x2r, float x2i,
                  float x3r, float x3i) {
  float x0r = p0[2 * i], x0i = p0[2 * i + 1];
  float ar = x0r + x2r, ai = x0i + x2i;
  float br = x0r - x2r, bi = x0i - x2i;
  float cr = x1r + x3r, ci = x1i + x3i;
  float dr = x1r - x3r, di = x1i - x3i;
  p0[2 * i] = ar + cr; p0[2 * i + 1] = ai + ci;
  p1[2 * i] = ar - cr; p1[2 * i + 1] = ai - ci;
  p2[2 * i] = br - di; p2[2 * i + 1] = bi + dr;
  p3[2 * i] = br + di; p3[2 * i + 1] = bi - dr;
}

// Radix-4 butterflies on four runs q complex values apart, without twiddles.
inline void run4_plain(float* p, size_t q, size_t cnt) {
  float* p1 = p + 2 * q;
  float* p2 = p + 4 * q;
  float* p3 = p + 6 * q;
#pragma GCC ivdep
  for (size_t i = 0; i < cnt; ++i)
    bfly4(p, p1, p2, p3, i, p1[2 * i], p1[2 * i + 1], p2[2 * i], p2[2 * i + 1], p3[2 * i], p3[2 * i + 1]);
}

// Twiddles exp(i pi/4), i, exp(3i pi/4) by fixed factors.
inline void run4_eighth(float* p, size_t q, size_t cnt) {
  float* p1 = p + 2 * q;
  float* p2 = p + 4 * q;
  float* p3 = p + 6 * q;
  const float r2 = 1.4142135f;
#pragma GCC ivdep
  for (size_t i = 0; i < cnt; ++i) {
    float ur = p1[2 * i], ui = p1[2 * i + 1];
    float vr = p2[2 * i], vi = p2[2 * i + 1];
    float wr = p3[2 * i], wi = p3[2 * i + 1];
    bfly4(p, p1, p2, p3, i, (ur - ui) / r2, (ur + ui) / r2, -vi, vr, (-wr - wi) / r2, (wr - wi) / r2);
  }
}

inline void run4_general(float* p, size_t q, size_t cnt, float c1, float s1, float c2, float s2, float c3, float s3) {
  float* p1 = p + 2 * q;
  float* p2 = p + 4 * q;
  float* p3 = p + 6 * q;
#pragma GCC ivdep
  for (size_t i = 0; i < cnt; ++i) {
    float ur = p1[2 * i], ui = p1[2 * i + 1];
    float vr = p2[2 * i], vi = p2[2 * i + 1];
    float wr = p3[2 * i], wi = p3[2 * i + 1];
    bfly4(p, p1, p2, p3, i, ur * c1 - ui * s1, ur * s1 + ui * c1, vr * c2 - vi * s2, vr * s2 + vi * c2,
          wr * c3 - wi * s3, wr * s3 + wi * c3);
  }
}

struct Twiddle {
  int kind;  // 0 none, 1 the eighth turn, 2 from the table
  float c1, s1, c2, s2, c3, s3;
};

// Twiddles of the blocks 0 .. nb-1 of a radix-4 pass.
std::vector<Twiddle> block_twiddles(const Tables& t, size_t nb) {
  std::vector<Twiddle> tw(nb);
  for (size_t b = 0; b < nb; ++b) {
    Twiddle& x = tw[b];
    x = Twiddle{b == 0 ? 0 : (b == 1 ? 1 : 2), 1, 0, 1, 0, 1, 0};
    if (b >= 2) {
      const int k = t.D[b];
      t.sincos(k, x.s1, x.c1);
      t.sincos(2 * k, x.s2, x.c2);
      t.sincos(3 * k, x.s3, x.c3);
    }
  }
  return tw;
}

inline void run4(const Twiddle& x, float* p, size_t q, size_t cnt) {
  if (x.kind == 0)
    run4_plain(p, q, cnt);
  else if (x.kind == 1)
    run4_eighth(p, q, cnt);
  else
    run4_general(p, q, cnt, x.c1, x.s1, x.c2, x.s2, x.c3, x.s3);
}

#ifdef VX_FFT_AVX2_KERNELS
// Butterflies on four complex values per 256-bit register (real and imaginary parts side by side, as in the
// grid), and the first dimension's batches moved in and out of their buffer by 4 x 4 transposes of complex
// values. The radix-2 level of an odd exponent is done with the first radix-4 level on the same registers,
// between one load and one store. (Two radix-4 levels at once made 64^3 slower: the sixteen runs of a
// butterfly lie multiples of 4 KiB apart in the second and third dimensions and fight for the same cache
// sets.) Each value goes through the same operations, in the same order, as in run2 and run4 (the
// imaginary part ui*c + ur*s of a product is the same sum as ur*s + ui*c, and x - y the same as x + (-y)),
// so the results are those of the plain loops bit for bit.
namespace wide {

#define VX_AVX2 __attribute__((target("avx2")))

VX_AVX2 inline __m256 swap_pairs(__m256 x) { return _mm256_permute_ps(x, 0xB1); }

struct Factors {
  int kind;
  __m256 c1, s1, c2, s2, c3, s3;
};

VX_AVX2 inline Factors factors(const Twiddle& t) {
  return Factors{t.kind,
                 _mm256_set1_ps(t.c1), _mm256_set1_ps(t.s1), _mm256_set1_ps(t.c2),
                 _mm256_set1_ps(t.s2), _mm256_set1_ps(t.c3), _mm256_set1_ps(t.s3)};
}

VX_AVX2 inline __m256 rotate(__m256 x, __m256 c, __m256 s) {
  return _mm256_addsub_ps(_mm256_mul_ps(x, c), _mm256_mul_ps(swap_pairs(x), s));
}

// One radix-4 butterfly (bfly4 with the twiddles of run4) on y0 .. y3 in place.
VX_AVX2 inline void butterfly4(const Factors& t, __m256& y0, __m256& y1, __m256& y2, __m256& y3) {
  __m256 x1 = y1, x2 = y2, x3 = y3;
  if (t.kind == 1) {
    const __m256 r2 = _mm256_set1_ps(1.4142135f);
    const __m256 even_sign = _mm256_castsi256_ps(_mm256_set1_epi64x(0x80000000LL));
    const __m256 sign = _mm256_set1_ps(-0.0f);
    x1 = _mm256_div_ps(_mm256_addsub_ps(x1, swap_pairs(x1)), r2);
    x2 = _mm256_xor_ps(swap_pairs(x2), even_sign);
    x3 = _mm256_div_ps(_mm256_addsub_ps(_mm256_xor_ps(x3, sign), swap_pairs(x3)), r2);
  } else if (t.kind == 2) {
    x1 = rotate(x1, t.c1, t.s1);
    x2 = rotate(x2, t.c2, t.s2);
    x3 = rotate(x3, t.c3, t.s3);
  }
  const __m256 a = _mm256_add_ps(y0, x2), b = _mm256_sub_ps(y0, x2);
  const __m256 c = _mm256_add_ps(x1, x3), d = swap_pairs(_mm256_sub_ps(x1, x3));
  const __m256 plus = _mm256_add_ps(b, d), minus = _mm256_sub_ps(b, d);
  y0 = _mm256_add_ps(a, c);
  y1 = _mm256_sub_ps(a, c);
  y2 = _mm256_blend_ps(minus, plus, 0xAA);
  y3 = _mm256_blend_ps(plus, minus, 0xAA);
}

// One radix-4 level on the runs p + k*d (k = 0 .. 3, d in floats), vw complex values each.
VX_AVX2 void level4(float* p, size_t d, size_t vw, const Twiddle& tw) {
  const Factors t = factors(tw);
  for (size_t v = 0; v < 2 * vw; v += 8) {
    float* q = p + v;
    __m256 y0 = _mm256_loadu_ps(q), y1 = _mm256_loadu_ps(q + d), y2 = _mm256_loadu_ps(q + 2 * d),
           y3 = _mm256_loadu_ps(q + 3 * d);
    butterfly4(t, y0, y1, y2, y3);
    _mm256_storeu_ps(q, y0);
    _mm256_storeu_ps(q + d, y1);
    _mm256_storeu_ps(q + 2 * d, y2);
    _mm256_storeu_ps(q + 3 * d, y3);
  }
}

// The radix-2 level between the halves p and p + dh, then the radix-4 level of each half (runs d4 apart,
// twiddles next[0] and next[1]).
VX_AVX2 void level8(float* p, size_t d4, size_t dh, size_t vw, const Twiddle* next) {
  const Factors u[2] = {factors(next[0]), factors(next[1])};
  for (size_t v = 0; v < 2 * vw; v += 8) {
    float* q = p + v;
    __m256 y[2][4];
    for (size_t a = 0; a < 4; ++a) {
      const __m256 x0 = _mm256_loadu_ps(q + a * d4), x1 = _mm256_loadu_ps(q + dh + a * d4);
      y[0][a] = _mm256_add_ps(x0, x1);
      y[1][a] = _mm256_sub_ps(x0, x1);
    }
    for (size_t h = 0; h < 2; ++h) butterfly4(u[h], y[h][0], y[h][1], y[h][2], y[h][3]);
    for (size_t h = 0; h < 2; ++h)
      for (size_t a = 0; a < 4; ++a) _mm256_storeu_ps(q + h * dh + a * d4, y[h][a]);
  }
}

// Four complex values of four rows each, transposed: row k of the result holds value k of every row.
VX_AVX2 inline void transpose4(__m256& r0, __m256& r1, __m256& r2, __m256& r3) {
  const __m256d a0 = _mm256_castps_pd(r0), a1 = _mm256_castps_pd(r1), a2 = _mm256_castps_pd(r2),
                a3 = _mm256_castps_pd(r3);
  const __m256d l01 = _mm256_unpacklo_pd(a0, a1), h01 = _mm256_unpackhi_pd(a0, a1);
  const __m256d l23 = _mm256_unpacklo_pd(a2, a3), h23 = _mm256_unpackhi_pd(a2, a3);
  r0 = _mm256_castpd_ps(_mm256_permute2f128_pd(l01, l23, 0x20));
  r1 = _mm256_castpd_ps(_mm256_permute2f128_pd(h01, h23, 0x20));
  r2 = _mm256_castpd_ps(_mm256_permute2f128_pd(l01, l23, 0x31));
  r3 = _mm256_castpd_ps(_mm256_permute2f128_pd(h01, h23, 0x31));
}

// Contiguous lines of n values into the batch buffer (value x of line b at x*lines + b), each value
// replaced by its conjugate times rn when conj; lines and n multiples of 4.
VX_AVX2 void lines_in(float* buf, const float* first, size_t n, size_t lines, bool conj, float rn) {
  const __m256 scale = _mm256_setr_ps(rn, -rn, rn, -rn, rn, -rn, rn, -rn);
  for (size_t b = 0; b < lines; b += 4) {
    const float* from = first + 2 * b * n;
    for (size_t x = 0; x < n; x += 4) {
      __m256 r0 = _mm256_loadu_ps(from + 2 * x), r1 = _mm256_loadu_ps(from + 2 * (n + x)),
             r2 = _mm256_loadu_ps(from + 2 * (2 * n + x)), r3 = _mm256_loadu_ps(from + 2 * (3 * n + x));
      if (conj) {
        r0 = _mm256_mul_ps(r0, scale);
        r1 = _mm256_mul_ps(r1, scale);
        r2 = _mm256_mul_ps(r2, scale);
        r3 = _mm256_mul_ps(r3, scale);
      }
      transpose4(r0, r1, r2, r3);
      float* to = buf + 2 * (x * lines + b);
      _mm256_storeu_ps(to, r0);
      _mm256_storeu_ps(to + 2 * lines, r1);
      _mm256_storeu_ps(to + 4 * lines, r2);
      _mm256_storeu_ps(to + 6 * lines, r3);
    }
  }
}

// The batch buffer back into its lines, value x of each line taken from position reversal[x].
VX_AVX2 void lines_out(float* first, const float* buf, size_t n, size_t lines, const size_t* reversal) {
  for (size_t b = 0; b < lines; b += 4) {
    float* to = first + 2 * b * n;
    for (size_t x = 0; x < n; x += 4) {
      const size_t* r = reversal + x;
      __m256 r0 = _mm256_loadu_ps(buf + 2 * (r[0] * lines + b)), r1 = _mm256_loadu_ps(buf + 2 * (r[1] * lines + b)),
             r2 = _mm256_loadu_ps(buf + 2 * (r[2] * lines + b)), r3 = _mm256_loadu_ps(buf + 2 * (r[3] * lines + b));
      transpose4(r0, r1, r2, r3);
      _mm256_storeu_ps(to + 2 * x, r0);
      _mm256_storeu_ps(to + 2 * (n + x), r1);
      _mm256_storeu_ps(to + 2 * (2 * n + x), r2);
      _mm256_storeu_ps(to + 2 * (3 * n + x), r3);
    }
  }
}

#undef VX_AVX2

const bool have_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// All passes on one section of lines st elements apart, runs of vw values with vw a multiple of 4.
void section_passes(float* gbase, const std::vector<std::vector<Twiddle>>& tw, int m, size_t st, size_t vw) {
  const size_t n = size_t{1} << m;
  size_t s = n;
  size_t level = 0;
  if (m % 2 == 1) {
    // radix 2 with the first radix-4 level: halves h apart, runs s4 = h/4 apart in each
    const size_t h = n / 2, s4 = h / 4;
    for (size_t j = 0; j < s4; ++j) level8(gbase + 2 * j * st, 2 * s4 * st, 2 * h * st, vw, tw[0].data());
    s = s4;
    level = 1;
  }
  for (; level < tw.size(); ++level, s /= 4) {
    const size_t nb = n / s, s4 = s / 4;
    const std::vector<Twiddle>& tl = tw[level];
    for (size_t b = 0; b < nb; ++b)
      for (size_t j = 0; j < s4; ++j) level4(gbase + 2 * (b * s + j) * st, 2 * s4 * st, vw, tl[b]);
  }
}

}  // namespace wide
#endif

// All passes on one section: n lines st elements apart, each a run of vw neighbouring elements (st = 1:
// one line of n contiguous elements).
VX_FFT_SIMD void section_passes(float* gbase, const std::vector<std::vector<Twiddle>>& tw, int m, size_t st,
                                size_t vw) {
#ifdef VX_FFT_AVX2_KERNELS
  if (st > 1 && vw % 4 == 0 && wide::have_avx2) return wide::section_passes(gbase, tw, m, st, vw);
#endif
  const size_t n = size_t{1} << m;
  size_t s = n;
  if (m % 2 == 1) {
    const size_t h = n / 2;
    if (st == 1)
      run2(gbase, gbase + 2 * h, h);
    else
      for (size_t j = 0; j < h; ++j) run2(gbase + 2 * j * st, gbase + 2 * (j + h) * st, vw);
    s = h;
  }
  for (size_t level = 0; s >= 4; s /= 4, ++level) {
    const size_t nb = n / s, s4 = s / 4;
    const std::vector<Twiddle>& tl = tw[level];
    if (st == 1) {
      for (size_t b = 0; b < nb; ++b) run4(tl[b], gbase + 2 * b * s, s4, s4);
    } else {
      for (size_t b = 0; b < nb; ++b)
        for (size_t j = 0; j < s4; ++j) run4(tl[b], gbase + 2 * (b * s + j) * st, s4 * st, vw);
    }
  }
}

// All passes along one dimension of extent n = 2^m, elements st apart, outer groups of n*st.
// The passes run on one section of the grid at a time (a band of neighbouring lines, or a batch of
// contiguous lines laid side by side in a buffer) so that the section stays in cache through all of
// them, and the butterflies run over many lines at once; each butterfly sees the same operands as in a
// sweep of the whole grid per pass. Contiguous lines may also be given conjugate_scale, and every
// value is then first replaced by its conjugate times 1/N, and the bit reversal of their indices,
// which then leave each line in natural order: the later dimensions' butterflies treat every position
// of the line alike, so that this reordering early gives the same values as at the end.
void transform_dimension(float* w, const Tables& t, int m, size_t st, size_t outer,
                         std::optional<float> conjugate_scale = std::nullopt, const size_t* reversal = nullptr) {
  const size_t n = size_t{1} << m;
  const size_t group = n * st;
  std::vector<std::vector<Twiddle>> tw;
  for (size_t s = (m % 2 == 1) ? n / 2 : n; s >= 4; s /= 4) tw.push_back(block_twiddles(t, n / s));
  if (st == 1) {
    const bool conj = conjugate_scale.has_value();
    const float rn = conjugate_scale.value_or(1.0f);
    // Contiguous lines, a batch of up to 16 (about 64 KiB) interleaved: value x of line b at x*lines + b.
    size_t batch = 8192 / n;
    if (batch > 16) batch = 16;
    if (batch > outer) batch = outer;
    if (batch < 2) {
      for (size_t g = 0; g < outer; ++g) {
        float* line = w + 2 * g * n;
        if (conj)
          for (size_t x = 0; x < n; ++x) {
            line[2 * x] = line[2 * x] * rn;
            line[2 * x + 1] = -line[2 * x + 1] * rn;
          }
        section_passes(line, tw, m, 1, 1);
        if (reversal != nullptr)
          for (size_t x = 0; x < n; ++x)
            if (reversal[x] > x) {
              std::swap(line[2 * x], line[2 * reversal[x]]);
              std::swap(line[2 * x + 1], line[2 * reversal[x] + 1]);
            }
      }
      return;
    }
    std::vector<float> buf(2 * n * batch);
    for (size_t g0 = 0; g0 < outer; g0 += batch) {
      const size_t lines = outer - g0 < batch ? outer - g0 : batch;
      float* first = w + 2 * g0 * n;
#ifdef VX_FFT_AVX2_KERNELS
      if (lines % 4 == 0 && reversal != nullptr && wide::have_avx2) {
        wide::lines_in(buf.data(), first, n, lines, conj, rn);
        section_passes(buf.data(), tw, m, lines, lines);
        wide::lines_out(first, buf.data(), n, lines, reversal);
        continue;
      }
#endif
      for (size_t b = 0; b < lines; ++b) {
        const float* from = first + 2 * b * n;
        float* to = buf.data() + 2 * b;
        if (conj)
          for (size_t x = 0; x < n; ++x) {
            to[2 * x * lines] = from[2 * x] * rn;
            to[2 * x * lines + 1] = -from[2 * x + 1] * rn;
          }
        else
          for (size_t x = 0; x < n; ++x) {
            to[2 * x * lines] = from[2 * x];
            to[2 * x * lines + 1] = from[2 * x + 1];
          }
      }
      section_passes(buf.data(), tw, m, lines, lines);
      for (size_t b = 0; b < lines; ++b) {
        float* to = first + 2 * b * n;
        const float* from = buf.data() + 2 * b;
        for (size_t x = 0; x < n; ++x) {
          const size_t r = reversal != nullptr ? reversal[x] : x;
          to[2 * x] = from[2 * r * lines];
          to[2 * x + 1] = from[2 * r * lines + 1];
        }
      }
    }
    return;
  }
  // band width (in elements of the contiguous direction) so that a band of n lines is about 128 KiB
  size_t band = 16384 / n;
  if (band < 16) band = 16;
  if (band > st) band = st;
  for (size_t g = 0; g < outer; ++g)
    for (size_t v0 = 0; v0 < st; v0 += band) {
      const size_t vw = (st - v0 < band) ? st - v0 : band;
      section_passes(w + 2 * (g * group + v0), tw, m, st, vw);
    }
}

// Bit reversal of every index of a dimension of extent n = 2^m through the table of L entries.
std::vector<size_t> reversal(const Tables& t, int m) {
  const int n = 1 << m;
  std::vector<size_t> r(static_cast<size_t>(n));
  if (n <= t.L) {
    const int f = t.L / n;
    for (int p = 0; p < n; ++p) r[static_cast<size_t>(p)] = static_cast<size_t>(t.D[static_cast<size_t>(p)] / f);
  } else {
    const int H = n / t.L;  // 2 or 4
    for (int p = 0; p < n; ++p) {
      int low = p % t.L, high = p / t.L;
      int rh = (H == 4) ? ((high & 1) << 1 | (high >> 1)) : high;
      r[static_cast<size_t>(p)] = static_cast<size_t>(rh + H * t.D[static_cast<size_t>(low)]);
    }
  }
  return r;
}

}  // namespace

void Fourier_Transform_3D(const Grid3_Section& grid, int direction, int& status) {
  const int nx = grid.nx < 1 ? 0 : grid.nx, ny = grid.ny < 1 ? 0 : grid.ny, nz = grid.nz < 1 ? 0 : grid.nz;
  const int mx = grid_exponent(nx), my = grid_exponent(ny), mz = grid_exponent(nz);
  if (mx == 0 || my == 0 || mz == 0 || grid.base == nullptr) {
    status = 1;
    return;
  }
  status = 0;
  const size_t Nx = static_cast<size_t>(nx), Ny = static_cast<size_t>(ny), Nz = static_cast<size_t>(nz);
  const size_t N = Nx * Ny * Nz;

  int m_max = mx > my ? mx : my;
  if (mz > m_max) m_max = mz;
  Tables t(m_max);
  if (direction == 0) return;

  const bool backward = direction < 0;
  const float csign = backward ? -1.0f : 1.0f;
  const std::vector<size_t> rx = reversal(t, mx), ry = reversal(t, my), rz = reversal(t, mz);
  // A grid stored densely, first index fastest, is transformed where it lies (a complex value is its
  // real and imaginary parts side by side); any other section goes through a work copy of that layout.
  const bool dense = grid.sx == 1 && grid.sy == static_cast<std::ptrdiff_t>(Nx) &&
                     grid.sz == static_cast<std::ptrdiff_t>(Nx * Ny);
  std::unique_ptr<float[]> copy;
  float* w = reinterpret_cast<float*>(grid.base);
  if (!dense) {
    copy.reset(new float[2 * N]);
    w = copy.get();
    for (size_t k = 0; k < Nz; ++k)
      for (size_t j = 0; j < Ny; ++j) {
        const Complex_SP* src =
            grid.base + static_cast<std::ptrdiff_t>(j) * grid.sy + static_cast<std::ptrdiff_t>(k) * grid.sz;
        float* dst = w + 2 * (Nx * (j + Ny * k));
        for (size_t i = 0; i < Nx; ++i) {
          Complex_SP v = src[static_cast<std::ptrdiff_t>(i) * grid.sx];
          dst[2 * i] = v.real();
          dst[2 * i + 1] = v.imag();
        }
      }
  }

  // Backward is the forward transform of the conjugate, conjugated; N is a power of two, so multiplying
  // by 1/N (exact) gives the quotient bit for bit. The first dimension's passes take the conjugates.
  std::optional<float> conjugate_scale;
  if (backward) conjugate_scale = 1.0f / static_cast<float>(N);
  transform_dimension(w, t, mx, 1, Ny * Nz, conjugate_scale, rx.data());
  transform_dimension(w, t, my, Nx, Nz);
  transform_dimension(w, t, mz, Nx * Ny, 1);

  // Unscramble: the element at (i,j,k) receives the one at the reversals of its indices (the conjugate
  // of it, backward); the first dimension's passes have put their lines in order already. Reversal pairs
  // the lines, so in place each pair is exchanged once.
  if (dense) {
    for (size_t k = 0; k < Nz; ++k)
      for (size_t j = 0; j < Ny; ++j) {
        const size_t line = j + Ny * k, partner = ry[j] + Ny * rz[k];
        if (partner < line) continue;
        float* a = w + 2 * Nx * line;
        float* b = w + 2 * Nx * partner;
        if (partner == line) {
          for (size_t i = 0; i < Nx; ++i) a[2 * i + 1] = csign * a[2 * i + 1];
          continue;
        }
        for (size_t i = 0; i < Nx; ++i) {
          const float ar = a[2 * i], ai = a[2 * i + 1];
          a[2 * i] = b[2 * i];
          a[2 * i + 1] = csign * b[2 * i + 1];
          b[2 * i] = ar;
          b[2 * i + 1] = csign * ai;
        }
      }
    return;
  }
  for (size_t k = 0; k < Nz; ++k)
    for (size_t j = 0; j < Ny; ++j) {
      Complex_SP* dst = grid.base + static_cast<std::ptrdiff_t>(j) * grid.sy + static_cast<std::ptrdiff_t>(k) * grid.sz;
      const float* src = w + 2 * (Nx * (ry[j] + Ny * rz[k]));
      for (size_t i = 0; i < Nx; ++i)
        dst[static_cast<std::ptrdiff_t>(i) * grid.sx] = Complex_SP(src[2 * i], csign * src[2 * i + 1]);
    }
}

void Fourier_Transform_3D(vx::rt::Arr3<Complex_SP>& grid, int direction, int& status) {
  Grid3_Section g;
  g.base = grid.data();
  g.nx = grid.extent(1);
  g.ny = grid.extent(2);
  g.nz = grid.extent(3);
  g.sx = 1;
  g.sy = g.nx;
  g.sz = static_cast<std::ptrdiff_t>(g.nx) * g.ny;
  Fourier_Transform_3D(g, direction, status);
}

}  // namespace ORVL_Fast_Fourier
