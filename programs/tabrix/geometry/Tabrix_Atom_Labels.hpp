// The calculator's atom labels with their operator suffix "_$n" turned into positions, and the bond angles and
// angles of bond vectors of ANG.
#pragma once

#include <string_view>

#include "geometry/Tabrix_Metric.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Atom_Labels {

using Tabrix_Metric::Point;

// The position the last successful lookup found.
struct Atom_Labels_Access;  // this module's write key, defined where it writes
struct Atom_Labels_Variables {
  Point label_coordinates{};
};
// Written only by this module's files and by the tests' key.
using Atom_Labels_Store = vx::rt::Owned_State<Atom_Labels_Variables, Atom_Labels_Access, ::Tabrix_Test_Access>;
inline constexpr const Point& label_coordinates = Atom_Labels_Store::View.label_coordinates;

// The atom of a label (the whole label, any case; the last atom of that label when several have it), moved by
// operator n when the label ends in "_$n" (not brought back into the cell). False with its message printed when
// the label holds "$*", names an operator that does not exist or an atom that is not in the list.
bool find_label_atom(std::string_view label, int& atom_index, Point& position);
// The label of atom `atom` (from 1) of request `request` (from 1) of the list of kind "dist", "diff", "ang" or
// "plane"; on success the position is also in label_coordinates.
void get_label_atom_coord(std::string_view kind, int request, int atom, int& atom_index, bool& found);

// The angle (deg) at B of A-B-C when every coordinate of D is below -98, else the angle of the vectors B->A and
// C->D; not a number when one of the two vectors has no length.
float angle_calculation(const Point& A, const Point& B, const Point& C, const Point& D);
// Every request of ANG, in order.
void calcul_angles();

}  // namespace Tabrix_Atom_Labels
