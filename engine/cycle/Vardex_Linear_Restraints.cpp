/*
 * Treats each linear restraint as an extra weighted observation in the least-squares equations.
 * Contributions are added to whatever VX and RJAC already hold, so a second call would count them
 * twice. The call must precede Solve_Cycle, which overwrites both arrays with the solution and the
 * inverse.
 */
#include "cycle/Vardex_Linear_Restraints.hpp"

#include <algorithm>

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Linear_Restraints::Linear_Restraints_Access {
  static constexpr Linear_Restraints_Variables& Values = Linear_Restraints_Store::Values;
};
namespace {
auto& V = Vardex_Linear_Restraints::Linear_Restraints_Access::Values;
}

namespace Vardex_Linear_Restraints {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;

void Reset_Linear_Restraints_Variables() { V = Linear_Restraints_Variables{}; }

namespace {

float parameter_value(int q) {
  if (q < D::VALX.lbound() || q > D::VALX.ubound()) return 0.0f;
  return D::VALX(q);
}

}  // namespace

void Add_Linear_Restraints(float chi2, int refined) {
  const RD::Run_Record& run = RD::Run;
  V.Linear_Restraint_Sum = 0.0f;
  if (run.NLI <= 0) return;
  // The equations can only take what the arrays hold.
  const int n = std::max(0, std::min({refined, D::VX.ubound(), D::RJAC.rows(), D::RJAC.cols()}));
  const auto active = [n](int q) { return q >= 1 && q <= n; };
  float sum = 0.0f;
  for (int i = 1; i <= std::min(run.NLI, D::N_LINC); ++i) {
    const RD::Linear_Restraint& r = run.Linear_Restraints(i);
    const int terms = std::clamp(r.N_Coeff, 0, 10);
    float v = 0.0f;
    for (int j = 1; j <= terms; ++j) v += r.Coeff(j) * parameter_value(r.Param(j));
    V.Linear_Restraint_Value(i) = v;
    // Written this way round, the test also rejects a NaN sigma; the value recorded above stays.
    if (!(r.Sigma > 0.0f)) continue;
    const float res = r.Value - v;
    // With chi2 = 2, Sigma = 0.5 and res = 0.1: w = 8, g = 0.8, and the sum gains 0.08.
    const float w = chi2 / (r.Sigma * r.Sigma);
    const float g = w * res;
    for (int j = 1; j <= terms; ++j) {
      const int qj = r.Param(j);
      if (!active(qj)) continue;
      D::VX(qj) += r.Coeff(j) * g;
      for (int k = 1; k <= terms; ++k) {
        const int qk = r.Param(k);
        // Coefficients 1 and 2 on one repeated parameter add 1 + 2 + 2 + 4 = 9 to its diagonal,
        // the square of their total.
        if (active(qk) && qk >= qj) D::RJAC(qj, qk) += r.Coeff(k) * (w * r.Coeff(j));
      }
    }
    sum += res * g;
  }
  V.Linear_Restraint_Sum = sum;
}

}  // namespace Vardex_Linear_Restraints
