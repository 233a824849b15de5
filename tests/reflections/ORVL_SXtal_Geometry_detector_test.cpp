/*
 * Checks how detector pixels turn into the angles gamma and nu and back, and how a pixel of a
 * recorded run becomes a scattering vector. Set_Detector_Geometry fills module-wide settings that
 * the conversions read, so a test has to set the detector before converting. The time-of-flight
 * conversion reads a separate record that is assigned directly. In the conversions mode 0 goes
 * from pixels to angles and mode -1 from angles to pixels, with the outcome reported through a
 * flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
namespace IR = ORVL_Instrument_Runs;
using SG::V3f;

namespace {

struct Angles {
  float gamma, nu;
};

Angles PixelAngles(float px, float pz, float arm) {
  float gamma = 0.0f, nu = 0.0f, x = 0.0f, z = 0.0f;
  // The flag starts as true, so the check below proves that a successful conversion clears it.
  bool err = true;
  SG::Convert_Pixel_Angles(0, arm, gamma, nu, x, z, px, pz, err);
  EXPECT_FALSE(err);
  return {gamma, nu};
}

TEST(SXtalDetector, PixelsAndAngles) {
  SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11, 2);
  EXPECT_TRUE(SG::Detector_Set);
  // With 11 pixels counted from 0 the centre is 5, so pixel (5,5) looks along the arm. One pixel
  // of 1 at distance 100 is atan(0.01) = 0.572939 degrees, and gamma grows as the pixel number
  // falls.
  Angles a = PixelAngles(5.0f, 5.0f, 30.0f);
  EXPECT_FLOAT_EQ(a.gamma, 30.0f);
  EXPECT_FLOAT_EQ(a.nu, 0.0f);
  a = PixelAngles(4.0f, 5.0f, 30.0f);
  EXPECT_NEAR(a.gamma, 30.572939f, 2e-5f);
  EXPECT_EQ(a.nu, 0.0f);
  // Shape 1 measures height along an arc, so one row is 0.01 rad = 0.572958 degrees; the other two
  // are flat vertically and give the arctangent. Shape 2 counts its rows in the opposite sense,
  // hence the changed sign.
  const float want_nu[] = {-0.572958f, 0.572939f, -0.572939f};
  for (int shape = 1; shape <= 3; ++shape) {
    SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11, shape);
    a = PixelAngles(5.0f, 6.0f, 30.0f);
    EXPECT_NEAR(a.nu, want_nu[shape - 1], 2e-6f) << shape;
    // Angles to a pixel and back give the angles again.
    for (const Angles& start : {Angles{31.2f, 2.1f}, Angles{28.5f, -1.5f}}) {
      float gamma = start.gamma, nu = start.nu, x = 0.0f, z = 0.0f, px = 0.0f, pz = 0.0f;
      bool err = true;
      SG::Convert_Pixel_Angles(-1, 30.0f, gamma, nu, x, z, px, pz, err);
      ASSERT_FALSE(err) << shape;
      const Angles back = PixelAngles(px, pz, 30.0f);
      EXPECT_NEAR(back.gamma, start.gamma, 2e-4f) << shape;
      EXPECT_NEAR(back.nu, start.nu, 2e-4f) << shape;
    }
  }
  // Pixels on the first or last row are outside.
  SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11, 2);
  // Here nu holds the wanted pixel row, 0 or 10, and n the angle that leads to it: row 0 gives
  // atan(-0.05) = -2.86 degrees. The row is still computed when the error is raised.
  for (float nu : {0.0f, 10.0f}) {
    float gamma = 30.0f, x = 0.0f, z = 0.0f, px = 0.0f, pz = 0.0f;
    float n = -SG::Detector_Settings.pitch_v * (5.0f - nu) / 100.0f;
    n = static_cast<float>(std::atan(static_cast<double>(n)) * 180.0 / 3.14159265358979323846);
    bool err = false;
    SG::Convert_Pixel_Angles(-1, 30.0f, gamma, n, x, z, px, pz, err);
    EXPECT_NEAR(pz, nu, 1e-4f);
    EXPECT_TRUE(err) << nu;
  }
  // A detector without distance or pitch converts nothing.
  SG::Set_Detector_Geometry(0.0f, 1.0f, 1.0f, 11, 11, 1);
  float gamma = 0.0f, nu = 0.0f, x = 0.0f, z = 0.0f, px = 3.0f, pz = 3.0f;
  bool err = false;
  SG::Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, px, pz, err);
  EXPECT_TRUE(err);
  // The flag is reset between calls, since the previous refusal left it true.
  err = false;
  SG::Convert_Pixel_Angles_Curved(0, gamma, nu, px, pz, err);
  EXPECT_TRUE(err);
  err = false;
  // The time-of-flight detector is a record of its own: without distance it converts nothing either, whatever
  // another case left in it.
  SG::Tof_Detector_Settings = {};
  SG::Convert_Pixel_Angles_Tof(0, 30.0f, gamma, nu, gamma, x, z, px, pz, pz, err);
  EXPECT_TRUE(err);
}

TEST(SXtalDetector, CurvedAndTimeOfFlight) {
  SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11, 1);
  float gamma = 30.0f, nu = 0.0f, px = 5.0f, pz = 7.0f;
  bool err = false;
  // The arm angle goes in through gamma, which is overwritten with the result. Row 7 is two rows
  // off the centre, hence twice 0.5729578 degrees.
  SG::Convert_Pixel_Angles_Curved(0, gamma, nu, px, pz, err);
  EXPECT_FLOAT_EQ(gamma, 30.0f);
  EXPECT_NEAR(nu, -2.0f * 0.5729578f, 2e-5f);
  float px2 = 0.0f, pz2 = 0.0f;
  SG::Convert_Pixel_Angles_Curved(-1, gamma, nu, px2, pz2, err);
  EXPECT_FALSE(err);
  EXPECT_FLOAT_EQ(px2, 5.0f);
  EXPECT_NEAR(pz2, 7.0f, 1e-4f);
  SG::Tof_Detector_Settings = {0.5f, 200.0f, 64.0f, 32.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.01f, 64, 32};
  float lambda = 2.0f, g = 40.0f, n = 3.0f, x = 0.0f, z = 0.0f, p = 0.0f, q = 0.0f, channel = 0.0f;
  SG::Convert_Pixel_Angles_Tof(-1, 35.0f, lambda, n, g, x, z, p, channel, q, err);
  ASSERT_FALSE(err);
  float lambda2 = 0.0f, n2 = 0.0f, g2 = 0.0f;
  SG::Convert_Pixel_Angles_Tof(0, 35.0f, lambda2, n2, g2, x, z, p, channel, q, err);
  ASSERT_FALSE(err);
  EXPECT_NEAR(g2, 40.0f, 1e-4f);
  EXPECT_NEAR(n2, 3.0f, 1e-4f);
  EXPECT_NEAR(lambda2, 2.0f, 1e-5f);
  // A direction 95 degrees away from the arm cannot meet the detector.
  g = 130.0f;
  SG::Convert_Pixel_Angles_Tof(-1, 35.0f, lambda, n, g, x, z, p, channel, q, err);
  EXPECT_TRUE(err);
}

TEST(SXtalDetector, RunPixelToScatteringVector) {
  IR::Set_Default_Instrm();  // wavelength 0.71 of the orientation, detector values of the default
  SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11);  // one value missing: the instrument's detector
  EXPECT_EQ(SG::Detector_Settings.pixels_h, 32);
  EXPECT_FLOAT_EQ(SG::Detector_Settings.det_distance, 488.0f);
  SG::Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 11, 11, 2);
  IR::SXtal_Numor run;
  // The header angles are phi, chi, omega and gamma in that order, as the expected vectors below
  // use them.
  run.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};
  run.scan_type = "phi";
  run.frame_values.allocate(4, 2, 0.0f);
  // In a phi scan the fourth value of the frame replaces the header's phi, here 55 instead of 10.
  run.frame_values(4, 2) = 55.0f;
  V3f z4, want, z1, z2;
  SG::Z4_From_Numor_Pixel(5, 4, 2, run, z4);
  // Phi from the frame, the rest from the header, the orientation's wavelength.
  SG::Z1_From_Gamma_Nu(0.71f, 40.0f + 0.5729387f, 0.0f, z1);
  SG::Z2_From_Z1(z1, 30.0f, z2);
  SG::Z4_From_Z2(z2, 20.0f, 55.0f, want);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z4(i), want(i), 1e-5f) << i;
  // A q-scan frame without its four angles, or a frame the run lacks, keeps the header angles.
  run.scan_type = "q-scan";
  SG::Z4_From_Numor_Pixel(5, 4, 2, run, z4);
  // Just phi falls back, from 55 to 10, so z2 can be used again.
  SG::Z4_From_Z2(z2, 20.0f, 10.0f, want);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z4(i), want(i), 1e-5f) << i;
  run.scan_type = "omega";
  SG::Z4_From_Numor_Pixel(5, 4, 9, run, z4);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z4(i), want(i), 1e-5f) << i;
}

}  // namespace
