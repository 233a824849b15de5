/*
 * Checks turns about the scattering vector: setting angles for a given azimuth psi and back, the
 * setting about a direct axis, and psi scans into caller-owned arrays. All start from one fixed
 * UB, whose product with the indices gives the vector z4 that the routines work on. The central
 * rule is that an azimuth turn changes omega, chi and phi but leaves the reflection where it was
 * in the laboratory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "math/ORVL_Vector_Geometry.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
using SG::M3f;
using SG::V3f;

namespace {

// Filled column by column: each group of three numbers is one reciprocal axis.
const M3f UB{-0.0989455f, 0.0671905f, -0.1005396f, 0.0045075f, -0.1487497f, -0.0642365f,
             -0.1588914f, -0.0460609f, 0.0607861f};

V3f Lab(const V3f& z4, float omega, float chi, float phi) {
  V3f z1;
  SG::Z1_From_Z4(z4, omega, chi, phi, z1);
  return z1;
}

TEST(SXtalPsi, AzimuthTurnsKeepTheReflection) {
  const V3f h{1, 2, 1};
  const V3f z4 = vx::rt::matmul(UB, h);
  float tt = 0, om0 = 0, chi0 = 0, phi0 = 0;
  int ierr = 1;
  SG::Bisecting_Angles_From_Z4(0.71f, z4, tt, om0, chi0, phi0, ierr);
  ASSERT_EQ(ierr, 0);
  const V3f start = Lab(z4, om0, chi0, phi0);
  for (float psi : {-150.0f, -30.0f, 0.0f, 45.0f, 120.0f}) {
    // Every azimuth starts again from the bisecting angles, because the call overwrites all three
    // and errors would otherwise add up along the loop.
    float om = om0, chi = chi0, phi = phi0, back = 0.0f;
    bool err = true;
    SG::Angles_From_Psi(h, z4, psi, UB, om, chi, phi, err);
    ASSERT_FALSE(err);
    const V3f z1 = Lab(z4, om, chi, phi);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z1(i), start(i), 2e-6f) << psi;
    SG::Psi_From_Angles(h, z4, om, chi, phi, UB, back, err);
    ASSERT_FALSE(err);
    // The difference is folded first, since the same azimuth may come back a full turn away, such
    // as 210 for -150.
    EXPECT_NEAR(SG::Angle_Mod_180(back - psi), 0.0f, 2e-3f) << psi;
  }
  float om = om0, chi = chi0, phi = phi0;
  bool err = false;
  // Zero indices define no azimuth; the call must report it and leave omega as it was.
  SG::Angles_From_Psi(V3f{0, 0, 0}, z4, 10.0f, UB, om, chi, phi, err);
  EXPECT_TRUE(err);
  EXPECT_EQ(om, om0);
}

TEST(SXtalPsi, DirectAxisAndScans) {
  const V3f z4 = vx::rt::matmul(UB, V3f{1, 2, 1});
  V3f uvw{-1, 0, 0};
  float rot = 0, chi = 0, phi = 0, d1 = 0, omega = 0, d2 = 0;
  int err = 5;
  SG::Setting_About_Direct_Axis(0.71f, z4, UB, uvw, rot, chi, phi, d1, omega, d2, err);
  // An axis on the far side of the reflection is turned round, in the caller's array too.
  const V3f u = vx::rt::matmul(ORVL_Vector_Geometry::Inverse_R3(vx::rt::transpose(UB)), V3f{-1, 0, 0});
  // This product equals uvw . hkl, here -1 * 1 = -1, so the axis is expected to come back as +1.
  const float p = u(1) * z4(1) + u(2) * z4(2) + u(3) * z4(3);
  EXPECT_EQ(uvw(1), p < 0.0f ? 1.0f : -1.0f);
  EXPECT_EQ(err, 0);
  SG::Setting_About_Direct_Axis(0.71f, V3f{0, 0, 0}, UB, uvw, rot, chi, phi, d1, omega, d2, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(rot, 0.0f);
  // sin(theta) would be 0.71 * 5 / 2 = 1.775, out of reach.
  SG::Setting_About_Direct_Axis(0.71f, V3f{5, 0, 0}, UB, uvw, rot, chi, phi, d1, omega, d2, err);
  EXPECT_EQ(err, 2);
  vx::rt::Vec<float> psi, om, ch, ph;
  vx::rt::Vec<std::uint8_t> inside;
  for (auto* v : {&psi, &om, &ch, &ph}) v->allocate(3, -1.0f);
  inside.allocate(3, 1);
  const vx::rt::FMat<float, 2, 3> limits{-180, 180, 0, 180, -180, 180};
  M3f r0{};
  // Zero steps are allowed: the entries read back as zero, and R0 is still delivered.
  SG::Psi_Scan(z4, 0.0f, 10.0f, 10.0f, 0, limits, psi, om, ch, ph, inside, &r0);
  EXPECT_EQ(psi(1), 0.0f);
  EXPECT_EQ(inside(1), 0);
  // R0 brings z onto (0, 0, 1) for alpha 0.
  const V3f n = vx::rt::matmul(r0, z4);
  // A rotation keeps the length, so a third component equal to it leaves nothing for the other
  // two.
  EXPECT_NEAR(n(3), std::sqrt(z4(1) * z4(1) + z4(2) * z4(2) + z4(3) * z4(3)), 1e-6f);
  // Start and end are both 10, so the two steps coincide; the third entry is unused and reads
  // zero.
  SG::Psi_Scan(z4, 30.0f, 10.0f, 10.0f, 2, limits, psi, om, ch, ph, inside);
  EXPECT_EQ(psi(1), 10.0f);
  EXPECT_EQ(om(1), om(2));
  EXPECT_EQ(ch(1), ch(2));
  EXPECT_EQ(inside(1), 1);
  EXPECT_EQ(psi(3), 0.0f);
  // More steps than the arrays hold: only what they hold is stored.
  SG::Psi_Scan(z4, 30.0f, 0.0f, 90.0f, 7, limits, psi, om, ch, ph, inside);
  // Seven steps from 0 to 90 are 90 / 6 = 15 apart, so the third is 30.
  EXPECT_EQ(psi(3), 30.0f);
}

}  // namespace
