/*
 * Calls Torsion_And_Sigma on four atoms with their deviations and checks the angle in degrees, its
 * propagated deviation and the error state left behind. Fractional coordinates go in with a cubic
 * cell, so expected values can be worked out by hand. Err_Geom_Calc and its message are shared by
 * the whole namespace, so the fixture resets them after each test and no refusal leaks into the
 * next one.
 */
#include <gtest/gtest.h>

#include "geometry/ORVL_Geometry_Calculations.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
using vx::rt::V3;

ORVL_Cell_Metrics::Cell_Type cubic(float a) {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, a, a}, V3<float>{90, 90, 90}, cell);
  return cell;
}

class TorsionSigma : public ::testing::Test {
 protected:
  void TearDown() override { GC::init_err_geom_calc(); }
};

TEST_F(TorsionSigma, IupacSignAndPropagatedDeviation) {
  struct Row {
    const char* what;
    float a;  // cubic cell edge
    V3<float> x1, x2, x3, x4;
    float s;  // every coordinate's deviation, fractional
    float angle, sigma;
  };
  const Row rows[] = {
      {"gauche, exact", 1, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0.0f, 90.0f, 0.0f},
      {"gauche, 0.01 everywhere", 1, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0.01f, 90.0f, 1.1459156f},
      {"cis", 1, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, 0.0f, 0.0f, 0.0f},
      {"trans", 1, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}, 0.0f, 180.0f, 0.0f},
      {"cell of 2", 2, {0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0.5f}, 0.0f, 90.0f, 0.0f},
      {"cell of 2, deviation scaled", 2, {0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0.5f}, 0.005f, 90.0f,
       1.1459156f},
  };
  for (const Row& r : rows) {
    V3<float> s{r.s, r.s, r.s};
    // No row expects a negative result, so an output left unwritten fails.
    float angle = -1.0f, sigma = -1.0f;
    GC::Torsion_And_Sigma(cubic(r.a), r.x1, r.x2, r.x3, r.x4, s, s, s, s, angle, sigma);
    EXPECT_FALSE(GC::Err_Geom_Calc) << r.what;
    EXPECT_NEAR(angle, r.angle, 1.0e-4f) << r.what;
    EXPECT_NEAR(sigma, r.sigma, 2.0e-6f) << r.what;
  }
}

TEST_F(TorsionSigma, GeneralCaseMatchesNumericalPropagationAndIsMinusTorsionAngle) {
  // Reference: central differences of the torsion over every coordinate, in double precision.
  V3<float> x1{1.2f, 0.3f, -0.4f}, x2{0, 0, 0}, x3{0.2f, -0.1f, 1.5f}, x4{1.1f, 0.9f, 1.8f};
  float angle = 0.0f, sigma = 0.0f;
  GC::Torsion_And_Sigma(cubic(1), x1, x2, x3, x4, V3<float>{0.01f, 0.01f, 0.01f}, V3<float>{0.02f, 0.02f, 0.02f},
                        V3<float>{0.015f, 0.015f, 0.015f}, V3<float>{0.01f, 0.01f, 0.01f}, angle, sigma);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_NEAR(angle, 37.396711f, 2.0e-4f);
  EXPECT_NEAR(sigma, 1.6276574f, 2.0e-5f);
  // Torsion_Angle takes no cell; the comparison holds because fractional and Cartesian coordinates
  // agree in a unit cube.
  EXPECT_NEAR(angle, -GC::Torsion_Angle(x1, x2, x3, x4), 2.0e-4f);
}

TEST_F(TorsionSigma, CoincidentAndCollinearAtomsAreRefused) {
  struct Row {
    const char* what;
    V3<float> x1, x2, x3, x4;
    const char* message;
  };
  const char* zero = "Some of the distances between atoms are zero! ";
  const char* line = "Problem in Torsion and Sigma routine!. Please check!";
  const Row rows[] = {
      {"x1 on x2", {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, zero},
      {"x3 on x4", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, zero},
      {"x1 x2 x3 on a line", {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, line},
      {"x2 x3 x4 on a line", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, line},
  };
  V3<float> s{0.01f, 0.01f, 0.01f};
  for (const Row& r : rows) {
    // Starting from 5 shows that a refusal writes zeros into both outputs.
    float angle = 5.0f, sigma = 5.0f;
    GC::Torsion_And_Sigma(cubic(1), r.x1, r.x2, r.x3, r.x4, s, s, s, s, angle, sigma);
    EXPECT_TRUE(GC::Err_Geom_Calc) << r.what;
    // The comparison stops at the expected text's length, so anything after it in the message is
    // ignored.
    EXPECT_EQ(std::string(GC::Err_Geom_Calc_Mess.view()).substr(0, std::string(r.message).size()), r.message)
        << r.what;
    EXPECT_EQ(angle, 0.0f) << r.what;
    EXPECT_EQ(sigma, 0.0f) << r.what;
  }
  // The next call starts clean.
  float angle = 0.0f, sigma = 0.0f;
  // The last refused row left the flag set and no reset comes between, so this call itself has to
  // clear both flag and message.
  GC::Torsion_And_Sigma(cubic(1), V3<float>{1, 0, 0}, V3<float>{0, 0, 0}, V3<float>{0, 0, 1}, V3<float>{0, 1, 1}, s, s,
                        s, s, angle, sigma);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_TRUE(GC::Err_Geom_Calc_Mess.blank());
}

}  // namespace
