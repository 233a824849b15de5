/*
 * Checks the vector, matrix and shape routines of the geometry module against results worked out
 * by hand or by going there and back. Small helpers turn readable input (rows of a matrix, lists
 * of points) into the column-ordered containers the routines take, and table-driven tests feed
 * them case by case. The routines report failure through the module-wide Err_Geom flag and
 * Err_Geom_Mess text, and read a module-wide tolerance. That state outlives a test, so a test that
 * depends on it sets it first, and one that changes the tolerance puts the default back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"

namespace {
using namespace ORVL_Vector_Geometry;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::V3;

// Strips the blanks around the module's message so the expected texts can be written plainly. The
// one test that cares about the blanks reads Err_Geom_Mess directly instead.
std::string msg() { return Err_Geom_Mess.trimmed(); }

// Matrix from its rows (easier to read than column order).
template <typename T>
M3<T> rows(T a11, T a12, T a13, T a21, T a22, T a23, T a31, T a32, T a33) {
  // M3 takes its elements column by column, so the arguments are reordered here: a21 becomes the
  // second element, not a12. Writing M3<T>{...} directly with row-ordered numbers would give the
  // transpose.
  return M3<T>{a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

// Builds a 3 x n matrix with one point per column, the layout the polyhedron and sphere routines
// are given. Matrix and vector indices start at 1 while the std::vector starts at 0, hence the j -
// 1.
Mat<float> points(const std::vector<V3<float>>& p) {
  Mat<float> m(3, static_cast<int>(p.size()));
  for (int j = 1; j <= static_cast<int>(p.size()); ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = p[static_cast<size_t>(j - 1)](i);
  return m;
}

// The tolerance is absolute and applies to each component separately, not to the distance between
// the two vectors.
void expect_near3(const V3<float>& got, const V3<float>& want, float tol, const std::string& what) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i), want(i), tol) << what << " component " << i;
}

TEST(VectorGeometryProducts, CrossProductsOfEveryType) {
  // By hand: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3. Swapping the operands would flip the
  // signs.
  EXPECT_EQ(Cross_Product(V3<int>{1, 2, 3}, V3<int>{4, 5, 6}), (V3<int>{-3, 6, -3}));
  EXPECT_EQ(Cross_Product_R(V3<float>{1.f, 0.f, 0.f}, V3<float>{0.f, 1.f, 0.f}), (V3<float>{0.f, 0.f, 1.f}));
  EXPECT_EQ(Cross_Product_D(V3<double>{0., 1., 0.}, V3<double>{0., 0., 1.}), (V3<double>{1., 0., 0.}));
  // Complex operands are not conjugated: i x i along z gives -1, not +1.
  using zc = std::complex<double>;
  using cc = std::complex<float>;
  V3<zc> z = Cross_Product_Z(V3<zc>{zc(0, 1), 0., 0.}, V3<zc>{0., zc(0, 1), 0.});
  EXPECT_EQ(z, (V3<zc>{0., 0., -1.}));
  V3<cc> c = Cross_Product_C(V3<cc>{cc(0, 1), 0.f, 0.f}, V3<cc>{0.f, cc(0, 1), 0.f});
  EXPECT_EQ(c, (V3<cc>{0.f, 0.f, -1.f}));
}

TEST(VectorGeometryProducts, TripleSkewAndTensor) {
  // The second times third vector gives (5*10 - 6*8, 6*7 - 4*10, 4*8 - 5*7) = (2, 2, -3), and its
  // dot product with (1, 2, 3) is 2 + 4 - 9 = -3.
  EXPECT_EQ(Triple_Product(V3<int>{1, 2, 3}, V3<int>{4, 5, 6}, V3<int>{7, 8, 10}), -3);
  EXPECT_FLOAT_EQ(Triple_Product_R(V3<float>{1.f, 0.f, 0.f}, V3<float>{0.f, 1.f, 0.f}, V3<float>{0.f, 0.f, 1.f}), 1.f);

  V3<float> v{1.f, 2.f, 3.f};
  M3<float> s = Skew_Matrix_R(v);
  // Multiplying by the z unit vector picks out the third column of the matrix. It equals z x v =
  // (-2, 1, 0); the opposite convention, v x z, would give (2, -1, 0).
  EXPECT_EQ(vx::rt::matmul(s, V3<float>{0.f, 0.f, 1.f}), (V3<float>{-2.f, 1.f, 0.f}));
  // M w = w x v for any w.
  for (const V3<int>& w : {V3<int>{1, 0, 0}, V3<int>{2, -3, 5}, V3<int>{-1, 4, 7}}) {
    V3<int> vi{1, 2, 3};
    EXPECT_EQ(vx::rt::matmul(Skew_Matrix_I(vi), w), Cross_Product_I(w, vi));
  }

  M3<int> t = Tensor_Product(V3<int>{1, 2, 3}, V3<int>{4, 5, 6});
  // Element (i, j) is u(i) * v(j): (2, 3) is 2*6 = 12 and (3, 2) is 3*5 = 15, so the pair would
  // show a transposed result.
  EXPECT_EQ(t(2, 3), 12);
  EXPECT_EQ(t(3, 2), 15);
  EXPECT_EQ(t(1, 1), 4);
}

// The first matrix expands to 1*(0 - 24) - 2*(0 - 20) + 3*(0 - 5) = 1, and the second exchanges
// two axes, hence -1. In the large case the products 65536*65537 and 65536*65536 both overflow 32
// bits, yet their difference is just 65536.
TEST(VectorGeometryProducts, Determinants) {
  EXPECT_EQ(Determinant_I3(rows(1, 2, 3, 0, 1, 4, 5, 6, 0)), 1);
  EXPECT_EQ(Determinant_I3(rows(0, 1, 0, 1, 0, 0, 0, 0, 1)), -1);
  // Intermediate products beyond 32 bits, result within them.
  EXPECT_EQ(Determinant_I3(rows(65536, 65536, 0, 65536, 65537, 0, 0, 0, 1)), 65536);
  EXPECT_FLOAT_EQ(Determinant_R3(rows(1.f, 2.f, 3.f, 0.f, 1.f, 4.f, 5.f, 6.f, 0.f)), 1.f);
  EXPECT_FLOAT_EQ(Determinant_R3(rows(2.f, 0.f, 0.f, 0.f, 3.f, 0.f, 0.f, 0.f, 4.f)), 24.f);
}

TEST(VectorGeometryProducts, InversesAndTheirThresholds) {
  M3<float> a = rows(2.f, 1.f, 0.f, 1.f, 3.f, 1.f, 0.f, 1.f, 4.f);
  M3<float> b;
  int ifail = -1;
  // The flag is raised and ifail set to -1 beforehand, so the checks below prove that a successful
  // inversion writes both rather than leaving them alone.
  Err_Geom = true;
  Invert_R3(a, b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Err_Geom);
  M3<float> prod = vx::rt::matmul(b, a);
  M3<float> inv = Inverse_R3(a);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Multiplying back gives the identity whatever the inverse looks like, while the next check
      // ties the two routines to the same values.
      EXPECT_NEAR(prod(i, j), i == j ? 1.f : 0.f, 1e-6f) << i << "," << j;
      EXPECT_FLOAT_EQ(inv(i, j), b(i, j));
    }
  M3<double> ad = rows(1., 2., 3., 0., 1., 4., 5., 6., 0.);
  M3<double> pd = vx::rt::matmul(Inverse_R3_DP(ad), ad);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(pd(i, j), i == j ? 1. : 0., 1e-12);

  // det 1.0e-21: below the fixed threshold of Invert_R3, above the smallest normal number.
  M3<float> small = rows(1.e-7f, 0.f, 0.f, 0.f, 1.e-7f, 0.f, 0.f, 0.f, 1.e-7f);
  // The same matrix is refused here and inverted by Inverse_R3 further down: the two routines use
  // different singularity thresholds, so they are not interchangeable for small determinants.
  Invert_R3(small, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(msg(), "Singular Matrix: inversion imposible");
  EXPECT_FLOAT_EQ(b(1, 1), 1.e-7f * 1.e-7f);  // the undivided adjugate
  EXPECT_FLOAT_EQ(b(1, 2), 0.f);
  // Each diagonal element inverts to 1 / 1e-7 = 1e7. A matrix Inverse_R3 does refuse comes back as
  // a zero matrix, as the next check shows.
  EXPECT_FLOAT_EQ(Inverse_R3(small)(2, 2), 1.e7f);
  EXPECT_EQ(Inverse_R3(M3<float>{}), M3<float>{});
  // The determinant would be 1e-330, below the smallest value a double can hold, so it underflows
  // to zero and the zero matrix is returned.
  M3<double> tiny_d = rows(1.e-110, 0., 0., 0., 1.e-110, 0., 0., 0., 1.e-110);
  EXPECT_EQ(Inverse_R3_DP(tiny_d), M3<double>{});
}

TEST(VectorGeometryProducts, MatrixTimesVectorLength) {
  // The routine returns the length of the product, not the product: this quarter turn maps (3, 4,
  // 0) to (-4, 3, 0), whose length is 5.
  EXPECT_FLOAT_EQ(Matrix_Times_Vector_R3(rows(0.f, -1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f), V3<float>{3.f, 4.f, 0.f}),
                  5.f);
  // Row times vector, not column: only row 1 is non-zero.
  EXPECT_FLOAT_EQ(Matrix_Times_Vector_R3(rows(1.f, 2.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f), V3<float>{0.f, 1.f, 0.f}),
                  2.f);
}

// Angles are in degrees and positive turns are right-handed: x goes to y about z, y to z about x,
// and z to x about y. The last one also sends x to -z, which is the sign easiest to get wrong.
TEST(VectorGeometryRotations, QuarterTurnsAboutEachAxis) {
  struct Case {
    // A plain function pointer lets the three rotations share one table, as they have the same
    // signature.
    V3<float> (*rot)(const V3<float>&, float);
    V3<float> v;
    float angle;
    V3<float> want;
    const char* name;
  } cases[] = {
      {Rotate_Vector_Z, {1.f, 0.f, 0.f}, 90.f, {0.f, 1.f, 0.f}, "z"},
      {Rotate_Vector_X, {0.f, 1.f, 0.f}, 90.f, {0.f, 0.f, 1.f}, "x"},
      {Rotate_Vector_Y, {0.f, 0.f, 1.f}, 90.f, {1.f, 0.f, 0.f}, "y"},
      {Rotate_Vector_Y, {1.f, 0.f, 0.f}, 90.f, {0.f, 0.f, -1.f}, "y2"},
      {Rotate_Vector_X, {1.f, 2.f, 3.f}, 180.f, {1.f, -2.f, -3.f}, "x180"},
      {Rotate_Vector_Z, {1.f, 1.f, 5.f}, -45.f, {std::sqrt(2.f), 0.f, 5.f}, "z-45"},
  };
  for (const Case& c : cases) expect_near3(c.rot(c.v, c.angle), c.want, 1e-6f, c.name);
}

TEST(VectorGeometryConversions, CylindricalAndSphericalEdgeCases) {
  // The tolerance is module state that another test may have changed, and the first conversion
  // below depends on it.
  Set_Geometry_Tolerance_Default();
  float rho, phi, z;
  // Both x and y lie within the tolerance, so phi is set to zero instead of the 45 degrees their
  // ratio would give. rho still keeps its small true value, sqrt(2) * 1e-6.
  Cartesian_To_Cylindrical(V3<float>{1.e-6f, 1.e-6f, 5.f}, rho, phi, z);
  EXPECT_NEAR(rho, 1.41421e-6f, 1e-11f);
  EXPECT_EQ(phi, 0.f);
  EXPECT_EQ(z, 5.f);
  Cartesian_To_Cylindrical(V3<float>{0.f, 2.f, -1.f}, rho, phi, z, "D");
  EXPECT_FLOAT_EQ(phi, 90.f);
  Cartesian_To_Cylindrical(V3<float>{-1.f, 0.f, 0.f}, rho, phi, z, "d");
  EXPECT_FLOAT_EQ(phi, 180.f);
  Cartesian_To_Cylindrical(V3<float>{-1.f, 0.f, 0.f}, rho, phi, z, "R");  // other codes: radians
  EXPECT_FLOAT_EQ(phi, 3.14159265f);

  // The tolerance is the module's own and settable.
  Set_Geometry_Tolerance(1.e-3f);
  Cartesian_To_Cylindrical(V3<float>{1.e-4f, 1.e-4f, 0.f}, rho, phi, z, "D");
  EXPECT_EQ(phi, 0.f);
  // Restoring the default proves that the looser value was the cause, since the same point now
  // gives 45 degrees. It also keeps the changed tolerance from leaking into later tests.
  Set_Geometry_Tolerance_Default();
  Cartesian_To_Cylindrical(V3<float>{1.e-4f, 1.e-4f, 0.f}, rho, phi, z, "D");
  EXPECT_FLOAT_EQ(phi, 45.f);

  struct Case {
    V3<float> xyz;
    const char* code;
    float r, theta, phi;
  } cases[] = {
      {{0.f, 0.f, -2.f}, "D", 2.f, 180.f, 0.f},
      {{0.f, 0.f, 0.f}, "D", 0.f, 0.f, 0.f},
      {{0.f, 0.f, 3.f}, "D", 3.f, 0.f, 0.f},
      {{1.f, 1.f, 0.f}, "D", std::sqrt(2.f), 90.f, 45.f},
      {{0.f, -1.f, 0.f}, "D", 1.f, 90.f, -90.f},
      // Near the south pole phi is undefined and set to zero.
      {{1.e-6f, 1.e-6f, -1.f}, "D", 1.f, 179.99992f, 0.f},
      {{0.f, 1.f, 0.f}, "", 1.f, 1.5707964f, 1.5707964f},
  };
  for (const Case& c : cases) {
    float r, th, ph;
    // theta is measured from +z, so a point on the negative z axis gives 180 degrees, and the
    // origin gives zero for all three results. The point near the south pole is about 1.4e-6
    // radians off the axis, or 8e-5 degrees, hence 179.99992.
    Cartesian_To_Spherical_Point(c.xyz, r, th, ph, c.code);
    EXPECT_NEAR(r, c.r, 1e-6f) << c.xyz(1) << " " << c.xyz(2) << " " << c.xyz(3);
    EXPECT_NEAR(th, c.theta, 1e-4f) << c.xyz(1) << " " << c.xyz(2) << " " << c.xyz(3);
    EXPECT_NEAR(ph, c.phi, 1e-5f) << c.xyz(1) << " " << c.xyz(2) << " " << c.xyz(3);
  }
}

TEST(VectorGeometryConversions, RoundTripsInBothPrecisions) {
  // The points include negative x with either sign of y, so an angle taken from y / x without
  // regard to the quadrant would not come back to the start.
  const V3<float> pts[] = {{1.f, 2.f, 3.f}, {-1.f, 0.5f, -2.f}, {0.3f, -0.7f, 0.f}, {-2.f, -2.f, 1.f}};
  for (const V3<float>& p : pts) {
    // "D" selects degrees and "x" stands for other codes, which mean radians. The same code must
    // go to both directions, because the returned numbers carry no record of their unit.
    for (const char* code : {"D", "x"}) {
      float r, th, ph;
      V3<float> back;
      Cartesian_To_Spherical_Point(p, r, th, ph, code);
      Spherical_To_Cartesian_Point(r, th, ph, back, code);
      expect_near3(back, p, 2e-6f, std::string("spherical ") + code);
      float rho, phi, z;
      Cartesian_To_Cylindrical(p, rho, phi, z, code);
      Cylindrical_To_Cartesian(rho, phi, z, back, code);
      expect_near3(back, p, 2e-6f, std::string("cylindrical ") + code);
    }
    // Doubles select the double precision overloads, which is why the tolerance drops to 1e-13.
    // The cylindrical pair omits the code both ways, so the defaults of the two directions have to
    // agree.
    V3<double> pd{static_cast<double>(p(1)), static_cast<double>(p(2)), static_cast<double>(p(3))};
    double r, th, ph, rho, phi, z;
    V3<double> back;
    Cartesian_To_Spherical_Point(pd, r, th, ph, "D");
    Spherical_To_Cartesian_Point(r, th, ph, back, "D");
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), pd(i), 1e-13);
    Cartesian_To_Cylindrical(pd, rho, phi, z);
    Cylindrical_To_Cartesian(rho, phi, z, back);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), pd(i), 1e-13);
  }
}

// The plane is a x + b y + c z + d = 0 with the unnormalised normal (p2 - p1) x (p3 - p1). For the
// three unit points the normal is (1, 1, 1) and d = -1. In the third case the point order gives
// (0, 0, -1) and d = 2, so swapping two points flips the signs.
TEST(VectorGeometryShapes, PlaneThroughPoints) {
  struct Case {
    V3<float> p1, p2, p3;
    float a, b, c, d;
  } cases[] = {
      {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0.f, 0.f, 1.f, 0.f},
      {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, 1.f, 1.f, 1.f, -1.f},
      {{0.f, 0.f, 2.f}, {0.f, 1.f, 2.f}, {1.f, 0.f, 2.f}, 0.f, 0.f, -1.f, 2.f},
      {{0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {2.f, 2.f, 2.f}, 0.f, 0.f, 0.f, 0.f},  // collinear: no report
  };
  for (const Case& c : cases) {
    // The flag may still be raised from an earlier test; clearing it makes the final check speak
    // for this call.
    init_err_geom();
    float a, b, cc, d;
    Plane_Through_Points(c.p1, c.p2, c.p3, a, b, cc, d);
    EXPECT_FLOAT_EQ(a, c.a);
    EXPECT_FLOAT_EQ(b, c.b);
    EXPECT_FLOAT_EQ(cc, c.c);
    EXPECT_FLOAT_EQ(d, c.d);
    EXPECT_FALSE(Err_Geom);
  }
}

std::vector<V3<float>> cube() {
  std::vector<V3<float>> v;
  for (float z : {0.f, 1.f})
    for (float y : {0.f, 1.f})
      for (float x : {0.f, 1.f}) v.push_back({x, y, z});
  return v;
}

// Places the vertices on the unit circle, first at z = 0 and then at the given height. The volume
// is therefore height * sides / 2 * sin(2 pi / sides), which for five sides and height 1 is the
// 2.5 * sin(2 pi / 5) expected below.
std::vector<V3<float>> prism(int sides, float height) {
  std::vector<V3<float>> v;
  for (float z : {0.f, height})
    for (int k = 0; k < sides; ++k) {
      double a = 2.0 * 3.141592653589793 * k / sides;
      v.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), z});
    }
  return v;
}

TEST(VectorGeometryShapes, PolyhedronVolumes) {
  auto cube_plus_midpoint = cube();
  cube_plus_midpoint.push_back({0.5f, 0.f, 0.f});  // on an edge: faces with three collinear vertices
  // Four alternate corners of a cube of side 2, which span a third of its volume: 8 / 3. Adding
  // the midpoint of an edge leaves the solid, and so the volume, unchanged.
  std::vector<V3<float>> tetra = {{1.f, 1.f, 1.f}, {1.f, -1.f, -1.f}, {-1.f, 1.f, -1.f}, {-1.f, -1.f, 1.f}};
  auto tetra_plus_midpoint = tetra;
  tetra_plus_midpoint.push_back({1.f, 0.f, 0.f});  // midpoint of the first edge
  const double pi = 3.141592653589793;
  struct Case {
    const char* name;
    std::vector<V3<float>> v;
    V3<float> centre;
    double want;
  } cases[] = {
      {"cube", cube(), {0.5f, 0.5f, 0.5f}, 1.0},
      {"cube off-centre", cube(), {0.2f, 0.3f, 0.4f}, 1.0},
      {"tetrahedron", tetra, {0.f, 0.f, 0.f}, 8.0 / 3.0},
      {"tetrahedron with an edge midpoint", tetra_plus_midpoint, {0.f, 0.f, 0.f}, 8.0 / 3.0},
      {"octahedron",
       {{1.f, 0.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, -1.f}},
       {0.f, 0.f, 0.f},
       4.0 / 3.0},
      {"triangular prism",
       {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 2.f}, {1.f, 0.f, 2.f}, {0.f, 1.f, 2.f}},
       {0.25f, 0.25f, 1.f},
       1.0},
      // Faces of five and six vertices count once each.
      {"pentagonal prism", prism(5, 1.f), {0.f, 0.f, 0.5f}, 2.5 * std::sin(2.0 * pi / 5.0)},
      {"hexagonal prism", prism(6, 2.f), {0.1f, 0.f, 1.f}, 2.0 * 1.5 * std::sqrt(3.0)},
      {"cube with an edge midpoint", cube_plus_midpoint, {0.5f, 0.5f, 0.5f}, 1.0},
  };
  for (const Case& c : cases) {
    Mat<float> m = points(c.v);
    // The centre is a point inside the solid and must not affect the result, which is why the cube
    // appears with two different centres.
    float vol = Polyhedron_Volume(m.cols(), m, c.centre);
    EXPECT_FALSE(Err_Geom) << c.name;
    // The tolerance is relative to the expected volume, so large and small solids are held to the
    // same precision.
    EXPECT_NEAR(vol, c.want, 2e-5 * c.want) << c.name;
  }
}

TEST(VectorGeometryShapes, PolyhedronVolumeRefusals) {
  Mat<float> tri = points({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}});
  EXPECT_EQ(Polyhedron_Volume(3, tri, V3<float>{}), 0.f);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(msg(), "The number of vertices for polyhedron volume is less than 4");
  // A count beyond the array reads only the columns it holds.
  Mat<float> m = points(cube());
  // Passes 50 as the count for a matrix of 8 columns. The previous call left Err_Geom raised, so
  // the check that follows also shows that a successful call clears it.
  EXPECT_NEAR(Polyhedron_Volume(50, m, V3<float>{0.5f, 0.5f, 0.5f}), 1.f, 1e-5f);
  EXPECT_FALSE(Err_Geom);
}

TEST(VectorGeometryShapes, CircleAndSphereCentres) {
  V3<float> centre, centroid;
  // With three points the centre is that of the circle through them, in their plane. This triangle
  // has a right angle at the origin, so the centre is the middle of the hypotenuse, (1, 1, 0),
  // while the centroid is the plain average.
  Sphere_Centre_And_Centroid(3, points({{0.f, 0.f, 0.f}, {2.f, 0.f, 0.f}, {0.f, 2.f, 0.f}}), centre, centroid);
  EXPECT_FALSE(Err_Geom);
  expect_near3(centre, {1.f, 1.f, 0.f}, 1e-6f, "circumcentre");
  expect_near3(centroid, {2.f / 3.f, 2.f / 3.f, 0.f}, 1e-6f, "triangle centroid");

  // Circumcentre of a triangle off the coordinate planes.
  Sphere_Centre_And_Centroid(3, points({{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}), centre, centroid);
  expect_near3(centre, {1.f / 3.f, 1.f / 3.f, 1.f / 3.f}, 1e-6f, "tilted circumcentre");

  // These points lie one unit from (1, 2, 3) along +x, +y, +z and -x. They are not spread evenly,
  // so the centroid (1, 2.25, 3.25) differs from the centre and the two outputs cannot be
  // confused.
  std::vector<V3<float>> sph = {{2.f, 2.f, 3.f}, {1.f, 3.f, 3.f}, {1.f, 2.f, 4.f}, {0.f, 2.f, 3.f}};
  Sphere_Centre_And_Centroid(4, points(sph), centre, centroid);
  EXPECT_FALSE(Err_Geom);
  expect_near3(centre, {1.f, 2.f, 3.f}, 1e-5f, "sphere centre");
  expect_near3(centroid, {1.f, 2.25f, 3.25f}, 1e-6f, "sphere centroid");
  // An offset of s along each axis has length sqrt(3 * s * s) = 1, which keeps the two extra
  // points on the same sphere. Six points are more than a sphere needs, and the centre must stay
  // put.
  const float s = 1.f / std::sqrt(3.f);
  sph.push_back({1.f + s, 2.f - s, 3.f + s});
  sph.push_back({1.f - s, 2.f - s, 3.f - s});
  Sphere_Centre_And_Centroid(6, points(sph), centre, centroid);
  expect_near3(centre, {1.f, 2.f, 3.f}, 1e-5f, "six-point sphere centre");
}

// The table runs through too few points, collinear points, a near-duplicate in second or third
// place, a triangle too flat to solve, and four coplanar points, through which no single sphere is
// determined.
TEST(VectorGeometryShapes, CentreFailuresLeaveZeros) {
  struct Case {
    std::vector<V3<float>> p;
    const char* message;
  } cases[] = {
      {{{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}}, "Centroid calculation needs 3 vertives as minimum"},
      {{{0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {2.f, 2.f, 2.f}}, "Imposible to define a Plane with the three given points"},
      {{{0.f, 0.f, 0.f}, {5.e-5f, 0.f, 0.f}, {0.f, 10.f, 0.f}}, "Check your points! Seems that two of them are equal"},
      {{{0.f, 0.f, 0.f}, {0.f, 10.f, 0.f}, {5.e-5f, 0.f, 0.f}}, "Check your points! Seems that two of them are equal"},
      {{{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {1.f, 0.001f, 0.f}}, "Determinant is singular to calculate Centroid point"},
      {{{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {1.f, 1.f, 0.f}},
       "Determinant is singular to calculate Centroid point"},
  };
  for (const Case& c : cases) {
    // Starting from 9 shows that a failing call overwrites both outputs with zeros instead of
    // leaving them as they were.
    V3<float> centre{9.f, 9.f, 9.f}, centroid{9.f, 9.f, 9.f};
    Mat<float> m = points(c.p);
    Sphere_Centre_And_Centroid(m.cols(), m, centre, centroid);
    EXPECT_TRUE(Err_Geom) << c.message;
    EXPECT_EQ(msg(), c.message);
    EXPECT_EQ(centre, V3<float>{}) << c.message;
    EXPECT_EQ(centroid, V3<float>{}) << c.message;
  }
}

// Accepts eigenpairs in any order and with either sign of the vectors. It needs the eigenvectors
// as columns, with column j belonging to values(j).
void expect_eigen(const M3<float>& a, const V3<float>& values, const M3<float>& vectors, float tol,
                  const char* name) {
  M3<float> vtv = vx::rt::matmul(vx::rt::transpose(vectors), vectors);
  M3<float> av = vx::rt::matmul(a, vectors);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Orthonormality is checked as well, because a column of zeros would satisfy A v = l v on
      // its own.
      EXPECT_NEAR(vtv(i, j), i == j ? 1.f : 0.f, tol) << name << " orthonormal " << i << j;
      EXPECT_NEAR(av(i, j), values(j) * vectors(i, j), tol) << name << " A v = l v " << i << j;
    }
}

TEST(VectorGeometryDiagonalize, SymmetricMatrices) {
  struct Case {
    const char* name;
    M3<float> a;
    std::vector<float> sorted;
  } cases[] = {
      {"block", rows(2.f, 1.f, 0.f, 1.f, 2.f, 0.f, 0.f, 0.f, 3.f), {1.f, 3.f, 3.f}},
      {"diagonal", rows(5.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 2.f), {-1.f, 2.f, 5.f}},
      {"full", rows(4.f, 1.f, 2.f, 1.f, 3.f, 0.5f, 2.f, 0.5f, 6.f), {}},
      {"tensor", rows(0.02f, 0.003f, -0.001f, 0.003f, 0.015f, 0.002f, -0.001f, 0.002f, 0.03f), {}},
  };
  for (const Case& c : cases) {
    V3<float> values;
    M3<float> vectors;
    Diagonalize_R3(c.a, values, vectors);
    EXPECT_FALSE(Err_Geom) << c.name;
    // Rounding errors grow with the size of the eigenvalues, so the tolerance scales with their
    // sum but never drops below 2e-6.
    float scale = std::abs(values(1)) + std::abs(values(2)) + std::abs(values(3));
    expect_eigen(c.a, values, vectors, 2e-6f * std::max(1.f, scale), c.name);
    // Cases without known eigenvalues rely on expect_eigen alone. Where they are known, both sides
    // are compared in ascending order, so the test does not fix the order the routine returns.
    if (!c.sorted.empty()) {
      std::vector<float> got{values(1), values(2), values(3)};
      std::sort(got.begin(), got.end());
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[static_cast<size_t>(i)], c.sorted[static_cast<size_t>(i)], 1e-5f) << c.name;
    }
    // Only the upper triangle is read.
    M3<float> skewed = c.a;
    skewed(2, 1) = 100.f;
    skewed(3, 1) = -7.f;
    skewed(3, 2) = 42.f;
    V3<float> v2;
    M3<float> e2;
    Diagonalize_R3(skewed, v2, e2);
    // Exact equality is right here: if the lower triangle is ignored, the same arithmetic runs on
    // the same numbers.
    EXPECT_EQ(v2, values) << c.name;
    EXPECT_EQ(e2, vectors) << c.name;
  }
}

TEST(VectorGeometryDiagonalize, IdentityAndZero) {
  V3<float> values;
  M3<float> vectors;
  // Any orthonormal set of vectors diagonalises the identity, so the test checks the eigenpair
  // property rather than particular vectors.
  Diagonalize_R3(M3<float>::identity(), values, vectors);
  EXPECT_FALSE(Err_Geom);
  expect_near3(values, {1.f, 1.f, 1.f}, 2e-7f, "identity eigenvalues");  // c*c + s*s rounds below 1
  EXPECT_NE(vectors, M3<float>::identity());  // equal diagonal elements still rotate by 45 degrees
  expect_eigen(M3<float>::identity(), values, vectors, 1e-6f, "identity");

  // The zero matrix is reported as not converged even though it is already diagonal, and the
  // eigenvalues come back as zeros.
  Diagonalize_R3(M3<float>{}, values, vectors);
  EXPECT_TRUE(Err_Geom);
  EXPECT_EQ(Err_Geom_Mess, " Convergence not reached in diagonalization ");
  // Compares the raw characters, including the blank at each end: 42 characters of text plus 2
  // blanks make 44.
  EXPECT_EQ(Err_Geom_Mess.view().substr(0, 44), " Convergence not reached in diagonalization ");
  EXPECT_EQ(values, V3<float>{});
}

}  // namespace
