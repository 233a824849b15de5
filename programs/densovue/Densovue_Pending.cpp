// Each stand-in keeps to what its finished routine promises its callers, so that the frame around it runs as it will.
#include "Densovue_Pending.hpp"

#include "Densovue_State.hpp"

namespace Densovue_Pending {

namespace DS = Densovue_State;

void plot_fourier_map() { Calls.emplace_back("plot_fourier_map"); }

void instruction_dialog(int page, bool initialise) {
  Calls.push_back("instruction_dialog " + std::to_string(page) + (initialise ? " initialise" : ""));
  DS::State.cancelled = true;
}


}  // namespace Densovue_Pending
