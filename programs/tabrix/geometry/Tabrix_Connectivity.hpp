// The calculator's CONN: the neighbours of one atom, of every atom or of every atom of one species, through the
// library's distance listing, the bond distributions and the bond-valence sums, read back from distangle.out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Connectivity {

inline constexpr int Distance_Unit = 55;
inline constexpr const char* Distance_File = "distangle.out";

// The element of the central atom, and the atoms of the last ALL_X run.
inline std::string central_element;
inline std::vector<bool> atom_selected;

// With SHAPE or VOL the polyhedron of each centre; else distangle.out is written and its report printed.
void calcul_connectivity_atom();
// What distangle.out holds for the CONN request, then the file closed and removed (kept with its setting).
void write_connectivity_report();
// One distance or angle line of the listing as a row of the bond or angle loop of tabrix.cif; nothing for a line
// without the marks it is read by. An operator that matches none of the group's gives the code "?".
void write_CIF_bond_line(std::string_view line);
void write_CIF_angle_line(std::string_view line);

}  // namespace Tabrix_Connectivity
