// The calculator's atom coordinates moved: through the current matrix into the new axes, by a translation, or into
// the unit cell.
#pragma once

#include <array>
#include <vector>

namespace Tabrix_Atom_Coordinates {

// The coordinates of the last transformation by the matrix, one triple per atom in the atom list's order.
inline std::vector<std::array<float, 3>> transformed_coordinates;

// Every atom through the transposed inverse of the current matrix, which it lists first; the atoms take the new
// coordinates under update_parameters. A singular matrix changes nothing.
void transf_coord();
// The transposed inverse of the current matrix as a matrix and as three equations.
void write_atomic_matrix();
// TRANSLATION: every atom as s x + t; the atoms take them under update_parameters.
void transl_coord();
// INSIDE: every coordinate brought into [0, 1), and the atoms listed.
void inside_unit_cell();
// One triple brought into [0, 1): c - floor(c).
void put_coord_in_cell(std::array<float, 3>& x);

}  // namespace Tabrix_Atom_Coordinates
