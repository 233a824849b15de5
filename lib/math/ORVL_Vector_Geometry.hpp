// Fixed-size 3-D vector and matrix algebra, coordinate conversions and small integer linear systems.
#pragma once

#include <complex>
#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Vector_Geometry {

// Tolerance of the coordinate conversions and of the right-hand-side tests of the solvers.
inline float eps_geom = 1.0e-5f;

inline bool Err_Geom = false;
inline vx::rt::Text<150> Err_Geom_Mess;

inline void init_err_geom() {
  Err_Geom = false;
  Err_Geom_Mess = "";
}

inline void Set_Geometry_Tolerance(float eps) { eps_geom = eps; }
inline void Set_Geometry_Tolerance_Default() { eps_geom = 1.0e-5f; }

// ---------------------------------------------------------------------------------------------
// Products of the five element types (complex operands are never conjugated).

template <typename T>
vx::rt::V3<T> Cross_Product_t(const vx::rt::V3<T>& u, const vx::rt::V3<T>& v) {
  return vx::rt::V3<T>{u(2) * v(3) - u(3) * v(2), u(3) * v(1) - u(1) * v(3), u(1) * v(2) - u(2) * v(1)};
}
inline vx::rt::V3<int> Cross_Product_I(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v) { return Cross_Product_t(u, v); }
inline vx::rt::V3<float> Cross_Product_R(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v) { return Cross_Product_t(u, v); }
inline vx::rt::V3<double> Cross_Product_D(const vx::rt::V3<double>& u, const vx::rt::V3<double>& v) { return Cross_Product_t(u, v); }
inline vx::rt::V3<std::complex<float>> Cross_Product_C(const vx::rt::V3<std::complex<float>>& u,
                                                       const vx::rt::V3<std::complex<float>>& v) {
  return Cross_Product_t(u, v);
}
inline vx::rt::V3<std::complex<double>> Cross_Product_Z(const vx::rt::V3<std::complex<double>>& u,
                                                        const vx::rt::V3<std::complex<double>>& v) {
  return Cross_Product_t(u, v);
}
inline vx::rt::V3<int> Cross_Product(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v) { return Cross_Product_I(u, v); }
inline vx::rt::V3<float> Cross_Product(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v) { return Cross_Product_R(u, v); }
inline vx::rt::V3<double> Cross_Product(const vx::rt::V3<double>& u, const vx::rt::V3<double>& v) { return Cross_Product_D(u, v); }
inline vx::rt::V3<std::complex<float>> Cross_Product(const vx::rt::V3<std::complex<float>>& u,
                                                     const vx::rt::V3<std::complex<float>>& v) {
  return Cross_Product_C(u, v);
}
inline vx::rt::V3<std::complex<double>> Cross_Product(const vx::rt::V3<std::complex<double>>& u,
                                                      const vx::rt::V3<std::complex<double>>& v) {
  return Cross_Product_Z(u, v);
}

// u . (v x w)
template <typename T>
T Triple_Product_t(const vx::rt::V3<T>& u, const vx::rt::V3<T>& v, const vx::rt::V3<T>& w) {
  return vx::rt::dot_product(u, Cross_Product_t(v, w));
}
inline int Triple_Product_I(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v, const vx::rt::V3<int>& w) {
  return Triple_Product_t(u, v, w);
}
inline float Triple_Product_R(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v, const vx::rt::V3<float>& w) {
  return Triple_Product_t(u, v, w);
}
inline int Triple_Product(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v, const vx::rt::V3<int>& w) {
  return Triple_Product_I(u, v, w);
}
inline float Triple_Product(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v, const vx::rt::V3<float>& w) {
  return Triple_Product_R(u, v, w);
}

// Skew matrix M of v, so that M w = w x v.
template <typename T>
vx::rt::M3<T> Skew_Matrix_t(const vx::rt::V3<T>& v) {
  vx::rt::M3<T> m{};
  m(1, 2) = v(3);
  m(1, 3) = -v(2);
  m(2, 1) = -v(3);
  m(2, 3) = v(1);
  m(3, 1) = v(2);
  m(3, 2) = -v(1);
  return m;
}
inline vx::rt::M3<int> Skew_Matrix_I(const vx::rt::V3<int>& v) { return Skew_Matrix_t(v); }
inline vx::rt::M3<float> Skew_Matrix_R(const vx::rt::V3<float>& v) { return Skew_Matrix_t(v); }
inline vx::rt::M3<double> Skew_Matrix_D(const vx::rt::V3<double>& v) { return Skew_Matrix_t(v); }
inline vx::rt::M3<std::complex<float>> Skew_Matrix_C(const vx::rt::V3<std::complex<float>>& v) { return Skew_Matrix_t(v); }
inline vx::rt::M3<std::complex<double>> Skew_Matrix_Z(const vx::rt::V3<std::complex<double>>& v) { return Skew_Matrix_t(v); }
inline vx::rt::M3<int> Skew_Matrix(const vx::rt::V3<int>& v) { return Skew_Matrix_I(v); }
inline vx::rt::M3<float> Skew_Matrix(const vx::rt::V3<float>& v) { return Skew_Matrix_R(v); }
inline vx::rt::M3<double> Skew_Matrix(const vx::rt::V3<double>& v) { return Skew_Matrix_D(v); }
inline vx::rt::M3<std::complex<float>> Skew_Matrix(const vx::rt::V3<std::complex<float>>& v) { return Skew_Matrix_C(v); }
inline vx::rt::M3<std::complex<double>> Skew_Matrix(const vx::rt::V3<std::complex<double>>& v) { return Skew_Matrix_Z(v); }

// Outer product M(i,j) = u_i v_j.
template <typename T>
vx::rt::M3<T> Tensor_Product_t(const vx::rt::V3<T>& u, const vx::rt::V3<T>& v) {
  vx::rt::M3<T> m{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = u(i) * v(j);
  return m;
}
inline vx::rt::M3<int> Tensor_Product_I(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v) { return Tensor_Product_t(u, v); }
inline vx::rt::M3<float> Tensor_Product_R(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v) { return Tensor_Product_t(u, v); }
inline vx::rt::M3<double> Tensor_Product_D(const vx::rt::V3<double>& u, const vx::rt::V3<double>& v) { return Tensor_Product_t(u, v); }
inline vx::rt::M3<std::complex<float>> Tensor_Product_C(const vx::rt::V3<std::complex<float>>& u,
                                                        const vx::rt::V3<std::complex<float>>& v) {
  return Tensor_Product_t(u, v);
}
inline vx::rt::M3<std::complex<double>> Tensor_Product_Z(const vx::rt::V3<std::complex<double>>& u,
                                                         const vx::rt::V3<std::complex<double>>& v) {
  return Tensor_Product_t(u, v);
}
inline vx::rt::M3<int> Tensor_Product(const vx::rt::V3<int>& u, const vx::rt::V3<int>& v) { return Tensor_Product_I(u, v); }
inline vx::rt::M3<float> Tensor_Product(const vx::rt::V3<float>& u, const vx::rt::V3<float>& v) { return Tensor_Product_R(u, v); }
inline vx::rt::M3<double> Tensor_Product(const vx::rt::V3<double>& u, const vx::rt::V3<double>& v) { return Tensor_Product_D(u, v); }
inline vx::rt::M3<std::complex<float>> Tensor_Product(const vx::rt::V3<std::complex<float>>& u,
                                                      const vx::rt::V3<std::complex<float>>& v) {
  return Tensor_Product_C(u, v);
}
inline vx::rt::M3<std::complex<double>> Tensor_Product(const vx::rt::V3<std::complex<double>>& u,
                                                       const vx::rt::V3<std::complex<double>>& v) {
  return Tensor_Product_Z(u, v);
}

// ---------------------------------------------------------------------------------------------
// Determinants and inverses.

int Determinant_I3(const vx::rt::M3<int>& a);
float Determinant_R3(const vx::rt::M3<float>& a);
// The zero matrix when the determinant does not exceed the smallest normal number.
vx::rt::M3<float> Inverse_R3(const vx::rt::M3<float>& a);
vx::rt::M3<double> Inverse_R3_DP(const vx::rt::M3<double>& a);
// ifail 1 (and the error state) when abs(det) < 1.0e-20; b then holds the undivided adjugate.
void Invert_R3(const vx::rt::M3<float>& a, vx::rt::M3<float>& b, int& ifail);

// Euclidean length of m v.
float Matrix_Times_Vector_R3(const vx::rt::M3<float>& m, const vx::rt::V3<float>& v);

// Active rotations by an angle in degrees about the Cartesian axes.
vx::rt::V3<float> Rotate_Vector_X(const vx::rt::V3<float>& v, float angle);
vx::rt::V3<float> Rotate_Vector_Y(const vx::rt::V3<float>& v, float angle);
vx::rt::V3<float> Rotate_Vector_Z(const vx::rt::V3<float>& v, float angle);

// ---------------------------------------------------------------------------------------------
// Coordinate conversions; code "D" or "d" means angles in degrees, anything else radians.

void Cylindrical_To_Cartesian(float rho, float phi, float z, vx::rt::V3<float>& xyz,
                              std::optional<std::string_view> code = std::nullopt);
void Cylindrical_To_Cartesian(double rho, double phi, double z, vx::rt::V3<double>& xyz,
                              std::optional<std::string_view> code = std::nullopt);
void Cartesian_To_Cylindrical(const vx::rt::V3<float>& xyz, float& rho, float& phi, float& z,
                              std::optional<std::string_view> code = std::nullopt);
void Cartesian_To_Cylindrical(const vx::rt::V3<double>& xyz, double& rho, double& phi, double& z,
                              std::optional<std::string_view> code = std::nullopt);
void Spherical_To_Cartesian_Point(float r, float theta, float phi, vx::rt::V3<float>& xyz,
                                  std::optional<std::string_view> code = std::nullopt);
void Spherical_To_Cartesian_Point(double r, double theta, double phi, vx::rt::V3<double>& xyz,
                                  std::optional<std::string_view> code = std::nullopt);
void Cartesian_To_Spherical_Point(const vx::rt::V3<float>& xyz, float& r, float& theta, float& phi,
                                  std::optional<std::string_view> code = std::nullopt);
void Cartesian_To_Spherical_Point(const vx::rt::V3<double>& xyz, double& r, double& theta, double& phi,
                                  std::optional<std::string_view> code = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Planes, polyhedra, centres and diagonalisation.

// a x + b y + c z + d = 0 through the three points (all zero for collinear points).
void Plane_Through_Points(const vx::rt::V3<float>& p1, const vx::rt::V3<float>& p2, const vx::rt::V3<float>& p3,
                          float& a, float& b, float& c, float& d);

// Volume of the convex polyhedron whose n vertices are the columns of vertices, seen from centre.
// Only the columns the array holds are used, whatever n says.
float Polyhedron_Volume(int n, const vx::rt::Mat<float>& vertices, const vx::rt::V3<float>& centre);

// Circumcentre (three points) or least-squares sphere centre (more) of the columns of points,
// and their mean. Only the columns the array holds are used, whatever n says.
void Sphere_Centre_And_Centroid(int n, const vx::rt::Mat<float>& points, vx::rt::V3<float>& centre,
                                vx::rt::V3<float>& centroid);

// Jacobi diagonalisation of the symmetric matrix given by the upper triangle of a; the columns
// of vectors are the eigenvectors in the (unsorted) order of values.
void Diagonalize_R3(const vx::rt::M3<float>& a, vx::rt::V3<float>& values, vx::rt::M3<float>& vectors);

// ---------------------------------------------------------------------------------------------
// Integer systems W x = t of one to three equations, whatever their rank. Variable j is
// x(j) + ts(j) * lambda_ix(j) when ix(j) > 0 and fixed at x(j) when ix(j) = 0.

void Solve_System_1x2(const vx::rt::FVec<int, 2>& w, float t, vx::rt::FVec<float, 2>& x,
                      vx::rt::FVec<float, 2>& ts, vx::rt::FVec<int, 2>& ix);
void Solve_System_1x3(const vx::rt::V3<int>& w, float t, vx::rt::V3<float>& x, vx::rt::V3<float>& ts,
                      vx::rt::V3<int>& ix);
void Solve_System_2x2(const vx::rt::FMat<int, 2, 2>& w, const vx::rt::FVec<float, 2>& t,
                      vx::rt::FVec<float, 2>& x, vx::rt::FVec<float, 2>& ts, vx::rt::FVec<int, 2>& ix);
void Solve_System_2x3(const vx::rt::FMat<int, 2, 3>& w, const vx::rt::FVec<float, 2>& t, vx::rt::V3<float>& x,
                      vx::rt::V3<float>& ts, vx::rt::V3<int>& ix);
void Solve_System_R3(const vx::rt::M3<int>& w, const vx::rt::V3<float>& t, vx::rt::V3<float>& x,
                     vx::rt::V3<float>& ts, vx::rt::V3<int>& ix);

}  // namespace ORVL_Vector_Geometry
