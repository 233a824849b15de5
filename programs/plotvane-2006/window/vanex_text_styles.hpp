// The plots' text styles: the preferences' choice lists read safely and a style's colour and font applied.
#pragma once

#include "core/vanex_preferences.hpp"
#include "kit/kit.hpp"

namespace vanex_text_styles {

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

}  // namespace vanex_text_styles
