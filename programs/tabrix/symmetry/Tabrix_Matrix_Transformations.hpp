// The calculator's current transformation matrix at work: its listing with its determinant, the cell in the new
// axes with the deviations of its lengths and its volume, and the inverse and transposed inverse of the matrix.
#pragma once

#include <array>

#include "rt/array.hpp"

namespace Tabrix_Matrix_Transformations {

// The cell of the last transformation, a' b' c' alpha' beta' gamma', and the deviations of its lengths.
inline std::array<float, 6> new_cell{};
inline std::array<float, 3> new_cell_esd{};
inline vx::rt::M3<float> transf_matrix_inv{}, transf_matrix_inv_t{};

// The name of the matrix when it is one of the list's, its rows and its determinant, which is kept.
void write_matrice();
// The cell in the new axes through the metric; with update_parameters of the settings (and none of TRICLINIC,
// MONOCLINIC, TWIN_HEXA and TWIN_PSEUDO_HEXA asked for) it becomes the current cell, its deviations kept. A
// singular matrix gives no cell and writes nothing.
void transf_cell_parameters();
// The determinant, the inverse and its transpose; a determinant below 1e-4 leaves both as they were, with its line.
// False then.
bool get_matrice_inverse_transposee();

}  // namespace Tabrix_Matrix_Transformations
