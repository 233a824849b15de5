/*
 * Computes the length, unit vector, scalar product and direction angles of 3-vectors, the length
 * feeding both the unit vector and the angles.
 */
#include "vectors/Strucvue_Vectors.hpp"

#include <cmath>

namespace Strucvue_Vectors {

float vector_length(const Vec3& v) { return std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3)); }

Vec3 normalise_vector(const Vec3& v) {
  const float r = vector_length(v);
  return Vec3{v(1) / r, v(2) / r, v(3) / r};
}

float dot_product(const Vec3& u, const Vec3& v) { return u(1) * v(1) + u(2) * v(2) + u(3) * v(3); }

Vec3 direction_angles(const Vec3& v) {
  const float r = vector_length(v);
  const float azimuth = v(1) == 0.0f && v(2) == 0.0f ? 0.0f : std::atan2(v(2), v(1)) * Deg_Per_Rad_7_F;
  // (0, 0, 2) gives polar 0 and elevation 90; the test on r keeps the zero vector out of the
  // division.
  const float polar = r == 0.0f ? 0.0f : Deg_Per_Rad_7_F * std::acos(v(3) / r);
  return Vec3{r, azimuth, 90.0f - polar};
}

}  // namespace Strucvue_Vectors
