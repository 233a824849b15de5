// Reflections contributing to each point: the packed ranges of hand-built reflection lists against a brute-force
// scan over the points, the energy windows, the listings, the four stops and the path this build refuses.
#include "dimensions_test_access.hpp"
#include "profile/Vardex_Reflection_Order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace VO = Vardex_Reflection_Order;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

// Fortran-style unit number on which the tests open job.out; the ordering writes its lists and its
// stop messages there.
constexpr int Listing = 7;

// Puts the global stores into a known state for one job. The sizes are set between the release and
// the new allocation so that the arrays are made for them. max_reflx is more than a size: it is
// also the divisor that packs and unpacks the point ranges, so the expected codes of a test depend
// on it.
void fresh_job(int max_point, int max_reflx, int max_overl, int npatt) {
  D::Deallocate_Arrays();
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = max_point;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = max_reflx;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = max_overl;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = npatt;
  D::Allocate_Arrays();
  RD::Set_Control_Defaults();
  for (int ph = 1; ph <= D::NPHT; ++ph) RD::Clear_Phase_Record(RD::Phase(ph));
  for (auto& pp : RD::Phase_Pattern) pp = RD::Phase_Pattern_Record{};
  // A background routine installed by an earlier test would otherwise still be in the store. With
  // none set, the listing takes the stored BK values.
  Vardex_Test_Access::values<VO::Reflection_Order_Store>().Point_Background = nullptr;
}

// One entry of a hand-built reflection list. halfl widens only the right side of the window, and
// only for the phase that load gives profile 11.
struct Refl {
  int phase;
  int wl;
  float pos;   // REFS(k,2)
  float fwhm;  // REFS(k,1)
  float halfl = 0.0f;
};

// A test pattern together with the corrections applied to its reflections. The defaults give 200
// points from 10 to 19.95. With wdt 4 a reflection of fwhm 0.1 has a window of 0.4 on each side,
// about 16 points in all.
struct Pat {
  double thmin = 10.0;
  double step = 0.05;
  int npts = 200;
  bool equal = true;
  std::vector<double> x;  // abscissae when not equal
  double wdt = 4.0;
  double zero = 0.0, sycos = 0.0, sysin = 0.0;
  std::vector<std::pair<double, double>> excl;
  // Phases count from 1, so 0 leaves every phase with profile 7.
  int npr11_phase = 0;  // a phase with profile 11
  double phzero = 0.0;  // own zero of phase 2
};

// Packs phase, wavelength and indices into one integer. Each index is shifted by 128 to fill eight
// bits, so it must lie in -128 to 127, and wl has three bits. Phases above 8 are stored as phase -
// 8 with a negative sign, which keeps the value within 32 bits. Phase 1, wl 1, indices 1 1 2 give
// 2^27 + 2^24 + 129*65536 + 129*256 + 130 = 159482242.
int code(int phase, int wl, int h, int k, int l) {
  const int f = phase <= 8 ? phase : phase - 8;
  const int s = phase <= 8 ? 1 : -1;
  return s * (f * (1 << 27) + wl * (1 << 24) + (h + 128) * (1 << 16) + (k + 128) * (1 << 8) + (l + 128));
}

// Points are numbered from 1, as in the engine's arrays, while the vector x starts at 0.
double abscissa(const Pat& p, int i) { return p.equal ? p.thmin + (i - 1) * p.step : p.x[static_cast<size_t>(i - 1)]; }

// Writes the pattern and its reflection list into the stores as pattern n. It needs the arrays
// from fresh_job. Entries keep the order of refls, and each phase's N_Refl is counted from them.
void load(int n, const Pat& p, const std::vector<Refl>& refls) {
  RD::Pattern_Record& r = RD::Pattern(n);
  r.Uni = 0;
  r.Thmin = static_cast<float>(p.thmin);
  r.Step = static_cast<float>(p.step);
  r.Step_Constant = p.equal ? 1 : 0;
  const int np = p.equal ? p.npts : static_cast<int>(p.x.size());
  r.NPTS = np;
  r.Thmax = static_cast<float>(abscissa(p, np));
  r.Wdt = static_cast<float>(p.wdt);
  r.Glb(1) = static_cast<float>(p.zero);
  r.Glb(2) = static_cast<float>(p.sycos);
  r.Glb(3) = static_cast<float>(p.sysin);
  // High enough that the asymmetry stop stays out of the way; the cases that want it lower the
  // limit after load.
  r.AsyLim = 180.0f;
  r.Nex = static_cast<int>(p.excl.size());
  for (size_t j = 0; j < p.excl.size(); ++j) {
    r.Excl_Low(static_cast<int>(j) + 1) = static_cast<float>(p.excl[j].first);
    r.Excl_High(static_cast<int>(j) + 1) = static_cast<float>(p.excl[j].second);
  }
  for (int i = 1; i <= np; ++i) {
    D::TXV(i, n) = static_cast<float>(abscissa(p, i));
    // Plain values that can be recognised in the listing: point 2 shows 102 for the intensity and
    // 10 for the variance.
    D::Y(i, n) = 100.0f + static_cast<float>(i);
    D::VAR(i, n) = 10.0f;
  }
  int nph = 0;
  // The counts are built by adding one for each entry below, so values left by an earlier load
  // must go first.
  for (int ph = 1; ph <= D::NPHT; ++ph) RD::Phase_Pattern(ph, n).N_Refl = 0;
  for (size_t j = 0; j < refls.size(); ++j) {
    const int k = static_cast<int>(j) + 1;
    const Refl& f = refls[j];
    D::IREFS(k, n) = code(f.phase, f.wl, k % 5, 1, 2);
    D::REFS(k, 1, n) = f.fwhm;
    D::REFS(k, 2, n) = f.pos;
    D::REFS(k, 4, n) = static_cast<float>(k);  // a tag that follows its entry through the sort
    D::HALFL(k, n) = f.halfl;
    RD::Phase_Pattern(f.phase, n).N_Refl += 1;
    RD::Phase_Pattern(f.phase, n).Npr = f.phase == p.npr11_phase ? 11 : 7;
    nph = std::max(nph, f.phase);
  }
  // Written for phase 2 even when the list has only phase 1; window() adds this shift to entries
  // of phase 2 alone.
  RD::Phase_Pattern(2, n).Val(95) = static_cast<float>(p.phzero);
  // The number of phases is only ever raised here. A test that loops over cases must put Run.Nph
  // back to 1 itself, or a two-phase case would make later single-phase cases sort.
  RD::Run.Nph = std::max(RD::Run.Nph, nph);
}

// The interval of the abscissa within which one reflection contributes, after the zero and
// displacement corrections.
struct Window {
  double lo, hi;
};

// Corrected window of stored entry k, in double.
Window window(int n, const Pat& p, int k) {
  // The position is read from the store and not from the fixture, because the ordering may have
  // sorted the entries since load.
  const double pos = D::REFS(k, 2, n);
  // Undoes the packing of code(): the bits above 27 give the phase, and a negative sign adds 8, so
  // phase 9 is stored as -(1 << 27 ...) and comes back as 1 + 8.
  const int ph = (std::abs(D::IREFS(k, n)) >> 27) + (D::IREFS(k, n) < 0 ? 8 : 0);
  // Half the scattering angle in radians; 57.2958 is the number of degrees in a radian.
  const double th = pos / 2.0 / 57.2958;
  const double zero = p.zero + (ph == 2 ? p.phzero : 0.0);
  const double x = pos + zero + p.sycos * std::cos(th) + p.sysin * std::sin(2.0 * th);
  const double low = p.wdt * static_cast<double>(D::REFS(k, 1, n));
  // Profile 11 has separate widths. With fwhm 0.1, halfl 0.2017 and wdt 4 the window runs from 0.4
  // below the position to 0.8068 above it.
  const double high = ph == p.npr11_phase ? p.wdt * static_cast<double>(D::HALFL(k, n)) : low;
  return {x - low, x + high};
}

// Is point i reached by the interval [lo, hi]? Equal steps: the point's cell [t - step/2, t + step/2);
// otherwise the points from the one at or below lo to the last at or below hi.
bool reaches(const Pat& p, int np, int i, double lo, double hi) {
  const double t = abscissa(p, i);
  // The upper edge of a cell belongs to the next point, hence < on one side and >= on the other.
  if (p.equal) return lo < t + p.step / 2.0 && hi >= t - p.step / 2.0;
  if (hi < abscissa(p, 1) || lo > abscissa(p, np)) return false;
  // With points at 10, 10.101 and 10.204, the window [10.15, 10.18] holds no point but still
  // reaches the second one: its successor lies above 10.15 and it lies below 10.18 itself. A
  // window narrower than the step therefore marks one point at least.
  return (i == np || abscissa(p, i + 1) > lo) && (i == 1 || t <= hi);
}

// The ranges by a scan over the points, each point asking every entry.
std::vector<std::int64_t> brute_force(int n, const Pat& p, int nref) {
  // Slot 0 is unused so that points keep their numbers from 1. A first of 0 means that no
  // reflection has reached the point yet.
  const int np = RD::Pattern(n).NPTS;
  std::vector<int> first(np + 1, 0), last(np + 1, 0);
  for (int i = 1; i <= np; ++i)
    for (int k = 1; k <= nref; ++k) {
      const Window w = window(n, p, k);
      if (!reaches(p, np, i, w.lo, w.hi)) continue;
      // Entries are scanned upwards, so the first hit is the smallest number. The range runs from
      // the smallest to the largest hit and may enclose entries that miss the point.
      if (first[i] == 0) first[i] = k;
      last[i] = std::max(last[i], k);
    }
  for (const auto& [lo, hi] : p.excl) {
    // A region that ends at or below the start of the pattern is skipped and does not end the scan
    // of the regions.
    if (hi <= p.thmin) continue;
    // An excluded point gets first 0 and last 1, that is the code MaxREFLX, which differs from the
    // 0 of a point that no reflection reaches.
    for (int i = 1; i <= np; ++i)
      if (reaches(p, np, i, lo, hi)) first[i] = 0, last[i] = 1;
    // A region that reaches the last point, or lies beyond it, ends the scan. Regions given after
    // it have no effect, whatever their place in the pattern.
    if (reaches(p, np, np, lo, hi) || hi >= abscissa(p, np)) break;
  }
  // Only one point is changed: the first whose range begins at 2 or later. This comes after the
  // exclusions, so an excluded point is passed over.
  for (int i = 1; i <= np; ++i)
    if (first[i] >= 2) {
      first[i] = 1;
      break;
    }
  // Sixty-four bits are needed because MaxREFLX times the last entry can exceed 2^31.
  std::vector<std::int64_t> kr(np + 1, 0);
  for (int i = 1; i <= np; ++i) kr[i] = first[i] + static_cast<std::int64_t>(D::MaxREFLX) * last[i];
  return kr;
}

// A fixture whose window ends lie on a point boundary would test the rounding of the float arithmetic.
void expect_no_ties(int n, const Pat& p, int nref) {
  // With unequal steps the abscissae themselves are the limits, so the cell test below does not
  // apply.
  if (!p.equal) return;
  auto off = [&](double v) {
    // The scale is shifted by half a step so that cell edges fall on whole numbers. For step 0.05
    // from 10, the edge 10.025 gives u = 1 and a distance of 0, while the point 10.05 gives 1.5
    // and the largest distance, 0.5.
    const double u = (v - p.thmin) / p.step + 0.5;
    return std::fabs(u - std::round(u));
  };
  for (int k = 1; k <= nref; ++k) {
    const Window w = window(n, p, k);
    EXPECT_GT(off(w.lo), 1.0e-3) << "entry " << k;
    EXPECT_GT(off(w.hi), 1.0e-3) << "entry " << k;
  }
}

struct Order_Case {
  const char* name;
  Pat pat;
  std::vector<Refl> refls;
};

// The lists behind the range test. Positions and widths have odd decimals so that window ends stay
// off the cell edges, which expect_no_ties checks for equal steps.
std::vector<Order_Case> order_cases() {
  std::vector<Order_Case> c;
  // 200 points from 10 to 19.95.
  c.push_back({"peaks at both ends and in the middle",
               Pat{},
               {{1, 1, 9.6013f, 0.1311f}, {1, 1, 13.2271f, 0.0613f}, {1, 1, 20.1167f, 0.0833f}}});
  c.push_back({"overlapping windows",
               Pat{},
               {{1, 1, 12.0113f, 0.1f}, {1, 1, 12.2017f, 0.12f}, {1, 1, 12.3331f, 0.09f}, {1, 1, 12.5207f, 0.11f},
                {1, 1, 16.1009f, 0.2f}}});
  // With half-widths of 0.4 only the entry at 14.0123 touches the pattern. Its range starts at 2,
  // so its first point is also the one lowered to 1.
  c.push_back({"windows wholly outside the pattern",
               Pat{},
               {{1, 1, 8.0117f, 0.1f}, {1, 1, 14.0123f, 0.1f}, {1, 1, 21.0129f, 0.1f}, {1, 1, 25.1f, 0.1f}}});
  c.push_back({"two wavelengths",
               Pat{},
               {{1, 1, 12.1013f, 0.1f}, {1, 2, 12.1317f, 0.1f}, {1, 1, 15.0119f, 0.1f}, {1, 2, 15.0523f, 0.1f}}});
  {
    Pat p;
    // Shifts only phase 2. The list is out of order across the phases, at 18.0017 followed by
    // 10.5013, so the ordering has to sort it.
    p.phzero = 0.0731;
    c.push_back({"two phases given unsorted, one with its own zero",
                 p,
                 {{1, 1, 11.0113f, 0.1f}, {1, 1, 15.2219f, 0.1f}, {1, 1, 18.0017f, 0.1f}, {2, 1, 10.5013f, 0.07f},
                  {2, 1, 15.1021f, 0.08f}, {2, 1, 19.8013f, 0.1f}}});
  }
  {
    Pat p;
    p.zero = -0.1013;
    p.sycos = 0.0517;
    p.sysin = -0.0311;
    p.npr11_phase = 1;
    c.push_back({"zero, displacement and the right side of profile 11",
                 p,
                 {{1, 1, 12.0113f, 0.1f, 0.2017f}, {1, 1, 16.5219f, 0.05f, 0.0113f}}});
  }
  {
    Pat p;
    // {0, 10} is skipped because it ends at the start, and {19.5, 30} ends the scan, so {15, 16}
    // is not applied and the entry at 15.5013 keeps its points.
    p.excl = {{0.0, 10.0}, {12.4, 13.1}, {19.5, 30.0}, {15.0, 16.0}};
    c.push_back({"excluded regions: below the start, inside, to the end (the later one is not examined)",
                 p,
                 {{1, 1, 11.0113f, 0.1f}, {1, 1, 12.8017f, 0.1f}, {1, 1, 15.5013f, 0.1f}, {1, 1, 19.7011f, 0.1f}}});
  }
  // The window of entry 2 begins at 13.6119, in the cell of point 73. That point gets the range
  // 1-2 and point 74 keeps 2-2.
  c.push_back({"the first point with reflections starts at reflection 1: the next is lowered",
               Pat{},
               {{1, 1, 11.0113f, 0.1f}, {1, 1, 14.0119f, 0.1f}, {1, 1, 17.0127f, 0.1f}}});
  {
    Pat p;
    p.equal = false;
    // The step grows from 0.101 to 0.217 and the last point is 19.381. Each value is rounded to
    // float first, so the scan sees the same abscissae as the stored TXV.
    for (int i = 0; i < 60; ++i) p.x.push_back(static_cast<float>(10.0 + 0.1 * i + 0.001 * i * i));
    p.excl = {{13.33, 13.77}, {30.0, 40.0}};
    c.push_back({"abscissae not equally spaced, with an excluded region and one beyond the end",
                 p,
                 {{1, 1, 9.7013f, 0.1f}, {1, 1, 11.2017f, 0.05f}, {1, 1, 15.0f, 0.02f}, {1, 1, 19.9013f, 0.3f},
                  {1, 1, 25.0f, 0.1f}, {1, 1, 5.0f, 0.1f}}});
  }
  return c;
}

TEST(Order_Reflections_Per_Point, RangesMatchABruteForceScan) {
  Scratch_Folder folder("order");
  Screen_Capture cap;
  for (const Order_Case& oc : order_cases()) {
    SCOPED_TRACE(oc.name);
    fresh_job(400, 100, 50, 2);
    // Needed before each load, which can only raise the count: the two-phase case would otherwise
    // change the single-phase cases after it.
    RD::Run.Nph = 1;
    // Pattern 2 carries the case; pattern 1 holds other values that must stay apart.
    load(2, oc.pat, oc.refls);
    const int nref = static_cast<int>(oc.refls.size());
    const int np = RD::Pattern(2).NPTS;
    // Allocated ahead of the call so that pattern 1 can be filled with a marker value, which shows
    // any write outside the column of pattern 2.
    D::KR.allocate(D::MaxPOINT, D::N_PATT, 0);
    for (int i = 1; i <= D::MaxPOINT; ++i) D::KR(i, 1) = 12345;
    VO::Order_Reflections_Per_Point(2, np);
    expect_no_ties(2, oc.pat, nref);
    for (int i = 1; i <= D::MaxPOINT; ++i) ASSERT_EQ(VO::KR(i, 1), 12345) << "pattern 1, point " << i;
    std::vector<float> tags, in_order;
    for (int k = 1; k <= nref; ++k) {
      tags.push_back(D::REFS(k, 4, 2));
      in_order.push_back(static_cast<float>(k));
    }
    if (RD::Run.Nph < 2) {
      EXPECT_EQ(tags, in_order) << "a single phase keeps the order of its list";
    }
    if (RD::Run.Nph >= 2) {
      for (int k = 2; k <= nref; ++k) EXPECT_LE(D::REFS(k - 1, 2, 2), D::REFS(k, 2, 2)) << "entry " << k;
      // Confirms that the fixture really was out of order, so that the sort had something to do.
      EXPECT_NE(tags, in_order) << "two phases are ordered by position";
    }
    // Computed after the ordering, because the entry numbers in the ranges refer to the sorted
    // list.
    const std::vector<std::int64_t> want = brute_force(2, oc.pat, nref);
    for (int i = 1; i <= np; ++i)
      EXPECT_EQ(VO::KR(i, 2), want[i]) << "point " << i << " at " << D::TXV(i, 2) << ": ours "
                                       << VO::First_Refl(VO::KR(i, 2), D::MaxREFLX) << "-"
                                       << VO::Last_Refl(VO::KR(i, 2), D::MaxREFLX) << ", expected "
                                       << want[i] % D::MaxREFLX << "-" << want[i] / D::MaxREFLX;
  }
}

TEST(Order_Reflections_Per_Point, WindowsOutsideMarkNoPoint) {
  // Only the windows beyond the ends: the last and first points stay unreached by them.
  Scratch_Folder folder("outside");
  Screen_Capture cap;
  fresh_job(400, 100, 50, 1);
  Pat p;
  // A NaN width or position makes the window ends NaN. The positions of 1.0e30 test the other
  // extreme: divided by the step they are far beyond the range of an int point number. None of
  // these entries may mark a point.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  load(1, p,
       {{1, 1, 5.0f, 0.1f}, {1, 1, 15.0113f, 0.1f}, {1, 1, 30.0f, 0.1f}, {1, 1, 1.0e30f, 0.1f}, {1, 1, -1.0e30f, 0.1f},
        {1, 1, 19.0f, nan}, {1, 1, nan, 0.1f}});
  VO::Order_Reflections_Per_Point(1, 200);
  // The window of entry 2 is [14.6113, 15.4113]. Point 93 expects 201, points 94 to 109 expect
  // 202, and the rest 0.
  for (int i = 1; i <= 200; ++i) {
    // The one inside is entry 2 (points 93 to 109), its first point lowered to 1.
    const std::int64_t want = i == 93 ? 1 + 100 * 2 : (i > 93 && i <= 109 ? 2 + 100 * 2 : 0);
    EXPECT_EQ(VO::KR(i, 1), want) << "point " << i;
  }
}

// Peaks beyond both ends, one of them so wide near the end that its window spans the whole pattern: a point walks the
// entries of its range that stand inside the points, and of those beyond the ends only the ones whose windows reach
// it, in the order of the list.
TEST(Order_Reflections_Per_Point, PointsWalkOnlyTheEntriesBeyondTheEndsThatReachThem) {
  Scratch_Folder folder("walk");
  Screen_Capture cap;
  fresh_job(400, 100, 50, 1);
  Pat p;
  // These two lie below the first point, with windows ending at 10.1257 and 10.0561, so they reach
  // only the first few points.
  std::vector<Refl> refls{{1, 1, 9.6013f, 0.1311f}, {1, 1, 9.8117f, 0.0611f}};
  for (int j = 0; j < 9; ++j) refls.push_back({1, 1, 10.5113f + static_cast<float>(j), 0.0713f});
  // Of the four beyond the end, the first two reach the last points, the third starts at 20.4935
  // and reaches none, and the last starts at 2.8565 and covers the whole pattern.
  for (const Refl r : {Refl{1, 1, 20.0617f, 0.0517f}, Refl{1, 1, 20.1419f, 0.0813f}, Refl{1, 1, 20.7011f, 0.0519f},
                       Refl{1, 1, 21.3017f, 4.6113f}})
    refls.push_back(r);
  load(1, p, refls);
  const int nref = static_cast<int>(refls.size()), np = RD::Pattern(1).NPTS;
  VO::Order_Reflections_Per_Point(1, np);
  expect_no_ties(1, p, nref);
  ASSERT_NE(VO::Coverage_Of(1), nullptr);
  long walked_beyond = 0, reaching_beyond = 0;
  for (int i = 1; i <= np; ++i) {
    const std::int64_t code = VO::KR(i, 1);
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    // The wide entry is last in the list, so each packed range runs to the end of it. Without the
    // filtering of Point_Entries a point would walk many entries that do not reach it.
    ASSERT_EQ(last, nref) << "the wide entry reaches point " << i;
    std::vector<int> walked;
    for (VO::Point_Entries e(1, i, first, last); e; ++e) walked.push_back(*e);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end())) << "point " << i;
    // The entries inside, from the range's first to the last that reaches the point; those beyond that reach it.
    const auto inside = [&](int k) { return D::REFS(k, 2, 1) >= D::TXV(1, 1) && D::REFS(k, 2, 1) <= D::TXV(np, 1); };
    const auto reach = [&](int k) {
      const Window w = window(1, p, k);
      return reaches(p, np, i, w.lo, w.hi);
    };
    int last_inside = 0;
    // Keeps the largest inside entry that reaches the point. Inside entries before it are expected
    // in the walk even if their own window misses the point; only those beyond the ends are picked
    // one by one.
    for (int k = first; k <= last; ++k) last_inside = inside(k) && reach(k) ? k : last_inside;
    std::vector<int> want;
    for (int k = first; k <= last; ++k) {
      if (!inside(k)) reaching_beyond += reach(k) ? 1 : 0;
      if (inside(k) ? k <= last_inside : reach(k)) want.push_back(k);
    }
    for (const int k : walked) walked_beyond += inside(k) ? 0 : 1;
    EXPECT_EQ(walked, want) << "point " << i << " at " << D::TXV(i, 1);
  }
  EXPECT_EQ(walked_beyond, reaching_beyond);
  // The wide entry alone accounts for one hit at each point, so a total above np proves that other
  // entries beyond the ends were walked too.
  EXPECT_GT(reaching_beyond, np);
}

TEST(Order_Reflections_Per_Point, EnergyWindowsTakeZeroAndTheInverseSquareTerm) {
  // 15 keV on at 0.01; Zero 0.05 and StE2 0.2 move the entry at d 2 by 0.1 and the one at d 1 by 0.25.
  Scratch_Folder folder("energy");
  Screen_Capture cap;
  fresh_job(400, 100, 50, 1);
  Pat p;
  p.thmin = 15.0;
  p.step = 0.01;
  p.zero = 0.05;
  load(1, p, {{1, 1, 15.503f, 0.02f}, {1, 1, 16.003f, 0.02f}});
  // Set after load, which writes 0. The unit 2 is the energy scale, where the shift is zero + StE2
  // / d^2.
  RD::Pattern(1).Uni = 2;
  // The calibration as the cycles refine it (the refined StE2), with the stored sum the reader makes of it.
  RD::Pattern(1).Glb(RD::glb::Dtt2) = 0.2f;
  RD::Pattern(1).Dtt2 = 0.2f;
  // Column 4 is read as the d spacing here and replaces the tag from load. The first entry moves
  // to 15.503 + 0.05 + 0.2/4 = 15.603, the second to 16.003 + 0.05 + 0.2 = 16.253, each with a
  // half-width of 0.08.
  D::REFS(1, 4, 1) = 2.0f;
  D::REFS(2, 4, 1) = 1.0f;
  VO::Order_Reflections_Per_Point(1, 200);
  // Windows [15.523, 15.683] (points 53 to 69) and [16.173, 16.333] (points 118 to 134).
  for (int i = 1; i <= 200; ++i) {
    // The first point whose range would start at entry 2 starts it at entry 1 (the order keeps that for one point).
    const std::int64_t want =
        i >= 53 && i <= 69 ? 1 + 100 * 1 : i == 118 ? 1 + 100 * 2 : i > 118 && i <= 134 ? 2 + 100 * 2 : 0;
    EXPECT_EQ(VO::KR(i, 1), want) << "point " << i;
  }
}

// Compares the decoder prepared for one divisor with Refl_Range on the same codes. With divisor
// 100 the code 202 stands for first 2 and last 2.
TEST(Range_Decoder, GivesTheDivisionsHalvesForEveryCodeAndDivisor) {
  // Divisors at and around powers of two, primes and the run's sizes; codes at the edges of 31 bits, of the
  // quotient's steps and beyond (those take the 64-bit halves).
  const std::vector<int> divisors = {1, 2, 3, 7, 100, 4095, 4096, 4097, 50000, 65535, 65537, 1 << 20, 999983,
                                     46341, 0x7ffffffe, 0x7fffffff};
  std::vector<VO::KR_Code> codes = {0, 1, 2, 0x7ffffffe, 0x7fffffff, VO::KR_Code{1} << 31, VO::KR_Code{1} << 40,
                                    std::numeric_limits<VO::KR_Code>::max(), -1};
  // A fixed start value for a xorshift generator, so each run tests the same 20000 codes; the mask
  // below keeps them within 31 bits.
  std::uint64_t x = 0x9e3779b97f4a7c15ull;
  for (int j = 0; j < 20000; ++j) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    codes.push_back(static_cast<VO::KR_Code>(x & 0x7fffffffu));
  }
  for (const int m : divisors) {
    const VO::Range_Decoder ranges(m);
    std::vector<VO::KR_Code> at = codes;
    // Adds the codes just at, after and before multiples of m, where a quotient that is off by one
    // would show. The product is formed in 64 bits, so it can be compared with the 31-bit limit
    // without overflow.
    for (const VO::KR_Code q : {VO::KR_Code{1}, VO::KR_Code{m} - 1, VO::KR_Code{m}, VO::KR_Code{m} + 1})
      for (const VO::KR_Code r : {VO::KR_Code{0}, VO::KR_Code{1}, VO::KR_Code{m} - 1})
        if (q * m + r <= 0x7fffffff) at.push_back(q * m + r);
    for (const VO::KR_Code w : at) {
      int f0 = 0, l0 = 0, f1 = -1, l1 = -1;
      VO::Refl_Range(w, m, f0, l0);
      ranges(w, f1, l1);
      ASSERT_EQ(f1, f0) << w << " by " << m;
      ASSERT_EQ(l1, l0) << w << " by " << m;
    }
  }
}

TEST(Order_Reflections_Per_Point, PackedRangeBeyondThirtyTwoBits) {
  Scratch_Folder folder("wide");
  Screen_Capture cap;
  // The last entry, 50000, times the divisor 100000 is 5000000000, past 2^31. The overlap limit of
  // 60000 exceeds the length of the list, so the long range of the lowered point cannot cause a
  // stop.
  fresh_job(100, 100000, 60000, 1);
  Pat p;
  p.npts = 100;
  // The filler entries at 1.0 lie far below the pattern and serve only to push the two real ones
  // to high numbers.
  std::vector<Refl> refls(50000, Refl{1, 1, 1.0f, 0.01f});
  refls[49998] = {1, 1, 11.0113f, 0.1f};
  refls[49999] = {1, 1, 11.2017f, 0.1f};
  load(1, p, refls);
  VO::Order_Reflections_Per_Point(1, 100);
  // The code is 49999 + 100000 * 50000. Its first is not lowered to 1, because the change was
  // already used at point 13, where the window of entry 49999 begins.
  const std::int64_t w = VO::KR(23, 1);  // 11.1 is reached by both
  EXPECT_GT(w, std::int64_t{1} << 31);
  EXPECT_EQ(VO::First_Refl(w, D::MaxREFLX), 49999);
  EXPECT_EQ(VO::Last_Refl(w, D::MaxREFLX), 50000);
}

// One arrangement and what it must leave behind. screen_tail holds the screen lines after the
// opening one, and listing is the whole of job.out.
struct Stop_Case {
  const char* name;
  std::function<void()> arrange;
  int code;  // -1: no stop
  std::vector<std::string> screen_tail;
  std::vector<std::string> listing;
};

TEST(Order_Reflections_Per_Point, StopsAndGates) {
  // Five overlapping entries reach point 101 (15.0); MaxOVERL is set per case.
  auto five = [] {
    // The windows begin at points 91, 92, 93, 94 and 95 in turn, and the first of them ends at
    // point 107. Point 95 is thus the first reached by all five, which is the step named in the
    // overlap message.
    Pat p;
    load(1, p,
         {{1, 1, 14.9013f, 0.1f}, {1, 1, 14.9517f, 0.1f}, {1, 1, 15.0011f, 0.1f}, {1, 1, 15.0419f, 0.1f},
          {1, 1, 15.0813f, 0.1f}});
  };
  std::vector<Stop_Case> cases = {
      {"MaxOVERL reflections at a point do not stop",
       [&] {
         five();
         // Changed after the arrays are allocated, so only the limit that is checked differs, not
         // the storage.
         Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 5;
       },
       -1, {}, {}},
      {"MaxOVERL + 1 reflections at a point stop",
       [&] { five(); Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 4; },
       1,
       {" =>  Excessive peak overlap! (see *.OUT)", " =>  Excessive peak overlap"},
       {" => Excessive peak overlap for pattern   1", "    at the     95th step there are      5 reflections",
        " => Solutions: ", "    Decrease the value of *WDT* which is now    4.000",
        "    Perhaps the FWHM parameters give too broad peaks", "    Change the starting values of FWHM parameters!",
        "    The maximun allowed number of reflections contributing", "    to a single point is:      4"}},
      {"no reflection reaches a point",
       [] { load(1, Pat{}, {{1, 1, 40.0f, 0.1f}}); },
       1,
       {" =>  NO REFLECTIONS FOUND -> Check your input data"},
       {}},
      {"every reached point is excluded",
       [] {
         Pat p;
         // The window [14.6113, 15.4113] lies wholly within the region, so no reached point is
         // left and the stop is the same as for a reflection outside the pattern.
         p.excl = {{14.0, 16.0}};
         load(1, p, {{1, 1, 15.0113f, 0.1f}});
       },
       1,
       {" =>  NO REFLECTIONS FOUND -> Check your input data"},
       {}},
      {"asymmetry refined for a first reflection above AsyLim",
       [&] {
         five();
         // Just below the first reflection at 14.9013, which makes the refined asymmetry invalid;
         // the next case uses 14.95, just above it, and passes.
         RD::Pattern(1).AsyLim = 14.9f;
         // A nonzero parameter number marks the value as refined.
         RD::Phase_Pattern(1, 1).Num(14) = 3;
       },
       1,
       {" =>  Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!",
        " =>  Asymmetry parameters usage invalid !!"},
       {" => Asymmetry parameters usage invalid !!"}},
      {"asymmetry refined, first reflection below AsyLim",
       [&] {
         five();
         RD::Pattern(1).AsyLim = 14.95f;
         RD::Phase_Pattern(1, 1).Num(14) = 3;
       },
       -1, {}, {}},
      {"preferred orientation refined from Pref1 = Pref2 = 0",
       [&] {
         five();
         RD::Phase_Pattern(1, 1).Val(12) = 0.0f;
         RD::Phase_Pattern(1, 1).Val(13) = 0.0f;
         RD::Phase_Pattern(1, 1).Num(13) = 4;
       },
       1,
       {" =>  Preferred orientation usage invalid !!", " =>  Preferred orientation usage invalid !!"},
       {" => Preferred orientation usage invalid !!"}},
      {"preferred orientation refined from Pref1 = 1",
       [&] {
         five();
         // One of the two starting values being nonzero is enough to avoid the stop.
         RD::Phase_Pattern(1, 1).Val(12) = 1.0f;
         RD::Phase_Pattern(1, 1).Num(13) = 4;
       },
       -1, {}, {}},
  };
  for (const Stop_Case& sc : cases) {
    SCOPED_TRACE(sc.name);
    Scratch_Folder folder("stops");
    fresh_job(400, 100, 50, 1);
    RD::Run.Nph = 1;
    // Runs after fresh_job and the phase count, since load needs the arrays and raises the count
    // from 1.
    sc.arrange();
    vx::rt::OpenOptions o;
    o.status = "replace";
    vx::rt::open(Listing, "job.out", o);
    Screen_Capture cap;
    int code = -1;
    try {
      VO::Order_Reflections_Per_Point(1, 200);
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
    // Reached with or without a stop, so that the listing is complete before it is read back and
    // the unit is free for the next case.
    vx::rt::close(Listing);
    EXPECT_EQ(code, sc.code);
    std::vector<std::string> screen = cap.lines();
    ASSERT_GE(screen.size(), 1u);
    EXPECT_EQ(screen[0], " =>  Ordering reflections contributing to each point for pattern:       1");
    // The first line is written before the checks that may stop, so it is tested apart and only
    // the rest is compared with the case.
    std::vector<std::string> tail(screen.begin() + 1, screen.end());
    EXPECT_EQ(tail, sc.screen_tail);
    EXPECT_EQ(engine_test::file_lines("job.out"), sc.listing);
  }
}

TEST(Order_Reflections_Per_Point, Listings) {
  Scratch_Folder folder("listings");
  fresh_job(400, 200, 200, 1);
  RD::Run.Nph = 1;
  Pat p;
  // Three points at 10, 15 and 20 keep the second listing short, while 101 reflections are one
  // more than fits under a single column head.
  p.npts = 3;
  p.step = 5.0;
  std::vector<Refl> refls;
  for (int k = 0; k < 101; ++k) refls.push_back({1, 1, 10.0f + 0.1f * static_cast<float>(k), 0.5f});
  load(1, p, refls);
  RD::Pattern(1).Ls2 = 1;
  RD::Pattern(1).Ls3 = 1;
  // Gives 20 at point 2, so the net intensity in the listing is 102 - 20 = 82.
  Vardex_Test_Access::values<VO::Reflection_Order_Store>().Point_Background =
      [](int i, int) { return 10.0f * static_cast<float>(i); };
  vx::rt::OpenOptions o;
  o.status = "replace";
  vx::rt::open(Listing, "job.out", o);
  Screen_Capture cap;
  VO::Order_Reflections_Per_Point(1, 3);
  vx::rt::close(Listing);
  const std::vector<std::string> lines = engine_test::file_lines("job.out");
  // Head, 100 reflections, head again, the last reflection, two lines of pattern heading and three
  // points.
  ASSERT_EQ(lines.size(), 1u + 100u + 1u + 1u + 2u + 3u);
  const std::string header = " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ";
  EXPECT_EQ(lines[0], header);
  EXPECT_EQ(lines[101], header);
  EXPECT_EQ(lines[1], "   1     1    1   1   2      1       0.50000      10.00000       0.00000       1.00000       0.00000       0.00000");
  EXPECT_EQ(lines[103], " Pattern from    10.0000 to   20.0000 in steps of    5.00000   2theta  ");
  EXPECT_EQ(lines[104], "     2theta         Ytotal         Backg         Ynet      Variance  K11  K21");
  // Point 2 (15.0) is reached by entries 6 to 95 of the list; its first is lowered to 1.
  EXPECT_EQ(lines[106], "      15.0000       102.00         20.00        82.00         10.00    1   95");

  // Without the background routine the listing takes the stored background.
  Vardex_Test_Access::values<VO::Reflection_Order_Store>().Point_Background = nullptr;
  // The same run again, now with 7 from the store: the net intensity at point 2 becomes 102 - 7 =
  // 95 and the range stays as it was.
  D::BK(2, 1) = 7.0f;
  vx::rt::open(Listing, "job.out", o);
  VO::Order_Reflections_Per_Point(1, 3);
  vx::rt::close(Listing);
  const std::vector<std::string> stored = engine_test::file_lines("job.out");
  ASSERT_EQ(stored.size(), lines.size());
  EXPECT_EQ(stored[106], "      15.0000       102.00          7.00        95.00         10.00    1   95");
}

TEST(Order_Reflections_Per_Point, ReflectionListingOfAPhaseWithPropagationVectors) {
  Scratch_Folder folder("listing_vk");
  fresh_job(400, 200, 200, 1);
  RD::Run.Nph = 1;
  Pat p;
  load(1, p, {{1, 1, 15.0113f, 0.1f}});
  // One propagation vector adds the IVK column, filled from IHKL. Ls2 is left unset, so job.out
  // holds the reflection list without the points.
  RD::Phase(1).Nvk = 1;
  D::IHKL(1, 1) = 1;
  RD::Pattern(1).Ls3 = 1;
  vx::rt::OpenOptions o;
  o.status = "replace";
  vx::rt::open(Listing, "job.out", o);
  Screen_Capture cap;
  VO::Order_Reflections_Per_Point(1, 200);
  vx::rt::close(Listing);
  EXPECT_EQ(engine_test::file_lines("job.out"),
            (std::vector<std::string>{
                " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF ",
                "   1     1    1   1   2    1       1       0.10000      15.01130       0.00000       1.00000       0.00000       0.00000"}));
}

}  // namespace
