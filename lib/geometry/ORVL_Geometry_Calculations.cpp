// Geometry module: the primitives (torsions, angles, distances, rotations, standard deviations) and
// labelled point lists.
#include <cmath>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"

namespace ORVL_Geometry_Calculations {

using vx::rt::Arr3;
using vx::rt::M3;
using vx::rt::V3;

namespace {

namespace MG = orvl_math_general;

float to_radians(float angle, const std::optional<std::string_view>& unit) {
  // Angles in another unit than degrees pass through unchanged, so they must already be in
  // radians.
  if (!detail::In_Degrees(unit)) return angle;
  return static_cast<float>(static_cast<double>(angle) * detail::Rad_Per_Deg);
}

// Matrix given row by row, stored column by column.
M3<float> rows(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33) {
  return M3<float>{a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

// The k-th matrix of a cell-derivative set.
M3<float> derivative(const Arr3<float>& d, int k) {
  M3<float> m{};
  // A set that is too small yields a zero matrix, so the missing cell parameters add nothing to a
  // standard deviation.
  if (d.extent(1) < 3 || d.extent(2) < 3 || d.extent(3) < k) return m;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = d(d.lbound(1) + i - 1, d.lbound(2) + j - 1, d.lbound(3) + k - 1);
  return m;
}

// Standard deviation of cell parameter k (a, b, c in angstroms, the angles in radians).
float cell_sigma(const ORVL_Cell_Metrics::Cell_Type& cell, int k) {
  // The derivatives are combined with angle deviations in radians, so those of parameters 4 to 6
  // are converted from degrees.
  if (k <= 3) return cell.Length_Sigmas(k);
  return static_cast<float>(static_cast<double>(cell.Angle_Sigmas(k - 3)) * detail::Rad_Per_Deg);
}

V3<double> to_dp(const V3<float>& v) {
  return V3<double>{static_cast<double>(v(1)), static_cast<double>(v(2)), static_cast<double>(v(3))};
}

M3<double> to_dp(const M3<float>& m) {
  M3<double> r{};
  for (int i = 0; i < 9; ++i) r.v[i] = static_cast<double>(m.v[i]);
  return r;
}

double sq(double x) { return x * x; }

}  // namespace

namespace detail {

float vector_angle(const float* u, const float* v, int n, const float* g, int g_rows) {
  // This is the product a^T G b, with G stored by columns and g_rows elements apart. Without a
  // metric it is the ordinary dot product.
  auto gdot = [&](const float* a, const float* b) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) {
      float gb = 0.0f;
      if (g != nullptr) {
        for (int j = 0; j < n; ++j) gb += g[i + g_rows * j] * b[j];
      } else {
        gb = b[i];
      }
      s += a[i] * gb;
    }
    return s;
  };
  if (n < 1) return 0.0f;
  float uu = gdot(u, u);
  float vv = gdot(v, v);
  // A metric that is not positive gives a negative square: treated as a zero norm, never a NaN.
  if (!(uu >= 1.0e-10f) || !(vv >= 1.0e-10f)) return 0.0f;
  float nu = std::sqrt(uu);
  float nv = std::sqrt(vv);
  if (nu < 1.0e-5f || nv < 1.0e-5f) return 0.0f;
  return MG::acosd_sp(gdot(u, v) / (nu * nv));
}

}  // namespace detail

float Torsion_Angle_Vectors(const V3<float>& u, const V3<float>& v, const V3<float>& w) {
  using ORVL_Vector_Geometry::Cross_Product_R;
  // q1 and q2 are the normals of the two planes that share v. Their angle is the size of the
  // torsion, and the side on which their cross product lies along v gives the sign. With u along
  // x, v along z and w along y the result is +90 degrees.
  V3<float> q1 = Cross_Product_R(u, v);
  V3<float> q2 = Cross_Product_R(v, w);
  V3<float> m = Cross_Product_R(q1, q2);
  float s = vx::rt::dot_product(m, v) < 0.0f ? -1.0f : 1.0f;
  float n1 = detail::Norm3(q1);
  float n2 = detail::Norm3(q2);
  // If three successive points are collinear, one plane is undefined and the torsion is returned
  // as 0.
  if (n1 < 1.0e-5f || n2 < 1.0e-5f) return 0.0f;
  float c = vx::rt::dot_product(q1, q2) / n1 / n2;
  return -s * MG::acosd_sp(c);
}

float Torsion_Angle(const V3<float>& p1, const V3<float>& p2, const V3<float>& p3, const V3<float>& p4) {
  return Torsion_Angle_Vectors(p2 - p1, p3 - p2, p4 - p3);
}

float Wrap_Angle(float x) {
  constexpr double Six_Pi = 18.84955592153876;
  constexpr double Two_Pi = 6.283185307179586;
  constexpr double Pi = 3.141592653589793;
  // The shift by three turns keeps the argument of fmod positive for x above -6 pi; the result
  // then lies in (-pi, pi]. For x = 4 it is 4 - 6.283 = -2.283.
  double r = std::fmod(static_cast<double>(x) + Six_Pi, Two_Pi);
  if (r > Pi) r -= Two_Pi;
  return static_cast<float>(r);
}

float Cell_Fraction(float x) {
  // The shift by 10 makes truncation work for negative values down to -10: -0.25 becomes 9.75 and
  // gives 0.75.
  float y = x + 10.0f;
  return y - std::trunc(y);
}

float Cell_Distance(const V3<float>& x0, const V3<float>& x1, const ORVL_Cell_Metrics::Cell_Type& cell) {
  // The difference is taken in cell coordinates and made Cartesian before its length is measured.
  return detail::Norm3(vx::rt::matmul(cell.Cr_Orth_cel, x1 - x0));
}

double Cell_Distance_DP(const V3<double>& x0, const V3<double>& x1, const ORVL_Cell_Metrics::Cell_Type& cell) {
  V3<double> r = vx::rt::matmul(to_dp(cell.Cr_Orth_cel), x1 - x0);
  return std::sqrt(vx::rt::dot_product(r, r));
}

float Point_Distance(const V3<float>& p0, const V3<float>& p1, std::optional<std::string_view> code) {
  // Only the first letter counts, and a missing or empty code means Cartesian.
  char c = (code && !code->empty()) ? (*code)[0] : 'C';
  if (c == 'S' || c == 's') {
    // The components are radius, polar angle from z and azimuth, both angles in degrees.
    auto cartesian = [](const V3<float>& p) {
      float st = MG::sind_sp(p(2));
      return V3<float>{p(1) * st * MG::cosd_sp(p(3)), p(1) * st * MG::sind_sp(p(3)), p(1) * MG::cosd_sp(p(2))};
    };
    return detail::Norm3(cartesian(p0) - cartesian(p1));
  }
  if (c == 'C' || c == 'c') return detail::Norm3(p1 - p0);
  return 0.0f;
}

M3<float> Rotation_Matrix_X(float angle, std::optional<std::string_view> unit) {
  float t = to_radians(angle, unit);
  float c = std::cos(t), s = std::sin(t);
  // A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
  return rows(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

M3<float> Rotation_Matrix_Y(float angle, std::optional<std::string_view> unit) {
  float t = to_radians(angle, unit);
  float c = std::cos(t), s = std::sin(t);
  // A positive angle turns z towards x, hence the minus sign in the lower left corner.
  return rows(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

M3<float> Rotation_Matrix_Z(float angle, std::optional<std::string_view> unit) {
  float t = to_radians(angle, unit);
  float c = std::cos(t), s = std::sin(t);
  return rows(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

M3<float> Euler_Matrix(float alpha, float beta, float gamma, std::optional<std::string_view> unit) {
  float a = to_radians(alpha, unit), b = to_radians(beta, unit), g = to_radians(gamma, unit);
  float c1 = std::cos(a), s1 = std::sin(a);
  float c2 = std::cos(b), s2 = std::sin(b);
  float c3 = std::cos(g), s3 = std::sin(g);
  // This is the product of a z rotation by alpha, a y rotation by beta and a z rotation by gamma,
  // with gamma acting first. For beta = 0 it is a z rotation by alpha + gamma.
  return rows(c1 * c2 * c3 - s1 * s3, -c1 * c2 * s3 - s1 * c3, c1 * s2,
              s1 * c2 * c3 + c1 * s3, c1 * c3 - s1 * c2 * s3, s1 * s2,
              -s2 * c3, s2 * s3, c2);
}

void Rotation_Axis_Angle(const M3<float>& m, V3<float>& axis, float& angle) {
  // The trace of a rotation is 1 + 2 cos(angle). Rounding can carry the cosine slightly outside -1
  // to 1, so it is clamped before the arccosine.
  float t = (m(1, 1) - 1.0f + m(2, 2) + m(3, 3)) * 0.5f;
  t = std::clamp(t, -1.0f, 1.0f);
  angle = MG::acosd_sp(t);
  // At 180 degrees the matrix is symmetric and the differences of the other branch vanish. The
  // diagonal still gives the sizes, since each element plus 1 is twice the square of a component
  // of the unit axis.
  if (std::fabs(angle - 180.0f) < 0.001f) {
    // Rounding can leave a diagonal element a little below -1: its root is taken as 0, never a NaN.
    auto root = [](float x) { return std::sqrt(std::max(x + 1.0f, 0.0f)); };
    auto sg = [](float x) { return x < 0.0f ? -1.0f : 1.0f; };
    axis = V3<float>{root(m(1, 1)), sg(m(1, 2)) * root(m(2, 2)), sg(m(1, 3)) * root(m(3, 3))};
  } else {
    // The axis is not normalised: its length is 2 sin(angle), so 1 at 30 degrees and 0 for the
    // identity.
    axis = V3<float>{m(2, 3) - m(3, 2), m(3, 1) - m(1, 3), m(1, 2) - m(2, 1)};
  }
}

void Distance_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const Arr3<float>& derivatives,
                        const V3<float>& x0, const V3<float>& x1, const V3<float>& s0, const V3<float>& s1,
                        float& d, float& sd) {
  V3<float> dx = x1 - x0;
  V3<float> r = vx::rt::matmul(cell.Cr_Orth_cel, dx);
  d = detail::Norm3(r);
  if (!(d > 0.0f)) {
    // Coincident points: the deviation has no meaning and would be 0/0.
    sd = 0.0f;
    return;
  }
  // g is d times the gradient of the distance in cell coordinates; the division by d is left to
  // the last line. With an identity matrix, dx = (2, 0, 0), both x deviations 0.01 and no cell
  // error, the sum is 0.0008 and sd 0.0141.
  V3<float> g = vx::rt::matmul(vx::rt::transpose(cell.Cr_Orth_cel), r);
  float sum = 0.0f;
  for (int i = 1; i <= 3; ++i) sum += g(i) * g(i) * (s0(i) * s0(i) + s1(i) * s1(i));
  for (int k = 1; k <= 6; ++k) {
    // This is d times the change of the distance with cell parameter k, the points staying fixed
    // in cell coordinates.
    float t = vx::rt::dot_product(vx::rt::matmul(derivative(derivatives, k), dx), r);
    float q = cell_sigma(cell, k);
    sum += (t * q) * (t * q);
  }
  sd = std::sqrt(sum) / d;
}

void Angle_And_Sigma(const ORVL_Cell_Metrics::Cell_Type& cell, const Arr3<float>& derivatives,
                     const V3<float>& x0, const V3<float>& x1, const V3<float>& x2, const V3<float>& s0,
                     const V3<float>& s1, const V3<float>& s2, float& angle, float& sigma) {
  init_err_geom_calc();
  angle = 0.0f;
  sigma = 0.0f;
  float r12, s12, r23, s23, r13, s13;
  // x1 is the vertex. The third distance serves only the check below and the collinear case.
  Distance_And_Sigma(cell, derivatives, x0, x1, s0, s1, r12, s12);
  Distance_And_Sigma(cell, derivatives, x2, x1, s2, s1, r23, s23);
  Distance_And_Sigma(cell, derivatives, x0, x2, s0, s2, r13, s13);
  if (r12 <= 1.0e-4f || r23 <= 1.0e-4f || r13 <= 1.0e-4f) {
    Err_Geom_Calc = true;
    Err_Geom_Calc_Mess = "Some of the distances between atoms are zero! ";
    return;
  }
  // First-order propagation through the angle as a function of the three positions. Summing the
  // deviations of three distances as if independent would count the shared atom twice.
  M3<double> c = to_dp(cell.Cr_Orth_cel);
  V3<double> d0 = to_dp(x0 - x1);
  V3<double> d2 = to_dp(x2 - x1);
  V3<double> u = vx::rt::matmul(c, d0);
  V3<double> v = vx::rt::matmul(c, d2);
  double lu = std::sqrt(vx::rt::dot_product(u, u));
  double lv = std::sqrt(vx::rt::dot_product(v, v));
  V3<double> uh = u * (1.0 / lu);
  V3<double> vh = v * (1.0 / lv);
  V3<double> w = ORVL_Vector_Geometry::Cross_Product_D(uh, vh);
  double sn = std::sqrt(vx::rt::dot_product(w, w));
  // From the vectors: the arccosine of the law of cosines loses its figures next to 0 and 180 degrees.
  angle = static_cast<float>(detail::Deg_Per_Rad * std::atan2(sn, vx::rt::dot_product(uh, vh)));
  if (sn < 1.0e-6) {
    // Collinear points: the angle's gradient has no direction. The three-distance estimate stays
    // finite there and is kept.
    double a12 = static_cast<double>(r12), a23 = static_cast<double>(r23), a13 = static_cast<double>(r13);
    double s = sq(static_cast<double>(s13) * a13 / (a12 * a23)) + sq(static_cast<double>(s12) / a12) +
               sq(static_cast<double>(s23) / a23);
    sigma = static_cast<float>(detail::Deg_Per_Rad * std::sqrt(s));
    return;
  }
  double cs = vx::rt::dot_product(uh, vh);
  // These are the gradients of the angle with respect to u and v, in radians per length. If u has
  // length 2 and is perpendicular to v, a shift of 0.01 along v changes the angle by 0.005
  // radians, or 0.29 degrees. Both divide by sn, which is why collinear points have already
  // returned.
  V3<double> gu = (uh * cs - vh) * (1.0 / (lu * sn));
  V3<double> gv = (vh * cs - uh) * (1.0 / (lv * sn));
  M3<double> ct = vx::rt::transpose(c);
  V3<double> f0 = vx::rt::matmul(ct, gu);
  V3<double> f2 = vx::rt::matmul(ct, gv);
  // Moving all three points together leaves the angle unchanged, so the three gradients add up to
  // zero.
  V3<double> f1 = -(f0 + f2);
  V3<double> e0 = to_dp(s0), e1 = to_dp(s1), e2 = to_dp(s2);
  double var = 0.0;
  for (int i = 1; i <= 3; ++i) var += sq(f0(i) * e0(i)) + sq(f1(i) * e1(i)) + sq(f2(i) * e2(i));
  for (int k = 1; k <= 6; ++k) {
    M3<double> mk = to_dp(derivative(derivatives, k));
    // A cell parameter changes both vectors at once, so its two effects are added with their signs
    // before squaring.
    double t = vx::rt::dot_product(gu, vx::rt::matmul(mk, d0)) + vx::rt::dot_product(gv, vx::rt::matmul(mk, d2));
    var += sq(t * static_cast<double>(cell_sigma(cell, k)));
  }
  sigma = static_cast<float>(detail::Deg_Per_Rad * std::sqrt(var));
}

void Allocate_Point_List(int n, Point_List& points, int& status) {
  if (n < 1) {
    status = 1;
    return;
  }
  status = 0;
  // An array that is already allocated keeps its size whatever n is, so the clearing loop below
  // runs over the size of Names. To get another size, call Release_Point_List first.
  if (!points.Names.allocated()) points.Names.allocate(n);
  if (!points.Codes.allocated()) points.Codes.allocate(n);
  if (!points.Coordinates.allocated()) points.Coordinates.allocate(3, n);
  for (int i = 1; i <= points.Names.size(); ++i) points.Names(i) = "";
  points.Codes.fill_zero();
  points.Coordinates.fill_zero();
  points.Count = 0;
}

void Release_Point_List(Point_List& points) {
  points.Names.deallocate();
  points.Codes.deallocate();
  points.Coordinates.deallocate();
}

}  // namespace ORVL_Geometry_Calculations
