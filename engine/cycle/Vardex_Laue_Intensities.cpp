// The Laue sets of a cycle: the spectrum, efficiency and extinction of each observation, the calculated
// intensities and the normal equations.
#include "cycle/Vardex_Laue_Intensities.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

namespace Vardex_Laue_Intensities {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace LD = Vardex_Laue_Data;
namespace SF = Vardex_Sxtal_Structure_Factor;
using Vardex_Constants::Rad_Per_Deg_F;

// Row i of a run array of reflections (0 outside it).
float cell_of(const vx::rt::Mat<float>& m, int i, int pattern) {
  if (!m.allocated() || i < m.lbound(1) || i > m.ubound(1) || pattern < m.lbound(2) || pattern > m.ubound(2))
    return 0.0f;
  return m(i, pattern);
}

// The model derivatives of one observation: assigned at the end, summed where coefficients share a parameter. They
// are kept in place (at most the six extinction, sixty spectrum and twelve efficiency coefficients, or two histogram
// points): the correction of every observation of every cycle makes one.
struct Model_Derivatives {
  // The sum of the largest numbers of coefficients that one call can name: six, sixty, twelve and
  // two make 80. A repeated parameter takes no new place, and a term that finds the array full is
  // dropped.
  static constexpr int Capacity = 6 + 60 + 12 + 2;
  std::array<std::pair<int, float>, Capacity> terms;
  int count = 0;
  void add(int p, float v) {
    // Parameter numbers start at 1. A coefficient that is not refined carries 0 and leaves no term
    // here, which lets callers such as the histogram branch add without testing first.
    if (p < 1) return;
    for (int i = 0; i < count; ++i)
      if (terms[static_cast<std::size_t>(i)].first == p) {
        // The terms are derivatives of the logarithm of the correction, so the contributions of
        // several factors to one parameter simply add.
        terms[static_cast<std::size_t>(i)].second += v;
        return;
      }
    if (count < Capacity) terms[static_cast<std::size_t>(count++)] = {p, v};
  }
  // Overwrites deriv for the parameters named here and leaves the rest, so the structure-factor
  // derivatives that the caller put there stay. Terms whose number lies beyond npar or the vector
  // are skipped.
  void assign(vx::rt::Vec<float>& deriv, int npar) const {
    for (int i = 0; i < count; ++i) {
      const auto& [p, v] = terms[static_cast<std::size_t>(i)];
      if (p <= npar && p <= deriv.ubound()) deriv(p) = v;
    }
  }
};

// D(1..m) = T_i(x) - T_i(x0) into d, the angles of x and x0 taken once: the same values as Chebyshev_Difference
// gives one by one.
void chebyshev_differences(const Spectrum_Range& r, float lambda, int m, float* d) {
  // Both variables are clamped to -1..1, which keeps acos defined.
  const float x = Chebyshev_Variable(r, lambda), x0 = Chebyshev_Variable(r, r.Lambda_Norm);
  const float a = std::acos(x), a0 = std::acos(x0);
  for (int i = 1; i <= m; ++i) {
    const float n = static_cast<float>(i);
    // T_n(x) = cos(n acos x). The difference vanishes at Lambda_Norm, so a series built on it
    // leaves the flux at 1 there whatever its coefficients are.
    d[i - 1] = std::cos(n * a) - std::cos(n * a0);
  }
}

// Halves round away from zero. The indices of a reflection with a propagation vector may be
// fractional, while the record holds integers.
int nearest(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// Maps the wavelength interval linearly onto -1..1. For a range of 1 to 3 and lambda 2.5 the
// middle is 2 and the result is 2 * 0.5 / 2 = 0.5.
float Chebyshev_Variable(const Spectrum_Range& r, float lambda) {
  const float width = r.Lambda_Max - r.Lambda_Min;
  // Written as a negated test so that a width that is not a number is caught along with an empty
  // or reversed range. With 0 for lambda and Lambda_Norm alike, the differences are 0 and the flux
  // becomes 1.
  if (!(width > 0.0f)) return 0.0f;
  const float mid = 0.5f * (r.Lambda_Min + r.Lambda_Max);
  // Outside the interval the polynomials have no cosine form: the variable stays at the interval's end.
  return std::clamp(2.0f * (lambda - mid) / width, -1.0f, 1.0f);
}

// One term of the series, with i as its order counted from 1. The file's own sums use
// chebyshev_differences instead, which takes the two angles once for the whole series.
float Chebyshev_Difference(const Spectrum_Range& r, float lambda, int i) {
  const float x = Chebyshev_Variable(r, lambda), x0 = Chebyshev_Variable(r, r.Lambda_Norm);
  const float n = static_cast<float>(i);
  return std::cos(n * std::acos(x)) - std::cos(n * std::acos(x0));
}

float Chebyshev_Difference_Sum(const Spectrum_Range& r, float lambda, int m, const std::vector<float>& c,
                               std::vector<float>* d) {
  // No more terms are taken than there are coefficients, so a caller may ask for a fixed number
  // such as 12.
  m = std::min(m, static_cast<int>(c.size()));
  if (d != nullptr) d->assign(static_cast<std::size_t>(std::max(m, 0)), 0.0f);
  std::array<float, 300> di{};
  // The cap comes after d is sized: if more than 300 terms are asked for, the entries of d beyond
  // 300 keep their 0 and the sum leaves those terms out.
  m = std::min(m, static_cast<int>(di.size()));
  if (m >= 1) chebyshev_differences(r, lambda, m, di.data());
  float sum = 0.0f;
  for (int i = 1; i <= m; ++i) {
    sum += c[static_cast<std::size_t>(i - 1)] * di[static_cast<std::size_t>(i - 1)];
    if (d != nullptr) (*d)[static_cast<std::size_t>(i - 1)] = di[static_cast<std::size_t>(i - 1)];
  }
  return sum;
}

float Chebyshev_Flux(const Spectrum_Range& r, float lambda, int m, const std::vector<float>& c,
                     std::vector<float>* dflux) {
  std::vector<float> d;
  const float sum = Chebyshev_Difference_Sum(r, lambda, m, c, &d);
  const float flux = m < 1 ? 1.0f : std::exp(-sum);
  if (dflux != nullptr) {
    dflux->assign(d.size(), 0.0f);
    for (std::size_t i = 0; i < d.size(); ++i) (*dflux)[i] = -flux * d[i];
  }
  return flux;
}

// Linear interpolation between histogram points, whose abscissae w must ascend for the bisection
// to work. P1 and P2 receive the parameter numbers of the two neighbouring heights, W1 and W2 the
// derivatives of the flux with respect to them.
Histogram_Point Histogram_Flux(const std::vector<float>& w, const std::vector<float>& c, const std::vector<int>& num,
                               float lambda) {
  Histogram_Point h;
  const int n = static_cast<int>(std::min(w.size(), c.size()));
  // A wavelength outside the histogram is not extrapolated: the point goes back without Found
  // being set, and Observation_Correction reports it through Outside_Histogram.
  if (n < 1 || lambda < w[0] || lambda > w[static_cast<std::size_t>(n - 1)]) return h;
  const auto at = [](const std::vector<float>& v, int i) { return v[static_cast<std::size_t>(i - 1)]; };
  // The interval of lambda, the last one at its upper end: no point beyond the histogram is read.
  if (n == 1) {
    h.Flux = c[0];
    h.P1 = num.empty() ? 0 : num[0];
    h.W1 = h.P1 != 0 ? 1.0f : 0.0f;
    h.Found = true;
    return h;
  }
  int j = 1;  // w(j) <= lambda <= w(j + 1)
  // Bisection that narrows to neighbouring points. A wavelength exactly on an inner point falls
  // into the interval below it: for w = 1, 2, 3, 4 and lambda 2, hi drops to 2 while j stays 1,
  // and the fraction below becomes 1.
  for (int hi = n; hi - j > 1;) {
    const int mid = (j + hi) / 2;
    if (lambda > at(w, mid)) j = mid;
    else hi = mid;
  }
  const float span = at(w, j + 1) - at(w, j);
  // Two points at the same abscissa have no slope, so the lower height is taken instead of
  // dividing by 0.
  const float f = span > 0.0f ? (lambda - at(w, j)) / span : 0.0f;
  // For points 1 and 2 with heights 10 and 20, lambda 1.25 gives f = 0.25, a flux of 12.5 and the
  // weights 0.75 and 0.25.
  h.Flux = at(c, j) + (at(c, j + 1) - at(c, j)) * f;
  // The number list may be shorter than the histogram; a point without an entry counts as not
  // refined.
  const int p1 = j <= static_cast<int>(num.size()) ? num[static_cast<std::size_t>(j - 1)] : 0;
  const int p2 = j + 1 <= static_cast<int>(num.size()) ? num[static_cast<std::size_t>(j)] : 0;
  if (p1 != 0) h.P1 = p1, h.W1 = 1.0f - f;
  if (p2 != 0) h.P2 = p2, h.W2 = f;
  h.Found = true;
  return h;
}

// Linear interpolation in a table with ascending x. In contrast to Histogram_Flux, a wavelength
// beyond the table takes the height of the nearest end, and an empty table gives 1, which leaves
// the intensity unchanged.
float Fixed_Spectrum(const std::vector<float>& x, const std::vector<float>& y, float lambda) {
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  if (n < 1) return 1.0f;
  if (n == 1 || lambda <= x[0]) return y[0];
  if (lambda >= x[static_cast<std::size_t>(n - 1)]) return y[static_cast<std::size_t>(n - 1)];
  int lo = 1, hi = n;  // x(lo) < lambda < x(hi), 1-based
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (lambda > x[static_cast<std::size_t>(mid - 1)]) lo = mid;
    else hi = mid;
  }
  const float x1 = x[static_cast<std::size_t>(lo - 1)], x2 = x[static_cast<std::size_t>(lo)];
  const float y1 = y[static_cast<std::size_t>(lo - 1)], y2 = y[static_cast<std::size_t>(lo)];
  // If the two abscissae coincide, the lower height is used and the division is avoided.
  return x2 > x1 ? y1 + (y2 - y1) * (lambda - x1) / (x2 - x1) : y1;
}

// Gathers the coefficients and their parameter numbers from the run records once, so that
// Observation_Correction works on a plain copy. The copy does not follow later changes of the
// records: calc_laue_phases makes one per phase in each call.
Correction_Model Correction_Model_Of(int pattern, int phase) {
  Correction_Model m;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  namespace glb = RD::glb;
  m.Inc_Spect = pat.Inc_Spect;
  m.Abs_Model = pat.Abs_Model;
  m.Det_Eff = pat.Det_Eff;
  m.Range = {pat.Spect_Min, pat.Spect_Max, pat.Spect_Norm};
  // Inc_Spect decides what Flux holds: series coefficients for 1, histogram heights at the
  // abscissae W from 3 upwards. For 2 the spectrum is a table and Flux gets no entries.
  if (m.Inc_Spect == 1) {
    for (int i = 1; i <= glb::Flux_Cheb_Count; ++i) {
      m.Flux.push_back(pat.Glb(glb::Flux(i)));
      m.Flux_Num.push_back(pat.Glb_Num(glb::Flux(i)));
    }
  } else if (m.Inc_Spect == 2) {
    m.Fixed_X = LD::Fixed_Spectrum_X(pattern);
    m.Fixed_Y = LD::Fixed_Spectrum_Y(pattern);
  } else if (m.Inc_Spect >= 3) {
    // From 3 upwards Inc_Spect is itself the number of histogram points, limited by the parameter
    // slots and by the background positions that supply the abscissae.
    const int n = std::min({m.Inc_Spect, glb::Flux_Max, Vardex_Dimensions::IBACP});
    for (int j = 1; j <= n; ++j) {
      m.W.push_back(pat.Back_Pos(j));
      m.Flux.push_back(pat.Glb(glb::Flux(j)));
      m.Flux_Num.push_back(pat.Glb_Num(glb::Flux(j)));
    }
  }
  for (int i = 1; i <= glb::Eff_Count; ++i) {
    m.Eff(i) = pat.Glb(glb::Eff(i));
    m.Eff_Num(i) = pat.Glb_Num(glb::Eff(i));
  }
  m.Ext_Model = ph.Ext_Model;
  m.Jtyp = pp.Jtyp;
  for (int i = 1; i <= 6; ++i) {
    m.Ext(i) = pp.Val(RD::slot::Ext_First + i - 1);
    m.Ext_Num(i) = pp.Num(RD::slot::Ext_First + i - 1);
  }
  // The number of propagation vectors is taken over only under these two conditions;
  // Observation_Correction then multiplies by it for reflections that have a vector.
  if (RD::is_true(ph.EFF_MOMENT) && ph.Nvk_Sign.view() == "Y") m.Moment_Count = ph.Nvk;
  return m;
}

// Builds CORR as the product of f0, extinction, spectrum flux and detector efficiency. The
// derivatives left in deriv are relative, that is d(CORR)/dp divided by CORR, because
// Accumulate_Laue_Phase multiplies the summed relative derivatives by the calculated intensity.
Correction_Result Observation_Correction(const Correction_Model& m, float f0_in, int ivk, const V3<float>& hr,
                                         float s, float lambda, float F2, float nu, vx::rt::Vec<float>& deriv,
                                         int npar, LD::Laue_Record* rec) {
  Correction_Result res;
  Model_Derivatives md;
  // Without a spectrum, absorption or efficiency model f0_in is ignored and extinction alone can
  // act. The function then returns before the flux and efficiency section, so the division by the
  // cosine of nu is not applied either.
  const bool plain = m.Inc_Spect == 0 && m.Abs_Model == 0 && m.Det_Eff == 0;
  float f0 = plain ? 1.0f : f0_in;
  if (m.Moment_Count > 0 && ivk != 0) f0 *= static_cast<float>(m.Moment_Count);
  res.CORR = f0;
  // The reflection 0 0 0 gets the bare factor; deriv and rec are left untouched.
  if (std::fabs(hr(1)) + std::fabs(hr(2)) + std::fabs(hr(3)) <= 1.0e-5f) return res;

  if (m.Ext_Model == 1 || m.Ext_Model == 4) {
    // s is sin(theta)/lambda, so the product is sin(theta); above 1 no scattering angle exists and
    // the asin below would be undefined.
    const float sl = s * lambda;
    if (std::fabs(sl) > 1.0f) {
      res.Warning = true;
      res.Warning_Text = vx::rt::sformat("(a,3f8.2,a)", " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                                         hr(1), hr(2), hr(3), "  Check cell parameters !!!");
      res.Warning_Text.resize(120, ' ');
      // Model 4 ends here with CORR at f0 alone, whereas model 1 goes on to the spectrum and
      // efficiency factors.
      if (m.Ext_Model == 4) {
        md.assign(deriv, npar);
        return res;
      }
    } else {
      const float s2t = std::sin(2.0f * std::asin(sl));
      const float l3 = lambda * lambda * lambda;
      if (m.Ext_Model == 1) {
        // A sine of 2 theta that is 0, or slightly below it through rounding near theta = 90
        // degrees, gives k = 0 and with it no extinction.
        const float k = s2t > 0.0f ? 0.001f * F2 * l3 / s2t : 0.0f;
        float g = m.Ext(1);
        // The replacement is local, since the model is constant here. The flag lets
        // calc_laue_phases note the reset once for the phase.
        if (g < 0.0f) {
          g = 1.0e-5f;
          res.Ext1_Reset = true;
        }
        const float y = 1.0f / std::sqrt(1.0f + g * k);
        res.CORR = f0 * y;
        // From y = (1 + g k)^(-1/2) the relative derivative is -k y^2 / 2. For g = 0.5 and k = 6,
        // y is 0.5 and the term is -0.5 * 6 * 0.25 = -0.75.
        if (m.Ext_Num(1) != 0) md.add(m.Ext_Num(1), y < 1.0e-10f ? 0.0f : -0.5f * k * y * y);
      } else {
        // The mask ignores the bit of value 2: a Jtyp of 0 or 2 takes 1.0e-6, while 1 or 3 takes
        // 0.001.
        const float k0 = (m.Jtyp & ~2) != 0 ? 0.001f : 1.0e-6f;
        // The factor 0.25 / s^2 equals the square of the lattice spacing. It cancels the growth of
        // the quadratic form q with the indices, so that the form acts through the direction of
        // the reflection.
        const float k = s2t > 0.0f && s > 0.0f ? k0 * F2 * l3 / s2t * 0.25f / (s * s) : 0.0f;
        const float h = hr(1), kk = hr(2), l = hr(3);
        // The order of these products fixes which coefficient Ext(1..6) belongs to which: the
        // three squares first, then hk, hl and kl.
        const vx::rt::FVec<float, 6> mono{h * h, kk * kk, l * l, h * kk, h * l, kk * l};
        float q = 0.0f;
        for (int i = 1; i <= 6; ++i) q += m.Ext(i) * mono(i);
        const float y = 1.0f / std::sqrt(1.0f + q * k);
        res.CORR = f0 * y;
        if (rec != nullptr) rec->Extinction = y;
        const float inv = y < 1.0e-10f ? 0.0f : 1.0f / y;
        // The absolute derivative, proportional to y^3, is multiplied by 1/y to make it relative
        // like the other terms.
        for (int i = 1; i <= 6; ++i)
          if (m.Ext_Num(i) != 0) md.add(m.Ext_Num(i), mono(i) * (-0.5f * k * y * y * y) * inv);
      }
    }
  }
  if (plain) {
    md.assign(deriv, npar);
    return res;
  }

  float u = 1.0f;
  if (m.Inc_Spect == 1) {
    // The series ends at the first coefficient that is practically 0, even if later ones are set:
    // 0.3, 0, 0.2 gives one term. Coefficients from there on get no derivative.
    int count = 0;
    while (count < static_cast<int>(m.Flux.size()) && count < 60 &&
           std::fabs(m.Flux[static_cast<std::size_t>(count)]) > 1.0e-10f)
      ++count;
    // The differences once, for the flux and its derivatives (Chebyshev_Flux forms the flux the same way).
    std::array<float, 60> d{};
    if (count >= 1) chebyshev_differences(m.Range, lambda, count, d.data());
    float sum = 0.0f;
    for (int i = 1; i <= count; ++i) sum += m.Flux[static_cast<std::size_t>(i - 1)] * d[static_cast<std::size_t>(i - 1)];
    u = count < 1 ? 1.0f : std::exp(-sum);
    for (int i = 1; i <= count; ++i) {
      const int p = m.Flux_Num[static_cast<std::size_t>(i - 1)];
      // The flux is exp(-sum), so its relative derivative is just the negative difference, without
      // the flux itself.
      if (p != 0) md.add(p, u < 1.0e-10f ? 0.0f : -d[static_cast<std::size_t>(i - 1)]);
    }
  } else if (m.Inc_Spect == 2) {
    u = Fixed_Spectrum(m.Fixed_X, m.Fixed_Y, lambda);
  } else if (m.Inc_Spect >= 3) {
    const Histogram_Point hp = Histogram_Flux(m.W, m.Flux, m.Flux_Num, lambda);
    // Outside the histogram the flux factor stays 1 and no flux derivative is added; the caller
    // writes the message.
    if (!hp.Found) {
      res.Outside_Histogram = true;
    } else {
      u = hp.Flux;
      // Turns the interpolation weights into relative derivatives: a flux of 12.5 with a weight of
      // 0.75 gives 0.06. A vanishing flux gives 0 instead of a division by 0.
      const float inv = u < 1.0e-10f ? 0.0f : 1.0f / u;
      md.add(hp.P1, hp.W1 * inv);
      md.add(hp.P2, hp.W2 * inv);
    }
  }
  if (rec != nullptr) rec->Flux = u;
  res.CORR *= u;

  float eff = 1.0f;
  float cn = std::cos(nu * Rad_Per_Deg_F);
  // A detector at 90 degrees sees nothing: the factor is kept finite.
  if (std::fabs(cn) < 1.0e-6f) cn = 1.0e-6f;
  // For kind 0 the efficiency is the plain factor 1/cos(nu); for kind 1 it is a twelve-term series
  // divided by the cosine, equal to 1 at Lambda_Norm. Other kinds leave it at 1.
  if (m.Det_Eff == 0) {
    eff = 1.0f / cn;
  } else if (m.Det_Eff == 1) {
    std::vector<float> c(m.Eff.begin(), m.Eff.end()), d;
    const float sum = Chebyshev_Difference_Sum(m.Range, lambda, 12, c, &d);
    eff = 1.0f + sum / cn;
    for (int i = 1; i <= 12; ++i)
      if (m.Eff_Num(i) != 0)
        md.add(m.Eff_Num(i), eff < 1.0e-10f ? 0.0f : (d[static_cast<std::size_t>(i - 1)] / cn) / eff);
  }
  if (rec != nullptr) {
    rec->Efficiency = eff;
    rec->h = nearest(hr(1));
    rec->k = nearest(hr(2));
    rec->l = nearest(hr(3));
  }
  res.CORR *= eff;
  // Written once at the end, when the terms of parameters shared between extinction, spectrum and
  // efficiency have been summed.
  md.assign(deriv, npar);
  return res;
}

// Corrects a single observation, row t of pattern p, outside the accumulation. It rebuilds the
// model on each call, stores the factor in the run's CORR and puts the relative derivatives in the
// run's DERIV.
Correction_Result Incident_Spectrum_Interpolate(int p, int t, int ph, const V3<float>& hr, float s, float lambda,
                                                float F2, int n) {
  const Correction_Model m = Correction_Model_Of(p, ph);
  vx::rt::Vec<float>& deriv = D::DERIV;
  const int npar = deriv.allocated() ? std::min(RD::Run.N_Refined, deriv.ubound()) : 0;
  // Takes the place of DERIV when that is not allocated or nothing is refined; with npar at 0
  // nothing is written to it.
  vx::rt::Vec<float> none(1);
  const Correction_Result r =
      Observation_Correction(m, D::REFS(t, 3, p), D::IHKL(t, p), hr, s, lambda, F2, D::BETI(t, p),
                             npar > 0 ? deriv : none, npar, LD::Laue_Record_For_Call(n));
  D::CORR(t, p) = r.CORR;
  if (r.Outside_Histogram) FE::Write_Line("  Error in Incident_Spectrum_Interpolate");
  return r;
}

// Works in two passes. The first calls sf for the reflections marked as used and keeps F2 and its
// derivatives; the second corrects and scales the observations, sums overlapping ones into a group
// and adds one row to the normal equations per accepted group. Intensity and derivatives of the
// open group are gathered in ic and acc.
void Accumulate_Laue_Phase(const Phase_In& in, const Generated_Structure_Factor& sf,
                           const Observation_Correction_Call& corr, vx::rt::Mat<float>& rjac, vx::rt::Vec<float>& vx,
                           Phase_Out& out) {
  const int nobs = static_cast<int>(in.Observations.size());
  const int ngen = std::max(0, in.Ngen);
  // Limited by the sizes of the vector and the matrix, so that a larger parameter count cannot
  // index past them.
  const int npar = std::max(0, std::min({in.Npar, vx.size(), rjac.rows(), rjac.cols()}));
  out = Phase_Out{};
  out.FF.assign(static_cast<std::size_t>(nobs), 0.0f);
  out.CORR.assign(static_cast<std::size_t>(nobs), 1.0f);
  out.Calculated.assign(static_cast<std::size_t>(nobs), 0.0f);
  out.Generated_F2.assign(static_cast<std::size_t>(ngen), 0.0f);

  // Each matched reflection once: its F2 and derivatives serve every observation tied to it.
  vx::rt::Vec<float> deriv(std::max(1, npar)), acc(std::max(1, npar));
  vx::rt::Mat<float> stored(std::max(1, npar), std::max(1, ngen));
  for (int i = 1; i <= ngen; ++i) {
    const bool used = i <= static_cast<int>(in.Generated_Used.size()) && in.Generated_Used[static_cast<std::size_t>(i - 1)];
    if (!used) continue;
    deriv.fill_zero();
    const float f2 = sf(i, deriv);
    out.Generated_F2[static_cast<std::size_t>(i - 1)] = f2;
    for (int q = 1; q <= npar; ++q) stored(q, i) = deriv(q);
  }

  const int nd = std::clamp(in.N_Domains, 0, 24);
  vx::rt::FVec<float, 24> fraction{};
  if (nd > 0) {
    float sum = 0.0f;
    // The fractions of the first nd - 1 domains sit in Scale(2..nd), and the last one is what
    // remains to 1. For three domains with Scale(2) = 0.5 and Scale(3) = 0.3 the last is 0.2.
    for (int m = 1; m < nd; ++m) sum += (fraction(m) = in.Scale(m + 1));
    fraction(nd) = 1.0f - sum;
  }
  acc.fill_zero();
  Vardex_Sxtal_Intensities::Observation_Rows rows(rjac, vx, npar);
  float ic = 0.0f;
  bool open = false, broken = false;
  int n = 0;
  for (int o = 1; o <= nobs; ++o) {
    const Observation_In& ob = in.Observations[static_cast<std::size_t>(o - 1)];
    const std::size_t oi = static_cast<std::size_t>(o - 1);
    deriv.fill_zero();
    const int i = ob.Link;
    if (i < 1 || i > ngen) {
      // Without its reflection the observation cannot be calculated, nor can the group it belongs to.
      broken = true;
    } else if (ob.ICOD != 0) {
      // Counts the corrected observations and not the rows of the list, and is handed to corr as
      // the number of the record to fill. Observations with ICOD 0 add no intensity but still take
      // part in the closing test below.
      ++n;
      const int k = std::clamp(std::abs(ob.ICOD), 1, 24);
      const float f2 = out.Generated_F2[static_cast<std::size_t>(i - 1)];
      // Division by F2 makes the stored derivatives relative. It has to precede corr, which writes
      // its own relative terms into the same vector.
      for (int q = 1; q <= npar; ++q) deriv(q) = f2 >= 1.0e-10f ? stored(q, i) / f2 : 0.0f;
      const float c = corr(o, n, f2, deriv);
      out.CORR[oi] = c;
      if (nd == 0) {
        const float sc = in.Scale(k);
        const float ical = c * sc * f2;
        const int ps = in.Scale_Num(k);
        // The relative derivative of the scale is 1/sc. With c = 2, sc = 3 and F2 = 10, ical is 60
        // and the sum gains 60 / 3 = 20, which is c * F2.
        if (ps >= 1 && ps <= npar) deriv(ps) = sc < 1.0e-15f ? 0.0f : 1.0f / sc;
        for (int q = 1; q <= npar; ++q) acc(q) += ical * deriv(q);
        ic += ical;
      } else {
        // The scale and the fractions enter as factors of their own: their derivatives are taken directly, so that
        // a fraction of 0 still has one.
        const float s1 = in.Scale(1);
        // A domain code above the number of domains gets fraction 0 and adds no intensity.
        const float dk = k <= nd ? fraction(k) : 0.0f;
        const float ical = c * s1 * dk * f2;
        const float cf = c * f2;
        const auto scale_param = [&](int p) { return p >= 1 && p <= npar; };
        // Cleared so that the general sum below adds nothing for the scale and the fractions,
        // whose derivatives follow separately.
        if (scale_param(in.Scale_Num(1))) deriv(in.Scale_Num(1)) = 0.0f;
        for (int m = 1; m < nd; ++m)
          if (scale_param(in.Scale_Num(m + 1))) deriv(in.Scale_Num(m + 1)) = 0.0f;
        for (int q = 1; q <= npar; ++q) acc(q) += ical * deriv(q);
        if (scale_param(in.Scale_Num(1))) acc(in.Scale_Num(1)) += cf * dk;
        if (k < nd && scale_param(in.Scale_Num(k + 1))) acc(in.Scale_Num(k + 1)) += cf * s1;
        // The last fraction is 1 minus the others, so an observation of the last domain lowers the
        // derivative of every refined fraction by the same amount.
        if (k == nd)
          for (int m = 1; m < nd; ++m)
            if (scale_param(in.Scale_Num(m + 1))) acc(in.Scale_Num(m + 1)) -= cf * s1;
        ic += ical;
      }
      out.FF[oi] = f2;
    }
    open = true;
    const float io = ob.FOBS, sigma = ob.SIGM;
    const float rmub = in.Weights.Rmub;
    // A negative FOBS below the limit marks a member of an overlap whose total stands with a later
    // observation. With Rmub 0, the values -1, -1, 250 make one row that compares 250 with the sum
    // of three calculated intensities.
    if (io < rmub * sigma && io < 0.0f) continue;  // the next observation adds to the same one
    // Reached when a group closes. One that is too weak against its sigma, or that holds an
    // observation without a reflection, adds no row and counts as dropped.
    if (io >= rmub * sigma && !broken) {
      float q = 1.0f;
      const float v = Vardex_Sxtal_Intensities::Observation_Variance(in.Weights, io, ic, sigma, ob.Stl, q);
      const float g = in.Weights.W_Pat * in.Weights.Rmua * q / v;
      rows.add(g, io - ic, acc);
      // The group's total is stored at its closing observation; the earlier members keep 0.
      out.Calculated[oi] = ic;
      ++out.Observations;
    } else {
      ++out.Dropped;
    }
    acc.fill_zero();
    ic = 0.0f;
    open = false;
    broken = false;
  }
  rows.finish();
  // A list that ends inside a group leaves it without its observed total, so the group counts as
  // dropped.
  if (open) ++out.Dropped;
  out.Used = n;
}

namespace {

// One observation's own indices, with its propagation vector, and its sin(theta)/lambda.
struct Own_Reflection {
  int h = 0, k = 0, l = 0, ivk = 0;
  V3<float> hr{};
  float S = 0.0f;
};
Own_Reflection own_reflection(int t, int pattern, int phase) {
  Own_Reflection r;
  // The three indices are packed a byte each with an offset of 128, and the sign of the code plays
  // no part. Indices 2, -1, 3 are the bytes 130, 127, 131, that is the code 8552323.
  const int c = std::abs(D::IREFS(t, pattern));
  r.h = ((c >> 16) & 255) - 128;
  r.k = ((c >> 8) & 255) - 128;
  r.l = (c & 255) - 128;
  r.ivk = D::IHKL(t, pattern);
  r.hr = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
  // A vector number outside 1..nvk adds nothing, which leaves the integer indices.
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, Vardex_Dimensions::N_EQ);
  if (r.ivk >= 1 && r.ivk <= nvk)
    for (int q = 1; q <= 3; ++q) r.hr(q) += RD::Restraints(phase).Kvec(r.ivk).K(q);
  r.S = D::REFS(t, 4, pattern);
  return r;
}

// Both variants: with domains every observation has its own structure factor and the scale of its domain.
void calc_laue_phases(int pattern, int npar, int cycle, bool domains) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || !D::FF.allocated()) return;
  const int top = Vardex_Dimensions::MaxREFLX;
  int stored = 0;
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) stored += LD::Intensity_Set_Sums(ph, pattern).NREF;
  // The reflections occupy the upper end of the arrays: with 200 stored and a top of 1000, rows
  // 801 to 1000 are cleared.
  for (int t = std::max(1, top - stored + 1); t <= top; ++t) D::FF(t, pattern) = 0.0f;

  std::string warning;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pattern);
    const int j = LD::Laue_Phase(ph);
    const int ngen = LD::Generated_Count(ph);
    if (!RD::Phase_In_Pattern(ph, pattern)) continue;
    // Without domains the observations depend on the generated list. The domain variant needs
    // none, because it builds its reflections from the observations themselves.
    if (!domains && (j == 0 || ngen == 0)) continue;
    if (std::abs(pp.Irf) != 4 && RD::Run.Cry != 4) continue;

    Phase_In in;
    in.Npar = npar;
    in.Ngen = ngen;
    // Reflections that no observation matched are marked unused, which saves their structure
    // factors.
    if (!domains)
      for (int i = 1; i <= ngen; ++i) in.Generated_Used.push_back(LD::Generated_Of(j, i).Matched != 0);
    for (int k = 1; k <= 24; ++k) {
      in.Scale(k) = pp.Val(RD::slot::Sc(k));
      in.Scale_Num(k) = pp.Num(RD::slot::Sc(k));
    }
    if (domains) in.N_Domains = RD::Phase(ph).N_Domains;
    auto& w = in.Weights;
    w.Npar = npar;
    w.Iwg = pat.Iwg;
    if (D::WGHT.allocated()) {
      const auto& g = D::WGHT(pattern);
      w.Wght = {g.a, g.b, g.c, g.d, g.e, g.f};
    }
    w.Mean_Variance = LD::Intensity_Set_Sums(ph, pattern).Statistics.Mean_Variance;
    w.Rmua = pp.Rmua;
    w.Rmub = pp.Rmub;
    w.Rmuc = pp.Rmuc;
    w.Last_Chi2 = LD::Laue_Set_Chi2(ph, pattern);
    w.W_Pat = RD::Run.W_PAT(pattern);

    std::vector<int> index;
    std::vector<Own_Reflection> own;
    const LD::Observation_Range range = LD::Phase_Observations(pattern, ph);
    // Runs from the last row down to the first. The order matters, because Accumulate_Laue_Phase
    // closes a group at the first later observation that is not negative; index keeps the row that
    // belongs to each position.
    for (int t = range.Last; t >= range.First; --t) {
      if (range.By_Code && D::Code_ph(t, pattern) != ph) continue;
      Observation_In o;
      o.Link = LD::Laue_Link_Of(t, pattern);
      o.ICOD = D::ICOD(t, pattern);
      o.FOBS = D::FOBS(t, pattern);
      o.SIGM = D::SIGM(t, pattern);
      o.Stl = D::REFS(t, 4, pattern);
      o.Lambda = D::REFS(t, 5, pattern);
      if (domains) {
        // Each observation is its own reflection.
        o.Link = static_cast<int>(index.size()) + 1;
        // An observation with ICOD 0 needs no structure factor, as the accumulation skips its
        // intensity.
        in.Generated_Used.push_back(o.ICOD != 0);
        own.push_back(own_reflection(t, pattern, ph));
      }
      in.Observations.push_back(o);
      index.push_back(t);
    }
    if (domains) in.Ngen = static_cast<int>(index.size());

    const Generated_Structure_Factor sf = [&](int i, vx::rt::Vec<float>& deriv) {
      const int n = D::DERIV.allocated() ? std::min(npar, D::DERIV.ubound()) : 0;
      // The structure factor leaves its derivatives in the run's DERIV, so that is cleared before
      // the call and copied out after it.
      for (int q = 1; q <= n; ++q) D::DERIV(q) = 0.0f;
      float f2 = 0.0f;
      if (domains) {
        const Own_Reflection& r = own[static_cast<std::size_t>(i - 1)];
        SF::Laue_Structure_Factor(pattern, index[static_cast<std::size_t>(i - 1)], ph, r.h, r.k, r.l, r.hr, r.S * r.S,
                                  f2, r.ivk, cycle);
      } else {
        const LD::Generated_Reflection& g = LD::Generated_Of(j, i);
        const V3<float> hr{static_cast<float>(g.h), static_cast<float>(g.k), static_cast<float>(g.l)};
        SF::Laue_Structure_Factor(pattern, i, ph, g.h, g.k, g.l, hr, g.S * g.S, f2, g.Ivk, cycle);
        LD::Keep_Generated_Factor(j, i, cell_of(D::ASFA, i, pattern), cell_of(D::BSFA, i, pattern),
                                  cell_of(D::FHASEN, i, pattern));
      }
      for (int q = 1; q <= n && q <= deriv.ubound(); ++q) deriv(q) = D::DERIV(q);
      return f2;
    };
    const Correction_Model model = Correction_Model_Of(pattern, ph);
    bool ext1_reset = false;
    const Observation_Correction_Call corr = [&](int o, int n, float f2, vx::rt::Vec<float>& deriv) {
      const std::size_t oi = static_cast<std::size_t>(o - 1);
      const int t = index[oi];
      V3<float> hr;
      float s = 0.0f;
      if (domains) {
        hr = own[oi].hr;
        s = own[oi].S;
      } else {
        // The link can be used unchecked, since the accumulation calls this only after finding it
        // within 1..ngen.
        const LD::Generated_Reflection& g = LD::Generated_Of(j, in.Observations[oi].Link);
        hr = {static_cast<float>(g.h), static_cast<float>(g.k), static_cast<float>(g.l)};
        s = g.S;
      }
      const float lambda = D::REFS(t, 5, pattern);
      LD::Laue_Record* rec = LD::Laue_Record_For_Call(n);
      if (rec != nullptr) rec->Lambda = lambda;
      const Correction_Result r = Observation_Correction(model, D::REFS(t, 3, pattern), D::IHKL(t, pattern), hr, s,
                                                         lambda, f2, D::BETI(t, pattern), deriv, npar, rec);
      if (r.Outside_Histogram) FE::Write_Line("  Error in Incident_Spectrum_Interpolate");
      // A later warning replaces an earlier one, so one line at most is written per call, after
      // the phases are done.
      if (r.Warning) warning = r.Warning_Text;
      ext1_reset = ext1_reset || r.Ext1_Reset;
      return r.CORR;
    };
    Phase_Out out;
    Accumulate_Laue_Phase(in, sf, corr, D::RJAC, D::VX, out);
    for (std::size_t o = 0; o < index.size(); ++o) {
      const int t = index[o];
      if (in.Observations[o].Link < 1 || in.Observations[o].Link > in.Ngen) continue;  // left as they were
      D::FF(t, pattern) = out.FF[o];
      D::CORR(t, pattern) = out.CORR[o];
    }
    if (!domains)
      for (int i = 1; i <= ngen; ++i) LD::Keep_Generated_F2(j, i, out.Generated_F2[static_cast<std::size_t>(i - 1)]);
    LD::Set_Laue_Obs_Count(out.Used);
    if (ext1_reset) Vardex_Sxtal_Data::Note_Ext1_Reset(ph, pattern);
  }
  if (!warning.empty()) FE::Write_Line(warning);
}

}  // namespace

void Calc_Laue_Intensities(int pattern, int npar, int cycle) { calc_laue_phases(pattern, npar, cycle, false); }

void Calc_Laue_Intensities_Mag(int pattern, int npar, int cycle) { calc_laue_phases(pattern, npar, cycle, true); }

// A single phase with domains is enough to send the whole pattern through the domain variant;
// phases without domains then take the scale chosen by ICOD.
bool Laue_Domain_Variant() {
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph)
    if (RD::Phase(ph).N_Domains != 0) return true;
  return false;
}

void Calc_Laue_Sets(int pattern, int npar, int cycle) {
  if (Laue_Domain_Variant()) Calc_Laue_Intensities_Mag(pattern, npar, cycle);
  else Calc_Laue_Intensities(pattern, npar, cycle);
}

}  // namespace Vardex_Laue_Intensities
