/*
 * Keeps six terms per reflection slot and later adds them, scaled, to the derivatives of a phase's
 * refined metric coefficients. Keep writes a slot through V; Add_To_Derivatives reads it through
 * the const view Terms, so Keep must come first.
 */
#include "profile/Vardex_Cell_Slopes.hpp"

#include "codes/Vardex_Code_Multiplier.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Cell_Slopes::Cell_Slopes_Access {
  static constexpr Cell_Slopes_Variables& Values = Cell_Slopes_Store::Values;
};

namespace Vardex_Cell_Slopes {

namespace {
auto& V = Cell_Slopes_Access::Values;
}  // namespace

void Reset_Cell_Slopes_Variables() { V = Cell_Slopes_Variables{}; }

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;

void Keep(int s, const std::array<float, 6>& terms) {
  if (s < 0) return;
  // Slots skipped by the growth hold six zeros, which add nothing: keeping slot 5 in an empty
  // table makes six entries, 0 to 4 zero.
  if (V.Terms.size() <= static_cast<size_t>(s)) V.Terms.resize(static_cast<size_t>(s) + 1);
  V.Terms[static_cast<size_t>(s)] = terms;
}

void Add_To_Derivatives(int s, int phase, int pattern, float c, int npar) {
  if (s < 0 || static_cast<size_t>(s) >= Terms.size()) return;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT || pattern < 1 || pattern > Vardex_Dimensions::NPATT) return;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const std::array<float, 6>& t = Terms[static_cast<size_t>(s)];
  for (int j = 1; j <= 6; ++j) {
    const float v = t[static_cast<size_t>(j - 1)];
    if (v == 0.0f) continue;
    const int place = RD::slot::Cell_First - 1 + j;
    const int num = pp.Num(place);
    // A coefficient whose number is below 1 or past npar or DERIV's end is left out, so no write
    // leaves the array.
    if (num >= 1 && num <= npar && num <= D::DERIV.ubound())
      D::DERIV(num) += c * Vardex_Code_Multiplier::multiplier(pp.Code(place)) * v;
  }
}

}  // namespace Vardex_Cell_Slopes
