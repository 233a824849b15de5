// Pattern utilities: the width of a peak at half maximum, the merging of patterns onto one grid, noisy points.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Diffraction_Patterns {

// Holds three separate operations: measuring the width of a peak at half maximum, merging patterns
// onto one grid and replacing isolated spikes. Each clears the module's error state first and
// reports its failures there; the width is then also -1. The merge and the spike search work on
// data of their own and hand the result over at the end, so that the input stays readable while it
// is still needed.
float Pattern_FWHM(const Diffraction_Pattern& pat, float x0, float h, float bg, std::optional<float> window) {
  reset_err_pattern();
  // The declared count is not trusted beyond the arrays; the smallest of the three bounds every
  // index below.
  const int np = std::max(0, std::min({pat.npts, pat.x.size(), pat.y.size()}));
  if (np < 2) {
    detail::Set_Pattern_Error("The width of a peak needs a pattern of two points at least");
    return -1.0f;
  }
  // Half of the height above the background: h = 120 and bg = 20 give 70.
  const float half = bg + 0.5f * (h - bg);
  const float dx = pat.x(2) - pat.x(1);
  int c = 0;
  // The window is a distance in x, turned into points with the first step alone: the default 0.5
  // at a step of 0.05 searches 10 points each way.
  if (dx == 0.0f || !detail::Nint_Count(window.value_or(0.5f) / dx, c)) {
    detail::Set_Pattern_Error("The step between the first two points of the pattern gives no search window");
    return -1.0f;
  }
  const int i = orvl_math_general::locate_r(pat.x, np, x0);
  if (i < 1 || i > np) {
    detail::Set_Pattern_Error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  const auto& x = pat.x;
  const auto& y = pat.y;
  // A crossing must lie between two points of the pattern with different intensities.
  auto crossing = [&](int lo, std::string_view flank, float& at) {
    if (lo < 1 || lo + 1 > np) {
      detail::Set_Pattern_Error(std::string("No half-maximum crossing inside the pattern on the ").append(flank).append(" flank"));
      return false;
    }
    if (y(lo + 1) == y(lo)) {
      detail::Set_Pattern_Error(std::string("Equal intensities at the half-maximum crossing on the ").append(flank).append(" flank"));
      return false;
    }
    // Linear interpolation: between (10.0, 50) and (10.1, 90) a half height of 70 is met at 10.05.
    at = x(lo) + (x(lo + 1) - x(lo)) * (half - y(lo)) / (y(lo + 1) - y(lo));
    return true;
  };
  int j1 = i - 1;
  // The search goes outward from the peak and stops at the nearest point below half height, so a
  // second peak farther out does not widen the result.
  for (int j = i; j >= std::max(i - c, 1); --j)
    if (y(j) < half) {
      j1 = j;
      break;
    }
  int j2 = i;
  for (int j = i; j <= std::min(i + c, np); ++j)
    if (y(j) < half) {
      j2 = j;
      break;
    }
  float left = 0.0f, right = 0.0f;
  // On the left the low point starts the segment that is crossed; on the right it ends it, hence
  // j2 - 1.
  if (!crossing(j1, "left", left) || !crossing(j2 - 1, "right", right)) return -1.0f;
  return right - left;
}

namespace detail {

// The flags run parallel to the list and must be at least as long. The patterns in the list are
// only pointed to, so they must stay alive and unchanged until the result is moved in.
void Merge_Pattern_List(const std::vector<const Diffraction_Pattern*>& list, const std::vector<bool>& flags,
                        Diffraction_Pattern& merged, std::optional<float> scale) {
  // The result is built apart and moved in at the end: the caller may give one of the patterns to merge as the
  // result.
  Diffraction_Pattern out;
  reset_err_pattern();
  // Called on the error exits as well: after a failure, merged is an empty new pattern and its
  // former contents are gone.
  auto give = [&] { merged = std::move(out); };
  const int n = static_cast<int>(list.size());
  if (n <= 0) return give();

  struct Source {
    const Diffraction_Pattern* p;
    int np;
    Vec<float> d2;
  };
  std::vector<Source> used;
  float xlo = 0.0f, xhi = 0.0f, dx = 0.0f, ytop = 0.0f;
  int npmax = 0;
  for (int k = 0; k < n; ++k) {
    if (!flags[static_cast<std::size_t>(k)]) continue;
    const Diffraction_Pattern& p = *list[static_cast<std::size_t>(k)];
    // Sigma counts here too, since the variance is read at the same indices as the intensity.
    const int np = std::max(0, std::min({p.npts, p.x.size(), p.y.size(), p.sigma.size()}));
    if (used.empty()) {
      xlo = p.xmin;
      xhi = p.xmax;
      dx = p.step;
      ytop = p.ymax;
    } else {
      // The grid covers the union of the ranges at the smallest step: 10 to 50 by 0.1 with 20 to
      // 80 by 0.05 gives 10 to 80 by 0.05, or 1401 points.
      xlo = std::min(xlo, p.xmin);
      xhi = std::max(xhi, p.xmax);
      dx = std::min(dx, p.step);
      ytop = std::max(ytop, p.ymax);
    }
    npmax = std::max(npmax, np);
    used.push_back({&p, np, {}});
  }
  if (used.empty()) {
    detail::Set_Pattern_Error("No pattern is selected for merging! ");
    return give();
  }
  if (npmax <= 0) {
    detail::Set_Pattern_Error("Number of Points in the new Pattern was zero! ");
    return give();
  }
  if (std::fabs(dx) <= 1.0e-5f) {
    detail::Set_Pattern_Error("Step size in the new Pattern was close to zero! ");
    return give();
  }
  // Every pattern is scaled by e over its own maximum: a maximum of zero scales nothing.
  for (std::size_t k = 0; k < used.size(); ++k)
    if (used[k].p->ymax == 0.0f) {
      detail::Set_Pattern_Error(std::string("The maximum intensity of the pattern to merge number ")
                                    .append(std::to_string(k + 1))
                                    .append(" is zero! "));
      return give();
    }
  int np = 0;
  if (!detail::Nint_Count((xhi - xlo) / dx, np) || np < 0) {
    detail::Set_Pattern_Error("Number of Points in the new Pattern was zero! ");
    return give();
  }
  // From intervals to points, so np is at least 1 from here on.
  np += 1;
  for (Source& s : used) {
    // The spline coefficients depend only on the source and are worked out once, before the loop
    // over the grid. A source without points gets a single unused element and is passed over
    // later.
    s.d2.allocate(std::max(s.np, 1), 0.0f);
    if (s.np > 0) orvl_math_general::second_derivative(s.p->x, s.p->y, s.np, s.d2);
  }
  Allocate_Pattern(out, np);
  // The common maximum to which all sources are brought: the caller's value or the highest ymax
  // among those selected.
  const float e = scale.value_or(ytop);

  for (int i = 1; i <= np; ++i) {
    // Computed from the index instead of adding dx repeatedly, which would let rounding errors
    // build up along the grid.
    const float xi = static_cast<float>(i - 1) * dx + xlo;
    out.x(i) = xi;
    int count = 0;
    float ysum = 0.0f, vsum = 0.0f;
    for (const Source& s : used) {
      const Diffraction_Pattern& p = *s.p;
      // A pattern speaks only for its own range (the grid's rounding within a hundredth of a step).
      const float tol = 0.01f * dx;
      if (s.np < 1 || xi < p.xmin - tol || xi > p.xmax + tol) continue;
      ++count;
      float v = 0.0f;
      orvl_math_general::splint(p.x, p.y, s.d2, s.np, xi, v);
      // With e = 1000 and a maximum of 500, f is 2: an intensity of 100 counts as 200, and a
      // variance of 100 as 400.
      const float f = e / p.ymax;
      ysum += f * v;
      // The variance at the grid point, between the two points around it, scaled as the intensity is.
      const int j = orvl_math_general::locate_r(p.x, s.np, xi);
      float var = p.sigma(j);
      // The last point and points of equal x have no interval to interpolate in and keep their own
      // variance.
      if (j < s.np && p.x(j + 1) != p.x(j)) {
        // The clamp stops the small tolerance at the ends of the range from extrapolating the
        // variance.
        const float t = std::clamp((xi - p.x(j)) / (p.x(j + 1) - p.x(j)), 0.0f, 1.0f);
        var = p.sigma(j) + t * (p.sigma(j + 1) - p.sigma(j));
      }
      vsum += f * f * var;
    }
    if (count == 0) {
      // A gap between the ranges: zero contributions mark the point as unmeasured, and its
      // variance is kept nonzero.
      out.y(i) = 0.0f;
      out.sigma(i) = 1.0f;
      out.contributions(i) = 0;
    } else {
      const float fc = static_cast<float>(count);
      out.y(i) = ysum / fc;
      // The variance of a mean is the sum divided by the count squared: 400 and 100 from two
      // patterns give 125.
      out.sigma(i) = std::fabs(vsum) / (fc * fc);
      out.contributions(i) = count;
    }
  }
  out.monitor = e;
  out.xmin = xlo;
  out.xmax = xhi;
  out.step = dx;
  // Taken from the merged values, since averaging and interpolation can move the extremes away
  // from those of the sources.
  out.ymin = out.y(1);
  out.ymax = out.y(1);
  for (int i = 2; i <= np; ++i) {
    out.ymin = std::min(out.ymin, out.y(i));
    out.ymax = std::max(out.ymax, out.y(i));
  }
  give();
}

}  // namespace detail

namespace {

constexpr std::string_view Report_File = "NoisyPoints.inf";

long long Rounded(float v) {
  // A value beyond what six columns show prints as asterisks either way.
  const float c = std::clamp(v, -1.0e9f, 1.0e9f);
  // The clamp makes infinities finite but lets a NaN through; it must not reach llround and prints
  // as a number too wide for its field.
  return std::isfinite(c) ? std::llround(c) : 1000000000LL;
}

}  // namespace

// Counts the replaced points in noisy and writes a listing only when report is given and true.
void Remove_Noisy_Points(Diffraction_Pattern& pat, int& noisy, std::optional<bool> report) {
  reset_err_pattern();
  noisy = 0;
  const int np = std::max(0, std::min(pat.npts, pat.y.size()));
  if (np < 1) return detail::Set_Pattern_Error("No Pattern points are defined");
  const bool listing = report.value_or(false);

  std::vector<std::string> lines;
  if (listing) {
    lines = {std::string(" => Analysis of Noisy points of Pattern ").append(pat.title.trimmed()),
             "",
             "",
             " => A Noisy point means the following:",
             "",
             "        NoMono .and. Iosci = .true. ",
             "",
             " where:",
             "",
             "     ci2 : counts at          left-left position",
             "     ci1 : counts at               left position",
             "     cc  : counts at            current position",
             "     cd1 : counts at              right position",
             "     cd2 : counts at              right position",
             "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
             "     dif1: cc -2.0*ci1+ci2",
             "     dif2: cc -2.0*cd1+cd2",
             "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
             "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
             "  cc(new): 0.5*(ci1+cd1)",
             ""};
  }

  std::vector<float> w(static_cast<std::size_t>(np) + 1, 0.0f);  // numbered from 1
  for (int i = 1; i <= np; ++i) w[static_cast<std::size_t>(i)] = pat.y(i);
  // The test needs two neighbours on each side, so the first two and last two points are never
  // changed, and a pattern of fewer than five points stays as it is.
  for (int j = 3; j <= np - 2; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    const float ci2 = w[u - 2], ci1 = w[u - 1], cc = w[u], cd1 = w[u + 1], cd2 = w[u + 2];
    // Only positive counts are judged, which also keeps the root below real.
    if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) continue;
    // Five strictly rising or falling values belong to the flank of a peak, not to a spike.
    const bool rising = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
    const bool falling = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
    if (rising || falling) continue;
    // The threshold is eight times the root of the mean neighbour count. With all neighbours at
    // 100 it is 80: a centre of 300 gives differences of 200 and is replaced by 100, while 170
    // gives 70 and stays.
    const float sc = 8.0f * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0f);
    const float dif1 = cc - 2.0f * ci1 + ci2;
    const float dif2 = cc - 2.0f * cd1 + cd2;
    if (!(dif1 > sc && dif2 > sc)) continue;
    const float replacement = (w[u - 1] + w[u + 1]) * 0.5f;
    if (listing)
      lines.push_back(vx::rt::sformat("(a,2i6,a,i6,a,i6,a,a,2i6)", "   Counts-left: ", Rounded(ci2), Rounded(ci1),
                                      " Counts: ", Rounded(cc), " (", Rounded(replacement), ")", " Counts-right: ",
                                      Rounded(cd1), Rounded(cd2)));
    ++noisy;
    // Written to the working copy at once, so the next points are compared with the corrected
    // value and not with the spike.
    w[u] = replacement;
  }

  if (listing) {
    lines.emplace_back();
    if (noisy == 0) lines.emplace_back(" => No noisy points were found for this Pattern!");
    else if (noisy == 1) lines.emplace_back(" => Only one noisy point was found for this Pattern!");
    else lines.push_back(vx::rt::sformat("(a,i3,a)", " => A ", noisy, " noisy points were found for this Pattern!"));
    // A report that cannot be written leaves the pattern as it was.
    if (!detail::Write_Pattern_Lines(Report_File, lines)) {
      noisy = 0;
      return;
    }
  }
  // The pattern's intensities change only here, after any report has been written.
  for (int i = 1; i <= np; ++i) pat.y(i) = w[static_cast<std::size_t>(i)];
}

}  // namespace ORVL_Diffraction_Patterns
