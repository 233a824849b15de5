// Geometry module: torsion angles of fractional positions with their standard deviations.
#include <cmath>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"

namespace ORVL_Geometry_Calculations {

using vx::rt::M3;
using vx::rt::V3;

namespace {

// Computes the torsion angle of four fractional positions and its standard deviation, both in
// degrees. Positions and deviations are first made Cartesian with the cell's matrix; unit bond
// vectors then give the bond angles, the torsion and last the propagated variance. Short bonds and
// straight bond angles are refused before anything is divided by them, and each refusal goes
// through fail, which leaves both results at zero and the error state set.
constexpr float One_Third = 0.33333334f;

void fail(std::string_view message, float& angle, float& sigma) {
  angle = 0.0f;
  sigma = 0.0f;
  Err_Geom_Calc = true;
  Err_Geom_Calc_Mess = message;
}

}  // namespace

void Torsion_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const V3<float>& x1, const V3<float>& x2,
                       const V3<float>& x3, const V3<float>& x4, const V3<float>& s1, const V3<float>& s2,
                       const V3<float>& s3, const V3<float>& s4, float& angle, float& sigma) {
  using ORVL_Vector_Geometry::Cross_Product_R;
  init_err_geom_calc();
  angle = 0.0f;
  sigma = 0.0f;
  const M3<float>& c = cell.Cr_Orth_cel;
  M3<float> abs_c{};
  for (int i = 0; i < 9; ++i) abs_c.v[i] = std::fabs(c.v[i]);
  // Absolute matrix elements keep the contributions of different axes from cancelling. The root
  // mean square of the three components gives one deviation per atom: 0.003 along each axis gives
  // 0.003.
  auto deviation = [&](const V3<float>& s) {
    V3<float> u = vx::rt::matmul(abs_c, s);
    return std::sqrt(vx::rt::dot_product(u, u) * One_Third);
  };
  const float sg1 = deviation(s1), sg2 = deviation(s2), sg3 = deviation(s3), sg4 = deviation(s4);

  V3<float> p1 = vx::rt::matmul(c, x1), p2 = vx::rt::matmul(c, x2);
  V3<float> p3 = vx::rt::matmul(c, x3), p4 = vx::rt::matmul(c, x4);
  // b2 runs from atom 3 to atom 2, so that c1 and c2 are the cosines of the bond angles at atoms 2
  // and 3 without a change of sign.
  V3<float> b1 = p2 - p1, b2 = p2 - p3, b3 = p4 - p3;
  const float r1 = detail::Norm3(b1), r2 = detail::Norm3(b2), r3 = detail::Norm3(b3);
  if (r1 <= 1.0e-4f || r2 <= 1.0e-4f || r3 <= 1.0e-4f) {
    fail("Some of the distances between atoms are zero! ", angle, sigma);
    return;
  }
  constexpr std::string_view Collinear = "Problem in Torsion and Sigma routine!. Please check!";
  V3<float> e1 = b1 / r1, e2 = b2 / r2, e3 = b3 / r3;
  const float c1 = vx::rt::dot_product(e1, e2);
  const float c2 = vx::rt::dot_product(e2, e3);
  // The bound is reached about 0.8 degrees from a straight or folded-back bond angle, where three
  // atoms no longer define a plane.
  if (std::fabs(c1) > 0.9999f || std::fabs(c2) > 0.9999f) {
    fail(Collinear, angle, sigma);
    return;
  }
  const float sn1 = std::sqrt(1.0f - c1 * c1);
  const float sn2 = std::sqrt(1.0f - c2 * c2);
  if (std::fabs(sn1 * sn2) < 1.0e-5f) {
    fail(Collinear, angle, sigma);
    return;
  }
  V3<float> m1 = Cross_Product_R(e2, e1);
  V3<float> m2 = Cross_Product_R(e3, e2);
  // m1 and m2 have the lengths sn1 and sn2, so the division leaves a pure cosine and sine; atan2
  // needs both to keep the sign of the angle. Cartesian atoms at (1,0,0), (0,0,0), (0,0,1) and
  // (1,0,1) give 1 and 0, an angle of 0.
  const float cos_t = vx::rt::dot_product(m2, m1) / (sn1 * sn2);
  const float sin_t = vx::rt::dot_product(e3, m1) / (sn1 * sn2);
  float t = static_cast<float>(static_cast<double>(std::atan2(sin_t, cos_t)) * detail::Deg_Per_Rad);
  if (t > 180.0f) t -= 360.0f;
  // A sine of -0 puts the trans arrangement at -180; the range is (-180, 180].
  if (t <= -180.0f) t += 360.0f;

  const float a = (r2 - r1 * c1) / (sn1 * r1);
  const float b = (r2 - r3 * c2) / (sn2 * r3);
  auto sq = [](float x) { return x * x; };
  // The variance in radians squared, one term per atom, the atoms taken as independent. With right
  // bond angles, bonds of 1.5 and deviations of 0.01 each term is (0.01 / 1.5) squared, and sigma
  // comes to about 0.76 degrees.
  const float v = sq(sg1 / (sn1 * r1)) + sq(sg2 / r2) * ((c2 / sn2) * (c2 / sn2 - 2.0f * a * cos_t) + a * a) +
                  sq(sg3 / r2) * ((c1 / sn1) * (c1 / sn1 - 2.0f * b * cos_t) + b * b) + sq(sg4 / (sn2 * r3));
  // Written as a negation so that a NaN is refused too.
  if (!(v >= 0.0f)) {
    fail(Collinear, angle, sigma);
    return;
  }
  angle = t;
  sigma = static_cast<float>(detail::Deg_Per_Rad * static_cast<double>(std::sqrt(v)));
}

}  // namespace ORVL_Geometry_Calculations
