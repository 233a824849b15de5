// Stand-ins for the viewer's routines that are not built yet (the map display, the instruction dialog): each notes its call and does only what its callers rely on.
#pragma once

#include <string>
#include <vector>

namespace Densovue_Pending {

// The names of the stand-ins called, in order (tests read and clear it).
inline std::vector<std::string> Calls{};

// The display of the current map: returns at once.
void plot_fourier_map();
// The instruction dialog on a page (-1 the title alone, 0 none), from its defaults when initialise is set: the user
// cannot accept it yet, so it leaves cancelled set.
void instruction_dialog(int page, bool initialise);
}  // namespace Densovue_Pending
