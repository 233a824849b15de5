// Run set-up: limits of cell lengths and angles turned into limits of the reciprocal-metric coefficients that
// the cycles refine.
#include <algorithm>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace D = Vardex_Dimensions::Setup_Writes;
namespace RD = Vardex_Run_Data;
namespace CM = ORVL_Cell_Metrics;

namespace {

bool limited(int n) { return n > 0 && n <= D::VLIM1.ubound() && n <= D::VLIM2.ubound(); }

// The coefficient of cell slot k (1 to 6: a, b, c, alpha, beta, gamma) in the engine's order of the metric:
// A, B, C = G*11, G*22, G*33, then 2G*23 (alpha), 2G*13 (beta), 2G*12 (gamma).
float coefficient(const CM::Cell_Type& cell, int k) {
  switch (k) {
    case 1: return cell.GR(1, 1);
    case 2: return cell.GR(2, 2);
    case 3: return cell.GR(3, 3);
    case 4: return 2.0f * cell.GR(2, 3);
    case 5: return 2.0f * cell.GR(1, 3);
    default: return 2.0f * cell.GR(1, 2);
  }
}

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
      CM::Cell_Type low_cell, high_cell;
      CM::Set_Cell_Metrics({low(1), low(2), low(3)}, {low(4), low(5), low(6)}, low_cell, "A");
      const bool low_ok = !CM::Cell_Error;
      CM::Set_Cell_Metrics({high(1), high(2), high(3)}, {high(4), high(5), high(6)}, high_cell, "A");
      const bool high_ok = !CM::Cell_Error;
      for (int i = 1; i <= nre; ++i)
        for (int k = 1; k <= 6; ++k) {
          if (!matches(i, k)) continue;
          if (!low_ok || !high_ok) {
            if (impossible) *impossible = true;
            continue;
          }
          // Larger lengths give smaller coefficients, and the coefficient of an angle grows with it: the box is
          // the two values in order, whichever cell gives the smaller.
          const float from_high = coefficient(high_cell, k), from_low = coefficient(low_cell, k);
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
