// Levenberg-Marquardt minimisation in single precision, after the published MINPACK algorithms.
#include "fitting/ORVL_Minpack.hpp"

#include <algorithm>
#include <cmath>

#include "math/orvl_math_general.hpp"

namespace ORVL_Minpack {

using vx::rt::Mat;
using vx::rt::Vec;

namespace {

// The digits follow the decimal point: p5 is 0.5, while p05 is 0.05.
constexpr float p1 = 0.1f, p5 = 0.5f, p25 = 0.25f, p75 = 0.75f, p0001 = 1.0e-4f, p001 = 0.001f, p05 = 0.05f;

// Elements i0..i0+len-1 of column j of a, as a vector for the Euclidean norm.
struct Column_Part {
  // The matrix is only pointed to, so a Column_Part must not outlive it; here it lives for one
  // norm call.
  const Mat<float>* a;
  int i0, j, len;
  int size() const { return len; }
  float operator()(int i) const { return (*a)(i0 + i - 1, j); }
};

float enorm(int n, const Vec<float>& x) { return orvl_math_general::euclidean_norm(n, x); }
float enorm_column(const Mat<float>& a, int i0, int j, int len) {
  return orvl_math_general::euclidean_norm(len, Column_Part{&a, i0, j, len});
}

// Larger matrices are accepted, since the routines use only the leading m x n block.
bool fits(const Mat<float>& a, int m, int n) { return a.allocated() && a.rows() >= m && a.cols() >= n; }

// diag, ipvt and qtf as vectors numbered from 1, whatever their lower bounds.
template <typename T>
Vec<T> from_one(const Vec<T>& v, int n) {
  Vec<T> w(n);
  for (int j = 1; j <= n; ++j) w(j) = v(v.lbound() + j - 1);
  return w;
}
template <typename T>
void back_to(const Vec<T>& w, Vec<T>& v, int n) {
  for (int j = 1; j <= n; ++j) v(v.lbound() + j - 1) = w(j);
}

// Copies of the caller's arrays of exactly the sizes the user function is promised, and diag, qtf and ipvt
// numbered from 1.
struct Exact_Arrays {
  // fvec, fjac and ipvt are pure outputs, so nothing is copied into them. The caller's arrays
  // change only in give_back; if the user function throws, they keep their old contents.
  Vec<float> x, fvec;
  Mat<float> fjac;
  Vec<float> diag, qtf;
  Vec<int> ipvt;
  Exact_Arrays(int m, int n, const Vec<float>& x0, const Vec<float>& diag0, const Vec<float>& qtf0)
      : x(n), fvec(m), fjac(m, n), diag(from_one(diag0, n)), qtf(from_one(qtf0, n)), ipvt(n) {
    for (int j = 1; j <= n; ++j) x(j) = x0(x0.lbound() + j - 1);
  }
  void give_back(int m, int n, Vec<float>& x0, Vec<float>& f0, Mat<float>& j0, Vec<float>& diag0, Vec<float>& qtf0,
                 Vec<int>& ipvt0) const {
    for (int j = 1; j <= n; ++j) x0(x0.lbound() + j - 1) = x(j);
    for (int i = 1; i <= m; ++i) f0(f0.lbound() + i - 1) = fvec(i);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= m; ++i) j0(i, j) = fjac(i, j);
    back_to(diag, diag0, n);
    back_to(qtf, qtf0, n);
    back_to(ipvt, ipvt0, n);
  }
};

// The iteration shared by lmder and lmdif; they differ only in how the Jacobian is formed and counted.
template <typename Eval, typename Jac, typename Print>
void lm_core(Eval&& eval, Jac&& jacobian, Print&& print, int m, int n, Vec<float>& x, Vec<float>& fvec,
             Mat<float>& fjac, float ftol, float xtol, float gtol, int maxfev, Vec<float>& diag, int mode,
             float factor, int nprint, int& info, int& nfev, Vec<int>& ipvt, Vec<float>& qtf) {
  // The work vectors change roles. After qrfac, wa1 holds the diagonal of R and wa2 the column
  // norms of the Jacobian; in the inner loop wa1 is the step, wa2 the trial point, wa3 the scaled
  // step and wa4 the trial residuals. info must be 0 on entry, as any other value ends the run at
  // the first test.
  Vec<float> wa1(n), wa2(n), wa3(n), wa4(m);
  int iflag = 1;
  float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
  // Every exit passes here: a negative iflag from the user function becomes info, and a last print
  // is requested when printing is on.
  auto finish = [&]() {
    if (iflag < 0) info = iflag;
    iflag = 0;
    if (nprint > 0) print(x, fvec, iflag);
  };
  eval(x, fvec, iflag);
  nfev = 1;
  if (iflag < 0) return finish();
  float fnorm = enorm(m, fvec);
  int iter = 1;
  for (;;) {  // outer iteration: a new Jacobian
    iflag = 2;
    jacobian(x, fvec, fjac, iflag);
    if (iflag < 0) return finish();
    if (nprint > 0) {
      iflag = 0;
      // With nprint = 5 the print comes at iterations 1, 6, 11 and so on.
      if ((iter - 1) % nprint == 0) print(x, fvec, iflag);
      if (iflag < 0) return finish();
    }
    // qrfac leaves the Householder vectors on and below the diagonal of fjac, R strictly above it,
    // and the diagonal of R in wa1.
    qrfac(m, n, fjac, true, ipvt, wa1, wa2, wa3);
    if (iter == 1) {
      if (mode != 2)
        for (int j = 1; j <= n; ++j) {
          // The column norms serve as scale factors. A zero column gets 1, because lmpar divides
          // by diag.
          diag(j) = wa2(j);
          if (wa2(j) == 0.0f) diag(j) = 1.0f;
        }
      for (int j = 1; j <= n; ++j) wa3(j) = diag(j) * x(j);
      xnorm = enorm(n, wa3);
      // The first trust radius is factor times the scaled length of x: length 3 and factor 100
      // give 300. A start at the origin would give radius 0, so factor itself is used there.
      delta = factor * xnorm;
      if (delta == 0.0f) delta = factor;
    }
    // The stored reflections are applied to a copy of the residuals, since fvec must survive for
    // rejected steps. The first n results are the part of Q^T f that lmpar needs.
    for (int i = 1; i <= m; ++i) wa4(i) = fvec(i);
    for (int j = 1; j <= n; ++j) {
      if (fjac(j, j) != 0.0f) {
        float sum = 0.0f;
        for (int i = j; i <= m; ++i) sum = sum + fjac(i, j) * wa4(i);
        const float temp = -sum / fjac(j, j);
        for (int i = j; i <= m; ++i) wa4(i) = wa4(i) + fjac(i, j) * temp;
      }
      // The diagonal of R may go in only now, because reflection j has just used the Householder
      // element stored in this place. After the loop the upper triangle is the complete R.
      fjac(j, j) = wa1(j);
      qtf(j) = wa4(j);
    }
    // gnorm is the largest cosine between the residual vector and a Jacobian column, obtained from
    // R and qtf without the original Jacobian. A zero residual norm leaves it 0, so an exact fit
    // ends with info 4 even when gtol is 0.
    float gnorm = 0.0f;
    if (fnorm != 0.0f)
      for (int j = 1; j <= n; ++j) {
        const int l = ipvt(j);
        if (wa2(l) != 0.0f) {
          float sum = 0.0f;
          for (int i = 1; i <= j; ++i) sum = sum + fjac(i, j) * (qtf(i) / fnorm);
          // A non-finite measure is kept, so that residuals that are not numbers never read as converged.
          const float g = std::fabs(sum / wa2(l));
          if (g > gnorm || std::isnan(g)) gnorm = g;
        }
      }
    if (gnorm <= gtol) info = 4;
    if (info != 0) return finish();
    // The scale factors can only grow from one Jacobian to the next. This must come before lmpar,
    // which overwrites the column norms in wa2.
    if (mode != 2)
      for (int j = 1; j <= n; ++j) diag(j) = std::max(diag(j), wa2(j));
    for (;;) {  // inner iteration: steps on the same Jacobian until one reduces the sum
      lmpar(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
      for (int j = 1; j <= n; ++j) {
        wa1(j) = -wa1(j);
        wa2(j) = x(j) + wa1(j);
        wa3(j) = diag(j) * wa1(j);
      }
      const float pnorm = enorm(n, wa3);
      // The starting radius is only a guess, so during the first iteration it is cut to the length
      // of the step actually taken.
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      eval(wa2, wa4, iflag);
      nfev = nfev + 1;
      if (iflag < 0) return finish();
      const float fnorm1 = enorm(m, wa4);
      // A norm that has grown tenfold or more counts as -1 without being squared, which avoids
      // overflow; a NaN norm also lands here and the step is rejected. A fall from 10 to 8 gives 1
      // - 0.64 = 0.36.
      float actred = -1.0f;
      if (p1 * fnorm1 < fnorm) actred = 1.0f - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 1; j <= n; ++j) {
        // wa3 becomes R times the permuted step, whose norm equals that of the Jacobian times the
        // step: the change predicted by the linear model.
        wa3(j) = 0.0f;
        const float temp = wa1(ipvt(j));
        for (int i = 1; i <= j; ++i) wa3(i) = wa3(i) + fjac(i, j) * temp;
      }
      const float temp1 = enorm(n, wa3) / fnorm;
      const float temp2 = (std::sqrt(par) * pnorm) / fnorm;
      const float prered = temp1 * temp1 + temp2 * temp2 / p5;
      const float dirder = -(temp1 * temp1 + temp2 * temp2);
      float ratio = 0.0f;
      if (prered != 0.0f) ratio = actred / prered;
      // A poor prediction shrinks the radius by a factor between 0.1 and 0.5. With actred = -1 and
      // dirder = -0.5 the factor is -0.25 / -1 = 0.25. par is divided by the same factor, as a
      // shorter step needs more damping.
      if (ratio <= p25) {
        float temp = p5;
        if (actred < 0.0f) temp = p5 * dirder / (dirder + p5 * actred);
        if (p1 * fnorm1 >= fnorm || temp < p1) temp = p1;
        delta = temp * std::min(delta, pnorm / p1);
        par = par / temp;
      } else if (par == 0.0f || ratio >= p75) {
        // A good prediction, or an undamped step, sets the radius to twice the step length. Ratios
        // between 0.25 and 0.75 with par above 0 leave both values alone.
        delta = pnorm / p5;
        par = p5 * par;
      }
      // Only an accepted step moves x, fvec and fnorm and counts as an iteration. After a
      // rejection the inner loop tries again from the same point with the same R and a smaller
      // radius.
      if (ratio >= p0001) {
        for (int j = 1; j <= n; ++j) {
          x(j) = wa2(j);
          wa2(j) = diag(j) * x(j);
        }
        for (int i = 1; i <= m; ++i) fvec(i) = wa4(i);
        xnorm = enorm(n, wa2);
        fnorm = fnorm1;
        iter = iter + 1;
      }
      // Convergence is tested before the limits, so a fit that converges on its last permitted
      // evaluation reports 1, 2 or 3 instead of 5.
      if (std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0f) info = 1;
      if (delta <= xtol * xnorm) info = 2;
      if (std::fabs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0f && info == 2) info = 3;
      if (info != 0) return finish();
      // Among these codes the last one that applies wins: 8 replaces 7, 7 replaces 6 and 6
      // replaces 5.
      if (nfev >= maxfev) info = 5;
      if (std::fabs(actred) <= epsmch && prered <= epsmch && p5 * ratio <= 1.0f) info = 6;
      if (delta <= epsmch * xnorm) info = 7;
      if (gnorm <= epsmch) info = 8;
      if (info != 0) return finish();
      if (ratio >= p0001) break;
    }
  }
}

bool common_input_ok(int m, int n, const Vec<float>& x, const Vec<float>& fvec, const Mat<float>& fjac,
                     float ftol, float xtol, float gtol, int maxfev, const Vec<float>& diag, int mode,
                     float factor, const Vec<int>& ipvt, const Vec<float>& qtf) {
  if (n <= 0 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev <= 0 || factor <= 0.0f) return false;
  // NaN tolerances are refused like negative ones.
  if (!(ftol >= 0.0f && xtol >= 0.0f && gtol >= 0.0f && factor > 0.0f)) return false;
  if (x.size() < n || fvec.size() < m || !fits(fjac, m, n) || diag.size() < n || ipvt.size() < n ||
      qtf.size() < n)
    return false;
  // In mode 2 the caller's scale factors are used as given, and they are divisors in lmpar, so
  // zero, negative and NaN values are refused.
  if (mode == 2)
    for (int j = 1; j <= n; ++j)
      if (!(diag(diag.lbound() + j - 1) > 0.0f)) return false;
  return true;
}

}  // namespace

void lmder(const Fcn_Jacobian& fcn, int m, int n, Vec<float>& x, Vec<float>& fvec, Mat<float>& fjac, float ftol,
           float xtol, float gtol, int maxfev, Vec<float>& diag, int mode, float factor, int nprint, int& info,
           int& nfev, int& njev, Vec<int>& ipvt, Vec<float>& qtf) {
  // Improper input therefore returns with info and both counters at 0 and the arrays untouched.
  info = 0;
  nfev = 0;
  njev = 0;
  if (!fcn || !common_input_ok(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, diag, mode, factor, ipvt, qtf))
    return;
  Exact_Arrays w(m, n, x, diag, qtf);
  // w.fjac is passed only because the signature requires it. During the inner loop it holds R, so
  // a user function that writes fjac when iflag is 1 destroys the factorisation that the next step
  // needs.
  auto eval = [&](const Vec<float>& xx, Vec<float>& ff, int& iflag) { fcn(m, n, xx, ff, w.fjac, iflag); };
  auto jac = [&](const Vec<float>& xx, Vec<float>& ff, Mat<float>& jj, int& iflag) {
    fcn(m, n, xx, ff, jj, iflag);
    njev = njev + 1;
  };
  lm_core(eval, jac, eval, m, n, w.x, w.fvec, w.fjac, ftol, xtol, gtol, maxfev, w.diag, mode, factor, nprint, info,
          nfev, w.ipvt, w.qtf);
  w.give_back(m, n, x, fvec, fjac, diag, qtf, ipvt);
}

void lmdif(const Fcn& fcn, int m, int n, Vec<float>& x, Vec<float>& fvec, float ftol, float xtol, float gtol,
           int maxfev, float epsfcn, Vec<float>& diag, int mode, float factor, int nprint, int& info, int& nfev,
           Mat<float>& fjac, Vec<int>& ipvt, Vec<float>& qtf) {
  info = 0;
  nfev = 0;
  if (!fcn || !common_input_ok(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, diag, mode, factor, ipvt, qtf))
    return;
  Exact_Arrays w(m, n, x, diag, qtf);
  Vec<float> wa(m);
  auto eval = [&](const Vec<float>& xx, Vec<float>& ff, int& iflag) { fcn(m, n, xx, ff, iflag); };
  // xx is not const here because fdjac2 displaces its components in place.
  auto jac = [&](Vec<float>& xx, Vec<float>& ff, Mat<float>& jj, int& iflag) {
    fdjac2(fcn, m, n, xx, ff, jj, iflag, epsfcn, wa);
    // A difference Jacobian costs n evaluations. The limit is tested only after a trial step, so
    // nfev can end above maxfev.
    nfev = nfev + n;
  };
  lm_core(eval, jac, eval, m, n, w.x, w.fvec, w.fjac, ftol, xtol, gtol, maxfev, w.diag, mode, factor, nprint, info,
          nfev, w.ipvt, w.qtf);
  w.give_back(m, n, x, fvec, fjac, diag, qtf, ipvt);
}

void lmder1(const Fcn_Jacobian& fcn, int m, int n, Vec<float>& x, Vec<float>& fvec, Mat<float>& fjac, float tol,
            int& info, Vec<int>& ipvt, int nprint) {
  info = 0;
  // The test comes before the work vectors are sized with n; its negated form also refuses a NaN
  // tolerance.
  if (n <= 0 || m < n || !(tol >= 0.0f)) return;
  Vec<float> diag(n), qtf(n);
  int nfev = 0, njev = 0;
  lmder(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), diag, 1, 100.0f, nprint, info, nfev, njev, ipvt,
        qtf);
  if (info == 8) info = 4;
}

void lmdif1(const Fcn& fcn, int m, int n, Vec<float>& x, Vec<float>& fvec, float tol, int& info, Vec<int>& ipvt,
            int nprint) {
  info = 0;
  if (n <= 0 || m < n || !(tol >= 0.0f)) return;
  Vec<float> diag(n), qtf(n);
  Mat<float> fjac(m, n);
  int nfev = 0;
  // With epsfcn = 0, fdjac2 falls back on the machine precision for its step size. For n = 3 the
  // limit is 800 evaluations, of which each Jacobian uses 3.
  lmdif(fcn, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, diag, 1, 100.0f, nprint, info, nfev, fjac, ipvt,
        qtf);
  if (info == 8) info = 4;
}

void lmpar(int n, Mat<float>& r, const Vec<int>& ipvt, const Vec<float>& diag, const Vec<float>& qtb, float delta,
           float& par, Vec<float>& x, Vec<float>& sdiag, Vec<float>& wa1, Vec<float>& wa2) {
  // lmpar looks for the damping par that brings the scaled step length to within 10% of delta. The
  // solution in x has the opposite sign of the step, and lm_core negates it.
  if (n <= 0 || !fits(r, n, n) || ipvt.size() < n || diag.size() < n || qtb.size() < n || x.size() < n ||
      sdiag.size() < n || wa1.size() < n || wa2.size() < n)
    return;
  // Gauss-Newton direction; a rank-deficient R gives a least-squares solution.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    wa1(j) = qtb(j);
    // nsing counts the diagonal elements ahead of the first zero. The right-hand side is cleared
    // from there on, so the back substitution never divides by zero.
    if (r(j, j) == 0.0f && nsing == n) nsing = j - 1;
    if (nsing < n) wa1(j) = 0.0f;
  }
  for (int k = 1; k <= nsing; ++k) {
    const int j = nsing - k + 1;
    wa1(j) = wa1(j) / r(j, j);
    const float temp = wa1(j);
    for (int i = 1; i <= j - 1; ++i) wa1(i) = wa1(i) - r(i, j) * temp;
  }
  // The solution is in pivoted column order, and ipvt puts each component back at its own
  // parameter.
  for (int j = 1; j <= n; ++j) x(ipvt(j)) = wa1(j);
  int iter = 0;
  for (int j = 1; j <= n; ++j) wa2(j) = diag(j) * x(j);
  float dxnorm = enorm(n, wa2);
  float fp = dxnorm - delta;
  // The undamped step is kept if it overshoots by no more than a tenth: with delta = 2, lengths up
  // to 2.2 are accepted with par = 0.
  if (fp <= p1 * delta) {
    par = 0.0f;
    return;
  }
  // Lower bound parl of the zero of the secular function (Newton step), when R has full rank.
  float parl = 0.0f;
  if (nsing >= n) {
    for (int j = 1; j <= n; ++j) {
      const int l = ipvt(j);
      wa1(j) = diag(l) * (wa2(l) / dxnorm);
    }
    for (int j = 1; j <= n; ++j) {
      float sum = 0.0f;
      for (int i = 1; i <= j - 1; ++i) sum = sum + r(i, j) * wa1(i);
      wa1(j) = (wa1(j) - sum) / r(j, j);
    }
    const float temp = enorm(n, wa1);
    // Dividing twice by temp avoids forming its square, which could overflow or underflow.
    parl = ((fp / delta) / temp) / temp;
  }
  // Upper bound paru.
  for (int j = 1; j <= n; ++j) {
    float sum = 0.0f;
    for (int i = 1; i <= j; ++i) sum = sum + r(i, j) * qtb(i);
    wa1(j) = sum / diag(ipvt(j));
  }
  const float gnorm = enorm(n, wa1);
  float paru = gnorm / delta;
  if (paru == 0.0f) paru = dwarf / std::min(delta, p1);
  // The par of the previous call is the starting value, drawn into the bounds first.
  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == 0.0f) par = gnorm / dxnorm;
  for (;;) {
    iter = iter + 1;
    if (par == 0.0f) par = std::max(dwarf, p001 * paru);
    const float temp = std::sqrt(par);
    for (int j = 1; j <= n; ++j) wa1(j) = temp * diag(j);
    qrsolv(n, r, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 1; j <= n; ++j) wa2(j) = diag(j) * x(j);
    dxnorm = enorm(n, wa2);
    const float fp_old = fp;
    fp = dxnorm - delta;
    // The search also stops when no positive lower bound exists and a step that was already too
    // short has become no longer, or after ten rounds.
    if (std::fabs(fp) <= p1 * delta || (parl == 0.0f && fp <= fp_old && fp_old < 0.0f) || iter == 10) break;
    // Newton correction.
    for (int j = 1; j <= n; ++j) {
      const int l = ipvt(j);
      wa1(j) = diag(l) * (wa2(l) / dxnorm);
    }
    // This forward substitution uses the factor qrsolv has just left in sdiag and below the
    // diagonal of r, so it must follow that call.
    for (int j = 1; j <= n; ++j) {
      wa1(j) = wa1(j) / sdiag(j);
      const float t = wa1(j);
      for (int i = j + 1; i <= n; ++i) wa1(i) = wa1(i) - r(i, j) * t;
    }
    const float tn = enorm(n, wa1);
    const float parc = ((fp / delta) / tn) / tn;
    // A step that is still too long shows that par is too small and raises the lower bound; one
    // that is too short lowers the upper bound.
    if (fp > 0.0f) parl = std::max(parl, par);
    if (fp < 0.0f) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
}

void qrfac(int m, int n, Mat<float>& a, bool pivot, Vec<int>& ipvt, Vec<float>& rdiag, Vec<float>& acnorm,
           Vec<float>& wa) {
  if (m <= 0 || n <= 0 || !fits(a, m, n) || rdiag.size() < n || acnorm.size() < n || wa.size() < n ||
      (pivot && ipvt.size() < n))
    return;
  for (int j = 1; j <= n; ++j) {
    // acnorm keeps the original norms in the original column order. rdiag follows the norm of what
    // remains of each column, and wa remembers the last norm computed in full.
    acnorm(j) = enorm_column(a, 1, j, m);
    rdiag(j) = acnorm(j);
    wa(j) = rdiag(j);
    if (pivot) ipvt(j) = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 1; j <= minmn; ++j) {
    if (pivot) {
      int kmax = j;
      for (int k = j; k <= n; ++k)
        if (rdiag(k) > rdiag(kmax)) kmax = k;
      if (kmax != j) {
        for (int i = 1; i <= m; ++i) std::swap(a(i, j), a(i, kmax));
        // One-way copies are enough: the entries of position j are no longer read, and rdiag(j) is
        // set at the end of the pass.
        rdiag(kmax) = rdiag(j);
        wa(kmax) = wa(j);
        std::swap(ipvt(j), ipvt(kmax));
      }
    }
    // Householder transformation that reduces column j below the diagonal.
    float ajnorm = enorm_column(a, j, j, m - j + 1);
    if (ajnorm != 0.0f) {
      // Giving ajnorm the sign of the diagonal makes the scaled element non-negative, so adding 1
      // cannot cancel. The column (3, 4) has ajnorm 5 and becomes (1.6, 0.8), and the diagonal of
      // R is -5.
      if (a(j, j) < 0.0f) ajnorm = -ajnorm;
      for (int i = j; i <= m; ++i) a(i, j) = a(i, j) / ajnorm;
      a(j, j) = a(j, j) + 1.0f;
      const int len = m - j + 1;
      // The plain pointers rely on the elements of a column being contiguous in memory.
      const float* v = &a(j, j);
      auto apply = [&](int k, float sum) {
        const float temp = sum / a(j, j);
        float* c = &a(j, k);
        for (int i = 0; i < len; ++i) c[i] = c[i] - temp * v[i];
        if (pivot && rdiag(k) != 0.0f) {
          const float t = a(j, k) / rdiag(k);
          // The remaining norm is updated without a new sum: a norm of 5 that loses an element of
          // 3 becomes 4. The max keeps rounding from giving a negative root.
          rdiag(k) = rdiag(k) * std::sqrt(std::max(0.0f, 1.0f - t * t));
          const float q = rdiag(k) / wa(k);
          // Repeated updates lose accuracy through cancellation, so a norm that has become tiny
          // against its last full value is computed afresh.
          if (p05 * (q * q) <= epsmch) {
            rdiag(k) = enorm_column(a, j + 1, k, m - j);
            wa(k) = rdiag(k);
          }
        }
      };
      // Four columns' sums side by side: each still adds its terms in the order i = j..m, so every value is the
      // one of a column at a time, but four chains of additions run at once instead of one.
      int k = j + 1;
      for (; k + 3 <= n; k += 4) {
        const float *c0 = &a(j, k), *c1 = &a(j, k + 1), *c2 = &a(j, k + 2), *c3 = &a(j, k + 3);
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int i = 0; i < len; ++i) {
          s0 = s0 + v[i] * c0[i];
          s1 = s1 + v[i] * c1[i];
          s2 = s2 + v[i] * c2[i];
          s3 = s3 + v[i] * c3[i];
        }
        apply(k, s0);
        apply(k + 1, s1);
        apply(k + 2, s2);
        apply(k + 3, s3);
      }
      for (; k <= n; ++k) {
        const float* c = &a(j, k);
        float sum = 0.0f;
        for (int i = 0; i < len; ++i) sum = sum + v[i] * c[i];
        apply(k, sum);
      }
    }
    rdiag(j) = -ajnorm;
  }
}

void qrsolv(int n, Mat<float>& r, const Vec<int>& ipvt, const Vec<float>& diag, const Vec<float>& qtb, Vec<float>& x,
            Vec<float>& sdiag, Vec<float>& wa) {
  if (n <= 0 || !fits(r, n, n) || ipvt.size() < n || diag.size() < n || qtb.size() < n || x.size() < n ||
      sdiag.size() < n || wa.size() < n)
    return;
  // R is kept in the upper triangle: its copy below the diagonal is what the rotations change.
  for (int j = 1; j <= n; ++j) {
    // x keeps the diagonal of R while the rotations work on it; it is put back at the end of each
    // pass.
    for (int i = j; i <= n; ++i) r(i, j) = r(j, i);
    x(j) = r(j, j);
    wa(j) = qtb(j);
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (int j = 1; j <= n; ++j) {
    const int l = ipvt(j);
    if (diag(l) != 0.0f) {
      // sdiag from j on is the row of D being eliminated. Rotations fill in its later elements, so
      // the inner loop runs on to n.
      for (int k = j; k <= n; ++k) sdiag(k) = 0.0f;
      sdiag(j) = diag(l);
      float qtbpj = 0.0f;
      for (int k = j; k <= n; ++k) {
        if (sdiag(k) == 0.0f) continue;
        float sn, cs;
        // The smaller element is divided by the larger, which keeps the ratio within 1. For r = 3
        // and sdiag = 4, cotan is 0.75, sn 0.8 and cs 0.6, and the new diagonal is 5.
        if (std::fabs(r(k, k)) < std::fabs(sdiag(k))) {
          const float cotan = r(k, k) / sdiag(k);
          sn = p5 / std::sqrt(p25 + p25 * (cotan * cotan));
          cs = sn * cotan;
        } else {
          const float tn = sdiag(k) / r(k, k);
          cs = p5 / std::sqrt(p25 + p25 * (tn * tn));
          sn = cs * tn;
        }
        r(k, k) = cs * r(k, k) + sn * sdiag(k);
        const float temp = cs * wa(k) + sn * qtbpj;
        qtbpj = -sn * wa(k) + cs * qtbpj;
        wa(k) = temp;
        for (int i = k + 1; i <= n; ++i) {
          const float t = cs * r(i, k) + sn * sdiag(i);
          sdiag(i) = -sn * r(i, k) + cs * sdiag(i);
          r(i, k) = t;
        }
      }
    }
    // The rotated diagonal goes to sdiag and the original returns to r. The upper triangle thus
    // stays intact, and lmpar can call again with another par.
    sdiag(j) = r(j, j);
    r(j, j) = x(j);
  }
  // Solve the triangular system; a singular one gets a least-squares solution.
  int nsing = n;
  for (int j = 1; j <= n; ++j) {
    if (sdiag(j) == 0.0f && nsing == n) nsing = j - 1;
    if (nsing < n) wa(j) = 0.0f;
  }
  for (int k = 1; k <= nsing; ++k) {
    const int j = nsing - k + 1;
    float sum = 0.0f;
    // The rotated factor is stored transposed below the diagonal, hence r(i, j) with i above j.
    for (int i = j + 1; i <= nsing; ++i) sum = sum + r(i, j) * wa(i);
    wa(j) = (wa(j) - sum) / sdiag(j);
  }
  for (int j = 1; j <= n; ++j) x(ipvt(j)) = wa(j);
}

void fdjac2(const Fcn& fcn, int m, int n, Vec<float>& x, const Vec<float>& fvec, Mat<float>& fjac, int& iflag,
            float epsfcn, Vec<float>& wa) {
  if (!fcn || m <= 0 || n <= 0 || x.size() < n || fvec.size() < m || !fits(fjac, m, n) || wa.size() < m) return;
  // With epsfcn at or below the machine precision, eps is about 3.45e-4, so a parameter of 2 moves
  // by about 6.9e-4 and one of 0 by eps itself.
  const float eps = std::sqrt(std::max(epsfcn, epsmch));
  for (int j = 1; j <= n; ++j) {
    const float temp = x(j);
    float h = eps * std::fabs(temp);
    if (h == 0.0f) h = eps;
    x(j) = temp + h;
    fcn(m, n, x, wa, iflag);
    // The displaced value never leaves the routine, even when the function ends the run.
    x(j) = temp;
    if (iflag < 0) return;
    // A column is written only after its evaluation succeeded, so a stopped run leaves this and
    // the later columns as they were.
    for (int i = 1; i <= m; ++i) fjac(i, j) = (wa(i) - fvec(i)) / h;
  }
}

}  // namespace ORVL_Minpack
