#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

#include <algorithm>

namespace Vardex_Sxtal_Structure_Factor {

float Magnetic_Evaluation(const Magnetic_Kernel& kernel, const Domain_Set& set, const Chirality_Switch& chir,
                          bool population_derivatives, vx::rt::Vec<float>& deriv, int npar,
                          vx::rt::FVec<float, 24>* f_out, vx::rt::FVec<float, 24>* g_out) {
  const auto add = [&](int p, float v) {
    if (p >= 1 && p <= npar && p <= deriv.ubound()) deriv(p) += v;
  };
  const int n = std::clamp(set.N, 0, 24);
  if (n == 0) {
    if (!chir.On) return kernel(0, false);
    const float fp = kernel(0, false), fm = kernel(0, true);
    // Refined, the fraction takes its derivative even at 0, where F_m is F+ alone.
    add(chir.Num, fm - fp);
    return (1.0f - chir.Fraction) * fp + chir.Fraction * fm;
  }
  vx::rt::FVec<float, 24> f{}, g{};
  float fm = 0.0f;
  for (int d = 1; d <= n; ++d) {
    f(d) = kernel(d, false);
    fm += set.P(d) * f(d);
    if (set.Chirality) {
      g(d) = kernel(d, true);
      fm += set.Q(d) * g(d);
    }
  }
  if (population_derivatives) {
    if (!set.Chirality) {
      // The last population is the dependent one: one domain alone has no derivative.
      for (int d = 1; d < n; ++d) add(set.P_Num(d), f(d) - f(n));
    } else {
      const float r = g(n);
      for (int d = 1; d <= n; ++d) {
        add(set.P_Num(d), f(d) - r);
        add(set.Q_Num(d), g(d) - r);
      }
    }
  }
  if (f_out != nullptr) *f_out = f;
  if (g_out != nullptr) *g_out = g;
  return fm;
}

}  // namespace Vardex_Sxtal_Structure_Factor
