// What the sources of the plotting program's plots share: the choice lists read safely and the text styles applied.
#pragma once

#include "kit/kit.hpp"
#include "vanex_preferences.hpp"

namespace vanex_graphics::detail {

// Choices are 1-based; a value off its list takes the first entry, so a damaged preferences file cannot index past.
template <typename T, int N>
T pick(const T (&list)[N], int k) {
  return list[(k >= 1 && k <= N) ? k - 1 : 0];
}

// The colour and font of a text style: width size/1000, height twice that.
inline void apply_text(const vanex_preferences::Text_Style& t) {
  namespace VP = vanex_preferences;
  vx::kit::IGrColourN(t.colour);
  vx::kit::WGrTextFont(pick(VP::Font_Codes, t.font), pick(VP::Text_Style_Codes, t.style), VP::Milli_To_Real(t.size),
                       VP::Milli_To_Real_Double(t.size));
}
inline char position_letter(int position) { return pick(vanex_preferences::Position_Codes, position); }

// The window's picture (Plot_Bitmap) selected for a new plot: the one kept when the window has its size, else a new
// one of the window's size; 0 and nothing selected while a print or an export draws onto its paper.
int Begin_Plot_Picture();
// The plot's picture put on the window, unless a print or an export draws.
void End_Plot_Picture(int bitmap);

}  // namespace vanex_graphics::detail
