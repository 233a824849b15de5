// The viewer's grid and section helpers: the periodic cell rule, the conversions between fractional, Cartesian and plane coordinates, the rotations, the section fills, the view rotation and the level colours.
#pragma once

#include "core/Densovue_State.hpp"

#include "rt/array.hpp"

namespace Densovue_Grid {

using Point = vx::rt::V3<float>;

// A coordinate's place on a periodic axis of n nodes, node k at (k-1)/n: the lower node, the upper one (node 1
// after node n) and the fraction between them.
struct Axis_Place {
  int lower = 1;
  int upper = 1;
  float fraction = 0.0f;
};
// t in [0, 1]; a node within 1e-4 of t is its lower node. A t outside [0, 1] is folded into it first, so that no
// coordinate ever names a node outside the axis.
Axis_Place locate_on_axis(float t, int n);
// The trilinear value of a periodic grid of the whole cell at the fractional point (each coordinate in [0, 1]);
// fractions of magnitude at most 1e-4 are taken as 0 when snap is set.
float periodic_value(const vx::rt::Arr3<float>& rho, float x, float y, float z, bool snap);

// Cr_Orth_cel (or Orth_Cr_cel) of the loaded cell times p, components of magnitude at most 1e-4 set to 0.
Point fractional_to_cartesian(Densovue_State::Session& session, const Point& p);
Point cartesian_to_fractional(Densovue_State::Session& session, const Point& p);
// Plane coordinates (I, H, J) and Cartesian ones, oriented by the display's plane_tilt and plane_turn.
Point plane_to_cartesian(Densovue_State::Session& session, const Point& p);
Point cartesian_to_plane(Densovue_State::Session& session, const Point& p);
// The rotations of a vector by an angle in degrees.
Point rotate_about_x(const Point& p, float angle);
Point rotate_about_y(const Point& p, float angle);
Point rotate_about_z(const Point& p, float angle);

// The bilinear value of the display's section grid at the in-plane point (u, v), in the units of the current grid.
// A zero step reads the first node's value; a point outside the grid takes its nearest node.
float section_value_at(Densovue_State::Session& session, float u, float v);
// Adds lattice layer w, resampled on the oblique Cartesian grid, into the section grid and gives back the numbers
// of its nodes along the two in-plane directions; another section_axis than 1 to 3 leaves everything unchanged.
void add_oblique_section_layer(Densovue_State::Session& session, int w, int& nu, int& nv);
// Adds the plane (one level, or 11 levels over the slab) on a 50 x 50 grid into the section grid.
void add_plane_section(Densovue_State::Session& session);
// The network positions and the surface points multiplied by view_matrix in place.
void rotate_view_points(Densovue_State::Session& session);
// The colour number of a value between a low and a high bound: 95 at the low bound falling to 83 at the high one.
int level_colour_index(float x, float low, float high);

}  // namespace Densovue_Grid
