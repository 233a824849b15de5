// The seven loops that the completion of an archive CIF writes again in fixed columns while it copies the file:
// atom types, atom sites, anisotropic displacements, bonds, angles, torsion angles and hydrogen bonds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cif_writers/Tabrix_Archive_Geometry.hpp"

namespace Tabrix_Archive_Loop_Handlers {

// What the handlers need of the archive's atom-site loops: numbers of items and 1-based columns, 0 when absent.
struct Atom_Site_Columns {
  int item_count = 0, aniso_item_count = 0;
  int type_symbol = 0, fract_x = 0, refinement_flags = 0, occupancy = 0, site_symmetry = 0;
};
// The columns of the first atom-site loop and the item count of the first aniso loop of the lines; the
// refinement flags of a loop with split flags are its positions column.
Atom_Site_Columns atom_site_columns(const std::vector<std::string>& lines);

enum class Loop_Handler { Atom_Types, Atom_Sites, Aniso, Bonds, Angles, Torsions, Hydrogen_Bonds };

// The handler a line fires, tested in the order of the completion's rules; none for any other line.
std::optional<Loop_Handler> handler_for(std::string_view line);

// Writes the trigger line, the rest of the header where the handler copies it, the rows in fixed columns and an
// empty line. The rows are read from input[next] on; next is left at the line that ended the loop (an empty line,
// the next "loop_", "data_" or item line) or at the end, for the caller's rules to take. Given a structure, the
// bond and angle rows take the value(su) it gives them.
void handle_loop(Loop_Handler handler, std::string_view trigger, const std::vector<std::string>& input,
                 std::size_t& next, const Atom_Site_Columns& columns, std::vector<std::string>& output,
                 const Tabrix_Archive_Geometry::Structure* structure = nullptr);

}  // namespace Tabrix_Archive_Loop_Handlers
