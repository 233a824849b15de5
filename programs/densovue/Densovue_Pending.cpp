// The stand-in keeps to what the finished display promises its callers, so that the frame around it runs as it will.
#include "Densovue_Pending.hpp"

#include "Densovue_State.hpp"

namespace Densovue_Pending {

namespace DS = Densovue_State;

void plot_fourier_map() { Calls.emplace_back("plot_fourier_map"); }

}  // namespace Densovue_Pending
