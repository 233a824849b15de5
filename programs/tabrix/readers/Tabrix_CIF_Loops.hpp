// The item loops of a CIF read as plain lines: an item's column in its loop, the atom-site loop's size and place,
// the columns of the atom-site items, and the layout that lines up the numbers of a loop row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_CIF_Loops {

// The lines of a CIF as records of 256 characters, numbered from 1 as entry 0 onwards (line k is entry k - 1).
using CIF_Lines = std::vector<std::string>;
// A longer line is cut after its 256th character; a missing file gives no lines.
CIF_Lines read_CIF_lines(std::string_view file_name);

// The position, among the lines after the "loop_" of its loop, of the first line that contains the item; 0 when
// the item is absent or stands in no loop.
int GET_CIF_CHAMP_NUMOR(const CIF_Lines& lines, std::string_view item);
// The number of header lines beginning "_atom_site_" after the "loop_" of the item's loop, and the number of that
// "loop_" line. An absent item gives 0 and the number of lines; an item in no loop gives 0 and 0.
void GET_CIF_CHAMP_NB(const CIF_Lines& lines, std::string_view item, int& item_count, int& loop_line);

// Columns of the atom-site loop, 0 for an item it does not hold.
struct Atom_Site_Columns {
  int item_count = 0, loop_line = 0;
  int type_symbol = 0, fract_x = 0, fract_y = 0, fract_z = 0, U_iso_or_equiv = 0, adp_type = 0, calc_flag = 0,
      refinement_flags = 0, refinement_flags_posn = 0, refinement_flags_adp = 0, refinement_flags_occupancy = 0,
      occupancy = 0, site_symmetry = 0, disorder_assembly = 0, disorder_group = 0;
  int aniso_item_count = 0, aniso_loop_line = 0;
};
struct CIF_Loops_Access;  // this module's write key, defined where it writes
struct CIF_Loops_Variables {
  Atom_Site_Columns atom_site_columns{};
};
// Written only by this module's files and by the tests' key.
using CIF_Loops_Store = vx::rt::Owned_State<CIF_Loops_Variables, CIF_Loops_Access, ::Tabrix_Test_Access>;
inline constexpr const Atom_Site_Columns& atom_site_columns = CIF_Loops_Store::View.atom_site_columns;

// The fifteen item columns (not the counts and loop lines).
void get_atom_site_columns(const CIF_Lines& lines);
// The size and the "loop_" line of the atom-site loop, and of the aniso loop (GET_CIF_CHAMP_NB).
void locate_atom_site_loop(const CIF_Lines& lines);
void locate_atom_site_aniso_loop(const CIF_Lines& lines);
// The type-symbol and calc-flag columns alone, as the hydrogen treatment reads them.
void get_hydrogen_columns(const CIF_Lines& lines);

// The layout of n fields of 16 characters, 13 columns each, in mode 0 (coordinates and displacements), 100 (bond
// angles) or -100 (torsion angles); empty for another mode. At most 64 characters.
std::string write_CIF_loop_line(int n, const std::vector<std::string>& fields, int mode);

}  // namespace Tabrix_CIF_Loops
