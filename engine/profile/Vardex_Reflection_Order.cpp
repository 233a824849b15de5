#include "profile/Vardex_Reflection_Order.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Reflection_Order::Reflection_Order_Access {
  static constexpr Reflection_Order_Variables& Values = Reflection_Order_Store::Values;
};
namespace {
auto& V = Vardex_Reflection_Order::Reflection_Order_Access::Values;
}

namespace Vardex_Reflection_Order {

void Reset_Reflection_Order_Variables() { V = Reflection_Order_Variables{}; }

void Set_Point_Background(std::function<float(int i, int n)> background) { V.Point_Background = std::move(background); }

namespace {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;

template <typename... Args>
void listing(std::string_view fmt, const Args&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

bool valid_phase(int ph) { return ph >= 1 && ph <= D::NPHT; }

// The point of pattern n whose interval holds the abscissa v (the first or the last beyond the ends).
int located_point(int n, int npts, float v) {
  if (npts < 1) return 0;
  if (v <= D::TXV(1, n)) return 1;
  if (v >= D::TXV(npts, n)) return npts;
  int a = 0, b = npts + 1;
  while (b - a > 1) {
    const int mid = (a + b) / 2;
    if (v > D::TXV(mid, n))
      a = mid;
    else
      b = mid;
  }
  return a;
}

// Point range [i1, i2] of the abscissa interval [lo, hi] of a pattern; false when the interval reaches no point.
struct Point_Grid {
  bool equal_steps = false;
  float thmin = 0.0f, step = 0.0f;
  int npts = 0, n = 0;  // the pattern whose abscissae hold the points when the steps are not equal

  // Index of an abscissa as the equally spaced grid rounds it, kept within [-1, npts + 1] before the cut to an
  // integer so that far-away or undefined values cannot overflow it.
  int rounded(float v) const {
    float r = (v - thmin) / step + 1.5f;
    if (std::isnan(r)) return -1;
    r = std::clamp(r, -1.0f, static_cast<float>(npts + 1));
    return static_cast<int>(r);
  }
  int located(float v) const { return located_point(n, npts, v); }

  bool range(float lo, float hi, int& i1, int& i2) const {
    if (npts < 1 || !std::isfinite(lo) || !std::isfinite(hi)) return false;
    if (equal_steps) {
      i1 = rounded(lo);
      i2 = rounded(hi);
      if (i1 > npts || i2 < 1) return false;  // wholly outside: no point is marked
    } else {
      if (hi < D::TXV(1, n) || lo > D::TXV(npts, n)) return false;
      i1 = located(lo);
      i2 = located(hi);
    }
    i1 = std::min(std::max(i1, 1), npts);
    i2 = std::min(i2, npts);
    return true;
  }

  // The same indices for an excluded region: j2 is kept at npts when the region reaches beyond the pattern.
  void region(float lo, float hi, int& j1, int& j2) const {
    if (equal_steps) {
      j1 = rounded(lo);
      j2 = rounded(hi);
    } else {
      // A region beyond either end of the abscissae excludes no point there.
      j1 = (std::isnan(lo) || lo > D::TXV(npts, n)) ? npts + 1 : located(lo);
      j2 = (std::isnan(hi) || hi < D::TXV(1, n)) ? 0 : located(hi);
    }
    j1 = std::max(j1, 1);
    j2 = std::min(j2, npts);
  }
};

// The grid of pattern n's points as they stand.
Point_Grid grid_of(int n, int npts) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  Point_Grid grid;
  grid.equal_steps = p.Step_Constant == 1;
  grid.thmin = p.Thmin;
  grid.step = p.Step;
  grid.npts = npts;
  grid.n = n;
  return grid;
}

int pattern_points(int n) {
  const bool points = D::TXV.allocated() && n >= 1 && n <= D::TXV.extent(2);
  return points ? std::clamp(RD::Pattern(n).NPTS, 0, D::TXV.extent(1)) : 0;
}

int list_length(int n) {
  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  int nref = 0;
  for (int ph = 1; ph <= nph; ++ph) nref += RD::Phase_Pattern(ph, n).N_Refl;
  return nref;
}

const char* unit_text(int uni) {
  switch (uni) {
    case 0: return "  2theta  ";
    case 1: return " T.O.F. us";
    case 2: return "Energy Kev";
    case 3: return "  Q-value ";
    case 4: return "  S-value ";
    default: return "          ";
  }
}

void list_reflections(int n, int nref) {
  for (int k = 1; k <= nref; ++k) {
    const auto c = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
    const bool with_vk = valid_phase(c.phase) && RD::Phase(c.phase).Nvk != 0;
    if ((k - 1) % 100 == 0) {
      if (with_vk)
        listing("(a)", " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF ");
      else
        listing("(a)", " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
    }
    if (with_vk)
      listing("(i4,i6,i5,2i4,i5,i8,6f14.5)", k, c.wavelength, c.h, c.k, c.l, D::IHKL(k, n), c.phase, D::REFS(k, 1, n),
              D::REFS(k, 2, n), D::REFS(k, 3, n), D::REFS(k, 4, n), D::REFS(k, 5, n), D::REFS(k, 6, n));
    else
      listing("(i4,i6,i5,2i4,i7,6f14.5)", k, c.wavelength, c.h, c.k, c.l, c.phase, D::REFS(k, 1, n), D::REFS(k, 2, n),
              D::REFS(k, 3, n), D::REFS(k, 4, n), D::REFS(k, 5, n), D::REFS(k, 6, n));
  }
}

void list_points(int n, int npts, const std::vector<int>& first, const std::vector<int>& last) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const std::string unit = unit_text(p.Uni);
  if (p.Step_Constant == 1)
    listing("(a,f10.4,a,f10.4,a,f10.5,a,a)", " Pattern from ", p.Thmin, " to", p.Thmax, " in steps of ", p.Step, " ",
            unit);
  else
    listing("(a,f10.4,a,f10.4,a,a)", "Pattern from ", p.Thmin, " to ", p.Thmax, " in", unit);
  listing("(a)", "   " + unit + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
  for (int i = 1; i <= npts; ++i) {
    const float b = Background_At(i, n);
    listing("(f13.4,f13.2,f14.2,f13.2,f14.2,2i5)", D::TXV(i, n), D::Y(i, n), b, D::Y(i, n) - b, D::VAR(i, n),
            first[static_cast<size_t>(i)], last[static_cast<size_t>(i)]);
  }
}

[[noreturn]] void excessive_overlap(int n, int i, int count) {
  FE::Write_Line(" Excessive peak overlap! (see *.OUT)");
  listing("(a,i3)", " => Excessive peak overlap for pattern ", n);
  listing("(a,i6,a,i6,a)", "    at the ", i, "th step there are ", count, " reflections");
  listing("(a)", " => Solutions: ");
  listing("(a,f8.3)", "    Decrease the value of *WDT* which is now ", RD::Pattern(n).Wdt);
  listing("(a)", "    Perhaps the FWHM parameters give too broad peaks");
  listing("(a)", "    Change the starting values of FWHM parameters!");
  listing("(a)", "    The maximun allowed number of reflections contributing");
  listing("(a,i6)", "    to a single point is: ", D::MaxOVERL);
  FE::Fatal_Stop(" Excessive peak overlap", 1);
  std::abort();  // Fatal_Stop with a stop flag never returns
}

// The windows of the pattern's phases as a list generated now would take them, made once for an ordering: a list
// that follows refined positions gives points only to the entries such a list would hold, so that its fit is the
// one a run started from the current values would make.
class Generated_Range {
 public:
  explicit Generated_Range(int n) : n_(n), windows_(static_cast<size_t>(std::clamp(RD::Run.Nph, 0, D::NPHT)) + 1) {}

  // Entry k, whose peak stands at x with its window low below and high above it: in the s window of its phase (a
  // propagation vector by itself always is), and unless its phase has propagation vectors, at a position inside the
  // window or with a window that reaches the range's points.
  bool holds(int k, float x, float low, float high) {
    const auto code = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n_));
    const int ph = code.phase;
    if (!valid_phase(ph) || static_cast<size_t>(ph) >= windows_.size()) return true;
    auto& w = windows_[static_cast<size_t>(ph)];
    if (!w) w = Vardex_Reflections::Generation_Window_Of(n_, ph);
    const bool alone = code.h == 0 && code.k == 0 && code.l == 0;
    if (!alone) {
      const float s = sin_theta_over_lambda(k, ph, code);
      if (!(s >= w->s_min && s <= w->s_max)) return false;
    }
    return w->Holds_Position(x, low, high);
  }

 private:
  // sin(theta)/lambda of entry k from the phase's current cell, as the generation takes it: the scattering vector
  // is the entry's indices plus its propagation vector (none for a phase given by its magnetic group).
  float sin_theta_over_lambda(int k, int ph, const Vardex_Reflections::Reflection_Code& code) const {
    const RD::Phase_Record& phase = RD::Phase(ph);
    vx::rt::V3<float> hr{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n_);
    if (iv >= 1 && iv <= D::N_EQ)
      for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
    return ORVL_Reflection_Utilities::Sin_Theta_Over_Lambda_R(hr, phase.Cell);
  }

  int n_;
  std::vector<std::optional<Vardex_Reflections::Generation_Window>> windows_;
};

std::vector<Reflection_Order_Variables::Window>& kept_windows(int n) {
  auto& kept = V.Ordered_Windows;
  if (kept.size() <= static_cast<size_t>(n)) kept.resize(static_cast<size_t>(n) + 1);
  return kept[static_cast<size_t>(n)];
}

using Coverage = Reflection_Order_Variables::Coverage;

Coverage& coverage_of(int n) {
  auto& all = V.Point_Coverage;
  if (all.size() <= static_cast<size_t>(n)) all.resize(static_cast<size_t>(n) + 1);
  return all[static_cast<size_t>(n)];
}

void ensure_kr(int n) {
  const int cols = std::max(D::N_PATT, n);
  if (!D::KR.allocated() || D::KR.extent(1) < D::MaxPOINT || D::KR.extent(2) < cols)
    D::KR.allocate(D::MaxPOINT + 1, cols, 0);
}

}  // namespace

void Order_Reflections_Per_Point(int n, int npts, bool follow_generation) {
  FE::Write_Message(" Ordering reflections contributing to each point for pattern:", n, 0.0f, 1);
  const RD::Pattern_Record& p = RD::Pattern(n);
  ensure_kr(n);

  // 1. The pattern's list, ordered by position when several phases share it.
  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  int nref = 0;
  for (int ph = 1; ph <= nph; ++ph) nref += RD::Phase_Pattern(ph, n).N_Refl;
  const bool store = D::REFS.allocated() && D::IREFS.allocated() && n <= D::REFS.extent(3) && n <= D::IREFS.extent(2);
  nref = store ? std::clamp(nref, 0, std::min(D::REFS.extent(1), D::IREFS.extent(1))) : 0;
  if (nph >= 2 && nref > 0) Vardex_Reflections::Sort_Reflections(n, D::MaxREFLX, Vardex_Reflections::All_Phases);

  // 2. The work table, one (first, last) pair per point.
  const bool points = D::TXV.allocated() && n <= D::TXV.extent(2);
  npts = points ? std::clamp(npts, 0, std::min(D::TXV.extent(1), KR.extent(1))) : 0;
  std::vector<int> first(static_cast<size_t>(npts) + 1, 0), last(static_cast<size_t>(npts) + 1, 0);

  // 3. Reflection listing.
  if (p.Ls3 != 0) list_reflections(n, nref);

  const Point_Grid grid = grid_of(n, npts);

  // 4. Windows of the reflections; the list is ordered, so the first marking is the lowest index. The centres are
  // kept: a later cycle orders the list again once a reflection has left where this one put it.
  std::vector<Reflection_Order_Variables::Window>& kept = kept_windows(n);
  kept.assign(static_cast<size_t>(nref) + 1, Reflection_Order_Variables::Window{});
  Generated_Range range(n);
  std::vector<unsigned char> held(static_cast<size_t>(nref) + 1, 1);
  // The entries whose peaks stand inside the points' abscissae, from the first to the last of them.
  Coverage cov;
  cov.npts = npts;
  cov.nref = nref;
  cov.inner_first = nref + 1;
  const float x_lo = npts > 0 ? D::TXV(1, n) : 0.0f, x_hi = npts > 0 ? D::TXV(npts, n) : 0.0f;
  for (int k = 1; k <= nref; ++k) {
    const auto [x, low, high] = Vardex_Reflections::Window_Of_Entry(n, k);
    kept[static_cast<size_t>(k)] = {x, low, high};
    if (follow_generation && !range.holds(k, x, low, high)) held[static_cast<size_t>(k)] = 0;
    if (x >= x_lo && x <= x_hi) {
      cov.inner_first = std::min(cov.inner_first, k);
      cov.inner_end = k;
    }
  }
  // The first entry a list generated now would hold, which the first covered point starts at.
  int first_held = follow_generation ? 0 : 1;
  cov.inner_last.assign(static_cast<size_t>(npts) + 2, 0);
  std::vector<int> apart_count(static_cast<size_t>(npts) + 2, 0);
  for (int k = 1; k <= nref; ++k) {
    if (held[static_cast<size_t>(k)] == 0) continue;
    if (first_held == 0) first_held = k;
    const auto& [x, low, high] = kept[static_cast<size_t>(k)];
    int i1 = 0, i2 = 0;
    if (!grid.range(x - low, x + high, i1, i2)) continue;
    const bool inner = k >= cov.inner_first && k <= cov.inner_end;
    if (!inner && i1 <= i2) {
      cov.apart_spans.push_back({k, i1, i2});
      ++apart_count[static_cast<size_t>(i1)];
      --apart_count[static_cast<size_t>(i2) + 1];
    }
    for (int i = i1; i <= i2; ++i) {
      last[static_cast<size_t>(i)] = k;
      if (first[static_cast<size_t>(i)] == 0) first[static_cast<size_t>(i)] = k;
      if (inner) cov.inner_last[static_cast<size_t>(i)] = k;
    }
  }
  // The entries kept apart, point by point in the order of the list.
  cov.apart_start.assign(static_cast<size_t>(npts) + 2, 0);
  for (int i = 1, open = 0; i <= npts; ++i) {
    open += apart_count[static_cast<size_t>(i)];
    cov.apart_start[static_cast<size_t>(i) + 1] = cov.apart_start[static_cast<size_t>(i)] + open;
  }
  cov.apart.assign(static_cast<size_t>(cov.apart_start[static_cast<size_t>(npts) + 1]), 0);
  {
    std::vector<int> fill(cov.apart_start.begin(), cov.apart_start.end());
    for (const auto& a : cov.apart_spans)
      for (int i = a.i1; i <= a.i2; ++i) cov.apart[static_cast<size_t>(fill[static_cast<size_t>(i)]++)] = a.k;
  }
  coverage_of(n) = std::move(cov);

  // 5. Excluded regions.
  for (int r = 1; r <= std::min(p.Nex, D::IEXCL); ++r) {
    if (p.Excl_High(r) <= p.Thmin) continue;
    if (npts < 1) break;
    int j1 = 0, j2 = 0;
    grid.region(p.Excl_Low(r), p.Excl_High(r), j1, j2);
    for (int i = j1; i <= j2; ++i) {
      first[static_cast<size_t>(i)] = 0;
      last[static_cast<size_t>(i)] = 1;
    }
    if (j2 >= npts) break;
  }

  // 6. The first point that starts beyond reflection 1 starts at 1: at the first entry a list generated now
  // would hold, for a list that follows refined positions.
  for (int i = 1; first_held >= 1 && i <= npts; ++i) {
    if (first[static_cast<size_t>(i)] > first_held) {
      first[static_cast<size_t>(i)] = first_held;
      break;
    }
  }

  // 7. The packed ranges.
  const KR_Code base = D::MaxREFLX;
  for (int i = 1; i <= npts; ++i)
    D::KR(i, n) = static_cast<KR_Code>(first[static_cast<size_t>(i)]) + base * last[static_cast<size_t>(i)];
  {
    Coverage& held_cov = coverage_of(n);
    held_cov.range_code.assign(static_cast<size_t>(npts) + 1, 0);
    for (int i = 1; i <= npts; ++i) held_cov.range_code[static_cast<size_t>(i)] = D::KR(i, n);
  }

  // 8. Point listing.
  // Without the profile calculation's routine the listing shows the stored background.
  if (p.Ls2 == 1) list_points(n, npts, first, last);

  // 9. Overlap limit of the slot ring.
  for (int i = 1; i <= npts; ++i) {
    const int count = last[static_cast<size_t>(i)] - first[static_cast<size_t>(i)] + 1;
    if (count > D::MaxOVERL) excessive_overlap(n, i, count);
  }

  // 10. Presence.
  int covered = 0;
  for (int i = 1; i <= npts; ++i) {
    if (KR(i, n) != 0 && KR(i, n) != base) {
      covered = i;
      break;
    }
  }
  if (covered == 0) FE::Fatal_Stop(" NO REFLECTIONS FOUND -> Check your input data", 1);

  // 11. Asymmetry usage.
  if (p.Uni == 0 && nph >= 1) {
    const int k1 = First_Refl(KR(covered, n), D::MaxREFLX);
    if (k1 >= 1 && k1 <= nref && D::REFS(k1, 2, n) >= p.AsyLim && RD::Phase_Pattern(1, n).Num(RD::slot::Asy1) != 0) {
      listing("(a)", " => Asymmetry parameters usage invalid !!");
      FE::Write_Line(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
      FE::Fatal_Stop(" Asymmetry parameters usage invalid !!", 1);
    }
  }

  // 12. Preferred-orientation usage.
  for (int ph = 1; ph <= nph; ++ph) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
    if (std::fabs(pp.Val(RD::slot::Pref1)) < 1.0e-7f && std::fabs(pp.Val(RD::slot::Pref2)) < 1.0e-7f &&
        pp.Num(RD::slot::Pref2) != 0) {
      listing("(a)", " => Preferred orientation usage invalid !!");
      FE::Write_Line(" Preferred orientation usage invalid !!");
      FE::Fatal_Stop(" Preferred orientation usage invalid !!", 1);
    }
  }
}

bool Reflections_Moved(int n) {
  if (n < 1 || V.Ordered_Windows.size() <= static_cast<size_t>(n)) return true;
  const std::vector<Reflection_Order_Variables::Window>& kept = V.Ordered_Windows[static_cast<size_t>(n)];
  const int nref = static_cast<int>(kept.size()) - 1;
  if (nref < 1) return false;
  for (int k = 1; k <= nref; ++k) {
    const auto [x, low, high] = Vardex_Reflections::Window_Of_Entry(n, k);
    // A rounding of the position (another order of its sums) is no move, whatever the width.
    const float width = std::fabs(D::REFS(k, 1, n));
    const float allowed = std::max(Ordering_Tolerance * width, Vardex_Reflections::Coincident_Position * std::fabs(x));
    const auto& w = kept[static_cast<size_t>(k)];
    if (!(std::fabs(x - w.x) <= allowed)) return true;
    // An end of the window moves as far as its centre would when the peak widens.
    const float edge = Ordering_Tolerance * width;
    if (!(std::fabs(low - w.low) <= edge) || !(std::fabs(high - w.high) <= edge)) return true;
  }
  return false;
}

int Keep_Generated_Reflections(int n) {
  const RD::Pattern_Record& p = RD::Pattern(n);
  const int nph = std::clamp(RD::Run.Nph, 0, D::NPHT);
  int nref = 0;
  for (int ph = 1; ph <= nph; ++ph) nref += RD::Phase_Pattern(ph, n).N_Refl;
  if (!D::REFS.allocated() || !D::IREFS.allocated() || n > D::REFS.extent(3) || n > D::IREFS.extent(2)) return 0;
  nref = std::clamp(nref, 0, std::min(D::REFS.extent(1), D::IREFS.extent(1)));
  if (nref < 1) return 0;
  Generated_Range range(n);
  std::vector<bool> keep(static_cast<size_t>(nref) + 1, true);
  // before[k]: the entries kept among 1 .. k, which renumber the ranges.
  std::vector<int> before(static_cast<size_t>(nref) + 1, 0);
  for (int k = 1; k <= nref; ++k) {
    const auto [x, low, high] = Vardex_Reflections::Window_Of_Entry(n, k);
    keep[static_cast<size_t>(k)] = range.holds(k, x, low, high);
    before[static_cast<size_t>(k)] = before[static_cast<size_t>(k - 1)] + (keep[static_cast<size_t>(k)] ? 1 : 0);
  }
  const int kept = before[static_cast<size_t>(nref)];
  if (kept == nref) return 0;
  Vardex_Reflections::Keep_Reflections(n, keep);
  // A range's ends are entries whose windows reach its point, so both are kept; a range whose first entry would
  // not be starts at the next kept one.
  const KR_Code base = D::MaxREFLX;
  const bool points = D::KR.allocated() && n <= D::KR.extent(2);
  const int npts = points ? std::clamp(p.NPTS, 0, D::KR.extent(1)) : 0;
  for (int i = 1; i <= npts; ++i) {
    const KR_Code code = D::KR(i, n);
    if (code == 0 || code == base) continue;
    int first = First_Refl(code, D::MaxREFLX), last = Last_Refl(code, D::MaxREFLX);
    if (first < 1 || last < first || last > nref) continue;
    first = before[static_cast<size_t>(first - 1)] + 1;
    last = before[static_cast<size_t>(last)];
    D::KR(i, n) = last >= first ? static_cast<KR_Code>(first) + base * last : 0;
  }
  if (V.Ordered_Windows.size() > static_cast<size_t>(n)) V.Ordered_Windows[static_cast<size_t>(n)].clear();
  // The entries of the points, renumbered as their ranges are.
  if (V.Point_Coverage.size() > static_cast<size_t>(n)) {
    Coverage& cov = V.Point_Coverage[static_cast<size_t>(n)];
    if (cov.nref == nref) {
      const auto renumbered = [&](int k) { return before[static_cast<size_t>(std::clamp(k, 0, nref))]; };
      cov.inner_first = renumbered(cov.inner_first - 1) + 1;
      cov.inner_end = renumbered(cov.inner_end);
      for (int& k : cov.inner_last) k = renumbered(k);
      std::vector<int> start(cov.apart_start.size(), 0), apart;
      for (size_t i = 1; i + 1 < cov.apart_start.size(); ++i) {
        for (int a = cov.apart_start[i]; a < cov.apart_start[i + 1]; ++a) {
          const int k = cov.apart[static_cast<size_t>(a)];
          if (keep[static_cast<size_t>(k)]) apart.push_back(renumbered(k));
        }
        start[i + 1] = static_cast<int>(apart.size());
      }
      cov.apart_start = std::move(start);
      cov.apart = std::move(apart);
      std::erase_if(cov.apart_spans, [&](const Coverage::Span& a) { return !keep[static_cast<size_t>(a.k)]; });
      for (auto& a : cov.apart_spans) a.k = renumbered(a.k);
      cov.nref = kept;
      for (int i = 1; i <= std::min(npts, cov.npts); ++i) cov.range_code[static_cast<size_t>(i)] = D::KR(i, n);
    } else {
      cov = Coverage{};
    }
  }
  return nref - kept;
}

const Coverage* Coverage_Of(int n) {
  if (n < 1 || V.Point_Coverage.size() <= static_cast<size_t>(n)) return nullptr;
  const Coverage& cov = V.Point_Coverage[static_cast<size_t>(n)];
  if (cov.npts < 1 || cov.npts != pattern_points(n) || cov.nref != list_length(n)) return nullptr;
  return &cov;
}

Point_Entries::Point_Entries(int n, int i, int first, int last) {
  next_ = first;
  range_end_ = first > 0 ? last : -1;
  const Coverage* cov = Coverage_Of(n);
  if (first > 0 && cov != nullptr && Holds_Point(*cov, i, first, last)) {
    const size_t u = static_cast<size_t>(i);
    next_ = std::max(first, cov->inner_first);
    range_end_ = std::min(last, cov->inner_last[u]);
    apart_ = cov->apart.data() + cov->apart_start[u];
    apart_end_ = cov->apart.data() + cov->apart_start[u + 1];
  }
  advance();
}

void Point_Entries::advance() {
  // The entries apart below the inner ones come first, those above them last.
  if (apart_ != apart_end_ && (*apart_ < next_ || next_ > range_end_)) {
    k_ = *apart_++;
    return;
  }
  k_ = next_ <= range_end_ ? next_++ : 0;
}

bool Window_Points(int n, float lo, float hi, int& i1, int& i2) {
  return grid_of(n, pattern_points(n)).range(lo, hi, i1, i2);
}

bool Entry_In_Range(int n, const Vardex_Reflections::Entry_Window& w) {
  int i1 = 0, i2 = 0;
  if (!Entry_Points(n, w, i1, i2) || i2 < i1) return false;
  const RD::Pattern_Record& p = RD::Pattern(n);
  const float f = p.Dum3_Factor;
  for (int e = 1; e <= std::clamp(p.Nex, 0, D::IEXCL); ++e)
    if (p.Excl_Low(e) - f * w.low <= w.x && w.x <= p.Excl_High(e) + f * w.high) return false;
  return true;
}

}  // namespace Vardex_Reflection_Order
