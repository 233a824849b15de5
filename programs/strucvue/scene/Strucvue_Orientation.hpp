// Orientation quaternions of the scene: the product of two, and the quaternion of a turn about an axis and back.
#pragma once

#include "rt/array.hpp"

namespace Strucvue_Orientation {

// Four reals (w, x, y, z), w = cos(angle / 2).
using Quaternion = vx::rt::FVec<float, 4>;

// p q: applied to vectors as q v q*, it turns first by q and then by p.
Quaternion quaternion_product(const Quaternion& p, const Quaternion& q);
// The turn by angle degrees about axis (any length); (1, 0, 0, 0) for an axis shorter than 1e-8.
Quaternion axis_angle_quaternion(float angle, const vx::rt::V3<float>& axis);
// Angle in degrees (twice the arc cosine of w) and axis; the axis is (x, y, z) itself when sin(angle / 2) is 1e-10
// or less.
void quaternion_to_axis_angle(const Quaternion& q, float& angle, vx::rt::V3<float>& axis);

}  // namespace Strucvue_Orientation
