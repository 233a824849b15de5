// Run set-up: the sequence of the set-up steps.
#include "setup/Vardex_Setup.hpp"

#include "driver/Vardex_Front_End.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup {

void Treat_Control_Content() { Vardex_Front_End::Stop_Not_Available("the run set-up"); }

}  // namespace Vardex_Setup
