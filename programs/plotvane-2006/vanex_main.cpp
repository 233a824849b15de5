#include "vanex_main.hpp"

#include "kit/kit.hpp"
#include "vanex_xspace.hpp"

namespace vanex_main {

int plotvane_main() {
  if (!vx::kit::WInitialise()) return 1;
  vanex_xspace::Register_Xspace_Dialogs();
  return 0;
}

}  // namespace vanex_main
