// The cell record as the readers write it: the cell, its esds, volume and orientation matrix of a file read.
#pragma once

#include "model/Tabrix_Unit_Cell.hpp"

namespace Tabrix_Unit_Cell {

struct Reader_Access {
  static constexpr Cell_Record& cell_record = Store::Values;
};

// The files of readers/ alias this namespace as UC: it reads as the module and writes the cell record.
namespace Reader_Writes {
using namespace Tabrix_Unit_Cell;
inline constexpr Cell_Record& cell_record = Reader_Access::cell_record;
}  // namespace Reader_Writes

}  // namespace Tabrix_Unit_Cell
