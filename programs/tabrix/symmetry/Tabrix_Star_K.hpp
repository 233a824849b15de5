// The calculator's star of the propagation vector: the distinct images of QVEC under the rotations of the operator
// list.
#pragma once

namespace Tabrix_Star_K {

// STAR_K: each distinct image k' (a reciprocal vector, so k'_i = sum_j R(j,i) k_j) under the number of the
// operator that first gives it.
void star_K();

}  // namespace Tabrix_Star_K
