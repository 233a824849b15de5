// 3-D products, determinants, inverses, rotations, coordinate conversions, planes, polyhedron
// volumes, circle and sphere centres and the Jacobi diagonalisation of symmetric 3x3 matrices.
#include "math/ORVL_Vector_Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"

namespace ORVL_Vector_Geometry {

using vx::rt::M3;
using vx::rt::V3;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

// Only the first character counts, so "D", "deg" and "Degrees" all select degrees. An absent or
// empty code means radians.
bool in_degrees(const std::optional<std::string_view>& code) {
  return code && !code->empty() && ((*code)[0] == 'D' || (*code)[0] == 'd');
}

// Single-precision angles go through double precision for the degree factor.
float to_radians(float a) { return static_cast<float>(static_cast<double>(a) * kDegToRad); }
double to_radians(double a) { return a * kDegToRad; }
float to_degrees(float a) { return static_cast<float>(static_cast<double>(a) * kRadToDeg); }
double to_degrees(double a) { return a * kRadToDeg; }

float length3(const V3<float>& v) { return orvl_math_general::euclidean_norm(3, v); }

// Transposed cofactors of a, so that a times b is det(a) times the identity. The first column of b
// holds the cofactors of the first row of a, which lets the callers get the determinant from one
// row of a.
template <typename T>
M3<T> adjugate(const M3<T>& a) {
  M3<T> b{};
  b(1, 1) = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
  b(2, 1) = -(a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1));
  b(3, 1) = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
  b(1, 2) = -(a(1, 2) * a(3, 3) - a(1, 3) * a(3, 2));
  b(2, 2) = a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1);
  b(3, 2) = -(a(1, 1) * a(3, 2) - a(1, 2) * a(3, 1));
  b(1, 3) = a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2);
  b(2, 3) = -(a(1, 1) * a(2, 3) - a(1, 3) * a(2, 1));
  b(3, 3) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  return b;
}

// Adjugate over determinant. For the diagonal matrix (2, 4, 5) the adjugate is diagonal (20, 10,
// 8), the determinant 2 * 20 = 40 and the inverse diagonal (0.5, 0.25, 0.2).
template <typename T>
M3<T> inverse_or_zero(const M3<T>& a) {
  M3<T> b = adjugate(a);
  T det = a(1, 1) * b(1, 1) + a(1, 2) * b(2, 1) + a(1, 3) * b(3, 1);
  if (std::abs(det) <= vx::rt::tiny<T>()) return M3<T>{};
  for (T& e : b) e /= det;
  return b;
}

// The error state is shared by the whole namespace and stays set until init_err_geom runs, so it
// has to be read before the next call that resets it.
void set_error(std::string_view message) {
  Err_Geom = true;
  Err_Geom_Mess = message;
}

V3<float> column_of(const vx::rt::Mat<float>& m, int j) {
  return V3<float>{m(1, j), m(2, j), m(3, j)};
}

// Number of points of a (3, n) array that can actually be read.
int usable_columns(int n, const vx::rt::Mat<float>& m) {
  // Zero here makes the callers' minimum-count tests fail, so a badly shaped array ends as a
  // reported error and no element is read. A negative n passes through min and fails the same
  // tests.
  if (m.rows() < 3) return 0;
  return std::min(n, m.cols());
}

// Replaces column k of a by v.
M3<float> with_column(M3<float> a, int k, const V3<float>& v) {
  // a is a copy, so the caller's matrix keeps its column for the next k. The sphere centre solves
  // its systems with this by Cramer's rule.
  for (int i = 1; i <= 3; ++i) a(i, k) = v(i);
  return a;
}

// Area of the convex planar polygon of the given points around the unit normal u.
float convex_polygon_area(const std::vector<V3<float>>& pts, const V3<float>& u) {
  // Orders the points by angle around their mean, then adds up the triangles between the mean and
  // each pair of neighbours. pts must not be empty, because the mean divides by np.
  const int np = static_cast<int>(pts.size());
  V3<float> g{};
  for (const V3<float>& p : pts) g += p;
  g = g / static_cast<float>(np);
  V3<float> e1{};
  for (const V3<float>& p : pts) {
    V3<float> r = p - g;
    float l = std::sqrt(vx::rt::dot_product(r, r));
    // The first point away from the mean fixes the in-plane axis e1. If all points coincide, e1
    // stays zero and the area comes out as zero.
    if (l > vx::rt::tiny<float>()) {
      e1 = r / l;
      break;
    }
  }
  // u is a unit vector normal to e1, so e2 has unit length too and angles measured from e1 towards
  // e2 run counterclockwise about u.
  V3<float> e2 = Cross_Product_R(u, e1);
  std::vector<std::pair<float, V3<float>>> around;
  around.reserve(pts.size());
  for (const V3<float>& p : pts) {
    V3<float> r = p - g;
    around.emplace_back(std::atan2(vx::rt::dot_product(r, e2), vx::rt::dot_product(r, e1)), r);
  }
  // For a convex polygon the order by angle is the order along its boundary. In any other order
  // the triangles summed below could overlap or cancel.
  std::sort(around.begin(), around.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  float twice = 0.0f;
  for (int a = 0; a < np; ++a) {
    const V3<float>& r1 = around[static_cast<size_t>(a)].second;
    // The modulo closes the ring: with five points, a = 4 pairs the last point with the first.
    const V3<float>& r2 = around[static_cast<size_t>((a + 1) % np)].second;
    // Each term is twice the signed area of one triangle. For a square with corners (+-1, +-1) the
    // four terms are 2 each, so twice is 8 and the area 4.
    twice += vx::rt::dot_product(Cross_Product_R(r1, r2), u);
  }
  return std::abs(twice) / 2.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int Determinant_I3(const M3<int>& a) {
  // Wide intermediates: the products of 32-bit entries must not overflow on the way.
  auto e = [&a](int i, int j) { return static_cast<long long>(a(i, j)); };
  long long d = e(1, 1) * (e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3)) + e(2, 1) * (e(3, 2) * e(1, 3) - e(3, 3) * e(1, 2)) +
                e(3, 1) * (e(2, 3) * e(1, 2) - e(2, 2) * e(1, 3));
  // The determinant itself must fit in an int, as the wide value is narrowed here.
  return static_cast<int>(d);
}

float Determinant_R3(const M3<float>& a) {
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)) + a(2, 1) * (a(3, 2) * a(1, 3) - a(3, 3) * a(1, 2)) +
         a(3, 1) * (a(2, 3) * a(1, 2) - a(2, 2) * a(1, 3));
}

// A singular matrix is signalled by the zero result alone; unlike Invert_R3, this leaves Err_Geom
// as it was.
M3<float> Inverse_R3(const M3<float>& a) { return inverse_or_zero(a); }

M3<double> Inverse_R3_DP(const M3<double>& a) { return inverse_or_zero(a); }

void Invert_R3(const M3<float>& a, M3<float>& b, int& ifail) {
  ifail = 0;
  init_err_geom();
  // a is read again for det after b has been assigned, so a and b must be different matrices.
  b = adjugate(a);
  float det = a(1, 1) * b(1, 1) + a(1, 2) * b(2, 1) + a(1, 3) * b(3, 1);
  // This limit is far coarser than that of Inverse_R3: the diagonal matrix (1e-7, 1e-7, 1e-7) has
  // determinant 1e-21, which fails here but is inverted there.
  if (std::abs(det) < 1.0e-20f) {
    ifail = 1;
    set_error("Singular Matrix: inversion imposible");
    return;
  }
  for (float& e : b) e /= det;
}

float Matrix_Times_Vector_R3(const M3<float>& m, const V3<float>& v) {
  V3<float> w = vx::rt::matmul(m, v);
  return std::sqrt(vx::rt::dot_product(w, w));
}

V3<float> Rotate_Vector_X(const V3<float>& v, float angle) {
  float c = orvl_math_general::cosd_sp(angle);
  float s = orvl_math_general::sind_sp(angle);
  // The nine values run column by column, each triple being the image of one axis: y goes to (0,
  // c, s), so +90 degrees takes y to z.
  M3<float> r{1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c};
  return vx::rt::matmul(r, v);
}

V3<float> Rotate_Vector_Y(const V3<float>& v, float angle) {
  float c = orvl_math_general::cosd_sp(angle);
  float s = orvl_math_general::sind_sp(angle);
  // The first column (c, 0, -s) is the image of x: +90 degrees takes z to x and x to -z.
  M3<float> r{c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c};
  return vx::rt::matmul(r, v);
}

V3<float> Rotate_Vector_Z(const V3<float>& v, float angle) {
  float c = orvl_math_general::cosd_sp(angle);
  float s = orvl_math_general::sind_sp(angle);
  // The first column (c, s, 0) is the image of x: +90 degrees takes x to y.
  M3<float> r{c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f};
  return vx::rt::matmul(r, v);
}

// ---------------------------------------------------------------------------------------------

namespace {

template <typename T>
void cyl_to_cart(T rho, T phi, T z, V3<T>& xyz, const std::optional<std::string_view>& code) {
  if (in_degrees(code)) phi = to_radians(phi);
  xyz = V3<T>{rho * std::cos(phi), rho * std::sin(phi), z};
}

template <typename T>
void cart_to_cyl(const V3<T>& xyz, T& rho, T& phi, T& z, const std::optional<std::string_view>& code) {
  const T eps = static_cast<T>(eps_geom);
  rho = std::sqrt(xyz(1) * xyz(1) + xyz(2) * xyz(2));
  z = xyz(3);
  // Close to the z axis the azimuth would be mere rounding noise, so phi is set to zero while rho
  // keeps its small value. The limit is the adjustable eps_geom. Away from the axis, (3, 4, 5)
  // gives rho = 5 and phi of about 53.13 degrees.
  if (std::abs(xyz(2)) > eps || std::abs(xyz(1)) > eps)
    phi = std::atan2(xyz(2), xyz(1));
  else
    phi = T(0);
  if (in_degrees(code)) phi = to_degrees(phi);
}

// theta is the polar angle from +z and phi the azimuth from +x: r = 2 with both angles at 90
// degrees gives (0, 2, 0) up to rounding.
template <typename T>
void sph_to_cart(T r, T theta, T phi, V3<T>& xyz, const std::optional<std::string_view>& code) {
  if (in_degrees(code)) {
    theta = to_radians(theta);
    phi = to_radians(phi);
  }
  xyz = V3<T>{r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

template <typename T>
void cart_to_sph(const V3<T>& xyz, T& r, T& theta, T& phi, const std::optional<std::string_view>& code) {
  r = std::sqrt(xyz(1) * xyz(1) + xyz(2) * xyz(2) + xyz(3) * xyz(3));
  // Written as a negation so that a NaN radius also takes this exit, with both angles zero, as the
  // origin does.
  if (!(r > T(0))) {
    theta = T(0);
    phi = T(0);
    return;
  }
  T ct = xyz(3) / r;
  // Rounding can carry the ratio just past 1, where acos would return NaN.
  if (std::abs(ct) > T(1)) ct = ct > T(0) ? T(1) : T(-1);
  theta = std::acos(ct);
  // The distance from the south pole is taken in double precision for both variants.
  const double eps = static_cast<double>(eps_geom);
  // On either pole the azimuth is undefined and set to zero. theta must still be in radians here,
  // so the change to degrees comes last.
  if (static_cast<double>(std::abs(theta)) < eps || std::abs(static_cast<double>(theta) - kPi) < eps)
    phi = T(0);
  else
    phi = std::atan2(xyz(2), xyz(1));
  if (in_degrees(code)) {
    theta = to_degrees(theta);
    phi = to_degrees(phi);
  }
}

}  // namespace

void Cylindrical_To_Cartesian(float rho, float phi, float z, V3<float>& xyz, std::optional<std::string_view> code) {
  cyl_to_cart(rho, phi, z, xyz, code);
}
void Cylindrical_To_Cartesian(double rho, double phi, double z, V3<double>& xyz,
                              std::optional<std::string_view> code) {
  cyl_to_cart(rho, phi, z, xyz, code);
}
void Cartesian_To_Cylindrical(const V3<float>& xyz, float& rho, float& phi, float& z,
                              std::optional<std::string_view> code) {
  cart_to_cyl(xyz, rho, phi, z, code);
}
void Cartesian_To_Cylindrical(const V3<double>& xyz, double& rho, double& phi, double& z,
                              std::optional<std::string_view> code) {
  cart_to_cyl(xyz, rho, phi, z, code);
}
void Spherical_To_Cartesian_Point(float r, float theta, float phi, V3<float>& xyz,
                                  std::optional<std::string_view> code) {
  sph_to_cart(r, theta, phi, xyz, code);
}
void Spherical_To_Cartesian_Point(double r, double theta, double phi, V3<double>& xyz,
                                  std::optional<std::string_view> code) {
  sph_to_cart(r, theta, phi, xyz, code);
}
void Cartesian_To_Spherical_Point(const V3<float>& xyz, float& r, float& theta, float& phi,
                                  std::optional<std::string_view> code) {
  cart_to_sph(xyz, r, theta, phi, code);
}
void Cartesian_To_Spherical_Point(const V3<double>& xyz, double& r, double& theta, double& phi,
                                  std::optional<std::string_view> code) {
  cart_to_sph(xyz, r, theta, phi, code);
}

// ---------------------------------------------------------------------------------------------

void Plane_Through_Points(const V3<float>& p1, const V3<float>& p2, const V3<float>& p3, float& a, float& b,
                          float& c, float& d) {
  // The normal (a, b, c) is the cross product u x v, not scaled to unit length, and d makes p2
  // satisfy the equation. Points (0,0,1), (1,0,1) and (0,1,1) give (0, 0, 1) and d = -1, the plane
  // z = 1.
  V3<float> u = p2 - p1;
  V3<float> v = p3 - p1;
  a = u(2) * v(3) - u(3) * v(2);
  b = u(3) * v(1) - u(1) * v(3);
  c = u(1) * v(2) - u(2) * v(1);
  d = -(a * p2(1) + b * p2(2) + c * p2(3));
}

float Polyhedron_Volume(int n, const vx::rt::Mat<float>& vertices, const V3<float>& centre) {
  init_err_geom();
  const int np = usable_columns(n, vertices);
  if (np <= 3) {
    set_error("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  std::vector<V3<float>> q(static_cast<size_t>(np));
  // With centre moved to the origin, the height of each pyramid is simply the distance of its face
  // plane from the origin. The volume is the sum of pyramids, face area times height over 3, with
  // centre as their common apex.
  for (int i = 1; i <= np; ++i) q[static_cast<size_t>(i - 1)] = column_of(vertices, i) - centre;
  auto at = [&q](int i) -> const V3<float>& { return q[static_cast<size_t>(i - 1)]; };

  // Faces of five or more vertices, already counted once (sorted vertex numbers).
  std::vector<std::vector<int>> big_faces;
  std::vector<int> coplanar;
  float volume = 0.0f;
  for (int i = 1; i <= np - 2; ++i) {
    for (int j = i + 1; j <= np - 1; ++j) {
      for (int k = j + 1; k <= np; ++k) {
        // The direction of nv depends on the order of the vertices, so h below may have either
        // sign; the volume terms take its absolute value.
        V3<float> nv = Cross_Product_R(at(j) - at(i), at(k) - at(i));
        float nn = std::sqrt(vx::rt::dot_product(nv, nv));
        // Three vertices on one line span no face (and would divide by zero below).
        if (!(nn > vx::rt::tiny<float>())) continue;
        float area = nn / 2.0f;
        float h = vx::rt::dot_product(at(i), nv) / nn;
        // A plane through centre adds no volume, and its h could not tell which side is inside.
        if (std::abs(h) < 1.0e-5f) continue;
        float divisor = 3.0f;
        bool face = true;
        coplanar.clear();
        for (int m = 1; m <= np; ++m) {
          if (m == i || m == j || m == k) continue;
          // Distance of vertex m from the plane, times h so that the sign of nv cancels: positive
          // when m lies on the same side as centre. One vertex clearly on the far side shows that
          // the triple is no face.
          float t = (vx::rt::dot_product(at(i) - at(m), nv) / nn) * h;
          if (t < -0.001f) {
            face = false;
            break;
          }
          if (std::abs(t) < 0.001f) {
            divisor = 6.0f;
            coplanar.push_back(m);
          }
        }
        if (!face) continue;
        // A cube of edge 2 about centre has four triples per face, each of area 2 and height 1: 4
        // * 2 * 1 / 6 = 4/3 per face and 8 for all six.
        if (coplanar.size() <= 1) {
          // Triangles, and quadrilaterals met by their four triangles with half weight each.
          volume += area * std::abs(h) / divisor;
          continue;
        }
        // A face of five or more vertices: its own polygon area, counted at the first triple met.
        std::vector<int> members = coplanar;
        members.push_back(i);
        members.push_back(j);
        members.push_back(k);
        std::sort(members.begin(), members.end());
        // All triples of one face collect the same sorted vertex set, so the ten triples of a
        // pentagon count once.
        if (std::find(big_faces.begin(), big_faces.end(), members) != big_faces.end()) continue;
        big_faces.push_back(members);
        std::vector<V3<float>> pts;
        for (int m : members) pts.push_back(at(m));
        volume += convex_polygon_area(pts, nv / nn) * std::abs(h) / 3.0f;
      }
    }
  }
  return volume;
}

void Sphere_Centre_And_Centroid(int n, const vx::rt::Mat<float>& points, V3<float>& centre, V3<float>& centroid) {
  // Both results are cleared first, so every error return leaves them zero.
  centre = V3<float>{};
  centroid = V3<float>{};
  init_err_geom();
  const int np = usable_columns(n, points);
  if (np < 3) {
    set_error("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  if (np == 3) {
    V3<float> p1 = column_of(points, 1), p2 = column_of(points, 2), p3 = column_of(points, 3);
    V3<float> u = p2 - p1, v = p3 - p1;
    V3<float> nv = Cross_Product_R(u, v);
    float d0 = vx::rt::dot_product(nv, p2);
    // The length of nv is twice the triangle's area, so collinear and coincident points both stop
    // here. The length tests below catch only nearly equal points whose other side is long enough
    // to pass.
    if (length3(nv) <= 1.0e-4f) {
      set_error("Imposible to define a Plane with the three given points ");
      return;
    }
    float lu = length3(u);
    if (lu <= 1.0e-4f) {
      set_error("Check your points! Seems that two of them are equal");
      return;
    }
    float lv = length3(v);
    if (lv <= 1.0e-4f) {
      set_error("Check your points! Seems that two of them are equal");
      return;
    }
    V3<float> e1 = u / lu, e2 = v / lv;
    M3<float> m{};
    for (int j = 1; j <= 3; ++j) {
      m(1, j) = nv(j);
      m(2, j) = e1(j);
      m(3, j) = e2(j);
    }
    // The centre lies in the plane of the points and in the two planes that bisect p1p2 and p1p3
    // at right angles. For (0,0,0), (2,0,0) and (0,2,0) the right-hand side is (0, 1, 1) and the
    // centre (1, 1, 0).
    V3<float> rhs{d0, vx::rt::dot_product(e1, (p1 + p2) / 2.0f), vx::rt::dot_product(e2, (p1 + p3) / 2.0f)};
    float det = Determinant_R3(m);
    if (std::abs(det) <= 1.0e-4f) {
      set_error("Determinant is singular to calculate Centroid point");
      return;
    }
    for (int k = 1; k <= 3; ++k) centre(k) = Determinant_R3(with_column(m, k, rhs)) / det;
    centroid = (p1 + p2 + p3) / 3.0f;
    return;
  }

  // Sums of the coordinates and of their second and third powers, from which the linear
  // least-squares equations for the centre are built in one pass.
  float sx = 0.0f, sy = 0.0f, sz = 0.0f, sxx = 0.0f, syy = 0.0f, szz = 0.0f, sxy = 0.0f, sxz = 0.0f, syz = 0.0f;
  float sxxx = 0.0f, syyy = 0.0f, szzz = 0.0f, sxyy = 0.0f, sxzz = 0.0f, sxxy = 0.0f, sxxz = 0.0f, syyz = 0.0f,
        syzz = 0.0f;
  for (int i = 1; i <= np; ++i) {
    float x = points(1, i), y = points(2, i), z = points(3, i);
    sx += x;
    sy += y;
    sz += z;
    sxx += x * x;
    syy += y * y;
    szz += z * z;
    sxy += x * y;
    sxz += x * z;
    syz += y * z;
    sxxx += x * x * x;
    syyy += y * y * y;
    szzz += z * z * z;
    sxyy += x * y * y;
    sxzz += x * z * z;
    sxxy += x * x * y;
    sxxz += x * x * z;
    syyz += y * y * z;
    syzz += y * z * z;
  }
  const float fn = static_cast<float>(np);
  M3<float> c{};
  // c is the scatter matrix of the points about their mean; subtracting the products of sums over
  // fn removes the unknown radius from the equations.
  c(1, 1) = sxx - sx * sx / fn;
  c(1, 2) = sxy - sx * sy / fn;
  c(2, 1) = c(1, 2);
  c(1, 3) = sxz - sx * sz / fn;
  c(3, 1) = c(1, 3);
  c(2, 2) = syy - sy * sy / fn;
  c(2, 3) = syz - sy * sz / fn;
  c(3, 2) = c(2, 3);
  c(3, 3) = szz - sz * sz / fn;
  const float q = sxx + syy + szz;
  // For (1,0,0), (-1,0,0), (0,1,0) and (0,0,1), q = 4 and the y term is (1 - 1 * 4 / 4) / 2 = 0,
  // like the others, so the centre is the origin although the centroid is (0, 0.25, 0.25).
  V3<float> r{(sxxx - sx * q / fn + sxyy + sxzz) / 2.0f, (syyy - sy * q / fn + sxxy + syzz) / 2.0f,
              (szzz - sz * q / fn + sxxz + syyz) / 2.0f};
  float det = Determinant_R3(c);
  // Coplanar points have no scatter along their normal, so four or more of them end here, even
  // when they lie on one circle.
  if (std::abs(det) <= 1.0e-4f) {
    set_error("Determinant is singular to calculate Centroid point");
    return;
  }
  for (int k = 1; k <= 3; ++k) centre(k) = Determinant_R3(with_column(c, k, r)) / det;
  centroid = V3<float>{sx / fn, sy / fn, sz / fn};
}

void Diagonalize_R3(const M3<float>& a, V3<float>& values, M3<float>& vectors) {
  init_err_geom();
  // Full symmetric working copy built from the upper triangle only.
  M3<float> w{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= j; ++i) {
      w(i, j) = a(i, j);
      w(j, i) = a(i, j);
    }
  vectors = M3<float>::identity();
  // Rotations keep the sum of squares of all elements, so the diagonal's share grows as the
  // off-diagonal elements vanish. h holds that share from the previous sweep.
  float h = w(1, 1) * w(1, 1) + w(2, 2) * w(2, 2) + w(3, 3) * w(3, 3);
  // Each row gives the pair (p, q) to be zeroed and the remaining index r, whose couplings to p
  // and q are mixed by the rotation.
  static constexpr int kPairs[3][3] = {{1, 2, 3}, {1, 3, 2}, {2, 3, 1}};
  for (int sweep = 1; sweep <= 50; ++sweep) {
    for (const auto& pair : kPairs) {
      const int p = pair[0], q = pair[1], r = pair[2];
      const float d = w(p, p) - w(q, q);
      const float off = w(p, q);
      bool rotate = true;
      // Equal diagonal elements call for a turn of 45 degrees; the general formula is used only
      // when d is clearly nonzero.
      float c = 0.70710677f, s = 0.70710677f;
      if (std::abs(d) > 1.0e-7f) {
        if (std::abs(off) <= 1.0e-7f) {
          rotate = false;
        } else {
          // Half-angle form of tan(2 angle) = 2 off / d, with the sign of d moved into g. For
          // elements 4 and 1 with off = 2: d = 3, g = 4, wn = 5, c = 0.894 and s = 0.447, which
          // gives the new diagonal 5 and 0.
          float g = d > 0.0f ? 2.0f * off : -(2.0f * off);
          float wn = std::sqrt(d * d + g * g);
          c = std::sqrt((1.0f + std::abs(d) / wn) / 2.0f);
          s = g / (2.0f * c * wn);
        }
      }
      if (rotate) {
        // The old values are saved because each assignment below overwrites something a later one
        // needs.
        const float wpp = w(p, p), wqq = w(q, q), wpr = w(p, r), wqr = w(q, r);
        w(p, p) = c * c * wpp + 2.0f * c * s * off + s * s * wqq;
        w(q, q) = s * s * wpp - 2.0f * c * s * off + c * c * wqq;
        w(p, r) = c * wpr + s * wqr;
        w(r, p) = w(p, r);
        w(q, r) = s * wpr - c * wqr;
        w(r, q) = w(q, r);
        for (int i = 1; i <= 3; ++i) {
          const float vp = vectors(i, p), vq = vectors(i, q);
          vectors(i, p) = c * vp + s * vq;
          // The second column is (s, -c), so each such step also reflects, and the final vectors
          // may form a left-handed set. The update of w uses the same signs and must stay in step
          // with this.
          vectors(i, q) = s * vp - c * vq;
        }
      }
      w(p, q) = 0.0f;
      w(q, p) = 0.0f;
    }
    // Stored after every sweep, so if 50 sweeps do not suffice the caller still gets the last
    // estimates along with the error.
    values = V3<float>{w(1, 1), w(2, 2), w(3, 3)};
    const float o = values(1) * values(1) + values(2) * values(2) + values(3) * values(3);
    // Stops when a sweep raises the diagonal's sum of squares by no more than a relative 1e-7. In
    // the example of 4, 1 and off = 2, with zeros elsewhere, it goes from 17 to 25, then stays,
    // and the second sweep returns.
    if (1.0f - h / o <= 1.0e-7f) return;
    h = o;
  }
  set_error(" Convergence not reached in diagonalization ");
}

}  // namespace ORVL_Vector_Geometry
