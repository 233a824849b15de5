/*
 * Checks the point list's allocation and the basic geometric functions: torsions, angles,
 * reductions, distances, rotations and standard deviations. Expected values are mostly simple
 * enough to work out by hand, and degenerate input is included to show that it gives a defined
 * result. The deviation tests follow a fixed order: a cell is built with its own deviations, the
 * derivatives of its orthonormal matrix are computed from it, and both are passed on together.
 * Angle_And_Sigma reports refusal through a shared error flag, which the last test clears after
 * provoking it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/ORVL_Geometry_Calculations.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;

TEST(PointList, AllocateClearsAndKeepsArraysAlreadyThere) {
  GC::Point_List points;
  int status = -1;
  GC::Allocate_Point_List(0, points, status);
  // Room for no points is refused with status 1, and the arrays stay unallocated.
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(points.Names.allocated());

  GC::Allocate_Point_List(3, points, status);
  ASSERT_EQ(status, 0);
  points.Count = 2;
  points.Names(3) = "Fe1";
  points.Codes(1) = 4;
  points.Coordinates(2, 3) = 0.5f;

  // A second allocation without a release keeps the three slots and clears them.
  GC::Allocate_Point_List(5, points, status);
  EXPECT_EQ(status, 0);
  // Status 0 does not promise the room asked for: 5 were requested and the old 3 remain. A caller
  // that needs a larger list must release it first.
  EXPECT_EQ(points.Names.size(), 3);
  EXPECT_EQ(points.Coordinates.size(), 9);
  EXPECT_EQ(points.Count, 0);
  EXPECT_TRUE(points.Names(3).blank());
  EXPECT_EQ(points.Codes(1), 0);
  EXPECT_EQ(points.Coordinates(2, 3), 0.0f);

  GC::Release_Point_List(points);
  EXPECT_FALSE(points.Names.allocated());
  EXPECT_FALSE(points.Codes.allocated());
  EXPECT_FALSE(points.Coordinates.allocated());
}

// ---- Primitives ----

using vx::rt::Arr3;
using vx::rt::M3;
using vx::rt::V3;

// Deviations default to zero, so a test that leaves them out sees the effect of the coordinates
// alone. The nullopt skips an optional argument that stands before them.
ORVL_Cell_Metrics::Cell_Type make_cell(V3<float> lengths, V3<float> angles, V3<float> length_sigmas = {},
                                       V3<float> angle_sigmas = {}) {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell, std::nullopt, length_sigmas, angle_sigmas);
  return cell;
}

TEST(Torsion, SignIsOppositeToTheDihedralAndDegenerateCasesGiveZero) {
  struct Row {
    const char* what;
    V3<float> p1, p2, p3, p4;
    float expected;
  };
  // Seen along the bond from p2 to p3, the gauche case turns clockwise by 90 degrees,
  // conventionally a positive dihedral, and is returned as -90. In the last two rows three points
  // lie on a line or the middle bond has no length, so one of the planes is undefined.
  const Row rows[] = {
      {"gauche", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, -90.0f},
      {"cis", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0.0f},
      {"trans", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, -180.0f},
      {"collinear", {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0.0f},
      {"coincident", {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 1}, 0.0f},
  };
  for (const Row& r : rows) {
    float t = GC::Torsion_Angle(r.p1, r.p2, r.p3, r.p4);
    EXPECT_NEAR(t, r.expected, 1.0e-4f) << r.what;
    // Equality is exact on purpose: the form that takes points must give the same bits as the one
    // that takes the three successive bond vectors.
    EXPECT_EQ(t, GC::Torsion_Angle_Vectors(r.p2 - r.p1, r.p3 - r.p2, r.p4 - r.p3)) << r.what;
  }
}

TEST(VectorAngles, PlainAndThroughAMetric) {
  EXPECT_NEAR(GC::Angle_Between_Vectors(V3<float>{1, 0, 0}, V3<float>{0, 1, 0}), 90.0f, 1.0e-5f);
  ORVL_Cell_Metrics::Cell_Type hex = make_cell({3, 3, 5}, {90, 90, 120});
  EXPECT_NEAR(GC::Angle_Between_Vectors(V3<float>{1, 0, 0}, V3<float>{0, 1, 0}, hex.GD), 120.0f, 1.0e-3f);
  EXPECT_NEAR(GC::Angle_Between_Int_Vectors(V3<int>{1, 0, 0}, V3<int>{1, 1, 0}), 45.0f, 1.0e-4f);
  // The metric changes the answer for the same indices: with a = b = 3 and gamma 120, a.(a+b) = 9
  // - 4.5 = 4.5 and both lengths are 3, so the cosine is 0.5 and the angle 60, not 45.
  EXPECT_NEAR(GC::Angle_Between_Int_Vectors(V3<int>{1, 0, 0}, V3<int>{1, 1, 0}, hex.GD), 60.0f, 1.0e-3f);
  // Vectors of other lengths: only the common leading part counts.
  vx::rt::Vec<float> u{1.0f, 1.0f}, v{1.0f, -1.0f, 7.0f};
  EXPECT_NEAR(GC::Angle_Between_Vectors(u, v), 90.0f, 1.0e-5f);
  // A zero vector, or a metric that gives a negative square, gives 0 rather than a NaN.
  EXPECT_EQ(GC::Angle_Between_Vectors(V3<float>{0, 0, 0}, V3<float>{0, 1, 0}), 0.0f);
  // This metric gives (1, 0, 0) the square -1, whose root would be a NaN.
  M3<float> bad{-1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(GC::Angle_Between_Vectors(V3<float>{1, 0, 0}, V3<float>{1, 1, 0}, bad), 0.0f);
}

TEST(Reductions, WrapAngleAndCellFraction) {
  const float pi_f = 3.14159265358979f;
  struct Row {
    float x, wrapped;
  };
  // The float nearest to pi lies slightly above it, so pi_f itself is wrapped by a full turn to
  // the negative side, and -pi_f to the positive one. The input -20 needs three turns: -20 +
  // 18.849556 = -1.150444.
  const Row wraps[] = {{1.5f * pi_f, -0.5f * pi_f}, {pi_f, -3.1415925f}, {-pi_f, 3.1415925f},
                       {-20.0f, -1.1504440f},        {0.25f, 0.25f}};
  for (const Row& r : wraps) EXPECT_NEAR(GC::Wrap_Angle(r.x), r.wrapped, 2.0e-7f) << "x = " << r.x;
  struct Frac {
    float x, f;
  };
  // A fraction from 0 up to 1 is not guaranteed for input far below zero: -0.25 gives 0.75, but
  // -10.5 gives -0.5.
  const Frac fracs[] = {{-0.25f, 0.75f}, {1.5f, 0.5f}, {-10.5f, -0.5f}, {0.0f, 0.0f}, {3.0f, 0.0f}};
  for (const Frac& r : fracs) EXPECT_FLOAT_EQ(GC::Cell_Fraction(r.x), r.f) << "x = " << r.x;
  V3<float> many = GC::Cell_Fractions(V3<float>{-0.25f, 1.5f, 2.0f});
  EXPECT_FLOAT_EQ(many(1), 0.75f);
  EXPECT_FLOAT_EQ(many(2), 0.5f);
  vx::rt::Vec<float> angles{1.5f * pi_f, 0.5f};
  vx::rt::Vec<float> w = GC::Wrap_Angles(angles);
  EXPECT_NEAR(w(1), -0.5f * pi_f, 2.0e-7f);
  EXPECT_FLOAT_EQ(w(2), 0.5f);
}

TEST(Distances, CellPointAndSpherical) {
  ORVL_Cell_Metrics::Cell_Type hex = make_cell({1, 1, 1}, {90, 90, 120});
  // In the hexagonal metric the squared length of (1, -1, 0) is 1 + 1 + 1 = 3, where a cubic cell
  // of edge 1 would give 2.
  EXPECT_NEAR(GC::Cell_Distance(V3<float>{0, 0, 0}, V3<float>{1, -1, 0}, hex), 1.732051f, 2.0e-6f);
  EXPECT_NEAR(GC::Cell_Distance_DP(V3<double>{0, 0, 0}, V3<double>{1, -1, 0}, hex), 1.7320508, 2.0e-6);
  EXPECT_FLOAT_EQ(GC::Point_Distance(V3<float>{0, 0, 0}, V3<float>{3, 4, 0}), 5.0f);
  EXPECT_FLOAT_EQ(GC::Point_Distance(V3<float>{0, 0, 0}, V3<float>{3, 4, 0}, "c"), 5.0f);
  EXPECT_NEAR(GC::Point_Distance(V3<float>{1, 90, 0}, V3<float>{1, 90, 90}, "S"), std::sqrt(2.0f), 1.0e-6f);
  // An unknown code gives 0, which a caller cannot tell from two coincident points.
  EXPECT_EQ(GC::Point_Distance(V3<float>{1, 90, 0}, V3<float>{1, 90, 90}, "x"), 0.0f);
}

TEST(Rotations, MatricesAxisAndAngle) {
  M3<float> rz = GC::Rotation_Matrix_Z(90.0f, "D");
  EXPECT_NEAR(rz(1, 2), -1.0f, 1.0e-6f);
  EXPECT_NEAR(rz(2, 1), 1.0f, 1.0e-6f);
  V3<float> axis{};
  float angle = 0.0f;
  GC::Rotation_Axis_Angle(rz, axis, angle);
  EXPECT_NEAR(angle, 90.0f, 1.0e-4f);
  EXPECT_NEAR(axis(1), 0.0f, 1.0e-6f);
  EXPECT_NEAR(axis(2), 0.0f, 1.0e-6f);
  // The axis is not normalised and its sign is opposite to the usual one: -2 equals rz(1,2) -
  // rz(2,1) = -1 - 1. Callers that need a unit vector must scale it.
  EXPECT_NEAR(axis(3), -2.0f, 1.0e-6f);

  GC::Rotation_Axis_Angle(GC::Rotation_Matrix_Z(180.0f, "d"), axis, angle);
  EXPECT_NEAR(angle, 180.0f, 1.0e-3f);
  // At 180 degrees the off-diagonal differences vanish and cannot give a direction. The length
  // found here agrees with a root taken from the diagonal, sqrt(1 + 1).
  EXPECT_NEAR(axis(3), std::sqrt(2.0f), 1.0e-6f);

  GC::Rotation_Axis_Angle(M3<float>::identity(), axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (V3<float>{0, 0, 0}));

  // A two-fold whose rounded diagonal falls below -1 gives a finite axis.
  M3<float> two_fold{-1.0000001f, 0, 0, 0, -1.0000001f, 0, 0, 0, 1};
  GC::Rotation_Axis_Angle(two_fold, axis, angle);
  // Taking the root of -1.0000001 + 1 without a lower bound of zero would put a NaN into the first
  // two components.
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(axis(i)));
  EXPECT_NEAR(axis(3), std::sqrt(2.0f), 1.0e-6f);

  // Radians without a code; the Euler matrix is Rz Ry Rz.
  M3<float> rx = GC::Rotation_Matrix_X(0.5f);
  EXPECT_FLOAT_EQ(rx(3, 2), std::sin(0.5f));
  M3<float> e = GC::Euler_Matrix(30.0f, 60.0f, -45.0f, "D");
  M3<float> p = vx::rt::matmul(vx::rt::matmul(GC::Rotation_Matrix_Z(30.0f, "D"), GC::Rotation_Matrix_Y(60.0f, "D")),
                               GC::Rotation_Matrix_Z(-45.0f, "D"));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(e.v[i], p.v[i], 1.0e-6f) << "element " << i;
}

TEST(Sigmas, DistanceFromCoordinateAndCellDeviations) {
  ORVL_Cell_Metrics::Cell_Type cell = make_cell({5, 6, 7}, {90, 90, 90}, {0.001f, 0.002f, 0.003f}, {0, 0, 0});
  Arr3<float> der;
  ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives(cell, der);
  V3<float> s{0.0002f, 0.0002f, 0.0002f};
  float d = 0.0f, sd = 0.0f;
  GC::Distance_And_Sigma(cell, der, V3<float>{0, 0, 0}, V3<float>{0.1f, 0.1f, 0.1f}, s, s, d, sd);
  EXPECT_NEAR(d, 1.048809f, 1.0e-6f);
  // The coordinate differences are 0.5, 0.6 and 0.7 A, so d is sqrt(1.10). Both points together
  // contribute 3.143e-6 to the variance and the cell edges 0.055e-6; the root of the sum is
  // 0.0017885.
  EXPECT_NEAR(sd, 0.0017885f, 1.0e-6f);

  GC::Distance_And_Sigma(cell, der, V3<float>{0.1f, 0.2f, 0.3f}, V3<float>{0.1f, 0.2f, 0.3f}, s, s, d, sd);
  EXPECT_EQ(d, 0.0f);
  // Coincident points would lead to a division by d = 0, so the deviation is set to zero as well.
  EXPECT_EQ(sd, 0.0f);
}

TEST(Sigmas, AngleCountsTheSharedAtomOnce) {
  // Right angle, 1 A arms, 0.01 A on every coordinate: first-order propagation gives 0.02 rad.
  ORVL_Cell_Metrics::Cell_Type cell = make_cell({10, 10, 10}, {90, 90, 90});
  Arr3<float> der;
  ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives(cell, der);
  V3<float> s{0.001f, 0.001f, 0.001f};
  float angle = -1.0f, sigma = -1.0f;
  GC::Angle_And_Sigma(cell, der, V3<float>{0.1f, 0, 0}, V3<float>{0, 0, 0}, V3<float>{0, 0.1f, 0}, s, s, s, angle,
                      sigma);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_FLOAT_EQ(angle, 90.0f);
  // In units of 0.01 A squared, each end atom adds 1 and the shared atom 2, since it moves both
  // arms. The root of 4 gives 0.02 rad, or 1.1459 degrees.
  EXPECT_NEAR(sigma, 1.1459f, 1.0e-4f);

  // The cell deviations add to it: a 0.1 degree deviation of gamma moves this angle one to one.
  ORVL_Cell_Metrics::Cell_Type soft = make_cell({10, 10, 10}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0.1f});
  // The derivatives belong to one cell and must be computed again for the new one. The coordinate
  // deviations are zero below, which leaves gamma as the single source of the result.
  ORVL_Cell_Metrics::Orthonormal_Matrix_Derivatives(soft, der);
  V3<float> z{0, 0, 0};
  GC::Angle_And_Sigma(soft, der, V3<float>{0.1f, 0, 0}, V3<float>{0, 0, 0}, V3<float>{0, 0.1f, 0}, z, z, z, angle,
                      sigma);
  EXPECT_NEAR(sigma, 0.1f, 1.0e-4f);

  // Collinear points keep a finite deviation; coincident ones are refused.
  GC::Angle_And_Sigma(cell, der, V3<float>{0.1f, 0, 0}, V3<float>{0, 0, 0}, V3<float>{-0.1f, 0, 0}, s, s, s, angle,
                      sigma);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_FLOAT_EQ(angle, 180.0f);
  // The derivative of the arccosine is infinite at 180 degrees, so propagating through it directly
  // would not give a finite number.
  EXPECT_TRUE(std::isfinite(sigma));
  // Next to 180 degrees the angle keeps its figures: 180 - atan(0.001).
  GC::Angle_And_Sigma(cell, der, V3<float>{0.1f, 0, 0}, V3<float>{0, 0, 0}, V3<float>{-0.1f, 0.0001f, 0}, s, s, s,
                      angle, sigma);
  // The cosine differs from -1 by just 5e-7 here, a few steps of single precision, so an angle
  // taken from a rounded float cosine would miss this tolerance.
  EXPECT_NEAR(angle, 179.9427042, 2.0e-5);

  GC::Angle_And_Sigma(cell, der, V3<float>{0.1f, 0, 0}, V3<float>{0.1f, 0, 0}, V3<float>{0, 0.1f, 0}, s, s, s, angle,
                      sigma);
  // The first two points coincide, so one arm has no length. Both outputs are set to 0 and do not
  // keep the values of the call before.
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), "Some of the distances between atoms are zero!");
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(sigma, 0.0f);
  GC::init_err_geom_calc();
}

}  // namespace
