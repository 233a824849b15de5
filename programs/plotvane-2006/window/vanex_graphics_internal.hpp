// What the sources of the plotting program's plots share: the write key to their record, the text styles and the picture each plot draws on.
#pragma once

#include "window/vanex_graphics.hpp"
#include "window/vanex_text_styles.hpp"

// The plots' write key to their record, for their own sources.
struct vanex_graphics::Graphics_Access {
  static Graphics_State& Values() { return Graphics_Record::Values; }
};

namespace vanex_graphics::detail {

using vanex_text_styles::apply_text;
using vanex_text_styles::pick;
using vanex_text_styles::position_letter;

// The window's picture (Plot_Bitmap) selected for a new plot: the one kept when the window has its size, else a new
// one of the window's size; 0 and nothing selected while a print or an export draws onto its paper.
int Begin_Plot_Picture();
// The plot's picture put on the window, unless a print or an export draws.
void End_Plot_Picture(int bitmap);

}  // namespace vanex_graphics::detail
