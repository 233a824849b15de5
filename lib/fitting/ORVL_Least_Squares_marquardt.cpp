// The Marquardt iteration: the step and the cycles both forms share, the record form's step and driver, and the
// blocks of listing the two drivers share.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"
#include "fitting/ORVL_Least_Squares_marquardt_internal.hpp"
#include "math/orvl_math_general_linalg.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Mat;
using vx::rt::Vec;

namespace detail {

// Fits parameters by repeated damped least-squares steps until chi-square settles, a step fails or
// the cycles run out. Marquardt_Fit checks the input and wraps its model calls in hooks for
// Run_Marquardt_Cycles, which calls Marquardt_Step and through it Common_Step. A step leaves its
// proposal in new_param_value and param_shift; the cycle loop may put diverging ones back, prints
// them, and only then copies them into the state. After convergence one more step with lambda 0
// gives undamped deviations for the report. The curvature and correlation matrices and the free
// names are shared module storage.
bool Marquardt_Input_Fits(int n_params, int n_free, int n_obs, int max_cycles, const Marquardt_Lines* lines) {
  // The lines must outnumber the cycles: with 10 cycles, a failure in the last one stores 9
  // progress lines and 2 closing ones, 11 in all.
  const bool lines_fit = lines == nullptr || lines->count > max_cycles;
  // More observations than free parameters are required, since chi-square is divided by n_obs -
  // n_free.
  if (n_params >= 0 && n_params <= Max_Free_Par && n_free >= 1 && n_free <= n_params && n_obs > n_free &&
      max_cycles >= 1 && lines_fit)
    return true;
  lsq_error = true;
  std::string m =
      vx::rt::sformat("(a,i6,a,i6,a,i7,a,i6)", "Improper input parameters in Marquardt fitting: parameters:", n_params,
                      ", free:", n_free, ", observations:", n_obs, ", cycles:", max_cycles);
  if (lines != nullptr) m.append(vx::rt::sformat("(a,i6)", ", lines:", lines->count));
  lsq_error_message = m;
  return false;
}

int Count_Free(const LSQ_State_Vector& state) {
  // Callers count before the input check, so n_params is clamped here to keep the loop inside the
  // arrays.
  const int np = std::clamp(state.n_params, 0, Max_Free_Par);
  int k = 0;
  for (int j = 1; j <= np; ++j)
    if (state.refine_code(j) != 0) ++k;
  return k;
}

// Stores names by free index, the order in which the singular-matrix message and the listings look
// them up, so it must run before the first step.
void Load_Free_Names(const LSQ_State_Vector& state, int n_free) {
  if (!Prepare_Fit_Storage(n_free)) return;
  const int np = std::clamp(state.n_params, 0, Max_Free_Par);
  int k = 0;
  for (int j = 1; j <= np && k < n_free; ++j)
    if (state.refine_code(j) != 0) free_param_name(++k) = state.param_name(j);
}

// The shortest input array limits the count: 100 observations with 80 weights give 80. The
// calculated values are output, so yc is enlarged when short and does not limit it.
int Usable_Observations(int n_obs, const Vec<float>& x, const Vec<float>& y, const Vec<float>& w, Vec<float>& yc) {
  const int n = std::max(0, std::min({n_obs, x.size(), y.size(), w.size()}));
  if (yc.size() < n) yc.allocate(n);
  return n;
}

void Write_Marquardt_Heading(int unit, int max_cycles, int n_obs, int n_free, float x_first, float x_last) {
  static constexpr std::string_view dashes = " -------------------------------------------------";
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", dashes);
  vx::rt::write(unit, "(a,i3,a)", " => Marquardt Least Squares Fitting for ", max_cycles, " cycles");
  vx::rt::write(unit, "(a)", dashes);
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a,i6)", " => Number of observations   : ", n_obs);
  vx::rt::write(unit, "(a,i6)", " => Number of free parameters: ", n_free);
  vx::rt::write(unit, "(a,f12.4,a,f12.4,a)", " => Range of variable X      : (", x_first, ",", x_last, ")");
}

void Write_Restored_Note(int unit, float max_change_percent) {
  // Any limit beyond the two columns prints as asterisks; the clamp only keeps the rounding defined.
  const float limit = std::isfinite(max_change_percent) ? std::clamp(max_change_percent, -1.0e6f, 1.0e6f) : 0.0f;
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", " => Some parameters have been restored to their initial value ");
  vx::rt::write(unit, "(a,i2,a)", "    because of local divergence (change > ", vx::rt::nint(limit), "%)");
  vx::rt::write(unit, "(a)", "    Look at the above list for parameters having a '*'");
  vx::rt::write(unit, "(a)", "");
}

void Write_Advice_And_Diagonal(int unit, int n_free) {
  vx::rt::write(unit, "(a)", "    If Chi2 is reasonably low, you may have reached the minimum");
  vx::rt::write(unit, "(a)", "    within the precision of the machine.");
  vx::rt::write(unit, "(a)", "    Otherwise, look at the output file to search for the reason");
  vx::rt::write(unit, "(a)", "    of anomalous behaviour and try to start from new parameters");
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", " =>  Diagonal elements of LSQ-matrix before inversion");
  vx::rt::write(unit, "(a)", "");
  if (!Prepare_Fit_Storage(n_free)) return;
  // Common_Step inverts a copy, so curvature_matrix still holds the normal matrix of the last step
  // here.
  for (int k = 1; k <= n_free; ++k) {
    const std::string label = std::string("    ").append(free_param_name(k).trimmed()).append("  (");
    vx::rt::write(unit, "(a30,i3,a,i3,a,f16.6)", label, k, ",", k, ")", curvature_matrix(k, k));
  }
}

// The change in percent of the new chi-square: from 2.1 to 2.0 it is 5. The first test avoids
// dividing by zero, and also gives 0 for two equal infinities, whose difference would be NaN.
float Relative_Change(float chi2, float chi2_old) {
  if (chi2 == 0.0f || chi2 == chi2_old) return 0.0f;
  return 100.0f * std::fabs(chi2 - chi2_old) / chi2;
}

std::string Progress_Line(int cycle, float chi2, float lambda, int ntrials) {
  return vx::rt::sformat("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Cycle No.:", cycle, "  Chi2 =", chi2,
                         "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
}

std::string Not_Reached_Line(int cycle, float chi2, float lambda, int ntrials) {
  return vx::rt::sformat("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Marquardt convergence not reached! Cycle No.:", cycle,
                         "  Last Chi2 =", chi2, "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
}

std::string Ifail_Line(int ifail) {
  return vx::rt::sformat("(a,i3,a)", " => IFAIL /= 0 : ", ifail, " ").append(lsq_error_message.trimmed());
}

// Blanks all the caller's lines first, so a fit that ends early leaves no old text behind its own.
Progress_Lines::Progress_Lines(const Marquardt_Lines* lines) : lines_(lines) {
  if (lines_ != nullptr)
    for (int k = 1; k <= lines_->count; ++k) lines_->put(k, "");
}

// With a line array, to_screen has no effect and nothing is printed; without one, the line goes to
// unit 6 if to_screen allows it.
void Progress_Lines::add(std::string_view line, bool to_screen) {
  if (lines_ != nullptr) {
    // The input check makes room for every line a fit stores; the test only guards the array.
    if (used_ < lines_->count) lines_->put(++used_, line);
  } else if (to_screen) {
    vx::rt::write(6, "(a)", vx::rt::trim(line));
  }
}

void Write_Framed(int unit, std::string_view line) {
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", line);
  vx::rt::write(unit, "(a)", "");
}

namespace {

void Report_Singular(int k) {
  lsq_error = true;
  const std::string name = k >= 1 && k <= free_param_name.size() ? free_param_name(k).trimmed() : std::string();
  lsq_error_message =
      vx::rt::sformat("(a,i5,a)", " => Singular matrix!!, problem with parameter no.:", k, " -> ").append(name);
}

}  // namespace

// Builds the normal equations once at the start values, then solves them with growing lambda until
// chi-square does not rise. Vectors a, sd, beta and d are indexed from 1, with slot 0 unused. On a
// singular matrix it returns early, with lambda not divided and sd still zero.
Step_End Common_Step(const Step_Model& model, int n, int n_obs, const Vec<float>& y, Vec<float>& w, Vec<float>& yc,
                     int weight_scheme, float& lambda, float& chi2, int& ntrials, std::vector<float>& a,
                     std::vector<float>& sd) {
  // Each trial that gets as far as evaluate recomputes the model, so large data sets get fewer
  // trials.
  const int max_trials = n_obs > 2000 ? 20 : 40;
  ntrials = 0;
  Mat<float>& alpha = curvature_matrix;
  for (int l = 1; l <= n; ++l)
    for (int k = 1; k <= n; ++k) alpha(k, l) = 0.0f;
  std::vector<float> beta(static_cast<size_t>(n + 1), 0.0f), d(static_cast<size_t>(n + 1), 0.0f);
  a.assign(static_cast<size_t>(n + 1), 0.0f);
  sd.assign(static_cast<size_t>(n + 1), 0.0f);

  // Derivative pass: the normal matrix in its lower triangle and the gradient.
  for (int i = 1; i <= n_obs; ++i) {
    model.derivative_point(i, yc(i), d);
    // Weights change only in this pass. The trials below reuse them, so their chi-square is
    // comparable with chi2_0. A calculated value of zero keeps the previous weight.
    if (weight_scheme == 1 && yc(i) != 0.0f) w(i) = 1.0f / yc(i);
    const float wi = w(i), r = y(i) - yc(i);
    for (int k = 1; k <= n; ++k) beta[static_cast<size_t>(k)] += r * wi * d[static_cast<size_t>(k)];
    for (int l = 1; l <= n; ++l) {
      const float wdl = d[static_cast<size_t>(l)];
      for (int k = l; k <= n; ++k) alpha(k, l) += d[static_cast<size_t>(k)] * wi * wdl;
    }
  }
  const float chi2_0 = Weighted_Chi2(n_obs - n, n_obs, y, w, yc);
  chi2 = chi2_0;
  // A diagonal this small means that the parameter hardly affects the calculated values; the
  // scaling below would divide by its root.
  for (int k = 1; k <= n; ++k)
    if (alpha(k, k) < 1.0e-30f) {
      Report_Singular(k);
      return Step_End::Singular;
    }
  // Only the lower triangle was summed; the scaling and the solution read the full matrix.
  for (int l = 2; l <= n; ++l)
    for (int k = 1; k < l; ++k) alpha(k, l) = alpha(l, k);

  Mat<float> c(n, n);
  Step_End end = Step_End::Rejected;
  for (int t = 1;; ++t) {
    ++ntrials;
    // Each trial starts again from the start values, because the shift is added to a in place.
    model.start_values(a);
    for (int l = 1; l <= n; ++l)
      for (int k = 1; k <= n; ++k) c(k, l) = alpha(k, l) / std::sqrt(alpha(k, k) * alpha(l, l));
    // Scaling gives a unit diagonal, so lambda damps all parameters alike, whatever their units.
    // The matrix is rebuilt for each trial since the inversion overwrites it.
    for (int k = 1; k <= n; ++k) c(k, k) = 1.0f + lambda;
    bool singular = false;
    orvl_math_general::invert_matrix(c, c, singular);
    // The report reads what the inversion left, the factors of a failed one included.
    for (int l = 1; l <= n; ++l)
      for (int k = 1; k <= n; ++k) correlation_matrix(k, l) = c(k, l);
    if (singular) {
      // The first tiny pivot names the parameter; without one, the smallest.
      int bad = 0;
      for (int k = 1; k <= n && bad == 0; ++k)
        if (c(k, k) < 1.0e-20f) bad = k;
      if (bad == 0) {
        bad = 1;
        for (int k = 2; k <= n; ++k)
          if (c(k, k) < c(bad, bad)) bad = k;
      }
      Report_Singular(bad);
      return Step_End::Singular;
    }
    // A vanishing lambda requests deviations only: a keeps the start values, no trial is
    // evaluated, and chi-square is that of the derivative pass.
    if (lambda < 1.0e-20f) {
      chi2 = chi2_0;
      end = Step_End::Final_Pass;
      break;
    }
    for (int k = 1; k <= n; ++k) {
      float s = 0.0f;
      // The roots undo the scaling of the inverse. For one parameter with alpha = 4 and beta = 2,
      // lambda 0 gives a shift of 0.5, while lambda 1 halves the inverse and gives 0.25.
      for (int l = 1; l <= n; ++l)
        s += c(k, l) * beta[static_cast<size_t>(l)] / std::sqrt(alpha(k, k) * alpha(l, l));
      a[static_cast<size_t>(k)] = a[static_cast<size_t>(k)] + s;
    }
    model.evaluate(a);
    chi2 = Weighted_Chi2(n_obs - n, n_obs, y, w, yc);
    // The last trial is never taken, even when it lowers chi-square.
    if (t == max_trials || lambda > 1.0e20f) {
      end = Step_End::Rejected;
      break;
    }
    // An unchanged chi-square is accepted; a NaN fails the comparison and leads to another trial.
    if (chi2_0 - chi2 >= 0.0f) {
      end = Step_End::Accepted;
      break;
    }
    lambda = 10.0f * lambda;
    // The trial wrote its values into the model's working state, so that state must be put back
    // before start_values reads it again.
    model.reset();
  }
  // The inverse includes the damping of this trial, so these deviations are provisional until a
  // pass with lambda 0.
  for (int k = 1; k <= n; ++k) sd[static_cast<size_t>(k)] = std::sqrt(std::fabs(c(k, k) / alpha(k, k)));
  // The next step starts less damped. An immediate success at 0.001 leaves 0.0001; one rejection
  // first raises it to 0.01, and it ends at 0.001.
  lambda = lambda / 10.0f;
  return end;
}

}  // namespace detail

// Trials work on trial_state, so the values in state stay at the start of the step; the caller
// decides whether to adopt new_param_value. Refused input gives IFAIL 2 and leaves chi2 and lambda
// untouched.
void Marquardt_Step(const Point_Model_State& model, LSQ_Data& data, const LSQ_Conditions& cond,
                    LSQ_State_Vector& state, float& lambda, float& chi2, int& IFAIL, int& ntrials) {
  ntrials = 0;
  const int n_obs = detail::Usable_Observations(data.n_obs, data.x, data.y_obs, data.weight, data.y_calc);
  const int n = detail::Count_Free(state);
  if (!detail::Marquardt_Input_Fits(state.n_params, n, n_obs, 1, nullptr) || !Prepare_Fit_Storage(n)) {
    IFAIL = 2;
    return;
  }
  // Maps a free index, as used by the equations, to its parameter index in the state.
  std::vector<int> free_j;
  free_j.reserve(static_cast<size_t>(n));
  for (int j = 1; j <= state.n_params; ++j)
    if (state.refine_code(j) != 0) free_j.push_back(j);
  auto at = [&](int k) { return free_j[static_cast<size_t>(k - 1)]; };

  trial_state = state;
  detail::Step_Model m;
  m.derivative_point = [&](int i, float& yc_i, std::vector<float>& d) {
    model(i, data.x(i), yc_i, trial_state, true);
    for (int k = 1; k <= n; ++k) d[static_cast<size_t>(k)] = trial_state.derivative(at(k));
  };
  m.start_values = [&](std::vector<float>& a) {
    for (int k = 1; k <= n; ++k) a[static_cast<size_t>(k)] = trial_state.value(at(k));
  };
  m.evaluate = [&](const std::vector<float>& a) {
    for (int k = 1; k <= n; ++k) trial_state.value(at(k)) = a[static_cast<size_t>(k)];
    for (int i = 1; i <= n_obs; ++i) model(i, data.x(i), data.y_calc(i), trial_state, std::nullopt);
  };
  m.reset = [&] { trial_state = state; };

  std::vector<float> a, sd;
  const detail::Step_End end = detail::Common_Step(m, n, n_obs, data.y_obs, data.weight, data.y_calc,
                                                   cond.weight_scheme, lambda, chi2, ntrials, a, sd);
  // The final pass is reported as 0, because the cycle loop treats any other code as a failure.
  IFAIL = end == detail::Step_End::Final_Pass ? 0 : static_cast<int>(end);
  // Leaves new_param_value and param_shift as they were, since no usable step exists.
  if (end == detail::Step_End::Singular) return;
  // A rejected step still records its last trial values and shifts, but the free parameters keep
  // their earlier sigma.
  const bool with_sigma = end == detail::Step_End::Accepted || end == detail::Step_End::Final_Pass;
  int k = 0;
  for (int j = 1; j <= state.n_params; ++j) {
    if (state.refine_code(j) == 0) {
      state.sigma(j) = 0.0f;
      new_param_value(j) = state.value(j);
      param_shift(j) = 0.0f;
      continue;
    }
    ++k;
    new_param_value(j) = a[static_cast<size_t>(k)];
    param_shift(j) = a[static_cast<size_t>(k)] - state.value(j);
    if (with_sigma) state.sigma(j) = sd[static_cast<size_t>(k)];
  }
}

namespace detail {

void Run_Marquardt_Cycles(const Marquardt_Cycle_Hooks& hooks, LSQ_Conditions& cond, LSQ_State_Vector& state,
                          int unit, int n_obs, int n, float x_first, float x_last, const Marquardt_Lines* lines,
                          float& lambda, float& chi2) {
  lambda = 0.001f;
  Write_Marquardt_Heading(unit, cond.max_cycles, n_obs, n, x_first, x_last);
  cond.n_free = n;
  Load_Free_Names(state, n);
  Progress_Lines progress(lines);

  // A huge start value keeps the first cycle from passing the convergence test, unless its
  // chi-square is exactly zero.
  float chi2_old = 1.0e30f;
  int cycle = 1, ifail = 0, ntrials = 0;
  bool failed = false, converged_now = false;
  while (cycle <= cond.max_cycles) {
    ifail = hooks.step(lambda, chi2, ntrials);
    if (ifail != 0) {
      failed = true;
      break;
    }
    // The limit is in percent: going from 2.000001 to 2.0 is a change of about 0.00005 and ends
    // the fit.
    if (Relative_Change(chi2, chi2_old) < 1.0e-4f) {
      converged_now = true;
      break;
    }
    cond.converged = false;
    chi2_old = chi2;
    if (cond.box_constraint) {
      // The guard compares with the values in state, so it must run before they are replaced, and
      // before the table so that this shows restored values. With a limit of 20 percent, a
      // parameter going from 5 to 6.5 changes by 30 and returns to 5.
      hooks.pack_for_guard();
      bool restored = false;
      Restore_Diverging_Parameters(packed_value, packed_sigma, restored, cond, state);
      if (restored) Write_Restored_Note(unit, cond.max_change_percent);
    }
    progress.add(Progress_Line(cycle, chi2, lambda, ntrials));
    if (cond.max_cycles <= 50) Write_Marquardt_Cycle(cycle, unit, chi2, state);
    for (int j = 1; j <= state.n_params; ++j) state.value(j) = new_param_value(j);
    ++cycle;
  }

  if (converged_now) {
    // Leaving the loop skipped its copy, so the last accepted values are adopted here.
    for (int j = 1; j <= state.n_params; ++j) state.value(j) = new_param_value(j);
    progress.add(Strong_Convergence_Line);
    Write_Framed(unit, Strong_Convergence_Line);
    cond.converged = true;
  } else if (failed) {
    progress.add(Ifail_Line(ifail), ifail != 1);
    // A failure with code 1 still counts as convergence when chi-square lies within 0.001 percent
    // of the last accepted cycle's. The state keeps that cycle's values.
    if (ifail == 1 && Relative_Change(chi2, chi2_old) <= 0.001f) {
      cond.converged = true;
      progress.add(Weak_Convergence_Line);
      Write_Framed(unit, Weak_Convergence_Line);
    } else {
      hooks.not_reached(progress, cycle, lambda, ntrials, chi2);
      Write_Advice_And_Diagonal(unit, n);
    }
  }

  if (cond.converged) {
    // Lambda 0 makes the step compute deviations at the final values without moving them. When the
    // cycles simply run out, this pass is skipped.
    lambda = 0.0f;
    hooks.final_pass(lambda, chi2, ntrials);
  }
}

void Marquardt_Fit(const Point_Model_State& model, LSQ_Data& data, LSQ_Conditions& cond, LSQ_State_Vector& state,
                   int unit, float& chi2, const Marquardt_Lines* lines) {
  init_err_lsq();
  cond.converged = false;
  chi2 = 1.0e35f;
  const int n_obs = Usable_Observations(data.n_obs, data.x, data.y_obs, data.weight, data.y_calc);
  const int n = Count_Free(state);
  if (!Marquardt_Input_Fits(state.n_params, n, n_obs, cond.max_cycles, lines)) return;

  Marquardt_Cycle_Hooks hooks;
  hooks.step = [&](float& lambda, float& chi2_step, int& ntrials) {
    int ifail = 0;
    Marquardt_Step(model, data, cond, state, lambda, chi2_step, ifail, ntrials);
    return ifail;
  };
  // The guard reads values and deviations by free index, while the step stores them by parameter
  // index.
  hooks.pack_for_guard = [&] {
    int k = 0;
    for (int j = 1; j <= state.n_params; ++j)
      if (state.refine_code(j) != 0) {
        ++k;
        packed_value(k) = new_param_value(j);
        packed_sigma(k) = state.sigma(j);
      }
  };
  hooks.not_reached = [&](Progress_Lines& progress, int cycle, float lambda, int ntrials, float& chi2_now) {
    // The last trial left its own curve in y_calc; it is recomputed from the values in state so
    // that chi-square and the report match them.
    for (int i = 1; i <= n_obs; ++i) model(i, data.x(i), data.y_calc(i), state, std::nullopt);
    chi2_now = Weighted_Chi2(n_obs - n, n_obs, data.y_obs, data.weight, data.y_calc);
    const std::string line = Not_Reached_Line(cycle, chi2_now, lambda, ntrials);
    progress.add(line);
    vx::rt::write(unit, "(a)", "");
    vx::rt::write(unit, "(a)", vx::rt::trim(line));
  };
  hooks.final_pass = [&](float& lambda, float& chi2_step, int& ntrials) {
    int ifail = 0;
    Marquardt_Step(model, data, cond, state, lambda, chi2_step, ifail, ntrials);
  };
  float lambda = 0.0f;
  // The input check ensures at least two observations, so both ends of the range exist.
  Run_Marquardt_Cycles(hooks, cond, state, unit, n_obs, n, data.x(1), data.x(n_obs), lines, lambda, chi2);
  Write_LM_Fit_Report(chi2, lambda, n_obs, data.x, data.y_obs, data.y_calc, data.weight, unit, cond, state);
}

}  // namespace detail

}  // namespace ORVL_Least_Squares
