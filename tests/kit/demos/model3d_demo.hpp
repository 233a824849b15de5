// The 3-D model's demo: a small grid surface built through the model store as the plotting program builds its
// pattern sets, lit and seen from above at an angle.
#pragma once

#include <cmath>
#include <vector>

#include "kit/kit.hpp"

namespace kit_demo {

// A grid of nx x ny points over x and z in -1.5 .. 1.5 and -1 .. 1, height y = h(x, z), numbered row by row; the
// cells are facets of material 1 given as closed lists of five numbers, the first repeated.
template <typename Height>
void grid_model(int nx, int ny, Height h, int colour = 160 + 256 * 50 + 65536 * 192) {
  std::vector<double> x, y, z;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      x.push_back(-1.5 + 3.0 * i / (nx - 1));
      z.push_back(-1.0 + 2.0 * j / (ny - 1));
      y.push_back(h(x.back(), z.back()));
    }
  }
  vx::kit::W3dNew(3 * nx * ny, 9 * nx * ny, 30);
  vx::kit::W3dVertices(x, y, z, nx * ny);
  vx::kit::W3dMaterialN(1);
  std::vector<int> cell(5);
  for (int j = 1; j < ny; ++j) {
    for (int i = 1; i < nx; ++i) {
      const int v = (j - 1) * nx + i;
      cell = {v, v + 1, v + nx + 1, v + nx, v};
      vx::kit::W3dFacet(cell, 5, 1);
    }
  }
  vx::kit::W3dMaterial(1, colour);
}

// A bump on a gentle wave.
inline double bump(double x, double z) { return 0.8 * std::exp(-2.0 * (x * x + z * z)) + 0.1 * std::sin(3.0 * x); }

// The demo scene: a 24 x 16 grid of the bump, lit smooth from above and in front, seen from the front at 22.5
// degrees elevation, drawn into the frame WglSelect has bound; WglSwapBuffers shows it.
inline void lit_grid_scene(int method = vx::kit::W3dLitSmooth) {
  grid_model(24, 16, bump);
  vx::kit::W3dLight(0.0, 8.4853, 8.4853);
  vx::kit::W3dEye(0.0, 3.0, 7.2, 0.0, 0.0, 0.0);
  vx::kit::IGrColourN(0);
  vx::kit::W3dRender(method);
}

}  // namespace kit_demo
