// Run-sized arrays written by the control-file reader and the pattern data: the observed profile, its variances, positions and weights, the parameter limits, and no other module.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays this stage fills.
struct Input_Arrays_Access {
  static constexpr auto& Y = Array_Store::Arrays.Y;
  static constexpr auto& VAR = Array_Store::Arrays.VAR;
  static constexpr auto& TXV = Array_Store::Arrays.TXV;
  static constexpr auto& IWW = Array_Store::Arrays.IWW;
  static constexpr auto& YC = Array_Store::Arrays.YC;
  static constexpr auto& WGHT = Array_Store::Arrays.WGHT;
  static constexpr auto& ILI = Array_Store::Arrays.ILI;
  static constexpr auto& NUMPAR = Array_Store::Arrays.NUMPAR;
  static constexpr auto& VLIM1 = Array_Store::Arrays.VLIM1;
  static constexpr auto& VLIM2 = Array_Store::Arrays.VLIM2;
  static constexpr auto& NAMPAR = Array_Store::Arrays.NAMPAR;
};

// The files of the owner alias this namespace as D: it reads as the module and writes the arrays above.
namespace Input_Writes {
using namespace Vardex_Dimensions;
inline constexpr auto& Y = Input_Arrays_Access::Y;
inline constexpr auto& VAR = Input_Arrays_Access::VAR;
inline constexpr auto& TXV = Input_Arrays_Access::TXV;
inline constexpr auto& IWW = Input_Arrays_Access::IWW;
inline constexpr auto& YC = Input_Arrays_Access::YC;
inline constexpr auto& WGHT = Input_Arrays_Access::WGHT;
inline constexpr auto& ILI = Input_Arrays_Access::ILI;
inline constexpr auto& NUMPAR = Input_Arrays_Access::NUMPAR;
inline constexpr auto& VLIM1 = Input_Arrays_Access::VLIM1;
inline constexpr auto& VLIM2 = Input_Arrays_Access::VLIM2;
inline constexpr auto& NAMPAR = Input_Arrays_Access::NAMPAR;
}  // namespace Input_Writes

}  // namespace Vardex_Dimensions
