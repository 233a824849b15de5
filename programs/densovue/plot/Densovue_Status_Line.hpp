// The plot window's status line: the description of the drawn section or plane, and the fixed-width fields it and the pointer's read-out are written in.
#pragma once

#include <cstddef>
#include <string>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Pointer {

// A right-aligned fixed-point field of w characters with d decimals, all stars when the number does not fit.
std::string fixed_field(float v, int w, int d);
// The axes (0 x, 1 y, 2 z) horizontal, vertical and of the layer of a section axis, as the section drawing uses them.
struct Section_Axes {
  int h, v, layer;
};
Section_Axes section_axes(int section_axis);
// The text in status-bar part 1, cut or filled with blanks to width.
void show_in_status(const std::string& text, std::size_t width);
// The description of the current section (100 characters), and the same shown in status-bar part 1.
std::string status_line_text(Densovue_Window::Session& session);
void write_status_text(Densovue_Window::Session& session);

}  // namespace Densovue_Pointer
