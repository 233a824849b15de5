// Run-sized arrays written by the control-file reader and the pattern data: the observed profile, its variances, positions and weights, and no other module.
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
}  // namespace Input_Writes

}  // namespace Vardex_Dimensions
