// The recorder of the main-window calls: each call of a main-window routine noted with its arguments, for the tests.
#pragma once

#include <string>
#include <vector>

namespace vanex_window_record {

struct Window_Call {
  std::string name;
  std::vector<std::string> args;  // each argument as text (reals with 9 significant digits)
};

// The calls since the last clear, in order.
const std::vector<Window_Call>& calls();
void clear();
// How many calls of that routine were noted.
int count(const std::string& name);

}  // namespace vanex_window_record
