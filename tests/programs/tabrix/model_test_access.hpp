// The tests' key to the calculator's model: a test sets up the crystal and the cell it needs through it.
#pragma once

#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Unit_Cell.hpp"

struct Tabrix_Test_Access {
  static constexpr Tabrix_Crystal_Data::Crystal_Data& crystal_data = Tabrix_Crystal_Data::Store::Values;
  // The cell record as a test sets it up: derived values too, where a case needs them without the derivation.
  static constexpr Tabrix_Unit_Cell::Cell_Record& cell_record = Tabrix_Unit_Cell::Store::Values;
};

namespace Tabrix_Crystal_Data {

// Tests alias this namespace as CD: it reads as the module and writes the crystal.
namespace Test_Writes {
using namespace Tabrix_Crystal_Data;
inline constexpr Crystal_Data& crystal_data = ::Tabrix_Test_Access::crystal_data;
}  // namespace Test_Writes

}  // namespace Tabrix_Crystal_Data
