// The calculator's current transformation matrix at work: its listing with its determinant, the cell in the new
// axes with the deviations of its lengths and its volume, and the inverse and transposed inverse of the matrix.
#pragma once

#include <array>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Matrix_Transformations {

struct Matrix_Transformations_Access;  // this module's write key, defined where it writes
struct Matrix_Transformations_Variables {
  // The cell of the last transformation, a' b' c' alpha' beta' gamma', and the deviations of its lengths.
  std::array<float, 6> new_cell{};
  std::array<float, 3> new_cell_esd{};
  vx::rt::M3<float> transf_matrix_inv{};
  vx::rt::M3<float> transf_matrix_inv_t{};
};
// Written only by this module's files and by the tests' key.
using Matrix_Transformations_Store =
    vx::rt::Owned_State<Matrix_Transformations_Variables, Matrix_Transformations_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<float, 6>& new_cell = Matrix_Transformations_Store::View.new_cell;
inline constexpr const std::array<float, 3>& new_cell_esd = Matrix_Transformations_Store::View.new_cell_esd;
inline constexpr const vx::rt::M3<float>& transf_matrix_inv = Matrix_Transformations_Store::View.transf_matrix_inv;
inline constexpr const vx::rt::M3<float>& transf_matrix_inv_t = Matrix_Transformations_Store::View.transf_matrix_inv_t;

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
