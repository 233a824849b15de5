// The Levenberg-Marquardt driver on a plain parameter vector, with a regularised curvature matrix.
#include <algorithm>
#include <cmath>
#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Least_Squares_internal.hpp"
#include "fitting/ORVL_Minpack.hpp"
#include "math/orvl_math_general.hpp"
#include "math/orvl_math_general_linalg.hpp"
#include "rt/io.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Mat;
using vx::rt::Vec;

namespace {

// Lifts the singular values of curvature_matrix(1:n, 1:n) by 1e-6 of the largest and inverts the
// lifted matrix into correlation_matrix, at most four times; t is the lift of the last attempt.
bool Regularise(int n, float& t) {
  // The failure text is in place before the first attempt, so running out of attempts needs no
  // further work; a successful attempt replaces only the text.
  lsq_error = true;
  lsq_error_message =
      "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard deviations) ...";
  // Each attempt starts from the matrix the previous one left in curvature_matrix, so the lifts
  // add up. Singular values 1000 and 0 give t = 0.001 and become 1000.001 and 0.001; a second
  // attempt raises the small one to about 0.002.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    Mat<float> u = detail::Block(curvature_matrix, n), v(n, n);
    Vec<float> w(n);
    orvl_math_general::SVDcmp_sp(u, w, v);
    float wmax = 0.0f;
    for (int i = 1; i <= n; ++i) wmax = std::max(wmax, w(i));
    t = 1.0e-6f * wmax;
    for (int i = 1; i <= n; ++i) w(i) = w(i) + t;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        float s = 0.0f;
        for (int k = 1; k <= n; ++k) s += u(i, k) * w(k) * v(j, k);
        curvature_matrix(i, j) = s;
      }
    Mat<float> b;
    const bool ok = detail::Invert(detail::Block(curvature_matrix, n), b);
    // The block is stored even when the inversion failed, because the caller's fallback branch
    // still scales what is in correlation_matrix.
    detail::Put_Block(correlation_matrix, b, n);
    if (ok) {
      lsq_error_message =
          "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations";
      return true;
    }
  }
  return false;
}

}  // namespace

void LM_Der_Tikhonov(const LSQ_Model_Jacobian& model, int m, LSQ_Conditions& c, Vec<float>& x, Vec<float>& sx,
                     float& chi2, bool /*calder*/, vx::rt::TextRef infout, Vec<float>* residuals) {
  if (!detail::Start_Fit(m, c, chi2, infout)) return;
  const int n = c.n_free;
  if (x.size() < n || sx.size() < n) {
    infout = vx::rt::sformat("(a,i5)", "Improper input in LM-optimization: vectors shorter than the free parameters ",
                             n);
    lsq_error = true;
    lsq_error_message = infout.view();
    return;
  }
  Prepare_Fit_Storage(n);
  // The caller's vectors may start at any lower bound: the fit works on its own copy.
  Vec<float> xf(n), fvec(m), diag(n), qtf(n);
  for (int j = 1; j <= n; ++j) xf(j) = x(x.lbound() + j - 1);
  Mat<float> fjac(m, n);
  Vec<int> ipvt(n);

  int request = 1;
  // This evaluation goes straight to the model and is not entered in calls, which is created
  // afterwards; lmder evaluates the starting point again by itself.
  model(m, n, xf, fvec, fjac, request);

  // With n = 4, a limit below 20 becomes 500, while 20 or more is kept. The new value is written
  // back to the caller's conditions.
  if (c.max_cycles < 5 * n) c.max_cycles = 100 * (n + 1);
  const int maxfev = c.max_cycles;
  detail::Call_Record calls;
  const ORVL_Minpack::Fcn_Jacobian tracked = detail::Tracked(model, calls);
  int info = 0, nfev = 0, njev = 0;
  ORVL_Minpack::lmder(tracked, m, n, xf, fvec, fjac, c.tolerance, c.tolerance, 0.0f, maxfev, diag, 1, 100.0f,
                      c.print_every, info, nfev, njev, ipvt, qtf);
  chi2 = detail::Chi2_From_Norm(orvl_math_general::euclidean_norm(m, fvec), m, n);
  sx.fill_zero();
  for (int j = 1; j <= n; ++j) x(x.lbound() + j - 1) = xf(j);

  float t = 0.0f;
  // fjac and ipvt describe the triangular factor only once a factorisation was made, so the
  // curvature matrix may be rebuilt from them only in this branch.
  if (calls.factored(info)) {
    detail::Curvature_From_R(fjac, ipvt, n);
    Mat<float> inv;
    const bool ok = detail::Invert(detail::Block(curvature_matrix, n), inv);
    detail::Put_Block(correlation_matrix, inv, n);
    // Regularise runs only when the plain inversion fails; otherwise t stays 0 in the report.
    const bool inverted = ok || Regularise(n, t);
    if (inverted) {
      // A chi2 below 1 never shrinks the deviations. An inverse diagonal of 0.01 gives 0.2 with
      // chi2 = 4, but 0.1 with chi2 = 0.5.
      const float s = std::max(chi2, 1.0f);
      for (int i = 1; i <= n; ++i) sx(sx.lbound() + i - 1) = std::sqrt(s * std::fabs(correlation_matrix(i, i)));
      // The scaling goes to a separate matrix because every element needs the unscaled diagonal,
      // which scaling in place would overwrite with ones.
      Mat<float> cc(n, n);
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
          cc(i, j) = correlation_matrix(i, j) / std::sqrt(correlation_matrix(i, i) * correlation_matrix(j, j));
      detail::Put_Block(correlation_matrix, cc, n);
    } else {
      for (int i = 1; i <= n; ++i) sx(sx.lbound() + i - 1) = 99999.9f;
      // The diagonal is saved before the loop overwrites it, and non-positive entries become 1 so
      // that the root stays real and the division defined.
      Vec<float> e(n);
      for (int k = 1; k <= n; ++k) e(k) = correlation_matrix(k, k) > 0.0f ? correlation_matrix(k, k) : 1.0f;
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) correlation_matrix(i, j) = correlation_matrix(i, j) / std::sqrt(e(i) * e(j));
    }
  } else {
    detail::No_Factorisation(n);
  }

  c.converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
  const std::string head = vx::rt::sformat("(a,g12.5)", "Tikhonov regularization:", t);
  infout = detail::Verdict(info, head, c.tolerance, maxfev, false, true);
  detail::Copy_Residuals(fvec, m, residuals);
}

}  // namespace ORVL_Least_Squares
