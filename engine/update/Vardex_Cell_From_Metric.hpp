// The direct cell and its standard deviations from the six refined reciprocal-metric coefficients.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Cell_From_Metric {

// Cell of phase f in pattern p from its coefficients A..F (1/d^2 = Ah^2 + Bk^2 + Cl^2 + Dkl + Ehl + Fhk);
// V holds their covariances off the diagonal and the standard deviations of a, b, c, alpha, beta, gamma on it.
void Cell_From_Metric(int p, int f, vx::rt::FMat<float, 6, 6>& V, vx::rt::FVec<float, 6>& cell);

}  // namespace Vardex_Cell_From_Metric
