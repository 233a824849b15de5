#include "core/vanex_search.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_shared_state.hpp"
#include "math/orvl_math_general.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

struct vanex_search::Search_Access {
  static constexpr Search_State& Values = Search_Record::Values;
};

namespace vanex_search {

namespace {

Search_State& V = Search_Access::Values;

namespace MG = orvl_math_general;
using vx::rt::Vec;

constexpr float Big = 1.0e30f;
// Beyond this many candidates the exchange sort's square would stall the program on a noisy pattern of a million
// points; a stable sort gives the same ascending positions there (equal positions keep their order of finding).
constexpr int Exchange_Sort_Limit = 4096;

void fail(std::string_view message) {
  V.Search_Failed = true;
  V.Search_Message = message;
}

// The first index j in lo..hi with x(j) > v, or none (hi + 1). x ascending over lo..hi when ascending is set, which
// the resampled grid is for a pattern of ascending x; otherwise the plain walk.
int first_above(const Vec<float>& x, int lo, int hi, float v, bool ascending) {
  if (ascending) {
    int a = lo, b = hi + 1;
    while (a < b) {
      const int mid = a + (b - a) / 2;
      if (x(mid) > v)
        b = mid;
      else
        a = mid + 1;
    }
    return a;
  }
  for (int j = lo; j <= hi; ++j)
    if (x(j) > v) return j;
  return hi + 1;
}

bool non_decreasing(const Vec<float>& x, int n) {
  for (int i = 2; i <= n; ++i)
    if (!(x(i) >= x(i - 1))) return false;
  return true;
}

// The library's spline of a non-decreasing table at one point after another. The bisection of splint ends on the
// last interval start klo in 1..n-1 with xa(klo) <= x (1 when there is none, n-1 for a value that is no number);
// in a non-decreasing table that is the one interval with xa(klo) <= x < xa(klo + 1), reached here by steps from
// the last point's. splint then evaluates that interval alone as a table of two points, with the same operations.
class Ascending_Spline {
 public:
  Ascending_Spline(const Vec<float>& xa, const Vec<float>& ya, const Vec<float>& y2a, int n)
      : xa_(xa), ya_(ya), y2a_(y2a), n_(n) {}
  float at(float x) {
    if (std::isnan(x)) {
      klo_ = n_ - 1;
    } else {
      while (klo_ < n_ - 1 && xa_(klo_ + 1) <= x) ++klo_;
      while (klo_ > 1 && xa_(klo_) > x) --klo_;
    }
    tx_(1) = xa_(klo_), tx_(2) = xa_(klo_ + 1);
    ty_(1) = ya_(klo_), ty_(2) = ya_(klo_ + 1);
    t2_(1) = y2a_(klo_), t2_(2) = y2a_(klo_ + 1);
    float y = 0.0f;
    MG::splint(tx_, ty_, t2_, 2, x, y);
    return y;
  }

 private:
  const Vec<float>& xa_;
  const Vec<float>& ya_;
  const Vec<float>& y2a_;
  int n_;
  int klo_ = 1;
  Vec<float> tx_ = Vec<float>(2), ty_ = Vec<float>(2), t2_ = Vec<float>(2);
};

// The candidate lists of one run: never more entries than the zone has points, which is as many as can be peaks.
struct Candidates {
  explicit Candidates(int capacity) : cap(capacity) {
    x.reserve(static_cast<size_t>(capacity));
    y.reserve(static_cast<size_t>(capacity));
  }
  void add(float px, float py) {
    if (n >= cap) return;
    x.push_back(px);
    y.push_back(py);
    ++n;
  }
  int cap = 0;
  int n = 0;
  std::vector<float> x, y;
};

// The tops and bottoms of the lobes on both sides of the crossing of B between i and i + 1.
void lobes(const Vec<float>& B, int M, int i, float& e, float& f) {
  e = B(i);
  for (int k = i - 1; k >= 2 && B(k) > e; --k) e = B(k);
  f = B(i + 1);
  for (int k = i + 2; k <= M - 1 && B(k) < f; ++k) f = B(k);
}

void Find_Peak_Candidates(const Vec<float>& X2, const Vec<float>& Y2, const Vec<float>& B, const Vec<float>& A, int M,
                          const std::vector<float>& bx, bool ascending, Candidates& c) {
  // Pass 1: the swing of the strongest peak.
  float d = -Big;
  for (int i = 2; i <= M - 2; ++i)
    if (B(i) > 0.0f && B(i + 1) < 0.0f) {
      float e = 0.0f, f = 0.0f;
      lobes(B, M, i, e, f);
      d = std::max(d, e - f);
    }
  // Pass 2: the zero crossings of large enough swing.
  for (int i = 2; i <= M - 2; ++i)
    if (B(i) > 0.0f && B(i + 1) < 0.0f) {
      float e = 0.0f, f = 0.0f;
      lobes(B, M, i, e, f);
      if (e - f > V.peak_threshold * d) {
        const float xp = X2(i) - B(i) * (X2(i + 1) - X2(i)) / (B(i + 1) - B(i));
        const float yp = Y2(i) + (Y2(i + 1) - Y2(i)) * (xp - X2(i)) / (X2(i + 1) - X2(i));
        c.add(xp, yp);
      }
    }
  // Pass 3: the derivative's noise at the background points. The window of a zone of four points (M = 6) would
  // start before B(1): it is held inside B.
  float b2 = -Big;
  for (float xb : bx) {
    int J = first_above(X2, 4, M - 3, xb, ascending);
    if (J > M - 3) J = M - 2;
    if (J == M - 2) J = M - 3;
    const int lo = std::max(1, J - 3), hi = std::min(M, J + 3);
    float bmin = B(lo), bmax = B(lo);
    for (int k = lo + 1; k <= hi; ++k) {
      bmin = std::min(bmin, B(k));
      bmax = std::max(bmax, B(k));
    }
    b2 = std::max(b2, bmax - bmin);
  }
  // Pass 4: shoulders on the high side, humps of the negative derivative.
  for (int j = 4; j <= M - 3; ++j)
    if (B(j) < 0.0f && B(j - 3) < B(j - 2) && B(j - 2) < B(j - 1) && B(j - 1) < B(j) && B(j) > B(j + 1) &&
        B(j + 1) > B(j + 2) && B(j + 2) > B(j + 3)) {
      int l = j;
      while (l < M - 2 && !(B(l + 1) > B(l))) ++l;
      if (std::fabs(B(l) - B(j)) > V.shoulder_threshold * b2) {
        int k = j;
        while (k < M - 2 && !(A(k + 1) > A(k))) ++k;
        c.add(X2(k), Y2(k));
      }
    }
  // Pass 5: shoulders on the low side, dips of the positive derivative.
  for (int k = 4; k <= M - 3; ++k)
    if (B(k) > 0.0f && B(k - 3) > B(k - 2) && B(k - 2) > B(k - 1) && B(k - 1) > B(k) && B(k) < B(k + 1) &&
        B(k + 1) < B(k + 2) && B(k + 2) < B(k + 3)) {
      int t = k;
      while (t > 3 && !(B(t) > B(t - 1))) --t;
      if (std::fabs(B(t) - B(k)) > V.shoulder_threshold * b2) {
        int h = k;
        while (h > 3 && !(A(h - 1) > A(h))) --h;
        c.add(X2(h), Y2(h));
      }
    }
  // Ascending positions, intensities moved along.
  if (c.n <= Exchange_Sort_Limit) {
    for (int p = 0; p < c.n - 1; ++p)
      for (int q = p + 1; q < c.n; ++q)
        if (c.x[static_cast<size_t>(p)] > c.x[static_cast<size_t>(q)]) {
          std::swap(c.x[static_cast<size_t>(p)], c.x[static_cast<size_t>(q)]);
          std::swap(c.y[static_cast<size_t>(p)], c.y[static_cast<size_t>(q)]);
        }
  } else {
    std::vector<int> order(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&c](int a, int b) { return c.x[static_cast<size_t>(a)] < c.x[static_cast<size_t>(b)]; });
    std::vector<float> sx(order.size()), sy(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      sx[i] = c.x[static_cast<size_t>(order[i])];
      sy[i] = c.y[static_cast<size_t>(order[i])];
    }
    c.x.swap(sx);
    c.y.swap(sy);
  }
}

// Writes one of the two result files; false after setting the failure.
bool write_result_file(const Diffraction_Pattern& pat, std::string_view file, std::string_view columns,
                       const std::vector<std::string>& rows, std::string_view open_failure,
                       std::string_view header_failure) {
  int unit = 0;
  ORVL_Text_Tools::Get_Free_Unit(unit);
  if (unit <= 0 || !Staged_Output::Open(unit, file).ok()) {
    fail(open_failure);
    return false;
  }
  const std::string name = pat.file_name.trimmed(), format = pat.instrument.trimmed();
  if (!vx::rt::write_line(unit, "! Data file: " + name).ok() ||
      !vx::rt::write_line(unit, "! Format:    " + format).ok()) {
    Staged_Output::Discard(unit, file);
    fail(header_failure);
    return false;
  }
  vx::rt::write_line(unit, columns);
  for (const std::string& r : rows)
    if (!vx::rt::write_line(unit, r).ok()) break;  // the unit keeps the failure for the commit
  // A file that did not take every line is no result: it is removed and the search fails.
  if (!Staged_Output::Commit(unit, file).ok()) {
    fail(std::string(" Unable to write the file ").append(file).append(" !"));
    return false;
  }
  return true;
}

}  // namespace

namespace detail {

void Splint_At(const Vec<float>& xa, const Vec<float>& ya, const Vec<float>& y2a, int n, const Vec<float>& x, int m,
               Vec<float>& y) {
  m = std::min({m, x.size(), y.size()});
  if (n >= 2 && n <= std::min({xa.size(), ya.size(), y2a.size()}) && non_decreasing(xa, n)) {
    Ascending_Spline s(xa, ya, y2a, n);
    for (int v = 1; v <= m; ++v) y(v) = s.at(x(v));
    return;
  }
  for (int v = 1; v <= m; ++v) MG::splint(xa, ya, y2a, n, x(v), y(v));
}

void First_Derivative(const Vec<float>& x, const Vec<float>& y, int n, const Vec<float>& y2, Vec<float>& d1y) {
  if (n >= 2 && n <= std::min({x.size(), y.size(), y2.size(), d1y.size()}) && non_decreasing(x, n)) {
    // The library's steps: the slope over one step centred on each point, the last point taking the last step.
    Ascending_Spline s(x, y, y2, n);
    float h = 0.0f;
    for (int i = 1; i <= n; ++i) {
      if (i < n) h = x(i + 1) - x(i);
      const float lo = s.at(x(i) - h / 2.0f);
      const float hi = s.at(x(i) + h / 2.0f);
      d1y(i) = (hi - lo) / h;
    }
    return;
  }
  MG::first_derivative(x, y, n, y2, d1y);
}

}  // namespace detail

void Automatic_Search(const Diffraction_Pattern& pat, float x_low, float x_high, std::string_view mode,
                      Search_Result& result) {
  // A fresh start: no failure, no result.
  V.Search_Failed = false;
  V.Search_Message = "";
  result.n = 0;
  result.x.deallocate();
  result.y.deallocate();
  result.bg.deallocate();
  const std::string m = vx::rt::trim(mode);
  const bool background_mode = m == "background", satellite_mode = m == "satellites";

  // The zone: from the first point at or above x_low (point 1 when none is, or point 1 is) while x <= x_high.
  const int np = std::max(0, std::min({pat.npts, pat.x.size(), pat.y.size()}));
  int h = 1;
  if (np >= 1 && !(pat.x(1) >= x_low)) {
    for (int i = 1; i <= np; ++i)
      if (pat.x(i) >= x_low) {
        h = i;
        break;
      }
  }
  int o = 0;
  while (h + o <= np && pat.x(h + o) <= x_high) ++o;
  if (satellite_mode && o >= 1 && (pat.ycalc.size() < h + o - 1 || pat.bgr.size() < h + o - 1)) {
    fail(No_Calculated_Profile);
    return;
  }
  if (o < 4) {
    fail(Too_Few_Background);
    return;
  }
  Vec<float> zx(o), zf(o);
  for (int i = 1; i <= o; ++i) {
    zx(i) = pat.x(h + i - 1);
    // Satellites are searched among what the calculated profile leaves unexplained.
    if (satellite_mode) {
      const int p = h + i - 1;
      zf(i) = pat.y(p) - pat.ycalc(p) + pat.bgr(p);
      if (zf(i) < 0.0f) zf(i) = 0.0f;
    } else {
      zf(i) = pat.y(h + i - 1);
    }
  }

  // Resampling at half the mean step.
  const int N2 = 2 * o - 1, M = N2 - 1;
  Vec<float> A(N2), X2(N2), Y2(N2), B(N2);
  MG::second_derivative(zx, zf, o, A);
  const float s = (zx(o) - zx(1)) / static_cast<float>(o - 1) / 2.0f;
  for (int v = 1; v <= N2 - 1; ++v) X2(v) = zx(1) + static_cast<float>(v - 1) * s;
  detail::Splint_At(zx, zf, A, o, X2, N2 - 1, Y2);
  X2(N2) = zx(o);
  Y2(N2) = zf(o);
  const bool ascending = s >= 0.0f;

  // The first derivative of the resampled curve, smoothed.
  MG::second_derivative(X2, Y2, N2, A);
  detail::First_Derivative(X2, Y2, M, A, B);
  MG::smoothingvec(B, M, V.Iterations);

  // The derivative's scale.
  float b1 = -Big;
  for (int j = 1; j <= M - 2; ++j) b1 = std::max(b1, std::fabs(B(j) - B(j + 2)));

  // Background points: the lowest point of each interval where the derivative is flat enough.
  const int nint = static_cast<int>(std::sqrt(static_cast<double>(o)));
  std::vector<float> bx, by;
  bx.reserve(static_cast<size_t>(nint));
  by.reserve(static_cast<size_t>(nint));
  int c = 2, mc = 2;
  for (int k = 1; k <= nint; ++k) {
    const float xk = zx(1) + static_cast<float>(k) * (zx(o) - zx(1)) / static_cast<float>(nint);
    if (c <= o - 1 && zx(c) < xk) {
      float least = 0.0f;
      bool any = false;
      int v = c;
      for (; v <= o - 1 && zx(v) < xk; ++v)
        if (!any || zf(v) < least) {
          // A value that is no number never counts as the smallest.
          if (!any && std::isnan(zf(v))) continue;
          least = zf(v);
          any = true;
          mc = v;
        }
      if (v <= o - 1) c = v;
    }
    float bmin = B(2 * mc - 2), bmax = bmin;
    for (int j = 2 * mc - 1; j <= 2 * mc; ++j) {
      bmin = std::min(bmin, B(j));
      bmax = std::max(bmax, B(j));
    }
    if (bmax - bmin < V.bkg_threshold * b1) {
      bx.push_back(zx(mc));
      by.push_back((zf(mc - 1) + zf(mc) + zf(mc + 1)) / 3.0f);
    }
  }

  const int nb = static_cast<int>(bx.size());
  if (nb < 2) {
    fail(Too_Few_Background);
    return;
  }

  // Background mode: the points as found, a repeated one included (the user sees and edits them).
  if (background_mode) {
    std::vector<std::string> rows;
    rows.reserve(bx.size());
    for (int i = 0; i < nb; ++i)
      rows.push_back(vx::rt::sformat("(2f15.5)", bx[static_cast<size_t>(i)], by[static_cast<size_t>(i)]));
    if (!write_result_file(pat, "background.xy", "! position      background_value", rows,
                           " Problem opening the 'background.xy' file",
                           " Problem writing in the 'background.xy' file: please check file properties ! "))
      return;
    result.n = nb;
    result.x.allocate(nb);
    result.y.allocate(nb);
    for (int i = 1; i <= nb; ++i) {
      result.x(i) = bx[static_cast<size_t>(i - 1)];
      result.y(i) = by[static_cast<size_t>(i - 1)];
    }
    return;
  }

  // Peaks: the second derivative smoothed as the first, then the candidates.
  MG::smoothingvec(A, M, V.Iterations);
  Candidates cand(o);
  Find_Peak_Candidates(X2, Y2, B, A, M, bx, ascending, cand);
  if (cand.n == 0) {
    fail(No_Peak);
    return;
  }

  // The background under each candidate, by the spline through the background points; a point found twice
  // enters once, since two equal abscissae would divide by zero in the spline.
  Vec<float> sbx(nb), sby(nb), sb2(nb);
  int nu = 0;
  for (int i = 0; i < nb; ++i) {
    if (nu > 0 && bx[static_cast<size_t>(i)] == sbx(nu)) continue;
    ++nu;
    sbx(nu) = bx[static_cast<size_t>(i)];
    sby(nu) = by[static_cast<size_t>(i)];
  }
  MG::second_derivative(sbx, sby, nu, sb2);
  std::vector<float> px, py, pb;
  for (int p = 0; p < cand.n; ++p) {
    const float xp = cand.x[static_cast<size_t>(p)];
    float bg = -1.0f;
    if (xp > sbx(1)) MG::splint(sbx, sby, sb2, nu, xp, bg);
    if (!(bg >= 0.0f)) continue;
    int J = first_above(X2, 4, M - 2, xp, ascending);
    if (J > M - 2) J = M - 1;
    const float level = (1.0f + V.peak_threshold) * bg;
    bool high = true;
    for (int j = J - 3; j <= J + 1; ++j)
      if (!(Y2(j) > level)) high = false;
    if (!high) continue;
    px.push_back(xp);
    py.push_back(cand.y[static_cast<size_t>(p)]);
    pb.push_back(bg);
  }

  // The second line of an alpha doublet goes.
  float R = 0.0f;
  switch (vanex_shared_state::State().Peak_Type) {
    case 2:
      R = 1.0025f;
      break;
    case 3:
      R = 1.006f;
      break;
    case 4:
      R = 1.0022f;
      break;
    default:
      break;
  }
  const size_t nk = px.size();
  std::vector<bool> second(nk, false);
  if (R > 0.0f && nk >= 2) {
    for (size_t p = 0; p + 1 < nk; ++p) {
      const float ratio = MG::sind_sp(px[p + 1] / 2.0f) / MG::sind_sp(px[p] / 2.0f);
      const float heights = (py[p + 1] - pb[p + 1]) / (py[p] - pb[p]);
      if (std::fabs(ratio - R) < 0.005f && std::fabs(heights - 0.5f) < 0.2f) second[p + 1] = true;
    }
  }
  std::vector<std::string> rows;
  std::vector<size_t> kept;
  for (size_t p = 0; p < nk; ++p)
    if (!second[p]) kept.push_back(p);

  if (kept.empty()) {
    fail(No_Peak);
    return;
  }

  // What is left goes to the file and the caller.
  rows.reserve(kept.size());
  for (size_t p : kept) rows.push_back(vx::rt::sformat("(3f15.5)", px[p], py[p], pb[p]));
  if (!write_result_file(pat, "peak.aps", "! peak_position   peak_intensity   background", rows,
                         " Problem opening the 'peak.aps' file: please check the file properties. ",
                         " Problem writing in the 'peak.aps' file: please check the file properties. "))
    return;
  const int n = static_cast<int>(kept.size());
  result.n = n;
  result.x.allocate(n);
  result.y.allocate(n);
  result.bg.allocate(n);
  for (int i = 1; i <= n; ++i) {
    const size_t p = kept[static_cast<size_t>(i - 1)];
    result.x(i) = px[p];
    result.y(i) = py[p];
    result.bg(i) = pb[p];
  }
}

void Set_Search_Thresholds(float peak_threshold, float shoulder_threshold, float bkg_threshold, int iterations) {
  V.peak_threshold = peak_threshold;
  V.shoulder_threshold = shoulder_threshold;
  Set_Background_Thresholds(bkg_threshold, iterations);
}

void Set_Background_Thresholds(float bkg_threshold, int iterations) {
  V.bkg_threshold = bkg_threshold;
  V.Iterations = iterations;
}

}  // namespace vanex_search
