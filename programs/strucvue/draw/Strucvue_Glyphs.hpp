// The sphere, bond and arrow shapes as display lists of GLU's quadrics, their settings, and view quaternions.
#pragma once

#include <GL/gl.h>

#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_View {
struct Display;
}

namespace Strucvue_Glyphs {

using Strucvue_Orientation::Quaternion;
using Strucvue_View::Display;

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

// The counts while the view is dragged.
inline constexpr int Coarse_Sphere_Slices = 6;
inline constexpr int Coarse_Cylinder_Slices = 2;
inline constexpr int Coarse_Cylinder_Stacks = 1;
inline constexpr int Coarse_Arrow_Slices = 6;
inline constexpr int Coarse_Arrow_Stacks = 1;
inline constexpr int Min_Slices = 6, Max_Slices = 60;

// ---- the glyph lists: 0 until first compiled, then kept and reused by every later compilation -----------------
struct Glyph_Lists {
  GLuint atom_sphere_glyph = 0;    // radius sphere_radius about the origin
  GLuint atom_sphere_faces = 0;    // the same sphere's faces alone, for callers that cull its back faces
  GLuint bond_cylinder_glyph = 0;  // from 0 to 1 along x, closed at both ends
  GLuint moment_arrow_glyph = 0;   // unit length along x from arrow_start: shaft, then cone
  GLuint axis_arrow_glyph = 0;     // unit length along x from -0.5, fixed
};

// Each compiles one glyph with the OpenGL context current (the sphere both its lists).
void build_atom_sphere_list(Display& display);
void build_bond_cylinder_list(Display& display);
void build_moment_arrow_list(Scene_Model::Scene& scene, Display& display);
void build_axis_arrow_list(Display& display);

// The fine counts back, and sphere, moment arrow and bond cylinder compiled again (the axis arrow never is).
void set_fine_glyphs(Scene_Model::Scene& scene, Display& display);
// Sphere 6 x 6, cylinder 2 slices, arrow 6 slices (the fine counts kept), and the three compiled again.
void set_coarse_glyphs(Scene_Model::Scene& scene, Display& display);
// s from 6 to 60 becomes the fine and current slice count of all three; other values change nothing.
void set_glyph_slices(Scene_Model::Scene& scene, Display& display, int s);
// Percentages of the unit arrow length; values out of range change nothing.
void set_arrow_shaft_radius(Scene_Model::Scene& scene, Display& display, int p);  // p >= 5
void set_arrow_head_radius(Scene_Model::Scene& scene, Display& display,
                           int p);   // p >= 5, and never narrower than the shaft
void set_arrow_head_length(Scene_Model::Scene& scene, Display& display, int p);   // 5 to 95: the shaft is (100 - p) %

// ---- quaternions (w, x, y, z) taken as unit quaternions ---------------------------------------------------------
// The rotation matrix, 16 reals column by column as glMultMatrixf takes it.
void quaternion_to_gl_matrix(const Quaternion& q, vx::rt::FVec<float, 16>& m);
using Strucvue_Orientation::quaternion_to_axis_angle;
// v turned by q: the vector part of q (0, v) q*.
void rotate_by_quaternion(const Quaternion& q, const vx::rt::V3<float>& v, vx::rt::V3<float>& r);

}  // namespace Strucvue_Glyphs
