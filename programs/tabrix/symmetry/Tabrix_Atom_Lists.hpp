// The calculator's atom lists: the coordinate table with site multiplicities, the table of anisotropic
// displacement parameters with their principal values, and the Cartesian list with the SHAPE input file.
#pragma once

namespace Tabrix_Atom_Lists {

// The atoms came from a control file: the Occ column is then the control-file one, the site occupancy derived.
// Set by the structure-file readers.
inline bool control_file_input = false;

// ATOM_LIST / WRITE_ADP: the coordinate table, or with WRITE_ADP the displacement table; with a space group the
// multiplicity and Occ of each atom are worked out and kept. Its CIF loops too while ACTA is on.
void write_atoms_list();
// The Cartesian coordinates in the settings' frame, and tabrix_shape.dat when CONN SHAPE asked for it.
void write_atoms_list_cart();

}  // namespace Tabrix_Atom_Lists
