// The derivatives of a rigid-body phase's F^2 by the reciprocal-metric coefficients at fixed q, kept per reflection
// slot for the points.
#pragma once

#include <array>
#include <vector>

namespace Vardex_Cell_Slopes {

// Per reflection slot: the corrections times dF^2/dA_j at fixed q (j = 1 to 6, A to F), what the cell moves in F^2
// besides s2 (0 for a phase without such terms); the share through s2 goes through q.
inline std::vector<std::array<float, 6>> Terms;

// Sets the terms of reflection slot s (growing the table as needed).
void Keep(int s, const std::array<float, 6>& terms);

// Adds c times the terms of slot s to DERIV at the numbers of the phase's refined metric coefficients in the
// pattern, each with its code's multiplier.
void Add_To_Derivatives(int s, int phase, int pattern, float c, int npar);

}  // namespace Vardex_Cell_Slopes
