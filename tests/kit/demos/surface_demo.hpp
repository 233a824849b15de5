// 3-D plots in small: the dome z = 1 - x^2 - y^2 over -1..1 as a surface and as a banded surface with contour
// lines, a ridge whose fold hides the floor behind it, and two stacked lines.
#pragma once

#include <vector>

#include "kit/kit.hpp"

namespace kit_demo {

inline constexpr int SurfN = 41;
inline constexpr int Top = 0x00C000, Under = 0x0000FF, Mesh = 0x008000;  // r + 256 g + 65536 b

inline std::vector<double> dome_grid() {
  std::vector<double> z;
  for (int j = 0; j < SurfN; ++j) {
    for (int i = 0; i < SurfN; ++i) {
      const double x = -1.0 + 2.0 * i / (SurfN - 1), y = -1.0 + 2.0 * j / (SurfN - 1);
      z.push_back(1.0 - x * x - y * y);
    }
  }
  return z;
}

// The view every 3-D demo uses: the presentation area 0.1 to 0.9 of the whole target.
inline void start_3d(int kind, int sets, double rotation, double elevation) {
  namespace K = vx::kit;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgNewPlot(kind, sets, 0);
  K::IPgArea(0.1, 0.1, 0.9, 0.9);
  K::IPgView3D(rotation, elevation);
}

inline void draw_dome(bool contours) {
  namespace K = vx::kit;
  start_3d(K::PgSurface3D, 4, 30.0, 20.0);
  K::IPgUnits(-1.0, -1.0, 1.0, 1.0);
  K::IPgUnitsZ(-1.0, 1.0);
  if (contours) {
    K::IPgContourLevels({0.0, 0.5, 0.99});
    K::IPgStyle(1, 4, 0, 0, 0, 0xFF0000);  // black lines; blue, yellow, green and magenta bands
    K::IPgStyle(2, 4, 0, 0, 0, 0x00FFFF);
    K::IPgStyle(3, 4, 0, 0, 0, 0x00FF00);
    K::IPgStyle(4, 4, 0, 0, 0, 0xFF00FF);
    K::IPgSurf3DataCont(dome_grid(), SurfN, SurfN);
  } else {
    K::IPgStyle(1, 4, 0, 0, Top, Top);
    K::IPgStyle(2, 4, 0, 0, Under, Under);
    K::IPgSurf3Data(dome_grid(), SurfN, SurfN);
  }
}

// z = 1 where y <= 0.4, else 0, over 0..1: seen from the front (rotation 0) its far slope hides the floor.
inline void draw_ridge(double rotation) {
  namespace K = vx::kit;
  start_3d(K::PgSurface3D, 2, rotation, 20.0);
  K::IPgUnits(0.0, 0.0, 1.0, 1.0);
  K::IPgUnitsZ(0.0, 1.0);
  K::IPgStyle(1, 4, 0, 0, Mesh, Top);
  K::IPgStyle(2, 4, 0, 0, Mesh, Under);
  std::vector<double> z;
  for (int j = 0; j < SurfN; ++j) {
    for (int i = 0; i < SurfN; ++i) z.push_back(j <= 16 ? 1.0 : 0.0);
  }
  K::IPgSurf3Data(z, SurfN, SurfN);
}

}  // namespace kit_demo
