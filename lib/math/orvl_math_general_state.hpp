// Module state of the general-math module: its tolerance and its error state.
#pragma once

#include "rt/text.hpp"

namespace orvl_math_general {

// Tolerance of every absolute comparison of the module; widened by callers for one computation.
inline float epsg = 1.0e-5f;

inline bool Err_MathGen = false;
inline vx::rt::Text<150> Err_MathGen_Mess;

inline void init_err_mathgen() {
  Err_MathGen = false;
  Err_MathGen_Mess = "";
}

}  // namespace orvl_math_general
