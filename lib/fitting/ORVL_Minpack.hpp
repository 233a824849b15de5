// Levenberg-Marquardt minimisation of a sum of squares in single precision: lmder, lmdif and their kernels.
#pragma once

#include <functional>

#include "rt/array.hpp"

namespace ORVL_Minpack {

// Machine constants of single precision: epsilon and the smallest normalised number.
inline constexpr float epsmch = 1.1920929e-7f;
inline constexpr float dwarf = 1.17549435e-38f;

// The user function with Jacobian: iflag 1 asks for fvec(1..m) at x, 2 for fjac(1..m, 1..n), 0 for a
// progress print only; a negative iflag set by the function ends the minimisation and is returned as info.
using Fcn_Jacobian = std::function<void(int m, int n, const vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec,
                                        vx::rt::Mat<float>& fjac, int& iflag)>;
// The user function without Jacobian: iflag 1 and 2 ask for fvec at x, 0 for a progress print.
using Fcn = std::function<void(int m, int n, const vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec, int& iflag)>;

// The arrays keep the published argument order; leading dimensions are those of the arrays, and the
// work arrays are the routines' own. x, fvec, fjac, diag, ipvt and qtf must hold n, m, m x n, n, n and n
// elements: smaller arrays are improper input (info 0). The user function receives x and fvec arrays of
// exactly n and m elements whatever the caller's sizes.
void lmder(const Fcn_Jacobian& fcn, int m, int n, vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec,
           vx::rt::Mat<float>& fjac, float ftol, float xtol, float gtol, int maxfev, vx::rt::Vec<float>& diag,
           int mode, float factor, int nprint, int& info, int& nfev, int& njev, vx::rt::Vec<int>& ipvt,
           vx::rt::Vec<float>& qtf);
void lmdif(const Fcn& fcn, int m, int n, vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec, float ftol, float xtol,
           float gtol, int maxfev, float epsfcn, vx::rt::Vec<float>& diag, int mode, float factor, int nprint,
           int& info, int& nfev, vx::rt::Mat<float>& fjac, vx::rt::Vec<int>& ipvt, vx::rt::Vec<float>& qtf);

// One tolerance for ftol and xtol, gtol 0, at most 100(n+1) (lmder1) or 200(n+1) (lmdif1) evaluations;
// info 8 is returned as 4.
void lmder1(const Fcn_Jacobian& fcn, int m, int n, vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec,
            vx::rt::Mat<float>& fjac, float tol, int& info, vx::rt::Vec<int>& ipvt, int nprint);
void lmdif1(const Fcn& fcn, int m, int n, vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec, float tol, int& info,
            vx::rt::Vec<int>& ipvt, int nprint);

// Kernels. r, a and fjac are used in their leading blocks (n x n, m x n).
void lmpar(int n, vx::rt::Mat<float>& r, const vx::rt::Vec<int>& ipvt, const vx::rt::Vec<float>& diag,
           const vx::rt::Vec<float>& qtb, float delta, float& par, vx::rt::Vec<float>& x, vx::rt::Vec<float>& sdiag,
           vx::rt::Vec<float>& wa1, vx::rt::Vec<float>& wa2);
void qrfac(int m, int n, vx::rt::Mat<float>& a, bool pivot, vx::rt::Vec<int>& ipvt, vx::rt::Vec<float>& rdiag,
           vx::rt::Vec<float>& acnorm, vx::rt::Vec<float>& wa);
void qrsolv(int n, vx::rt::Mat<float>& r, const vx::rt::Vec<int>& ipvt, const vx::rt::Vec<float>& diag,
            const vx::rt::Vec<float>& qtb, vx::rt::Vec<float>& x, vx::rt::Vec<float>& sdiag, vx::rt::Vec<float>& wa);
// Forward-difference Jacobian; x comes back as it went in, also when the function ends the run.
void fdjac2(const Fcn& fcn, int m, int n, vx::rt::Vec<float>& x, const vx::rt::Vec<float>& fvec,
            vx::rt::Mat<float>& fjac, int& iflag, float epsfcn, vx::rt::Vec<float>& wa);

}  // namespace ORVL_Minpack
