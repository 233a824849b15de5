// The Levenberg-Marquardt driver with forward-difference derivatives and its diagnostic listing.
#include <algorithm>
#include <cmath>
#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Least_Squares_internal.hpp"
#include "fitting/ORVL_Minpack.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Mat;
using vx::rt::Vec;

namespace {

// Up to 100 numbers a line; more continue on the next.
void List_Numbers(int unit, const std::vector<float>& v) { vx::rt::write(unit, "(100g10.3)", v); }

void List_Heading(int unit, const char* text, int n) {
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a,i5,a)", text, n, " free parameters");
  vx::rt::write(unit, "(a)", "");
}

}  // namespace

// Minimises with lmdif, which estimates the Jacobian by differences, and then derives standard
// deviations from the factor R it leaves in fjac. The values are gathered from vs into x
// beforehand and scattered back at the end, whether or not a factorisation exists. The listing is
// optional and does not alter the results.
void LM_Num_Der(const LSQ_Model& model, int m, LSQ_Conditions& c, LSQ_State_Vector& vs, float& chi2,
                vx::rt::TextRef infout, Vec<float>* residuals, std::optional<int> listing_unit) {
  if (!detail::Start_Fit(m, c, chi2, infout) || !detail::Codes_Accepted(c, vs, infout)) return;
  const int n = c.n_free;
  Prepare_Fit_Storage(n);
  Vec<float> x(n), value0, fvec(m), sd(n), diag(n), qtf(n);
  Mat<float> fjac(m, n);
  Vec<int> ipvt(n);
  detail::Gather(vs, n, x, value0);
  const Vec<float> x0 = x;

  int request = 1;
  // This evaluation only supplies the starting chi-square for the message; it calls the model
  // directly, so the call record does not see it.
  model(m, n, x, fvec, request);
  const float chi2_initial = detail::Chi2_From_Norm(orvl_math_general::euclidean_norm(m, fvec), m, n);

  // The limit is passed to lmdif as a count of function evaluations, not iterations, so a small
  // one is replaced: with n = 3, anything below 15 becomes 800. The caller's conditions keep the
  // new value.
  if (c.max_cycles < 5 * n) c.max_cycles = 200 * (n + 1);
  detail::Call_Record calls;
  const ORVL_Minpack::Fcn tracked = detail::Tracked(model, calls);
  int info = 0, nfev = 0;
  ORVL_Minpack::lmdif(tracked, m, n, x, fvec, c.tolerance, c.tolerance, 0.0f, c.max_cycles, 0.0f, diag, 1, 100.0f,
                      c.print_every, info, nfev, fjac, ipvt, qtf);
  chi2 = detail::Chi2_From_Norm(orvl_math_general::euclidean_norm(m, fvec), m, n);
  // Without a factorisation these zeros are the deviations that reach the state.
  sd.fill_zero();

  if (calls.factored(info)) {
    detail::Curvature_From_R(fjac, ipvt, n);
    Vec<float> d;
    detail::Scaled_Curvature(n, 1.0001f, d);
    const int lu = listing_unit.value_or(0);
    std::vector<float> row(static_cast<size_t>(n));
    if (listing_unit) {
      vx::rt::write(lu, "(a,i5,a)", "  Output pseudo-Jacobian for ", n, " free parameters");
      vx::rt::write(lu, "(a)", "");
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) row[static_cast<size_t>(j - 1)] = fjac(i, j);
        List_Numbers(lu, row);
      }
      List_Heading(lu, "  Diagonal of the calculated Curvature matrix for ", n);
      for (int i = 1; i <= n; ++i) row[static_cast<size_t>(i - 1)] = curvature_matrix(i, i);
      List_Numbers(lu, row);
      // The extremes have to be taken now, because the inversion below overwrites
      // correlation_matrix.
      float cmax = correlation_matrix(1, 1), cmin = correlation_matrix(1, 1);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          cmax = std::max(cmax, correlation_matrix(i, j));
          cmin = std::min(cmin, correlation_matrix(i, j));
        }
      vx::rt::write(lu, "(a,g14.4)", "  Maxvalue of Correl before inversion: ", cmax);
      vx::rt::write(lu, "(a,g14.4)", "  Minvalue of Correl before inversion: ", cmin);
    }
    const bool inverted = detail::Invert_Correlation_Block(n);
    if (listing_unit) {
      List_Heading(lu, "  Diagonal of the Inverse Correlation matrix for ", n);
      for (int i = 1; i <= n; ++i) row[static_cast<size_t>(i - 1)] = correlation_matrix(i, i);
      List_Numbers(lu, row);
      List_Heading(lu, "  Variances for ", n);
      // Dividing by the curvature diagonal undoes the scaling to unit diagonal: an inverse element
      // of 1.5 over a curvature of 600 gives a variance of 0.0025, a deviation of 0.05.
      for (int i = 1; i <= n; ++i) row[static_cast<size_t>(i - 1)] = correlation_matrix(i, i) / curvature_matrix(i, i);
      List_Numbers(lu, row);
    }
    if (inverted) {
      for (int i = 1; i <= n; ++i) sd(i) = std::sqrt(std::fabs(correlation_matrix(i, i) / d(i)));
    } else {
      // When the inversion fails, a parameter without positive curvature gets the marker 99999.9,
      // which also avoids dividing by zero or a negative number. The error flag warns that the
      // sigmas are doubtful, while converged is still decided from info alone.
      for (int i = 1; i <= n; ++i)
        sd(i) = curvature_matrix(i, i) <= 0.0f
                    ? 99999.9f
                    : std::sqrt(std::fabs(correlation_matrix(i, i) / curvature_matrix(i, i)));
      lsq_error = true;
      lsq_error_message =
          " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are dubious!";
    }
  } else {
    detail::No_Factorisation(n);
  }
  detail::Scatter(vs, x, x0, value0, sd);

  // The remaining codes, among them 5 for reaching the evaluation limit, count as not converged.
  c.converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
  const std::string head = vx::rt::sformat("(a,g12.5)", "Initial Chi2:", chi2_initial);
  infout = detail::Verdict(info, head, c.tolerance, c.max_cycles, true, false);
  detail::Copy_Residuals(fvec, m, residuals);
}

}  // namespace ORVL_Least_Squares
