/*
 * Keeps three slopes per reflection slot: Keep stores them, and Add_To_Derivatives later scales
 * them into the shared DERIV, adding nothing for a slot beyond the table.
 */
#include "profile/Vardex_Satellite_Slopes.hpp"

#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Satellite_Slopes::Satellite_Slopes_Access {
  static constexpr Satellite_Slopes_Variables& Values = Satellite_Slopes_Store::Values;
};

namespace Vardex_Satellite_Slopes {

namespace {
auto& V = Satellite_Slopes_Access::Values;
}  // namespace

void Reset_Satellite_Slopes_Variables() { V = Satellite_Slopes_Variables{}; }

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;

void Keep(int s, const std::array<float, 3>& slopes) {
  if (s < 0) return;
  // Slots skipped by the growth hold zeros: s = 5 on an empty table makes six entries, 0 to 4
  // zero.
  if (V.Terms.size() <= static_cast<size_t>(s)) V.Terms.resize(static_cast<size_t>(s) + 1);
  V.Terms[static_cast<size_t>(s)] = slopes;
}

void Add_To_Derivatives(int s, int phase, int iv, float c, int npar) {
  if (s < 0 || static_cast<size_t>(s) >= Terms.size() || iv < 1 || iv > D::N_EQ) return;
  // The phase is checked first because Phase(phase) is indexed with it.
  if (phase < 1 || phase > Vardex_Dimensions::NPHT || iv > RD::Phase(phase).Nvk) return;
  for (int j = 1; j <= 3; ++j) {
    const int num = RD::Restraints(phase).Kvec(iv).Num(j);
    // Components sharing one parameter number accumulate; a number below 1 or above npar is
    // skipped.
    if (num >= 1 && num <= npar && num <= D::DERIV.ubound())
      D::DERIV(num) += c * Terms[static_cast<size_t>(s)][static_cast<size_t>(j - 1)];
  }
}

}  // namespace Vardex_Satellite_Slopes
