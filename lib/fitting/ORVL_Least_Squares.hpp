// Least-squares fitting: Levenberg-Marquardt drivers on the single-precision MINPACK, the Marquardt iteration and their reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// ---------------------------------------------------------------------------------------------
// Reports of a fit

// ---------------------------------------------------------------------------------------------
// Marquardt fitting, cycle reports, chi-square and divergence guard

}  // namespace ORVL_Least_Squares
