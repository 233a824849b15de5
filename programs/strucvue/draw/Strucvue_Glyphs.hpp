// The sphere, bond and arrow shapes as display lists of GLU's quadrics, their settings, and view quaternions.
#pragma once

#include <GL/gl.h>

#include "draw/Strucvue_Display.hpp"
#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_Glyphs {

using Strucvue_Orientation::Quaternion;
using Strucvue_View::Display;

// The counts while the view is dragged.
inline constexpr int Coarse_Sphere_Slices = 6;
inline constexpr int Coarse_Cylinder_Slices = 2;
inline constexpr int Coarse_Cylinder_Stacks = 1;
inline constexpr int Coarse_Arrow_Slices = 6;
inline constexpr int Coarse_Arrow_Stacks = 1;
inline constexpr int Min_Slices = 6, Max_Slices = 60;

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
