// General square and rectangular matrices: LU, inversion, determinants, symmetric/Hermitian eigenproblems, SVD, rank.
#pragma once

#include <complex>

#include "math/orvl_math_general_state.hpp"
#include "rt/array.hpp"

namespace orvl_math_general {

// ---- LU decomposition, inversion, determinants ----

// Replaces a (n = rows of a) by its LU factors; d = parity of the row exchanges.
void lu_decomp(vx::rt::Mat<float>& a, float& d, bool& singular);
void lu_decomp(vx::rt::Mat<float>& a, float& d, bool& singular, vx::rt::Vec<int>& indx);
// Solves A x = b from the factors and exchange record of lu_decomp; x replaces b.
void lu_backsub(const vx::rt::Mat<float>& a, const vx::rt::Vec<int>& indx, vx::rt::Vec<float>& b);
// b = inverse of a (a and b may be the same array); when singular, b holds the factors.
void invert_matrix(const vx::rt::Mat<float>& a, vx::rt::Mat<float>& b, bool& singular);
void invert_matrix(const vx::rt::Mat<float>& a, vx::rt::Mat<float>& b, bool& singular, vx::rt::Vec<int>& perm);
// In-place Gauss-Jordan inversion of a(1:n,1:n) with complete pivoting; no singularity test.
void matinv(vx::rt::Mat<float>& a, int n);
void determinant_r(const vx::rt::Mat<float>& a, int n, float& determ);
// Determinant of the real embedding of the complex matrix, i.e. |det a|^2.
void determinant_c(const vx::rt::Mat<std::complex<float>>& a, int n, float& determ);
inline void determinant(const vx::rt::Mat<float>& a, int n, float& determ) { determinant_r(a, n, determ); }
inline void determinant(const vx::rt::Mat<std::complex<float>>& a, int n, float& determ) {
  determinant_c(a, n, determ);
}

// ---- Symmetric and Hermitian eigenproblems ----

void Diagonalize_SYMM(const vx::rt::Mat<float>& a, int n, vx::rt::Vec<float>& e_val);
void Diagonalize_SYMM(const vx::rt::Mat<float>& a, int n, vx::rt::Vec<float>& e_val, vx::rt::Mat<float>& e_vect);
void Diagonalize_HERM(const vx::rt::Mat<std::complex<float>>& a, int n, vx::rt::Vec<float>& e_val);
void Diagonalize_HERM(const vx::rt::Mat<std::complex<float>>& a, int n, vx::rt::Vec<float>& e_val,
                      vx::rt::Mat<std::complex<float>>& e_vect);
void tred1(vx::rt::Mat<float>& a, int n, vx::rt::Vec<float>& d, vx::rt::Vec<float>& e);
void tred2(vx::rt::Mat<float>& a, int n, vx::rt::Vec<float>& d, vx::rt::Vec<float>& e);
void TQLI1(vx::rt::Vec<float>& d, vx::rt::Vec<float>& e, int n);
void TQLI2(vx::rt::Vec<float>& d, vx::rt::Vec<float>& e, int n, vx::rt::Mat<float>& z);
void eigsrt(vx::rt::Vec<float>& d, vx::rt::Mat<float>& v, int n, int io);

// ---- Singular value decomposition, rank, linear dependence ----

// A = U diag(w) V^T; U replaces a, v receives V itself. Singular values are not sorted.
void SVDcmp_dp(vx::rt::Mat<double>& a, vx::rt::Vec<double>& w, vx::rt::Mat<double>& v);
void SVDcmp_sp(vx::rt::Mat<float>& a, vx::rt::Vec<float>& w, vx::rt::Mat<float>& v);
inline void SVDcmp(vx::rt::Mat<double>& a, vx::rt::Vec<double>& w, vx::rt::Mat<double>& v) { SVDcmp_dp(a, w, v); }
inline void SVDcmp(vx::rt::Mat<float>& a, vx::rt::Vec<float>& w, vx::rt::Mat<float>& v) { SVDcmp_sp(a, w, v); }

double pythag_dp(double a, double b);
float pythag_sp(float a, float b);
inline double pythag(double a, double b) { return pythag_dp(a, b); }
inline float pythag(float a, float b) { return pythag_sp(a, b); }

vx::rt::Mat<double> outerprod_dp(const vx::rt::Vec<double>& a, const vx::rt::Vec<double>& b);
vx::rt::Mat<float> outerprod_sp(const vx::rt::Vec<float>& a, const vx::rt::Vec<float>& b);
inline vx::rt::Mat<double> outerprod(const vx::rt::Vec<double>& a, const vx::rt::Vec<double>& b) {
  return outerprod_dp(a, b);
}
inline vx::rt::Mat<float> outerprod(const vx::rt::Vec<float>& a, const vx::rt::Vec<float>& b) {
  return outerprod_sp(a, b);
}

// r = number of singular values of a above tol (call qualified: std::rank exists).
void rank_dp(const vx::rt::Mat<double>& a, double tol, int& r);
void rank_sp(const vx::rt::Mat<float>& a, float tol, int& r);
inline void rank(const vx::rt::Mat<double>& a, double tol, int& r) { rank_dp(a, tol, r); }
inline void rank(const vx::rt::Mat<float>& a, float tol, int& r) { rank_sp(a, tol, r); }

// info = true when a(1:na) depends linearly on the rows (na = lj) or columns (na = li) of b(1:li,1:lj).
void Linear_DependentI(const vx::rt::Vec<int>& a, int na, const vx::rt::Mat<int>& b, int li, int lj, bool& info);
void Linear_DependentR(const vx::rt::Vec<float>& a, int na, const vx::rt::Mat<float>& b, int li, int lj, bool& info);
void Linear_DependentC(const vx::rt::Vec<std::complex<float>>& a, int na, const vx::rt::Mat<std::complex<float>>& b,
                       int li, int lj, bool& info);
inline void Linear_Dependent(const vx::rt::Vec<int>& a, int na, const vx::rt::Mat<int>& b, int li, int lj,
                             bool& info) {
  Linear_DependentI(a, na, b, li, lj, info);
}
inline void Linear_Dependent(const vx::rt::Vec<float>& a, int na, const vx::rt::Mat<float>& b, int li, int lj,
                             bool& info) {
  Linear_DependentR(a, na, b, li, lj, info);
}
inline void Linear_Dependent(const vx::rt::Vec<std::complex<float>>& a, int na,
                             const vx::rt::Mat<std::complex<float>>& b, int li, int lj, bool& info) {
  Linear_DependentC(a, na, b, li, lj, info);
}

}  // namespace orvl_math_general
