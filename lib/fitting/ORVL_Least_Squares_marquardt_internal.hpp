// What the two Marquardt drivers share: the input check, the blocks of their listing and the progress lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fitting/ORVL_Least_Squares.hpp"

namespace ORVL_Least_Squares::detail {

// Refuses sizes the module cannot fit (lsq_error and its message set): free parameters outside
// 1..Max_Free_Par or more than the parameters, no more observations than free parameters, no cycle, or
// a line array shorter than the max_cycles + 1 lines a fit can store.
bool Marquardt_Input_Fits(int n_params, int n_free, int n_obs, int max_cycles, const Marquardt_Lines* lines);

// Number of free parameters of state (non-zero codes among the first n_params, at most Max_Free_Par).
int Count_Free(const LSQ_State_Vector& state);
// free_param_name(k) = param_name of the k-th free parameter, the marks of an earlier fit gone.
void Load_Free_Names(const LSQ_State_Vector& state, int n_free);

// The heading of a fit, up to the range of the abscissa.
void Write_Marquardt_Heading(int unit, int max_cycles, int n_obs, int n_free, float x_first, float x_last);
// The note that follows a cycle in which the divergence guard put parameters back.
void Write_Restored_Note(int unit, float max_change_percent);
// The advice after a fit that did not converge and the diagonal of the normal matrix.
void Write_Advice_And_Diagonal(int unit, int n_free);

// Relative change of chi-square in percent of the new value; 0 for a chi-square of 0 or unchanged, so
// that an exact fit converges rather than dividing by zero.
float Relative_Change(float chi2, float chi2_old);

// The cycle's progress line, and the not-reached line of the record form.
std::string Progress_Line(int cycle, float chi2, float lambda, int ntrials);
std::string Not_Reached_Line(int cycle, float chi2, float lambda, int ntrials);
std::string Ifail_Line(int ifail);

inline constexpr std::string_view Strong_Convergence_Line =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
inline constexpr std::string_view Weak_Convergence_Line =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

// The progress lines of a fit: into the caller's array when given, else (when asked) to the screen
// without trailing blanks.
class Progress_Lines {
 public:
  explicit Progress_Lines(const Marquardt_Lines* lines);
  void add(std::string_view line, bool to_screen = true);
  bool stored() const { return lines_ != nullptr; }

 private:
  const Marquardt_Lines* lines_;
  int used_ = 0;
};

// A line written to unit between two empty lines.
void Write_Framed(int unit, std::string_view line);

// Observations the step can use: n_obs cut to the input arrays; the calculated values are given room
// for them.
int Usable_Observations(int n_obs, const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y,
                        const vx::rt::Vec<float>& w, vx::rt::Vec<float>& yc);

// How a step ended; the numbers are the IFAIL of the steps.
enum class Step_End { Accepted = 0, Rejected = 1, Singular = 2, Final_Pass = 3 };

// What the two step forms hand to the common step: the derivative pass at point i (yc_i and d(1..n)
// of the free parameters), the start values of a trial, and the evaluation of every point at trial
// values a(1..n) into yc; after a rejected trial, reset() gives the next trial a fresh start.
struct Step_Model {
  std::function<void(int i, float& yc_i, std::vector<float>& d)> derivative_point;
  std::function<void(std::vector<float>& a)> start_values;
  std::function<void(const std::vector<float>& a)> evaluate;
  std::function<void()> reset;
};

// The step both forms share, on n free parameters and n_obs points: builds the normal matrix, tries
// lambda until chi-square does not rise, and leaves in a the values of the last pass and in sd the
// standard deviations of that pass (when it was not singular).
Step_End Common_Step(const Step_Model& model, int n, int n_obs, const vx::rt::Vec<float>& y, vx::rt::Vec<float>& w,
                     vx::rt::Vec<float>& yc, int weight_scheme, float& lambda, float& chi2, int& ntrials,
                     std::vector<float>& a, std::vector<float>& sd);

// What differs between the two drivers' cycles: the step at lambda (its IFAIL; a step that succeeds leaves
// its proposals in new_param_value and the state's sigmas), the free values and sigmas the divergence guard
// checks (into packed_value and packed_sigma), the lines of a fit that did not converge before the advice,
// and the final pass at lambda 0 after a converged fit.
struct Marquardt_Cycle_Hooks {
  std::function<int(float& lambda, float& chi2, int& ntrials)> step;
  std::function<void()> pack_for_guard;
  std::function<void(Progress_Lines& progress, int cycle, float lambda, int ntrials, float& chi2)> not_reached;
  std::function<void(float& lambda, float& chi2, int& ntrials)> final_pass;
};

// A fit's cycles on n_obs usable observations and n free parameters, from the heading to the final pass: the
// cycles with their progress lines and listing, the lines that close them, and lambda as the report takes it.
void Run_Marquardt_Cycles(const Marquardt_Cycle_Hooks& hooks, LSQ_Conditions& cond, LSQ_State_Vector& state,
                          int unit, int n_obs, int n, float x_first, float x_last, const Marquardt_Lines* lines,
                          float& lambda, float& chi2);

}  // namespace ORVL_Least_Squares::detail
