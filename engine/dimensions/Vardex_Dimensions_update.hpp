// Run-sized arrays written by the update of the cycles: the refined values, their sigmas and shifts, and the cycle's sums, and no other module.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays this stage fills.
struct Update_Arrays_Access {
  static constexpr auto& JPOUT = Array_Store::Arrays.JPOUT;
  static constexpr auto& IANA = Array_Store::Arrays.IANA;
  static constexpr auto& SHF = Array_Store::Arrays.SHF;
  static constexpr auto& DVX = Array_Store::Arrays.DVX;
  static constexpr auto& VALX = Array_Store::Arrays.VALX;
  static constexpr auto& SVALX = Array_Store::Arrays.SVALX;
  static constexpr auto& VX = Array_Store::Arrays.VX;
  static constexpr auto& RJAC = Array_Store::Arrays.RJAC;
  static constexpr auto& Y = Array_Store::Arrays.Y;
  static constexpr auto& YC = Array_Store::Arrays.YC;
  static constexpr auto& BK = Array_Store::Arrays.BK;
};

// The files of the owner alias this namespace as D: it reads as the module and writes the arrays above.
namespace Update_Writes {
using namespace Vardex_Dimensions;
inline constexpr auto& JPOUT = Update_Arrays_Access::JPOUT;
inline constexpr auto& IANA = Update_Arrays_Access::IANA;
inline constexpr auto& SHF = Update_Arrays_Access::SHF;
inline constexpr auto& DVX = Update_Arrays_Access::DVX;
inline constexpr auto& VALX = Update_Arrays_Access::VALX;
inline constexpr auto& SVALX = Update_Arrays_Access::SVALX;
inline constexpr auto& VX = Update_Arrays_Access::VX;
inline constexpr auto& RJAC = Update_Arrays_Access::RJAC;
inline constexpr auto& Y = Update_Arrays_Access::Y;
inline constexpr auto& YC = Update_Arrays_Access::YC;
inline constexpr auto& BK = Update_Arrays_Access::BK;
}  // namespace Update_Writes

}  // namespace Vardex_Dimensions
