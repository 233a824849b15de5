// Run set-up: limits of cell lengths and angles turned into limits of the reciprocal-metric coefficients that
// the cycles refine.
#include <algorithm>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace RD = Vardex_Run_Data;
namespace CE = Vardex_Cell_Values;

namespace {

bool limited(int n) { return n > 0 && n <= D::VLIM1.ubound() && n <= D::VLIM2.ubound(); }

}  // namespace

bool Convert_Cell_Limits(bool* impossible) {
  if (impossible) *impossible = false;
  const RD::Run_Record& run = RD::Run;
  bool converted = false;
  const int nre = std::min(run.Nre, D::ILI.allocated() ? D::ILI.ubound() : 0);
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (run.Refine_Pattern(p) != 1) continue;
    for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
      vx::rt::FVec<float, 6> low{}, high{};
      for (int k = 1; k <= 6; ++k) low(k) = high(k) = pp.Cell(k);
      // Symmetry ties the metric coefficient of an angle to a length's parameter (gamma follows a in hexagonal
      // axes): such an angle keeps its value, the limits are lengths.
      auto length_number = [&](int n) {
        for (int k = 1; k <= 3; ++k)
          if (pp.Num(RD::slot::Cell(k)) == n) return true;
        return false;
      };
      auto matches = [&](int i, int k) {
        const int n = D::ILI(i);
        return n != 0 && limited(n) && pp.Num(RD::slot::Cell(k)) == n;
      };
      for (int i = 1; i <= nre; ++i)
        for (int k = 1; k <= 6; ++k) {
          if (!matches(i, k)) continue;
          converted = true;
          if (k > 3 && length_number(D::ILI(i))) continue;
          low(k) = D::VLIM1(D::ILI(i));
          high(k) = D::VLIM2(D::ILI(i));
        }
      if (!converted) continue;
      // Cell slot k (a, b, c, alpha, beta, gamma) refines metric coefficient k (A, B, C, D, E, F).
      const CE::Cell_Values low_cell = CE::Derive_Cell(low), high_cell = CE::Derive_Cell(high);
      const bool low_ok = low_cell.Valid, high_ok = high_cell.Valid;
      for (int i = 1; i <= nre; ++i)
        for (int k = 1; k <= 6; ++k) {
          if (!matches(i, k)) continue;
          if (!low_ok || !high_ok) {
            if (impossible) *impossible = true;
            continue;
          }
          // Larger lengths give smaller coefficients, and the coefficient of an angle grows with it: the box is
          // the two values in order, whichever cell gives the smaller.
          const float from_high = high_cell.Metric(k), from_low = low_cell.Metric(k);
          D::VLIM1(D::ILI(i)) = std::min(from_high, from_low);
          D::VLIM2(D::ILI(i)) = std::max(from_high, from_low);
        }
      vx::rt::FMat<float, 2, 6> given{};
      for (int k = 1; k <= 6; ++k) {
        given(1, k) = low(k);
        given(2, k) = high(k);
      }
      Vardex_Control_Writer::Save_Cell_Limits(ph, given);
    }
  }
  return converted;
}

}  // namespace Vardex_Setup::detail
