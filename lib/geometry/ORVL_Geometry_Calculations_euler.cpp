// Geometry module: Euler angles of orthogonal matrices, rotations between vectors and frame orientations.
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"

namespace ORVL_Geometry_Calculations {

using vx::rt::M3;
using vx::rt::V3;

namespace {

constexpr float Pi_F = 3.1415927f;
// Limit on the sum of nine deviations, not on each: a rotation scaled by 1.00001 has three
// diagonal terms about 2e-5 too large, 6e-5 in all, and is refused.
constexpr float Orthogonality_Tolerance = 5.0e-5f;
// Compared with the cosine in M33, so a tilt within about 0.26 degrees of 0 or 180 counts as
// exactly that.
constexpr float Degenerate_Tolerance = 1.0e-5f;

float degrees(float x) { return static_cast<float>(static_cast<double>(x) * detail::Deg_Per_Rad); }

// A matrix of NaNs fails as well: the sum is compared so that it must be a number within tolerance.
bool orthogonal(const M3<float>& m) {
  M3<float> p = vx::rt::matmul(vx::rt::transpose(m), m);
  float s = 0.0f;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) s += std::fabs(p(i, j) - (i == j ? 1.0f : 0.0f));
  return s <= Orthogonality_Tolerance;
}

void refuse(std::string_view message) {
  Err_Geom_Calc = true;
  Err_Geom_Calc_Mess = message;
}

}  // namespace

void Get_PhiTheChi(const M3<float>& m, float& phi, float& theta, float& chi, std::optional<std::string_view> unit) {
  if (!orthogonal(m)) {
    refuse(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p, t, c;
  if (std::fabs(m(3, 3) - 1.0f) < Degenerate_Tolerance) {
    // Rz(phi + chi): only the sum is fixed; it goes to chi with its sign.
    p = 0.0f;
    t = 0.0f;
    // With phi set to 0, M11 = cos(chi) and M21 = sin(chi): angles 30, 0, 40 come back as 0, 0,
    // 70.
    c = std::atan2(m(2, 1), m(1, 1));
  } else if (std::fabs(m(3, 3) + 1.0f) < Degenerate_Tolerance) {
    p = 0.0f;
    t = Pi_F;
    c = std::atan2(m(2, 1), -m(1, 1));
  } else {
    t = std::acos(m(3, 3));
    // Column 3 is (cos phi sin theta, sin phi sin theta, cos theta) and row 3 starts -sin theta
    // cos chi, sin theta sin chi. The common factor sin theta is positive here, so atan2 finds the
    // right quadrant.
    p = std::atan2(m(2, 3), m(1, 3));
    c = std::atan2(m(3, 2), -m(3, 1));
  }
  if (detail::In_Degrees(unit)) {
    p = degrees(p);
    t = degrees(t);
    c = degrees(c);
  }
  phi = p;
  theta = t;
  chi = c;
}

void Get_OmegaChiPhi(const M3<float>& m, float& omega, float& chi, float& phi, std::optional<std::string_view> unit) {
  if (!orthogonal(m)) {
    refuse(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  // Omega and phi turn in the opposite sense to the outer angles of Get_PhiTheChi, hence the
  // changed signs in the atan2 arguments below.
  float w, c, p;
  if (std::fabs(m(3, 3) - 1.0f) < Degenerate_Tolerance) {
    w = 0.0f;
    c = 0.0f;
    p = std::atan2(m(1, 2), m(1, 1));
  } else if (std::fabs(m(3, 3) + 1.0f) < Degenerate_Tolerance) {
    // With omega 0 and chi 180, M11 = -cos(phi) and M12 = -sin(phi).
    w = 0.0f;
    c = Pi_F;
    p = std::atan2(-m(1, 2), -m(1, 1));
  } else {
    w = std::atan2(-m(2, 3), m(1, 3));
    // The root is sin(chi) taken as non-negative, which keeps chi in [0, 180] and matches the
    // signs assumed for omega and phi.
    c = std::atan2(std::sqrt(m(3, 1) * m(3, 1) + m(3, 2) * m(3, 2)), m(3, 3));
    p = std::atan2(-m(3, 2), -m(3, 1));
  }
  if (detail::In_Degrees(unit)) {
    w = degrees(w);
    c = degrees(c);
    p = degrees(p);
  }
  omega = w;
  chi = c;
  phi = p;
}

void Rotation_Between_Vectors(const V3<float>& p, const V3<float>& q, M3<float>& r, V3<float>* axis, float* angle) {
  // Set first because the identity branch returns without touching them again.
  if (angle != nullptr) *angle = 0.0f;
  if (axis != nullptr) *axis = V3<float>{0.0f, 0.0f, 0.0f};
  auto largest = [](const V3<float>& v) {
    int k = 1;
    for (int i = 2; i <= 3; ++i)
      if (std::fabs(v(i)) > std::fabs(v(k))) k = i;
    return k;
  };
  const float np = detail::Norm3(p);
  const float nq = detail::Norm3(q);
  int k = largest(p);
  bool parallel = np <= 1.0e-5f || nq <= 1.0e-5f;
  if (!parallel && k == largest(q)) {
    if (std::fabs(q(k)) <= 1.0e-5f) {
      parallel = true;
    } else {
      // Here parallel includes opposite directions: p = (0,0,2) and q = (0,0,-4) give f = -0.5 and
      // no residue. The dot product separates the two cases later.
      float f = p(k) / q(k);
      parallel = true;
      for (int i = 1; i <= 3; ++i)
        if (std::fabs(p(i) - f * q(i)) > 1.0e-5f) parallel = false;
    }
  }
  V3<float> a = ORVL_Vector_Geometry::Cross_Product_R(p, q);
  // Long parallel vectors can miss the absolute test above and still have no usable axis.
  if (!parallel && detail::Norm3(a) <= 1.0e-7f * np * nq) parallel = true;
  if (!parallel) {
    float c = vx::rt::dot_product(p, q) / np / nq;
    float t = orvl_math_general::acosd_sp(c);
    r = ORVL_Cell_Metrics::Axis_Rotation_Matrix(a, t);
    if (angle != nullptr) *angle = t;
    if (axis != nullptr) *axis = a;
    return;
  }
  if (np <= 1.0e-5f || nq <= 1.0e-5f || vx::rt::dot_product(p, q) >= 0.0f) {
    r = M3<float>::identity();
    return;
  }
  // Antiparallel: -I would be an inversion. The proper two-fold about a unit axis normal to p is
  // 2 n n^T - I, with n from p and the coordinate axis along which p is shortest.
  int s = 1;
  // The shortest component keeps p x e at least 0.8 times as long as p, so the division is well
  // conditioned. For p = (0,0,2), e is x, n is y and r is diag(-1, 1, -1), which reverses p.
  for (int i = 2; i <= 3; ++i)
    if (std::fabs(p(i)) < std::fabs(p(s))) s = i;
  V3<float> e{0.0f, 0.0f, 0.0f};
  e(s) = 1.0f;
  V3<float> n = ORVL_Vector_Geometry::Cross_Product_R(p, e);
  n = n / detail::Norm3(n);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) r(i, j) = 2.0f * n(i) * n(j) - (i == j ? 1.0f : 0.0f);
  if (angle != nullptr) *angle = 180.0f;
  if (axis != nullptr) *axis = n;
}

void Frame_Euler_Angles(const V3<float>& x1, const V3<float>& x2, const V3<float>& x0, const M3<float>& t, float& phi,
                        float& theta, float& chi, std::optional<std::string_view> unit, M3<float>* frame) {
  using ORVL_Vector_Geometry::Cross_Product_R;
  // Both vectors start at x0, the last of the three points in the argument list.
  V3<float> z = vx::rt::matmul(t, x1 - x0);
  V3<float> u = vx::rt::matmul(t, x2 - x0);
  float nz = detail::Norm3(z);
  float nu = detail::Norm3(u);
  V3<float> y{};
  float ny = 0.0f;
  if (nz > 1.0e-5f && nu > 1.0e-5f) {
    z = z / nz;
    u = u / nu;
    y = Cross_Product_R(z, u);
    ny = detail::Norm3(y);
  }
  // ny is the sine of the angle at x0, or still 0 when a side was too short to normalise. The
  // negated test also refuses NaN.
  if (!(ny > 1.0e-5f)) {
    refuse(" Error in Frame_Euler_Angles ... coincident or collinear points fix no frame! ");
    return;
  }
  y = y / ny;
  // y and z are perpendicular unit vectors, so x needs no scaling. It is the part of u normal to
  // z, which puts x2 on the positive x side.
  V3<float> x = Cross_Product_R(y, z);
  M3<float> f{x(1), x(2), x(3), y(1), y(2), y(3), z(1), z(2), z(3)};
  if (frame != nullptr) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, unit);
}

M3<float> Rotation_Matrix_XYZ(const V3<float>& angles) {
  // Acting on a column vector, the z rotation comes first and the x rotation last.
  return vx::rt::matmul(vx::rt::matmul(Rotation_Matrix_X(angles(1), "D"), Rotation_Matrix_Y(angles(2), "D")),
                        Rotation_Matrix_Z(angles(3), "D"));
}

}  // namespace ORVL_Geometry_Calculations
