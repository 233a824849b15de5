// The viewer's main program.
#include "recivue_main.hpp"

#include "recivue_init.hpp"
#include "rt/io.hpp"

namespace RCVU_MAIN {

int recivue_main() {
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  // The main window and its message loop are not built yet: say so rather than open nothing silently.
  vx::rt::write(6, "(a)", " => Not available in this build: the main window of the reciprocal-space viewer");
  return 1;
}

}  // namespace RCVU_MAIN
