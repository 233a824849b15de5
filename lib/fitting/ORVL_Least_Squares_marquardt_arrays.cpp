// The Marquardt iteration on observations given as arrays, with a model that takes the packed free values.
#include <algorithm>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Least_Squares_marquardt_internal.hpp"
#include "rt/io.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Vec;

// Fits a model that takes its free values packed together to observations given as arrays. The fit
// driver hands Run_Marquardt_Cycles a set of hooks; each step hook packs the state's free values,
// runs one Marquardt step on them and unpacks the result into the proposal arrays and sigmas. The
// step wraps the model in a Step_Model and leaves the lambda search to Common_Step. The two halves
// share packed_value and packed_sigma, so packing has to come before a step and unpacking after
// it.
void Marquardt_Step_Arrays(const Point_Model_Packed& model, const Vec<float>& x, const Vec<float>& y, Vec<float>& w,
                           int n_obs, const LSQ_Conditions& cond, Free_Vector& a, Free_Vector& sa, float& lambda,
                           Vec<float>& yc, float& chi2, int& IFAIL, int& ntrials) {
  ntrials = 0;
  const int m = detail::Usable_Observations(n_obs, x, y, w, yc);
  const int n = cond.n_free;
  // With no state here, n stands for both parameter counts, and one cycle with no line array
  // satisfies the other two checks. A refusal returns the same IFAIL as a singular matrix, with a
  // and sa untouched.
  if (!detail::Marquardt_Input_Fits(n, n, m, 1, nullptr) || !Prepare_Fit_Storage(n)) {
    IFAIL = 2;
    return;
  }
  // Every trial starts again from the values the step was given.
  const Free_Vector a0 = a;
  Free_Vector trial = a0, der{};
  detail::Step_Model sm;
  sm.derivative_point = [&](int i, float& yc_i, std::vector<float>& d) {
    model(i, x(i), yc_i, a0, &der);
    // Both sides count from 1, so d[0] is not used.
    for (int k = 1; k <= n; ++k) d[static_cast<size_t>(k)] = der(k);
  };
  sm.start_values = [&](std::vector<float>& v) {
    for (int k = 1; k <= n; ++k) v[static_cast<size_t>(k)] = a0(k);
  };
  sm.evaluate = [&](const std::vector<float>& v) {
    for (int k = 1; k <= n; ++k) trial(k) = v[static_cast<size_t>(k)];
    for (int i = 1; i <= m; ++i) model(i, x(i), yc(i), trial, nullptr);
  };
  sm.reset = [] {};

  std::vector<float> v, sd;
  const detail::Step_End end =
      detail::Common_Step(sm, n, m, y, w, yc, cond.weight_scheme, lambda, chi2, ntrials, v, sd);
  // A final pass counts as success for the caller, so 3 becomes 0; the other endings keep their
  // enum numbers.
  IFAIL = end == detail::Step_End::Final_Pass ? 0 : static_cast<int>(end);
  if (end == detail::Step_End::Singular) return;
  for (int k = 1; k <= n; ++k) sa(k) = sd[static_cast<size_t>(k)];
  // Only an accepted trial moves a. After a rejected step or a final pass the caller keeps its
  // values and receives just the deviations.
  if (end == detail::Step_End::Accepted)
    for (int k = 1; k <= n; ++k) a(k) = v[static_cast<size_t>(k)];
}

namespace detail {

namespace {

void Pack_Values(const LSQ_State_Vector& state) {
  int k = 0;
  // With refine codes 1, 0, 1 and values 2, 5, 7 the packed values are 2, 7; Unpack_Values has to
  // walk the codes in the same order.
  for (int j = 1; j <= state.n_params; ++j)
    if (state.refine_code(j) != 0) packed_value(++k) = state.value(j);
}

// The step's free values and deviations back into the proposal arrays and the state's sigmas; after
// the final pass also into the values.
void Unpack_Values(LSQ_State_Vector& state, bool final_pass) {
  int k = 0;
  for (int j = 1; j <= state.n_params; ++j) {
    if (state.refine_code(j) == 0) {
      state.sigma(j) = 0.0f;
      new_param_value(j) = state.value(j);
      param_shift(j) = 0.0f;
      continue;
    }
    ++k;
    new_param_value(j) = packed_value(k);
    state.sigma(j) = packed_sigma(k);
    // The shift needs the old value, so it is taken before a final pass overwrites that value on
    // the next line.
    param_shift(j) = packed_value(k) - state.value(j);
    if (final_pass) state.value(j) = packed_value(k);
  }
}

}  // namespace

void Marquardt_Fit_Arrays(const Point_Model_Packed& model, const Vec<float>& x, const Vec<float>& y, Vec<float>& w,
                          Vec<float>& yc, int n_obs, LSQ_Conditions& cond, LSQ_State_Vector& state, int unit,
                          float& chi2, const Marquardt_Lines* lines) {
  init_err_lsq();
  cond.converged = false;
  // If the input check refuses the fit, the caller sees this huge chi-square together with
  // converged false.
  chi2 = 1.0e35f;
  const int m = Usable_Observations(n_obs, x, y, w, yc);
  const int n = Count_Free(state);
  if (!Marquardt_Input_Fits(state.n_params, n, m, cond.max_cycles, lines)) return;

  Marquardt_Cycle_Hooks hooks;
  hooks.step = [&](float& lambda, float& chi2_step, int& ntrials) {
    int ifail = 0;
    Pack_Values(state);
    Marquardt_Step_Arrays(model, x, y, w, m, cond, packed_value, packed_sigma, lambda, yc, chi2_step, ifail, ntrials);
    // The converging step is unpacked too, so that its result is the one kept, as in the record form.
    if (ifail == 0) Unpack_Values(state, false);
    return ifail;
  };
  // The step left the free values and sigmas packed already.
  hooks.pack_for_guard = [] {};
  hooks.not_reached = [&](Progress_Lines& progress, int, float, int, float&) {
    progress.add(" => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    vx::rt::write(unit, "(a)", "");
    vx::rt::write(unit, "(a)", " => Marquardt convergence not reached (F-lambda increased too much).");
  };
  hooks.final_pass = [&](float& lambda, float& chi2_step, int& ntrials) {
    int ifail = 0;
    Pack_Values(state);
    Marquardt_Step_Arrays(model, x, y, w, m, cond, packed_value, packed_sigma, lambda, yc, chi2_step, ifail, ntrials);
    // A singular step returns before filling the deviations, so unpacking then would put stale
    // sigmas into the state.
    if (ifail != 2) {
      Unpack_Values(state, true);
      Load_Free_Names(state, n);
    }
  };
  float lambda = 0.0f;
  Run_Marquardt_Cycles(hooks, cond, state, unit, m, n, x(1), x(m), lines, lambda, chi2);
  Write_LM_Fit_Report(chi2, lambda, m, x, y, yc, w, unit, cond, state);
}

}  // namespace detail

}  // namespace ORVL_Least_Squares
