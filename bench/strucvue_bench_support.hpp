// What the structure viewer's benchmarks share: a drawing target for the scene's display lists, and the scattered
// atoms of their scene files.
#pragma once

#include <cstdio>
#include <ostream>

#include "draw/Strucvue_Display.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "scene/Scene_Model.hpp"

namespace vx_bench {

// An offscreen OpenGL bitmap selected once, when there is a display, and bound to the benchmark's one scene and
// display: the scene's lists are then really filled.
inline void select_strucvue_display(Scene_Model::Scene& scene, Strucvue_View::Display& display) {
  static int bitmap = 0;
  if (bitmap == 0 && vx::kit::WInitialise()) {
    vx::kit::WBitmapCreate(bitmap, 600, 480);
    vx::kit::WglSelect(vx::kit::TargetBitmap, bitmap);
    Strucvue_View::bind_gl(scene, display, !vx::kit::Err_Kit);
  }
}

// count ATOM lines Fe1, Co2, O3, Fe4, ... at positions spread over the cell by the fractional parts of irrational
// steps, so that no two atoms coincide and every run writes the same file.
inline void write_scattered_atoms(std::ostream& out, int count) {
  const char* species[3] = {"Fe", "Co", "O"};
  for (int k = 0; k < count; ++k) {
    const double x = (k * 0.6180339887) - static_cast<int>(k * 0.6180339887);
    const double y = (k * 0.4142135624 + 0.1) - static_cast<int>(k * 0.4142135624 + 0.1);
    const double z = (k * 0.7320508076 + 0.2) - static_cast<int>(k * 0.7320508076 + 0.2);
    char line[96];
    std::snprintf(line, sizeof line, "ATOM %s%d %s %.5f %.5f %.5f\n", species[k % 3], k + 1, species[k % 3], x, y, z);
    out << line;
  }
}

}  // namespace vx_bench
