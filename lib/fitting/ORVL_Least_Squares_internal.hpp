// Steps shared by the Levenberg-Marquardt drivers of the least-squares module.
#pragma once

#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Minpack.hpp"
#include "rt/array.hpp"

namespace ORVL_Least_Squares::detail {

// chi2 from the residual norm f: f^2 / max(1, m - n), or f itself from 1.0e15 on.
float Chi2_From_Norm(float f, int m, int n);

// Checks the fit's input; on a refusal writes the message, sets the error state and returns false.
bool Input_Accepted(int m, const LSQ_Conditions& c, vx::rt::TextRef infout);
// The start of a fit: error state, convergence flag and verdict cleared, chi2 at its "no fit" value, then the
// input checked as Input_Accepted does.
bool Start_Fit(int m, LSQ_Conditions& c, float& chi2, vx::rt::TextRef infout);
// Checks that the refinement codes of vs match n free parameters (same refusal otherwise).
bool Codes_Accepted(const LSQ_Conditions& c, const LSQ_State_Vector& vs, vx::rt::TextRef infout);

// Free parameters from the state vector into x(1..n) and their names into free_param_name; value0
// keeps every start value for the tied parameters.
void Gather(const LSQ_State_Vector& vs, int n, vx::rt::Vec<float>& x, vx::rt::Vec<float>& value0);
// Solution x and deviations sd back into the state vector (x0: the start values of x).
void Scatter(LSQ_State_Vector& vs, const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& x0,
             const vx::rt::Vec<float>& value0, const vx::rt::Vec<float>& sd);

// What the user function did during a minimisation: whether the factorisation left in fjac is one.
// It is when the run ended by a convergence test or limit, or when a request 1 of a step (after the
// first factorisation) ended it; a stop during an evaluation of the Jacobian or its progress print
// leaves fjac without one.
struct Call_Record {
  int request1_calls = 0;
  int stopped_at = 1;  // request given to the call that set the flag negative
  void note(int given, int returned) {
    if (given == 1) ++request1_calls;
    if (returned < 0) stopped_at = given;
  }
  bool factored(int info) const { return info > 0 || (info < 0 && stopped_at == 1 && request1_calls >= 2); }
};

// The user's functions as the minimisers call them, each call noted in calls (which must outlive them).
ORVL_Minpack::Fcn_Jacobian Tracked(const LSQ_Model_Jacobian& model, Call_Record& calls);
ORVL_Minpack::Fcn Tracked(const LSQ_Model& model, Call_Record& calls);

// curvature_matrix(1:n, 1:n) = P R^T R P^T from the factored fjac and its pivots.
void Curvature_From_R(const vx::rt::Mat<float>& fjac, const vx::rt::Vec<int>& ipvt, int n);
// correlation_matrix(1:n, 1:n) = curvature scaled to unit diagonal, diagonal set to lift; d receives
// the diagonal used (1 where it was not positive).
void Scaled_Curvature(int n, float lift, vx::rt::Vec<float>& d);
// b = inverse of a; false when a is singular or either is not finite (b then holds the factors).
bool Invert(const vx::rt::Mat<float>& a, vx::rt::Mat<float>& b);
// Inverts correlation_matrix(1:n, 1:n) in place; when singular the block holds the factors.
bool Invert_Correlation_Block(int n);
// Leading n x n block of a module matrix, and back.
vx::rt::Mat<float> Block(const vx::rt::Mat<float>& a, int n);
void Put_Block(vx::rt::Mat<float>& a, const vx::rt::Mat<float>& b, int n);

// Verdict line by termination code. head is "Initial Chi2:" or "Tikhonov regularization:" with its
// value already formatted; short_blanks gives codes 3, 4 and 8 four leading blanks instead of five;
// seems adds "seems to be" to the code-7 line.
std::string Verdict(int info, const std::string& head, float tol, int maxfev, bool short_blanks, bool seems);

// Ends a fit whose run left no factorisation: no deviations, the error state says why.
void No_Factorisation(int n);

void Copy_Residuals(const vx::rt::Vec<float>& fvec, int m, vx::rt::Vec<float>* residuals);

}  // namespace ORVL_Least_Squares::detail
