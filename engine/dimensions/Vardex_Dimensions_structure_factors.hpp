// Run-sized arrays written by the structure factors that each cycle calculates (the derivatives, the reflections' factors, phases and interaction vectors, the tables kept with them), and none of the set-up's lists and values.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The arrays these kernels fill.
struct Structure_Factor_Arrays_Access {
  static constexpr auto& DERIV = Array_Store::Arrays.DERIV;
  // the real and imaginary parts of each reflection's structure factor
  static constexpr auto& ASFA = Array_Store::Arrays.ASFA;
  static constexpr auto& BSFA = Array_Store::Arrays.BSFA;
  // its phase
  static constexpr auto& FHASEN = Array_Store::Arrays.FHASEN;
  // its magnetic interaction vector
  static constexpr auto& Mhv = Array_Store::Arrays.Mhv;
  // the magnetic parts of the single-crystal reflections, in the rows after the points
  static constexpr auto& BK = Array_Store::Arrays.BK;
  // the form factors of the fast structure factors' tables, in the rows after the points
  static constexpr auto& VAR = Array_Store::Arrays.VAR;
};

// The files of the structure factors alias this namespace as D: it reads as the module and writes the arrays above.
namespace Structure_Factor_Writes {
using namespace Vardex_Dimensions;
inline constexpr auto& DERIV = Structure_Factor_Arrays_Access::DERIV;
inline constexpr auto& ASFA = Structure_Factor_Arrays_Access::ASFA;
inline constexpr auto& BSFA = Structure_Factor_Arrays_Access::BSFA;
inline constexpr auto& FHASEN = Structure_Factor_Arrays_Access::FHASEN;
inline constexpr auto& Mhv = Structure_Factor_Arrays_Access::Mhv;
inline constexpr auto& BK = Structure_Factor_Arrays_Access::BK;
inline constexpr auto& VAR = Structure_Factor_Arrays_Access::VAR;
}  // namespace Structure_Factor_Writes

}  // namespace Vardex_Dimensions
