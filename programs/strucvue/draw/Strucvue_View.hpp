// The view of the scene: OpenGL state, the frame, pan and zoom, the rotation matrices and the mouse trackball.
#pragma once

#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_View {

struct Display;  // Strucvue_Display.hpp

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

// Set when an OpenGL target is bound (the main program binds field 1001, the picture export a bitmap); a frame
// without one draws nothing. Binding hands the scene's lists to OpenGL (Gl_Drawing), unbinding takes them away.
bool gl_bound(const Display& display);
void bind_gl(Scene_Model::Scene& scene, Display& display, bool bound);

// The OpenGL state of the viewer, set on the target bound now.
void init_gl_state(Display& display);
// One frame: background, light, the scene's lists, the frame shown; the change flags cleared. Returns 0.
int draw_scene(Scene_Model::Scene& scene, Display& display);
// Adds x2 - x1 to the x pan and y1 - y2 to the y pan (window pixels, y down).
void pan_view(Display& display, int x1, int y1, int x2, int y2);
// The point on the unit trackball sphere under the pointer.
void trackball_point(int px, int py, int width, int height, vx::rt::V3<float>& p);
// The turn from p0 to p1: 112.5 degrees per unit of their distance about their cross product.
void trackball_rotation(const vx::rt::V3<float>& p0, const vx::rt::V3<float>& p1, Strucvue_Orientation::Quaternion& q);
void reset_view_rotation(Display& display);

}  // namespace Strucvue_View
