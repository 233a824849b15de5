// The cell record as the readers write it: the cell, its esds, volume and orientation matrix of a file read.
#pragma once

namespace Tabrix_Unit_Cell {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Cell_Record;

struct Reader_Access {
  static Cell_Record& cell_record();
};

// The files of readers/ alias this namespace as UC: it reads as the module and writes the cell record.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_Unit_Cell;
}  // namespace Reader_Writes

}  // namespace Tabrix_Unit_Cell
