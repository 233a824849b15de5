// Pattern statistics after a cycle: the sums and factors against a double-precision computation on hand-built
// patterns, excluded regions, zero counts, and the correlated-residual factor with its report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PS = Vardex_Pattern_Statistics;

namespace {

constexpr int Max_Points = 40;
// This size is also part of the KR encoding: reflection numbers are packed as first + 50 x last,
// and a KR equal to 50 marks a point outside the calculated range. Changing it means changing the
// hand-built KR values as well.
constexpr int Max_Reflx = 50;

class Arrays {
 public:
  // The old arrays are released before the sizes change and allocated again afterwards, so the new
  // sizes take effect. Two patterns are needed because the sums are tested on pattern 2. With
  // Point_Background null, the background is the stored BK column.
  Arrays() {
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = Max_Points;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = Max_Reflx;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 20;
    D::Allocate_Arrays();
    RD::Set_Control_Defaults();
    PS::Reset_Pattern_Statistics_Variables();
    Vardex_Test_Access::values<Vardex_Reflection_Order::Reflection_Order_Store>().Point_Background = nullptr;
  }
  // Releases the arrays and restores the standard sizes without allocating again. In a case loop
  // the next constructor therefore calls Deallocate_Arrays on arrays that are already released.
  ~Arrays() {
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = D::Standard_MaxPOINT;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = D::Standard_MaxREFLX;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = D::Standard_MaxPARAM;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = D::Standard_MaxOVERL;
  }
};

// One point of a hand-built pattern: observed, variance, calculated without background, background, KR.
struct Point {
  // The calculated value excludes the background, so the full model at a point is yc + bk. A
  // variance of 0 stands for a zero count and is replaced by the counting factor when weights are
  // formed.
  double y, var, yc, bk;
  long long kr;
};

// A pattern of 2theta points 10, 10.5, ... in pattern n, with the excluded regions given.
RD::Pattern_Record& build(int n, const std::vector<Point>& pts, const std::vector<std::pair<float, float>>& excl,
                          int step_constant = 1) {
  // The record and the columns are 1-based while the vectors are 0-based, hence the i - 1 and e -
  // 1 below. The reference returned lets the caller change the record afterwards, as the sums test
  // does with Cnorm.
  RD::Pattern_Record& p = RD::Pattern(n);
  p.NPTS = static_cast<int>(pts.size());
  p.Thmin = 10.0f;
  p.Step = 0.5f;
  p.Step_Constant = step_constant;
  p.Cnorm = 1.0f;
  for (int i = 1; i <= p.NPTS; ++i) {
    const Point& q = pts[static_cast<size_t>(i - 1)];
    // The positions are stored even when the step is constant. With Step_Constant at 0 they are
    // what the excluded regions are looked up in, and the two ways can drop different points for
    // the same region.
    D::TXV(i, n) = 10.0f + 0.5f * static_cast<float>(i - 1);
    D::Y(i, n) = static_cast<float>(q.y);
    D::VAR(i, n) = static_cast<float>(q.var);
    D::YC(i, n) = static_cast<float>(q.yc);
    D::BK(i, n) = static_cast<float>(q.bk);
    D::KR(i, n) = q.kr;
  }
  p.Nex = static_cast<int>(excl.size());
  for (int e = 1; e <= p.Nex; ++e) {
    p.Excl_Low(e) = excl[static_cast<size_t>(e - 1)].first;
    p.Excl_High(e) = excl[static_cast<size_t>(e - 1)].second;
  }
  return p;
}

// The statistics in double precision, straight from their definitions, over the points that are kept.
struct Expected {
  // The b_ sums take in just the points with Bragg contributions. The numerator of the
  // Durbin-Watson factor has no Bragg twin, because both factors divide the same sum, each by its
  // own residual.
  double ydif = 0, res = 0, ycal = 0, yobs = 0, wyobs2 = 0, ynet = 0, wynet2 = 0, dev = 0, inv = 0;
  double b_ydif = 0, b_res = 0, b_ycal = 0, b_yobs = 0, b_wyobs2 = 0, b_ynet = 0, b_wynet2 = 0, b_dev = 0, b_inv = 0;
  double dw_num = 0;
};

Expected reference(const std::vector<Point>& pts, const std::vector<bool>& kept, double cnorm) {
  Expected e;
  bool have_prev = false;
  double g_prev = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    if (!kept[k]) continue;
    const Point& q = pts[k];
    // A zero count would otherwise have infinite weight. Point 2 with count 0 and model 101 adds
    // 101 x 101 / 2.5 = 4080.4 to the residual when the counting factor is 2.5.
    const double var = q.var > 0 ? q.var : cnorm;
    const double yc = q.yc + q.bk;
    const double d = q.y - yc;
    const double w = 1.0 / var;
    const double g = d / std::sqrt(var);
    // Differences are taken between successive kept points. An excluded region is skipped and does
    // not break the chain, so the points on either side of it form a pair.
    if (have_prev) e.dw_num += (g - g_prev) * (g - g_prev);
    have_prev = true;
    g_prev = g;
    // This is half a point's deviance, y ln(y / yc) - (y - yc); the doubling comes in
    // expect_record. A zero count or zero model adds 0, which avoids log(0) and a division by
    // zero.
    const double di = (std::fabs(q.y) <= 1e-10 || std::fabs(yc) <= 1e-10) ? 0.0 : q.y * std::log(std::fabs(q.y / yc)) - d;
    const double inv = std::fabs(yc) <= 1e-10 ? 0.0 : 1.0 / yc;
    // KR = 0 means that no reflection contributes and KR = 50 that the point lies outside the
    // calculated range. Neither enters the Bragg sums, though both count in the full ones.
    const bool bragg = q.kr != 0 && q.kr != Max_Reflx;
    // The values and the two pointer tables below share one order, so a quantity added or moved in
    // one has to be added or moved in all three.
    const double vals[9] = {std::fabs(d), w * d * d, yc, q.y, w * q.y * q.y, q.y - q.bk, w * (q.y - q.bk) * (q.y - q.bk), di, inv};
    double* all[9] = {&e.ydif, &e.res, &e.ycal, &e.yobs, &e.wyobs2, &e.ynet, &e.wynet2, &e.dev, &e.inv};
    double* br[9] = {&e.b_ydif, &e.b_res, &e.b_ycal, &e.b_yobs, &e.b_wyobs2, &e.b_ynet, &e.b_wynet2, &e.b_dev, &e.b_inv};
    for (int f = 0; f < 9; ++f) {
      *all[f] += vals[f];
      if (bragg) *br[f] += vals[f];
    }
  }
  return e;
}

void expect_near(float got, double want, const std::string& what) {
  // The tolerance is relative for large values and absolute for small ones: 0.1 for a sum of 1000,
  // but 1.0e-4 for anything below 1. That leaves room for sums kept in float.
  EXPECT_NEAR(static_cast<double>(got), want, 1.0e-4 * std::max(1.0, std::fabs(want))) << what;
}

// A zero denominator gives a factor of 0, which is what the statistics must return when every
// point is excluded.
double pct_ratio(double a, double b) { return b != 0 ? 100.0 * a / b : 0.0; }
double pct_sqrt(double a, double b) { return b != 0 ? 100.0 * std::sqrt(a / b) : 0.0; }

void expect_record(const PS::Pattern_Statistics_Record& s, const Expected& e, const std::string& what) {
  expect_near(s.SumYdif, e.ydif, what + " SumYdif");
  expect_near(s.Residual, e.res, what + " Residual");
  expect_near(s.SumYcal, e.ycal, what + " SumYcal");
  expect_near(s.SumYobs, e.yobs, what + " SumYobs");
  expect_near(s.SumwYobsSQ, e.wyobs2, what + " SumwYobsSQ");
  expect_near(s.SumYnet, e.ynet, what + " SumYnet");
  expect_near(s.SumwYnetSQ, e.wynet2, what + " SumwYnetSQ");
  expect_near(s.Deviance, 2 * e.dev, what + " Deviance");
  // The correction is a sixth of the summed 1 / yc, while the reference keeps the plain sum, so
  // the factor is applied here.
  expect_near(s.Deviance_Corr, e.inv / 6, what + " deviance correction");
  expect_near(s.DW, e.res != 0 ? e.dw_num / e.res : 0.0, what + " DW");
  expect_near(s.Rp_Conv, pct_ratio(e.ydif, e.ynet), what + " conventional Rp");
  expect_near(s.Rp, pct_ratio(e.ydif, e.yobs), what + " Rp");
  expect_near(s.Rwp, pct_sqrt(e.res, e.wyobs2), what + " Rwp");
  expect_near(s.Rwp_Conv, pct_sqrt(e.res, e.wynet2), what + " conventional Rwp");
  expect_near(s.B_SumYdif, e.b_ydif, what + " Bragg SumYdif");
  expect_near(s.B_Residual, e.b_res, what + " Bragg Residual");
  expect_near(s.B_SumYcal, e.b_ycal, what + " Bragg SumYcal");
  expect_near(s.B_SumYobs, e.b_yobs, what + " Bragg SumYobs");
  expect_near(s.B_SumwYobsSQ, e.b_wyobs2, what + " Bragg SumwYobsSQ");
  expect_near(s.B_SumYnet, e.b_ynet, what + " Bragg SumYnet");
  expect_near(s.B_SumwYnetSQ, e.b_wynet2, what + " Bragg SumwYnetSQ");
  expect_near(s.B_Deviance, 2 * e.b_dev, what + " Bragg Deviance");
  expect_near(s.B_Deviance_Corr, e.b_inv / 6, what + " Bragg deviance correction");
  // The numerator covers all kept points, not just the Bragg ones, so this factor is at least as
  // large as the overall one whenever the Bragg residual is the smaller.
  expect_near(s.B_DW, e.b_res != 0 ? e.dw_num / e.b_res : 0.0, what + " Bragg DW");
  expect_near(s.B_Rp_Conv, pct_ratio(e.b_ydif, e.b_ynet), what + " Bragg conventional Rp");
  expect_near(s.B_Rp, pct_ratio(e.b_ydif, e.b_yobs), what + " Bragg Rp");
  expect_near(s.B_Rwp, pct_sqrt(e.b_res, e.b_wyobs2), what + " Bragg Rwp");
  expect_near(s.B_Rwp_Conv, pct_sqrt(e.b_res, e.b_wynet2), what + " Bragg conventional Rwp");
}

// Twelve points: background on every point, Bragg contributions on points 3 to 9 (KR first + 50 x last),
// none on 1, 2 and 12, point 10 outside the calculated range (KR = MaxREFLX), 11 with none.
std::vector<Point> twelve_points() {
  // Point 3 shows how to read a row: count 160, model 55 + 101 = 156, difference 4, and a weighted
  // square of 16 / 160 = 0.1. Its KR of 1 + 50 x 1 = 51 says that reflection 1 is both first and
  // last.
  return {{105, 105, 2, 100, 0},    {98, 98, 1, 100, 0},       {160, 160, 55, 101, 1 + 50 * 1},
          {420, 420, 330, 101, 1 + 50 * 2}, {900, 900, 790, 102, 2 + 50 * 2}, {610, 610, 515, 102, 2 + 50 * 3},
          {250, 250, 160, 103, 3 + 50 * 3}, {140, 140, 41, 103, 3 + 50 * 3}, {120, 120, 12, 104, 3 + 50 * 3},
          {99, 99, 0, 104, 50},           {110, 110, 0, 105, 0},        {95, 95, 0, 105, 0}};
}

}  // namespace

// The kept flags are written out by hand for each case, so the reference never works out the
// excluded regions itself and cannot repeat a mistake made there.
TEST(Pattern_Statistics, SumsAndFactorsAgainstDoublePrecision) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> excl;
    std::vector<bool> kept;
    int step_constant;
    std::vector<int> zero_counts;  // points whose count and variance are 0
    double cnorm = 1.0;            // the pattern's counting factor
  };
  const std::vector<bool> all(12, true);
  const Case cases[] = {
      {"every point", {}, all, 1, {}},
      // 10.9..11.6 covers points 3 and 4 (0.9/0.5 + 1.5 = 3.3; 1.6/0.5 + 1.5: 4.7); 14.9..20 the last two (11.3).
      {"two excluded regions", {{10.9f, 11.6f}, {14.9f, 20.0f}},
       {true, true, false, false, true, true, true, true, true, true, false, false}, 1, {}},
      // By bisection: 10.9 lies between points 2 and 3, giving 2; 11.6 between 4 and 5, giving 4.
      {"regions in TXV", {{10.9f, 11.6f}}, {true, false, false, false, true, true, true, true, true, true, true, true}, 0, {}},
      {"zero counts", {}, all, 1, {2, 8}},
      // A zero count is weighted as one count of the counting factor, not infinitely.
      {"zero counts, counting factor 2.5", {}, all, 1, {2, 8, 11}, 2.5},
      {"all excluded", {{0.0f, 100.0f}}, std::vector<bool>(12, false), 1, {}},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    std::vector<Point> pts = twelve_points();
    for (int z : c.zero_counts) {
      // The case gives point numbers from 1. Count and variance are both cleared so that the
      // substitute weight is used; point 2 tests it off the Bragg range and point 8 within it.
      pts[static_cast<size_t>(z - 1)].y = 0;
      pts[static_cast<size_t>(z - 1)].var = 0;
    }
    RD::Pattern_Record& p = build(2, pts, c.excl, c.step_constant);
    p.Cnorm = static_cast<float>(c.cnorm);
    // With five cycles in the run and cycle 1 computed with state 0, this is not a final cycle, so
    // the correlated-residual factor has to stay 0.
    RD::Run.NCY = 5;
    PS::Compute_Pattern_Statistics(2, 1, 0);
    const PS::Pattern_Statistics_Record& s = PS::Pattern_Statistics(2);
    expect_record(s, reference(pts, c.kept, c.cnorm), c.what);
    EXPECT_EQ(PS::Pattern_Chi2_Sum(2), s.Residual) << c.what;
    EXPECT_EQ(s.Scor, 0.0f) << c.what << ": not a final cycle";
    // Excluding everything leaves all the sums at 0, and a plain division would then give NaN in
    // the factors.
    for (float f : {s.Residual, s.DW, s.B_DW, s.Rwp, s.B_Rwp, s.Deviance, s.Deviance_Corr})
      EXPECT_TRUE(std::isfinite(f)) << c.what;
    if (c.what == std::string("all excluded")) {
      EXPECT_EQ(s.Residual, 0.0f);
      EXPECT_EQ(s.SumYobs, 0.0f);
      EXPECT_EQ(s.B_SumYobs, 0.0f);
    }
  }
}

TEST(Pattern_Statistics, ExactFitAndTheBackgroundOfTheProfileCalculation) {
  Arrays arrays;
  std::vector<Point> pts = twelve_points();
  for (Point& q : pts) q.yc = q.y - q.bk;  // yo = yc everywhere
  build(1, pts, {});
  PS::Compute_Pattern_Statistics(1, 1, 0);
  const PS::Pattern_Statistics_Record& s = PS::Pattern_Statistics(1);
  for (float f : {s.Rp, s.Rwp, s.Rp_Conv, s.Rwp_Conv, s.Residual, s.DW, s.B_Rp, s.B_Rwp})
    EXPECT_NEAR(f, 0.0f, 1.0e-4f);
  EXPECT_NEAR(s.Deviance, 0.0f, 1.0e-2f);

  // The background is the one the profile calculation gives the point, not the stored column.
  Vardex_Test_Access::values<Vardex_Reflection_Order::Reflection_Order_Store>().Point_Background =
      [](int i, int) { return static_cast<float>(D::BK(i, 1)) + 10.0f; };
  // The function returns 10 more than the stored background. The fit was exact before, so each of
  // the 12 points is now off by 10 and the absolute differences add up to 120.
  PS::Compute_Pattern_Statistics(1, 1, 0);
  EXPECT_NEAR(PS::Pattern_Statistics(1).SumYdif, 120.0f, 1.0e-3f);
  Vardex_Test_Access::values<Vardex_Reflection_Order::Reflection_Order_Store>().Point_Background = nullptr;
}

// The factor is worked out when the cycle is the last of the run, or earlier when the state is
// nonzero, as in the second case with cycle 2 of 5 and state 123. The third case has the same
// residuals with state 0 and must give neither factor nor report.
TEST(Pattern_Statistics, CorrelatedResidualFactor) {
  engine_test::Scratch_Folder folder("pattern_statistics_scor");
  struct Case {
    const char* what;
    std::vector<double> r;  // residual yo - yb - yc of every point, all with Bragg contributions
    int cycle, state;
    bool final;
  };
  const Case cases[] = {
      {"alternating signs", {3, -2, 4, -1, 2, -3, 5, -2}, 5, 0, true},
      {"runs of one sign", {3, 2, 4, -1, -2, -3, 5, 2}, 2, 123, true},
      {"not the final cycle", {3, 2, 4, -1, -2, -3, 5, 2}, 2, 0, false},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Run.NCY = 5;
    std::vector<Point> pts;
    // The model is 90 + 10 = 100 at every point, so the count 100 + r leaves exactly r. The
    // variance grows by 10 from point to point, so using the wrong neighbour's variance changes
    // the result.
    for (size_t k = 0; k < c.r.size(); ++k) pts.push_back({100.0 + c.r[k], 100.0 + 10.0 * static_cast<double>(k), 90, 10, 1 + 50});
    build(1, pts, {});
    vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
    vx::rt::open(8, "job.sum", {.status = "replace", .action = "write"});
    PS::Compute_Pattern_Statistics(1, c.cycle, c.state);
    vx::rt::close(7);
    vx::rt::close(8);
    const PS::Pattern_Statistics_Record& s = PS::Pattern_Statistics(1);
    if (!c.final) {
      EXPECT_EQ(s.Scor, 0.0f) << c.what;
      EXPECT_TRUE(engine_test::file_lines("job.sum").empty()) << c.what;
      continue;
    }
    // The walk, in double, from point 2.
    double rp = 0, vp = 1, h = 0, g = 0;
    bool run = false;
    for (size_t k = 1; k < pts.size(); ++k) {
      const double r = c.r[k], v = pts[k].var;
      // A change of sign, or a zero residual, ends the current group: its sum g is squared into h,
      // and a new group starts with the previous residual alone.
      if (rp * r <= 0) {
        run = false;
        h += g * g;
        g = std::fabs(rp) / std::sqrt(vp);
      } else {
        if (!run) {
          run = true;
          h += g * g;
          g = 0;
        }
        // Neighbours of the same sign share the previous term: a part a adds up linearly in g and
        // the rest goes into h as a square. In the second case, at the third point, cc = 4 / 110 =
        // 0.0364 and the root is 1.033, so a = 1.033 / 3.033 = 0.34.
        const double cc = rp * rp / vp;
        double a = std::sqrt((r * r / v + cc) * 6.2831855);
        a = a / (a + 2);
        g += std::sqrt(cc) * a;
        h += cc * (1 - a * a);
      }
      rp = r;
      vp = v;
    }
    // The group still open at the end has to be added as well. The last residual never gets a term
    // of its own, because a step adds the previous point's.
    const double want = std::sqrt((h + g * g) / static_cast<double>(s.B_Residual));
    expect_near(s.Scor, want, c.what);
    if (c.what == std::string("alternating signs")) {
      // sum of r^2/v over the walked points but the last, over the Bragg residual: below 1.
      double num = 0;
      // With signs alternating every group holds one residual, so the walk is a plain sum of
      // squares. Here it is 0.422 against a Bragg residual of 0.536, which gives a factor of about
      // 0.888.
      for (size_t k = 1; k + 1 < pts.size(); ++k) num += c.r[k] * c.r[k] / pts[k].var;
      expect_near(s.Scor, std::sqrt(num / static_cast<double>(s.B_Residual)), "closed form");
      EXPECT_LT(s.Scor, 1.0f);
    }
    const std::vector<std::string> sum = engine_test::file_lines("job.sum");
    ASSERT_EQ(sum.size(), 1u) << c.what;
    EXPECT_EQ(sum[0], " => Scor:" + vx::rt::sformat("(f7.4)", s.Scor)) << c.what;
    const std::vector<std::string> out = engine_test::file_lines("job.out");
    // The listing gets seven lines; the blank ones, the factor and the first line of the note are
    // compared below.
    ASSERT_EQ(out.size(), 7u) << c.what;
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], "");
    EXPECT_EQ(out[2], "   Standard deviations have to be multiplied by:" + vx::rt::sformat("(f7.4)", s.Scor));
    EXPECT_EQ(out[3], "   (correlated residuals) See references:");
  }
}

TEST(Pattern_Statistics, FirstPointNeverEntersTheWalk) {
  Arrays arrays;
  // One cycle in the run makes cycle 1 the final one, so the factor is computed.
  RD::Run.NCY = 1;
  // A huge residual on point 1 only: Scor is that of points 2.. alone.
  std::vector<Point> pts = {{1000, 100, 10, 10, 51}, {103, 100, 90, 10, 51}, {98, 100, 90, 10, 51}, {104, 100, 90, 10, 51}};
  build(1, pts, {});
  PS::Compute_Pattern_Statistics(1, 1, 0);
  // Point 1 does count in the Bragg residual, with 980 x 980 / 100 = 9604 here and 64 in the
  // second run. Multiplying by its root removes that denominator and leaves the walk alone, which
  // should be sqrt(0.09 + 0.04) = 0.361 both times.
  const float with_first = PS::Pattern_Statistics(1).Scor * std::sqrt(PS::Pattern_Statistics(1).B_Residual);
  pts[0].y = 100;
  build(1, pts, {});
  PS::Compute_Pattern_Statistics(1, 1, 0);
  const float without = PS::Pattern_Statistics(1).Scor * std::sqrt(PS::Pattern_Statistics(1).B_Residual);
  EXPECT_NEAR(with_first, without, 1.0e-3f);
}
