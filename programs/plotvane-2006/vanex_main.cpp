#include "vanex_main.hpp"

#include <string>

#include "kit/kit.hpp"
#include "rt/units.hpp"
#include "vanex_xspace.hpp"

namespace vanex_main {

int plotvane_main() {
  if (!vx::kit::WInitialise()) {
    vx::rt::write_line(0, std::string(" => The plotting program needs a display: ")
                              .append(vx::kit::Err_Kit_Mess.trimmed()));
    return 1;
  }
  vanex_xspace::Register_Xspace_Dialogs();
  return 0;
}

}  // namespace vanex_main
