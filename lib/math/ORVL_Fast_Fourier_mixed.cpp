// Mixed-radix transform of any length along one dimension of a flat array, and its unitary drivers of rank 1 to 7.
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"
#include "math/ORVL_Fast_Fourier_simd.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_FFT_AVX2_KERNELS 1
#endif

namespace ORVL_Fast_Fourier {

namespace {

// Status left by a work allocation that failed (the run time's code for it).
constexpr int kAllocationFailure = 5014;
// Status of a call whose sizes do not describe the array (nothing is transformed).
constexpr int kBadShape = 1;

// The factor order of the transform: square factors, the square-free ones, the square factors reversed.
std::vector<int> factor_list(int n) {
  std::vector<int> sq, sf;
  int rem = n;
  while (rem % 16 == 0) {
    sq.push_back(4);
    rem /= 16;
  }
  for (int j = 3; static_cast<long long>(j) * j <= rem; j += 2)
    while (rem % (j * j) == 0) {
      sq.push_back(j);
      rem /= j * j;
    }
  if (rem <= 4) {
    if (rem > 1) sf.push_back(rem);
  } else {
    if (rem % 4 == 0) {
      sq.push_back(2);
      rem /= 4;
    }
    for (int j = 2; j <= rem; j = (j == 2) ? 3 : j + 2)
      if (rem % j == 0) {
        sf.push_back(j);
        rem /= j;
      }
  }
  std::vector<int> list(sq);
  list.insert(list.end(), sf.begin(), sf.end());
  list.insert(list.end(), sq.rbegin(), sq.rend());
  return list;
}

struct Plan {
  int n = 0;
  float sgn = -1.0f;        // sign of the exponent
  std::vector<int> factors;
  float* wr = nullptr;  // exp(sgn*2*pi*i*k/n), k = 0 .. n-1 (real and imaginary parts)
  float* wi = nullptr;

  // The rotation factors as products of a fine and a coarse table, so that the error does not grow
  // with the length and only about 2*sqrt(n) sines and cosines are evaluated.
  void build_rotations() {
    const double two_pi = 6.283185307179586;
    int b = 1;
    while (static_cast<long long>(b) * b < n) ++b;
    const int nb = (n + b - 1) / b;
    std::vector<float> ar(static_cast<size_t>(b)), ai(static_cast<size_t>(b)), br(static_cast<size_t>(nb)),
        bi(static_cast<size_t>(nb));
    for (int j = 0; j < b; ++j) {
      double a = two_pi * j / n;
      ar[static_cast<size_t>(j)] = static_cast<float>(std::cos(a));
      ai[static_cast<size_t>(j)] = sgn * static_cast<float>(std::sin(a));
    }
    for (int j = 0; j < nb; ++j) {
      double a = two_pi * (static_cast<double>(j) * b) / n;
      br[static_cast<size_t>(j)] = static_cast<float>(std::cos(a));
      bi[static_cast<size_t>(j)] = sgn * static_cast<float>(std::sin(a));
    }
    for (int hi = 0; hi < nb; ++hi) {
      const int k0 = hi * b;
      const int cnt = (n - k0 < b) ? n - k0 : b;
      float* outr = wr + k0;
      float* outi = wi + k0;
      const float cr = br[static_cast<size_t>(hi)], ci = bi[static_cast<size_t>(hi)];
      if (hi == 0) {
        for (int lo = 0; lo < cnt; ++lo) {
          outr[lo] = ar[static_cast<size_t>(lo)];
          outi[lo] = ai[static_cast<size_t>(lo)];
        }
        continue;
      }
      outr[0] = cr;
      outi[0] = ci;
      for (int lo = 1; lo < cnt; ++lo) {
        outr[lo] = ar[static_cast<size_t>(lo)] * cr - ai[static_cast<size_t>(lo)] * ci;
        outi[lo] = ar[static_cast<size_t>(lo)] * ci + ai[static_cast<size_t>(lo)] * cr;
      }
    }
  }
};

// One self-sorting pass of factor f: x holds n values as (m*f) groups of s, y receives them.
// y[q + s*(f*p + r)] = (sum_t x[q + s*(p + t*m)] * w_f^(r*t)) * w^(p*r*s)
// The pass runs on `lines` transforms at once, stored interleaved (value j of line b at b + lines*j): a
// group of s values of every line is then one run of S = s*lines, the same formula with q running over
// the run, and each line sees the operations of its own transform in the same order. The runs are what
// the innermost loops vectorise over.
VX_FFT_SIMD void pass(const Plan& P, int f, int m, int s, size_t lines, const float* xr, const float* xi, float* yr,
                      float* yi, float* tr, float* ti) {
  const float sgn = P.sgn;
  const int n = P.n;
  const size_t S = static_cast<size_t>(s) * lines, M = static_cast<size_t>(m);
  auto rotate = [&](float* outr, float* outi, size_t cnt, int k) {
    if (k == 0) return;
    const float c = P.wr[static_cast<size_t>(k)], d = P.wi[static_cast<size_t>(k)];
#pragma GCC ivdep
    for (size_t q = 0; q < cnt; ++q) {
      float re = outr[q], im = outi[q];
      outr[q] = re * c - im * d;
      outi[q] = re * d + im * c;
    }
  };
  if (S == 1 && f == 4) {
    // First pass of a radix-4 length: one butterfly per p, the same operations as below.
    const float* wr = P.wr;
    const float* wi = P.wi;
    for (size_t p = 0; p < M; ++p) {
      const float c1 = wr[p], d1 = wi[p], c2 = wr[2 * p], d2 = wi[2 * p], c3 = wr[3 * p], d3 = wi[3 * p];
      const float a0r = xr[p], a0i = xi[p], a1r = xr[p + M], a1i = xi[p + M];
      const float a2r = xr[p + 2 * M], a2i = xi[p + 2 * M], a3r = xr[p + 3 * M], a3i = xi[p + 3 * M];
      float br = a0r + a2r, bi = a0i + a2i;
      float cr = a0r - a2r, ci = a0i - a2i;
      float dr = a1r + a3r, di = a1i + a3i;
      float er = a1r - a3r, ei = a1i - a3i;
      float fr = -sgn * ei, fi = sgn * er;
      float* yr4 = yr + 4 * p;
      float* yi4 = yi + 4 * p;
      yr4[0] = br + dr; yi4[0] = bi + di;
      float vr = br - dr, vi = bi - di;
      yr4[2] = vr * c2 - vi * d2; yi4[2] = vr * d2 + vi * c2;
      vr = cr + fr; vi = ci + fi;
      yr4[1] = vr * c1 - vi * d1; yi4[1] = vr * d1 + vi * c1;
      vr = cr - fr; vi = ci - fi;
      yr4[3] = vr * c3 - vi * d3; yi4[3] = vr * d3 + vi * c3;
    }
    return;
  }
  for (size_t p = 0; p < M; ++p) {
    const int ps = static_cast<int>(p) * s;  // index of w^(p*r) in the table is r*p*s
    // rotation factors of this p (exactly 1 for p = 0)
    float c1 = P.wr[static_cast<size_t>(ps)], d1 = P.wi[static_cast<size_t>(ps)];
    float c2 = 1.0f, d2 = 0.0f, c3 = 1.0f, d3 = 0.0f, c4 = 1.0f, d4 = 0.0f;
    if (f >= 3 && f <= 5) {
      c2 = P.wr[static_cast<size_t>(2 * ps)]; d2 = P.wi[static_cast<size_t>(2 * ps)];
    }
    if (f == 4 || f == 5) {
      c3 = P.wr[static_cast<size_t>(3 * ps)]; d3 = P.wi[static_cast<size_t>(3 * ps)];
    }
    if (f == 5) {
      c4 = P.wr[static_cast<size_t>(4 * ps)]; d4 = P.wi[static_cast<size_t>(4 * ps)];
    }
#define VX_ROT(yr_, yi_, vr_, vi_, c_, d_) \
  do { const float vr0 = (vr_), vi0 = (vi_); (yr_) = vr0 * (c_) - vi0 * (d_); (yi_) = vr0 * (d_) + vi0 * (c_); } while (0)
    auto in = [&](int t) { return S * (p + static_cast<size_t>(t) * M); };
    auto out = [&](int r) { return S * (static_cast<size_t>(f) * p + static_cast<size_t>(r)); };
    if (f == 2) {
      const float *a0r = xr + in(0), *a0i = xi + in(0), *a1r = xr + in(1), *a1i = xi + in(1);
      float *y0r = yr + out(0), *y0i = yi + out(0), *y1r = yr + out(1), *y1i = yi + out(1);
#pragma GCC ivdep
      for (size_t q = 0; q < S; ++q) {
        float ur = a0r[q], ui = a0i[q], vr = a1r[q], vi = a1i[q];
        y0r[q] = ur + vr; y0i[q] = ui + vi;
        VX_ROT(y1r[q], y1i[q], ur - vr, ui - vi, c1, d1);
      }
    } else if (f == 4) {
      const float *a0r = xr + in(0), *a0i = xi + in(0), *a1r = xr + in(1), *a1i = xi + in(1);
      const float *a2r = xr + in(2), *a2i = xi + in(2), *a3r = xr + in(3), *a3i = xi + in(3);
      float *y0r = yr + out(0), *y0i = yi + out(0), *y1r = yr + out(1), *y1i = yi + out(1);
      float *y2r = yr + out(2), *y2i = yi + out(2), *y3r = yr + out(3), *y3i = yi + out(3);
      const float c2x = c2, d2x = d2;
#pragma GCC ivdep
      for (size_t q = 0; q < S; ++q) {
        float br = a0r[q] + a2r[q], bi = a0i[q] + a2i[q];
        float cr = a0r[q] - a2r[q], ci = a0i[q] - a2i[q];
        float dr = a1r[q] + a3r[q], di = a1i[q] + a3i[q];
        float er = a1r[q] - a3r[q], ei = a1i[q] - a3i[q];
        // sgn*i*(e)
        float fr = -sgn * ei, fi = sgn * er;
        y0r[q] = br + dr; y0i[q] = bi + di;
        VX_ROT(y2r[q], y2i[q], br - dr, bi - di, c2x, d2x);
        VX_ROT(y1r[q], y1i[q], cr + fr, ci + fi, c1, d1);
        VX_ROT(y3r[q], y3i[q], cr - fr, ci - fi, c3, d3);
      }
    } else if (f == 3) {
      const float s120 = sgn * 0.86602539f;
      const float *a0r = xr + in(0), *a0i = xi + in(0), *a1r = xr + in(1), *a1i = xi + in(1);
      const float *a2r = xr + in(2), *a2i = xi + in(2);
      float *y0r = yr + out(0), *y0i = yi + out(0), *y1r = yr + out(1), *y1i = yi + out(1);
      float *y2r = yr + out(2), *y2i = yi + out(2);
#pragma GCC ivdep
      for (size_t q = 0; q < S; ++q) {
        float tr_ = a1r[q] + a2r[q], ti_ = a1i[q] + a2i[q];
        float mr = a0r[q] - 0.5f * tr_, mi = a0i[q] - 0.5f * ti_;
        float dr = s120 * (a1r[q] - a2r[q]), di = s120 * (a1i[q] - a2i[q]);
        y0r[q] = a0r[q] + tr_; y0i[q] = a0i[q] + ti_;
        VX_ROT(y1r[q], y1i[q], mr - di, mi + dr, c1, d1);
        VX_ROT(y2r[q], y2i[q], mr + di, mi - dr, c2, d2);
      }
    } else if (f == 5) {
      const float c72 = 0.30901700f, s72 = sgn * 0.95105654f;
      const float c144 = c72 * c72 - s72 * s72, s144 = 2.0f * c72 * s72;
      const float *a0r = xr + in(0), *a0i = xi + in(0), *a1r = xr + in(1), *a1i = xi + in(1);
      const float *a2r = xr + in(2), *a2i = xi + in(2), *a3r = xr + in(3), *a3i = xi + in(3);
      const float *a4r = xr + in(4), *a4i = xi + in(4);
      float *y0r = yr + out(0), *y0i = yi + out(0), *y1r = yr + out(1), *y1i = yi + out(1);
      float *y2r = yr + out(2), *y2i = yi + out(2), *y3r = yr + out(3), *y3i = yi + out(3);
      float *y4r = yr + out(4), *y4i = yi + out(4);
#pragma GCC ivdep
      for (size_t q = 0; q < S; ++q) {
        float b1r = a1r[q] + a4r[q], b1i = a1i[q] + a4i[q], d1r = a1r[q] - a4r[q], d1i = a1i[q] - a4i[q];
        float b2r = a2r[q] + a3r[q], b2i = a2i[q] + a3i[q], d2r = a2r[q] - a3r[q], d2i = a2i[q] - a3i[q];
        float r1r = a0r[q] + c72 * b1r + c144 * b2r, r1i = a0i[q] + c72 * b1i + c144 * b2i;
        float r2r = a0r[q] + c144 * b1r + c72 * b2r, r2i = a0i[q] + c144 * b1i + c72 * b2i;
        float i1r = s72 * d1r + s144 * d2r, i1i = s72 * d1i + s144 * d2i;
        float i2r = s144 * d1r - s72 * d2r, i2i = s144 * d1i - s72 * d2i;
        y0r[q] = a0r[q] + b1r + b2r; y0i[q] = a0i[q] + b1i + b2i;
        VX_ROT(y1r[q], y1i[q], r1r - i1i, r1i + i1r, c1, d1);
        VX_ROT(y4r[q], y4i[q], r1r + i1i, r1i - i1r, c4, d4);
        VX_ROT(y2r[q], y2i[q], r2r - i2i, r2i + i2r, c2, d2);
        VX_ROT(y3r[q], y3i[q], r2r + i2i, r2i - i2r, c3, d3);
      }
    } else {
      // General odd factor: pair the terms t and f-t, so each output pair r, f-r shares the sums.
      const int h = (f - 1) / 2;
      const int step = n / f;  // w_f^j = w^(j*n/f)
      if (S >= 8) {
        // Many lines at once: the same sums in the same order, with q innermost.
        float* y0r = yr + out(0);
        float* y0i = yi + out(0);
        const float* x0r = xr + in(0);
        const float* x0i = xi + in(0);
        for (size_t q = 0; q < S; ++q) {
          y0r[q] = x0r[q];
          y0i[q] = x0i[q];
        }
        for (int t = 1; t <= h; ++t) {
          const float *ar = xr + in(t), *ai = xi + in(t), *br = xr + in(f - t), *bi = xi + in(f - t);
#pragma GCC ivdep
          for (size_t q = 0; q < S; ++q) {
            y0r[q] += ar[q] + br[q];
            y0i[q] += ai[q] + bi[q];
          }
        }
        for (int r = 1; r <= h; ++r) {
          float* Ar = yr + out(r);
          float* Ai = yi + out(r);
          float* Br = yr + out(f - r);
          float* Bi = yi + out(f - r);
          for (size_t q = 0; q < S; ++q) {
            Ar[q] = x0r[q];
            Ai[q] = x0i[q];
            Br[q] = 0.0f;
            Bi[q] = 0.0f;
          }
          int k = 0;
          for (int t = 1; t <= h; ++t) {
            k += r;
            if (k >= f) k -= f;
            const float c = P.wr[static_cast<size_t>(k * step)], d = P.wi[static_cast<size_t>(k * step)];
            const float *ar = xr + in(t), *ai = xi + in(t), *br = xr + in(f - t), *bi = xi + in(f - t);
#pragma GCC ivdep
            for (size_t q = 0; q < S; ++q) {
              Ar[q] += c * (ar[q] + br[q]);
              Ai[q] += c * (ai[q] + bi[q]);
              Br[q] += d * (ar[q] - br[q]);
              Bi[q] += d * (ai[q] - bi[q]);
            }
          }
#pragma GCC ivdep
          for (size_t q = 0; q < S; ++q) {
            const float a_r = Ar[q], a_i = Ai[q], b_r = Br[q], b_i = Bi[q];
            Ar[q] = a_r - b_i;
            Ai[q] = a_i + b_r;
            Br[q] = a_r + b_i;
            Bi[q] = a_i - b_r;
          }
        }
        for (int r = 1; r < f; ++r) rotate(yr + out(r), yi + out(r), S, r * ps);
        continue;
      }
      // tr/ti: sums (t) and differences (h + t) of the pairs, per q
      for (size_t q = 0; q < S; ++q) {
        const float x0r = xr[in(0) + q], x0i = xi[in(0) + q];
        float* sr = tr;
        float* si = ti;
        float y0r = x0r, y0i = x0i;
        for (int t = 1; t <= h; ++t) {
          const size_t i1 = in(t) + q, i2 = in(f - t) + q;
          sr[t] = xr[i1] + xr[i2];
          si[t] = xi[i1] + xi[i2];
          sr[h + t] = xr[i1] - xr[i2];
          si[h + t] = xi[i1] - xi[i2];
          y0r += sr[t];
          y0i += si[t];
        }
        yr[out(0) + q] = y0r;
        yi[out(0) + q] = y0i;
        for (int r = 1; r <= h; ++r) {
          float ar = x0r, ai = x0i, br = 0.0f, bi = 0.0f;
          int k = 0;
          for (int t = 1; t <= h; ++t) {
            k += r;
            if (k >= f) k -= f;
            const float c = P.wr[static_cast<size_t>(k * step)], d = P.wi[static_cast<size_t>(k * step)];
            ar += c * sr[t];
            ai += c * si[t];
            br += d * sr[h + t];
            bi += d * si[h + t];
          }
          // y_r = a + i*b, y_(f-r) = a - i*b
          yr[out(r) + q] = ar - bi;
          yi[out(r) + q] = ai + br;
          yr[out(f - r) + q] = ar + bi;
          yi[out(f - r) + q] = ai - br;
        }
      }
      for (int r = 1; r < f; ++r) rotate(yr + out(r), yi + out(r), S, r * ps);
    }
#undef VX_ROT
  }
}

#ifdef VX_FFT_AVX2_KERNELS
// Moving a batch of lines between the array (complex values) and the buffers of the passes (real and
// imaginary parts apart, value j of line b at j*lines + b) eight values at a time. Only values move, apart
// from the one product by the unitary scale, so the results are the same bit for bit as value by value.
namespace wide {

#define VX_AVX2 __attribute__((target("avx2")))

// Eight complex values from p as their real and their imaginary parts.
VX_AVX2 inline void split8(const Complex_SP* p, __m256& re, __m256& im) {
  const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
  const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(p) + 8);
  re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xD8));
  im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0xDD)), 0xD8));
}

VX_AVX2 inline void join8(Complex_SP* p, __m256 re, __m256 im) {
  const __m256 lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
  _mm256_storeu_ps(reinterpret_cast<float*>(p), _mm256_permute2f128_ps(lo, hi, 0x20));
  _mm256_storeu_ps(reinterpret_cast<float*>(p) + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
}

VX_AVX2 inline void transpose8(__m256* r) {
  __m256 t[8], u[8];
  for (int k = 0; k < 4; ++k) {
    t[2 * k] = _mm256_unpacklo_ps(r[2 * k], r[2 * k + 1]);
    t[2 * k + 1] = _mm256_unpackhi_ps(r[2 * k], r[2 * k + 1]);
  }
  for (int k = 0; k < 2; ++k) {
    u[4 * k] = _mm256_shuffle_ps(t[4 * k], t[4 * k + 2], 0x44);
    u[4 * k + 1] = _mm256_shuffle_ps(t[4 * k], t[4 * k + 2], 0xEE);
    u[4 * k + 2] = _mm256_shuffle_ps(t[4 * k + 1], t[4 * k + 3], 0x44);
    u[4 * k + 3] = _mm256_shuffle_ps(t[4 * k + 1], t[4 * k + 3], 0xEE);
  }
  for (int k = 0; k < 4; ++k) {
    r[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
    r[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
  }
}

// Lines of n values, value j of line b at first[j*inc + b*step], into the buffers (times scale when given).
VX_AVX2 void lines_in(const Complex_SP* first, size_t n, size_t inc, size_t step, size_t lines, float* xr, float* xi,
                      const float* scale) {
  const __m256 f = _mm256_set1_ps(scale != nullptr ? *scale : 1.0f);
  // One value the vector steps leave, as they take it.
  auto one = [&](size_t j, size_t b) {
    const Complex_SP v = first[j * inc + b * step];
    xr[j * lines + b] = scale != nullptr ? v.real() * *scale : v.real();
    xi[j * lines + b] = scale != nullptr ? v.imag() * *scale : v.imag();
  };
  size_t b0 = 0;
  if (step == 1) {
    // neighbouring lines: each value j of the batch is a contiguous run
    for (size_t j = 0; j < n; ++j) {
      const Complex_SP* row = first + j * inc;
      for (b0 = 0; b0 + 8 <= lines; b0 += 8) {
        __m256 re, im;
        split8(row + b0, re, im);
        if (scale != nullptr) {
          re = _mm256_mul_ps(re, f);
          im = _mm256_mul_ps(im, f);
        }
        _mm256_storeu_ps(xr + j * lines + b0, re);
        _mm256_storeu_ps(xi + j * lines + b0, im);
      }
    }
  } else if (inc == 1) {
    // consecutive contiguous lines: 8 x 8 transposes
    for (b0 = 0; b0 + 8 <= lines; b0 += 8) {
      size_t j0 = 0;
      for (; j0 + 8 <= n; j0 += 8) {
        __m256 re[8], im[8];
        for (size_t k = 0; k < 8; ++k) {
          split8(first + (b0 + k) * step + j0, re[k], im[k]);
          if (scale != nullptr) {
            re[k] = _mm256_mul_ps(re[k], f);
            im[k] = _mm256_mul_ps(im[k], f);
          }
        }
        transpose8(re);
        transpose8(im);
        for (size_t k = 0; k < 8; ++k) {
          _mm256_storeu_ps(xr + (j0 + k) * lines + b0, re[k]);
          _mm256_storeu_ps(xi + (j0 + k) * lines + b0, im[k]);
        }
      }
      for (size_t j = j0; j < n; ++j)
        for (size_t b = b0; b < b0 + 8; ++b) one(j, b);
    }
  }
  for (size_t j = 0; j < n; ++j)
    for (size_t b = b0; b < lines; ++b) one(j, b);
}

// The buffers back into the lines.
VX_AVX2 void lines_out(Complex_SP* first, size_t n, size_t inc, size_t step, size_t lines, const float* cr,
                       const float* ci) {
  size_t b0 = 0;
  if (step == 1) {
    for (size_t j = 0; j < n; ++j) {
      Complex_SP* row = first + j * inc;
      for (b0 = 0; b0 + 8 <= lines; b0 += 8)
        join8(row + b0, _mm256_loadu_ps(cr + j * lines + b0), _mm256_loadu_ps(ci + j * lines + b0));
    }
  } else if (inc == 1) {
    for (b0 = 0; b0 + 8 <= lines; b0 += 8) {
      size_t j0 = 0;
      for (; j0 + 8 <= n; j0 += 8) {
        __m256 re[8], im[8];
        for (size_t k = 0; k < 8; ++k) {
          re[k] = _mm256_loadu_ps(cr + (j0 + k) * lines + b0);
          im[k] = _mm256_loadu_ps(ci + (j0 + k) * lines + b0);
        }
        transpose8(re);
        transpose8(im);
        for (size_t k = 0; k < 8; ++k) join8(first + (b0 + k) * step + j0, re[k], im[k]);
      }
      for (size_t j = j0; j < n; ++j)
        for (size_t b = b0; b < b0 + 8; ++b) first[j + b * step] = Complex_SP(cr[j * lines + b], ci[j * lines + b]);
    }
  }
  for (size_t j = 0; j < n; ++j)
    for (size_t b = b0; b < lines; ++b) first[j * inc + b * step] = Complex_SP(cr[j * lines + b], ci[j * lines + b]);
}

#undef VX_AVX2

const bool have_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace wide
#endif

// The transform of every line of one dimension; status receives the failure of a work allocation. A scale,
// when given, multiplies every value as it is read (the unitary factor of the drivers, which then need no
// pass of their own over the array).
void transform_flat(Complex_SP* a, size_t n_total, int n_dim, size_t n_span, bool inverse, int* status,
                    const float* scale = nullptr) {
  if (n_dim <= 1) return;
  try {
    Plan P;
    P.n = n_dim;
    P.sgn = inverse ? 1.0f : -1.0f;
    P.factors = factor_list(n_dim);
    int maxf = 1;
    for (int f : P.factors) maxf = f > maxf ? f : maxf;
    const size_t N = static_cast<size_t>(n_dim);
    // One block for all work arrays: the two buffers of the self-sorting passes, the rotation factors
    // and the pair sums of the odd factors (a single block is also reused by the allocator from call to call).
    const size_t F = static_cast<size_t>(maxf);
    const size_t inc = n_span / N;
    const size_t blocks = n_total / n_span;
    // Lines per batch: about 8192 values of each buffer, so that the four buffers of a batch stay in
    // the first- or second-level cache through all passes.
    size_t B = 8192 / N;
    if (B < 1) B = 1;
    if (B > 32) B = 32;
    std::unique_ptr<float[]> work(new float[4 * N * B + 2 * N + 2 * F]);
    float* xr = work.get();
    float* xi = xr + N * B;
    float* yr = xi + N * B;
    float* yi = yr + N * B;
    P.wr = yi + N * B;
    P.wi = P.wr + N;
    float* tr = P.wi + N;
    float* ti = tr + F;
    P.build_rotations();
    // The lines go through the passes a batch at a time: neighbouring lines (v, v+1, ...) of a strided
    // dimension, whose values are read and written in contiguous runs, or consecutive blocks of a
    // contiguous one.
    const size_t n_lines = inc > 1 ? inc : blocks;
    const size_t line_step = inc > 1 ? 1 : n_span;
    for (size_t blk = 0; blk < (inc > 1 ? blocks : 1); ++blk)
      for (size_t l0 = 0; l0 < n_lines; l0 += B) {
        const size_t lines = n_lines - l0 < B ? n_lines - l0 : B;
        const Complex_SP* first = a + blk * n_span + l0 * line_step;
#ifdef VX_FFT_AVX2_KERNELS
        const bool wide_copy = wide::have_avx2 && lines >= 8;
#else
        const bool wide_copy = false;
#endif
        if (wide_copy) {
#ifdef VX_FFT_AVX2_KERNELS
          wide::lines_in(first, N, inc, line_step, lines, xr, xi, scale);
#endif
        } else if (scale != nullptr && lines == 1 && inc == 1) {
          const float f = *scale;
          for (size_t j = 0; j < N; ++j) {
            xr[j] = first[j].real() * f;
            xi[j] = first[j].imag() * f;
          }
        } else if (scale != nullptr) {
          const float f = *scale;
          for (size_t j = 0; j < N; ++j)
            for (size_t b = 0; b < lines; ++b) {
              const Complex_SP v = first[j * inc + b * line_step];
              xr[j * lines + b] = v.real() * f;
              xi[j * lines + b] = v.imag() * f;
            }
        } else {
          for (size_t j = 0; j < N; ++j)
            for (size_t b = 0; b < lines; ++b) {
              const Complex_SP v = first[j * inc + b * line_step];
              xr[j * lines + b] = v.real();
              xi[j * lines + b] = v.imag();
            }
        }
        float *cr = xr, *ci = xi, *nr = yr, *ni = yi;
        int s = 1;
        int rest = n_dim;
        for (int f : P.factors) {
          const int m = rest / f;
          pass(P, f, m, s, lines, cr, ci, nr, ni, tr, ti);
          std::swap(cr, nr);
          std::swap(ci, ni);
          s *= f;
          rest = m;
        }
        Complex_SP* out = a + blk * n_span + l0 * line_step;
#ifdef VX_FFT_AVX2_KERNELS
        if (wide_copy) {
          wide::lines_out(out, N, inc, line_step, lines, cr, ci);
          continue;
        }
#endif
        for (size_t j = 0; j < N; ++j)
          for (size_t b = 0; b < lines; ++b)
            out[j * inc + b * line_step] = Complex_SP(cr[j * lines + b], ci[j * lines + b]);
      }
  } catch (const std::bad_alloc&) {
    // nothing has been read yet: the scale is still owed to every value
    if (scale != nullptr)
      for (size_t i = 0; i < n_total; ++i) a[i] = Complex_SP(a[i].real() * *scale, a[i].imag() * *scale);
    if (status == nullptr) throw;
    *status = kAllocationFailure;
    return;
  }
  if (status != nullptr) *status = 0;
}

bool sizes_describe(size_t size, long long n_total, long long n_dim, long long n_span) {
  return n_total >= 0 && static_cast<size_t>(n_total) <= size && n_dim >= 1 && n_span >= n_dim &&
         n_span % n_dim == 0 && n_total % n_span == 0;
}

// The drivers' common steps on a flat array of the given shape.
void drive(Complex_SP* data, size_t size, const std::vector<int>& shape, const Dims_List& dims,
           std::optional<bool> inverse, int* status, bool stop_on_status) {
  const int rank = static_cast<int>(shape.size());
  const bool inv = inverse.value_or(false);
  std::vector<int> sel;
  if (dims.has_value()) {
    const int nd = std::min(dims->size(), rank);
    for (int i = 1; i <= nd; ++i) {
      const int d = (*dims)(dims->lbound() + i - 1);
      if (d >= 1 && d <= rank) sel.push_back(d);  // entries outside the rank name no dimension
    }
  } else {
    for (int d = 1; d <= rank; ++d) sel.push_back(d);
  }
  size_t n_total = 1;
  for (int e : shape) n_total *= static_cast<size_t>(e < 0 ? 0 : e);
  if (n_total != size) {
    if (status != nullptr) *status = kBadShape;
    return;
  }
  float M = 1.0f;
  for (int d : sel) M *= static_cast<float>(shape[static_cast<size_t>(d - 1)]);
  const float scale = sel.empty() ? 1.0f : std::sqrt(1.0f / M);
  // The first transform takes the scale as it reads the values; where no dimension is transformed the
  // scale is applied alone.
  bool scaled = sel.empty();
  for (int d : sel) {
    const int n_dim = shape[static_cast<size_t>(d - 1)];
    size_t n_span = 1;
    for (int e = 1; e <= d; ++e) n_span *= static_cast<size_t>(shape[static_cast<size_t>(e - 1)]);
    if (n_dim <= 1 || n_total == 0) continue;
    transform_flat(data, n_total, n_dim, n_span, inv, status, scaled ? nullptr : &scale);
    scaled = true;
    if (stop_on_status && status != nullptr && *status != 0) return;
  }
  if (!scaled)
    for (size_t i = 0; i < size; ++i) data[i] = Complex_SP(data[i].real() * scale, data[i].imag() * scale);
}

template <typename A>
void drive_function(A& result, const std::vector<int>& shape, const Dims_List& dims, std::optional<bool> inverse) {
  Last_FFT_Status = 0;  // the status describes this call only
  drive(result.data(), static_cast<size_t>(result.size()), shape, dims, inverse, &Last_FFT_Status, true);
}

template <int R>
Complex_Array<R> drive_rank(const Complex_Array<R>& array, const Dims_List& dims, std::optional<bool> inverse) {
  Complex_Array<R> result(array);
  std::vector<int> shape;
  for (int d = 1; d <= R; ++d) shape.push_back(array.extent(d));
  drive_function(result, shape, dims, inverse);
  return result;
}

}  // namespace

void Transform_Along_Dimension(vx::rt::Vec<Complex_SP>& array, int n_total, int n_dim, int n_span, bool inverse,
                               int& status) {
  if (n_dim <= 1) return;
  if (!sizes_describe(static_cast<size_t>(array.size()), n_total, n_dim, n_span)) {
    status = kBadShape;
    return;
  }
  transform_flat(array.data(), static_cast<size_t>(n_total), n_dim, static_cast<size_t>(n_span), inverse, &status);
}

void Transform_Along_Dimension(vx::rt::Vec<Complex_SP>& array, int n_total, int n_dim, int n_span, bool inverse) {
  if (n_dim <= 1) return;
  if (!sizes_describe(static_cast<size_t>(array.size()), n_total, n_dim, n_span)) return;
  transform_flat(array.data(), static_cast<size_t>(n_total), n_dim, static_cast<size_t>(n_span), inverse, nullptr);
}

void Mixed_Radix_FFT_N(vx::rt::Vec<Complex_SP>& array, const vx::rt::Vec<int>& shape, const Dims_List& dims,
                       std::optional<bool> inverse, int& status) {
  status = 0;
  drive(array.data(), static_cast<size_t>(array.size()), std::vector<int>(shape.begin(), shape.end()), dims, inverse,
        &status, true);
}

void Mixed_Radix_FFT_N(vx::rt::Vec<Complex_SP>& array, const vx::rt::Vec<int>& shape, const Dims_List& dims,
                       std::optional<bool> inverse) {
  drive(array.data(), static_cast<size_t>(array.size()), std::vector<int>(shape.begin(), shape.end()), dims, inverse,
        nullptr, false);
}

vx::rt::Vec<Complex_SP> Mixed_Radix_FFT_1D(const vx::rt::Vec<Complex_SP>& array, const Dims_List& dims,
                                           std::optional<bool> inverse) {
  vx::rt::Vec<Complex_SP> result(array);
  drive_function(result, {array.size()}, dims, inverse);
  return result;
}

vx::rt::Mat<Complex_SP> Mixed_Radix_FFT_2D(const vx::rt::Mat<Complex_SP>& array, const Dims_List& dims,
                                           std::optional<bool> inverse) {
  vx::rt::Mat<Complex_SP> result(array);
  drive_function(result, {array.rows(), array.cols()}, dims, inverse);
  return result;
}

vx::rt::Arr3<Complex_SP> Mixed_Radix_FFT_3D(const vx::rt::Arr3<Complex_SP>& array, const Dims_List& dims,
                                            std::optional<bool> inverse) {
  vx::rt::Arr3<Complex_SP> result(array);
  drive_function(result, {array.extent(1), array.extent(2), array.extent(3)}, dims, inverse);
  return result;
}

Complex_Array<4> Mixed_Radix_FFT_4D(const Complex_Array<4>& array, const Dims_List& dims, std::optional<bool> inverse) {
  return drive_rank(array, dims, inverse);
}
Complex_Array<5> Mixed_Radix_FFT_5D(const Complex_Array<5>& array, const Dims_List& dims, std::optional<bool> inverse) {
  return drive_rank(array, dims, inverse);
}
Complex_Array<6> Mixed_Radix_FFT_6D(const Complex_Array<6>& array, const Dims_List& dims, std::optional<bool> inverse) {
  return drive_rank(array, dims, inverse);
}
Complex_Array<7> Mixed_Radix_FFT_7D(const Complex_Array<7>& array, const Dims_List& dims, std::optional<bool> inverse) {
  return drive_rank(array, dims, inverse);
}

}  // namespace ORVL_Fast_Fourier
