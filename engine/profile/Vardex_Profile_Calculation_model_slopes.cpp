// The microstructure models' slopes in q, which the energy-dispersive and time-of-flight points share.
#include <cmath>

#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "reflections/Vardex_Microstructure.hpp"

namespace Vardex_Profile_Calculation::detail {

namespace MS = Vardex_Microstructure;

// Evaluates the three models on both sides of q, a thousandth of it away, and divides each
// difference by the gap; q must be above zero.
Model_Q_Slopes Model_Slopes_In_Q(int n, int k, int wl, float H, float K, float L, int ph, float q,
                                 const MS::Metric_Coefficients& metric, bool in_d) {
  Model_Q_Slopes out;
  if (!MS::Has_Models(ph)) return out;
  constexpr float step = 1.0e-3f;
  float Sv[2] = {}, Fv[2] = {}, Hv[2] = {};
  for (int side = 0; side < 2; ++side) {
    const float scale = side == 0 ? 1.0f + step : 1.0f - step;
    MS::Metric_Coefficients m = metric;
    // q is linear in the six coefficients, so one common factor on them keeps the metric
    // consistent with qj below.
    for (int j = 1; j <= 6; ++j) m(j) *= scale;
    const float qj = q * scale;
    MS::STRAIN(n, k, H, K, L, ph, Sv[side], qj, m);
    MS::Size_Broadening(n, k, wl, H, K, L, ph, Fv[side], qj, m);
    MS::Reflection_Shift(n, k, wl, H, K, L, ph, in_d ? 1.0f / std::sqrt(qj) : std::sqrt(qj), Hv[side], qj, m);
  }
  // With q = 0.25 the sides are 0.25025 and 0.24975, so dq = 0.0005; index 0 is the upper side,
  // which sets the sign.
  const float dq = 2.0f * step * q;
  out.dS = (Sv[0] - Sv[1]) / dq;
  out.dFs = (Fv[0] - Fv[1]) / dq;
  out.dSh = (Hv[0] - Hv[1]) / dq;
  return out;
}

}  // namespace Vardex_Profile_Calculation::detail
