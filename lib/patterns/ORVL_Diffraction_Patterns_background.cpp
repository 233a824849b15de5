// Backgrounds of a pattern: estimated from its own points, read from background files, interpolated between points or a polynomial.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/listio.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

// Points 1..m usable of x and of the list the routine writes: never more than the arrays hold.
int Usable_Points(const Diffraction_Pattern& pat, const Vec<float>& out) {
  return std::max(0, std::min({pat.npts, pat.x.size(), out.size()}));
}

// The polynomial about the origin at every point into bgr, created anew for npts points.
void Fill_Polynomial(Diffraction_Pattern& pat, float origin, const float* c, int m) {
  // A count below zero gives an empty background, so the loop below has nothing to fill.
  pat.bgr.allocate(std::max(pat.npts, 0), 0.0f);
  pat.bgr_allocated = true;
  const int np = Usable_Points(pat, pat.bgr);
  for (int i = 1; i <= np; ++i) {
    // The variable is the relative distance from the origin: with origin 50, a point at x = 75
    // gives t = 0.5, and coefficients 10 and 4 then give 10 + 4 * 0.5 = 12.
    const float t = pat.x(i) / origin - 1.0f;
    float sum = 0.0f, power = 1.0f;
    for (int k = 0; k < m; ++k) {
      sum += c[k] * power;
      power *= t;
    }
    pat.bgr(i) = sum;
  }
}

}  // namespace

// Erodes peaks by repeated smoothing: each cycle replaces a point by the mean of its 2n neighbours
// but never lets it rise above the measured intensity, so narrow maxima sink towards their
// surroundings. The result goes into bgr, which must already have its size, since its length
// limits the points used.
void Estimate_Background(Diffraction_Pattern& pat, int cycles, int n, std::optional<float> xlo,
                         std::optional<float> xhi) {
  reset_err_pattern();
  const int np = std::max(0, std::min({pat.npts, pat.x.size(), pat.y.size(), pat.bgr.size()}));
  if (np < 1) return detail::Set_Pattern_Error("No Pattern points are defined");
  // The window averages over the 2n neighbours of a point: it needs at least one on each side.
  if (n < 1) return detail::Set_Pattern_Error("The half-width of the smoothing window must be at least one point");
  const float lo = xlo.value_or(pat.xmin), hi = xhi.value_or(pat.xmax);

  int e = 0;
  for (int i = 1; i <= np; ++i)
    if (pat.x(i) >= lo && pat.x(i) <= hi) ++e;
  if (e < 1) return detail::Set_Pattern_Error("No background points was determined into the range");

  int i1 = 1, i2 = np;
  // A limit within 1e-4 of the pattern's own end keeps the end index; otherwise the index moves
  // inwards to the first point inside the limit.
  if (std::fabs(lo - pat.xmin) > 1.0e-4f) {
    i1 = 1;
    while (i1 < np && pat.x(i1) < lo) ++i1;
  }
  if (std::fabs(hi - pat.xmax) > 1.0e-4f) {
    i2 = np;
    while (i2 > 1 && pat.x(i2) > hi) --i2;
  }
  if (i1 == i2) return detail::Set_Pattern_Error("Lower and Upper index for Xmin and Xmax are the same");
  const int imin = std::min(i1, i2), imax = std::max(i1, i2);
  // The count by value equals the span by index only if the points in range are consecutive. The
  // loops below address e points from imin on, so a mismatch has to stop here.
  if (imax - imin + 1 != e) return detail::Set_Pattern_Error("Error in total numbers of points into the defined range");

  // The work arrays hold n padding slots, the e points, then n padding slots. With e = 100 and n =
  // 5 the points sit in 6..105, and the window of the first and last point stays inside the array.
  const std::size_t size = static_cast<std::size_t>(e) + 2 * static_cast<std::size_t>(n);
  std::vector<float> w1(size + 1, 0.0f), w2(size + 1, 0.0f);  // numbered from 1
  for (int k = 1; k <= n; ++k) {
    w1[static_cast<std::size_t>(k)] = pat.y(imin);
    w1[static_cast<std::size_t>(n + e + k)] = pat.y(imax);
  }
  float sum = 0.0f, low = pat.y(imin);
  for (int k = 1; k <= e; ++k) {
    const float v = pat.y(imin + k - 1);
    w1[static_cast<std::size_t>(n + k)] = v;
    sum += v;
    low = std::min(low, v);
  }
  const float mean = sum / static_cast<float>(e);
  // Strong peaks are cut before smoothing so that they need fewer cycles to vanish: a mean of 100
  // and a minimum of 40 give a ceiling of 220.
  const float clip = mean + 2.0f * (mean - low);
  for (std::size_t k = 1; k <= size; ++k)
    if (w1[k] > clip) w1[k] = clip;

  // With no cycles the result is the clipped data itself.
  for (int c = 1; c <= cycles; ++c) {
    std::fill(w2.begin(), w2.end(), 0.0f);
    for (int k = 1; k <= e; ++k) {
      float s = 0.0f;
      // The centre is left out, so a peak cannot support its own height. The sums read w1 and go
      // to w2, so values already smoothed in this cycle do not leak into later windows.
      for (int j = -n; j <= n; ++j)
        if (j != 0) s += w1[static_cast<std::size_t>(n + k + j)];
      w2[static_cast<std::size_t>(n + k)] = s / static_cast<float>(2 * n);
    }
    for (int k = 1; k <= e; ++k) {
      float& v = w2[static_cast<std::size_t>(n + k)];
      // The bound is the measured intensity, not the previous estimate, so a point may rise again
      // between cycles but not above the data.
      v = std::min(pat.y(imin + k - 1), v);
    }
    // The padding follows the new edge values; otherwise the raw end intensities would keep
    // pulling on the ends in every cycle.
    for (int k = 1; k <= n; ++k) {
      w2[static_cast<std::size_t>(k)] = w2[static_cast<std::size_t>(n + 1)];
      w2[static_cast<std::size_t>(n + e + k)] = w2[static_cast<std::size_t>(n + e)];
    }
    w1 = w2;
  }
  // Points outside the chosen range end with a background of zero.
  pat.bgr.fill_zero();
  for (int k = 1; k <= e; ++k) pat.bgr(imin + k - 1) = w1[static_cast<std::size_t>(n + k)];
}

// Collects pairs of numbers from the file and hands them on by mode: POL takes them as polynomial
// coefficients, INT as points to interpolate. The mode is cut to three characters and upper-cased
// before it is compared.
void Read_Background_File(std::string_view bck_file, std::string_view mode, Diffraction_Pattern& pat) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(bck_file);
  int unit = -1;
  if (!detail::Open_Data_File(name, " Error opening the file: ", unit)) return;
  detail::Line_Source src;
  (void)src.Load_Unit(unit);  // a record that cannot be read ends the file there
  const bool closed = vx::rt::close(unit).ok();

  // One rule for both passes: leading blanks go, a line beginning with "!" or "#" is a comment and a "!" note
  // after the values is cut, so every line counted is a line stored.
  std::vector<float> a, b;
  std::string_view line;
  while (src.Next(line, 132)) {
    std::string text = vx::rt::trim(vx::rt::adjustl(line));
    if (text.empty() || text.front() == '!' || text.front() == '#') continue;
    const std::size_t note = text.find('!');
    if (note != std::string::npos) text.resize(note);
    float ak = 0.0f, bk = 0.0f;
    // A bad line ends the reading before bgr has been touched.
    if (!vx::rt::read_list_from(text, ak, bk).ok()) return detail::Set_Pattern_Error(" Error reading background file!");
    a.push_back(ak);
    b.push_back(bk);
  }
  const int m = static_cast<int>(a.size());

  const std::string word = ORVL_Text_Tools::Upper_Case_Copy(vx::rt::fit(mode, 3));
  if (word == "POL") {
    // Only the first number of each line is used here, as the coefficient of the next higher
    // power. An empty list gives a zero background, whereas INT refuses it.
    Fill_Polynomial(pat, 50.0f, a.data(), m);
  } else if (word == "INT") {
    if (m < 1) return detail::Set_Pattern_Error(" Error reading background file: no background point!");
    // A line holds the position first and the background second, while the interpolation takes the
    // values before the positions.
    Vec<float> bv(m, 0.0f), av(m, 0.0f);
    for (int k = 1; k <= m; ++k) {
      av(k) = a[static_cast<std::size_t>(k - 1)];
      bv(k) = b[static_cast<std::size_t>(k - 1)];
    }
    Interpolate_Background(pat, bv, av, m);
  } else {
    return detail::Set_Pattern_Error(" Not a valid mode");
  }
  // A failed close is reported last, when the background has already been filled.
  if (!closed) detail::Set_Pattern_Error(" Problems closing data file");
}

// Draws straight lines between the background points and holds the end values constant outside
// them. Both the positions and x must ascend, and bgr must already have its size; with no points
// it returns without setting an error.
void Interpolate_Background(Diffraction_Pattern& pat, const Vec<float>& bck_v, const Vec<float>& bck_p, int m) {
  m = std::min({m, bck_v.size(), bck_p.size()});
  const int np = Usable_Points(pat, pat.bgr);
  if (m < 1 || np < 1) return;
  // The extension point goes into a copy: the caller's lists keep their m points.
  std::vector<float> a(static_cast<std::size_t>(m) + 2, 0.0f), b(static_cast<std::size_t>(m) + 2, 0.0f);
  for (int k = 1; k <= m; ++k) {
    a[static_cast<std::size_t>(k)] = bck_p(bck_p.lbound() + k - 1);
    b[static_cast<std::size_t>(k)] = bck_v(bck_v.lbound() + k - 1);
  }
  auto A = [&](int k) { return a[static_cast<std::size_t>(k)]; };
  auto B = [&](int k) { return b[static_cast<std::size_t>(k)]; };

  int u = 1;
  const float d = A(1) - pat.xmin;
  if (d >= 0.0f) {
    if (pat.constant_step && pat.step > 0.0f) {
      // One is added for numbering from 1 and a half for rounding: d = 0.5 with step 0.1 gives
      // 6.5, hence point 6, which lies at xmin + 0.5.
      const float r = d / pat.step + 1.5f;
      // The bound is tested in floating point first, because a ratio too large for int must not be
      // converted.
      u = r >= static_cast<float>(np + 1) ? np + 1 : std::max(1, static_cast<int>(r));
    } else {
      u = std::max(1, orvl_math_general::locate_r(pat.x, np, A(1)));
    }
    for (int i = 1; i <= std::min(u, np); ++i) pat.bgr(i) = B(1);
  }
  int used = m;
  // An extra point at xmax repeats the last value, which makes the stretch after the last given
  // point flat.
  if (A(m) <= pat.xmax) {
    a[static_cast<std::size_t>(m + 1)] = pat.xmax;
    b[static_cast<std::size_t>(m + 1)] = B(m);
    used = m + 1;
  }
  int s = 2;
  for (int i = u; i <= np; ++i) {
    // j becomes the first background point strictly beyond x(i). Starting at 2 or later guarantees
    // that j - 1 exists.
    int j = s;
    while (j <= used && !(A(j) > pat.x(i))) ++j;
    if (j <= used) {
      const float da = A(j) - A(j - 1);
      // Points (10, 100) and (20, 200) give slope 10, so x = 15 gets 150. Positions that nearly
      // coincide get slope 0 instead of a division by almost nothing.
      const float slope = std::fabs(da) > 1.0e-4f ? (B(j) - B(j - 1)) / da : 0.0f;
      pat.bgr(i) = B(j - 1) + slope * (pat.x(i) - A(j - 1));
      // As x ascends, the next search can resume here instead of at the first point.
      s = std::max(2, j - 1);
    } else {
      pat.bgr(i) = B(used);
    }
  }
}

void Polynomial_Background(Diffraction_Pattern& pat, float origin, const Vec<float>& coeffs, int m) {
  m = std::max(0, std::min(m, coeffs.size()));
  std::vector<float> c(static_cast<std::size_t>(m), 0.0f);
  // The coefficients are copied in ascending order of power to a list counted from 0, whatever
  // lower bound the caller's list has.
  for (int k = 1; k <= m; ++k) c[static_cast<std::size_t>(k - 1)] = coeffs(coeffs.lbound() + k - 1);
  Fill_Polynomial(pat, origin, c.data(), m);
}

}  // namespace ORVL_Diffraction_Patterns
