/*
 * Gives the model's intensity at one point, with its slopes when asked, and answers the
 * minimiser's requests for residuals and Jacobian. What depends only on the parameters is put into
 * the peak tables at point 1 and reused for the points after it, so an evaluation must begin with
 * i = 1. Points, tables, switches and best chi-square are shared state: the run fills the points
 * and sets the switches before it minimises, and reads the tables afterwards.
 */
#include "core/vanex_cw_model.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_shared_state.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "rt/io.hpp"

struct vanex_cw_model::CW_Model_Access {
  static constexpr CW_Model_State& Values = CW_Model_Record::Values;
};

namespace vanex_cw_model {

namespace {

CW_Model_State& V = CW_Model_Access::Values;

// Kept between calls only as storage; each request rewrites its values and codes from the job's
// vector.
constinit ORVL_Least_Squares::LSQ_State_Vector Work{};

namespace F = vanex_fit_setup;
namespace W = vanex_shared_state;

constexpr float Deg_Per_Rad = 57.29578f;
// Twice the degrees per radian: turns a half angle in radians straight into 2theta in degrees.
constexpr float Deg_Per_Rad_2 = 114.59156f;

// Caglioti width with the 1/cos term and the peak's shift, and its slopes, at 2theta p.
void width(float p, float u, float v, float w, float z, float dg, float& h, float& du, float& dv, float& dw,
           float& dz) {
  const float th = p / 2.0f / Deg_Per_Rad;
  const float t = std::tan(th);
  const float c = std::cos(th);
  const float s = std::sqrt((u * t + v) * t + w);
  h = s + z / c + dg;
  // The slopes divide by s, so near zero they are set to 0 instead of growing without bound. A
  // negative value under the root makes s and h NaN; this test then fails too, and the peak is
  // left out by the distance test of the point routine.
  if (s > 1.0e-4f) {
    du = t * t / (2.0f * s);
    dv = t / (2.0f * s);
    dw = 1.0f / (2.0f * s);
  } else {
    du = dv = dw = 0.0f;
  }
  // Z at or below 1.0e-6 still enters the width but gets a zero slope.
  dz = z > 1.0e-6f ? 1.0f / c : 0.0f;
}

void fill_tables(const ORVL_Least_Squares::LSQ_State_Vector& vs) {
  Peak_Tables& t = V.Tables;
  const int nb = F::State().Job.n_ba;
  t.first_peak = 10 + nb;
  // A vector too short gives 0 peaks, and the count never passes the size of the tables.
  t.na = std::clamp((vs.n_params - 9 - nb) / 4, 0, Max_Peaks);
  t.two_waves = (F::State().Job.Jobt & ~2) == 1;
  const float r = t.two_waves ? vs.value(1) : 0.0f;
  // The two wavelengths share the intensity as 1 / (1 + r) and r / (1 + r), so the parameter is
  // their sum. With r = 0.5 and intensity 300 the shares are 200 and 100.
  t.inv_1pr = 1.0f / (1.0f + r);
  const float u = vs.value(4), v = vs.value(5), w = vs.value(6), z = vs.value(7), eta0 = vs.value(8),
              xs = vs.value(9);
  for (int k = 1; k <= t.na; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    const float p = vs.value(b + 1), in = vs.value(b + 2), dg = vs.value(b + 3), de = vs.value(b + 4);
    t.pos1(k) = p;
    t.i1(k) = in * t.inv_1pr;
    t.eta1(k) = eta0 + xs * p + de;
    width(p, u, v, w, z, dg, t.h1(k), t.dhdu1(k), t.dhdv1(k), t.dhdw1(k), t.dhdz1(k));
    if (t.two_waves) {
      const float th = p / 2.0f / Deg_Per_Rad;
      // Both wavelengths reflect from the same spacing, so the sines of theta stand in the ratio
      // of the wavelengths. With p = 60 and a ratio of 1.0025 the sine goes from 0.5 to 0.50125
      // and q is about 60.17. A sine above 1 would give NaN.
      const float q = Deg_Per_Rad_2 * std::asin(F::State().Job.lambda_ratio * std::sin(th));
      t.pos2(k) = q;
      t.i2(k) = r * in * t.inv_1pr;
      t.eta2(k) = eta0 + xs * q + de;
      width(q, u, v, w, z, dg, t.h2(k), t.dhdu2(k), t.dhdv2(k), t.dhdw2(k), t.dhdz2(k));
      // The slope of q in p, from differentiating the sine relation; it carries the second peak's
      // position slope back to the one position parameter.
      t.dpos2(k) = F::State().Job.lambda_ratio * std::cos(th) / std::cos(q / 2.0f / Deg_Per_Rad);
    } else {
      t.pos2(k) = p;
      t.i2(k) = 0.0f;
      t.eta2(k) = t.eta1(k);
      t.h2(k) = 0.0f;
      t.dhdu2(k) = t.dhdv2(k) = t.dhdw2(k) = t.dhdz2(k) = 0.0f;
      t.dpos2(k) = 1.0f;
    }
  }
}

struct Shape {
  float p = 0.0f, dpos = 0.0f, dh = 0.0f, deta = 0.0f, dsl = 0.0f, ddl = 0.0f;
};

// Value and slopes go through the same two switches, so both requests see the same profile.
// Without derivatives the slopes stay 0.
Shape shape(float eta, float h, float s_l, float d_l, float x, float pos, bool derivatives) {
  Shape s;
  if (derivatives)
    Vardex_Axial_Divergence::Axial_Divergence_Profile_Deriv(eta, h, s_l, d_l, x, pos, s.dpos, s.dh, s.deta, s.dsl,
                                                            s.ddl, s.p, V.Asymmetry_On, V.DL_Zero);
  else
    s.p = Vardex_Axial_Divergence::Axial_Divergence_Profile_Value(eta, h, s_l, d_l, x, pos, V.Asymmetry_On,
                                                                  V.DL_Zero);
  return s;
}

}  // namespace

void Calc_CW_Profile_Point(int i, float x, float& ycalc, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives,
                           float* peak_sum) {
  if (i == 1) fill_tables(vs);
  const Peak_Tables& t = V.Tables;
  const int count = vs.n_params;
  for (int l = 1; l <= count; ++l) vs.derivative(l) = 0.0f;

  // Background: the first interval holding x; out of every interval (background positions not ascending) the line
  // from the first point to the last weights b(1) and b(2).
  const int nb = F::State().Job.n_ba;
  const auto& pos = W::State().Background_Points.x;
  float bkg = 0.0f;
  int jb = 0;
  float wb = 0.0f;
  if (nb == 1) {
    bkg = vs.value(10);
  } else if (nb >= 2) {
    jb = 1;
    const float span = pos(nb) - pos(1);
    wb = span != 0.0f ? (x - pos(1)) / span : 0.0f;
    for (int j = 1; j < nb; ++j) {
      // With points at 10, 20 and 40, x = 25 falls in the second interval with weight 0.25;
      // ordinates 100 and 200 there give 125. An x exactly on an inner point takes the earlier
      // interval with weight 1, which gives the same value.
      if (pos(j) <= x && x <= pos(j + 1)) {
        jb = j;
        const float d = pos(j + 1) - pos(j);
        wb = d != 0.0f ? (x - pos(j)) / d : 0.0f;
        break;
      }
    }
    bkg = vs.value(9 + jb) + (vs.value(10 + jb) - vs.value(9 + jb)) * wb;
  }
  // The bounds test lets the routine be called for a point when no background array of that size
  // is there.
  if (i >= 1 && i <= V.Points.bgr.size()) V.Points.bgr(i) = bkg;

  const float s_l = vs.value(2), d_l = vs.value(3);
  float sum = 0.0f;
  for (int k = 1; k <= t.na; ++k) {
    const int b = 9 + nb + 4 * (k - 1);
    float c1 = 0.0f, c2 = 0.0f, p1 = 0.0f, p2 = 0.0f;
    Shape s1, s2;
    bool on1 = false, on2 = false;
    const float eta = std::max(t.eta1(k), 1.0e-6f);
    // Cuts the peak at 40 full widths from its position: 4 degrees for a width of 0.1. A NaN width
    // fails the test, so the peak adds nothing.
    if (std::fabs(2.0f * (x - t.pos1(k)) / t.h1(k)) < 80.0f) {
      s1 = shape(eta, t.h1(k), s_l, d_l, x, t.pos1(k), derivatives);
      on1 = true;
      p1 = s1.p;
      c1 = t.i1(k) * p1;
    }
    if (t.two_waves && std::fabs(2.0f * (x - t.pos2(k)) / t.h2(k)) <= 80.0f) {
      s2 = shape(t.eta2(k), t.h2(k), s_l, d_l, x, t.pos2(k), derivatives);
      on2 = true;
      p2 = s2.p;
      c2 = t.i2(k) * p2;
    }
    sum += c1 + c2;
    if (!derivatives) continue;
    auto& d = vs.derivative;
    const float r = t.two_waves ? vs.value(1) : 0.0f;
    // The intensity slope as the shares' profiles, which holds at I = 0 too.
    d(b + 2) = p1 * t.inv_1pr + (t.two_waves ? r * p2 * t.inv_1pr : 0.0f);
    // The slope in r of I * (p1 + r * p2) / (1 + r), which is I * (p2 - p1) / (1 + r)^2. It is
    // summed over the peaks because they share one ratio.
    if (t.two_waves) d(1) += vs.value(b + 2) * (p2 - p1) * t.inv_1pr * t.inv_1pr;
    // Chain rule for one wavelength. The sums are needed because both wavelengths feed the same
    // parameters and the peaks share the global ones. Eta is Eta0 + X * position + shift, so the
    // slope in X is the eta slope times the position dx.
    auto add = [&](const Shape& s, float ic, float dpos, float du, float dv, float dw, float dz, float dx) {
      d(b + 1) += ic * s.dpos * dpos;
      d(b + 3) += ic * s.dh;
      d(b + 4) += ic * s.deta;
      d(2) += ic * s.dsl;
      d(3) += ic * s.ddl;
      d(4) += ic * s.dh * du;
      d(5) += ic * s.dh * dv;
      d(6) += ic * s.dh * dw;
      d(7) += ic * s.dh * dz;
      d(8) += ic * s.deta;
      d(9) += ic * s.deta * dx;
    };
    if (on1) add(s1, t.i1(k), 1.0f, t.dhdu1(k), t.dhdv1(k), t.dhdw1(k), t.dhdz1(k), t.pos1(k));
    if (on2) add(s2, t.i2(k), t.dpos2(k), t.dhdu2(k), t.dhdv2(k), t.dhdw2(k), t.dhdz2(k), t.pos2(k));
  }
  ycalc = bkg + sum;
  if (peak_sum) *peak_sum = sum;
  if (derivatives) {
    if (nb == 1) {
      vs.derivative(10) = 1.0f;
    } else if (nb >= 2) {
      // The two ends of the interval share the slope by their weights: 0.75 and 0.25 for a weight
      // of 0.25.
      vs.derivative(9 + jb) += 1.0f - wb;
      vs.derivative(10 + jb) += wb;
    }
  }
}

void Fit_Model_Request(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec,
                       vx::rt::Mat<float>& fjac, int iflag, ORVL_Least_Squares::LSQ_State_Vector& work,
                       float& best_chi2, Profile_Point point) {
  const auto& job = F::State().Fit_Vector;
  work.n_params = job.n_params;
  work.code_is_index = job.code_is_index;
  int l = 0;
  for (int j = 1; j <= job.n_params; ++j) {
    work.refine_code(j) = job.refine_code(j);
    work.value(j) = job.value(j);
    // Free values are dealt out in index order: with nonzero codes at 2 and 12 only, xfree(1) goes
    // to parameter 2 and xfree(2) to 12. Fixed parameters keep the job's value.
    if (job.refine_code(j) != 0 && l < n) work.value(j) = xfree(++l);
  }
  if (iflag == 1) {
    double ss = 0.0;
    for (int i = 1; i <= m; ++i) {
      point(i, V.Points.x(i), V.Points.ycalc(i), work, false);
      fvec(i) = (V.Points.yobs(i) - V.Points.ycalc(i)) / V.Points.sig(i);
      ss += static_cast<double>(fvec(i)) * static_cast<double>(fvec(i));
    }
    // As LM_Der counts its own chi-square: never divided by zero or a negative count.
    const float chi2 = static_cast<float>(ss / static_cast<double>(std::max(m - n, 1)));
    // Only an evaluation at least as good as the best so far is counted and told; rejected trials
    // pass silently.
    if (chi2 <= best_chi2) {
      const int calls = F::Count_Function_Call();
      const std::string text = vx::rt::sformat("(A,I6,A,F16.6)", " => Iteration number: ", calls, "  Chi2=", chi2);
      if (V.Talk) V.Talk->line(vx::rt::trim(text));
      best_chi2 = chi2;
    }
  } else if (iflag == 2) {
    for (int i = 1; i <= m; ++i) {
      point(i, V.Points.x(i), V.Points.ycalc(i), work, true);
      int c = 0;
      for (int j = 1; j <= work.n_params && c < n; ++j)
        if (work.refine_code(j) != 0) fjac(i, ++c) = -work.derivative(j) / V.Points.sig(i);
    }
    F::Count_Jacobian_Call();
  }
}

void CW_Fit_Function(int m, int n, const vx::rt::Vec<float>& xfree, vx::rt::Vec<float>& fvec, vx::rt::Mat<float>& fjac,
                     int& iflag) {
  // The lambda is needed because the point routine has an extra defaulted argument, so its address
  // does not fit Profile_Point.
  Fit_Model_Request(m, n, xfree, fvec, fjac, iflag, Work, V.Best_Chi2,
                    [](int i, float x, float& y, ORVL_Least_Squares::LSQ_State_Vector& vs, bool derivatives) {
                      Calc_CW_Profile_Point(i, x, y, vs, derivatives);
                    });
}

Fit_Points& Points_For_Fit() { return V.Points; }

void Set_Asymmetry_Switches(int asymmetry_on, int dl_zero) {
  V.Asymmetry_On = asymmetry_on;
  V.DL_Zero = dl_zero;
}

// Only the pointer is kept, so the talk must stay alive until this is called again with nullptr.
void Set_Fit_Talk(const vanex_fit_talk::Fit_Talk* talk) { V.Talk = talk; }

}  // namespace vanex_cw_model
