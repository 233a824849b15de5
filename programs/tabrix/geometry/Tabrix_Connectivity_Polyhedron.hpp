// The calculator's coordination polyhedron of CONN with SHAPE or VOL: the neighbours of one atom up to d_max, the
// CIF bond lines, the input file of SHAPE and the polyhedron volume; with the species charge helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/Tabrix_Metric.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Connectivity_Polyhedron {

using Tabrix_Metric::Point;

// The polyhedron of the last calcul_connect: vertex 1 is the central atom.
struct Vertex {
  Point position{}, cartesian{};
  std::string label;  // the central atom's whole label; a neighbour's first 4 characters
};
struct Polyhedron_Access;  // this module's write key, defined where it writes
struct Polyhedron_Variables {
  std::vector<Vertex> polyhedron{};
  float polyhedron_volume = 0.f;
};
// Written only by this module's files and by the tests' key.
using Polyhedron_Store = vx::rt::Owned_State<Polyhedron_Variables, Polyhedron_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<Vertex>& polyhedron = Polyhedron_Store::View.polyhedron;
inline constexpr const float& polyhedron_volume = Polyhedron_Store::View.polyhedron_volume;

// The neighbours of the CONN centre atom_label up to d_max (0.1 A and d_max included) through every operator of the
// current group and the lattice translations that reach d_max, each distinct position once; the bond loop's rows
// are kept in the CIF block values, and written to tabrix.cif while ACTA is on.
void calcul_connect();

// The number (from 1) of the current group's first operator of that text; 0 when none has it.
int get_symm_op_number(std::string_view text);
// The name of the SHAPE file of a centre label, with no path separator nor ".." left in it.
std::string shape_file_name(std::string_view label);

}  // namespace Tabrix_Connectivity_Polyhedron
