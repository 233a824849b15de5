// The resolution store's write key, for the reader and the report (which zeroes the coefficients a table replaces).
#pragma once

#include "pattern_data/Vardex_Resolution_File.hpp"

struct Vardex_Resolution_File::Resolution_Access {
  static constexpr Resolution_Variables& Values = Resolution_Store::Values;
  static constexpr Resolution_Tables& Tables = Resolution_Store::Tables;
};
