// The write key of Tabrix_Banner, for the sources of the module that write its variables.
#pragma once

#include "help/Tabrix_Banner.hpp"

struct Tabrix_Banner::Banner_Access {
  static constexpr Banner_Variables& values() { return Banner_Store::Values; }
};
