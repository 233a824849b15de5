// Stand-ins for the plot window's commands not built yet: each notes its call and leaves the display as it was.
#pragma once

#include <string>
#include <vector>

namespace Densovue_Pending {

// The names of the stand-ins called, in order (tests read and clear it).
inline std::vector<std::string> Calls{};

// The iso-surface box (40035 in the iso-surface view) and the iso-surface view (40076).
void set_iso_box();
void draw_iso_surface();
void compute_iso_surface();
// The turning of the iso-surface view with the mouse.
void mouse_move(float x, float y);

}  // namespace Densovue_Pending
