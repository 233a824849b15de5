// Contours of f = x + y on a 41 x 41 grid over 0 to 1 in both directions: lines at 0.5, 1.0 and 1.5 in red, green
// and blue, or the four bands between them filled with a key, or a gradient from black to red.
#pragma once

#include <vector>

#include "kit/kit.hpp"

namespace kit_demo {

inline constexpr int ContourN = 41;
inline const int Band_Colours[4] = {0xFF0000 /* blue */, 0x00FF00, 0x00FFFF, 0x0000FF};
enum class Contour_View { Lines, Bands, Gradient };

inline std::vector<double> plane_grid() {
  std::vector<double> z;
  for (int j = 0; j < ContourN; ++j) {
    for (int i = 0; i < ContourN; ++i) z.push_back((i + j) / double(ContourN - 1));
  }
  return z;
}

// z: the grid drawn, f = x + y unless given.
inline void draw_contour_demo(Contour_View view, const std::vector<double>& z = plane_grid()) {
  namespace K = vx::kit;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgArea(0.1, 0.1, 0.9, 0.9);
  K::IPgUnits(0.0, 0.0, 1.0, 1.0);
  K::IPgContourLevels({0.5, 1.0, 1.5});
  if (view == Contour_View::Lines) {
    K::IPgNewPlot(K::PgContourPlot, 3, 0);
    K::IPgStyle(1, 0, 0, 0, 255, 255);
    K::IPgStyle(2, 0, 0, 0, 255 * 256, 255 * 256);
    K::IPgStyle(3, 0, 0, 0, 255 * 65536, 255 * 65536);
    K::IPgContourLines(z, ContourN, ContourN);
  } else if (view == Contour_View::Bands) {
    K::IPgNewPlot(K::PgContourPlot, 4, 0);
    for (int s = 1; s <= 4; ++s) K::IPgStyle(s, 4, 0, 0, Band_Colours[s - 1], Band_Colours[s - 1]);
    K::IPgConFill2(z, ContourN, ContourN);
    K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
    K::IPgContourKey();
  } else {
    K::IPgNewPlot(K::PgContourPlot, 2, 0);
    K::IPgStyle(1, 4, 0, 0, 0, 0);
    K::IPgStyle(2, 4, 0, 0, 255, 255);
    K::IPgConGrad2(z, ContourN, ContourN);
  }
}

}  // namespace kit_demo
