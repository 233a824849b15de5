/*
 * Turns uniform draws into deviates of continuous and discrete distributions by rejection,
 * inversion and recurrences over probabilities. uniform_draw is the sole source of randomness, so
 * an installed Uniform_Source feeds every generator here. Where a first flag exists, true runs the
 * set-up and keeps its constants in file-level stores, though the multivariate factor stays with
 * the caller; false reuses them and must follow a successful set-up with the same parameters.
 * Because callers share the stores, switching parameter sets needs first to be true again.
 * Parameters refused through set_error leave the deviate unwritten.
 */
#include "math/ORVL_Random_Deviates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rt/intrinsics.hpp"
#include "rt/listio.hpp"
#include "rt/random.hpp"
#include "rt/units.hpp"

namespace ORVL_Random_Deviates {

namespace {

// The smallest normalised and the largest finite single-precision values, used as cut-offs against
// division by zero, underflow and overflow.
constexpr float tiny_sp = 1.1754944e-38f;
constexpr float huge_sp = 3.4028235e38f;
constexpr float pi_sp = 3.14159265f;

void set_error(const char* msg) {
  Err_RandDev = true;
  Err_RandDev_Mess = msg;
}

// Conversions to int that stay defined when the real is out of range or not a number.
int trunc_to_int(double v) {
  // NaN becomes 0, and out-of-range values are clamped symmetrically to plus or minus 2147483647.
  if (!(v == v)) return 0;
  constexpr double lim = 2147483647.0;
  if (v >= lim) return 2147483647;
  if (v <= -lim) return -2147483647;
  return static_cast<int>(v);
}
int nint_to_int(float v) {
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  double r = std::round(static_cast<double>(v));
  return trunc_to_int(r);
}

// Shared gamma stores: shape above 1 (two values) and shape below 1 (six values).
struct {
  float b = 0.0f, c = 0.0f;
} gl_store;
struct {
  float a = 0.0f, p = 0.0f, c = 0.0f, uf = 0.0f, vr = 0.0f, d = 0.0f;
} gs_store;
// Beta set-up: a is the smaller shape and b the larger, with swapped recording that the caller
// gave the smaller one first.
struct {
  float a = 0.0f, b = 0.0f, g = 0.0f, r = 0.0f, delta = 0.0f, sc = 0.0f, tt = 0.0f;
  bool swapped = false;
} beta_store;
struct {
  float A = 0.0f, c = 0.0f, d = 0.0f, ee = 0.0f;
} gig_store;
// Student's t constants belong to the degrees of freedom in m. The initial 0 is never a valid
// request, so the first accepted call always computes them.
struct {
  int m = 0;
  float s = 0.0f, c = 0.0f, a = 0.0f, f = 0.0f, d = 0.0f;
} t_store;
// The multivariate set-up keeps twice its order, as the factor it wrote belongs to that order.
struct {
  int n2 = 0;
} mvn_store;
// Von Mises intervals: theta holds nk + 1 boundaries and p the nk interval probabilities, so nk
// may not exceed 20.
struct {
  int nk = 0;
  float theta[21] = {};
  float p[20] = {};
} vm_store;
// Search set-up: the mode m, its probability pm, and the odds p/(1-p) used to step to neighbouring
// counts.
struct {
  float pm = 0.0f, odds = 0.0f;
  int m = 0;
} bs_store;
// Constants for pp, the smaller of p and 1-p; psave keeps the caller's p so the result can be
// mirrored back. Which of the two groups below is filled depends on whether np exceeds 30.
struct {
  float pp = 0.0f, q = 0.0f, np = 0.0f, psave = 0.0f;
  // inversion
  float qn = 0.0f, r = 0.0f, g = 0.0f;
  // BTPE
  int m = 0;
  float fm = 0.0f, npq = 0.0f, p1 = 0.0f, xm = 0.0f, xl = 0.0f, xr = 0.0f, c = 0.0f, xll = 0.0f,
        xlr = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f;
} bt_store;

// Stirling correction term of the BTPE final test.
float stirling(float v) {
  float v2 = v * v;
  // Nested form of 1/(12v) - 1/(360v^3) + 1/(1260v^5) - 1/(1680v^7) + 1/(1188v^9), brought over
  // the common denominator 166320.
  return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / v2) / v2) / v2) / v2) / v / 166320.0f;
}

// One uniform draw from the installed source, else from the run time's generator.
float uniform_draw() {
  if (Uniform_Source) return Uniform_Source();
  float u = 0.0f;
  vx::rt::random_number(u);
  return u;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Simple generators

void normal_deviate(float& z) {
  // Ratio of uniforms: v/u is normal when (u, v) falls inside a curved region. The quadratic q
  // approximates that region's edge, so below r1 the point is accepted and above r2 rejected; just
  // the thin band between them needs the logarithm. For u = 0.5 and v = 0, q is about 0.027 and z
  // = 0 is returned at once.
  constexpr float s0 = 0.449871f, t0 = -0.386595f, a0 = 0.19600f, b0 = 0.25472f;
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  float u, v;
  for (;;) {
    u = uniform_draw();
    v = uniform_draw();
    v = 1.7156f * (v - 0.5f);
    float x = u - s0;
    float y = std::fabs(v) - t0;
    float q = x * x + y * (a0 * y - b0 * x);
    if (q < r1) break;
    if (q > r2) continue;
    if (v * v < -4.0f * u * u * std::log(u)) break;
  }
  z = v / u;
}

void cauchy_deviate(float& x) {
  float c1, c2;
  for (;;) {
    c1 = 2.0f * (uniform_draw() - 0.5f);
    c2 = 2.0f * (uniform_draw() - 0.5f);
    // Points are kept inside the unit disc, where the ratio of the coordinates is Cauchy
    // distributed; a vanishing c2 is refused because it is the divisor.
    if (std::fabs(c2) < tiny_sp || c1 * c1 + c2 * c2 >= 1.0f) continue;
    break;
  }
  x = c1 / c2;
}

void exponential_deviate(float& x) {
  float u;
  do {
    // A draw of 0 would make the logarithm infinite, so it is repeated.
    u = uniform_draw();
  } while (!(u > 0.0f));
  x = -std::log(u);
}

void weibull_deviate(float a, float& x) {
  float u;
  do {
    u = uniform_draw();
  } while (!(u > 0.0f));
  // Inverts the Weibull distribution with shape a and unit scale; a = 1 gives the exponential
  // case. With a = 2 and u = 0.0183, -log(u) is 4 and x is 2.
  x = std::pow(-std::log(u), 1.0f / a);
}

// ---------------------------------------------------------------------------------------------
// Gamma family

void gamma_deviate_large(float s, bool first, float& x) {
  // Rejection for shapes above 1, using a long-tailed Student-type envelope centred on the mode s
  // - 1. With first false, s is still range-checked, but the draw depends only on the stored
  // constants.
  init_err_randdev();
  if (s <= 1.0f) {
    set_error("Impermissible Shape Parameter Value");
    return;
  }
  if (first) {
    gl_store.b = s - 1.0f;
    gl_store.c = std::sqrt(3.0f * s - 0.75f);
  }
  const float b = gl_store.b, c = gl_store.c;
  for (;;) {
    float u = uniform_draw();
    float w = u - u * u;
    // w is 0 when u is 0 or 1, and it is the divisor of the next step.
    if (w <= 0.0f) continue;
    float y = (u - 0.5f) * c / std::sqrt(w);
    float xx = b + y;
    if (xx <= 0.0f) continue;
    float u2 = uniform_draw();
    float z = 64.0f * u2 * u2 * w * w * w;
    // The tests run from cheap to costly: z = 0 is accepted because its logarithm would be minus
    // infinity, the second test avoids logarithms, and the last one is exact.
    if (z <= 0.0f || xx - 2.0f * y * y > xx * z || 2.0f * (b * std::log(xx / b) - y) > std::log(z)) {
      x = xx;
      return;
    }
  }
}

void gamma_deviate_small(float s, bool first, float& x) {
  init_err_randdev();
  if (s <= 0.0f || s >= 1.0f) {
    set_error("Shape Parameter Value Outside Permitted Range");
    return;
  }
  if (first) {
    if (s < tiny_sp) {
      set_error("Shape Parameter Value Too Small");
      return;
    }
    float a = 1.0f - s;
    gs_store.a = a;
    // p is the envelope's share for the power-law part below a = 1 - s; the rest is the
    // exponential tail. For s = 0.5, a is 0.5 and p is about 0.622.
    gs_store.p = a / (a + s * std::exp(-a));
    gs_store.c = 1.0f / s;
    // For draws at or below uf the power formula would give a value under tiny_sp, so the loop
    // returns 0 instead.
    gs_store.uf = gs_store.p * std::pow(tiny_sp / a, s);
    gs_store.vr = 1.0f - tiny_sp;
    gs_store.d = a * std::log(a);
  }
  const float a = gs_store.a, p = gs_store.p, c = gs_store.c, uf = gs_store.uf, vr = gs_store.vr,
              d = gs_store.d;
  for (;;) {
    float r = uniform_draw();
    // Refuses a draw of 1, for which the tail formula would take the logarithm of 0.
    if (r >= vr) continue;
    float xx, w;
    if (r > p) {
      xx = a - std::log((1.0f - r) / (1.0f - p));
      w = a * std::log(xx) - d;
    } else if (r > uf) {
      // Inverts the power-law part: with s = 0.5 and r = p/2, x is 0.5 * 0.5^2 = 0.125.
      xx = a * std::pow(r / p, c);
      w = xx;
    } else {
      x = 0.0f;
      return;
    }
    r = uniform_draw();
    // A candidate is accepted with probability exp(-w). As 1 - r <= -log(r), this comparison
    // accepts many without a logarithm; the next one rejects on 1 + w <= exp(w), and the last is
    // exact.
    if (w < 1.0f - r || r <= 0.0f) {
      x = xx;
      return;
    }
    if ((1.0f + w) * r >= 1.0f) continue;
    if (w >= -std::log(r)) continue;
    x = xx;
    return;
  }
}

void gamma_deviate(float s, bool first, float& x) {
  init_err_randdev();
  if (s <= 0.0f) {
    set_error("Shape Parameter Value Must Be Positive");
    return;
  }
  // The two rejection methods exclude shape 1, which is the unit exponential and needs no set-up.
  // They use separate stores, so setting up one leaves the other's constants intact.
  if (s > 1.0f) {
    gamma_deviate_large(s, first, x);
  } else if (s < 1.0f) {
    gamma_deviate_small(s, first, x);
  } else {
    exponential_deviate(x);
  }
}

void chi_square_deviate(int ndf, bool first, float& x) {
  float g = 0.0f;
  // A chi-square variable is twice a gamma variable of shape ndf/2; ndf = 2 therefore becomes
  // twice an exponential deviate.
  gamma_deviate(0.5f * static_cast<float>(ndf), first, g);
  // The gamma routine has already recorded the error, so x is left alone rather than filled from
  // g.
  if (Err_RandDev) return;
  x = 2.0f * g;
}

// ---------------------------------------------------------------------------------------------
// Beta, generalised inverse Gaussian, Student's t

void beta_deviate(float aa, float bb, bool first, float& x) {
  init_err_randdev();
  if (aa <= 0.0f || bb <= 0.0f) {
    set_error("Impermissible Shape Parameter Value(s)");
    return;
  }
  auto& st = beta_store;
  if (first) {
    st.a = std::min(aa, bb);
    st.b = std::max(aa, bb);
    // The loop generates the variable whose first shape is the larger one, and the last line of
    // the method returns 1 - value if the caller's order was the other way round. For shapes 2 and
    // 3, the central point v = 0 gives w = 1.5, value 0.6 and a result of 0.4, the mean 2/5.
    st.swapped = aa < bb;
    st.g = st.b / st.a;
    st.r = st.a + st.b;
    if (st.a > 1.0f) {
      st.delta = 1.0f;
      st.sc = std::sqrt((2.0f * st.a * st.b - st.r) / (st.r - 2.0f));
    } else {
      st.sc = st.a;
      // delta is the r1 at which w = g (r1/(1-r1))^(1/a) would reach the largest float; beyond it
      // the loop uses the limiting value 1 without computing w.
      st.delta = 1.0f / (std::pow(st.b / (huge_sp * st.a), st.a) + 1.0f);
    }
    st.tt = st.b + st.sc;
  }
  float value;
  for (;;) {
    float r1 = uniform_draw();
    float r2 = uniform_draw();
    float z = r2 * r1 * r1;
    if (r1 < tiny_sp || z <= 0.0f) continue;
    if (r1 < st.delta) {
      float v = std::log(r1 / (1.0f - r1)) / st.sc;
      float w = st.g * std::exp(v);
      float y = st.r * std::log((1.0f + st.g) / (1.0f + w)) - 1.3862944f + v * st.tt;
      // Since log(z) <= z - 1, this settles many acceptances without a logarithm. The first test
      // inside rejects by the matching bound log(z) >= 1 - 1/z, leaving the exact test for last.
      if (!(z - 1.0f <= y)) {
        if (z - z * y > 1.0f) continue;
        if (std::log(z) > y) continue;
      }
      value = w / (1.0f + w);
      break;
    }
    if (4.0f * z > std::pow(1.0f / st.g + 1.0f, st.r)) continue;
    value = 1.0f;
    break;
  }
  x = st.swapped ? 1.0f - value : value;
}

// Ratio of uniforms for a density proportional to x^(h-1) exp(-b/2 (x + 1/x)), which requires h >=
// 0 and b > 0.
void inverse_gaussian_deviate(float h, float b, bool first, float& x) {
  init_err_randdev();
  if (h < 0.0f || b <= 0.0f) {
    set_error("Impermissible Distribution Parameter Values");
    return;
  }
  auto& st = gig_store;
  if (first) {
    if (h > 4.6116857e18f * b) {
      set_error("The Ratio H:B Is Too Small");
      return;
    }
    float e = h + 1.0f;
    // ym is the reciprocal of the point where x times the square root of the density peaks; that
    // peak supplies the bound A.
    float ym = (std::sqrt(e * e + b * b) - e) / b;
    if (ym < tiny_sp) {
      set_error("The Value Of B Is Too Small");
      return;
    }
    st.d = (h - 1.0f) / 2.0f;
    // xm is the mode of the density. For h = 1 and b = 2 it is 1.
    float xm = (std::sqrt(b * b + (h - 1.0f) * (h - 1.0f)) + (h - 1.0f)) / b;
    st.ee = -b / 4.0f;
    float rr = xm + 1.0f / xm;
    st.A = std::pow(xm * ym, -h / 2.0f) * std::sqrt(xm / ym) * std::exp(-st.ee * (rr - ym - 1.0f / ym));
    if (st.A < tiny_sp) {
      set_error("The Value Of H Is Too Large");
      return;
    }
    // Shifts the logarithm so that the acceptance bound is 0 at the mode. With h = 1 and b = 2, d
    // is 0, ee is -0.5, rr is 2 and c is 1, giving 0 - 0.5 * 2 + 1 = 0 at xx = 1.
    st.c = -st.d * std::log(xm) - st.ee * rr;
  }
  for (;;) {
    float r1 = uniform_draw();
    if (r1 <= 0.0f) continue;
    float xx = st.A * uniform_draw() / r1;
    if (xx <= 0.0f) continue;
    if (std::log(r1) < st.d * std::log(xx) + st.ee * (xx + 1.0f / xx) + st.c) {
      x = xx;
      return;
    }
  }
}

void student_t_deviate(int m, float& x) {
  init_err_randdev();
  if (m <= 0) {
    set_error("Impermissible Degrees Of Freedom");
    return;
  }
  auto& st = t_store;
  // The degrees of freedom act as the cache key, so no first flag is needed and a changed m
  // triggers the set-up by itself.
  if (m != st.m) {
    st.s = static_cast<float>(m);
    st.c = -0.25f * (st.s + 1.0f);
    st.a = 4.0f / std::pow(1.0f + 1.0f / st.s, st.c);
    st.f = 16.0f / st.a;
    if (m > 1) {
      // d bounds |x| times the square root of the density kernel, which peaks at x^2 = 2s/(s-1).
      // For m = 1 there is no finite peak and the limit 1 is used. With m = 3, c is -1 and d is
      // sqrt(3)/2 = 0.866.
      st.d = std::sqrt(2.0f * st.s / (st.s - 1.0f)) * std::pow((st.s + 1.0f) / (st.s - 1.0f), st.c);
    } else {
      st.d = 1.0f;
    }
    st.m = m;
  }
  for (;;) {
    float r;
    do {
      r = uniform_draw();
    } while (r <= 0.0f);
    float xx = (2.0f * uniform_draw() - 1.0f) * st.d / r;
    float x2 = xx * xx;
    // Quick acceptance that spares the power function; candidates it does not settle go on to the
    // exact test.
    if (x2 <= 5.0f - st.a * r) {
      x = xx;
      return;
    }
    // The quick rejection bounds the acceptance region only from three degrees of freedom on;
    // below that it would cut off part of the density near 0 (m = 1 would not be Cauchy).
    if (m >= 3 && (3.0f + x2) * r > st.f) continue;
    if (r > std::pow(1.0f + x2 / st.s, st.c)) continue;
    x = xx;
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Multivariate normal

void multinormal_deviate(int n, const vx::rt::Vec<float>& mean, const vx::rt::Vec<float>& cov,
                         vx::rt::Vec<float>& factor, bool first, vx::rt::Vec<float>& x, int& ier) {
  // Adds a triangular factor times independent normals to the mean. Size errors go through
  // set_error and leave ier untouched; a negative pivot sets ier to 1 and returns before x is
  // written, so both indicators need checking.
  init_err_randdev();
  if (n < 1) {
    set_error("Size Of Vector Is Non Positive");
    return;
  }
  const long long npack = static_cast<long long>(n) * (n + 1) / 2;
  // The vectors are read from index 1 up to n and n(n+1)/2; shorter ones cannot be used.
  auto too_short = [](const vx::rt::Vec<float>& v, long long len) {
    return v.lbound() != 1 || static_cast<long long>(v.size()) < len;
  };
  if (too_short(mean, n) || (first && too_short(cov, npack)) || (!first && too_short(factor, npack))) {
    set_error("Vectors Too Short For The Given Size");
    return;
  }
  const int np = static_cast<int>(npack);
  // The factor is packed by rows of an upper triangle: for n = 3, (1,1) to (1,3) occupy 1 to 3,
  // (2,2) and (2,3) occupy 4 and 5, and (3,3) is 6.
  auto F = [&](int i, int j) -> float& { return factor((i - 1) * (2 * n - i) / 2 + j); };
  // The covariance is packed by columns of its upper triangle, with (1,1), (1,2), (2,2) at 1, 2,
  // 3; the index is valid only for i <= j.
  auto C = [&](int i, int j) { return cov(i + j * (j - 1) / 2); };
  if (first) {
    if (too_short(factor, npack)) factor.allocate(np, 0.0f);
    mvn_store.n2 = 2 * n;
    if (cov(1) < 0.0f) {
      ier = 1;
      return;
    }
    // Cholesky factorisation, row by row. Packed covariances 4, 2, 5 give F(1,1) = 2, F(1,2) = 1
    // and F(2,2) = sqrt(5 - 1) = 2.
    F(1, 1) = std::sqrt(cov(1));
    for (int j = 2; j <= n; ++j) F(1, j) = C(1, j) / F(1, 1);
    for (int i = 2; i <= n; ++i) {
      float v = C(i, i);
      for (int m = 1; m < i; ++m) v -= F(m, i) * F(m, i);
      if (v < 0.0f) {
        ier = 1;
        return;
      }
      F(i, i) = std::sqrt(v);
      for (int j = i + 1; j <= n; ++j) {
        float w = C(i, j);
        for (int m = 1; m < i; ++m) w -= F(m, i) * F(m, j);
        F(i, j) = w / F(i, i);
      }
    }
  }
  ier = 0;
  if (too_short(x, n)) x.allocate(n, 0.0f);
  for (int i = 1; i <= n; ++i) x(i) = mean(i);
  for (int j = 1; j <= n; ++j) {
    float z = 0.0f;
    normal_deviate(z);
    // One normal draw z contributes to components j to n through row j of the factor; sharing
    // draws is what correlates the components.
    for (int i = j; i <= n; ++i) x(i) += F(j, i) * z;
  }
}

// ---------------------------------------------------------------------------------------------
// Von Mises

void exp_cos_integral(float a, float b, float& result, double k) {
  // Six-point Gauss-Legendre rule for the integral of exp(k cos(x)) from a to b; three nodes
  // suffice in the arrays because they are applied symmetrically about the midpoint.
  constexpr double nodes[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  constexpr double weights[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  double xm = (static_cast<double>(a) + static_cast<double>(b)) / 2.0;
  double half = (static_cast<double>(b) - static_cast<double>(a)) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    sum += weights[i] * (std::exp(k * std::cos(xm + nodes[i] * half)) + std::exp(k * std::cos(xm - nodes[i] * half)));
  }
  result = static_cast<float>(half * sum);
}

void random_von_Mises(float k, bool first, float& x) {
  init_err_randdev();
  auto& st = vm_store;
  if (first) {
    // The interval count is the whole part of 2k + 1, so the limit of 20 confines k to values
    // below 10. NaN fails the k >= 0 comparison.
    st.nk = trunc_to_int(static_cast<double>(k + (k + 1.0f)));
    if (!(k >= 0.0f) || st.nk > 20) {
      set_error("Error in argument k for random_von_Mises");
      return;
    }
    st.theta[0] = 0.0f;
    if (k > 0.5f) {
      // The boundaries make k cos(x) fall by 1 from one to the next, which keeps the rejection
      // exponent y within 0 to 1. For k = 1.2 there are three intervals, split at acos(0.167) and
      // acos(-0.667).
      for (int j = 1; j <= st.nk - 1; ++j) st.theta[j] = std::acos(1.0f - static_cast<float>(j) / k);
      st.theta[st.nk] = pi_sp;
      float sum = 0.0f;
      for (int j = 1; j <= st.nk; ++j) {
        exp_cos_integral(st.theta[j - 1], st.theta[j], st.p[j - 1], static_cast<double>(k));
        sum += st.p[j - 1];
      }
      // Dividing by the total turns the integrals into probabilities that can be subtracted from
      // one uniform draw.
      for (int j = 1; j <= st.nk; ++j) st.p[j - 1] /= sum;
    } else {
      // For small k the exponent k - k cos(x) never exceeds 1, so 0 to pi serves as a single
      // interval.
      st.p[0] = 1.0f;
      st.theta[1] = pi_sp;
    }
  }
  // A store that never passed its set-up has no interval to draw from.
  if (st.nk < 1 || st.nk > 20) return;

  float r = uniform_draw();
  int j = 1;
  float t;
  for (;;) {
    r -= st.p[j - 1];
    if (r < 0.0f) {
      // The fraction left over after choosing the interval is itself uniform and is reused as the
      // first position inside it. With p = 0.6 and a draw of 0.45, t is 0.15/0.6 = 0.25.
      t = -r / st.p[j - 1];
      break;
    }
    if (j == st.nk) {
      // Rounding left the draw above the last cumulative probability: it belongs to the last
      // interval, at the end the reversed mapping gives to the top of the cumulative sum.
      t = 0.0f;
      break;
    }
    ++j;
  }
  const float lo = st.theta[j - 1], hi = st.theta[j];
  for (;;) {
    float xx = lo + t * (hi - lo);
    // Uses the caller's k with the stored intervals, so k must equal the value given at set-up.
    float y = (k + 1.0f - static_cast<float>(j)) - k * std::cos(xx);
    int draws = 0;
    float v;
    // Draws continue while they keep falling. The count is odd with probability exp(-y), so its
    // parity performs the rejection test without calling exp.
    for (;;) {
      v = uniform_draw();
      ++draws;
      if (v > y) break;
      y = v;
    }
    if (draws % 2 == 1) {
      // The last draw is uniform between y and 1, so its relative position also picks the sign.
      // With y = 0.2 and v = 0.3 the position is 0.125, which gives -xx.
      x = ((v - y) / (1.0f - y) - 0.5f < 0.0f) ? -xx : xx;
      return;
    }
    t = uniform_draw();
  }
}

// ---------------------------------------------------------------------------------------------
// Seeding dialogue

void set_random_seeds(std::optional<int> in_unit, std::optional<int> out_unit) {
  const int iu = in_unit.value_or(5);
  const int ou = out_unit.value_or(6);
  const int k = vx::rt::random_seed_size();

  char line[80];
  std::snprintf(line, sizeof line, " Enter %2d integers for random no. seeds: ", k);
  // The prompt always goes to unit 6; out_unit affects only the echo of the seeds.
  vx::rt::write_line(6, line);

  // A read that fails or ends early leaves the generator as it was.
  std::vector<int> seeds(static_cast<size_t>(k), 0);
  if (vx::rt::read_list(iu, seeds).code != 0) return;

  std::string out = " Random no. seeds: ";
  for (int i = 0; i < k; ++i) {
    // Starts a new output line after seven seeds.
    if (i > 0 && i % 7 == 0) {
      vx::rt::write_line(ou, out);
      out.clear();
    }
    std::snprintf(line, sizeof line, "%10d", seeds[static_cast<size_t>(i)]);
    out += line;
  }
  vx::rt::write_line(ou, out);
  // random_seed_put receives exactly two seeds, so a generator of another size must stop the build
  // here.
  static_assert(vx::rt::random_seed_size() == 2);
  vx::rt::random_seed_put(seeds[0], seeds[1]);
}

// ---------------------------------------------------------------------------------------------
// Poisson

void normal_deviate_by_method(int method, float& z) {
  // Method 2 is the Box-Muller transform and method 3 a ratio of uniforms. Any other number leaves
  // z unchanged, so the caller has to initialise it.
  if (method == 2) {
    float u1 = uniform_draw();
    float u2 = uniform_draw();
    z = std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
  } else if (method == 3) {
    float u, v;
    for (;;) {
      u = uniform_draw();
      v = (2.0f * uniform_draw() - 1.0f) * 0.8577639f;
      if (-std::log(u) >= 0.25f * v * v / (u * u)) break;
    }
    z = v / u;
  }
}

void poisson_product_deviate(float mean, int& n) {
  float u = uniform_draw();
  float g = std::exp(-mean);
  int k = 0;
  // Counts how many further uniforms are multiplied in before the product drops below exp(-mean).
  // With mean 1 the limit is 0.368: draws 0.8, 0.5, 0.5 give 0.8, 0.4, 0.2 and so n = 2.
  while (g <= u) {
    u *= uniform_draw();
    ++k;
  }
  n = k;
}

void poisson_approx_deviate(float mean, int method, int mode, int& n) {
  float z = 0.0f;
  normal_deviate_by_method(method, z);
  float x;
  if (mode <= 0) {
    x = mean + z * std::sqrt(mean);
  } else if (mode == 1) {
    // Works on the square-root scale, where Poisson spread is nearly constant at 1/2. For mean 100
    // and z = 1, 10.5^2 - 0.33 = 109.92 rounds to 110.
    float h = std::sqrt(mean) + z / 2.0f;
    x = h * h - 0.33f;
  } else {
    return;
  }
  int k = nint_to_int(x);
  // The normal approximation can reach below zero, which a count cannot.
  n = k < 0 ? 0 : k;
}

void poisson_deviate(float mean, int& n) {
  if (mean < 0.0f) {
    // A negative mean draws nothing: n receives the mean truncated toward zero, so -3.7 gives -3.
    n = trunc_to_int(static_cast<double>(mean));
  } else if (mean < 30.0f) {
    // The work of the product method grows with the mean, so larger means switch to rounded normal
    // approximations.
    poisson_product_deviate(mean, n);
  } else if (mean < 87.0f) {
    poisson_approx_deviate(mean, 2, 1, n);
  } else if (mean < 500.0f) {
    poisson_approx_deviate(mean, 3, 1, n);
  } else {
    poisson_approx_deviate(mean, 2, 0, n);
  }
}

// ---------------------------------------------------------------------------------------------
// Log-gamma and binomial

void log_gamma(double x, double& result) {
  // At 0 and the negative integers the gamma function has poles; the result there is 0 by
  // convention, which is also the true value at 1 and 2.
  if (!(x > 0.0 || std::fabs(x - std::trunc(x)) > 2.2250738585072014e-308)) {
    result = 0.0;
    return;
  }
  // Negative x is evaluated at 1 - x and brought back by the reflection formula at the end.
  double z = x >= 0.0 ? x : 1.0 - x;
  double prod = 1.0;
  // The asymptotic series needs a large argument, so z is raised above 10 and the factors are
  // divided out again as log(prod). For x = 5, prod is 5*6*7*8*9*10 = 151200 and z ends at 11.
  while (z <= 10.0) {
    prod *= z;
    z += 1.0;
  }
  double w = z - 0.5;
  double t = 1.0 / (w * w);
  double L = 0.9189385332046727 - std::log(prod) +
             w * (std::log(w) - 1.0 +
                  t * (-0.04166666666554424 +
                       t * (0.002430554511376954 + t * (-0.0007685928044064347 + t * 0.0005660478426014386))));
  if (x >= 0.0) {
    result = L;
  } else {
    // Where Gamma(x) is negative this is the logarithm of its magnitude.
    result = std::log(3.141592653589793 / std::fabs(std::sin(3.141592653589793 * x))) - L;
  }
}

void binomial_probability(int n, float p, int r, float& prob) {
  double a = 0.0, b = 0.0, c = 0.0;
  // Working with logarithms keeps large factorials from overflowing. For n = 4, p = 0.5, r = 2 the
  // final exponential gives 6/16 = 0.375.
  log_gamma(static_cast<double>(n) + 1.0, a);
  log_gamma(static_cast<double>(r) + 1.0, b);
  log_gamma(static_cast<double>(n - r) + 1.0, c);
  double sum = a - b - c;
  // A factor raised to the power 0 contributes 1, also when its logarithm is infinite (p = 0 or 1).
  if (r != 0) sum += static_cast<double>(static_cast<float>(r) * std::log(p));
  if (n - r != 0) sum += static_cast<double>(static_cast<float>(n - r) * std::log(1.0f - p));
  prob = static_cast<float>(std::exp(sum));
}

void binomial_deviate_by_search(int n, float p, bool first, int& ix) {
  auto& st = bs_store;
  if (first) {
    // The mode never exceeds n, also when (n+1)p rounds up to n+1.
    st.m = std::min(trunc_to_int(static_cast<double>(static_cast<float>(n + 1) * p)), n);
    binomial_probability(n, p, st.m, st.pm);
    st.odds = p / (1.0f - p);
  }
  const int m = st.m;
  // Inversion starts at the mode, the likeliest count, to shorten the search. n must match the
  // set-up, while p is ignored when first is false.
  float u = uniform_draw() - st.pm;
  if (u < 0.0f) {
    ix = m;
    return;
  }
  int rd = m, ru = m;
  float pd = st.pm, pu = st.pm;
  for (;;) {
    // Steps alternately below and above the mode, updating each side's probability by a ratio.
    // With n = 4, p = 0.5 and a draw of 0.8, the mode 2 leaves 0.425, count 1 leaves 0.175, and
    // count 3 turns it negative, so ix is 3.
    --rd;
    if (rd >= 0) {
      pd = pd * static_cast<float>(rd + 1) / (st.odds * static_cast<float>(n - rd));
      u -= pd;
      if (u < 0.0f) {
        ix = rd;
        return;
      }
    }
    ++ru;
    if (ru <= n) {
      pu = pu * st.odds * static_cast<float>(n - ru + 1) / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) {
        ix = ru;
        return;
      }
    }
    if (rd < 0 && ru > n) {
      // Every probability has been subtracted and rounding left a remainder: the mode.
      ix = m;
      return;
    }
  }
}

void binomial_deviate_btpe(int n, float p, bool first, int& ix) {
  auto& st = bt_store;
  if (first) {
    st.psave = p;
    // Sampling uses the smaller of p and 1 - p, so both methods see a success probability of at
    // most one half.
    st.pp = std::min(p, 1.0f - p);
    st.q = 1.0f - st.pp;
    st.np = static_cast<float>(n) * st.pp;
    if (st.np > 30.0f) {
      float ffm = st.np + st.pp;
      st.m = trunc_to_int(static_cast<double>(ffm));
      st.fm = static_cast<float>(st.m);
      st.npq = st.np * st.q;
      // The half-width is a whole number plus 0.5, so xl and xr fall on integers. For n = 100, p =
      // 0.4 the mode is 40, p1 is 7.5, xl is 33 and xr is 48.
      st.p1 = static_cast<float>(trunc_to_int(static_cast<double>(2.195f * std::sqrt(st.npq) - 4.6f * st.q))) + 0.5f;
      st.xm = st.fm + 0.5f;
      st.xl = st.xm - st.p1;
      st.xr = st.xm + st.p1;
      st.c = 0.134f + 20.5f / (15.3f + st.fm);
      float al = (ffm - st.xl) / (ffm - st.xl * st.pp);
      st.xll = al * (1.0f + 0.5f * al);
      al = (st.xr - ffm) / (st.xr * st.q);
      st.xlr = al * (1.0f + 0.5f * al);
      // p1 to p4 are cumulative areas of the triangle, parallelogram, left tail and right tail;
      // one draw scaled by p4 therefore selects the region.
      st.p2 = st.p1 * (1.0f + st.c + st.c);
      st.p3 = st.p2 + st.c / st.xll;
      st.p4 = st.p3 + st.c / st.xlr;
    } else {
      // qn is the probability of 0 successes, and r and g provide the ratio of successive
      // probabilities as g/k - r.
      st.qn = std::pow(st.q, static_cast<float>(n));
      st.r = st.pp / st.q;
      st.g = st.r * static_cast<float>(n + 1);
    }
  }

  int k;
  if (st.np > 30.0f) {
    // Triangle, parallelogram and the two exponential tails over the mode.
    for (;;) {
      float u = uniform_draw() * st.p4;
      float v = uniform_draw();
      if (u <= st.p1) {
        // The triangle lies wholly under the scaled binomial, so points in it are accepted without
        // a further test.
        k = trunc_to_int(static_cast<double>(st.xm - st.p1 * v + u));
        break;
      }
      if (u <= st.p2) {
        float xx = st.xl + (u - st.p1) / st.c;
        // Converts v to a height under the parallelogram; points above 1 lie outside the region,
        // and non-positive ones cannot be used in the logarithm later.
        v = v * st.c + 1.0f - std::fabs(st.xm - xx) / st.p1;
        if (v > 1.0f || v <= 0.0f) continue;
        k = trunc_to_int(static_cast<double>(xx));
      } else if (u <= st.p3) {
        float xx = st.xl + std::log(v) / st.xll;
        if (xx < 0.0f) continue;
        k = trunc_to_int(static_cast<double>(xx));
        // Rescales v by the tail's envelope height so that the common acceptance test below
        // applies to it.
        v = v * (u - st.p2) * st.xll;
      } else {
        k = trunc_to_int(static_cast<double>(st.xr - std::log(v) / st.xlr));
        if (k > n) continue;
        v = v * (u - st.p3) * st.xlr;
      }
      int dk = k > st.m ? k - st.m : st.m - k;
      float fk = static_cast<float>(dk);
      // The product is cheap near the mode, and far out the squeeze bounds are not used, so both
      // cases take the explicit ratio.
      if (dk <= 20 || fk >= st.npq / 2.0f - 1.0f) {
        // Explicit ratio f(k)/f(m) by the recurrence of the binomial probabilities.
        float f = 1.0f;
        float r = st.pp / st.q;
        float g = static_cast<float>(n + 1) * r;
        if (st.m < k) {
          for (int i = st.m + 1; i <= k; ++i) f *= (g / static_cast<float>(i) - r);
        } else if (st.m > k) {
          for (int i = k + 1; i <= st.m; ++i) f /= (g / static_cast<float>(i) - r);
        }
        if (v <= f) break;
        continue;
      }
      // Squeeze on log(f(k)/f(m)), then the test with Stirling's corrections.
      float amaxp = (fk / st.npq) * ((fk * (fk / 3.0f + 0.625f) + 0.1666667f) / st.npq + 0.5f);
      float ynorm = -fk * fk / (2.0f * st.npq);
      float alv = std::log(v);
      // Accepts or rejects outright when log(v) lies outside a band of half-width amaxp around the
      // normal approximation; candidates within the band go on to the longer test.
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      float x1 = static_cast<float>(k + 1);
      float f1 = st.fm + 1.0f;
      float z = static_cast<float>(n + 1) - st.fm;
      float w = static_cast<float>(n - k + 1);
      float bound = st.xm * std::log(f1 / x1) + (static_cast<float>(n - st.m) + 0.5f) * std::log(z / w) +
                    static_cast<float>(k - st.m) * std::log(w * st.pp / (x1 * st.q)) + stirling(f1) +
                    stirling(z) + stirling(x1) + stirling(w);
      if (alv <= bound) break;
    }
  } else {
    // Inversion from 0; a probability that is not a number leaves nothing to invert.
    if (!(st.qn > 0.0f)) {
      ix = 0;
      return;
    }
    for (;;) {
      float u = uniform_draw();
      // Subtracts probabilities from u until it falls inside one. For n = 2, p = 0.5, qn is 0.25,
      // r is 1 and g is 3: a draw of 0.6 leaves 0.35, below the next probability 0.5, so k is 1.
      if (u < st.qn) {
        k = 0;
        break;
      }
      k = 0;
      float f = st.qn;
      bool found = false;
      for (;;) {
        ++k;
        u -= f;
        f *= (st.g / static_cast<float>(k) - st.r);
        if (u < f) {
          found = k <= 110;
          break;
        }
        // Rounding can leave u above the summed probabilities, so the search is abandoned past 110
        // and a fresh uniform is drawn.
        if (k > 110) break;
      }
      if (found) break;
    }
  }
  // Counts were drawn for the smaller probability, so a caller's p above one half needs the
  // complement.
  ix = st.psave > 0.5f ? n - k : k;
}

// ---------------------------------------------------------------------------------------------
// Negative binomial and permutations

void neg_binomial_deviate(float sk, float p, int& ix) {
  init_err_randdev();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    set_error("impermissible distribution parameter values");
    return;
  }
  double y = 0.0;
  // For large p the whole part of sk is handled as a sum of geometric deviates, and just the
  // fraction goes to the inversion below. With sk = 2.5 and p = 0.8, two geometric draws are added
  // and 0.5 remains.
  if (p > 0.7f) {
    const float lp = std::log(p);
    const int units = trunc_to_int(static_cast<double>(sk));
    for (int i = 1; i <= units; ++i) {
      float u;
      do {
        u = uniform_draw();
      } while (!(u > 0.0f));
      y += static_cast<double>(trunc_to_int(static_cast<double>(std::log(u) / lp)));
    }
    sk -= std::trunc(sk);
  }
  // Beyond this limit (1-p)^sk would underflow single precision, leaving the search no usable
  // first probability.
  if (sk > -87.33655f / std::log(1.0f - p)) {
    set_error(" P Is Too Large For This Value Of Sk");
    return;
  }
  float p0 = std::pow(1.0f - p, sk);
  float r = uniform_draw();
  int x = 0;
  // The terms fall off geometrically; once they underflow the remainder is rounding only.
  while (r >= p0 && p0 > 0.0f) {
    ++x;
    r -= p0;
    // Moves from the probability of x - 1 to that of x; sk grows by 1 after each step because the
    // numerator of the ratio does.
    p0 = p0 * p * sk / static_cast<float>(x);
    sk += 1.0f;
  }
  ix = trunc_to_int(y + static_cast<double>(x));
}

void random_permutation(vx::rt::Vec<int>& order, int n) {
  if (n <= 0) return;
  // An array that already starts at 1 and is long enough is kept, and its entries beyond n are not
  // changed.
  if (order.lbound() != 1 || order.size() < n) order.allocate(n, 0);
  for (int i = 1; i <= n; ++i) order(i) = i;
  for (int i = n; i >= 2; --i) {
    // i*U may round up to i for U next to 1; j stays within 1..i.
    int j = 1 + trunc_to_int(static_cast<double>(static_cast<float>(i) * uniform_draw()));
    if (j > i) j = i;
    if (j < 1) j = 1;
    if (j < i) std::swap(order(i), order(j));
  }
}

}  // namespace ORVL_Random_Deviates
