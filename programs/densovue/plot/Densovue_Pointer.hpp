// The plot window's pointer: the read-out of coordinates and density under the pointer, the turning of the 3-D
// contour view and of the iso-surface view with the mouse, and the status line that describes the drawn section.
#pragma once

#include <string>

#include "Densovue_Status_Line.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Pointer {

// The mouse messages of the drawing area; positions in the window's graphics units (0..1 from the bottom left).
void pointer_pressed(Densovue_Window::Session& session, float x, float y, int button);
void pointer_released(Densovue_Window::Session& session);
void pointer_moved(Densovue_Window::Session& session, float x, float y);
// The iso-surface view's drag, with the pointer in the drawing's units: the left button turns about y and x, the
// right one about z and zooms by 1.05 or 0.95.
void iso_moved(Densovue_Window::Session& session, float x, float y);
// One turn of the iso-surface view by angle degrees about axis 1 (x), 2 (y) or 3 (z), without a redraw.
void turn_iso_view(Densovue_Window::Session& session, int axis, float angle);
// The read-out of a point given in the section's plot units; false (nothing written) when it lies outside the section.
bool read_out_text(Densovue_Window::Session& session, float h, float v, std::string& text);

}  // namespace Densovue_Pointer
