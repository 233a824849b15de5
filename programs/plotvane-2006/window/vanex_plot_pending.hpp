// The count of every call of the main window's plot and mouse routines, which the tests read to see what a message reached.
#pragma once

#include <string_view>

namespace vanex_plot_pending {

// Counts a call; the built routines note theirs too, so that tests see what a redraw reached.
void Note(std::string_view routine);
// How often a routine of the plots was called since the last clear.
int Calls(std::string_view routine);
void Clear_Calls();

}  // namespace vanex_plot_pending
