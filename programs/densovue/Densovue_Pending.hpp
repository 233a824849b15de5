// Stand-ins for the plot window's commands not built yet: each notes its call and leaves the display as it was.
#pragma once

#include <string>
#include <vector>

namespace Densovue_Pending {

// The names of the stand-ins called, in order (tests read and clear it).
inline std::vector<std::string> Calls{};

// The map limits (40035), printing and export (40040 to 40043), the iso-surface view (40076).
void set_map_limits();
void print_view();
void export_metafile();
void export_postscript();
void export_ascii();
void draw_iso_surface();
void compute_iso_surface();
// The pointer read-out and the turning of the 3-D views: the mouse messages, and the status line of a drawing.
void mouse_button(int itype, float x, float y, int button);
void mouse_move(float x, float y);
void write_status_text();

}  // namespace Densovue_Pending
