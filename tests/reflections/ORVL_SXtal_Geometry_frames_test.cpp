/*
 * Checks the basic geometry of the single-crystal routines: angle folding, the axis matrices, the
 * passage between the crystal frame (z4) and the laboratory frame (z1), the B matrix, d-spacings
 * and orthonormal triads. Inputs go through the library and come out by reference, mostly with an
 * error flag or code beside them. Results are compared with closed formulas, with a second route
 * through the library, or with the input after a round trip. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
using SG::M3f;
using SG::V3f;

namespace {

// Radians per degree: multiplying turns degrees into radians, and dividing an arc sine by it gives
// degrees.
constexpr double Deg = 3.14159265358979323846 / 180.0;

// The vectors are indexed from 1. A tolerance of 0 demands exact equality, which some callers
// below rely on.
void ExpectNear(const V3f& a, const V3f& b, float tol, const char* what) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << " component " << i;
}

TEST(SXtalFrames, AnglesAndPolarAngles) {
  // Both ends of the range are kept as they come: 540 - 360 gives 180, while -900 + 720 gives -180
  // and is not folded over to +180.
  const std::vector<std::pair<float, float>> mod = {{540.0f, 180.0f}, {-190.0f, 170.0f}, {180.0f, 180.0f},
                                                    {-180.0f, -180.0f}, {725.0f, 5.0f}, {-900.0f, -180.0f}};
  for (const auto& [a, want] : mod) EXPECT_FLOAT_EQ(SG::Angle_Mod_180(a), want) << a;
  // The start values differ from the expected 90 and 0, so the zero vector passes only if the call
  // really writes both angles.
  float chi = 0.0f, phi = 1.0f;
  SG::Polar_Angles_Of_Vector(V3f{0.0f, 0.0f, 0.0f}, chi, phi);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  SG::Polar_Angles_Of_Vector(V3f{0.0f, 0.0f, -2.0f}, chi, phi);
  EXPECT_EQ(chi, -90.0f);
  // Here phi = atan2(1, 1) = 45, and the in-plane length sqrt(2) equals the height, so chi is 45
  // as well.
  SG::Polar_Angles_Of_Vector(V3f{1.0f, 1.0f, std::sqrt(2.0f)}, chi, phi);
  EXPECT_NEAR(phi, 45.0f, 1e-5f);
  EXPECT_NEAR(chi, 45.0f, 1e-5f);
  V3f v{0.0f, 0.0f, 0.0f};
  bool err = false;
  SG::Normalise_Vector(v, err);
  EXPECT_TRUE(err);
  // Length 5, so the components become 3/5 and 4/5. The flag is still true from the zero vector
  // and has to be cleared by this call.
  v = V3f{3.0f, 0.0f, 4.0f};
  SG::Normalise_Vector(v, err);
  EXPECT_FALSE(err);
  ExpectNear(v, V3f{0.6f, 0.0f, 0.8f}, 1e-7f, "normalised");
}

TEST(SXtalFrames, AxisMatrices) {
  // The signs fix the sense of each turn: the phi matrix has +sin at (1,2), the opposite of a
  // right-handed turn about z, while the x-axis matrix has -sin at (2,3), the right-handed form.
  // Swapping a sign would still leave a valid rotation, so only these element checks notice it.
  const M3f p = SG::Phi_Matrix(30.0f), c = SG::Chi_Matrix(30.0f), x = SG::X_Axis_Matrix(30.0f);
  const float co = static_cast<float>(std::cos(30.0 * Deg)), si = static_cast<float>(std::sin(30.0 * Deg));
  EXPECT_NEAR(p(1, 2), si, 1e-7f);
  EXPECT_NEAR(p(2, 1), -si, 1e-7f);
  EXPECT_NEAR(c(1, 3), si, 1e-7f);
  EXPECT_NEAR(c(3, 1), -si, 1e-7f);
  EXPECT_NEAR(x(2, 3), -si, 1e-7f);
  EXPECT_NEAR(x(3, 3), co, 1e-7f);
  EXPECT_EQ(p(3, 3), 1.0f);
  EXPECT_EQ(c(2, 2), 1.0f);
}

TEST(SXtalFrames, FrameRoundTripsAndDetectorVectors) {
  const float lambda = 1.2f;
  // The grid takes in negative angles, zeros and chi = -90, so the inverse chain is tried at
  // special positions as well as general ones.
  for (float omega : {-170.0f, -35.0f, 0.0f, 12.5f, 90.0f})
    for (float chi : {-90.0f, 0.0f, 33.0f, 145.0f})
      for (float phi : {-120.0f, 0.0f, 77.0f}) {
        const V3f z1{0.3f, -0.2f, 0.45f};
        V3f z4, back;
        SG::Z4_From_Z1(z1, omega, chi, phi, z4);
        SG::Z1_From_Z4(z4, omega, chi, phi, back);
        ExpectNear(back, z1, 2e-6f, "z1 -> z4 -> z1");
        for (float two_theta : {5.0f, 47.0f, 130.0f}) {
          V3f a, b;
          // With the detector in the horizontal plane gamma is the same angle as two-theta, so one
          // value is handed to both forms.
          SG::Z4_From_Gamma_Omega_Chi_Phi(lambda, two_theta, omega, chi, phi, a);
          SG::Z4_From_TwoTheta_Omega_Chi_Phi(lambda, two_theta, omega, chi, phi, b);
          ExpectNear(a, b, 2e-6f, "gamma and two-theta forms");
        }
      }
  V3f z1, z;
  SG::Z1_From_Gamma_Nu(lambda, 40.0f, 0.0f, z1);
  SG::Z4_From_Gamma_Omega_Nu(lambda, 40.0f, 0.0f, 0.0f, z);
  // At omega 0 the turn is the identity, hence the zero tolerance.
  ExpectNear(z, z1, 0.0f, "normal beam at omega 0");
  // The length must be 2 sin(theta) / lambda: two-theta 40 gives 2 * 0.34202 / 1.2 = 0.5700.
  const float len = std::sqrt(z(1) * z(1) + z(2) * z(2) + z(3) * z(3));
  EXPECT_NEAR(len, 2.0f * static_cast<float>(std::sin(20.0 * Deg)) / lambda, 1e-6f);
  // With chi = phi = 0 the crystal frame is the omega frame.
  V3f z4;
  // Mind the argument order: the two zeros after lambda are chi and phi, and gamma 40, omega 25
  // and nu 10 follow them.
  SG::Z4_From_Gamma_Omega_Nu_Chi_Phi(lambda, 0.0f, 0.0f, 40.0f, 25.0f, 10.0f, z4);
  SG::Z4_From_Gamma_Omega_Nu(lambda, 40.0f, 25.0f, 10.0f, z);
  ExpectNear(z4, z, 1e-7f, "normal beam");
}

// The normal-beam vector: Rz(omega) (sin g cos n, cos g cos n - 1, sin n) / lambda with the right-handed Rz, computed
// in double precision outside the library; the module's omega matrix is the opposite turn, so this is Z2_From_Z1.
TEST(SXtalFrames, NormalBeamLaboratoryVector) {
  V3f z1, z2, via;
  // Before the omega turn the vector is (0.328269, -0.098088, 0.115765). Turning by 20 degrees
  // mixes only the first two components, so the third already has its final value.
  SG::Z1_From_Gamma_Omega_Nu(1.5f, 30.0f, 20.0f, 10.0f, z1);
  ExpectNear(z1, V3f{0.342020143f, 0.020102460f, 0.115765452f}, 2e-6f, "gamma 30, omega 20, nu 10");
  SG::Z1_From_Gamma_Nu(1.5f, 30.0f, 10.0f, z2);
  SG::Z2_From_Z1(z2, 20.0f, via);
  // Compared without tolerance: the direct call and the two-step route must agree to the last bit.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(z1(i), via(i)) << i;
  SG::Z1_From_Gamma_Omega_Nu(1.0f, 0.0f, 35.0f, 0.0f, z1);
  ExpectNear(z1, V3f{0.0f, 0.0f, 0.0f}, 0.0f, "straight-through beam");
}

TEST(SXtalFrames, BMatrixAndSpacings) {
  ORVL_Cell_Metrics::Cell_Type cell;
  // A triclinic cell, so no off-diagonal term of the metric vanishes by symmetry and hides a
  // mistake.
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3f{5.1f, 6.3f, 7.2f}, V3f{81.0f, 97.5f, 104.0f}, cell);
  M3f b;
  SG::B_Matrix_From_Cell(cell, b);
  // An upper triangular B puts the first reciprocal axis along x and the second in the xy plane.
  EXPECT_EQ(b(2, 1), 0.0f);
  EXPECT_EQ(b(3, 1), 0.0f);
  EXPECT_EQ(b(3, 2), 0.0f);
  // B takes indices to an orthonormal frame: its metric is the reciprocal one.
  const M3f g = vx::rt::matmul(vx::rt::transpose(b), b);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(g(i, j), cell.GR(i, j), 2e-6f) << i << j;
  float d = 0.0f, theta = 0.0f;
  int ierr = 0;
  // A cubic edge of 4 gives d = 4 for (1,0,0), so sin(theta) = 1 / (2 * 4) = 0.125.
  SG::Dspacing_Theta_From_Cell(1.0f, V3f{1.0f, 0.0f, 0.0f}, vx::rt::FVec<float, 6>{4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_NEAR(theta, static_cast<float>(std::asin(0.125) / Deg), 1e-5f);
  // Zero cell angles describe no cell and are answered with -1.
  SG::Dspacing_Theta_From_Cell(1.0f, V3f{1.0f, 0.0f, 0.0f}, vx::rt::FVec<float, 6>{4, 4, 4, 0, 0, 0}, d, theta, ierr);
  EXPECT_EQ(ierr, -1);
  ierr = 0;
  // Here sin(theta) would be 9 / 8, above 1, so the reflection cannot be reached: code 2, with
  // theta set to 0.
  SG::Dspacing_Theta_From_Cell(9.0f, V3f{1.0f, 0.0f, 0.0f}, vx::rt::FVec<float, 6>{4, 4, 4, 90, 90, 90}, d, theta, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(theta, 0.0f);
  // The general metric agrees with the reciprocal metric of the cell.
  ierr = 0;
  SG::Dspacing_Theta_From_Cell(1.0f, V3f{1.0f, -2.0f, 3.0f}, vx::rt::FVec<float, 6>{5.1f, 6.3f, 7.2f, 81.0f, 97.5f, 104.0f},
                               d, theta, ierr);
  const V3f h{1.0f, -2.0f, 3.0f};
  // Sums h GR h, which is 1/d squared.
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += h(i) * cell.GR(i, j) * h(j);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(d, 1.0f / std::sqrt(s), 1e-5f);
  float dinv = 0.0f;
  SG::Dspacing_Theta_From_Z(1.0f, V3f{0.25f, 0.0f, 0.0f}, dinv, theta, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FLOAT_EQ(dinv, 4.0f);
  // A vector this short counts as no reflection (code 1). The next one has sin(theta) = 3 / 2 and
  // gets code 2, as in the cell form.
  SG::Dspacing_Theta_From_Z(1.0f, V3f{0.0f, 5e-5f, 0.0f}, dinv, theta, ierr);
  EXPECT_EQ(ierr, 1);
  SG::Dspacing_Theta_From_Z(1.0f, V3f{3.0f, 0.0f, 0.0f}, dinv, theta, ierr);
  EXPECT_EQ(ierr, 2);
}

TEST(SXtalFrames, TriadsAndReferenceVectors) {
  V3f a{2.0f, 0.0f, 0.0f}, b{1.0f, 3.0f, 0.0f};
  M3f t{};
  bool err = true;
  // The inputs are overwritten: a is normalised, and b loses its part along a, so (1,3,0) becomes
  // (0,1,0).
  SG::Orthonormal_Triad(a, b, t, err);
  EXPECT_FALSE(err);
  ExpectNear(a, V3f{1.0f, 0.0f, 0.0f}, 1e-7f, "a");
  ExpectNear(b, V3f{0.0f, 1.0f, 0.0f}, 1e-7f, "b");
  EXPECT_NEAR(t(3, 3), 1.0f, 1e-7f);
  // The identity serves as a marker: with b parallel to a the matrix must stay as the caller left
  // it, though b itself is cleared.
  M3f kept = M3f::identity();
  a = V3f{1.0f, 1.0f, 0.0f};
  b = V3f{-2.0f, -2.0f, 0.0f};
  SG::Orthonormal_Triad(a, b, kept, err);
  EXPECT_TRUE(err);
  ExpectNear(b, V3f{}, 0.0f, "parallel b");
  EXPECT_EQ(kept(1, 2), 0.0f);
  EXPECT_EQ(kept(1, 1), 1.0f);
  const M3f m{1, 2, 3, 4, 5, 6, 7, 8, 9};  // columns (1,2,3), (4,5,6), (7,8,9)
  V3f r, e;
  // A vector along e_z takes the second column of the matrix as its reference; the general case
  // further down takes the third.
  SG::Reference_Vectors(V3f{0.0f, 0.0f, 2.0f}, m, r, e, err);
  EXPECT_FALSE(err);
  ExpectNear(r, V3f{4, 5, 6}, 0.0f, "along e_z");
  ExpectNear(e, SG::E_Z, 0.0f, "e");
  SG::Reference_Vectors(V3f{1.0f, 0.0f, 0.0f}, m, r, e, err);
  ExpectNear(r, V3f{7, 8, 9}, 0.0f, "general");
  SG::Reference_Vectors(V3f{0.0f, 0.0f, 0.0f}, m, r, e, err);
  EXPECT_TRUE(err);
}

}  // namespace
