// The table of the free parameters after each Marquardt cycle.
#include <algorithm>
#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/io.hpp"

namespace ORVL_Least_Squares {

// Prints one cycle's block: chi-square, then a row for each parameter with a non-zero refinement
// code. The old value comes from the state and the new one from new_param_value, so it must run
// before the new values are copied into the state, or both columns would agree.
void Write_Marquardt_Cycle(int cycle, int unit, float chi2, const LSQ_State_Vector& state) {
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a,i5,a,f14.6)", " => Cycle No.:", cycle, "  Chi2 =", chi2);
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)", "");
  vx::rt::write(unit, "(a)",
                "              Name-Par       No.      Old-Value          Change        New-Value         Sigma"
                "        Change/Sigma");
  vx::rt::write(unit, "(a)", "");
  const int np = std::min(state.n_params, Max_Free_Par);
  int k = 0;
  for (int j = 1; j <= np; ++j) {
    if (state.refine_code(j) == 0) continue;
    // Names are stored by free index k, the other columns by parameter index j.
    ++k;
    const std::string name = k <= free_param_name.size() ? free_param_name(k).trimmed() : std::string();
    // A vanishing sigma prints ratio 0 instead of dividing by it.
    const float ratio = state.sigma(j) > 1.0e-36f ? param_shift(j) / state.sigma(j) : 0.0f;
    vx::rt::write(unit, "(a25,i6,1x,5f16.6)", name + " ", j, state.value(j), param_shift(j), new_param_value(j),
                  state.sigma(j), ratio);
  }
}

}  // namespace ORVL_Least_Squares
