/*
 * Checks the building of the orientation matrix UB from two reflections or from a zone plane, and
 * the printout of the cell it implies. Most results are judged by invariants: the metric of UB
 * must be the reciprocal metric of the cell, and the chosen reflection must diffract at the
 * requested omega. Failing inputs are tried too, since callers depend on what happens to the
 * matrix and the message then. The listing test captures the lines written to a unit and compares
 * them as text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "support/listing_support.hpp"

namespace SG = ORVL_SXtal_Geometry;
namespace CM = ORVL_Cell_Metrics;
using SG::M3f;
using SG::V3f;

namespace {

// The base class brings the capture of listings, which only the printout test uses.
class SXtalOrientation : public vxtest::UnitListingTest {
 protected:
  SXtalOrientation() : UnitListingTest("vx_sxtal_orientation_") {}
};

CM::Cell_Type Cell(float a, float b, float c, float al, float be, float ga) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3f{a, b, c}, V3f{al, be, ga}, cell);
  return cell;
}

// Since U is a rotation it cancels in the product, (UB)^T UB = B^T B, so this holds for any
// setting of the crystal. It cannot tell a rotation from a reflection; the determinant check in
// the first test does that.
void ExpectMetric(const M3f& ub, const CM::Cell_Type& cell) {
  const M3f g = vx::rt::matmul(vx::rt::transpose(ub), ub);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(g(i, j), cell.GR(i, j), 1e-6f) << i << j;
}

TEST_F(SXtalOrientation, TwoReflections) {
  const CM::Cell_Type cubic = Cell(5, 5, 5, 90, 90, 90);
  M3f ub{};
  bool ok = false;
  // The message buffer gets its width before the call, and the text is compared after trimming.
  std::string msg(120, ' ');
  SG::UB_From_Two_Reflections(1.0f, cubic, V3f{1, 0, 0}, V3f{0, 1, 0}, 0.0f, ub, ok, msg);
  ASSERT_TRUE(ok) << msg;
  // Worked out by hand: |z| = 1/5 and sin(theta) = 0.1. Column 2 is the image of h2, with
  // components 0.2 * cos(theta) = 0.1989975 and -0.2 * sin(theta) = -0.02, the diffraction
  // position at omega 0. Column 1 is at right angles to it in the plane, and the third column
  // points down to keep the set right-handed.
  const float want[3][3] = {{0.0200000f, 0.1989975f, 0.0f}, {0.1989975f, -0.0200000f, 0.0f}, {0.0f, 0.0f, -0.2f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(ub(i, j), want[i - 1][j - 1], 1e-6f) << i << j;
  // The determinant is the reciprocal cell volume, 1 / 125 = 0.008, and positive for a
  // right-handed matrix.
  EXPECT_NEAR(ORVL_Vector_Geometry::Determinant_R3(ub), 0.008f, 1e-7f);
  ExpectMetric(ub, cubic);
  // A monoclinic cell at another omega: h2 diffracts at omega, and the metric is kept.
  const CM::Cell_Type mono = Cell(5, 6, 7, 90, 100, 90);
  const V3f h1{1, 2, -1}, h2{0, 1, 3};
  SG::UB_From_Two_Reflections(1.2f, mono, h1, h2, 23.0f, ub, ok, msg);
  ASSERT_TRUE(ok);
  ExpectMetric(ub, mono);
  // With chi and phi zero only omega separates the crystal frame from the laboratory, so undoing
  // 23 degrees must put h2 on the beam of a detector at gamma = two-theta and nu = 0.
  V3f z4 = vx::rt::matmul(ub, h2), z1;
  SG::Z1_From_Z4(z4, 23.0f, 0.0f, 0.0f, z1);
  const float d = 1.0f / std::sqrt(z4(1) * z4(1) + z4(2) * z4(2) + z4(3) * z4(3));
  V3f k;
  SG::Z1_From_Gamma_Nu(1.2f, 2.0f * static_cast<float>(std::asin(1.2 / (2.0 * static_cast<double>(d))) * 180.0 / 3.14159265358979323846), 0.0f, k);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z1(i), k(i), 2e-6f) << i;
  // Co-linear reflections leave the matrix as it was.
  const M3f before = ub;
  SG::UB_From_Two_Reflections(1.0f, cubic, V3f{1, 1, 0}, V3f{2, 2, 0}, 0.0f, ub, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "The two provided reflections are co-linear, no UB-matrix can be calculated");
  EXPECT_EQ(ub(1, 2), before(1, 2));
  bool err = false;
  // Here the indices are independent, but the two vectors paired with them are antiparallel, which
  // fixes no orientation either. Unlike the failure above, this one leaves a zero in the matrix
  // element checked.
  SG::UB_From_Two_Pairs(cubic.BL_M, V3f{1, 0, 0}, V3f{0, 1, 0}, V3f{1, 0, 0}, V3f{-3, 0, 0}, ub, err);
  EXPECT_TRUE(err);
  EXPECT_EQ(ub(1, 1), 0.0f);
}

TEST_F(SXtalOrientation, ReflectionPlane) {
  const CM::Cell_Type cell = Cell(4, 4, 6, 90, 90, 120);
  CM::Zone_Plane_Basis zone;
  zone.Zone_Axis = vx::rt::V3<int>{0, 0, 1};
  M3f ub{};
  bool ok = true;
  std::string msg(150, ' ');
  // The plane test is the product of indices and zone axis: (1,0,1) with [0,0,1] gives 1 and is
  // refused, while (1,1,0) gives 0 and is accepted.
  SG::UB_For_Reflection_Plane(1.0f, cell, zone, V3f{1, 0, 1}, 10.0f, ub, ok, msg);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vx::rt::trim(msg), "The given reflection:    1.000   0.000   1.000 is not perpendicular to:    0.000   0.000   1.000");
  SG::UB_For_Reflection_Plane(1.0f, cell, zone, V3f{1, 1, 0}, 10.0f, ub, ok, msg);
  ASSERT_TRUE(ok) << msg;
  ExpectMetric(ub, cell);
  // Reflections of the zone other than the one used must lie in the horizontal plane too, so their
  // third component vanishes.
  for (const V3f& h : {V3f{1, 0, 0}, V3f{2, -1, 0}, V3f{0, 3, 0}}) EXPECT_NEAR(vx::rt::matmul(ub, h)(3), 0.0f, 1e-6f);
}

TEST_F(SXtalOrientation, UBPrintout) {
  // A diagonal of 0.25 makes every printed number predictable: edges of 4, an inverse with 4 on
  // the diagonal, and reciprocal axes along X, Y and Z.
  const M3f quarter{0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0.25f};
  vx::rt::FVec<float, 6> direct{}, reciprocal{};
  const vxtest::Lines got = Capture(37, [&] { SG::Write_UB_Matrix_Params(quarter, 37, &direct, &reciprocal); });
  const vxtest::Lines expected = {
      "",
      " => Parameters deduced from the UB matrix ",
      " => Direct     cell dimensions:      4.00000     4.00000     4.00000      90.0000  90.0000  90.0000",
      " => Reciprocal cell dimensions:   0.25000000  0.25000000  0.25000000      90.0000  90.0000  90.0000",
      "",
      " =>  Inverse of UB-Matrix ",
      "",
      "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)",
      "          H    4.00000000    0.00000000    0.00000000",
      "          K    0.00000000    4.00000000    0.00000000",
      "          L    0.00000000    0.00000000    4.00000000",
      "",
      "    With all diffractometer angles set to 0, the angles between the ",
      "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...",
      "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)",
      "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)",
      "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)",
  };
  vxtest::ExpectSameLines(got, expected);
  // The optional pointers are filled as well as the listing.
  EXPECT_FLOAT_EQ(reciprocal(1), 0.25f);
  // Without a unit the cells are still given: the default four-circle UB's direct cell.
  const M3f def{-0.0989455f, 0.0671905f, -0.1005396f, 0.0045075f, -0.1487497f, -0.0642365f,
                -0.1588914f, -0.0460609f, 0.0607861f};
  SG::Write_UB_Matrix_Params(def, std::nullopt, &direct);
  const float want[6] = {6.69829f, 6.29271f, 5.88226f, 96.9006f, 104.6420f, 79.5486f};
  // The first three values are lengths and the last three angles in degrees, which get the wider
  // tolerance.
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(direct(i), want[i - 1], i <= 3 ? 2e-5f : 2e-4f) << i;
}

}  // namespace
