// The viewer's operations on 3-vectors of single-precision reals: length, unit vector, scalar product, direction angles.
#pragma once

#include "rt/array.hpp"

namespace Strucvue_Vectors {

using Vec3 = vx::rt::V3<float>;

// The single-precision value of 180 / pi that the angles are formed with.
inline constexpr float Deg_Per_Rad_7_F = 57.29578f;

// sqrt(x*x + y*y + z*z), summed in the order x, y, z.
float vector_length(const Vec3& v);
// Each component divided by the length; a zero vector gives components that are not finite numbers.
Vec3 normalise_vector(const Vec3& v);
float dot_product(const Vec3& u, const Vec3& v);
// (r, azimuth, elevation): the length, atan2(y, x) in degrees (0 when x and y are both zero) and the angle above the
// x-y plane in degrees (90 for the zero vector). Turning +x by -elevation about y and then by azimuth about z gives
// the vector's direction.
Vec3 direction_angles(const Vec3& v);

}  // namespace Strucvue_Vectors
