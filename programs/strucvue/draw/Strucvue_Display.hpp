// What a window draws its scene with: the view, the light, the glyphs and the OpenGL target while one is bound.
#pragma once

#include <memory>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "scene/Scene_Drawing.hpp"

namespace Strucvue_View {

// Owned by the window beside its scene and handed to every routine that draws: one per OpenGL context.
struct Display {
  View_State view;
  Lighting lighting;
  Strucvue_Glyphs::Glyph_Settings glyphs;
  Strucvue_Glyphs::Glyph_Lists glyph_lists;
  // Set while an OpenGL target is bound; the target draws the scene it was bound with into this display's glyphs.
  bool gl_bound = false;
  std::unique_ptr<Scene_Drawing::Target> gl_target;
};

}  // namespace Strucvue_View
