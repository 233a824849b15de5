// The Levenberg-Marquardt driver with analytic derivatives, and the steps its siblings share.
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

namespace detail {

// Runs a Levenberg-Marquardt fit whose model supplies its own Jacobian, and holds the steps around
// the minimiser. LM_Der checks the input, gathers the free parameters into x and lets lmder move
// them. It then rebuilds the curvature from the factored Jacobian, scales and inverts it for the
// deviations, and scatters values and deviations back into the state. These steps pass their
// results through the module's curvature_matrix and correlation_matrix, so their order matters.
// Refusals and singular matrices are reported through lsq_error and its message as well as infout.
float Chi2_From_Norm(float f, int m, int n) {
  // Below the limit the square stays under about 1e30, within float range. With f = 6, m = 12 and
  // n = 3 the result is 36 / 9 = 4; with m = n the divisor is 1.
  if (f < 1.0e15f) return f * f / static_cast<float>(std::max(1, m - n));
  return f;
}

namespace {
void Refuse(vx::rt::TextRef infout, const std::string& text) {
  infout = text;
  lsq_error = true;
  lsq_error_message = text;
}
}  // namespace

bool Input_Accepted(int m, const LSQ_Conditions& c, vx::rt::TextRef infout) {
  // Each condition is written so that a NaN tolerance fails it and is refused.
  const int n = c.n_free;
  // A run without evaluations would end before its first factorisation: refused with the rest.
  if (n >= 1 && n <= Max_Free_Par && n <= m && c.tolerance >= 0.0f && c.max_cycles > 0) return true;
  Refuse(infout, vx::rt::sformat("(a,a,i5,a,i5,a,f10.7)", "Improper input parameters in LM-optimization (n,m,tol):",
                                 " nb of free (refined) parameters: ", n, ", number of observations: ", m,
                                 ", tolerance: ", c.tolerance));
  return false;
}

// Must follow Input_Accepted, which ensures n >= 1 before the table below is sized. Without
// code_is_index any non-zero code marks one free parameter, and their number must equal n. With
// it, a code is the index of a free parameter, and several parameters may share one.
bool Codes_Accepted(const LSQ_Conditions& c, const LSQ_State_Vector& vs, vx::rt::TextRef infout) {
  const int n = c.n_free, np = vs.n_params;
  bool ok = np >= 0 && np <= Max_Free_Par;
  if (ok && !vs.code_is_index) {
    int k = 0;
    for (int j = 1; j <= np; ++j)
      if (vs.refine_code(j) != 0) ++k;
    ok = k == n;
  } else if (ok) {
    // With n = 2 the codes 1, 0, 2, 1 pass, while 1, 0, 1 fail because index 2 has no parameter to
    // start from. Slot 0 collects the fixed parameters and is not checked.
    std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
    for (int j = 1; j <= np && ok; ++j) {
      const int k = vs.refine_code(j);
      if (k < 0 || k > n) ok = false;
      else seen[static_cast<size_t>(k)] = true;
    }
    for (int k = 1; k <= n && ok; ++k) ok = seen[static_cast<size_t>(k)];
  }
  if (ok) return true;
  Refuse(infout, vx::rt::sformat("(a,i5,a,i5)", "Improper input in LM-optimization: refinement codes of the ", np,
                                 " parameters do not match the number of free parameters ", n));
  return false;
}

// In the plain form value0 stays unallocated, and Scatter does not read it there. In the indexed
// form it keeps all start values, because tied parameters are later moved from their own start.
void Gather(const LSQ_State_Vector& vs, int n, Vec<float>& x, Vec<float>& value0) {
  const int np = vs.n_params;
  if (!vs.code_is_index) {
    int k = 0;
    for (int j = 1; j <= np && k < n; ++j) {
      if (vs.refine_code(j) == 0) continue;
      ++k;
      x(k) = vs.value(j);
      free_param_name(k) = vs.param_name(j);
    }
    return;
  }
  value0.allocate(std::max(np, 1));
  for (int j = 1; j <= np; ++j) value0(j) = vs.value(j);
  // The first parameter that carries code i gives x(i) its start value and name; later ones with
  // the same code only follow its shift.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= np; ++j)
      if (vs.refine_code(j) == i) {
        x(i) = vs.value(j);
        free_param_name(i) = vs.param_name(j);
        break;
      }
}

// Fixed parameters keep their value and get sigma 0. The code_is_index form must be the one Gather
// saw, or x would be matched to other parameters.
void Scatter(LSQ_State_Vector& vs, const Vec<float>& x, const Vec<float>& x0, const Vec<float>& value0,
             const Vec<float>& sd) {
  const int np = vs.n_params, n = x.size();
  int k = 0;
  for (int j = 1; j <= np; ++j) {
    const int code = vs.refine_code(j);
    if (code == 0) {
      vs.sigma(j) = 0.0f;
      continue;
    }
    if (!vs.code_is_index) {
      if (++k > n) break;
      vs.value(j) = x(k);
      vs.sigma(j) = sd(k);
    } else {
      // A tied parameter moves by its multiplier times the shift of its free parameter, not to the
      // same value. Starting at 3.0 with multiplier 0.5, while x goes from 1.0 to 1.4, it ends at
      // 3.2; a deviation of 0.1 becomes 0.05.
      vs.value(j) = value0(j) + vs.multiplier(j) * (x(code) - x0(code));
      vs.sigma(j) = vs.multiplier(j) * sd(code);
    }
  }
}

Mat<float> Block(const Mat<float>& a, int n) {
  Mat<float> b(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) b(i, j) = a(i, j);
  return b;
}
void Put_Block(Mat<float>& a, const Mat<float>& b, int n) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = b(i, j);
}

// The minimiser factors the Jacobian with its columns permuted, so R^T R comes out in pivot order.
// Writing through ipvt puts each element back at its own parameters: with ipvt = (2, 1), the
// element for i = j = 1 lands in (2, 2).
void Curvature_From_R(const Mat<float>& fjac, const Vec<int>& ipvt, int n) {
  const Mat<float> r = orvl_math_general::upper_triangular_r(fjac, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      float s = 0.0f;
      // R is upper triangular, so terms beyond min(i, j) are zero.
      for (int k = 1; k <= std::min(i, j); ++k) s += r(k, i) * r(k, j);
      curvature_matrix(ipvt(i), ipvt(j)) = s;
    }
}

void Scaled_Curvature(int n, float lift, Vec<float>& d) {
  d.allocate(n);
  for (int j = 1; j <= n; ++j) {
    d(j) = curvature_matrix(j, j);
    // Keeps the square root and the divisions defined for a parameter without curvature.
    if (d(j) <= 0.0f) d(j) = 1.0f;
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) correlation_matrix(i, j) = curvature_matrix(i, j) / std::sqrt(d(i) * d(j));
  // A lift slightly above 1 separates fully correlated parameters. Curvature (4, 6; 6, 9) scales
  // to all ones, whose determinant is 0; with 1.00001 on the diagonal it is about 0.00002.
  for (int i = 1; i <= n; ++i) correlation_matrix(i, i) = lift;
}

bool Invert(const Mat<float>& a, Mat<float>& b) {
  bool singular = false;
  orvl_math_general::invert_matrix(a, b, singular);
  // An overflowing curvature (or a model's non-finite Jacobian) has no inverse either, even where
  // the elimination found pivots.
  auto finite = [](const Mat<float>& c) {
    for (int j = 1; j <= c.cols(); ++j)
      for (int i = 1; i <= c.rows(); ++i)
        if (!std::isfinite(c(i, j))) return false;
    return true;
  };
  return !singular && finite(a) && finite(b);
}

bool Invert_Correlation_Block(int n) {
  const Mat<float> a = Block(correlation_matrix, n);
  Mat<float> b;
  const bool ok = Invert(a, b);
  // Copied back after a failure too, since LM_Der searches the diagonal of the factors for the
  // parameter to name.
  Put_Block(correlation_matrix, b, n);
  return ok;
}

// Codes 1 to 4 and 8 put head before the text, codes 5 to 7 leave it out, and other codes, such as
// 0 or a negative one from a stopped run, give an empty line.
std::string Verdict(int info, const std::string& head, float tol, int maxfev, bool short_blanks, bool seems) {
  const std::string reached = short_blanks ? "    Convergence reached: " : "     Convergence reached: ";
  switch (info) {
    case 1:
      return vx::rt::sformat("(a,a,e12.5)", head,
                             "     Convergence reached: The relative error in the sum of squares is at most ", tol);
    case 2:
      return vx::rt::sformat("(a,a,e12.5)", head,
                             "     Convergence reached: The relative error between x and the solution is at most ",
                             tol);
    case 3:
      return vx::rt::sformat("(a,a,a,e12.5)", head, reached,
                             "The relative error in the sum of squares and the difference between x and the solution "
                             "are both at most ",
                             tol);
    case 4:
    case 8:
      return head + reached + "Residuals vector is orthogonal to the columns of the Jacobian to machine precision";
    case 5:
      return vx::rt::sformat("(a,i6)",
                             "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                             maxfev);
    case 6:
      return vx::rt::sformat("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                             " is too small! No further reduction in the sum of squares is possible");
    case 7:
      return vx::rt::sformat("(a,e12.5,a)", "Convergence NOT reached: Provided tolerance ", tol,
                             seems ? " is too small! No further improvement in the approximate solution x seems to be "
                                     "possible"
                                   : " is too small! No further improvement in the approximate solution x is possible");
    default:
      return {};
  }
}

// Clears both blocks so that a later reader does not take the matrices of an earlier fit for this
// one's.
void No_Factorisation(int n) {
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      curvature_matrix(i, j) = 0.0f;
      correlation_matrix(i, j) = 0.0f;
    }
  lsq_error = true;
  lsq_error_message = " The fit was ended before its first factorisation: no standard deviations";
}

bool Start_Fit(int m, LSQ_Conditions& c, float& chi2, vx::rt::TextRef infout) {
  // The error state is cleared before the check, because a refusal sets it. A refused fit leaves
  // chi2 at 1.0e35.
  init_err_lsq();
  c.converged = false;
  chi2 = 1.0e35f;
  infout = "";
  return Input_Accepted(m, c, infout);
}

ORVL_Minpack::Fcn_Jacobian Tracked(const LSQ_Model_Jacobian& model, Call_Record& calls) {
  return [&model, &calls](int mm, int nn, const Vec<float>& xx, Vec<float>& ff, Mat<float>& jj, int& flag) {
    // The model may overwrite flag, so the request is saved before the call; note needs both
    // values.
    const int given = flag;
    model(mm, nn, xx, ff, jj, flag);
    calls.note(given, flag);
  };
}

ORVL_Minpack::Fcn Tracked(const LSQ_Model& model, Call_Record& calls) {
  return [&model, &calls](int mm, int nn, const Vec<float>& xx, Vec<float>& ff, int& flag) {
    const int given = flag;
    model(mm, nn, xx, ff, flag);
    calls.note(given, flag);
  };
}

// A null pointer means that no residuals are wanted. A shorter target receives only what fits, and
// lbound lets it start at an index other than 1.
void Copy_Residuals(const Vec<float>& fvec, int m, Vec<float>* residuals) {
  if (!residuals) return;
  const int k = std::min(m, residuals->size());
  for (int i = 1; i <= k; ++i) (*residuals)(residuals->lbound() + i - 1) = fvec(i);
}

}  // namespace detail

void LM_Der(const LSQ_Model_Jacobian& model, int m, LSQ_Conditions& c, LSQ_State_Vector& vs, float& chi2,
            bool /*calder*/, vx::rt::TextRef infout, Vec<float>* residuals) {
  if (!detail::Start_Fit(m, c, chi2, infout) || !detail::Codes_Accepted(c, vs, infout)) return;
  const int n = c.n_free;
  Prepare_Fit_Storage(n);
  Vec<float> x(n), value0, fvec(m), sd(n), diag(n), qtf(n);
  Mat<float> fjac(m, n);
  Vec<int> ipvt(n);
  detail::Gather(vs, n, x, value0);
  // Copied before lmder overwrites x; Scatter needs the start values to compute shifts.
  const Vec<float> x0 = x;

  // This evaluation serves only the initial chi-square of the verdict. It bypasses the tracked
  // wrapper, so it does not count towards request1_calls.
  int request = 1;
  model(m, n, x, fvec, fjac, request);
  const float chi2_initial = detail::Chi2_From_Norm(orvl_math_general::euclidean_norm(m, fvec), m, n);

  detail::Call_Record calls;
  const ORVL_Minpack::Fcn_Jacobian tracked = detail::Tracked(model, calls);
  int info = 0, nfev = 0, njev = 0;
  // The tolerance serves both the sum-of-squares and the solution test, and max_cycles limits
  // function evaluations, not iterations.
  ORVL_Minpack::lmder(tracked, m, n, x, fvec, fjac, c.tolerance, c.tolerance, 0.0f, c.max_cycles, diag, 1, 100.0f,
                      c.print_every, info, nfev, njev, ipvt, qtf);
  chi2 = detail::Chi2_From_Norm(orvl_math_general::euclidean_norm(m, fvec), m, n);
  sd.fill_zero();

  std::string singular_parameter;
  if (calls.factored(info)) {
    detail::Curvature_From_R(fjac, ipvt, n);
    Vec<float> d;
    detail::Scaled_Curvature(n, 1.00001f, d);
    if (detail::Invert_Correlation_Block(n)) {
      // Dividing by d undoes the scaling: an inverse diagonal of 1.44 with d = 4 gives sqrt(0.36)
      // = 0.6. Chi-square is not multiplied in here.
      for (int i = 1; i <= n; ++i) sd(i) = std::sqrt(std::fabs(correlation_matrix(i, i) / d(i)));
    } else {
      // The block now holds factors, and the first non-positive diagonal element names the
      // parameter. Setting info to 0 makes the convergence test below fail.
      for (int i = 1; i <= n; ++i)
        if (correlation_matrix(i, i) <= 0.0f) {
          singular_parameter = vx::rt::sformat("(a,i3)", "Final Singular Matrix!, problem with parameter #", i);
          info = 0;
          break;
        }
      lsq_error = true;
      lsq_error_message = " Singular Matrix at the end of LM_Der for calculating std deviations ...";
    }
  } else {
    detail::No_Factorisation(n);
  }
  // Runs whether or not deviations were found, so a stopped fit also returns its last x, with
  // sigma 0.
  detail::Scatter(vs, x, x0, value0, sd);

  c.converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
  if (!singular_parameter.empty()) {
    infout = singular_parameter;
  } else {
    const std::string head = vx::rt::sformat("(a,g12.5)", "Initial Chi2:", chi2_initial);
    infout = detail::Verdict(info, head, c.tolerance, c.max_cycles, false, false);
  }
  detail::Copy_Residuals(fvec, m, residuals);
}

}  // namespace ORVL_Least_Squares
