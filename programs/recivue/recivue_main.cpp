// The viewer's main program.
#include "recivue_main.hpp"

#include <string>

#include "kit/kit.hpp"
#include "kit/kit_start.hpp"
#include "recivue_gene.hpp"
#include "recivue_init.hpp"
#include "recivue_view_access.hpp"
#include "rt/units.hpp"

// Runs a session from settings to window close; values() returns a reference, so its callers share
// one view state.
RCVU_PARAM::View_Variables& RCVU_PARAM::View_Access::values() { return View_Store::Values; }

namespace RCVU_MAIN {

int recivue_main() {
  RCVU_INIT::LOAD_SETTINGS_RCVU();
  // Follows the settings load so that an argument's folder replaces the remembered one.
  const std::string named = RCVU_INIT::LINE_ARGUMENTS();
  // Failure returns 1 before the save, leaving the remembered folder unchanged.
  if (!vx::kit::Start_Or_Say("The window program")) return 1;
  RCVU_INIT::MAIN_WINDOW();
  RCVU_GEN::GENERAL_PROC(named);
  RCVU_INIT::SAVE_SETTINGS_RCVU();
  vx::kit::WindowClose();
  return 0;
}

}  // namespace RCVU_MAIN
