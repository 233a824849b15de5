// What a window draws its scene with: the view, the light, the glyphs and the OpenGL target while one is bound.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "rt/array.hpp"
#include "scene/Scene_Drawing.hpp"

// The records of a display sit here, below the view and the glyphs that fill them, so that both take the display
// without including each other.
namespace Strucvue_Glyphs {

// ---- glyph settings (the moment arrow also begins at the scene's arrow_start) ------------------------------------
struct Glyph_Settings {
  double sphere_radius = 0.3;
  double cylinder_radius = 0.05;
  double shaft_radius = 0.07;
  double head_radius = 0.27;
  double shaft_length = 0.7;  // the head takes the rest of the unit length
  int sphere_slices = 20;     // slices and stacks of the sphere
  int cylinder_slices = 20, cylinder_stacks = 1;
  int arrow_slices = 20, arrow_stacks = 1;
  int fine_sphere_slices = 20, fine_cylinder_slices = 20, fine_cylinder_stacks = 1;
  int fine_arrow_slices = 20, fine_arrow_stacks = 1;
};

// ---- the glyph lists: 0 until first compiled, then kept and reused by every later compilation -----------------
struct Glyph_Lists {
  GLuint atom_sphere_glyph = 0;    // radius sphere_radius about the origin
  GLuint atom_sphere_faces = 0;    // the same sphere's faces alone, for callers that cull its back faces
  GLuint bond_cylinder_glyph = 0;  // from 0 to 1 along x, closed at both ends
  GLuint moment_arrow_glyph = 0;   // unit length along x from arrow_start: shaft, then cone
  GLuint axis_arrow_glyph = 0;     // unit length along x from -0.5, fixed
};

}  // namespace Strucvue_Glyphs

namespace Strucvue_View {

using Matrix4 = vx::rt::FVec<float, 16>;  // column by column, as OpenGL takes it
inline constexpr Matrix4 Identity4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

struct View_State {
  int pan_x = 0, pan_y = 0;  // pixels, y up
  float zoom = 1.0f;         // half side of the visible square over the scene's extent: larger shows more
  int window_width = 0, window_height = 0;
  Matrix4 rotation = Identity4;
  Matrix4 inverse_rotation = Identity4;
};

// The light and the material of every frame.
struct Lighting {
  vx::rt::FVec<float, 4> material_specular{1.0f, 1.0f, 1.0f, 1.0f};
  int material_shininess = 80;
  vx::rt::FVec<float, 4> light_ambient{0.05f, 0.05f, 0.05f, 1.0f};
  vx::rt::FVec<float, 4> light_diffuse{0.9f, 0.9f, 0.9f, 1.0f};
  vx::rt::FVec<float, 4> light_position{0.0f, 0.0f, 50.0f, 0.0f};  // directional, fixed to the viewer
};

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

// Set when an OpenGL target is bound (the main program binds field 1001, the picture export a bitmap); a frame
// without one draws nothing.
inline bool gl_bound(const Display& display) { return display.gl_bound; }

}  // namespace Strucvue_View
