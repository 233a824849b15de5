// Run-sized arrays written by the global searches: their scratch by parameter number, the kept solutions, the tables and the values to plot, and no other module.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays this stage fills.
struct Search_Arrays_Access {
  static constexpr auto& IANA = Array_Store::Arrays.IANA;
  static constexpr auto& SHF = Array_Store::Arrays.SHF;
  static constexpr auto& DERIV = Array_Store::Arrays.DERIV;
  static constexpr auto& DVX = Array_Store::Arrays.DVX;
  static constexpr auto& VALX = Array_Store::Arrays.VALX;
  static constexpr auto& SVALX = Array_Store::Arrays.SVALX;
  static constexpr auto& SOLUC = Array_Store::Arrays.SOLUC;
  static constexpr auto& FF = Array_Store::Arrays.FF;
  static constexpr auto& CORR = Array_Store::Arrays.CORR;
  static constexpr auto& BK = Array_Store::Arrays.BK;
  static constexpr auto& Y = Array_Store::Arrays.Y;
  static constexpr auto& YC = Array_Store::Arrays.YC;
  static constexpr auto& TXV = Array_Store::Arrays.TXV;
};

// The files of the owner alias this namespace as D: it reads as the module and writes the arrays above.
namespace Search_Writes {
using namespace Vardex_Dimensions;
inline constexpr auto& IANA = Search_Arrays_Access::IANA;
inline constexpr auto& SHF = Search_Arrays_Access::SHF;
inline constexpr auto& DERIV = Search_Arrays_Access::DERIV;
inline constexpr auto& DVX = Search_Arrays_Access::DVX;
inline constexpr auto& VALX = Search_Arrays_Access::VALX;
inline constexpr auto& SVALX = Search_Arrays_Access::SVALX;
inline constexpr auto& SOLUC = Search_Arrays_Access::SOLUC;
inline constexpr auto& FF = Search_Arrays_Access::FF;
inline constexpr auto& CORR = Search_Arrays_Access::CORR;
inline constexpr auto& BK = Search_Arrays_Access::BK;
inline constexpr auto& Y = Search_Arrays_Access::Y;
inline constexpr auto& YC = Search_Arrays_Access::YC;
inline constexpr auto& TXV = Search_Arrays_Access::TXV;
}  // namespace Search_Writes

}  // namespace Vardex_Dimensions
