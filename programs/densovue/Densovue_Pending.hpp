// A stand-in for the viewer's map display, not built yet: it notes its call and does only what its callers rely on.
#pragma once

#include <string>
#include <vector>

namespace Densovue_Pending {

// The names of the stand-ins called, in order (tests read and clear it).
inline std::vector<std::string> Calls{};

// The display of the current map: returns at once.
void plot_fourier_map();

}  // namespace Densovue_Pending
