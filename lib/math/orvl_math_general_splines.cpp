// Cubic splines, derivatives of tabulated curves, neighbour smoothing and points on a 2-D segment.
#include "math/orvl_math_general_splines.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvl_math_general {

using vx::rt::Mat;
using vx::rt::Vec;

namespace {

// The comparison is strict: an end slope of exactly this value still counts as a slope.
constexpr float natural_end = 1.0e30f;

// Only the upper bound is tested here; a count below 1 is turned away by prepare_out.
bool table_fits(const Vec<float>& x, const Vec<float>& y, int n) { return n <= x.size() && n <= y.size(); }

// The tridiagonal sweep shared by both second-derivative routines; clamp1/clampn say whether that end has a slope.
void spline_sweep(const Vec<float>& x, const Vec<float>& y, int n, bool clamp1, float u1, bool clampn, float un,
                  Vec<float>& y2) {
  std::vector<float> u(static_cast<size_t>(n + 1), 0.0f);
  y2(1) = clamp1 ? -0.5f : 0.0f;
  u[1] = u1;
  for (int i = 2; i <= n - 1; ++i) {
    // The abscissas must be distinct, since their differences are divisors here and below. During
    // this forward pass y2 holds elimination factors, not yet derivatives.
    float sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    float p = sig * y2(i - 1) + 2.0f;
    y2(i) = (sig - 1.0f) / p;
    u[static_cast<size_t>(i)] =
        (6.0f * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) / (x(i + 1) - x(i - 1)) -
         sig * u[static_cast<size_t>(i - 1)]) /
        p;
  }
  float qn = clampn ? 0.5f : 0.0f;
  y2(n) = (un - qn * u[static_cast<size_t>(n - 1)]) / (qn * y2(n - 1) + 1.0f);
  // Runs downwards because y2(k + 1) must already be final. For x = 1, 2, 3 and y = 0, 1, 0 with
  // natural ends, the forward pass leaves y2(2) = -0.25 and u[2] = -3, so the result is 0, -3, 0.
  for (int k = n - 1; k >= 1; --k) y2(k) = y2(k) * y2(k + 1) + u[static_cast<size_t>(k)];
}

// Output arrays shorter than the table grow to n; false when there is no point at all.
bool prepare_out(Vec<float>& out, int n) {
  if (n < 1) return false;
  if (out.size() < n) out.resize(n, 0.0f);
  return true;
}

// Needs n >= 2 and ascending xa, otherwise h is zero or the search picks a wrong interval. An x
// outside the table ends in the first or last interval, whose cubic is extrapolated.
float splint_core(const Vec<float>& xa, const Vec<float>& ya, const Vec<float>& y2a, int n, float x) {
  int klo = 1, khi = n;
  while (khi - klo > 1) {
    int k = (khi + klo) / 2;
    if (xa(k) > x)
      khi = k;
    else
      klo = k;
  }
  float h = xa(khi) - xa(klo);
  float a = (xa(khi) - x) / h;
  float b = (x - xa(klo)) / h;
  // The cubic terms vanish at a = 1 or b = 1, so the knots are reproduced. With the table 0, 1, 0
  // at 1, 2, 3 and y2 = 0, -3, 0, x = 1.5 gives 0.5 + 0.375 * 3 / 6 = 0.6875.
  return a * ya(klo) + b * ya(khi) + ((a * a * a - a) * y2a(klo) + (b * b * b - b) * y2a(khi)) * (h * h) / 6.0f;
}

}  // namespace

// y2 must be a separate vector, as it is written while x and y are still being read. A refused
// table leaves it as it was, without setting the error state.
void spline(const Vec<float>& x, const Vec<float>& y, int n, float yp1, float ypn, Vec<float>& y2) {
  if (!table_fits(x, y, n) || !prepare_out(y2, n)) return;
  if (n < 2) {
    y2(1) = 0.0f;
    return;
  }
  bool c1 = !(yp1 > natural_end), cn = !(ypn > natural_end);
  float h1 = x(2) - x(1), hn = x(n) - x(n - 1);
  float u1 = c1 ? (3.0f / h1) * ((y(2) - y(1)) / h1 - yp1) : 0.0f;
  float un = cn ? (3.0f / hn) * (ypn - (y(n) - y(n - 1)) / hn) : 0.0f;
  spline_sweep(x, y, n, c1, u1, cn, un, y2);
}

void second_derivative(const Vec<float>& x, const Vec<float>& y, int n, Vec<float>& y2) {
  if (!table_fits(x, y, n) || !prepare_out(y2, n)) return;
  if (n < 2) {
    y2(1) = 0.0f;
    return;
  }
  // An end slope equal to that of its own interval makes the difference in u1 and un zero, so both
  // are passed as 0.
  spline_sweep(x, y, n, true, 0.0f, true, 0.0f, y2);
}

// Unlike the routines that fill a vector, a refusal here overwrites the output, with 0.
void splint(const Vec<float>& xa, const Vec<float>& ya, const Vec<float>& y2a, int n, float x, float& y) {
  if (n > xa.size() || n > ya.size() || n > y2a.size() || n < 1) {
    y = 0.0f;
    return;
  }
  // A single point defines only a constant.
  if (n == 1) {
    y = ya(1);
    return;
  }
  y = splint_core(xa, ya, y2a, n, x);
}

// Takes the difference of the spline across one interval width centred on each point, so y2 must
// come from spline or second_derivative for the same table. At both ends one of the two samples
// lies outside the table and is extrapolated.
void first_derivative(const Vec<float>& x, const Vec<float>& y, int n, const Vec<float>& y2, Vec<float>& d1y) {
  if (!table_fits(x, y, n) || n > y2.size() || !prepare_out(d1y, n)) return;
  if (n < 2) {
    d1y(1) = 0.0f;
    return;
  }
  float h = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // The last point has no interval after it and reuses the width of the one before.
    if (i < n) h = x(i + 1) - x(i);
    float lo = splint_core(x, y, y2, n, x(i) - h / 2.0f);
    float hi = splint_core(x, y, y2, n, x(i) + h / 2.0f);
    d1y(i) = (hi - lo) / h;
  }
}

namespace {

void smooth_pass(const std::vector<float>& y, std::vector<float>& nw, int n) {
  // y and nw are 1-based scratch (element 0 unused).
  nw[1] = (10.0f * y[2] + 5.0f * y[3] + y[4]) * 0.0625f;
  // Neighbours at distance 1, 2 and 3 weigh 10, 5 and 1, and the point itself does not count. Near
  // an end the divisor is the sum of the weights that remain, here 10 + 10 + 5 + 1 = 26, so a
  // constant curve stays constant.
  nw[2] = (10.0f * (y[1] + y[3]) + 5.0f * y[4] + y[5]) / 26.0f;
  nw[3] = (10.0f * (y[2] + y[4]) + 5.0f * (y[1] + y[5]) + y[6]) / 31.0f;
  for (int k = 4; k <= n - 3; ++k)
    nw[k] = (10.0f * (y[k - 1] + y[k + 1]) + 5.0f * (y[k - 2] + y[k + 2]) + y[k - 3] + y[k + 3]) * 0.03125f;
  nw[n - 2] = (10.0f * (y[n - 1] + y[n - 3]) + 5.0f * (y[n] + y[n - 4]) + y[n - 5]) / 31.0f;
  nw[n - 1] = (10.0f * (y[n] + y[n - 2]) + 5.0f * y[n - 3] + y[n - 4]) / 26.0f;
  nw[n] = (10.0f * y[n - 1] + 5.0f * y[n - 2] + y[n - 3]) * 0.0625f;
}

// niter passes over y(1..n), each on the previous pass's result; false when nothing is to be done.
bool smooth(const Vec<float>& y, int n, int niter, std::vector<float>& cur) {
  // The end formulas reach six points in from either end: shorter vectors are left alone.
  if (niter <= 0 || n < 6 || n > y.size()) return false;
  cur.assign(static_cast<size_t>(n + 1), 0.0f);
  for (int i = 1; i <= n; ++i) cur[static_cast<size_t>(i)] = y(i);
  std::vector<float> nw(cur.size(), 0.0f);
  for (int it = 1; it <= niter; ++it) {
    smooth_pass(cur, nw, n);
    // After the swap cur holds the newest pass; the old values left in nw are all overwritten by
    // the next one.
    cur.swap(nw);
  }
  return true;
}

}  // namespace

void smoothingvec(Vec<float>& y, int n, int niter) {
  std::vector<float> cur;
  if (!smooth(y, n, niter, cur)) return;
  for (int i = 1; i <= n; ++i) y(i) = cur[static_cast<size_t>(i)];
}

// When smooth declines (no passes, fewer than 6 points or n beyond y), ys is left untouched and
// does not receive a copy of y.
void smoothingvec(const Vec<float>& y, int n, int niter, Vec<float>& ys) {
  std::vector<float> cur;
  if (!smooth(y, n, niter, cur)) return;
  if (ys.size() < n) ys.resize(n, 0.0f);
  for (int i = 1; i <= n; ++i) ys(i) = cur[static_cast<size_t>(i)];
}

void points_in_line2d(const vx::rt::FVec<float, 2>& xa, const vx::rt::FVec<float, 2>& xb, int n, Mat<float>& xp) {
  if (xp.rows() < 2 || xp.cols() < n) xp.allocate(2, std::max(n, 0));
  // Columns not written later stay zero: those beyond n, and all of them when n < 2 or the ends
  // are within 1.0e-4 of each other.
  xp.fill(0.0f);
  float dx = xb(1) - xa(1), dy = xb(2) - xa(2);
  float len2 = dx * dx + dy * dy;
  if (n < 2 || std::sqrt(len2) <= 1.0e-4f) return;
  xp(1, 1) = xa(1);
  xp(2, 1) = xa(2);
  if (n > 2) {
    float steps = static_cast<float>(n - 1);
    if (std::fabs(dy) <= 1.0e-4f) {
      float step = std::fabs(dx) / steps;
      for (int k = 2; k <= n - 1; ++k) {
        xp(1, k) = xb(1) > xa(1) ? xp(1, k - 1) + step : xp(1, k - 1) - step;
        xp(2, k) = xa(2);
      }
    } else if (std::fabs(dx) <= 1.0e-4f) {
      float step = std::fabs(dy) / steps;
      for (int k = 2; k <= n - 1; ++k) {
        xp(1, k) = xa(1);
        xp(2, k) = xb(2) > xa(2) ? xp(2, k - 1) + step : xp(2, k - 1) - step;
      }
    } else {
      // Each point is where the line y = g x + c meets the circle about xa of radius t times the
      // length. From (0, 0) to (3, 4) with n = 3, t = 0.5 gives qc = -6.25 and root = 1.5, hence
      // the midpoint (1.5, 2).
      float g = dy / dx;
      float c = xa(2) - g * xa(1);
      float qa = 1.0f + g * g;
      float qb = 2.0f * ((c - xa(2)) * g - xa(1));
      for (int k = 2; k <= n - 1; ++k) {
        float t = static_cast<float>(k - 1) / steps;
        float qc = xa(1) * xa(1) + (c - xa(2)) * (c - xa(2)) - t * t * len2;
        // Rounding can push the discriminant of a nearly degenerate segment just below zero.
        float disc = std::max(0.0f, qb * qb - 4.0f * qa * qc);
        float root = (-qb + std::sqrt(disc)) / (2.0f * qa);
        // The two roots lie on either side of xa(1). When xb(1) is the smaller end this range is
        // empty, so the lower root is taken.
        if (!(xa(1) <= root && root <= xb(1))) root = (-qb - std::sqrt(disc)) / (2.0f * qa);
        xp(1, k) = root;
        xp(2, k) = g * root + c;
      }
    }
  }
  // The end is copied from xb, so rounding accumulated in the steps does not reach it.
  xp(1, n) = xb(1);
  xp(2, n) = xb(2);
}

}  // namespace orvl_math_general
