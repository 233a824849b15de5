// The drawing of a section of the map: a layer, a sum of layers or a plane as line contours, filled contours or a 3-D contour surface, with its frame, labels, atom overlay and legend.
#pragma once

#include <array>

namespace Densovue_Sections {

// Four corners in the order of frame_corners: X1, Y1, ... X4, Y4 in the presentation units.
using Corners = std::array<float, 8>;

void draw_density_section();
// The outline through the corners with 11 ticks on the lower and left edges and, outside plane mode, the limits.
void draw_section_frame(const Corners& c);
// The two triangles of the drawn box outside an oblique cell, in the background colour.
void mask_oblique_corners(const Corners& c, int orientation);
void draw_atom_overlay();

// The orientation code of the last oblique drawing (0, 1 or 2).
inline int Last_Orientation = 0;
// Set while a hard copy is drawn: the picture's figures go to the hard copy, and the copy of the bitmap onto the
// window, which would lay the screen's pixels over them, is left out.
inline bool Hardcopy_Drawing = false;
// The number of pictures drawn (tests read it).
inline int Pictures_Drawn = 0;

}  // namespace Densovue_Sections
