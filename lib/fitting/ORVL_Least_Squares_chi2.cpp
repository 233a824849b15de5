// The reduced weighted chi-square and the guard that puts diverging free parameters back.
#include <algorithm>
#include <cmath>

#include "fitting/ORVL_Least_Squares.hpp"
#include "rt/text.hpp"

namespace ORVL_Least_Squares {

using vx::rt::Vec;

float Weighted_Chi2(int n_dof, int n, const Vec<float>& observed, const Vec<float>& weight,
                    const Vec<float>& calculated) {
  n = std::min({n, observed.size(), weight.size(), calculated.size()});
  if (n <= 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float d = observed(i) - calculated(i);
    sum += weight(i) * (d * d);
  }
  return sum / static_cast<float>(n_dof);
}

void Restore_Diverging_Parameters(Free_Vector& x, Free_Vector& sx, bool& restored, const LSQ_Conditions& cond,
                                  const LSQ_State_Vector& state) {
  restored = false;
  const int np = std::min(state.n_params, Max_Free_Par);
  int k = 0;
  for (int j = 1; j <= np; ++j) {
    if (state.refine_code(j) == 0) continue;
    ++k;
    const float s0 = state.value(j);
    // A parameter that starts at zero has no scale for a relative change: it is never put back.
    if (!(std::fabs(s0) > 1.0e-7f)) continue;
    if (std::fabs(x(k) - s0) / std::fabs(s0) > cond.max_change_percent / 100.0f) {
      restored = true;
      x(k) = s0;
      sx(k) = 0.0f;
      if (Prepare_Fit_Storage(k)) free_param_name(k) = free_param_name(k).trimmed().append("-*");
      new_param_value(j) = s0;
      param_shift(j) = 0.0f;
    }
  }
}

}  // namespace ORVL_Least_Squares
