// The calculator's atom lists: the coordinate table with site multiplicities, the table of anisotropic
// displacement parameters with their principal values, and the Cartesian list with the SHAPE input file.
#pragma once

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Atom_Lists {

struct Atom_Lists_Access;  // this module's write key, defined where it writes
struct Atom_Lists_Variables {
  // The atoms came from a control file: the Occ column is then the control-file one, the site occupancy derived.
  // Set by the structure-file readers.
  bool control_file_input = false;
};
// Written only by this module's files and by the tests' key.
using Atom_Lists_Store = vx::rt::Owned_State<Atom_Lists_Variables, Atom_Lists_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& control_file_input = Atom_Lists_Store::View.control_file_input;

// ATOM_LIST / WRITE_ADP: the coordinate table, or with WRITE_ADP the displacement table; with a space group the
// multiplicity and Occ of each atom are worked out and kept. Its CIF loops too while ACTA is on.
void write_atoms_list();
// The Cartesian coordinates in the settings' frame, and tabrix_shape.dat when CONN SHAPE asked for it.
void write_atoms_list_cart();

}  // namespace Tabrix_Atom_Lists
