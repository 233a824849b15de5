// The structural report's tables copied from the loops of the archive CIF: atomic coordinates, anisotropic
// displacement parameters, bond lengths, angles, torsion angles and hydrogen bonds with their symmetry legends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Report_Tables {

// The loops of an archive CIF, block by block: item names in lower case, rows of values without their quotes.
struct CIF_Loop {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  // The column of an item (lower case), -1 when the loop lacks it.
  int column(std::string_view name) const;
};
struct CIF_Block {
  std::string name;  // after "data_", 32 characters at most
  std::vector<CIF_Loop> loops;
  const CIF_Loop* loop_with(std::string_view name) const;
};
struct Archive_Loops {
  std::vector<CIF_Block> blocks;
  bool read_error = false;  // a line could not be read: the blocks hold what came before it
};
// A row that holds fewer values than the loop's names (a file cut in a loop) keeps the values it has; a line with
// an unclosed quote is a read error, said in three lines, and ends the reading.
Archive_Loops read_archive_loops(std::string_view file_name);

struct Report_Tables_Access;  // this module's write key, defined where it writes
struct Report_Tables_Variables {
  // True when the last tables could not read the archive CIF to its end: they hold what was read.
  bool tables_read_error = false;
};
// Written only by this module's files and by the tests' key.
using Report_Tables_Store = vx::rt::Owned_State<Report_Tables_Variables, Report_Tables_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& tables_read_error = Report_Tables_Store::View.tables_read_error;

// The atom table and the anisotropic table of every data block of the archive CIF, into the kinds that are on.
void write_atom_tables();
// The bond, angle, torsion and hydrogen-bond tables of every data block, each with the legend of its own symmetry
// codes; a torsion whose value exceeds the settings' torsion limit in size is left out.
void write_geometry_tables();

}  // namespace Tabrix_Report_Tables
