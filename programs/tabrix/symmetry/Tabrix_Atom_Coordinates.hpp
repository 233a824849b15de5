// The calculator's atom coordinates moved: through the current matrix into the new axes, by a translation, or into
// the unit cell.
#pragma once

#include <array>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Atom_Coordinates {

struct Atom_Coordinates_Access;  // this module's write key, defined where it writes
struct Atom_Coordinates_Variables {
  // The coordinates of the last transformation by the matrix, one triple per atom in the atom list's order.
  std::vector<std::array<float, 3>> transformed_coordinates;
};
// Written only by this module's files and by the tests' key.
using Atom_Coordinates_Store =
    vx::rt::Owned_State<Atom_Coordinates_Variables, Atom_Coordinates_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<std::array<float, 3>>& transformed_coordinates =
    Atom_Coordinates_Store::View.transformed_coordinates;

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
