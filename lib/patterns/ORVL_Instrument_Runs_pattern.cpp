// Runs to a powder pattern: the sum of one-frame runs and its pattern, titled with the range of run numbers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;
namespace DP = ORVL_Diffraction_Patterns;

namespace {

// Runs that the list and the flags both hold; a count past either is cut to it.
int usable_count(const Vec<Powder_Numor>& list, int n, std::span<const bool> active) {
  // The smallest of the three bounds wins: n = 5 with 4 runs and 3 flags gives 3. A negative n
  // passes through, and loops from 1 to the result then do nothing.
  return std::min({n, list.size(), static_cast<int>(active.size())});
}

// Runs count from 1 and the flags from 0, hence the i - 1. The index is not checked here, so i
// must lie in 1..usable_count.
bool takes_part(std::span<const bool> active, int i) { return active[static_cast<size_t>(i - 1)]; }

// Whether V35_Cell_Order is a permutation of the cells 1..n, as a V35 calibration read leaves it.
bool cell_order_valid(int n) {
  // With this test first, the loop below stays inside the array. A longer array is accepted, and
  // its entries past the first n are ignored.
  if (V35_Cell_Order.size() < n) return false;
  std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
  for (int i = V35_Cell_Order.lbound(); i < V35_Cell_Order.lbound() + n; ++i) {
    const int c = V35_Cell_Order(i);
    // The range test has to come before seen is indexed. With n entries all in 1..n and none
    // repeated, no cell can be missing: for n = 3 the order 2, 3, 1 passes, while 2, 2, 1 fails at
    // its second entry.
    if (c < 1 || c > n || seen[static_cast<size_t>(c)]) return false;
    seen[static_cast<size_t>(c)] = true;
  }
  return true;
}

}  // namespace

// Picks the route by the instrument name of the first active run. P8T and V35 runs are summed into
// one run that is then converted; K3M and N7 runs go to merge functions of their own. The bank
// reaches only the N7 route, and use_positions and use_order only the summing one.
void Numors_To_Pattern(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Diffraction_Pattern& pat,
                       std::optional<float> normalisation, std::optional<int> bank,
                       const Detector_Calibration* calibration, std::optional<bool> use_positions,
                       std::optional<bool> use_order) {
  // Cleared before the checks, so a call that returns early leaves an empty pattern and not the
  // caller's former data.
  pat = Diffraction_Pattern{};
  Reset_Instrm_Error();
  if (n < 1) {
    fail(" Number of Numors in the List was zero!");
    return;
  }
  const int m = usable_count(list, n, active);
  int first = 0;
  int last = 0;
  for (int i = 1; i <= m; ++i)
    if (takes_part(active, i)) {
      // The first active run is kept once found, while last moves on with each further one. With a
      // single active run both are equal, and the title names that run twice.
      if (first == 0) first = i;
      last = i;
    }
  if (first == 0) {
    fail(" Number of active Numors in the List was zero!");
    return;
  }
  const std::string word =
      vx::rt::trim(vx::rt::upper(vx::rt::adjustl(vx::rt::fit(list(first).instrument.view(), 4))));
  if (word.empty()) {
    fail(" The Instrument name for the first active numor was empty!");
    return;
  }
  if (word == "P8T" || word == "V35") {
    Powder_Numor sum;
    Add_Powder_Numors(list, m, active, sum, calibration);
    // A failed sum must not become a pattern, so the error flag that Add_Powder_Numors leaves
    // behind is tested before the conversion.
    if (!Instrm_Error) Powder_Numor_To_Pattern(sum, pat, normalisation, calibration, use_positions, use_order);
  } else if (word == "K3M") {
    Merge_K3M_Numors(list, m, active, pat, normalisation, calibration);
  } else if (word == "N7") {
    Merge_N7_Numors(list, m, active, pat, normalisation, bank, calibration);
  } else {
    fail(" Not Implemented for the Powder Instrument name: " + word);
  }
  // A route that failed also arrives here and gets its title line, so success has to be read from
  // Instrm_Error and not from the title.
  const std::string line =
      vx::rt::sformat("(2(a,i7))", " Numors added from ", list(first).numor, " to ", list(last).numor);
  pat.title = vx::rt::fit(pat.title.trimmed() + " " + vx::rt::trim(line), 180);
}

// Checks all active runs first and adds afterwards, so a refused call leaves sum as
// Init_Powder_Numor made it. The sum must not be an element of the list, as it is reset before the
// list is read.
void Add_Powder_Numors(const Vec<Powder_Numor>& list, int n, std::span<const bool> active, Powder_Numor& sum,
                       const Detector_Calibration* calibration) {
  Init_Powder_Numor(sum);
  Reset_Instrm_Error();
  if (n < 1) {
    fail(" Number of Numors in the List was zero!");
    return;
  }
  const int m = usable_count(list, n, active);
  int first = 0;
  for (int i = 1; i <= m && first == 0; ++i)
    if (takes_part(active, i)) first = i;
  if (first == 0) {
    fail(" Number of active Numors in the List was zero!");
    return;
  }
  const Powder_Numor& lead = list(first);
  // Runs are compared with the first active one, not with each other: after 1.50, both 1.58 and
  // 1.43 pass, though they lie 0.15 apart.
  for (int i = first; i <= m; ++i)
    if (takes_part(active, i) && std::fabs(list(i).wavelength - lead.wavelength) > 0.1f) {
      fail("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  // Counts are added by cell number, so cell j has to stand at the same angle in the runs; a
  // shifted start would blur the peaks.
  for (int i = first; i <= m; ++i)
    if (takes_part(active, i) && std::fabs(list(i).scans(1) - lead.scans(1)) > 0.1f) {
      fail("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  // Every run gives each cell of the first one, and each cell has a usable efficiency: checked before a sum is made.
  const int cells = lead.nb_pixels;
  for (int i = first; i <= m; ++i) {
    if (!takes_part(active, i)) continue;
    const Powder_Numor& r = list(i);
    // A run read for its header alone can arrive without counts, so allocated() is asked before
    // the extents.
    if (cells < 1 || !r.counts.allocated() || r.counts.extent(2) < 1 || r.counts.extent(1) < 1) {
      fail("Impossible to add the numors selected. Numor " + detail::numor_text(r.numor) + " has no counts!");
      return;
    }
    // A run with more cells than the first passes, and its surplus is left out of the sum.
    if (r.counts.extent(1) < cells) {
      fail("Impossible to add the numors selected. Numor " + detail::numor_text(r.numor) +
           " has fewer cells than the first!");
      return;
    }
  }
  if (calibration) {
    if (calibration->efficiencies.extent(1) < 1 || calibration->efficiencies.extent(2) < cells) {
      fail("Impossible to add the numors selected. The calibration has fewer cells than the numors!");
      return;
    }
    for (int j = 1; j <= cells; ++j) {
      const float e = calibration->efficiencies(1, j);
      // Dividing by such a value would put infinity or NaN into the sum, so the whole addition is
      // refused.
      if (e == 0.0f || !std::isfinite(e)) {
        fail("Impossible to add the numors selected. The efficiency of cell " + std::to_string(j) +
             " of the calibration is zero!");
        return;
      }
    }
  }

  // Totals are kept apart from sum because copying the first run into it also brings that run's
  // own monitor and time. Monitors of 1000 and 1200 give 1000, then 2200.
  float monitor = 0.0f;
  float time = 0.0f;
  for (int i = first; i <= m; ++i) {
    if (!takes_part(active, i)) continue;
    const Powder_Numor& r = list(i);
    if (i == first) {
      sum = r;
      // The copy supplies title, wavelength and angles, but its counts are replaced by zeros. The
      // first run is then added by the same loop as the others, efficiency included, and is not
      // counted twice.
      sum.counts.deallocate();
      sum.counts.allocate(cells, std::max(r.nb_frames, 1), 0.0f);
    }
    monitor += r.monitor;
    time += r.time;
    sum.monitor = monitor;
    sum.time = time;
    for (int j = 1; j <= cells; ++j) {
      const float c = r.counts(j, 1);
      // Efficiency divides: 500 counts in a cell of efficiency 1.25 add 400. Frame 1 alone is
      // summed.
      sum.counts(j, 1) += calibration ? c / calibration->efficiencies(1, j) : c;
    }
  }
}

// Turns frame 1 of a run into a pattern. Instrm_Error is not reset here, so an error set before
// the call is still standing after it.
void Powder_Numor_To_Pattern(const Powder_Numor& num, Diffraction_Pattern& pat, std::optional<float> normalisation,
                             const Detector_Calibration* calibration, std::optional<bool> use_positions,
                             std::optional<bool> use_order) {
  pat = Diffraction_Pattern{};
  // Without counts npts is 0, and the test below then stops before it asks for the second extent.
  const int npts = std::min(num.nb_pixels, num.counts.allocated() ? num.counts.extent(1) : 0);
  if (npts < 1 || num.counts.extent(2) < 1) {
    fail(" The numor " + detail::numor_text(num.numor) + " has no counts to make a pattern!");
    return;
  }
  // What decides is whether an argument was passed, not its value. Positions go before order, and
  // without a calibration neither applies.
  const bool by_positions = calibration && use_positions.has_value();
  const bool by_order = calibration && !use_positions.has_value() && use_order.has_value();
  if ((by_positions || by_order) && !cell_order_valid(npts)) {
    fail(" The cell order of a V35 calibration is needed: read the calibration first!");
    return;
  }
  if (by_positions && calibration->positions.size() < npts) {
    fail(" The calibration has fewer positions than the numor has cells!");
    return;
  }
  // The sign chooses the divisor, negative for time and otherwise monitor, and only the divisor in
  // use has to be nonzero.
  if (normalisation) {
    if (*normalisation < 0.0f && num.time == 0.0f) {
      fail(" Impossible to normalise the pattern: the counting time of the numor is zero!");
      return;
    }
    if (*normalisation >= 0.0f && num.monitor == 0.0f) {
      fail(" Impossible to normalise the pattern: the monitor of the numor is zero!");
      return;
    }
  }
  DP::Allocate_Pattern(pat, npts);
  if (DP::pattern_error) return;
  const float start = num.scans(1);
  const float step = num.scans(2);
  for (int i = 1; i <= npts; ++i) {
    // Point i takes its count from cell c. Reordering needs the permutation checked above, which
    // also keeps c within 1..npts for the counts and the positions.
    const int c = (by_positions || by_order) ? V35_Cell_Order(V35_Cell_Order.lbound() + i - 1) : i;
    // Calibrated positions are offsets from the start angle. Without them the angles are evenly
    // spaced: start 10.0 and step 0.1 put point 3 at 10.2.
    pat.x(i) = by_positions ? calibration->positions(calibration->positions.lbound() + c - 1) + start
                            : start + static_cast<float>(i - 1) * step;
    pat.y(i) = num.counts(c, 1);
    // Here sigma holds the variance, which for a plain count equals the count itself. That is why
    // normalising multiplies it by f * f.
    pat.sigma(i) = pat.y(i);
    pat.contributions(i) = 1;
  }
  pat.title = vx::rt::fit(num.title.trimmed() + ", Instr: " + num.instrument.trimmed() + ", Header:" +
                              num.header.trimmed(), 180);
  pat.kind = "neutrons_cw";
  pat.scat_var = "2theta";
  pat.instrument = num.instrument.view();
  pat.xmin = pat.x(1);
  pat.xmax = pat.x(npts);
  pat.step = step;
  pat.monitor = num.monitor;
  pat.count_time = num.time;
  pat.tsample = num.conditions(3);
  pat.tsetting = num.conditions(1);
  pat.x_conversion(1) = num.wavelength;
  pat.norm_monitor = num.monitor;
  if (normalisation) {
    const float v = *normalisation;
    float f;
    // With v = -60 and a time of 120, f is 0.5 and a monitor of 10000 becomes 5000. With v = 1000
    // and a monitor of 4000, f is 0.25 and the monitor becomes 1000.
    if (v < 0.0f) {
      f = std::fabs(v) / num.time;
      pat.norm_monitor = num.monitor * f;
    } else {
      f = v / num.monitor;
      pat.norm_monitor = v;
    }
    for (int i = 1; i <= npts; ++i) {
      pat.y(i) *= f;
      // For f = 0.5 a count of 400 with variance 400 becomes 200 with variance 100.
      pat.sigma(i) *= f * f;
    }
  }
  // The limits are taken after normalising, so they fit the final y. The lower start is -max()
  // because min() of a float is its smallest positive normal value.
  pat.ymin = std::numeric_limits<float>::max();
  pat.ymax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= npts; ++i) {
    pat.ymin = std::min(pat.ymin, pat.y(i));
    pat.ymax = std::max(pat.ymax, pat.y(i));
  }
}

}  // namespace ORVL_Instrument_Runs
