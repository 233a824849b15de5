// Cell constraints by crystal system: the cell values and codes a phase's Laue class allows, and its reciprocal metric.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Cell_Constraints {

// Constrains `cell` (a, b, c, alpha, beta, gamma) and the codes of slots 6 to 11 of (phase, pattern) to the
// crystal system of the phase. With a parameter counter, codes that carry no parameter number get one
// and the routine stops there. Without it, the constrained cell becomes the cell of the phase in the pattern, its
// reciprocal-metric coefficients go into q, with 1/d^2 = q11 h^2 + q22 k^2 + q33 l^2 + q23 kl + q13 hl + q12 hk,
// and the first such cell of the phase becomes its cell record (all set together by the run data's Set_Cell); a
// cell the metric routine rejects leaves ORVL_Cell_Metrics::Cell_Error set, q and the phase's cell record untouched.
void Cell_Constraints_By_System(int phase, int pattern, vx::rt::FVec<float, 6>& cell, vx::rt::FMat<float, 3, 3>& q,
                                int* counter = nullptr);

}  // namespace Vardex_Cell_Constraints
