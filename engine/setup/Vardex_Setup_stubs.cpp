// Run set-up: the steps whose sources have not landed yet stop the run.
#include "driver/Vardex_Front_End.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace FE = Vardex_Front_End;

// Each step names itself in the stop message. A step defined here must not be linked together with
// another definition of the same function.
void Pattern_Conditions(int) { FE::Stop_Not_Available("the pattern conditions of the run set-up"); }
void Pattern_Parameters_And_Data(int) { FE::Stop_Not_Available("the pattern data of the run set-up"); }
void Initial_Background(int) { FE::Stop_Not_Available("the initial background of the run set-up"); }
void Radiation_Index(int) { FE::Stop_Not_Available("the radiation index of the run set-up"); }
void Global_Options_And_Controls() { FE::Stop_Not_Available("the options and controls of the run set-up"); }
void Phase_Setup(int) { FE::Stop_Not_Available("the phases of the run set-up"); }
// Has no return statement, so it relies on the stop call not coming back with control.
bool Setup_Tail() { FE::Stop_Not_Available("the tail of the run set-up"); }

}  // namespace Vardex_Setup::detail
