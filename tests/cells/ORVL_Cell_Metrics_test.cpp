/*
 * Checks the cell metrics routines against stored reference cells, hand-worked values and round
 * trips. A test fills a Cell_Type through Set_Cell_Metrics, often by way of MakeCell, then
 * compares its matrices or passes the record on to the vector, displacement and file routines.
 * Refusals show up in the shared Cell_Error and Cell_Error_Message, which must be read before
 * another call changes them. The file tests share one unit number, so it has to be closed before a
 * file is reopened or read back. Vector and matrix indices start at 1.
 */
#include "cells/ORVL_Cell_Metrics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/units.hpp"

namespace {

using namespace ORVL_Cell_Metrics;
using vx::rt::M3;
using vx::rt::V3;
namespace fs = std::filesystem;

// Reference values computed in double precision with numpy from the definitions, independently of
// the setter's formulas: GD from the lengths and angles, GR = inverse(GD), V = sqrt(det GD),
// reciprocal parameters from GR, and the orthonormal matrices by building the Cartesian cell
// vectors one after the other from their scalar products (frame z // c with c = (0,0,c) and b in
// the bc plane; frame x // a with a = (a,0,0) and b in the ab plane). Matrices column by column.
struct RefCell {
  // Goes into SCOPED_TRACE, so that a failure inside the loops tells which cell it came from.
  const char* name;
  V3<float> lengths, angles;
  float volume;
  V3<float> rec_lengths, rec_angles;
  // The metric tensors do not depend on the Cartesian frame, so one gd and one gr serve both; only
  // the orthonormal matrix needs a version for each frame.
  M3<float> gd, gr, cr_orth_c, cr_orth_a;
};

// Entries can be checked by hand: in the triclinic cell GD(1,2) = 5.1 x 6.2 x cos 105 = -8.1839,
// and cr_orth_c has c cos alpha's counterpart b cos alpha = 6.2 x cos 80 = 1.0766 at (3,2). The
// triclinic cell must stay first, because RoundTripsInTriclinicCell takes it as entry 0.
const RefCell kRefCells[] = {
    {"triclinic", {5.1f, 6.2f, 7.3f}, {80.f, 95.f, 105.f}, 219.357222f,
     {0.203195493f, 0.169077308f, 0.139236695f}, {99.0338531f, 87.4566337f, 75.6177961f},
     {26.01f, -8.18385821f, -3.2448083f, -8.18385821f, 38.44f, 7.85931652f, -3.2448083f, 7.85931652f, 53.29f},
     {0.0412884085f, 0.00853359076f, 0.0012554847f, 0.00853359076f, 0.0285871361f, -0.00369648124f,
      0.0012554847f, -0.00369648124f, 0.0193868573f},
     {4.92136899f, -1.26196357f, -0.444494288f, 0.f, 6.10580807f, 1.0766187f, 0.f, 0.f, 7.3f},
     {5.1f, 0.f, 0.f, -1.60467808f, 5.98874012f, 0.f, -0.636236922f, 1.14186973f, 7.18201477f}},
    {"monoclinic", {5.f, 6.f, 7.f}, {90.f, 110.f, 90.f}, 197.33545f, {0.212835554f, 0.166666667f, 0.152025396f},
     {90.f, 70.f, 90.f},
     {25.f, 0.f, -11.970705f, 0.f, 36.f, 0.f, -11.970705f, 0.f, 49.f},
     {0.0452989733f, 0.f, 0.0110665438f, 0.f, 0.0277777778f, 0.f, 0.0110665438f, 0.f, 0.023111721f},
     {4.6984631f, 0.f, -1.71010072f, 0.f, 6.f, 0.f, 0.f, 0.f, 7.f},
     {5.f, 0.f, 0.f, 0.f, 6.f, 0.f, -2.394141f, 0.f, 6.57784835f}},
    {"hexagonal", {3.f, 3.f, 5.f}, {90.f, 90.f, 120.f}, 38.9711432f, {0.384900179f, 0.384900179f, 0.2f},
     {90.f, 90.f, 60.f},
     {9.f, -4.5f, 0.f, -4.5f, 9.f, 0.f, 0.f, 0.f, 25.f},
     {0.148148148f, 0.0740740741f, 0.f, 0.0740740741f, 0.148148148f, 0.f, 0.f, 0.f, 0.04f},
     {2.59807621f, -1.5f, 0.f, 0.f, 3.f, 0.f, 0.f, 0.f, 5.f},
     {3.f, 0.f, 0.f, -1.5f, 2.59807621f, 0.f, 0.f, 0.f, 5.f}},
};

M3<float> mul(const M3<float>& x, const M3<float>& y) {
  // The products are summed into r, so it has to start from zero.
  M3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) r(i, j) += x(i, k) * y(k, j);
  return r;
}
// Serves the Gram product of BL_M, whose element (i,j) is the scalar product of columns i and j.
M3<float> tr(const M3<float>& m) {
  M3<float> t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

// The tolerance is absolute, so callers fit it to the size of the entries: 2e-5 for GD, which
// reaches 53.29, but 1e-7 for GR, which stays below 0.15.
void ExpectMatNear(const M3<float>& got, const M3<float>& want, float tol, const std::string& what) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(got(i, j), want(i, j), tol) << what << " (" << i << "," << j << ")";
}
// A template, since it compares both V3 and Tensor6 values. Nothing checks n against their length,
// so the caller passes 3 or 6 to match.
template <typename A, typename B>
void ExpectVecNear(const A& got, const B& want, int n, float tol, const std::string& what) {
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(got(i), want(i), tol) << what << " component " << i;
}

Cell_Type MakeCell(V3<float> l, V3<float> a, std::optional<std::string_view> frame = std::nullopt) {
  Cell_Type c;
  Set_Cell_Metrics(l, a, c, frame);
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. A refused cell
  // therefore fails the test, but the record is still returned and the test runs on.
  EXPECT_FALSE(Cell_Error) << Cell_Error_Message.trimmed();
  return c;
}

// ---------------------------------------------------------------------------------------------

TEST(CellSetter, MatchesIndependentReferenceCells) {
  for (const RefCell& r : kRefCells) {
    SCOPED_TRACE(r.name);
    // Everything except Cr_Orth_cel is compared with the same reference values in both passes, so
    // a frame that leaked into the volume, GD or GR would show up here.
    for (const char* frame : {"C", "A"}) {
      SCOPED_TRACE(frame);
      Cell_Type c = MakeCell(r.lengths, r.angles, std::string_view(frame));
      // Floats near 219 lie about 1.5e-5 apart, so 2e-4 leaves room for some 13 steps of rounding.
      EXPECT_NEAR(c.Volume, r.volume, 2e-4f);
      EXPECT_NEAR(c.Rec_Volume, 1.0f / r.volume, 1e-8f);
      ExpectVecNear(c.Rec_Lengths, r.rec_lengths, 3, 1e-6f, "Rec_Lengths");
      ExpectVecNear(c.Rec_Angles, r.rec_angles, 3, 2e-4f, "Rec_Angles");
      ExpectMatNear(c.GD, r.gd, 2e-5f, "GD");
      ExpectMatNear(c.GR, r.gr, 1e-7f, "GR");
      ExpectMatNear(c.Cr_Orth_cel, frame[0] == 'A' ? r.cr_orth_a : r.cr_orth_c, 2e-6f, "Cr_Orth_cel");
      // The inverse has no reference values of its own; it is proved by its product with the
      // matrix checked just above.
      ExpectMatNear(mul(c.Cr_Orth_cel, c.Orth_Cr_cel), M3<float>::identity(), 1e-6f, "Cr_Orth * Orth_Cr");
      // BL_M maps Miller indices to Cartesian reciprocal vectors: its Gram matrix is GR.
      ExpectMatNear(mul(tr(c.BL_M), c.BL_M), r.gr, 1e-7f, "BL_M^T BL_M");
      ExpectMatNear(mul(c.BL_M, c.BL_Minv), M3<float>::identity(), 1e-6f, "BL_M * BL_Minv");
      EXPECT_EQ(c.Frame_Code.view(), frame);
    }
  }
}

// Leaving the frame out must act like "C", and leaving the deviations out must store zeros instead
// of whatever the record held.
TEST(CellSetter, CubicCellWithoutCode) {
  Cell_Type c = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  EXPECT_FLOAT_EQ(c.Volume, 64.f);
  ExpectVecNear(c.Rec_Lengths, V3<float>{0.25f, 0.25f, 0.25f}, 3, 1e-7f, "Rec_Lengths");
  ExpectVecNear(c.Rec_Angles, V3<float>{90.f, 90.f, 90.f}, 3, 1e-4f, "Rec_Angles");
  EXPECT_EQ(c.Frame_Code.view(), "C");
  ExpectMatNear(c.Cr_Orth_cel, M3<float>{4.f, 0, 0, 0, 4.f, 0, 0, 0, 4.f}, 1e-6f, "Cr_Orth_cel");
  ExpectMatNear(c.BL_M, M3<float>{.25f, 0, 0, 0, .25f, 0, 0, 0, .25f}, 1e-7f, "BL_M");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(c.Length_Sigmas(i), 0.f);
    EXPECT_EQ(c.Angle_Sigmas(i), 0.f);
  }
}

TEST(CellSetter, AnglesAndCodesAndSigmas) {
  Cell_Type c = MakeCell({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f});
  EXPECT_NEAR(c.Volume, 60.f, 1e-4f);

  // The case of the code is kept in the record but does not affect the frame. A letter that is
  // neither A nor C, here Z, is stored as given and puts c along z.
  struct {
    const char* code;
    const char* stored;
    bool x_along_a;
  } codes[] = {{"a", "a", true}, {"A", "A", true}, {"c", "c", false}, {"Z", "Z", false}};
  for (const auto& k : codes) {
    SCOPED_TRACE(k.code);
    Cell_Type h = MakeCell({3.f, 3.f, 5.f}, {90.f, 90.f, 120.f}, std::string_view(k.code));
    EXPECT_EQ(h.Frame_Code.view(), k.stored);
    if (k.x_along_a) {
      EXPECT_EQ(h.Cr_Orth_cel.column(1), (V3<float>{3.f, 0.f, 0.f}));
      // The x component of b is b cos gamma = 3 x cos 120 = -1.5.
      EXPECT_NEAR(h.Cr_Orth_cel(1, 2), -1.5f, 1e-6f);
    } else {
      EXPECT_EQ(h.Cr_Orth_cel.column(3), (V3<float>{0.f, 0.f, 5.f}));
    }
    // BL_M from the reciprocal parameters is upper triangular, x along a*.
    EXPECT_EQ(h.BL_M(2, 1), 0.f);
    EXPECT_EQ(h.BL_M(3, 1), 0.f);
    EXPECT_EQ(h.BL_M(3, 2), 0.f);
    // With a* along x and b* in the xy plane, the last diagonal element is 1/c = 1/5.
    EXPECT_NEAR(h.BL_M(3, 3), 0.2f, 1e-7f);
  }

  Cell_Type s;
  Set_Cell_Metrics({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f}, s, std::nullopt, V3<float>{.1f, .2f, .3f},
                   V3<float>{.4f, .5f, .6f});
  EXPECT_EQ(s.Length_Sigmas, (V3<float>{.1f, .2f, .3f}));
  EXPECT_EQ(s.Angle_Sigmas, (V3<float>{.4f, .5f, .6f}));
  // The record still holds the deviations of the call before. Giving those of the lengths without
  // those of the angles counts as giving neither, so both sets must come back as zero.
  Set_Cell_Metrics({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f}, s, std::nullopt, V3<float>{.1f, .2f, .3f});
  EXPECT_EQ(s.Length_Sigmas, (V3<float>{0.f, 0.f, 0.f}));
  EXPECT_EQ(s.Angle_Sigmas, (V3<float>{0.f, 0.f, 0.f}));
}

TEST(CellSetter, RefusesCellsThatCannotExist) {
  // Each row breaks one condition for a cell with a volume. Three angles of 150 add up to 450, and
  // 30 + 30 is less than 100. The flat cell is the limiting case: 1 - 3 x 0.25 + 2 x 0.5 x 0.5 x
  // (-0.5) = 0, so its volume vanishes although each angle is possible by itself.
  struct {
    const char* what;
    V3<float> l, a;
  } bad[] = {
      {"zero length", {0.f, 4.f, 5.f}, {90.f, 90.f, 90.f}},
      {"angles summing past 360", {4.f, 4.f, 4.f}, {150.f, 150.f, 150.f}},
      {"one angle larger than the other two together", {4.f, 5.f, 6.f}, {30.f, 30.f, 100.f}},
      {"flat cell", {4.f, 4.f, 4.f}, {60.f, 60.f, 120.f}},
      {"NaN length", {NAN, 4.f, 4.f}, {90.f, 90.f, 90.f}},
      {"negative length", {4.f, -7.f, 4.f}, {90.f, 90.f, 90.f}},
      {"infinite length", {4.f, 4.f, INFINITY}, {90.f, 90.f, 90.f}},
      // An angle of 0 or below is no right angle: it is seen as given, never turned into 90.
      {"zero angle", {4.f, 4.f, 4.f}, {0.f, 90.f, 90.f}},
      {"negative angle", {4.f, 4.f, 4.f}, {90.f, 90.f, -90.f}},
      {"angle of -Inf", {4.f, 4.f, 4.f}, {-INFINITY, 90.f, 90.f}},
      {"angle of 180", {4.f, 4.f, 4.f}, {90.f, 180.f, 90.f}},
      {"angle of 200", {4.f, 4.f, 4.f}, {200.f, 90.f, 90.f}},
      {"NaN angle", {4.f, 4.f, 4.f}, {90.f, 90.f, NAN}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    Cell_Type c;
    // Called directly, since MakeCell would report the expected refusal as a failure.
    Set_Cell_Metrics(b.l, b.a, c);
    EXPECT_TRUE(Cell_Error);
    // The message is compared with its padding: 21 characters of text and 129 blanks make 150.
    EXPECT_EQ(Cell_Error_Message.view(), std::string(" Bad cell parameters ") + std::string(129, ' '));
    EXPECT_NE(Cell_Parameter_Fault(b.l, b.a), 0);
  }
  // The fault names the constant, so that a reader can name the item it refuses.
  EXPECT_EQ(Cell_Parameter_Fault({4.f, -7.f, 4.f}, {90.f, 90.f, 90.f}), 2);
  EXPECT_EQ(Cell_Parameter_Fault({4.f, 4.f, 4.f}, {0.f, 90.f, 90.f}), 4);
  EXPECT_EQ(Cell_Parameter_Fault({4.f, 4.f, 4.f}, {90.f, 90.f, 200.f}), 6);
  EXPECT_EQ(Cell_Parameter_Fault({4.f, 5.f, 6.f}, {30.f, 30.f, 100.f}), 7);
  // Accepted, as 89 + 100 + 120 = 309 stays below 360 and 120 is less than 89 + 100.
  EXPECT_EQ(Cell_Parameter_Fault({4.f, 5.f, 6.f}, {89.f, 100.f, 120.f}), 0);
  // A good cell afterwards clears the state.
  MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  EXPECT_FALSE(Cell_Error);
  // The good cell has already cleared the flag, so it is raised by hand; otherwise the reset would
  // have nothing to prove.
  Cell_Error = true;
  Reset_Cell_Error();
  EXPECT_FALSE(Cell_Error);
  EXPECT_TRUE(Cell_Error_Message.blank());
}

TEST(CellSetter, SingularCellKeepsFormerMetrics) {
  Cell_Type c = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  const M3<float> gd = c.GD;
  Set_Cell_Metrics({0.f, 4.f, 4.f}, {90.f, 90.f, 90.f}, c);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(c.GD, gd);
  // After a refusal the record is mixed: Lengths holds the refused values while GD still belongs
  // to the former cell. Callers have to look at Cell_Error before they use the two together.
  EXPECT_EQ(c.Lengths, (V3<float>{0.f, 4.f, 4.f}));
}

// ---------------------------------------------------------------------------------------------

TEST(CellVectors, CartesianComponents) {
  Cell_Type c = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  // In this cubic cell a is 4 and a* is 0.25, so the x component tells a direct from a reciprocal
  // result. Codes may be all lower or all upper case, and trailing blanks do not count; mixed case
  // such as "Bl" matches nothing and yields the zero vector.
  struct {
    const char* code;
    V3<float> want;
  } rows[] = {{"r", {.25f, 0, 0}}, {"R", {.25f, 0, 0}}, {"d", {4.f, 0, 0}}, {"D  ", {4.f, 0, 0}},
              {"BL", {.25f, 0, 0}}, {"bl", {.25f, 0, 0}}, {"bld", {4.f, 0, 0}}, {"BLD", {4.f, 0, 0}},
              {"Bl", {0, 0, 0}},    {"bLd", {0, 0, 0}}};
  for (const auto& r : rows) ExpectVecNear(Cartesian_Vector(r.code, {1.f, 0.f, 0.f}, c), r.want, 3, 1e-6f, r.code);

  Cell_Type m = MakeCell({5.f, 6.f, 7.f}, {90.f, 110.f, 90.f});
  V3<float> u = Unit_Cartesian_Vector("d", {1.f, 1.f, 1.f}, m);
  EXPECT_NEAR(u(1) * u(1) + u(2) * u(2) + u(3) * u(3), 1.f, 1e-6f);
  // A zero vector has no direction; it must come back as zero and not as the NaNs of a division by
  // its length.
  EXPECT_EQ(Unit_Cartesian_Vector("d", {0.f, 0.f, 0.f}, m), (V3<float>{0.f, 0.f, 0.f}));
  // Reciprocal (1 0 0) is perpendicular to b and c.
  V3<float> h = Cartesian_Vector("r", {1.f, 0.f, 0.f}, m);
  // Column 3 is the c axis in Cartesian components, so the scalar product below is a* with c.
  V3<float> cc = m.Cr_Orth_cel.column(3);
  EXPECT_NEAR(h(1) * cc(1) + h(2) * cc(2) + h(3) * cc(3), 0.f, 1e-6f);
}

TEST(CellVectors, AxisRotation) {
  // Without a usable axis the rotation is about z. Column 1 of the expected matrix is (0, 1, 0): a
  // positive quarter turn carries x onto y.
  M3<float> z = Axis_Rotation_Matrix({0.f, 0.f, 0.f}, 90.f);
  ExpectMatNear(z, M3<float>{0, 1, 0, -1, 0, 0, 0, 0, 1}, 1e-6f, "zero axis -> z");
  Cell_Type m = MakeCell({5.f, 6.f, 7.f}, {90.f, 110.f, 90.f});
  // With a cell given, the axis is read in cell components. MakeCell without a code puts c along
  // z, so the result must equal the matrix above.
  ExpectMatNear(Axis_Rotation_Matrix({0.f, 0.f, 1.f}, 90.f, m), z, 1e-6f, "c along z");
  // About a Cartesian x axis by 30 degrees.
  const float c30 = std::cos(static_cast<float>(M_PI) / 6.f), s30 = 0.5f;
  // The axis has length 2 on purpose: only its direction may count.
  ExpectMatNear(Axis_Rotation_Matrix({2.f, 0.f, 0.f}, 30.f), M3<float>{1, 0, 0, 0, c30, s30, 0, -s30, c30}, 1e-6f,
                "x by 30");
}

TEST(CellVectors, MetricAndReciprocalParameters) {
  for (const RefCell& r : kRefCells) {
    SCOPED_TRACE(r.name);
    ExpectMatNear(Metric_Tensor_From_Cell(r.lengths, r.angles), r.gd, 2e-5f, "metric");
    V3<float> rl{}, ra{};
    float v = 0, rv = 0;
    Reciprocal_Cell_Parameters(r.lengths, r.angles, rl, ra, v, rv);
    EXPECT_NEAR(v, r.volume, 2e-4f);
    EXPECT_NEAR(rv, 1.f / r.volume, 1e-8f);
    ExpectVecNear(rl, r.rec_lengths, 3, 1e-6f, "rec lengths");
    ExpectVecNear(ra, r.rec_angles, 3, 2e-4f, "rec angles");
    // The reciprocal metric from the reciprocal parameters is GR.
    ExpectMatNear(Metric_Tensor_From_Cell(rl, ra), r.gr, 1e-7f, "reciprocal metric");
  }
}

// The expected 1.732 comes from dV/da = 100 and a deviation of 0.01, which give 1 for each axis;
// the three add in quadrature to sqrt(3).
TEST(CellVectors, VolumeSigma) {
  float v = 0, s = 0;
  Cell_Volume_With_Sigma({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f}, {.01f, .01f, .01f}, {0, 0, 0}, v, s);
  EXPECT_NEAR(v, 1000.f, 1e-3f);
  EXPECT_NEAR(s, 1.732f, 5e-4f);
  Cell_Volume_With_Sigma({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f}, {0, 0, 0}, {0, 0, 0}, v, s);
  EXPECT_EQ(s, 0.f);
  // Angle deviation: dV/dbeta = abc sin(beta) (cos beta - cos alpha cos gamma)/sqrt(D); numeric check.
  const V3<float> l{5.f, 6.f, 7.f};
  Cell_Volume_With_Sigma(l, {90.f, 110.f, 90.f}, {0, 0, 0}, {0, .5f, 0}, v, s);
  const double b1 = (110.0 - 0.01) * M_PI / 180, b2 = (110.0 + 0.01) * M_PI / 180;
  // With alpha and gamma at 90 the volume is 210 sin(beta), so a central difference over 0.02
  // degrees gives the slope, about -71.8 per radian. It falls beyond 90 degrees, hence the fabs
  // below; half a degree then makes about 0.627.
  const double dvdb = 210.0 * (std::sin(b2) - std::sin(b1)) / (b2 - b1);
  EXPECT_NEAR(s, std::fabs(dvdb) * 0.5 * M_PI / 180, 1e-3);

  Cell_Type c;
  Set_Cell_Metrics({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f}, c, std::nullopt, V3<float>{.01f, .01f, .01f},
                   V3<float>{0, 0, 0});
  EXPECT_NEAR(Cell_Record_Volume_Sigma(c), 1.732f, 5e-4f);
  Set_Cell_Metrics(l, {90.f, 110.f, 90.f}, c, std::nullopt, V3<float>{0, 0, 0}, V3<float>{0, .5f, 0});
  // s still holds the deviation from the call with the same cell and angles above, so this check
  // has to come before s is overwritten.
  EXPECT_NEAR(Cell_Record_Volume_Sigma(c), s, 1e-3f);
  // Angles that no cell has give neither volume nor deviation, not NaNs.
  Cell_Volume_With_Sigma({4.f, 4.f, 4.f}, {150.f, 150.f, 150.f}, {.1f, .1f, .1f}, {0, 0, 0}, v, s);
  EXPECT_EQ(v, 0.f);
  EXPECT_EQ(s, 0.f);
}

// ---------------------------------------------------------------------------------------------

TEST(DisplacementConversions, Values) {
  Cell_Type cub = MakeCell({5.f, 5.f, 5.f}, {90.f, 90.f, 90.f});
  // beta(1,1) = B a*^2 / 4 = 1 x 0.04 / 4 = 0.01.
  ExpectVecNear(Convert_B_To_Beta({1, 1, 1, 0, 0, 0}, cub), Tensor6{.01f, .01f, .01f, 0, 0, 0}, 6, 1e-8f, "B->beta");
  ExpectVecNear(Convert_Beta_To_B({.01f, .01f, .01f, 0, 0, 0}, cub), Tensor6{1, 1, 1, 0, 0, 0}, 6, 1e-6f, "beta->B");
  // The factor between U and B is 8 pi^2 = 78.95683, and no cell is needed for it.
  EXPECT_NEAR(Convert_U_To_B({.01f, 0, 0, 0, 0, 0})(1), 0.7895683f, 1e-7f);
  EXPECT_NEAR(Convert_B_To_U({1, 0, 0, 0, 0, 0})(1), 0.0126651f, 1e-7f);
  ExpectVecNear(Convert_Biso_To_Beta(1.f, cub), Tensor6{.01f, .01f, .01f, 0, 0, 0}, 6, 1e-8f, "Biso->beta");
  EXPECT_NEAR(Equivalent_Uiso(cub, {.02f, .02f, .02f, 0, 0, 0}), .02f, 1e-7f);
}

TEST(DisplacementConversions, RoundTripsInTriclinicCell) {
  const RefCell& r = kRefCells[0];
  Cell_Type c = MakeCell(r.lengths, r.angles);
  // The order is 11, 22, 33, 12, 13, 23. The three off-diagonal values differ, so that a swapped
  // pair would be noticed.
  const Tensor6 u{.011f, .017f, .023f, .002f, -.003f, .004f};
  ExpectVecNear(Convert_Beta_To_U(Convert_U_To_Beta(u, c), c), u, 6, 1e-8f, "U->beta->U");
  ExpectVecNear(Convert_B_To_U(Convert_U_To_B(u)), u, 6, 1e-8f, "U->B->U");
  const Tensor6 b = Convert_U_To_B(u);
  ExpectVecNear(Convert_Beta_To_B(Convert_B_To_Beta(b, c), c), b, 6, 1e-5f, "B->beta->B");
  // U->beta agrees with the B path: beta = 2 pi^2 U q = B q / 4.
  ExpectVecNear(Convert_U_To_Beta(u, c), Convert_B_To_Beta(b, c), 6, 1e-8f, "two paths");
  // Isotropic B gives beta = B/4 GR.
  Tensor6 iso = Convert_Biso_To_Beta(2.f, c);
  // B = 2 makes the factor B/4 one half. The elements are picked in the order of Tensor6, with 12
  // and 13 before 23.
  Tensor6 want{r.gr(1, 1) / 2, r.gr(2, 2) / 2, r.gr(3, 3) / 2, r.gr(1, 2) / 2, r.gr(1, 3) / 2, r.gr(2, 3) / 2};
  ExpectVecNear(iso, want, 6, 1e-7f, "Biso->beta");
}

TEST(DisplacementConversions, EquivalentUisoMonoclinic) {
  // Here a a* = c c* = 1/sin 110 = 1.0642, so U11 and U33 count 1.1325 times and U22 once. For the
  // diagonal case this gives (0.04 x 1.1325 + 0.02) / 3 = 0.02177, where the plain mean would be
  // 0.02.
  Cell_Type m = MakeCell({5.f, 6.f, 7.f}, {90.f, 110.f, 90.f});
  // Independent values with numpy: Ueq = trace(GD N U N)/3 with N = diag(a*, b*, c*) from inverse(GD).
  EXPECT_NEAR(Equivalent_Uiso(m, {.01f, .02f, .03f, 0.f, .004f, 0.f}), 0.0207334470f, 2e-7f);
  // A diagonal U in an oblique cell is not isotropic: the mean of the diagonal is not Ueq.
  EXPECT_NEAR(Equivalent_Uiso(m, {.01f, .02f, .03f, 0.f, 0.f, 0.f}), 0.0217663244f, 2e-7f);
}

// ---------------------------------------------------------------------------------------------

class CellFiles : public ::testing::Test {
 protected:
  static constexpr int kUnit = 73;
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory,
    // which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("vx_cells_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    file_ = (dir_ / "cell.bin").string();
  }
  void TearDown() override {
    // Comes before the directory is removed, and also runs after tests that have closed the unit
    // themselves, so closing it twice must do no harm.
    vx::rt::close(kUnit);
    fs::remove_all(dir_);
  }
  std::vector<unsigned char> Bytes() const {
    std::ifstream in(file_, std::ios::binary);
    // Stream buffer iterators take the bytes as they are; formatted reading would skip those that
    // look like white space.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  std::string Listing(const Cell_Type& c) {
    const std::string f = (dir_ / "cell.txt").string();
    EXPECT_TRUE(vx::rt::open(kUnit, f, {.status = "replace", .action = "write"}).ok());
    Write_Crystal_Cell(c, kUnit);
    // The unit has to be closed before the file is read, or text still held in a buffer could be
    // missing.
    vx::rt::close(kUnit);
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string file_;
};

// Puts the value together from little-endian bytes, whatever the byte order of the host: 33 33 A3
// 40 becomes 0x40A33333, which is 5.1f. The offset is not checked, so off + 3 must lie within b.
float FloatAt(const std::vector<unsigned char>& b, size_t off) {
  std::uint32_t u = static_cast<std::uint32_t>(b[off]) | static_cast<std::uint32_t>(b[off + 1]) << 8 |
                    static_cast<std::uint32_t>(b[off + 2]) << 16 | static_cast<std::uint32_t>(b[off + 3]) << 24;
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

TEST_F(CellFiles, BinaryRecordBytesAndRoundTrip) {
  Cell_Type c;
  Set_Cell_Metrics({5.1f, 6.2f, 7.3f}, {80.f, 95.f, 105.f}, c, "a", V3<float>{.001f, .002f, .003f},
                   V3<float>{.01f, .02f, .03f});
  ASSERT_TRUE(vx::rt::open(kUnit, file_, {.status = "replace", .action = "write", .form = "unformatted"}).ok());
  Write_Binary_Cell(c, kUnit);
  vx::rt::close(kUnit);
  std::vector<unsigned char> b = Bytes();
  // Six vectors take 72 bytes, six matrices 216, the two volumes 8 and the frame code 1, which
  // makes 297. That leaves no room for record markers or padding.
  ASSERT_EQ(b.size(), 297u);
  // 5.1f little-endian is 33 33 A3 40.
  EXPECT_EQ(b[0], 0x33);
  EXPECT_EQ(b[1], 0x33);
  EXPECT_EQ(b[2], 0xA3);
  EXPECT_EQ(b[3], 0x40);
  EXPECT_EQ(FloatAt(b, 12), 80.f);          // Angles(1)
  EXPECT_EQ(FloatAt(b, 24), .001f);         // Length_Sigmas(1)
  EXPECT_EQ(FloatAt(b, 36 + 8), .03f);      // Angle_Sigmas(3)
  EXPECT_EQ(FloatAt(b, 72 + 4), c.GD(2, 1));     // GD column by column
  EXPECT_EQ(FloatAt(b, 72 + 12), c.GD(1, 2));
  // GD is symmetric and reads the same by rows or columns, but this matrix does not: in frame a it
  // has 0 at (3,1) and -0.636 at (1,3). It is the element that settles the column order.
  EXPECT_EQ(FloatAt(b, 144 + 8), c.Cr_Orth_cel(3, 1));
  EXPECT_EQ(FloatAt(b, 180 + 32), c.Orth_Cr_cel(3, 3));
  EXPECT_EQ(FloatAt(b, 288), c.Volume);
  EXPECT_EQ(FloatAt(b, 292), c.Rec_Volume);
  EXPECT_EQ(b[296], 'a');

  Cell_Type back;
  bool ok = false;
  ASSERT_TRUE(vx::rt::open(kUnit, file_, {.status = "old", .action = "read", .form = "unformatted"}).ok());
  Read_Binary_Cell(back, kUnit, ok);
  vx::rt::close(kUnit);
  EXPECT_TRUE(ok);
  // Compares bit patterns, so the round trip has to be exact; even 0 and -0 would count as
  // different.
  auto bits = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
  EXPECT_TRUE(bits(back.Lengths, c.Lengths) && bits(back.Angles, c.Angles) &&
              bits(back.Length_Sigmas, c.Length_Sigmas) && bits(back.Angle_Sigmas, c.Angle_Sigmas) &&
              bits(back.Rec_Lengths, c.Rec_Lengths) && bits(back.Rec_Angles, c.Rec_Angles) &&
              bits(back.GD, c.GD) && bits(back.GR, c.GR) && bits(back.Cr_Orth_cel, c.Cr_Orth_cel) &&
              bits(back.Orth_Cr_cel, c.Orth_Cr_cel) && bits(back.BL_M, c.BL_M) && bits(back.BL_Minv, c.BL_Minv) &&
              bits(back.Volume, c.Volume) && bits(back.Rec_Volume, c.Rec_Volume));
  EXPECT_EQ(back.Frame_Code.view(), "a");

  // A file ending inside the record.
  {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    // Drops just the last byte, the frame code, so all the numbers are there and the record is
    // still incomplete. The braces close the stream before the file is opened again.
    out.write(reinterpret_cast<const char*>(b.data()), 296);
  }
  ASSERT_TRUE(vx::rt::open(kUnit, file_, {.status = "old", .action = "read", .form = "unformatted"}).ok());
  // ok is still true from the first read, so the routine has to set it to false itself.
  Read_Binary_Cell(back, kUnit, ok);
  vx::rt::close(kUnit);
  EXPECT_FALSE(ok);
}

std::string Golden(const char* name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/cells/" + name);
  // A missing fixture is named here; without this, only a comparison with an empty text would
  // fail.
  EXPECT_TRUE(in.good()) << name;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(CellFiles, ListingMatchesGoldenText) {
  struct {
    const char* fixture;
    V3<float> l, a;
    std::optional<std::string_view> frame;
  } rows[] = {
      {"cell_listing_cubic_a4.txt", {4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}, std::nullopt},
      {"cell_listing_triclinic_frame_a.txt", {5.1f, 6.2f, 7.3f}, {80.f, 95.f, 105.f}, "a"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fixture);
    Cell_Type c = MakeCell(r.l, r.a, r.frame);
    // The whole text is compared, so a changed width or blank in the listing fails as much as a
    // changed number.
    EXPECT_EQ(Listing(c), Golden(r.fixture));
  }
}

}  // namespace
