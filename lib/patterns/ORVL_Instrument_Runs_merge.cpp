// Merging of multi-detector runs (K3M detectors, N7 banks) onto one angular grid through their splines.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;
namespace DP = ORVL_Diffraction_Patterns;
namespace MG = orvl_math_general;

namespace {

// One curve: a detector over the frames of a run (K3M) or a bank over its cells (N7).
struct Curve {
  // The spline and the range test both rely on x rising, so each builder stores the points in that
  // order. With a single point y2 is never computed, and y(1) is used directly.
  Vec<float> x, y, y2;   // the points the spline goes through, angles rising
  // Inactive cells are kept here although x leaves them out, so that an index found in this table
  // is the cell number itself.
  Vec<float> full_x;     // N7: the bank's 64 angles, for the located cell
  // Counts from 1; the N7 merge finds the run's monitor through it.
  int run = 0;           // list index of the run
  // Picks the column of the calibration tables: K3M reads row 1 of it, N7 the row of the located
  // cell.
  int cell = 0;          // K3M detector, N7 bank
  // The first and last angle of x. Outside them the curve gives nothing, so the spline is never
  // extrapolated.
  float lo = 0.0f, hi = 0.0f;
};

// Collects the list positions of the active runs, counting from 1. The pattern is cleared first,
// so a refused merge leaves an empty one and not the result of an earlier call.
bool start_merge(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                 std::vector<int>& runs) {
  pat = Diffraction_Pattern{};
  Reset_Instrm_Error();
  if (n < 1) {
    fail(" Number of Numors in the List was zero!");
    return false;
  }
  // The shortest of the three lengths counts: with n = 5, a list of 4 and 3 flags, only runs 1 to
  // 3 are considered.
  const int m = std::min({n, list.size(), static_cast<int>(active.size())});
  for (int i = 1; i <= m; ++i)
    if (active[static_cast<size_t>(i - 1)]) runs.push_back(i);
  if (runs.empty()) {
    fail(" Number of active Numors in the List was zero!");
    return false;
  }
  return true;
}

// Grid, averages and the pattern's fields, common to both instruments.
template <typename Contribution>
void fill_grid(const Powder_Numor& lead, std::string_view instrument, float monitor, float time, float xmin,
               float xmax, float step, int npts, Diffraction_Pattern& pat, Contribution contribute) {
  // After the allocation, each grid point asks contribute for a sum of values, a sum of weighted
  // values and the number of curves that reached it. If the allocation fails, none of the fields
  // below is set.
  DP::Allocate_Pattern(pat, npts);
  if (DP::pattern_error) return;
  pat.kind = "neutrons_cw";
  pat.scat_var = "2theta";
  pat.instrument = instrument;
  pat.monitor = monitor;
  pat.count_time = time;
  pat.xmin = xmin;
  pat.xmax = xmax;
  pat.step = step;
  pat.title = vx::rt::fit(lead.title.trimmed() + ", Instr: " + lead.instrument.trimmed() + ", Header:" +
                              lead.header.trimmed(), 180);
  pat.tsetting = lead.conditions(1);
  pat.tsample = lead.conditions(3);
  pat.x_conversion(1) = lead.wavelength;
  // Starting from the opposite extremes makes the first point replace both. There is at least one
  // point, because grid_points adds 1.
  pat.ymin = std::numeric_limits<float>::max();
  pat.ymax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= npts; ++i) {
    // Computed from the index and not by repeated addition, so rounding errors do not pile up
    // along the grid.
    pat.x(i) = xmin + static_cast<float>(i - 1) * step;
    float y = 0.0f, s = 0.0f;
    int count = 0;
    contribute(pat.x(i), y, s, count);
    if (count >= 1) {
      // The mean of the curves; sigma takes the variance of that mean, with no root drawn. Two
      // curves with 100 and 120 counts and weight 1 give y = 110 and sigma = 220 / 4 = 55.
      pat.y(i) = y / static_cast<float>(count);
      pat.sigma(i) = std::fabs(s) / static_cast<float>(count * count);
    } else {
      pat.y(i) = 0.0f;
      // A point no curve reaches gets a sigma of 1, so a weight of 1 / sigma stays finite; its
      // contributions of 0 tell it from a measured zero.
      pat.sigma(i) = 1.0f;
    }
    pat.contributions(i) = count;
    pat.ymin = std::min(pat.ymin, pat.y(i));
    pat.ymax = std::max(pat.ymax, pat.y(i));
  }
}

// Number of grid points, refused past what a pattern holds.
bool grid_points(float span, float per_degree_or_step, bool by_factor, int& npts) {
  // The second argument is a number of points per degree when by_factor is set, else a step to
  // divide by. A span of 7.875 at 8 per degree gives 63 intervals and so 64 points.
  const double q = by_factor ? static_cast<double>(span) * static_cast<double>(per_degree_or_step)
                             : static_cast<double>(span / per_degree_or_step);
  // Tested before the rounding, since a value that is not finite or too large has no valid
  // integer. A negative span is refused as well.
  if (!std::isfinite(q) || q < 0.0 || q >= DP::Max_Pattern_Points) return false;
  npts = static_cast<int>(std::lround(q)) + 1;
  return true;
}

}  // namespace

// Each detector of each active run becomes one curve over the run's frames, and the curves are
// averaged on a grid whose step comes from the first active run. Row 2 of frame_values serves as
// the monitor and row 3 as the angle.
void Merge_K3M_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                      std::optional<float> normalisation, const Detector_Calibration* cal) {
  std::vector<int> runs;
  if (!start_merge(list, n, active, pat, runs)) return;
  const Powder_Numor& lead = list(runs.front());
  const int cells = list(1).nb_pixels;
  // What the merge divides by or indexes is checked first: a run it cannot place gives no pattern.
  if (lead.nb_frames < 2 || lead.frame_values.extent(1) < 3 || lead.frame_values.extent(2) < 2) {
    fail(" The first numor to merge needs two frames at least: the step comes from them!");
    return;
  }
  // The absolute value is taken because a scan may run towards lower angles.
  const float step = std::fabs(lead.frame_values(3, 2) - lead.frame_values(3, 1));
  if (step == 0.0f || !std::isfinite(step)) {
    fail(" The first two frames of the first numor to merge have the same angle!");
    return;
  }
  if (cells < 1) {
    fail(" The numors to merge have no cells!");
    return;
  }
  for (int r : runs) {
    const Powder_Numor& num = list(r);
    const int nf = num.nb_frames;
    // The curves below index counts and angles without further checks, so each active run has to
    // pass here. A run without frames passes and simply gives no curve.
    if (nf > 0 && (num.counts.extent(1) < cells || num.counts.extent(2) < nf || num.frame_values.extent(1) < 3 ||
                   num.frame_values.extent(2) < nf)) {
      fail(" The numor " + detail::numor_text(num.numor) + " has fewer cells or frames than the merge needs!");
      return;
    }
    // The first two frames set the direction and each later step must keep it. Angles such as
    // 10.0, 10.1, 10.1 are refused, because the spline divides by the distance between neighbours.
    for (int f = 2; f <= nf; ++f) {
      const float d = num.frame_values(3, f) - num.frame_values(3, f - 1);
      const float d0 = num.frame_values(3, 2) - num.frame_values(3, 1);
      if (d == 0.0f || (d > 0.0f) != (d0 > 0.0f)) {
        fail(" The angles of the numor " + detail::numor_text(num.numor) + " do not move one way!");
        return;
      }
    }
    // The frame monitor is a divisor only when a calibration is given, so only then is a zero
    // refused.
    if (cal)
      for (int f = 1; f <= nf; ++f)
        if (num.frame_values(2, f) == 0.0f) {
          fail(" The numor " + detail::numor_text(num.numor) + " has a frame without monitor!");
          return;
        }
  }
  if (cal) {
    if (cal->positions.size() < cells || cal->efficiencies.extent(1) < 1 || cal->efficiencies.extent(2) < cells ||
        cal->active.extent(1) < 1 || cal->active.extent(2) < cells) {
      fail(" The calibration has fewer cells than the numors to merge!");
      return;
    }
    // A zero efficiency is accepted for an inactive cell, since that cell is skipped before any
    // division.
    for (int k = 1; k <= cells; ++k)
      if (cal->active(1, k) && cal->efficiencies(1, k) == 0.0f) {
        fail(" The efficiency of cell " + std::to_string(k) + " of the calibration is zero!");
        return;
      }
  }
  // This scales the counts only when a calibration is given; without one they are merged as read.
  const float F = normalisation ? *normalisation : lead.frame_values(2, 1);
  float time = 0.0f;
  for (int r : runs) time += list(r).time;

  std::vector<Curve> curves;
  float xmin = 1.0e10f, xmax = -1.0e-10f;
  for (int r : runs) {
    const Powder_Numor& num = list(r);
    const int nf = num.nb_frames;
    for (int k = 1; k <= cells; ++k) {
      if (cal && !cal->active(1, k)) continue;
      if (nf < 1) continue;
      Curve c;
      c.run = r;
      c.cell = k;
      c.x.allocate(nf);
      c.y.allocate(nf);
      c.y2.allocate(nf);
      const bool falling = nf >= 2 && num.frame_values(3, 2) < num.frame_values(3, 1);
      for (int f = 1; f <= nf; ++f) {
        // A falling scan is stored backwards to make x rise: with 5 frames, frame 1 goes to place
        // 5.
        const int p = falling ? nf + 1 - f : f;
        const float P = cal ? cal->positions(1) : 0.0f;
        const float a = num.frame_values(3, f) + P;
        float angle = a;
        // The first calibrated position shifts every detector and the others are added to it.
        // Without a calibration the detectors lie 6 degrees apart, going down: a frame angle of 90
        // puts detector 3 at 78.
        if (k >= 2) angle = cal ? a + cal->positions(k) : a - 6.0f * static_cast<float>(k - 1);
        float count = num.counts(k, f);
        // Brings the count to the common monitor and corrects for efficiency: 160 counts with F =
        // 1000, efficiency 0.8 and monitor 2000 become 100.
        if (cal) count = count * F / (cal->efficiencies(1, k) * num.frame_values(2, f));
        c.x(p) = angle;
        c.y(p) = count;
        xmin = std::min(xmin, angle);
        xmax = std::max(xmax, angle);
      }
      c.lo = c.x(1);
      c.hi = c.x(nf);
      if (nf >= 2) MG::second_derivative(c.x, c.y, nf, c.y2);
      curves.push_back(std::move(c));
    }
  }
  int npts = 0;
  // If no curve was made, xmin still lies above xmax, and the negative span is refused here.
  if (!grid_points(xmax - xmin, step, false, npts)) {
    fail(" The angular range of the numors to merge is too wide for a pattern!");
    return;
  }
  fill_grid(lead, "K3M", F, time, xmin, xmax, step, npts, pat, [&](float x, float& y, float& s, int& count) {
    for (const Curve& c : curves) {
      if (x < c.lo || x > c.hi) continue;
      float v = c.y(1);
      if (c.x.size() >= 2) MG::splint(c.x, c.y, c.y2, c.x.size(), x, v);
      const float w = cal ? 1.0f / std::fabs(cal->efficiencies(1, c.cell)) : 1.0f;
      ++count;
      y += v;
      s += w * v;
    }
  });
}

// A run here has one angular position: its 9 banks of 64 cells each become a curve over the cells.
// All runs share a fixed grid of 0.125 degrees.
void Merge_N7_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                     std::optional<float> normalisation, std::optional<int> bank, const Detector_Calibration* cal) {
  std::vector<int> runs;
  if (!start_merge(list, n, active, pat, runs)) return;
  const Powder_Numor& lead = list(runs.front());
  if (bank && (*bank < 1 || *bank > 9)) {
    fail(" The bank " + std::to_string(*bank) + " is no bank of N7: the banks are 1 to 9!");
    return;
  }
  for (int r : runs) {
    const Powder_Numor& num = list(r);
    if (num.counts.extent(1) < 64 || num.counts.extent(2) < 9 || num.frame_values.extent(1) < 3 ||
        num.frame_values.extent(2) < 1) {
      fail(" The numor " + detail::numor_text(num.numor) + " has fewer cells than the merge needs!");
      return;
    }
    // Checked with or without a calibration, because each count is divided by the run's monitor.
    if (num.monitor == 0.0f) {
      fail(" The numor " + detail::numor_text(num.numor) + " has no monitor!");
      return;
    }
  }
  if (cal) {
    if (cal->positions.size() < 9 || cal->efficiencies.extent(1) < 64 || cal->efficiencies.extent(2) < 9 ||
        cal->active.extent(1) < 64 || cal->active.extent(2) < 9) {
      fail(" The calibration has fewer cells than the numors to merge!");
      return;
    }
    for (int d = 1; d <= 9; ++d)
      for (int j = 1; j <= 64; ++j)
        if (cal->active(j, d) && cal->efficiencies(j, d) == 0.0f) {
          fail(" The efficiency of cell " + std::to_string(j) + " of bank " + std::to_string(d) +
               " of the calibration is zero!");
          return;
        }
  }
  const float F = normalisation ? *normalisation : lead.monitor;
  float time = 0.0f;
  for (int r : runs) time += list(r).time;

  std::vector<Curve> curves;
  float xmin = 1.0e10f, xmax = -1.0e-10f;
  for (int r : runs) {
    const Powder_Numor& num = list(r);
    for (int d = 1; d <= 9; ++d) {
      Curve c;
      c.run = r;
      c.cell = d;
      c.full_x.allocate(64);
      std::vector<float> xs, ys;
      for (int j = 1; j <= 64; ++j) {
        const float Q = cal ? cal->positions(d) : 0.0f;
        // Banks start 15 degrees apart and cells lie 0.125 apart: from 20 degrees with no shift,
        // cell 5 of bank 3 is at 20 + 30 + 0.5 = 50.5. A bank spans 7.875 degrees, so one run
        // leaves gaps between its banks.
        const float angle = num.frame_values(3, 1) + 15.0f * static_cast<float>(d - 1) + Q +
                            0.125f * static_cast<float>(j - 1);
        // Stored before the test for active cells, so that the table has no holes.
        c.full_x(j) = angle;
        if (cal && !cal->active(j, d)) continue;
        float count = num.counts(j, d) * (F / num.monitor);
        if (cal) count /= std::fabs(cal->efficiencies(j, d));
        xs.push_back(angle);
        ys.push_back(count);
        xmin = std::min(xmin, angle);
        xmax = std::max(xmax, angle);
      }
      // A bank with no active cell gives no curve; the code below reads its first and last points.
      if (xs.empty()) continue;
      const int np = static_cast<int>(xs.size());
      c.x.allocate(np);
      c.y.allocate(np);
      c.y2.allocate(np);
      for (int p = 1; p <= np; ++p) {
        c.x(p) = xs[static_cast<size_t>(p - 1)];
        c.y(p) = ys[static_cast<size_t>(p - 1)];
      }
      c.lo = c.x(1);
      c.hi = c.x(np);
      if (np >= 2) MG::second_derivative(c.x, c.y, np, c.y2);
      curves.push_back(std::move(c));
    }
  }
  int npts = 0;
  // The 8 points per degree match the step of 0.125 passed to fill_grid; the two have to change
  // together.
  if (curves.empty() || !grid_points(xmax - xmin, 8.0f, true, npts)) {
    fail(" The numors to merge have no cell to place on a grid!");
    return;
  }
  fill_grid(lead, "N7", F, time, xmin, xmax, 0.125f, npts, pat, [&](float x, float& y, float& s, int& count) {
    for (const Curve& c : curves) {
      // The choice of bank acts only here: the range of the grid still comes from all banks.
      if (bank && c.cell != *bank) continue;
      if (x < c.lo || x > c.hi) continue;
      const int j = MG::locate_r(c.full_x, 64, x);
      // The spline also runs across inactive cells, so a point located in one is left out and not
      // filled with an interpolated value. The test of j also keeps the table lookups from using
      // index 0.
      if (cal && (j < 1 || !cal->active(j, c.cell))) continue;
      float v = c.y(1);
      if (c.x.size() >= 2) MG::splint(c.x, c.y, c.y2, c.x.size(), x, v);
      // The factor that turned raw counts into y. For N counts scaled by w the variance is w * w *
      // N, which is w * y: 100 counts with w = 2 give y = 200 and a variance of 400.
      float w = F / list(c.run).monitor;
      if (cal) w /= std::fabs(cal->efficiencies(j, c.cell));
      ++count;
      y += v;
      s += w * v;
    }
  });
}

}  // namespace ORVL_Instrument_Runs
