// The generic-graphs window's write key to its records, for the module's own sources.
#pragma once

#include "viewers/generic/vanex_generic_graphs.hpp"

struct vanex_generic_graphs::Generic_Access {
  static Generic_Graph_Record& Store() { return Generic_Graph_Store_Record::Values; }
  static Sequential_Selection_Record& Selection() { return Sequential_Selection_Store::Values; }
  static Generic_Window_Handle& Window() { return Generic_Window_Record::Values; }
};
