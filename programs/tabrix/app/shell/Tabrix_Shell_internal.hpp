// The write key of Tabrix_Shell, for the sources of the module that write its variables.
#pragma once

#include "app/shell/Tabrix_Shell.hpp"

struct Tabrix_Shell::Shell_Access {
  static constexpr Shell_Variables& values() { return Shell_Store::Values; }
};
