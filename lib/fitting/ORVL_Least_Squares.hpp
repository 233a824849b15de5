// Least-squares fitting: Levenberg-Marquardt drivers on the single-precision MINPACK, the Marquardt iteration and their reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Least_Squares {

// ---------------------------------------------------------------------------------------------
// Records and module variables

// Largest number of model parameters, and of free parameters, of one fit.
inline constexpr int Max_Free_Par = 3000;

// Conditions and counters of one fit (the caller keeps it; the drivers read and update it).
struct LSQ_Conditions {
  bool box_constraint = false;     // Marquardt: a free parameter whose change exceeds max_change_percent goes back
  bool converged = false;          // set false on entry of every driver, true when the fit converged
  int corr_threshold = 0;          // percent: correlations above it are listed
  int n_function_calls = 0;        // counted by the caller's model routine
  int n_jacobian_calls = 0;        // counted by the caller's model routine
  int max_cycles = 0;              // Marquardt cycles; Levenberg-Marquardt: the largest number of model calls
  int n_free = 0;                  // number of free parameters
  int weight_scheme = 0;           // 1: weights taken as 1 / calculated value (Marquardt)
  int print_every = 0;             // a progress request every print_every iterations; 0 or less: never
  float tolerance = 0.0f;          // relative tolerance on the sum of squares and on the parameters
  float max_change_percent = 0.0f; // limit of the box constraint
};

// The model parameters of a fit. refine_code(j) = 0 keeps parameter j fixed. With code_is_index false
// every non-zero code frees its parameter (free parameters numbered in the order of j); with it true,
// code k ties parameter j to free parameter k, moving by multiplier(j) times the free parameter's shift.
struct LSQ_State_Vector {
  int n_params = 0;
  bool code_is_index = false;
  vx::rt::FVec<float, Max_Free_Par> multiplier{};
  vx::rt::FVec<float, Max_Free_Par> value{};
  vx::rt::FVec<float, Max_Free_Par> sigma{};
  vx::rt::FVec<float, Max_Free_Par> derivative{};
  vx::rt::FVec<std::int16_t, Max_Free_Par> refine_code{};
  vx::rt::FVec<vx::rt::Text<40>, Max_Free_Par> param_name{};
};

// Observations of the Marquardt iteration.
struct LSQ_Data {
  int n_obs = 0;
  vx::rt::Vec<float> x;
  vx::rt::Vec<float> y_obs;
  vx::rt::Vec<float> weight;
  vx::rt::Vec<float> y_calc;
};

// Error state of the module: cleared at the start of every driver and of the Marquardt fit, set when
// a fit fails or its final curvature matrix is singular.
inline bool lsq_error = false;
inline vx::rt::Text<150> lsq_error_message;

// What the reports print after a fit: only the leading n x n block (n_free entries) belongs to the
// last fit. The arrays are allocated on first use to the largest number of free parameters fitted so
// far (Prepare_Fit_Storage), so a program that never fits holds none of them.
inline vx::rt::Mat<float> curvature_matrix;
inline vx::rt::Mat<float> correlation_matrix;
inline vx::rt::Vec<vx::rt::Text<40>> free_param_name;

// Grows the three arrays above to hold n free parameters, keeping what they hold; false (and nothing
// changed) when n is outside 1..Max_Free_Par.
bool Prepare_Fit_Storage(int n);

inline void init_err_lsq() {
  lsq_error = false;
  lsq_error_message = "";
}

// The caller's model, with the Jacobian: request 1 asks for fvec(1..m) at x(1..n), request 2 for
// fjac(1..m, 1..n), request 0 for a progress print only; a negative request set by the model ends the
// minimisation. The arrays hold exactly m and n elements.
using LSQ_Model_Jacobian =
    std::function<void(int m, int n, const vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec,
                       vx::rt::Mat<float>& fjac, int& request)>;
// The caller's model without Jacobian: requests 1 and 2 both ask for fvec at x (2 at a displaced x of
// the forward differences), 0 for a progress print.
using LSQ_Model = std::function<void(int m, int n, const vx::rt::Vec<float>& x, vx::rt::Vec<float>& fvec,
                                     int& request)>;

// ---------------------------------------------------------------------------------------------
// Levenberg-Marquardt drivers

// Every driver clears the error state, sets c.converged false, chi2 1.0e35 and the message blank,
// and refuses (message, lsq_error, nothing else changed) a fit whose n_free lies outside 1..3000 or
// above m, whose tolerance is negative or whose max_cycles is 0 or less. The message text takes the
// verdict line (at least 167, 178 and 166 characters for the three drivers; the callers pass 256).

// Fits the free parameters of vs with the analytic Jacobian (lmder). Values and sigmas of vs are
// written back; sigma from the 1e-5-lifted, unit-diagonal J^T J, not scaled by chi2. Leaves J^T J in
// curvature_matrix, the inverse of the scaled matrix in correlation_matrix and the free parameters'
// names in free_param_name. calder is kept for the callers and not used.
void LM_Der(const LSQ_Model_Jacobian& model, int m, LSQ_Conditions& c, LSQ_State_Vector& vs, float& chi2,
            bool calder, vx::rt::TextRef infout, vx::rt::Vec<float>* residuals = nullptr);

// The same on a plain vector x(1..n_free); sx(1..n_free) receives the sigmas scaled by max(chi2, 1)
// (the rest of sx is cleared), correlation_matrix the correlation coefficients. A singular curvature
// matrix is regularised by lifting its singular values, at most four times. max_cycles below 5 n is
// raised to 100 (n + 1).
void LM_Der_Tikhonov(const LSQ_Model_Jacobian& model, int m, LSQ_Conditions& c, vx::rt::Vec<float>& x,
                     vx::rt::Vec<float>& sx, float& chi2, bool calder, vx::rt::TextRef infout,
                     vx::rt::Vec<float>* residuals = nullptr);

// As LM_Der with forward differences (lmdif) and a 1e-4 lift; max_cycles below 5 n is raised to
// 200 (n + 1). A singular matrix gives approximate sigmas. With a listing unit, the factored Jacobian,
// the diagonals and the variances are listed on it.
void LM_Num_Der(const LSQ_Model& model, int m, LSQ_Conditions& c, LSQ_State_Vector& vs, float& chi2,
                vx::rt::TextRef infout, vx::rt::Vec<float>* residuals = nullptr,
                std::optional<int> listing_unit = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Reports of a fit

// The final report on the open text unit lun: agreement factors of the n observations, F-lambda, the
// correlations above c.corr_threshold, the refined parameters of vs and chi2. Turns the block of
// correlation_matrix (the inverse a minimiser left) into percentages. With write_curve_file, the
// observations and the fit also go to "LM_fit.xy" (sigma 0 for a weight of 0).
void Write_LM_Fit_Report(float chi2, float flambda, int n, const vx::rt::Vec<float>& x,
                         const vx::rt::Vec<float>& y_obs, const vx::rt::Vec<float>& y_calc,
                         const vx::rt::Vec<float>& w, int lun, const LSQ_Conditions& c, const LSQ_State_Vector& vs,
                         bool write_curve_file = false);
// The same without the agreement factors and the curve file.
void Write_LSQ_Model_Report(float chi2, int lun, const LSQ_Conditions& c, const LSQ_State_Vector& vs);
// The report of a fit on plain vectors (LM_Der_Tikhonov): correlation_matrix holds coefficients as
// fractions; names are padded to the longest one.
void Write_LSQ_Free_Report(float chi2, int lun, const LSQ_Conditions& c, const vx::rt::Vec<float>& v,
                           const vx::rt::Vec<float>& sd, const std::vector<std::string>& names);
template <typename Names>
void Write_LSQ_Free_Report(float chi2, int lun, const LSQ_Conditions& c, const vx::rt::Vec<float>& v,
                           const vx::rt::Vec<float>& sd, const Names& names) {
  std::vector<std::string> list;
  for (int i = names.lbound(); i <= names.ubound(); ++i) list.emplace_back(std::string_view(names(i)));
  Write_LSQ_Free_Report(chi2, lun, c, v, sd, list);
}

// ---------------------------------------------------------------------------------------------
// Marquardt fitting, cycle reports, chi-square and divergence guard

// Free-parameter vectors of the Marquardt iteration, in free-parameter order.
using Free_Vector = vx::rt::FVec<float, Max_Free_Par>;

// What the last Marquardt step proposed, per model parameter: the new value and its change from value.
inline vx::rt::FVec<float, Max_Free_Par> new_param_value{};
inline vx::rt::FVec<float, Max_Free_Par> param_shift{};
// The free values and standard deviations the drivers hand to the divergence guard.
inline Free_Vector packed_value{};
inline Free_Vector packed_sigma{};
// The record-form step's working copy of the caller's state vector (the model sees this one).
inline LSQ_State_Vector trial_state;

// The caller's model at point i of the record form: yc_i at x_i for the values of state; when
// want_derivatives is given and true, also state.derivative(j) = d yc_i / d value(j), at least for the
// free parameters.
using Point_Model_State =
    std::function<void(int i, float x_i, float& yc_i, LSQ_State_Vector& state, std::optional<bool> want_derivatives)>;
// The caller's model at point i of the array form: a holds the free values in free-parameter order;
// when der is given, der(k) = d yc_i / d a(k) for k = 1..n_free.
using Point_Model_Packed = std::function<void(int i, float x_i, float& yc_i, const Free_Vector& a, Free_Vector* der)>;

// Sum of weight(i) (observed(i) - calculated(i))^2 over i = 1..n, per degree of freedom; 0 when n <= 0.
float Weighted_Chi2(int n_dof, int n, const vx::rt::Vec<float>& observed, const vx::rt::Vec<float>& weight,
                    const vx::rt::Vec<float>& calculated);

// Puts every free parameter whose value x(k) moved from its value in state by more than
// max_change_percent back to that value, zeroes its sigma, marks its name with "-*" and keeps the
// proposal arrays in step; restored tells whether any was put back.
void Restore_Diverging_Parameters(Free_Vector& x, Free_Vector& sx, bool& restored, const LSQ_Conditions& cond,
                                  const LSQ_State_Vector& state);

// Table of the free parameters after a cycle: old value, change, new value, sigma, change/sigma.
void Write_Marquardt_Cycle(int cycle, int unit, float chi2, const LSQ_State_Vector& state);

// One Marquardt step of the record form. IFAIL: 0 accepted, 1 no acceptable step, 2 singular matrix
// (or, from a caller of the step alone, a problem size outside the module's limits). state.value is
// only read; the proposal goes to new_param_value and param_shift.
void Marquardt_Step(const Point_Model_State& model, LSQ_Data& data, const LSQ_Conditions& cond,
                    LSQ_State_Vector& state, float& lambda, float& chi2, int& IFAIL, int& ntrials);

// One Marquardt step of the array form, on the n_free free values a (replaced by the shifted values when
// the step is accepted) with their standard deviations sa.
void Marquardt_Step_Arrays(const Point_Model_Packed& model, const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y,
                           vx::rt::Vec<float>& w, int n_obs, const LSQ_Conditions& cond, Free_Vector& a,
                           Free_Vector& sa, float& lambda, vx::rt::Vec<float>& yc, float& chi2, int& IFAIL,
                           int& ntrials);

namespace detail {
// The caller's array of progress lines: its number of elements and how one element is set.
struct Marquardt_Lines {
  int count = 0;
  std::function<void(int k, std::string_view line)> put;
};
void Marquardt_Fit(const Point_Model_State& model, LSQ_Data& data, LSQ_Conditions& cond, LSQ_State_Vector& state,
                   int unit, float& chi2, const Marquardt_Lines* lines);
void Marquardt_Fit_Arrays(const Point_Model_Packed& model, const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y,
                          vx::rt::Vec<float>& w, vx::rt::Vec<float>& yc, int n_obs, LSQ_Conditions& cond,
                          LSQ_State_Vector& state, int unit, float& chi2, const Marquardt_Lines* lines);
template <int N>
Marquardt_Lines Lines_Of(vx::rt::Vec<vx::rt::Text<N>>& lines) {
  return {lines.size(), [&lines](int k, std::string_view line) { lines(k) = line; }};
}
}  // namespace detail

// Fits the free parameters of state to data by Marquardt cycles, listing them on unit, and ends with
// the final report; chi2 is the final chi-square. Without lines the progress lines go to the screen;
// with lines they are stored there, which must hold max_cycles + 1 elements. A fit whose sizes are out
// of the module's limits sets lsq_error, returns chi2 1.0e35 and changes nothing else.
inline void Marquardt_Least_Squares(const Point_Model_State& model, LSQ_Data& data, LSQ_Conditions& cond,
                                    LSQ_State_Vector& state, int unit, float& chi2) {
  detail::Marquardt_Fit(model, data, cond, state, unit, chi2, nullptr);
}
template <int N>
void Marquardt_Least_Squares(const Point_Model_State& model, LSQ_Data& data, LSQ_Conditions& cond,
                             LSQ_State_Vector& state, int unit, float& chi2, vx::rt::Vec<vx::rt::Text<N>>& lines) {
  const detail::Marquardt_Lines l = detail::Lines_Of(lines);
  detail::Marquardt_Fit(model, data, cond, state, unit, chi2, &l);
}

// The same fit with the observations in four arrays and a model that takes the packed free values.
inline void Marquardt_Least_Squares_Arrays(const Point_Model_Packed& model, const vx::rt::Vec<float>& x,
                                           const vx::rt::Vec<float>& y, vx::rt::Vec<float>& w,
                                           vx::rt::Vec<float>& yc, int n_obs, LSQ_Conditions& cond,
                                           LSQ_State_Vector& state, int unit, float& chi2) {
  detail::Marquardt_Fit_Arrays(model, x, y, w, yc, n_obs, cond, state, unit, chi2, nullptr);
}
template <int N>
void Marquardt_Least_Squares_Arrays(const Point_Model_Packed& model, const vx::rt::Vec<float>& x,
                                    const vx::rt::Vec<float>& y, vx::rt::Vec<float>& w, vx::rt::Vec<float>& yc,
                                    int n_obs, LSQ_Conditions& cond, LSQ_State_Vector& state, int unit, float& chi2,
                                    vx::rt::Vec<vx::rt::Text<N>>& lines) {
  const detail::Marquardt_Lines l = detail::Lines_Of(lines);
  detail::Marquardt_Fit_Arrays(model, x, y, w, yc, n_obs, cond, state, unit, chi2, &l);
}

}  // namespace ORVL_Least_Squares
