/*
 * Composes turns held as quaternions and converts a turn between quaternion and axis-angle form,
 * in single precision and degrees. The angle is halved on the way in and doubled on the way back,
 * so the two conversions undo each other for a unit axis and an angle strictly between 0 and 360.
 */
#include "scene/Strucvue_Orientation.hpp"

#include <cmath>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Strucvue_Orientation {

namespace MG = orvl_math_general;
namespace VG = ORVL_Vector_Geometry;
namespace SV = Strucvue_Vectors;

Quaternion quaternion_product(const Quaternion& p, const Quaternion& q) {
  const SV::Vec3 pv{p(2), p(3), p(4)}, qv{q(2), q(3), q(4)};
  const SV::Vec3 c = VG::Cross_Product_R(pv, qv);
  Quaternion r;
  r(1) = p(1) * q(1) - SV::dot_product(pv, qv);
  // x, y and z sit at places 2 to 4, because w comes first.
  for (int i = 1; i <= 3; ++i) r(i + 1) = p(1) * qv(i) + c(i) + q(1) * pv(i);
  return r;
}

Quaternion axis_angle_quaternion(float angle, const vx::rt::V3<float>& axis) {
  const float length = SV::vector_length(axis);
  if (length < 1e-8f) return Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
  const float s = MG::sind_sp(angle / 2.0f);
  return Quaternion{MG::cosd_sp(angle / 2.0f), s * axis(1) / length, s * axis(2) / length, s * axis(3) / length};
}

void quaternion_to_axis_angle(const Quaternion& q, float& angle, vx::rt::V3<float>& axis) {
  angle = 2.0f * MG::acosd_sp(q(1));
  // For 90 degrees about z, w, z and s are all 0.7071, so z / s gives 1.
  const float s = MG::sind_sp(angle / 2.0f);
  if (std::fabs(s) <= 1e-10f) {
    axis = vx::rt::V3<float>{q(2), q(3), q(4)};
  } else {
    axis = vx::rt::V3<float>{q(2) / s, q(3) / s, q(4) / s};
  }
}

}  // namespace Strucvue_Orientation
