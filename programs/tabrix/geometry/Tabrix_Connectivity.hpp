// The calculator's CONN: the neighbours of one atom, of every atom or of every atom of one species, through the
// library's distance listing, the bond distributions and the bond-valence sums, read back from distangle.out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Connectivity {

inline constexpr int Distance_Unit = 55;
inline constexpr const char* Distance_File = "distangle.out";

// The element of the central atom, and the atoms of the last ALL_X run.
struct Connectivity_Access;  // this module's write key, defined where it writes
struct Connectivity_Variables {
  std::string central_element{};
  std::vector<bool> atom_selected{};
};
// Written only by this module's files and by the tests' key.
using Connectivity_Store = vx::rt::Owned_State<Connectivity_Variables, Connectivity_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& central_element = Connectivity_Store::View.central_element;
inline constexpr const std::vector<bool>& atom_selected = Connectivity_Store::View.atom_selected;

// With SHAPE or VOL the polyhedron of each centre; else distangle.out is written and its report printed.
void calcul_connectivity_atom();
// What distangle.out holds for the CONN request, then the file closed and removed (kept with its setting).
void write_connectivity_report();
// One distance or angle line of the listing as a row of the bond or angle loop of tabrix.cif; nothing for a line
// without the marks it is read by. An operator that matches none of the group's gives the code "?".
void write_CIF_bond_line(std::string_view line);
void write_CIF_angle_line(std::string_view line);

}  // namespace Tabrix_Connectivity
