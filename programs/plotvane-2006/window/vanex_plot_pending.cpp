/*
 * Tallies calls by routine name in one process-wide map that Note raises, Calls reads and
 * Clear_Calls empties.
 */
#include "window/vanex_plot_pending.hpp"

#include <map>
#include <string>

namespace vanex_plot_pending {
namespace {
std::map<std::string, int, std::less<>>& counts() {
  // Never freed, so a call noted while the program exits still finds the map.
  static std::map<std::string, int, std::less<>>& c = *new std::map<std::string, int, std::less<>>;
  return c;
}
}  // namespace

void Note(std::string_view routine) { ++counts()[std::string(routine)]; }

int Calls(std::string_view routine) {
  const auto it = counts().find(routine);
  return it == counts().end() ? 0 : it->second;
}
void Clear_Calls() { counts().clear(); }

}  // namespace vanex_plot_pending
