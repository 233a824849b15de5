// Run-sized arrays written by the profile calculation of each cycle and the cycle's background, normal equations and agreement, and no other module.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays this stage fills.
struct Calculation_Arrays_Access {
  static constexpr auto& DERIV = Array_Store::Arrays.DERIV;
  static constexpr auto& RJAC = Array_Store::Arrays.RJAC;
  static constexpr auto& VX = Array_Store::Arrays.VX;
  static constexpr auto& TANN = Array_Store::Arrays.TANN;
  static constexpr auto& TANN2 = Array_Store::Arrays.TANN2;
  static constexpr auto& HSS = Array_Store::Arrays.HSS;
  static constexpr auto& DERSTO = Array_Store::Arrays.DERSTO;
  static constexpr auto& FF = Array_Store::Arrays.FF;
  static constexpr auto& CORR = Array_Store::Arrays.CORR;  // the extinction factors of the integrated sets
  static constexpr auto& HALFL = Array_Store::Arrays.HALFL;
  static constexpr auto& HALFG = Array_Store::Arrays.HALFG;
  static constexpr auto& GAM = Array_Store::Arrays.GAM;
  // the nuclear and magnetic parts of the flipping ratios
  static constexpr auto& GGI = Array_Store::Arrays.GGI;
  static constexpr auto& CCI = Array_Store::Arrays.CCI;
  static constexpr auto& ASFA = Array_Store::Arrays.ASFA;
  static constexpr auto& BSFA = Array_Store::Arrays.BSFA;
  static constexpr auto& REFS = Array_Store::Arrays.REFS;
  static constexpr auto& Y = Array_Store::Arrays.Y;
  static constexpr auto& VAR = Array_Store::Arrays.VAR;
  static constexpr auto& YC = Array_Store::Arrays.YC;
  static constexpr auto& TXV = Array_Store::Arrays.TXV;  // with Y and YC, the progress curve of a Laue set
  static constexpr auto& BK = Array_Store::Arrays.BK;
  static constexpr auto& KR = Array_Store::Arrays.KR;
};

// The files of the owner alias this namespace as D: it reads as the module and writes the arrays above.
namespace Calculation_Writes {
using namespace Vardex_Dimensions;
inline constexpr auto& DERIV = Calculation_Arrays_Access::DERIV;
inline constexpr auto& RJAC = Calculation_Arrays_Access::RJAC;
inline constexpr auto& VX = Calculation_Arrays_Access::VX;
inline constexpr auto& TANN = Calculation_Arrays_Access::TANN;
inline constexpr auto& TANN2 = Calculation_Arrays_Access::TANN2;
inline constexpr auto& HSS = Calculation_Arrays_Access::HSS;
inline constexpr auto& DERSTO = Calculation_Arrays_Access::DERSTO;
inline constexpr auto& FF = Calculation_Arrays_Access::FF;
inline constexpr auto& CORR = Calculation_Arrays_Access::CORR;
inline constexpr auto& HALFL = Calculation_Arrays_Access::HALFL;
inline constexpr auto& HALFG = Calculation_Arrays_Access::HALFG;
inline constexpr auto& GAM = Calculation_Arrays_Access::GAM;
inline constexpr auto& GGI = Calculation_Arrays_Access::GGI;
inline constexpr auto& CCI = Calculation_Arrays_Access::CCI;
inline constexpr auto& ASFA = Calculation_Arrays_Access::ASFA;
inline constexpr auto& BSFA = Calculation_Arrays_Access::BSFA;
inline constexpr auto& REFS = Calculation_Arrays_Access::REFS;
inline constexpr auto& Y = Calculation_Arrays_Access::Y;
inline constexpr auto& VAR = Calculation_Arrays_Access::VAR;
inline constexpr auto& YC = Calculation_Arrays_Access::YC;
inline constexpr auto& TXV = Calculation_Arrays_Access::TXV;
inline constexpr auto& BK = Calculation_Arrays_Access::BK;
inline constexpr auto& KR = Calculation_Arrays_Access::KR;
}  // namespace Calculation_Writes

}  // namespace Vardex_Dimensions
