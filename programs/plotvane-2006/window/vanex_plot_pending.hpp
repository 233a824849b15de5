// The plot, redraw and mouse routines of the main window as they stand until their drawing is built: each routed call is counted.
#pragma once

#include <string_view>

namespace vanex_plot_pending {

// How often a routine of the plots was called since the last clear.
int Calls(std::string_view routine);
void Clear_Calls();

}  // namespace vanex_plot_pending
