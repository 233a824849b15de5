/*
 * Checks the conversions between rotation matrices and Euler angles, the rotation that turns one
 * vector onto another, and the frame fixed by three points. Expected matrices are built here in
 * double precision from plain axis rotations, so the library's results are compared with
 * independent values. Angles are mostly tested by a round trip: a matrix of known angles goes in,
 * and the angles that come out must match. Refusals are read from an error flag and message shared
 * by the whole library namespace, which have to be cleared before a call whose outcome is to be
 * judged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ORVL_Geometry_Calculations.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
using vx::rt::M3;
using vx::rt::V3;

constexpr double Rad = 0.017453292519943295;

// Row-by-row matrix of the test's own, in double, rounded once.
M3<float> rows(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
               double a33) {
  // The initializer list of M3 runs down the columns, so the arguments are reordered here: a21 is
  // the second value stored but the fourth argument.
  auto f = [](double x) { return static_cast<float>(x); };
  return M3<float>{f(a11), f(a21), f(a31), f(a12), f(a22), f(a32), f(a13), f(a23), f(a33)};
}

// Turns counter-clockwise about z for column vectors: rz(90) takes x to y.
M3<float> rz(double deg) {
  double c = std::cos(deg * Rad), s = std::sin(deg * Rad);
  return rows(c, -s, 0, s, c, 0, 0, 0, 1);
}
// The sign of the sines makes ry(90) take z to x, and x to -z.
M3<float> ry(double deg) {
  double c = std::cos(deg * Rad), s = std::sin(deg * Rad);
  return rows(c, 0, s, 0, 1, 0, -s, 0, c);
}

// The tolerance is absolute and applies to single elements. A NaN element fails too, since no
// comparison with it holds.
void expect_matrix_near(const M3<float>& a, const M3<float>& b, float tol, const std::string& what) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " element (" << i << "," << j << ")";
}

// The error flag outlives a call, so it is cleared on both sides of a test; a refusal provoked in
// one test would otherwise show up in the next.
class EulerAngles : public ::testing::Test {
 protected:
  void SetUp() override { GC::init_err_geom_calc(); }
  void TearDown() override { GC::init_err_geom_calc(); }
};

TEST_F(EulerAngles, PhiThetaChiRebuildTheirMatrixDegenerateCasesIncluded) {
  struct Row {
    const char* what;
    M3<float> m;
    float phi, theta, chi;
  };
  // At theta 0 only phi + chi is determined, and at theta 180 only chi - phi. The expected rows
  // fix the choice: phi is 0 and chi carries the whole turn, so Rz(-30) gives 0, 0, -30.
  const Row cases[] = {
      {"Euler(30,60,-45)", GC::Euler_Matrix(30.0f, 60.0f, -45.0f, "D"), 30.0f, 60.0f, -45.0f},
      {"identity", M3<float>::identity(), 0.0f, 0.0f, 0.0f},
      {"Rz(-30)", rz(-30.0), 0.0f, 0.0f, -30.0f},
      {"Rz(120)", rz(120.0), 0.0f, 0.0f, 120.0f},
      {"Ry(180) Rz(40)", vx::rt::matmul(ry(180.0), rz(40.0)), 0.0f, 180.0f, 40.0f},
      {"Ry(180) Rz(-70)", vx::rt::matmul(ry(180.0), rz(-70.0)), 0.0f, 180.0f, -70.0f},
  };
  for (const Row& r : cases) {
    // No row expects 99, so an angle the call leaves unwritten fails the comparison.
    float phi = 99.0f, theta = 99.0f, chi = 99.0f;
    GC::Get_PhiTheChi(r.m, phi, theta, chi, "D");
    EXPECT_FALSE(GC::Err_Geom_Calc) << r.what;
    EXPECT_NEAR(phi, r.phi, 2.0e-3f) << r.what;
    EXPECT_NEAR(theta, r.theta, 2.0e-3f) << r.what;
    EXPECT_NEAR(chi, r.chi, 2.0e-3f) << r.what;
    expect_matrix_near(GC::Euler_Matrix(phi, theta, chi, "D"), r.m, 1.0e-5f, r.what);
  }
  // Radians without a code.
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  GC::Get_PhiTheChi(GC::Euler_Matrix(0.5f, 1.0f, -0.25f), phi, theta, chi);
  EXPECT_NEAR(phi, 0.5f, 1.0e-5f);
  EXPECT_NEAR(theta, 1.0f, 1.0e-5f);
  EXPECT_NEAR(chi, -0.25f, 1.0e-5f);
}

TEST_F(EulerAngles, NonOrthogonalMatricesAreRefusedAndLeaveTheAngles) {
  struct Row {
    const char* what;
    M3<float> m;
  };
  const float nan = std::nanf("");
  // The scaled matrix is off by only about 2e-4 on the diagonal of its product with its transpose,
  // which bounds how loose the orthogonality test may be. The sheared one has unit diagonal but
  // columns 1 and 2 with dot product 0.01. The NaN row requires that a failed comparison counts as
  // not orthogonal.
  const Row cases[] = {
      {"scaled by 1.0001", M3<float>::identity() * 1.0001f},
      {"sheared", rows(1, 0.01, 0, 0, 1, 0, 0, 0, 1)},
      {"not a number", M3<float>{nan, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const Row& r : cases) {
    GC::init_err_geom_calc();
    float a = 1.0f, b = 2.0f, c = 3.0f;
    GC::Get_PhiTheChi(r.m, a, b, c, "D");
    EXPECT_TRUE(GC::Err_Geom_Calc) << r.what;
    EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 3.0f);
    // Cleared again so that the flag seen below can come only from Get_OmegaChiPhi, not from the
    // refusal just checked.
    GC::init_err_geom_calc();
    GC::Get_OmegaChiPhi(r.m, a, b, c, "D");
    EXPECT_TRUE(GC::Err_Geom_Calc) << r.what;
    EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
    EXPECT_EQ(a, 1.0f);
  }
  // An improper orthogonal matrix passes the test.
  GC::init_err_geom_calc();
  float a = 0.0f, b = 0.0f, c = 0.0f;
  // Minus identity has determinant -1, yet its product with its transpose is the identity. Only
  // the flag is checked, not the angles.
  GC::Get_PhiTheChi(M3<float>::identity() * -1.0f, a, b, c, "D");
  EXPECT_FALSE(GC::Err_Geom_Calc);
}

TEST_F(EulerAngles, OmegaChiPhiOfTheDiffractometerProduct) {
  // Omega and Phi turn the other way round from Rz: Omega(w) = Rz(-w), X(c) = Ry(c).
  struct Row {
    double w, c, p;
  };
  // With chi 0 or 180 omega and phi turn about the same line, so the expected split is omega 0
  // with phi taking all of it.
  const Row cases[] = {{10, 20, 30}, {0, 0, 30}, {0, 180, 30}, {-40, 150, -120}};
  for (const Row& r : cases) {
    M3<float> m = vx::rt::matmul(vx::rt::matmul(rz(-r.w), ry(r.c)), rz(-r.p));
    float w = 99.0f, c = 99.0f, p = 99.0f;
    GC::Get_OmegaChiPhi(m, w, c, p, "d");
    EXPECT_FALSE(GC::Err_Geom_Calc);
    EXPECT_NEAR(w, r.w, 2.0e-3) << r.w << " " << r.c << " " << r.p;
    EXPECT_NEAR(c, r.c, 2.0e-3) << r.w << " " << r.c << " " << r.p;
    EXPECT_NEAR(p, r.p, 2.0e-3) << r.w << " " << r.c << " " << r.p;
  }
}

TEST_F(EulerAngles, RotationBetweenVectors) {
  M3<float> r{};
  V3<float> axis{9, 9, 9};
  float angle = 9.0f;
  // The cross product of x and y is z, so a quarter turn about +z is expected.
  GC::Rotation_Between_Vectors(V3<float>{1, 0, 0}, V3<float>{0, 1, 0}, r, &axis, &angle);
  EXPECT_NEAR(angle, 90.0f, 1.0e-4f);
  EXPECT_EQ(axis, (V3<float>{0, 0, 1}));
  expect_matrix_near(r, rows(0, -1, 0, 1, 0, 0, 0, 0, 1), 1.0e-6f, "x to y");

  struct Row {
    const char* what;
    V3<float> p, q;
    float angle;
  };
  // A zero vector has no direction, and the expected answer is then angle 0 with a zero axis. The
  // -1 in the last row marks an angle that is not compared; that row is checked through its matrix
  // alone.
  const Row cases[] = {
      {"parallel", {1, 0, 0}, {2, 0, 0}, 0.0f},
      {"zero p", {0, 0, 0}, {0, 1, 0}, 0.0f},
      {"zero q", {0, 0, 3}, {0, 0, 0}, 0.0f},
      {"long parallel", {3.0e5f, 1.0e5f, 2.0e5f}, {6.0e5f, 2.0e5f, 4.0e5f}, 0.0f},
      // Too long for the absolute collinearity test; their cross product is still zero.
      {"long antiparallel", {1.0e6f, 3.0e5f, 1.0e5f}, {-3.0e6f, -9.0e5f, -3.0e5f}, 180.0f},
      {"antiparallel", {1, 0, 0}, {-3, 0, 0}, 180.0f},
      {"antiparallel oblique", {1, 2, -2}, {-2, -4, 4}, 180.0f},
      {"general", {1, 2, 3}, {-2, 0.5f, 1}, -1.0f},
  };
  for (const Row& c : cases) {
    axis = V3<float>{9, 9, 9};
    angle = 9.0f;
    GC::Rotation_Between_Vectors(c.p, c.q, r, &axis, &angle);
    if (c.angle >= 0.0f) {
      EXPECT_NEAR(angle, c.angle, 1.0e-4f) << c.what;
    }
    // Always a proper rotation, and one that takes p along q when both are not zero.
    M3<float> rtr = vx::rt::matmul(vx::rt::transpose(r), r);
    expect_matrix_near(rtr, M3<float>::identity(), 1.0e-5f, c.what);
    // The determinant is needed besides the product above, which a reflection would pass as well.
    float det = r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
                r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
    EXPECT_NEAR(det, 1.0f, 1.0e-5f) << c.what;
    float np = std::sqrt(vx::rt::dot_product(c.p, c.p)), nq = std::sqrt(vx::rt::dot_product(c.q, c.q));
    // A rotation keeps length, so the turned p and q are compared after dividing by their own
    // lengths; the guard keeps zero vectors out of the division.
    if (np > 0.0f && nq > 0.0f) {
      V3<float> rp = vx::rt::matmul(r, c.p);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(rp(i) / np, c.q(i) / nq, 1.0e-5f) << c.what << " component " << i;
    }
    if (c.angle == 0.0f) {
      EXPECT_EQ(axis, (V3<float>{0, 0, 0})) << c.what;
    }
    // Opposite vectors leave the axis open, as any line perpendicular to p serves, so only
    // perpendicularity is tested.
    if (c.angle == 180.0f) {
      EXPECT_NEAR(vx::rt::dot_product(axis, c.p) / np, 0.0f, 1.0e-6f) << c.what;
    }
  }
}

TEST_F(EulerAngles, FrameOfThreePoints) {
  float phi = 9.0f, theta = 9.0f, chi = 9.0f;
  M3<float> f{};
  GC::Frame_Euler_Angles(V3<float>{0, 0, 1}, V3<float>{1, 0, 0}, V3<float>{0, 0, 0}, M3<float>::identity(), phi,
                         theta, chi, "D", &f);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  expect_matrix_near(f, M3<float>::identity(), 1.0e-6f, "unit frame");
  EXPECT_NEAR(phi, 0.0f, 1.0e-4f);
  EXPECT_NEAR(theta, 0.0f, 1.0e-4f);
  EXPECT_NEAR(chi, 0.0f, 1.0e-4f);

  // The third column of the frame points from x0 to x1 and the first from x0 to x2, here x and y;
  // the second is their cross product, z. That matrix equals Ry(90) Rz(90), hence angles 0, 90,
  // 90.
  GC::Frame_Euler_Angles(V3<float>{1, 0, 0}, V3<float>{0, 1, 0}, V3<float>{0, 0, 0}, M3<float>::identity(), phi,
                         theta, chi, "D", &f);
  expect_matrix_near(f, rows(0, 0, 1, 1, 0, 0, 0, 1, 0), 1.0e-6f, "x as z");
  EXPECT_NEAR(phi, 0.0f, 1.0e-4f);
  EXPECT_NEAR(theta, 90.0f, 1.0e-4f);
  EXPECT_NEAR(chi, 90.0f, 1.0e-4f);

  // Fractional points through a cell matrix, x0 away from the origin, radians.
  M3<float> t = rows(5, 0, 0, 0, 6, 0, 0, 0, 7);
  // Relative to x0 the points are (0, 0, 0.2) and (0.2, 0, 0), which the cell matrix turns into
  // 1.4 along z and 1 along x, so theta is 0.
  GC::Frame_Euler_Angles(V3<float>{0.1f, 0.1f, 0.3f}, V3<float>{0.3f, 0.1f, 0.1f}, V3<float>{0.1f, 0.1f, 0.1f}, t,
                         phi, theta, chi);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_NEAR(theta, 0.0f, 1.0e-5f);

  // Collinear or coincident points fix no frame.
  struct Row {
    const char* what;
    V3<float> x1, x2;
  };
  const Row bad[] = {{"collinear", {0, 0, 1}, {0, 0, 2}}, {"x1 on x0", {0, 0, 0}, {1, 0, 0}},
                     {"x2 on x0", {0, 0, 1}, {0, 0, 0}}};
  for (const Row& b : bad) {
    GC::init_err_geom_calc();
    // phi and the frame get recognisable values, 1 and twice the identity, to show that a refused
    // call leaves them as they were.
    phi = 1.0f;
    f = M3<float>::identity() * 2.0f;
    GC::Frame_Euler_Angles(b.x1, b.x2, V3<float>{0, 0, 0}, M3<float>::identity(), phi, theta, chi, "D", &f);
    EXPECT_TRUE(GC::Err_Geom_Calc) << b.what;
    EXPECT_EQ(phi, 1.0f) << b.what;
    EXPECT_EQ(f(1, 1), 2.0f) << b.what;
  }
}

TEST(RotationXYZ, ProductOfTheThreeAxisRotations) {
  // The angles are in degrees though no code is given, unlike Euler_Matrix above. The expected
  // rows are Rx(10) Ry(20) Rz(30), so the z turn acts first on a column vector; element (1,1) is
  // cos 20 times cos 30, 0.813798.
  M3<float> r = GC::Rotation_Matrix_XYZ(V3<float>{10, 20, 30});
  EXPECT_NEAR(r(1, 1), 0.813798f, 1.0e-6f);
  EXPECT_NEAR(r(1, 2), -0.469846f, 1.0e-6f);
  EXPECT_NEAR(r(1, 3), 0.342020f, 1.0e-6f);
  double c1 = std::cos(10 * Rad), s1 = std::sin(10 * Rad), c2 = std::cos(20 * Rad), s2 = std::sin(20 * Rad);
  double c3 = std::cos(30 * Rad), s3 = std::sin(30 * Rad);
  expect_matrix_near(r,
                     rows(c2 * c3, -c2 * s3, s2, c1 * s3 + s1 * s2 * c3, c1 * c3 - s1 * s2 * s3, -s1 * c2,
                          s1 * s3 - c1 * s2 * c3, s1 * c3 + c1 * s2 * s3, c1 * c2),
                     1.0e-6f, "rows");
}

}  // namespace
