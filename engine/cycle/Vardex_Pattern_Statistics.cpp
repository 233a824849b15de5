// Agreement sums and profile factors of every powder pattern after a cycle, with the correlated-residual factor.
#include "cycle/Vardex_Pattern_Statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "math/orvl_math_general.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Pattern_Statistics::Pattern_Statistics_Access {
  static constexpr Pattern_Statistics_Variables& Values = Pattern_Statistics_Store::Values;
};
namespace {
auto& V = Vardex_Pattern_Statistics::Pattern_Statistics_Access::Values;
}

namespace Vardex_Pattern_Statistics {

void Reset_Pattern_Statistics_Variables() { V = Pattern_Statistics_Variables{}; }

void Copy_Pattern_Statistics(int from, int to) {
  if (from >= 1 && from <= Vardex_Dimensions::NPATT && to >= 1 && to <= Vardex_Dimensions::NPATT)
    V.Pattern_Statistics(to) = V.Pattern_Statistics(from);
}

void Start_Point_Counts(int p) {
  V.Pattern_Statistics(p).Points_Computed = 0;
  V.Pattern_Statistics(p).Points_With_Reflections = 0;
}

void Count_Point(int p, int first, int last) {
  Pattern_Statistics_Record& st = V.Pattern_Statistics(p);
  ++st.Points_Computed;
  st.Point_First_Reflection = first;
  st.Point_Last_Reflection = last;
}

void Count_Bragg_Point(int p) { ++V.Pattern_Statistics(p).Points_With_Reflections; }

void Count_Points(int p, int points, int bragg_points, int first, int last) {
  Pattern_Statistics_Record& st = V.Pattern_Statistics(p);
  st.Points_Computed += points;
  st.Points_With_Reflections += bragg_points;
  if (points > 0) {
    st.Point_First_Reflection = first;
    st.Point_Last_Reflection = last;
  }
}

void Set_Reliability_Factors(int n, const Pattern_Statistics_Record& r) {
  Pattern_Statistics_Record& s = V.Pattern_Statistics(n);
  s.Rexp = r.Rexp;
  s.B_Rexp = r.B_Rexp;
  s.DW_Expected = r.DW_Expected;
  s.Dev_Star = r.Dev_Star;
  s.B_DW_Expected = r.B_DW_Expected;
  s.B_Dev_Star = r.B_Dev_Star;
  s.B_N_Sigma = r.B_N_Sigma;
  s.N_Sigma = r.N_Sigma;
  s.N_Minus_P = r.N_Minus_P;
  s.Nb_Minus_P = r.Nb_Minus_P;
  s.Chi2 = r.Chi2;
  s.B_Chi2 = r.B_Chi2;
}
namespace {

namespace D = Vardex_Dimensions;
namespace MG = orvl_math_general;
namespace RD = Vardex_Run_Data;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Two_Pi_F;

// A ratio whose denominator is 0 has no value to list: 0 rather than an infinity or a NaN in the record.
float ratio(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

// The variance a point is weighted with: a zero count has variance 0, which would give it an infinite weight;
// it is taken as one count of the pattern's counting factor.
float variance_of(float v, float cnorm) {
  if (v > 0.0f) return v;
  return cnorm > 0.0f ? cnorm : 1.0f;
}
float variance(int i, int n, float cnorm) { return variance_of(D::VAR(i, n), cnorm); }


bool bragg_point(int i, int n) {
  if (i > D::KR.extent(1) || n > D::KR.extent(2)) return false;
  const std::int64_t code = D::KR(i, n);
  return code != 0 && code != static_cast<std::int64_t>(D::MaxREFLX);
}

// Index of an abscissa among the pattern's points, as the excluded regions are placed.
int point_index(const RD::Pattern_Record& rec, const vx::rt::Vec<float>& x, int npts, float a) {
  if (rec.Step_Constant == 1) {
    const float r = (a - rec.Thmin) / rec.Step + 1.5f;
    if (!std::isfinite(r)) return r > 0.0f ? npts + 1 : 0;
    return static_cast<int>(std::clamp(r, -1.0f, static_cast<float>(npts + 1)));
  }
  return MG::locate_r(x, npts, a);
}

// The sums of one set of points.
struct Sums {
  float ydif = 0.0f, residual = 0.0f, ycal = 0.0f, yobs = 0.0f, wyobs2 = 0.0f;
  float ynet = 0.0f, wynet2 = 0.0f, dev = 0.0f, inv_yc = 0.0f;
  // One point's terms, each sum taking them in the order of the points.
  void add(float di, float inv, float w, float d, float yo, float net, float yc) {
    dev += di;
    inv_yc += inv;
    residual += w * d * d;
    ydif += std::fabs(d);
    yobs += yo;
    wyobs2 += w * yo * yo;
    ynet += net;
    ycal += yc;
    wynet2 += w * net * net;
  }
};

}  // namespace

void Compute_Pattern_Statistics(int n, int cycle, int state) {
  const RD::Pattern_Record& rec = RD::Pattern(n);
  Pattern_Statistics_Record& st = V.Pattern_Statistics(n);
  const int npts = std::clamp(rec.NPTS, 0,
                              std::min({D::Y.extent(1), D::VAR.extent(1), D::YC.extent(1), D::TXV.extent(1)}));

  // Excluded points, one flag per point.
  std::vector<char> excluded(static_cast<size_t>(npts) + 1, 0);
  if (npts > 0) {
    vx::rt::Vec<float> x;
    if (rec.Step_Constant != 1) {
      x = vx::rt::Vec<float>(npts);
      for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
    }
    const int nex = std::clamp(rec.Nex, 0, D::IEXCL);
    for (int e = 1; e <= nex; ++e) {
      const int first = std::max(point_index(rec, x, npts, rec.Excl_Low(e)), 1);
      const int last = std::min(point_index(rec, x, npts, rec.Excl_High(e)), npts);
      for (int i = first; i <= last; ++i) excluded[static_cast<size_t>(i)] = 1;
    }
  }

  // The pattern's columns, taken once: the background routine called at every point is opaque to the compiler,
  // which would otherwise read the arrays' shapes again after each call.
  const float* const y_col = npts > 0 ? &D::Y(1, n) : nullptr;
  const float* const yc_col = npts > 0 ? &D::YC(1, n) : nullptr;
  const float* const var_col = npts > 0 ? &D::VAR(1, n) : nullptr;
  const int kr_rows = n <= D::KR.extent(2) ? std::min(D::KR.extent(1), npts) : 0;
  const std::int64_t* const kr_col = kr_rows > 0 ? &D::KR(1, n) : nullptr;
  const std::int64_t no_reflection = static_cast<std::int64_t>(D::MaxREFLX);
  const float cnorm = rec.Cnorm;

  Sums all, non_bragg;
  float dw_num = 0.0f, g_prev = 0.0f;
  bool first_point = true;
  for (int i = 1; i <= npts; ++i) {
    if (excluded[static_cast<size_t>(i)]) continue;
    const size_t r = static_cast<size_t>(i - 1);
    const float yb = Vardex_Reflection_Order::Background_At(i, n);
    const float yc = yc_col[r] + yb;
    const float yo = y_col[r];
    const float d = yo - yc;
    const float v = variance_of(var_col[r], cnorm);
    const float w = 1.0f / v;
    const float g = d / std::sqrt(v);
    if (!first_point) dw_num += (g - g_prev) * (g - g_prev);
    first_point = false;
    g_prev = g;
    const float di = (std::fabs(yo) <= 1.0e-10f || std::fabs(yc) <= 1.0e-10f) ? 0.0f : yo * std::log(std::fabs(yo / yc)) - d;
    // A calculated count of 0 has no finite inverse; it adds nothing to the correction.
    const float inv = std::fabs(yc) <= 1.0e-10f ? 0.0f : 1.0f / yc;
    const float net = yo - yb;
    all.add(di, inv, w, d, yo, net, yc);
    const bool bragg = i <= kr_rows && kr_col[r] != 0 && kr_col[r] != no_reflection;
    if (!bragg) non_bragg.add(di, inv, w, d, yo, net, yc);
  }

  st.SumYdif = all.ydif;
  st.Residual = all.residual;
  st.SumYcal = all.ycal;
  st.SumYobs = all.yobs;
  st.SumwYobsSQ = all.wyobs2;
  st.SumYnet = all.ynet;
  st.SumwYnetSQ = all.wynet2;
  st.Deviance = 2.0f * all.dev;
  st.Deviance_Corr = all.inv_yc / 6.0f;
  st.DW = ratio(dw_num, all.residual);
  st.Rp_Conv = 100.0f * ratio(all.ydif, all.ynet);
  st.Rp = 100.0f * ratio(all.ydif, all.yobs);
  st.Rwp = 100.0f * std::sqrt(std::max(ratio(all.residual, all.wyobs2), 0.0f));
  st.Rwp_Conv = 100.0f * std::sqrt(std::max(ratio(all.residual, all.wynet2), 0.0f));

  st.B_SumYdif = all.ydif - non_bragg.ydif;
  st.B_Residual = all.residual - non_bragg.residual;
  st.B_SumYcal = all.ycal - non_bragg.ycal;
  st.B_SumYobs = all.yobs - non_bragg.yobs;
  st.B_SumwYobsSQ = all.wyobs2 - non_bragg.wyobs2;
  st.B_SumYnet = all.ynet - non_bragg.ynet;
  st.B_SumwYnetSQ = all.wynet2 - non_bragg.wynet2;
  st.B_Deviance = 2.0f * (all.dev - non_bragg.dev);
  st.B_Deviance_Corr = (all.inv_yc - non_bragg.inv_yc) / 6.0f;
  // The numerator runs over every processed point: it is not split.
  st.B_DW = ratio(dw_num, st.B_Residual);
  st.B_Rp_Conv = 100.0f * ratio(st.B_SumYdif, st.B_SumYnet);
  st.B_Rp = 100.0f * ratio(st.B_SumYdif, st.B_SumYobs);
  st.B_Rwp = 100.0f * std::sqrt(std::max(ratio(st.B_Residual, st.B_SumwYobsSQ), 0.0f));
  st.B_Rwp_Conv = 100.0f * std::sqrt(std::max(ratio(st.B_Residual, st.B_SumwYnetSQ), 0.0f));

  if (cycle != RD::Run.NCY && state != 123) return;

  // Correlated residuals (Berar): runs of residuals of one sign over the Bragg points.
  float r_prev = 0.0f, v_prev = 1.0f, h = 0.0f, g = 0.0f;
  bool run = false;
  for (int i = 2; i <= npts; ++i) {
    if (excluded[static_cast<size_t>(i)] || !bragg_point(i, n)) continue;
    const float r = D::Y(i, n) - Vardex_Reflection_Order::Background_At(i, n) - D::YC(i, n);
    const float v = variance(i, n, rec.Cnorm);
    if (r_prev * r <= 0.0f) {
      run = false;
      h += g * g;
      g = std::fabs(r_prev) / std::sqrt(v_prev);
    } else {
      if (!run) {
        run = true;
        h += g * g;
        g = 0.0f;
      }
      const float c = r_prev * r_prev / v_prev;
      float a = std::sqrt((r * r / v + c) * Two_Pi_F);
      a = a / (a + 2.0f);
      g += std::sqrt(c) * a;
      h += c * (1.0f - a * a);
    }
    r_prev = r;
    v_prev = v;
  }
  st.Scor = std::sqrt(std::max(ratio(h + g * g, st.B_Residual), 0.0f));

  vx::rt::write(Summary_Unit, "(a,f7.4)", " => Scor:", st.Scor);
  vx::rt::write(Listing_Unit, "(/,/,a,f7.4)", "   Standard deviations have to be multiplied by:", st.Scor);
  vx::rt::write(Listing_Unit, "(a)", "   (correlated residuals) See references:");
  vx::rt::write(Listing_Unit, "(a)", "   J.F. Berar & P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)");
  vx::rt::write(Listing_Unit, "(a)", "   J.F. Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63 (1992)");
  vx::rt::write(Listing_Unit, "(a)", " ");
}

}  // namespace Vardex_Pattern_Statistics
