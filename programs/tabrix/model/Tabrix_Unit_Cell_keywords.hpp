// The cell record as the keywords write it: CELL and the orientation matrix of UB_MATRIX.
#pragma once

#include "model/Tabrix_Unit_Cell.hpp"

namespace Tabrix_Unit_Cell {

struct Keyword_Access {
  static constexpr Cell_Record& cell_record = Store::Values;
};

// The files of keywords/ alias this namespace as UC: it reads as the module and writes the cell record.
namespace Keyword_Writes {
using namespace Tabrix_Unit_Cell;
inline constexpr Cell_Record& cell_record = Keyword_Access::cell_record;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Unit_Cell
