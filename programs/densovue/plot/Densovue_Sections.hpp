// The drawing of a section of the map: a layer, a sum of layers or a plane as line contours, filled contours or a 3-D contour surface, with its frame, labels, atom overlay and legend.
#pragma once

#include <array>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Sections {

// Four corners in the order of frame_corners: X1, Y1, ... X4, Y4 in the presentation units.
using Corners = std::array<float, 8>;

void draw_density_section(Densovue_Window::Session& session);
// The outline through the corners with 11 ticks on the lower and left edges and, outside plane mode, the limits.
void draw_section_frame(Densovue_Window::Session& session, const Corners& c);
// The two triangles of the drawn box outside an oblique cell, in the background colour.
void mask_oblique_corners(const Corners& c, int orientation);
void draw_atom_overlay(Densovue_Window::Session& session);

}  // namespace Densovue_Sections
