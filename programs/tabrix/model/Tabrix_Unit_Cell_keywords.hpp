// The cell record as the keywords write it: CELL and the orientation matrix of UB_MATRIX.
#pragma once

namespace Tabrix_Unit_Cell {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Cell_Record;

struct Keyword_Access {
  static Cell_Record& cell_record();
};

// The files of keywords/ alias this namespace as UC: it reads as the module and writes the cell record.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Keyword_Writes {
using namespace Tabrix_Unit_Cell;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Unit_Cell
