/*
 * Compares observed values with scaled calculated sums over a set of reflections, where several
 * consecutive reflections may share one observation. One pass adds the weighted residuals and
 * derivatives to the normal equations; the other leaves the equations alone and returns the ratio
 * of summed observed to summed calculated values. Both reset the output, then for each reflection
 * take a factor from the structure factor callback, a correction from the extinction callback and
 * a scale from the scale model. Rows for the equations are buffered, so they are complete only
 * after the final flush.
 */
#include "cycle/Vardex_Sxtal_Intensities.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vardex_Sxtal_Intensities {

namespace {

// Quarter of the quadratic form of x. Each cross product is taken once, in the order 23, 13, 12,
// so elements 4 to 6 must already hold both off-diagonal halves. With m(1) = 0.04 and x = (1, 0,
// 0) the result is 0.01.
float metric_s2(const vx::rt::FVec<float, 6>& m, const V3<float>& x) {
  return (m(1) * x(1) * x(1) + m(2) * x(2) * x(2) + m(3) * x(3) * x(3) + m(4) * x(2) * x(3) + m(5) * x(1) * x(3) +
          m(6) * x(1) * x(2)) /
         4.0f;
}

// The scale of code k and the derivatives its product with F brings (f times the scale's own derivative).
struct Scale_Model {
  // Held by reference, so the input must outlive the model.
  const Set_Input& in;
  vx::rt::FVec<float, 24> D{};  // domain fractions of codes 1..23 (variant)
  // Parameter numbers belonging to the fractions in D; 0 means not refined.
  vx::rt::FVec<int, 24> P{};
  explicit Scale_Model(const Set_Input& s) : in(s) {
    if (!in.Domain_Fractions) return;
    // Scale(1) is the common scale in this variant, so the fraction of code k sits one place
    // further on, in Scale(k + 1).
    for (int k = 1; k <= 23; ++k) D(k) = in.Scale(k + 1), P(k) = in.Scale_Num(k + 1);
    const int n = std::clamp(in.N_Domains, 0, 23);
    if (n >= 1) {
      float sum = 0.0f;
      for (int k = 1; k < n; ++k) sum += D(k);
      // The last fraction is the remainder that makes the sum 1 and has no parameter of its own:
      // with three domains, D(1) = 0.5 and D(2) = 0.3 give D(3) = 0.2.
      D(n) = 1.0f - sum;
      P(n) = 0;
    }
  }
  float value(int k) const {
    if (!in.Domain_Fractions) return in.Scale(std::clamp(k, 1, 24));
    return in.Scale(1) * (k >= 1 && k <= 23 ? D(k) : 0.0f);
  }
  // Sets the scale derivatives of a value f computed with code k (deriv already multiplied by the scale).
  void derivatives(int k, float f, vx::rt::Vec<float>& deriv, int npar) const {
    const auto put = [&](int p, float v, bool add) {
      // Numbers outside 1 to npar are ignored, which is how unrefined scales drop out.
      if (p >= 1 && p <= npar) deriv(p) = add ? deriv(p) + v : v;
    };
    if (!in.Domain_Fractions) {
      if (k >= 1 && k <= 24) put(in.Scale_Num(k), f, false);
      return;
    }
    if (k < 1 || k > 23) return;
    put(in.Scale_Num(1), D(k) * f, false);
    const int n = std::clamp(in.N_Domains, 0, 23);
    if (k == n) {
      // The last fraction is 1 minus the others, so its product falls by Scale(1) * f per unit of
      // each of them. Adding instead of assigning lets fractions that share a parameter sum their
      // shares.
      for (int j = 1; j < n; ++j) put(P(j), -in.Scale(1) * f, true);
    } else {
      put(P(k), in.Scale(1) * f, true);
    }
  }
};

}  // namespace

float Scheme_2_Variance(float v, float io, float ic) {
  // The calculated value counts twice: io = 90 and ic = 105 give p = 100, so v = 4 becomes 404.
  const float p = (2.0f * ic + io) / 3.0f;
  return v + 0.04f * p * p;
}

// Returns the variance and sets q, a separate factor on the weight that differs from 1 only under
// scheme 3.
float Observation_Variance(const Set_Input& in, float io, float ic, float sigma, float stl, float& q) {
  float v;
  q = 1.0f;
  if (in.Iwg == 1) {
    v = in.Mean_Variance;
  } else if (in.Iwg == 2) {
    v = Scheme_2_Variance(sigma * sigma, io, ic);
  } else if (in.Iwg == 3) {
    const auto& w = in.Wght;
    const float p = w(6) * io + (1.0f - w(6)) * ic;
    v = sigma * sigma + w(4) + w(5) * stl + (w(1) * p) * (w(1) * p) + w(2) * p;
    const float c = w(3);
    // For c > 0 the factor grows with stl; for c < 0 it rises from 0 at stl = 0 towards 1. Between
    // the two thresholds q stays 1.
    if (c > 1.0e-4f) q = std::exp(c * stl * stl);
    else if (c < -1.0e-4f) q = 1.0f - std::exp(c * stl * stl);
  } else {
    v = sigma * sigma;
  }
  // The set's chi2 scales the variances only once an evaluation has given one worth using.
  if (in.Rmuc > 0.9f && in.Last_Chi2 > 0.1f) v *= in.Last_Chi2;
  // The caller divides by this value, so the floor keeps a zero sigma from giving an infinite
  // weight.
  return std::max(v, 1.0e-10f);
}

namespace {
// Both passes over a set start from the same empty output: no factor, no correction.
void reset_output(int n, Set_Output& out) {
  out = Set_Output{};
  out.FF.assign(static_cast<std::size_t>(n), 0.0f);
  out.CORR.assign(static_cast<std::size_t>(n), 1.0f);
  out.FF_Half.assign(static_cast<std::size_t>(n), 0.0f);
  out.CORR_Half.assign(static_cast<std::size_t>(n), 1.0f);
  out.Calculated.assign(static_cast<std::size_t>(n), 0.0f);
}
}  // namespace

// Adds one observation with weight g and residual delta. Only the upper triangle (j >= i) of rjac
// is filled.
void Add_Observation(float g, float delta, const vx::rt::Vec<float>& acc, int npar, vx::rt::Mat<float>& rjac,
                     vx::rt::Vec<float>& vx) {
  for (int i = 1; i <= npar; ++i) {
    const float gi = g * acc(i);
    vx(i) += delta * gi;
    for (int j = i; j <= npar; ++j) rjac(i, j) += gi * acc(j);
  }
}

Observation_Rows::Observation_Rows(vx::rt::Mat<float>& rjac, vx::rt::Vec<float>& vx, int npar)
    : rjac_(rjac), vx_(vx), npar_(npar) {
  if (npar_ > 0) rows_.start(npar_);
}

void Observation_Rows::add(float g, float delta, const vx::rt::Vec<float>& acc) {
  if (npar_ <= 0) return;
  // The row is passed as a pointer to its first element, hence the earlier return when there are
  // no parameters.
  if (!rows_.hold(&acc(1), g, delta)) {
    // A non-finite product goes as the walk forms it, after the observations before it.
    finish();
    Add_Observation(g, delta, acc, npar_, rjac_, vx_);
    return;
  }
  if (rows_.full()) finish();
}

void Observation_Rows::finish() {
  if (rows_.count() > 0) rows_.add_to({&rjac_(1, 1), static_cast<std::size_t>(rjac_.rows()), &vx_(1), vx_.size()});
}

void Accumulate_Set(const Set_Input& in, const Structure_Factor& sf, const Extinction& ext, vx::rt::Mat<float>& rjac,
                    vx::rt::Vec<float>& vx, Set_Output& out) {
  const int n = static_cast<int>(in.Reflections.size());
  // Limits the parameter count to what the vector and matrix can hold, since later indexing relies
  // on it.
  const int npar = std::max(0, std::min({in.Npar, vx.size(), rjac.rows(), rjac.cols()}));
  reset_output(n, out);
  const Scale_Model scales(in);
  const bool half = in.Lambda_Half_Num != 0 || in.Lambda_Half > 1.0e-4f;
  vx::rt::Vec<float> acc(std::max(1, npar)), deriv(std::max(1, npar));
  acc.fill_zero();
  Observation_Rows rows(rjac, vx, npar);
  float ic = 0.0f;
  bool open = false;
  float lambda = in.Lambda;
  for (int r = 1; r <= n; ++r) {
    const Reflection_In& ref = in.Reflections[static_cast<std::size_t>(r - 1)];
    const std::size_t ri = static_cast<std::size_t>(r - 1);
    const V3<float> hr{static_cast<float>(ref.h) + ref.q(1), static_cast<float>(ref.k) + ref.q(2),
                       static_cast<float>(ref.l) + ref.q(3)};
    const float s2 = metric_s2(in.Metric, hr);
    deriv.fill_zero();
    float s = 0.0f, t = 0.0f;
    int code = std::abs(ref.ICOD);
    if (ref.ICOD == 0) {
      if (half) {
        code = std::abs(ref.IWW);
        // The reflection has no factor of its own here, so FF stays 0, but its companion still
        // needs a scale, chosen by IWW.
        s = in.Flipping ? 1.0f : scales.value(code);
      }
    } else {
      out.FF[ri] = sf(r, ref.h, ref.k, ref.l, hr, s2, deriv);
      if (in.Flipping) {
        s = 1.0f;
      } else {
        s = scales.value(code);
        if (in.Jtyp == -1) lambda = ref.Lambda;
        out.CORR[ri] = ext(r, false, hr, s2, lambda, out.FF[ri], deriv);
        // Scaling must come before the scale derivatives are written, as those are already
        // complete and would otherwise be multiplied by s again.
        for (int i = 1; i <= npar; ++i) deriv(i) *= s;
        scales.derivatives(code, out.FF[ri], deriv, npar);
      }
      for (int i = 1; i <= npar; ++i) acc(i) += deriv(i) * out.CORR[ri];
    }
    if (half && ref.IWW != 0) {
      // The companion 2h diffracts at half the wavelength in the same place: its share z joins the observation.
      const V3<float> h2{2.0f * hr(1), 2.0f * hr(2), 2.0f * hr(3)};
      const float s22 = metric_s2(in.Metric, h2);
      // The first contribution is already in acc, so the vector can be reused for the companion.
      deriv.fill_zero();
      const float f2 = sf(r, 2 * ref.h, 2 * ref.k, 2 * ref.l, h2, s22, deriv);
      out.FF_Half[ri] = f2;
      float y2 = 1.0f;
      if (!in.Flipping) {
        y2 = ext(r, true, h2, s22, 0.5f * lambda, f2, deriv);
        for (int i = 1; i <= npar; ++i) deriv(i) *= s;
        scales.derivatives(code, f2, deriv, npar);
      }
      out.CORR_Half[ri] = y2;
      const float z = in.Lambda_Half;
      for (int i = 1; i <= npar; ++i) acc(i) += deriv(i) * z * y2;
      // The sum is linear in the share z, so the derivative for z is the companion's term without
      // z.
      if (in.Lambda_Half_Num >= 1 && in.Lambda_Half_Num <= npar) acc(in.Lambda_Half_Num) += f2 * s * y2;
      t = z * f2 * y2;
    }
    // With s = 2, FF = 10, CORR = 0.9 and t = 0.5 this adds 2 * (0.5 + 9) = 19.
    ic += s * (t + out.FF[ri] * out.CORR[ri]);
    open = true;

    const float io = ref.FOBS, sigma = ref.SIGM;
    // With Rmub = 3 and sigma = 2 the limit is 6: io = -1 continues the group, io = 5 closes it as
    // dropped, and io = 8 closes it as used.
    if (io < in.Rmub * sigma && io < 0.0f) continue;  // the next reflection adds to the same observation
    if (io >= in.Rmub * sigma) {
      float q = 1.0f;
      const float v = Observation_Variance(in, io, ic, sigma, ref.Stl, q);
      const float g = (in.Domain_Fractions ? 1.0f : in.W_Pat) * in.Rmua * q / v;
      rows.add(g, io - ic, acc);
      // Stored at the reflection that closes the group; the earlier ones keep 0.
      out.Calculated[ri] = ic;
      ++out.Observations;
    } else {
      ++out.Dropped;
    }
    // Used and dropped groups both clear the sums, so nothing leaks into the next observation.
    acc.fill_zero();
    ic = 0.0f;
    open = false;
  }
  rows.finish();
  // Reflections left at the end without a closing observation count as one dropped group.
  if (open) ++out.Dropped;
}

// Follows the same grouping without weights or equations, and returns 0 when the calculated sum is
// not positive.
float Observed_Calculated_Ratio(const Set_Input& in, const Structure_Factor& sf, const Extinction& ext, Set_Output& out) {
  const int n = static_cast<int>(in.Reflections.size());
  reset_output(n, out);
  const Scale_Model scales(in);
  const bool half = in.Lambda_Half_Num != 0 || in.Lambda_Half > 1.0e-4f;
  // The routines leave their derivatives here; nothing reads them.
  vx::rt::Vec<float> scratch(std::max(1, in.Npar));
  float so = 0.0f, sc = 0.0f, u = 0.0f, lambda = in.Lambda;
  for (int r = 1; r <= n; ++r) {
    const Reflection_In& ref = in.Reflections[static_cast<std::size_t>(r - 1)];
    const std::size_t ri = static_cast<std::size_t>(r - 1);
    const V3<float> hr{static_cast<float>(ref.h) + ref.q(1), static_cast<float>(ref.k) + ref.q(2),
                       static_cast<float>(ref.l) + ref.q(3)};
    const float s2 = metric_s2(in.Metric, hr);
    float s = 0.0f;
    if (ref.ICOD == 0) {
      if (half) s = in.Flipping ? 1.0f : scales.value(std::abs(ref.IWW));
    } else {
      scratch.fill_zero();
      out.FF[ri] = sf(r, ref.h, ref.k, ref.l, hr, s2, scratch);
      if (in.Flipping) {
        s = 1.0f;
      } else {
        s = scales.value(std::abs(ref.ICOD));
        if (in.Jtyp == -1) lambda = ref.Lambda;
        out.CORR[ri] = ext(r, false, hr, s2, lambda, out.FF[ri], scratch);
      }
    }
    if (half && ref.IWW != 0) {
      const V3<float> h2{2.0f * hr(1), 2.0f * hr(2), 2.0f * hr(3)};
      const float s22 = metric_s2(in.Metric, h2);
      scratch.fill_zero();
      out.FF_Half[ri] = sf(r, 2 * ref.h, 2 * ref.k, 2 * ref.l, h2, s22, scratch);
      if (!in.Flipping) out.CORR_Half[ri] = ext(r, true, h2, s22, 0.5f * lambda, out.FF_Half[ri], scratch);
    }
    u += s * out.FF[ri] * out.CORR[ri];
    const float io = ref.FOBS, sigma = ref.SIGM;
    if (io < in.Rmub * sigma) {
      // A non-negative value below the limit discards the group's sum; a negative one keeps it for
      // the next reflection.
      if (io >= 0.0f) u = 0.0f;
      continue;
    }
    // Only accepted groups reach both sums: calculated parts of 20 and 30 closed by io = 60 add 60
    // to so and 50 to sc, a ratio of 1.2.
    so += io;
    sc += u;
    out.Calculated[ri] = u;
    ++out.Observations;
    u = 0.0f;
  }
  return sc > 0.0f ? so / sc : 0.0f;
}

}  // namespace Vardex_Sxtal_Intensities
