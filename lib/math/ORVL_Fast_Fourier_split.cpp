// Split-radix transform of power-of-two length and the numerical convolution of two profile functions.
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"
#include "math/ORVL_Fast_Fourier_simd.hpp"
#include "rt/text.hpp"

namespace ORVL_Fast_Fourier {

namespace {

constexpr int max_exponent = 20;

int split_exponent(int n) {
  if (n == 2) return 1;
  for (int m = 2; m <= max_exponent; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

bool is_inverse(std::string_view mode) { return vx::rt::trim(mode) == "INV"; }

// Angle tables of one block length t: cos and sin of a = 2*pi*(j-1)/t and of 3a, j = 1 .. t/4 (index j-1).
struct Level {
  const float* c1 = nullptr;
  const float* s1 = nullptr;
  const float* c3 = nullptr;
  const float* s3 = nullptr;
};

// The angle tables of every block length of a transform of length 2^m. They depend on the length
// alone, so they are made on the first transform of that length and kept for later ones (read only
// from then on, so concurrent transforms share them safely).
struct Angle_Tables {
  std::unique_ptr<float[]> values;
  Level levels[max_exponent + 1];
};

void build_tables(Angle_Tables& tab, int m) {
  const int n = 1 << m, q1 = n / 4;
  if (q1 < 1) return;
  // Angles of the longest blocks, a = 2*pi*(j-1)/n: blocks of length n/2^k use every 2^k-th of them,
  // which are their own angles (the steps differ by powers of two), so each is evaluated once. The
  // angles 3a beyond a quarter turn are the quarter-turn images of angles already evaluated.
  tab.values.reset(new float[8 * static_cast<size_t>(q1)]);
  float* top = tab.values.get();
  const float e = 6.2831855f / static_cast<float>(n);
  float* c1 = top;
  float* s1 = top + q1;
  float* c3 = top + 2 * q1;
  float* s3 = top + 3 * q1;
  for (int j = 0; j < q1; ++j) {
    const float a = static_cast<float>(j) * e;
    c1[j] = std::cos(a);
    s1[j] = std::sin(a);
  }
  for (int j = 0; j < q1; ++j) {
    const int k = 3 * j, quarter = k / q1, r = k % q1;  // 3a = quarter * (pi/2) + r*e
    const float c = c1[r], sv = s1[r];
    switch (quarter) {
      case 0: c3[j] = c; s3[j] = sv; break;
      case 1: c3[j] = -sv; s3[j] = c; break;
      default: c3[j] = -c; s3[j] = -sv; break;
    }
  }
  tab.levels[m] = Level{c1, s1, c3, s3};
  // The shorter blocks' tables are copied out contiguously so that each is read as four short streams.
  float* next = top + 4 * q1;
  for (int lt = m - 1; lt >= 2; --lt) {
    const int q = (1 << lt) / 4, step = q1 / q;
    for (int j = 0; j < q; ++j) {
      next[j] = top[j * step];
      next[q + j] = top[q1 + j * step];
      next[2 * q + j] = top[2 * q1 + j * step];
      next[3 * q + j] = top[3 * q1 + j * step];
    }
    tab.levels[lt] = Level{next, next + q, next + 2 * q, next + 3 * q};
    next += 4 * q;
  }
}

const Level* angle_levels(int m) {
  static std::once_flag made[max_exponent + 1];
  static Angle_Tables tables[max_exponent + 1];
  std::call_once(made[m], [m] { build_tables(tables[m], m); });
  return tables[m].levels;
}

// The L-shaped butterflies of a block of length t >= 4 whose first element is x[0], y[0], for all
// groups j at once.
[[gnu::always_inline]] inline void l_butterflies(float* x, float* y, int t, const Level& lv) {
  const int n4 = t / 4;
  float* x0 = x;
  float* y0 = y;
  float* x1 = x0 + n4;
  float* y1 = y0 + n4;
  float* x2 = x1 + n4;
  float* y2 = y1 + n4;
  float* x3 = x2 + n4;
  float* y3 = y2 + n4;
  const float* c1 = lv.c1;
  const float* s1 = lv.s1;
  const float* c3 = lv.c3;
  const float* s3 = lv.s3;
#pragma GCC ivdep
  for (int j = 0; j < n4; ++j) {
    float r1 = x0[j] - x2[j];
    x0[j] = x0[j] + x2[j];
    float r2 = x1[j] - x3[j];
    x1[j] = x1[j] + x3[j];
    float t1 = y0[j] - y2[j];
    y0[j] = y0[j] + y2[j];
    float t2 = y1[j] - y3[j];
    y1[j] = y1[j] + y3[j];
    float t3 = r1 - t2;
    r1 = r1 + t2;
    t2 = r2 - t1;
    r2 = r2 + t1;
    const float cc1 = c1[j], ss1 = s1[j], cc3 = c3[j], ss3 = s3[j];
    x2[j] = r1 * cc1 - t2 * ss1;
    y2[j] = -t2 * cc1 - r1 * ss1;
    x3[j] = t3 * cc3 + r2 * ss3;
    y3[j] = r2 * cc3 - t3 * ss3;
  }
}

[[gnu::always_inline]] inline void pair_butterfly(float* x, float* y) {
  float r = x[0];
  x[0] = r + x[1];
  x[1] = r - x[1];
  r = y[0];
  y[0] = r + y[1];
  y[1] = r - y[1];
}

// The whole transform of a short block of length 2^LT: its L-butterflies, then its half and its two
// quarters, unrolled at compile time so that the short loops cost no loop control.
template <int LT>
[[gnu::always_inline]] inline void short_block(float* x, float* y, const Level* levels) {
  if constexpr (LT == 1) {
    pair_butterfly(x, y);
  } else if constexpr (LT >= 2) {
    constexpr int t = 1 << LT;
    l_butterflies(x, y, t, levels[LT]);
    short_block<LT - 1>(x, y, levels);
    short_block<LT - 2>(x + t / 2, y + t / 2, levels);
    short_block<LT - 2>(x + 3 * t / 4, y + 3 * t / 4, levels);
  }
}

// The forward transform on separate real and imaginary parts x, y (indices from 0), before the
// reordering; the inverse is made of it by negating the imaginary parts before and after.
// Each block of length t: its L-butterflies, then its half and its two quarters. These are the
// butterflies of the stage-by-stage sweep, each on the same values, taken depth first so that small
// blocks are finished while they are in cache.
VX_FFT_SIMD void split_radix(float* x, float* y, int m, const Level* levels) {
  struct Block {
    int b, lt;
  };
  Block stack[64];  // each level leaves at most two quarters waiting: depth below 2*20 + 3
  int top_of_stack = 0;
  stack[top_of_stack++] = Block{0, m};
  while (top_of_stack > 0) {
    const Block blk = stack[--top_of_stack];
    float* xb = x + blk.b;
    float* yb = y + blk.b;
    switch (blk.lt) {  // blocks up to 64 long are done whole, unrolled
      case 0: continue;
      case 1: short_block<1>(xb, yb, levels); continue;
      case 2: short_block<2>(xb, yb, levels); continue;
      case 3: short_block<3>(xb, yb, levels); continue;
      case 4: short_block<4>(xb, yb, levels); continue;
      case 5: short_block<5>(xb, yb, levels); continue;
      case 6: short_block<6>(xb, yb, levels); continue;
      default: break;
    }
    const int t = 1 << blk.lt;
    l_butterflies(xb, yb, t, levels[blk.lt]);
    stack[top_of_stack++] = Block{blk.b + 3 * t / 4, blk.lt - 2};
    stack[top_of_stack++] = Block{blk.b + t / 2, blk.lt - 2};
    stack[top_of_stack++] = Block{blk.b, blk.lt - 1};
  }
}

// Bit-reversal counter of the reordering: j for each i = 1 .. n (element i is exchanged with j when i < j).
void reversal_partners(int n, int* partner) {
  int j = 1;
  for (int i = 1; i <= n; ++i) {
    partner[i] = j;
    int k = n / 2;
    while (k >= 1 && k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
}

// Real and imaginary parts of n values stride apart, the imaginary parts negated for the inverse.
// Contiguous values (the usual case) get loops of fixed step, which the compiler vectorises.
template <bool Inv>
[[gnu::always_inline]] inline void split_parts_t(const float* p, int n, std::ptrdiff_t s, float* x, float* y) {
  for (int i = 0; i < n; ++i) {
    x[i] = p[i * s];
    y[i] = Inv ? -p[i * s + 1] : p[i * s + 1];
  }
}

VX_FFT_SIMD void split_parts(const Complex_SP* first, int n, std::ptrdiff_t stride, bool inv, float* x, float* y) {
  const float* p = reinterpret_cast<const float*>(first);
  if (stride == 1) {
    if (inv)
      split_parts_t<true>(p, n, 2, x, y);
    else
      split_parts_t<false>(p, n, 2, x, y);
  } else {
    if (inv)
      split_parts_t<true>(p, n, 2 * stride, x, y);
    else
      split_parts_t<false>(p, n, 2 * stride, x, y);
  }
}

// Transform of n values stride apart; false when the length is refused.
bool split_radix_strided(Complex_SP* first, int n, std::ptrdiff_t stride, bool inv) {
  const int m = split_exponent(n);
  if (m == 0) return false;
  const Level* levels = angle_levels(m);
  const size_t N = static_cast<size_t>(n);
  // The imaginary parts start a few cache lines after the end of the real parts: with long lengths
  // (multiples of the page size) the butterflies' eight streams would otherwise all fall into one
  // cache set.
  const size_t gap = 48;
  std::unique_ptr<float[]> work(new float[2 * N + gap]);
  float* x = work.get();
  float* y = x + N + gap;
  split_parts(first, n, stride, inv, x, y);
  split_radix(x, y, m, levels);
  // The exchanges of the bit reversal pair every element with its partner (the element at the reversed
  // position), so the reordered values are read straight from the partners while writing back, in
  // tiles of 16 x 16 so that every cache line read is used whole; the inverse's scaling is done on the way.
  // n is a power of two, so multiplying by 1/n (exact) gives the quotient bit for bit.
  const float fn = 1.0f / static_cast<float>(n);
  auto put = [&](int i, int j) {  // 0-based: element i receives the value at j
    const float re = x[j], im = y[j];
    first[static_cast<std::ptrdiff_t>(i) * stride] = inv ? Complex_SP(re * fn, -im * fn) : Complex_SP(re, im);
  };
  if (m < 8) {
    std::unique_ptr<int[]> partner(new int[N + 1]);
    reversal_partners(n, partner.get());
    for (int i = 1; i <= n; ++i) put(i - 1, partner[i] - 1);
  } else {
    const int q = 4, T = 1 << q, mid = m - 2 * q;
    auto rev = [](int v, int bits) {
      int r = 0;
      for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
      return r;
    };
    int rq[16];
    for (int v = 0; v < T; ++v) rq[v] = rev(v, q);
    // Rows of a tile lie 2^(m-4) apart and would share cache sets: each tile is read row by row into a
    // small buffer, already in its output order, and written out row by row from it.
    Complex_SP tile[16][16];
    for (int bm = 0; bm < (1 << mid); ++bm) {
      const int rb = rev(bm, mid);
      for (int r = 0; r < T; ++r) {
        const float* xr = x + (r << (m - q)) + (rb << q);
        const float* xi = y + (r << (m - q)) + (rb << q);
        const int c = rq[r];
        if (inv) {
          for (int k = 0; k < T; ++k) tile[rq[k]][c] = Complex_SP(xr[k] * fn, -xi[k] * fn);
        } else {
          for (int k = 0; k < T; ++k) tile[rq[k]][c] = Complex_SP(xr[k], xi[k]);
        }
      }
      for (int a = 0; a < T; ++a) {
        Complex_SP* out = first + static_cast<std::ptrdiff_t>((a << (m - q)) + (bm << q)) * stride;
        if (stride == 1) {
          for (int c = 0; c < T; ++c) out[c] = tile[a][c];
        } else {
          for (int c = 0; c < T; ++c) out[static_cast<std::ptrdiff_t>(c) * stride] = tile[a][c];
        }
      }
    }
  }
  return true;
}

// Samples f (rotated by half the grid) and g at x_j = x0 + (j-1)*h, and returns the real parts of
// the inverse transform of the product of their transforms.
std::vector<float> convolved_products(const Profile_Function& f, const vx::rt::Vec<float>& f_params,
                                      const Profile_Function& g, const vx::rt::Vec<float>& g_params, int n, float x0,
                                      float h) {
  std::vector<Complex_SP> F(static_cast<size_t>(n)), G(static_cast<size_t>(n));
  const int half = n / 2;
  for (int j = 1; j <= n; ++j) {
    const float xj = x0 + static_cast<float>(j - 1) * h;
    G[static_cast<size_t>(j - 1)] = Complex_SP(g(xj, g_params), 0.0f);
    const float fv = f(xj, f_params);
    const int pos = (j <= half) ? half + j : j - half;
    F[static_cast<size_t>(pos - 1)] = Complex_SP(fv, 0.0f);
  }
  split_radix_strided(F.data(), n, 1, false);
  split_radix_strided(G.data(), n, 1, false);
  for (size_t i = 0; i < F.size(); ++i) {
    const float ar = F[i].real(), ai = F[i].imag(), br = G[i].real(), bi = G[i].imag();
    F[i] = Complex_SP(ar * br - ai * bi, ar * bi + ai * br);
  }
  split_radix_strided(F.data(), n, 1, true);
  std::vector<float> p(static_cast<size_t>(n));
  for (size_t i = 0; i < p.size(); ++i) p[i] = F[i].real();
  return p;
}

// c(1) = p(1), c(j) = (p(j-1) + p(j))/2, normalised to unit area for the step h.
std::vector<float> unit_area_profile(const std::vector<float>& p, float h) {
  std::vector<float> c(p.size());
  if (p.empty()) return c;
  c[0] = p[0];
  for (size_t j = 1; j < p.size(); ++j) c[j] = (p[j - 1] + p[j]) / 2.0f;
  float sum = 0.0f;
  for (float v : c) sum += v;
  const float area = h * sum;
  for (float& v : c) v = v / area;
  return c;
}

}  // namespace

void Split_Radix_FFT(Complex_SP* first, int n, std::ptrdiff_t stride, std::string_view mode, int& error) {
  error = (first != nullptr && split_radix_strided(first, n, stride, is_inverse(mode))) ? 0 : 1;
}

void Split_Radix_FFT(vx::rt::Vec<Complex_SP>& array, std::string_view mode, int& error) {
  error = split_radix_strided(array.data(), array.size(), 1, is_inverse(mode)) ? 0 : 1;
}

void Split_Radix_FFT(vx::rt::Vec<Complex_SP>& array, std::string_view mode) {
  split_radix_strided(array.data(), array.size(), 1, is_inverse(mode));
}

vx::rt::Vec<Complex_SP> Split_Radix_FFT_Copy(const vx::rt::Vec<Complex_SP>& array, std::string_view mode) {
  vx::rt::Vec<Complex_SP> result(array);
  split_radix_strided(result.data(), result.size(), 1, is_inverse(mode));
  return result;
}

vx::rt::Vec<float> Convolve_On_Grid(const Profile_Function& f, const vx::rt::Vec<float>& f_params, const Profile_Function& g,
                                    const vx::rt::Vec<float>& g_params, const Sample_Grid& grid) {
  const int n = grid.n_points;
  vx::rt::Vec<float> result(n < 0 ? 0 : n, 0.0f);
  // Only lengths the transform takes can be convolved; any other gives zeros.
  if (split_exponent(n) == 0) return result;
  const float h = (grid.x_last - grid.x_first) / static_cast<float>(n - 1);
  const std::vector<float> c = unit_area_profile(convolved_products(f, f_params, g, g_params, n, grid.x_first, h), h);
  for (int j = 1; j <= n; ++j) result(j) = c[static_cast<size_t>(j - 1)];
  return result;
}

vx::rt::Vec<float> Convolve_Peak_Shapes(const Profile_Function& f, const vx::rt::Vec<float>& f_params,
                                        const Profile_Function& g, const vx::rt::Vec<float>& g_params, float width_factor,
                                        int n_points) {
  if (n_points < 1) return vx::rt::Vec<float>();
  vx::rt::Vec<float> result(n_points, 0.0f);
  // The half-width comes from the first parameter of f; without one there is no range to sample.
  if (f_params.size() < 1) return result;
  int e = 2;
  while (e < n_points && e < (1 << 20)) e *= 2;
  const float w = f_params(f_params.lbound()) * width_factor;
  const float H = 2.0f * w / static_cast<float>(e - 1);
  const std::vector<float> M = unit_area_profile(convolved_products(f, f_params, g, g_params, e, -w, H), H);
  if (n_points == e) {
    for (int i = 1; i <= n_points; ++i) result(i) = M[static_cast<size_t>(i - 1)];
    return result;
  }
  result(n_points) = M[static_cast<size_t>(e - 1)];
  auto X = [&](int l) { return -w + static_cast<float>(l - 1) * H; };
  int k = 1;
  for (int i = 1; i <= n_points - 1; ++i) {
    const float xp = -w + static_cast<float>(i - 1) * 2.0f * w / static_cast<float>(n_points - 1);
    while (k < e - 1 && X(k + 1) < xp) ++k;
    const float mk = M[static_cast<size_t>(k - 1)], mk1 = M[static_cast<size_t>(k)];
    result(i) = mk + (xp - X(k)) * (mk1 - mk) / H;
  }
  return result;
}

}  // namespace ORVL_Fast_Fourier
