// The generic-graphs window's write key to its records, for the module's own sources.
#pragma once

#include "viewers/generic/vanex_generic_graphs.hpp"

struct vanex_generic_graphs::Generic_Access {
  static constexpr Generic_Graph_Record& Store = Generic_Graph_Store_Record::Values;
  static constexpr Sequential_Selection_Record& Selection = Sequential_Selection_Store::Values;
  static constexpr Generic_Window_Handle& Window = Generic_Window_Record::Values;
};
