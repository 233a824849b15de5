/*
 * Checks that the computed instrument settings bring a reflection onto the detector, for
 * bisecting, fixed-nu, normal-beam and white-beam geometries. The common proof turns z4 into the
 * laboratory by the returned angles and compares it with the vector that the detector position
 * demands, which holds whatever convention a mode follows. Tests that rely on the current
 * instrument and orientation first load the defaults, because these are shared global state.
 * Unreachable reflections are tried as well, each with its own error code.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
namespace IR = ORVL_Instrument_Runs;
using SG::M3f;
using SG::V3f;

namespace {

// Whether the settings bring z4 onto the diffracted beam of a detector at gamma and nu.
void ExpectDiffracting(float lambda, const V3f& z4, float omega, float chi, float phi, float gamma, float nu,
                       int line = __builtin_LINE()) {
  // The default argument __builtin_LINE() takes the line of the call, so a failure in here points
  // to the setting that caused it.
  SCOPED_TRACE(line);
  V3f z1, k;
  SG::Z1_From_Z4(z4, omega, chi, phi, z1);
  SG::Z1_From_Gamma_Nu(lambda, gamma, nu, k);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z1(i), k(i), 2e-5f) << i;
}

TEST(SXtalSettings, BisectingAndModes) {
  float tt = 0.0f, om = 0.0f, chi = 0.0f, phi = 0.0f;
  int ierr = -5;
  // A vector along z has no direction in the xy plane, so phi is undetermined and reported as 0.
  // sin(theta) = 0.1 / 2 = 0.05.
  SG::Bisecting_Angles_From_Z4(1.0f, V3f{0.0f, 0.0f, 0.1f}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(chi, 90.0f);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_NEAR(tt, 2.0f * static_cast<float>(std::asin(0.05) * 180.0 / 3.14159265358979323846), 1e-5f);
  SG::Bisecting_Angles_From_Z4(1.0f, V3f{0.0f, 3.0f, 0.0f}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(phi, 0.0f);
  // The default four-circle instrument, high-chi geometry, its limits and orientation.
  IR::Set_Default_Instrm();
  // With the trailing arguments left out, wavelength, UB and mode come from the current
  // instrument.
  SG::Setting_Angles_From_Hkl(V3f{1, 0, 0}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_NEAR(tt, 6.3594f, 1e-4f);
  EXPECT_NEAR(om, 3.1797f, 1e-4f);
  EXPECT_NEAR(chi, -139.9491f, 1e-4f);
  EXPECT_NEAR(phi, -34.1791f, 1e-4f);
  SG::Setting_Angles_From_Hkl(V3f{1, 1, 1}, tt, om, chi, phi, ierr);
  // In high-chi geometry chi may pass 180 and is not folded back to -159.867.
  EXPECT_NEAR(chi, 200.1330f, 1e-4f);
  ExpectDiffracting(0.71f, vx::rt::matmul(IR::Current_Orient.ub, V3f{1, 1, 1}), om, chi, phi, tt, 0.0f);
  // Beyond the instrument's two-theta: angles of the reflection only.
  chi = phi = -999.0f;
  // sin(theta) is 17 times that of (1,0,0), 17 * 0.05547 = 0.943, so two-theta is about 141: a
  // real Bragg angle but beyond the limit. Chi and phi keep their markers.
  SG::Setting_Angles_From_Hkl(V3f{17, 0, 0}, tt, om, chi, phi, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_GT(tt, 130.0f);
  EXPECT_EQ(om, tt * 0.5f);
  EXPECT_EQ(chi, -999.0f);
  // Modes given with their wavelength and UB; a mode that is no geometry is refused.
  const M3f ub = IR::Current_Orient.ub;
  float tt1 = 0, om1 = 0, chi1 = 0, phi1 = 0;
  SG::Setting_Angles_From_Hkl(V3f{1, 2, 0}, tt1, om1, chi1, phi1, ierr, 0.71f, ub, 1);
  EXPECT_EQ(ierr, 0);
  ExpectDiffracting(0.71f, vx::rt::matmul(ub, V3f{1, 2, 0}), om1, chi1, phi1, tt1, 0.0f);
  SG::Setting_Angles_From_Hkl(V3f{1, 2, 0}, tt, om, chi, phi, ierr, 0.71f, ub, 2);
  // Mode 2 is the same position reached the other way: chi becomes 180 - chi and phi moves by half
  // a turn. Folding removes full turns before the comparison.
  EXPECT_NEAR(SG::Angle_Mod_180(chi), SG::Angle_Mod_180(180.0f - chi1), 1e-4f);
  EXPECT_NEAR(SG::Angle_Mod_180(phi - phi1 - 180.0f), 0.0f, 1e-4f);
  for (int mode : {3, 4}) {
    SG::Setting_Angles_From_Hkl(V3f{1, 2, 0}, tt, om, chi, phi, ierr, 0.71f, ub, mode);
    EXPECT_EQ(ierr, 0);
    ExpectDiffracting(0.71f, vx::rt::matmul(ub, V3f{1, 2, 0}), om, chi, phi, tt, 0.0f);
  }
  SG::Setting_Angles_From_Hkl(V3f{1, 2, 0}, tt, om, chi, phi, ierr, 0.71f, ub, 5);
  EXPECT_NE(ierr, 0);
}

TEST(SXtalSettings, LiftedDetectorNormalBeamAndLaue) {
  float chi = 0, phi = 0, gamma = 0, omega = 0, nu = 0, lambda = 0;
  int ierr = 5;
  // Two-theta is 90 here, and cos(two-theta) = cos(gamma) cos(nu) holds at nu = 90 for any gamma,
  // so the routine settles on 90.
  SG::Angles_At_Fixed_Nu(1.0f, V3f{std::sqrt(2.0f), 0.0f, 0.0f}, 90.0f, chi, phi, gamma, omega, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(gamma, 90.0f);
  EXPECT_EQ(omega, 90.0f);
  // Two-theta is now 60, whose cosine 0.5 cannot be reached with cos(nu) = 0.
  SG::Angles_At_Fixed_Nu(1.0f, V3f{1.0f, 0.0f, 0.0f}, 90.0f, chi, phi, gamma, omega, ierr);
  EXPECT_EQ(ierr, -1);
  const V3f z4{0.3f, -0.4f, 0.25f};
  SG::Angles_At_Fixed_Nu(1.1f, z4, 12.0f, chi, phi, gamma, omega, ierr);
  ASSERT_EQ(ierr, 0);
  ExpectDiffracting(1.1f, z4, omega, chi, phi, gamma, 12.0f);
  // Omega turns about z and cannot move a vector lying on that axis, so it never reaches the
  // diffraction position.
  SG::Normal_Beam_Angles_From_Z(1.0f, V3f{0.0f, 0.0f, 0.3f}, gamma, omega, nu, ierr);
  EXPECT_EQ(ierr, -1);
  SG::Normal_Beam_Angles_From_Z4(1.1f, z4, 0.0f, 0.0f, gamma, omega, nu, ierr);
  ASSERT_EQ(ierr, 0);
  ExpectDiffracting(1.1f, z4, omega, 0.0f, 0.0f, gamma, nu);
  SG::Laue_Angles_From_Z1(V3f{0.1f, -0.2f, 0.05f}, lambda, gamma, nu, ierr);
  // lambda = -2 z(2) / |z|^2 = 0.4 / 0.0525 = 7.619, and sin(nu) = lambda * 0.05 = 0.381.
  EXPECT_NEAR(lambda, 7.619048f, 1e-5f);
  EXPECT_NEAR(gamma, 124.5085f, 1e-4f);
  EXPECT_NEAR(nu, 22.3927f, 1e-4f);
  ierr = 0;
  // A positive second component would need a negative wavelength: code 1, with lambda set to 0.
  SG::Laue_Angles_From_Z1(V3f{0.1f, 0.2f, 0.05f}, lambda, gamma, nu, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(lambda, 0.0f);
}

TEST(SXtalSettings, NormalBeamFromHklAndConversions) {
  IR::Set_Default_Instrm();
  const M3f ub = IR::Current_Orient.ub;
  // Side 0 leaves the choice open; the routine takes the positive side and writes 1 back.
  int side = 0, ierr = 9;
  vx::rt::FVec<float, 4> right{}, left{};
  SG::Normal_Beam_Angles_From_Hkl(0.71f, ub, V3f{1, 1, 0}, side, right, ierr);
  EXPECT_EQ(side, 1);
  ASSERT_EQ(ierr, 0);
  side = -1;
  SG::Normal_Beam_Angles_From_Hkl(0.71f, ub, V3f{1, 1, 0}, side, left, ierr);
  // Changing sides mirrors gamma and the fourth value, while the lift nu stays the same.
  EXPECT_FLOAT_EQ(left(1), -right(1));
  EXPECT_FLOAT_EQ(left(4), -right(4));
  EXPECT_FLOAT_EQ(left(3), right(3));
  SG::Normal_Beam_Angles_From_Hkl(0.71f, ub, V3f{0, 0, 0}, side, left, ierr);
  EXPECT_EQ(ierr, 4);
  float gamma = 0, omega_nb = 0, nu = 0, tt = 0, om = 0, chi = 0, phi = 0;
  for (float c : {25.0f, -40.0f}) {
    // Omega must be half of two-theta for the way back to return the same angles, since the result
    // is again a bisecting setting. Both signs of chi are tried, so the detector is lifted above
    // and below the plane.
    SG::Bisecting_To_Normal_Beam(50.0f, 25.0f, c, 70.0f, gamma, omega_nb, nu, ierr);
    ASSERT_EQ(ierr, 0);
    SG::Normal_Beam_To_Bisecting(gamma, omega_nb, nu, tt, om, chi, phi);
    EXPECT_NEAR(tt, 50.0f, 1e-3f);
    EXPECT_NEAR(om, 25.0f, 1e-3f);
    EXPECT_NEAR(chi, c, 1e-3f);
    EXPECT_NEAR(phi, 70.0f, 1e-3f);
  }
}

}  // namespace
