// The view of the scene: OpenGL state, the frame, pan and zoom, the rotation matrices and the mouse trackball.
#pragma once

#include "draw/Strucvue_Display.hpp"
#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_View {

// Binding an OpenGL target (see gl_bound) hands the scene's lists to OpenGL (Gl_Drawing), unbinding takes them away.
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
