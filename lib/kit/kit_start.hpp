// The start of a window program: the kit opened, or the one line that says why it cannot be.
#pragma once

#include <string>
#include <string_view>

#include "kit/kit.hpp"
#include "rt/units.hpp"

namespace vx::kit {

// Opens the kit as WInitialise does. Without a display it writes " => <who> needs a display: <reason>" on the error
// unit and gives false: the caller ends with status 1 and has touched no file.
inline bool Start_Or_Say(std::string_view who) {
  if (WInitialise()) return true;
  vx::rt::write_line(0, std::string(" => ").append(who).append(" needs a display: ").append(Err_Kit_Mess.trimmed()));
  return false;
}

}  // namespace vx::kit
