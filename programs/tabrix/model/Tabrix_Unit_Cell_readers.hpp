// The cell record as the readers write it: the cell, its esds, volume and orientation matrix of a file read.
#pragma once

#include "model/Tabrix_Unit_Cell.hpp"

namespace Tabrix_Unit_Cell {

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
