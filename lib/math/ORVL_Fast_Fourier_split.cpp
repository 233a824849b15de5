// Split-radix transform of power-of-two length and the numerical convolution of two profile functions.
#include <cmath>
#include <memory>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"

// The butterfly loops are compiled for the wider vector units as well and chosen at run time; without
// contraction the results are the same bit for bit on either.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_FFT_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_FFT_SIMD
#endif
#include "rt/text.hpp"

namespace ORVL_Fast_Fourier {

namespace {

int split_exponent(int n) {
  if (n == 2) return 1;
  for (int m = 2; m <= 20; ++m)
    if (n == (1 << m)) return m;
  return 0;
}

bool is_inverse(std::string_view mode) { return vx::rt::trim(mode) == "INV"; }

// The transform on separate real and imaginary parts x, y (indices from 1; element 0 unused).
VX_FFT_SIMD void split_radix(float* x, float* y, int n, int m, bool inv, float* tab) {
  if (inv)
    for (int i = 1; i <= n; ++i) y[i] = -y[i];
  // Angles of the first stage, a = 2*pi*(j-1)/n: every later stage uses every 2nd, 4th, ... of them,
  // which are exactly its own angles (the steps differ by powers of two), so each is evaluated once.
  const int q1 = n / 4;
  float* tc1 = tab;
  float* ts1 = tc1 + q1 + 1;
  float* tc3 = ts1 + q1 + 1;
  float* ts3 = tc3 + q1 + 1;
  {
    const float e = 6.2831855f / static_cast<float>(n);
    for (int j = 1; j <= q1; ++j) {
      const float a = static_cast<float>(j - 1) * e;
      const float a3 = 3.0f * a;
      tc1[j] = std::cos(a);
      ts1[j] = std::sin(a);
      tc3[j] = std::cos(a3);
      ts3[j] = std::sin(a3);
    }
  }
  float* c1 = ts3 + q1 + 1;
  float* s1 = c1 + q1 + 1;
  float* c3 = s1 + q1 + 1;
  float* s3 = c3 + q1 + 1;
  int n2 = 2 * n;
  for (int k = 1; k <= m - 1; ++k) {
    n2 /= 2;
    const int n4 = n2 / 4;
    const int step = n / n2;
    for (int j = 1; j <= n4; ++j) {
      const int src = (j - 1) * step + 1;
      c1[j] = tc1[src];
      s1[j] = ts1[src];
      c3[j] = tc3[src];
      s3[j] = ts3[src];
    }
    // The L-shaped butterflies start at base + j for every group j; running j innermost keeps memory contiguous.
    int is = 0, id = 2 * n2;
    while (is + 1 < n) {
      for (int b = is; b + 1 <= n - 1; b += id) {
        float* x0 = x + b;
        float* y0 = y + b;
        float* x1 = x0 + n4;
        float* y1 = y0 + n4;
        float* x2 = x1 + n4;
        float* y2 = y1 + n4;
        float* x3 = x2 + n4;
        float* y3 = y2 + n4;
#pragma GCC ivdep
        for (int j = 1; j <= n4; ++j) {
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
          const float cc1 = c1[j], ss1 = s1[j];
          const float cc3 = c3[j], ss3 = s3[j];
          x2[j] = r1 * cc1 - t2 * ss1;
          y2[j] = -t2 * cc1 - r1 * ss1;
          x3[j] = t3 * cc3 + r2 * ss3;
          y3[j] = r2 * cc3 - t3 * ss3;
        }
      }
      is = 2 * id - n2;
      id = 4 * id;
    }
  }
  // Length-2 butterflies.
  {
    int is = 1, id = 4;
    while (is < n) {
      for (int i0 = is; i0 < n; i0 += id) {
        const int i1 = i0 + 1;
        float r = x[i0];
        x[i0] = r + x[i1];
        x[i1] = r - x[i1];
        r = y[i0];
        y[i0] = r + y[i1];
        y[i1] = r - y[i1];
      }
      is = 2 * id - 1;
      id = 4 * id;
    }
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

// Transform of n values stride apart; false when the length is refused.
bool split_radix_strided(Complex_SP* first, int n, std::ptrdiff_t stride, bool inv) {
  const int m = split_exponent(n);
  if (m == 0) return false;
  // One block for all work: real and imaginary parts, the angle tables and the reordering.
  const size_t N1 = static_cast<size_t>(n) + 1, Q1 = static_cast<size_t>(n / 4) + 1;
  std::unique_ptr<float[]> work(new float[2 * N1 + 8 * Q1]);
  std::unique_ptr<int[]> partner(new int[N1]);
  float* x = work.get();
  float* y = x + N1;
  for (int i = 1; i <= n; ++i) {
    const Complex_SP v = first[static_cast<std::ptrdiff_t>(i - 1) * stride];
    x[static_cast<size_t>(i)] = v.real();
    y[static_cast<size_t>(i)] = v.imag();
  }
  split_radix(x, y, n, m, inv, y + N1);
  // The exchanges of the bit reversal pair every element with its partner, so the reordered values
  // are read straight from the partners while writing back; the inverse's scaling is done on the way.
  reversal_partners(n, partner.get());
  if (inv) {
    const float fn = static_cast<float>(n);
    for (int i = 1; i <= n; ++i) {
      const int j = partner[i];
      first[static_cast<std::ptrdiff_t>(i - 1) * stride] = Complex_SP(x[j] / fn, -y[j] / fn);
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      const int j = partner[i];
      first[static_cast<std::ptrdiff_t>(i - 1) * stride] = Complex_SP(x[j], y[j]);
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
