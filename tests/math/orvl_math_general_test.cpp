/*
 * Checks the comparisons, degree trigonometry, table searches, limit tests, matrix tools, norms
 * and medians of the general-math module against worked values. The comparisons share one
 * module-wide tolerance, epsg, which a test may change because the fixture restores it afterwards.
 * Small helpers turn plain lists into the module's 1-based vectors and column-major matrices. Many
 * cases go through both a typed name and the generic one, so the two have to agree. Exact
 * comparison is used where the result must be exact or rounded in one known way, and a bound
 * elsewhere.
 */
#include "math/orvl_math_general.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace M = orvl_math_general;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::Vec;
using cf = std::complex<float>;

namespace {

// Restores the module tolerance whatever a test did to it.
class MathGen : public ::testing::Test {
 protected:
  // Runs after each test, also when an ASSERT ended it early, so a changed tolerance can't leak
  // into the next one.
  void TearDown() override { M::set_epsg_default(); }
};

// The list runs down the columns: for 2 x 3 and {1, 2, 3, 4, 5, 6}, element (1, 2) is entry 0 + 2
// * 1 = 2, the value 3. The list must hold at least r * c values, as its length is not checked.
Mat<float> matf(int r, int c, std::vector<float> colmajor) {
  Mat<float> m(r, c);
  for (int j = 1; j <= c; ++j)
    for (int i = 1; i <= r; ++i) m(i, j) = colmajor[static_cast<size_t>((i - 1) + r * (j - 1))];
  return m;
}

Vec<float> vecf(std::vector<float> v) {
  Vec<float> r(static_cast<int>(v.size()));
  for (int i = 1; i <= r.size(); ++i) r(i) = v[static_cast<size_t>(i - 1)];
  return r;
}
Vec<int> veci(std::vector<int> v) {
  Vec<int> r(static_cast<int>(v.size()));
  for (int i = 1; i <= r.size(); ++i) r(i) = v[static_cast<size_t>(i - 1)];
  return r;
}

// ---------------------------------------------------------------------------------------------
// Tolerance

TEST_F(MathGen, TolerancePersistsUntilReset) {
  EXPECT_EQ(M::epsg, 1.0e-5f);
  M::set_epsg(1.0e-3f);
  // At 1.0e-3 both 5.0e-4 and the distance 0.0008 of 2.0008 from 2 lie within the tolerance, so
  // two different functions are seen to read the same epsg.
  EXPECT_TRUE(M::negligibler(5.0e-4f));
  EXPECT_TRUE(M::zbelongn(2.0008f));
  M::set_epsg_default();
  EXPECT_FALSE(M::negligibler(5.0e-4f));
  EXPECT_EQ(M::epsg, 1.0e-5f);
}

TEST_F(MathGen, NegligibleBoundariesAndNaN) {
  struct Case { float v; bool want; };
  // The bound belongs to the negligible side: 1.0e-5 passes and the next float above it does not.
  // NaN counts as negligible, infinity does not.
  const Case cases[] = {
      {1.0e-5f, true}, {-1.0e-5f, true}, {std::nextafter(1.0e-5f, 1.0f), false}, {0.0f, true},
      {std::numeric_limits<float>::quiet_NaN(), true}, {std::numeric_limits<float>::infinity(), false}};
  for (const auto& c : cases) EXPECT_EQ(M::negligible(c.v), c.want) << c.v;
  // modulus 1e-5 exactly in double would be just inside; (6e-6, 8e-6) gives 1e-5 up to rounding
  EXPECT_TRUE(M::negligiblec(cf(6.0e-6f, 7.9e-6f)));
  // Each part alone is below the tolerance, but the modulus is 1.13e-5, and the modulus decides.
  EXPECT_FALSE(M::negligiblec(cf(8.0e-6f, 8.0e-6f)));
  EXPECT_TRUE(M::negligible(cf(0.0f, -1.0e-5f)));
}

// ---------------------------------------------------------------------------------------------
// Degree trigonometry

TEST_F(MathGen, DegreeTrigonometry) {
  // Rounding can push a cosine just past 1, where std::acos returns NaN. Arguments beyond either
  // end give the angle of that end instead.
  EXPECT_EQ(M::acosd_dp(1.0000001), 0.0);
  EXPECT_EQ(M::acosd_dp(-1.0000001), 180.0);
  EXPECT_EQ(M::acosd_dp(1.0), 0.0);
  EXPECT_DOUBLE_EQ(M::acosd_dp(-1.0), 180.0);
  EXPECT_EQ(M::asind_sp(2.0f), 90.0f);
  EXPECT_EQ(M::asind_sp(-2.0f), -90.0f);
  EXPECT_EQ(M::acosd(-3.0f), 180.0f);
  EXPECT_DOUBLE_EQ(M::atan2d_dp(1.0, -1.0), 135.0);
  EXPECT_DOUBLE_EQ(M::atan2d(-1.0, -1.0), -135.0);
  // The expected value is worked out in double and rounded once to float. A cosine taken in single
  // precision could differ in the last place, and the comparison is exact.
  EXPECT_EQ(M::cosd_sp(60.0f), static_cast<float>(std::cos(60.0 * 0.017453292519943295)));
  EXPECT_EQ(M::sind_sp(30.0f), static_cast<float>(std::sin(30.0 * 0.017453292519943295)));
  EXPECT_EQ(M::tand(45.0f), static_cast<float>(std::tan(45.0 * 0.017453292519943295)));
  EXPECT_DOUBLE_EQ(M::atand_dp(1.0), 45.0);
  // single-precision inverse, degree factor in double
  EXPECT_EQ(M::acosd_sp(0.3f), static_cast<float>(static_cast<double>(std::acos(0.3f)) * 57.29577951308232));
  EXPECT_NEAR(M::sind_dp(90.0), 1.0, 1e-15);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

TEST_F(MathGen, CoLinear) {
  EXPECT_TRUE(M::co_linear_r(vecf({0, 2, 4}), vecf({0, 1, 2}), 3));
  // The zeros stand in different places, so no single factor can take one vector to the other.
  EXPECT_FALSE(M::co_linear_r(vecf({2, 4, 0}), vecf({0, 2, 4}), 3));
  EXPECT_FALSE(M::co_linear_r(vecf({1, 2, 3}), vecf({1, 2, 3.1f}), 3));
  EXPECT_TRUE(M::co_linear_r(vecf({1, 2, 3}), vecf({1, 2, 3.1f}), 2));  // only the first n count
  EXPECT_TRUE(M::co_linear_i(veci({1, 2}), veci({2, 4}), 2));
  EXPECT_FALSE(M::co_linear_i(veci({1, 2}), veci({2, 5}), 2));
  // A negative factor counts too: -3 and 6 are -3 times 1 and -2. Pairs in which both entries are
  // zero don't disturb the ratio.
  EXPECT_TRUE(M::co_linear(veci({0, -3, 6}), veci({0, 1, -2}), 3));
  // null vectors: both null -> true, one null -> false
  EXPECT_TRUE(M::co_linear_r(vecf({0, 0}), vecf({0, 1.0e-6f}), 2));
  EXPECT_FALSE(M::co_linear_r(vecf({0, 0}), vecf({0, 1}), 2));
  // n beyond the arrays is limited to them
  EXPECT_TRUE(M::co_linear_r(vecf({1, 2}), vecf({2, 4}), 10));
  // The factor may be complex: (1 - i) * i = 1 + i and (1 - i) * (1 + i) = 2.
  Vec<cf> a{cf(1, 1), cf(2, 0)}, b{cf(0, 1), cf(1, 1)};  // a = (1 - i) b
  EXPECT_TRUE(M::co_linear_c(a, b, 2));
  Vec<cf> c{cf(1, 1), cf(2.0f, 0.001f)};
  EXPECT_FALSE(M::co_linear(c, b, 2));
}

TEST_F(MathGen, EqualVectorsAndMatrices) {
  EXPECT_TRUE(M::equal_vector_r(vecf({0, 0}), vecf({1.0e-5f, 0}), 2));
  EXPECT_FALSE(M::equal_vector_r(vecf({0, 0}), vecf({2.0e-5f, 0}), 2));
  // With n = 0 nothing is compared, so even different vectors count as equal.
  EXPECT_TRUE(M::equal_vector_r(vecf({0, 0}), vecf({2.0e-5f, 0}), 0));
  EXPECT_TRUE(M::equal_vector_i(veci({1, 2, 3}), veci({1, 2, 4}), 2));
  EXPECT_FALSE(M::equal_vector(veci({1, 2, 3}), veci({1, 2, 4}), 3));
  FMat<int, 2, 2> i1{1, 2, 3, 4}, i2{1, 2, 3, 5};
  // n is the order of the leading square block. For n = 1 only the two ones are compared; the
  // difference at (2, 2) first counts at n = 2.
  EXPECT_TRUE(M::equal_matrix_i(i1, i2, 1));
  EXPECT_FALSE(M::equal_matrix(i1, i2, 2));
  EXPECT_TRUE(M::equal_matrix(i1, i2, -1));
  Mat<float> f1 = matf(2, 2, {1, 2, 3, 4}), f2 = matf(2, 2, {1, 2, 3, 4.000005f});
  EXPECT_TRUE(M::equal_matrix_r(f1, f2, 2));
  f2(1, 2) = 3.1f;
  EXPECT_FALSE(M::equal_matrix_r(f1, f2, 2));
  // n = 5 is cut to 2, and the changed element (1, 2) is still found within that.
  EXPECT_TRUE(M::equal_matrix_r(f1, f2, 5) == false);  // n limited to the arrays
}

TEST_F(MathGen, IntegerValuedReals) {
  struct Case { float v; bool want; };
  // A value passes when it lies within epsg of an integer that fits an int. Floats just below 3
  // are 2.4e-7 apart, so -2.99999f is really about 1.0014e-5 away from -3 and fails. For the same
  // reason of range -2^31 passes while 2^31 and 1.0e10 do not.
  const Case cases[] = {{2.000004f, true}, {2.00002f, false}, {-3.5f, false}, {-3.0f, true},
                        {0.0f, true},      {1.0e10f, false},  {-3.0e9f, false}, {-2.999995f, true}, {-2.99999f, false},
                        {std::numeric_limits<float>::infinity(), false}, {-2147483648.0f, true}, {2147483648.0f, false}};
  for (const auto& c : cases) EXPECT_EQ(M::zbelongn(c.v), c.want) << c.v;
  EXPECT_TRUE(M::zbelongv(Vec<float>()));
  EXPECT_TRUE(M::zbelong(vecf({1, -2, 3.000001f})));
  EXPECT_FALSE(M::zbelong(vecf({1, -2, 3.5f})));
  EXPECT_TRUE(M::zbelongm(Mat<float>()));
  EXPECT_TRUE(M::zbelong(matf(2, 2, {1, 2, 3, 4})));
  EXPECT_FALSE(M::zbelong(matf(2, 2, {1, 2, 3, 4.25f})));
}

// ---------------------------------------------------------------------------------------------
// Location and limits

TEST_F(MathGen, MaxMinLocation) {
  EXPECT_EQ(M::imaxloc_i(veci({3, 7, 7, 1})), 2);
  EXPECT_EQ(M::iminloc_r(vecf({5, 1, 1})), 2);
  // An empty vector gives 1, although there is no entry 1. A caller must check the size before
  // using the index.
  EXPECT_EQ(M::imaxloc(Vec<int>()), 1);
  EXPECT_EQ(M::iminloc(Vec<float>()), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN entries are passed over, and with nothing but NaN the answer is 1. Among equal values the
  // first one wins.
  EXPECT_EQ(M::imaxloc_r(vecf({nan, 2, 5, nan})), 3);
  EXPECT_EQ(M::iminloc_r(vecf({nan, nan})), 1);
  EXPECT_EQ(M::imaxloc_i(veci({std::numeric_limits<int>::min(), std::numeric_limits<int>::min()})), 1);
  EXPECT_EQ(M::iminloc_i(veci({4, -2, 9, -2})), 2);
}

TEST_F(MathGen, Locate) {
  Vec<float> xx = vecf({1, 2, 3, 4});
  struct Case { float x; int want; };
  // Inside the table the result j satisfies xx(j) < x <= xx(j + 1), so 3.0 gives 2 and 3.5 gives
  // 3. At or below the first entry it is 1. At the last entry it is n, not n - 1, so j + 1 may lie
  // outside the table.
  const Case cases[] = {{0.5f, 1}, {1.0f, 1}, {2.5f, 2}, {3.0f, 2}, {4.0f, 4}, {9.0f, 4}, {3.5f, 3}, {2.0f, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(M::locate_r(xx, 4, c.x), c.want) << c.x;
    EXPECT_EQ(M::locate(xx, c.x), c.want) << c.x;
  }
  Vec<int> xi = veci({10, 20, 30, 40, 50});
  EXPECT_EQ(M::locate_i(xi, 5, 35), 3);
  EXPECT_EQ(M::locate_ib(xi, 30), 2);
  // Only 10, 20, 30 are in use, and 45 lies above them, so the result is n = 3 although the array
  // has a 40.
  EXPECT_EQ(M::locate_i(xi, 3, 45), 3);  // only the first n entries
  // a descending table: at or below the first entry gives 1, anything else n
  Vec<float> desc = vecf({4, 3, 2, 1});
  EXPECT_EQ(M::locate_rb(desc, 4.0f), 1);
  EXPECT_EQ(M::locate_rb(desc, 4.5f), 4);
  // no table: no interval, nothing read
  EXPECT_EQ(M::locate_r(Vec<float>(), 0, 1.0f), 0);
  EXPECT_EQ(M::locate_r(xx, 0, 1.0f), 0);
  EXPECT_EQ(M::locate_r(xx, 100, 9.0f), 4);
}

TEST_F(MathGen, InLimits) {
  // Each column is one component, with the lower limit in row 1 and the upper in row 2: 0 to 2, -1
  // to 1, and 5 to 5, which admits a single value.
  FMat<int, 2, 3> li{0, 2, -1, 1, 5, 5};
  EXPECT_TRUE(M::in_limits_int(0, li, veci({9, 9, 9})));
  EXPECT_TRUE(M::in_limits(3, li, veci({0, 1, 5})));  // equal to either limit passes
  EXPECT_FALSE(M::in_limits(3, li, veci({0, 1, 6})));
  EXPECT_TRUE(M::in_limits(2, li, veci({0, 1, 6})));
  EXPECT_FALSE(M::in_limits(3, li, veci({0, 2, 5})));
  Mat<float> lf = matf(2, 2, {0.0f, 1.0f, 0.0f, 1.0f});
  EXPECT_TRUE(M::in_limits_sp(2, lf, vecf({0.5f, 1.0f})));
  // NaN fulfils no comparison, and it must count as outside rather than slip through.
  EXPECT_FALSE(M::in_limits_sp(2, lf, vecf({0.5f, std::numeric_limits<float>::quiet_NaN()})));
  Mat<double> ld(2, 1);
  ld(1, 1) = -1.0;
  ld(2, 1) = 1.0;
  Vec<double> vd{0.25};
  EXPECT_TRUE(M::in_limits_dp(1, ld, vd));
  vd(1) = 1.5;
  EXPECT_FALSE(M::in_limits(1, ld, vd));
}

// ---------------------------------------------------------------------------------------------
// Matrix and vector tools

TEST_F(MathGen, TriangularPartsAndTrace) {
  Mat<float> a = matf(2, 3, {1, 2, 3, 4, 5, 6});  // rows (1 3 5), (2 4 6)
  Mat<float> lo = M::lower_triangular_r(a, 3);
  Mat<float> want_lo = matf(3, 3, {1, 2, 0, 0, 4, 0, 0, 0, 0});
  EXPECT_EQ(lo, want_lo);
  Mat<float> up = M::upper_triangular(a, 3);
  // Only the square block common to the source and the requested order is taken, here 2 x 2. So
  // a(1, 3) = 5 does not appear although it lies above the diagonal, and the rest of the 3 x 3
  // result is zero.
  Mat<float> want_up = matf(3, 3, {1, 0, 0, 3, 4, 0, 0, 0, 0});
  EXPECT_EQ(up, want_up);
  FMat<int, 3, 3> ai{1, 2, 3, 4, 5, 6, 7, 8, 9};
  Mat<int> li = M::lower_triangular_i(ai, 2);
  EXPECT_EQ(li.rows(), 2);
  EXPECT_EQ(li(1, 1), 1);
  EXPECT_EQ(li(2, 1), 2);
  EXPECT_EQ(li(1, 2), 0);
  EXPECT_EQ(li(2, 2), 5);
  // The list fills by columns, so 7 is the first element of the third column.
  EXPECT_EQ(M::upper_triangular_i(ai, 3)(1, 3), 7);
  EXPECT_EQ(M::upper_triangular_i(ai, 3)(3, 1), 0);
  FMat<int, 2, 3> ti{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(M::trace_i(ti), 5);
  EXPECT_EQ(M::trace(Mat<float>()), 0.0f);
  EXPECT_EQ(M::trace_r(a), 5.0f);
  Mat<cf> c(2, 2);
  c(1, 1) = cf(1, 2);
  c(2, 2) = cf(3, -1);
  EXPECT_EQ(M::trace_c(c), cf(4, 1));
}

TEST_F(MathGen, MetricLengthAndScalar) {
  FMat<float, 3, 3> id = FMat<float, 3, 3>::identity();
  EXPECT_EQ(M::norm_r(FVec<float, 3>{1, 0, 0}, id), 1.0f);
  FMat<float, 2, 2> g2{1, 0, 0, 1};
  // A metric or vector that is not of size 3 gives the smallest normal float as a signal. Callers
  // have to look for this value, since no error state is checked here.
  EXPECT_EQ(M::norm_r(FVec<float, 3>{1, 0, 0}, g2), 1.1754944e-38f);
  EXPECT_EQ(M::scalar_r(FVec<float, 3>{1, 0, 0}, FVec<float, 2>{1, 0}, id), 1.1754944e-38f);
  // hexagonal-like metric: g = [[1,-0.5,0],[-0.5,1,0],[0,0,4]]
  FMat<float, 3, 3> g{1, -0.5f, 0, -0.5f, 1, 0, 0, 0, 4};
  // With u = (1, 0, 1) and v = (0, 1, 1) the sum u g v is g12 + g13 + g32 + g33 = -0.5 + 0 + 0 + 4
  // = 3.5.
  EXPECT_EQ(M::scalar_i(FVec<int, 3>{1, 0, 1}, FVec<int, 3>{0, 1, 1}, g), 3.5f);
  // The squared length is 1 + 1 - 0.5 - 0.5 = 1.
  EXPECT_EQ(M::norm_i(FVec<int, 3>{1, 1, 0}, g), 1.0f);
  EXPECT_EQ(M::norm(FVec<float, 3>{0, 0, 0.5f}, g), 1.0f);
  EXPECT_EQ(M::scalar(FVec<float, 3>{1, 2, 3}, FVec<float, 3>{1, 2, 3}, id), 14.0f);
  // 9 elements that are not 3x3: refused
  Mat<float> g19(1, 9, 1.0f);
  EXPECT_EQ(M::norm_r(FVec<float, 3>{1, 0, 0}, g19), 1.1754944e-38f);
}

TEST_F(MathGen, EuclideanNormNoOverflowNoUnderflow) {
  struct Case { std::vector<float> x; int n; float want; };
  // Squaring directly would fail at both ends: (3.0e20)^2 = 9e40 exceeds the largest float, about
  // 3.4e38, and (3.0e-21)^2 = 9e-42 is below the normal range and loses digits. In the row of four
  // 1.0e19 each square still fits, but their sum 4e38 does not.
  const Case cases[] = {
      {{3.0e20f, 4.0e20f}, 2, 5.0e20f},
      {{3.0e-21f, 4.0e-21f}, 2, 5.0e-21f},
      {{3.0f, 4.0f}, 2, 5.0f},
      {{3.0f, 4.0f}, 0, 0.0f},
      {{3.0f, 4.0f, 12.0f}, 3, 13.0f},
      {{3.0e20f, 4.0f, 4.0e20f}, 3, 5.0e20f},
      {{3.0e-21f, 4.0e-21f, 0.0f}, 3, 5.0e-21f},
      {{1.0e-21f, 1.0f}, 2, 1.0f},
      {{1.0e19f, 1.0e19f, 1.0e19f, 1.0e19f}, 4, 2.0e19f},
      {{1.0e30f, 1.0e-30f, 2.0f}, 3, 1.0e30f},
      {{3.0f, 4.0f}, 7, 5.0f},  // n limited to the array
  };
  for (const auto& c : cases) {
    float r = M::euclidean_norm(c.n, vecf(c.x));
    // The bound scales with the expected value, since a fixed one would mean nothing at 5.0e-21.
    // For n = 0 it is zero, so the result must be exactly 0.
    EXPECT_NEAR(r, c.want, std::fabs(c.want) * 2.0e-7f) << c.x[0] << " n=" << c.n;
    EXPECT_TRUE(std::isfinite(r));
  }
}

TEST_F(MathGen, ModuloLattice) {
  Vec<float> r = M::modulo_lat(vecf({0.25f, -0.25f, 1.75f, -10.5f}));
  // The values agree with the truncated remainder of x + 10 by 1: -0.25 gives 9.75 and then 0.75,
  // while -10.5 gives -0.5 and keeps its sign.
  Vec<float> want = vecf({0.25f, 0.75f, 0.75f, -0.5f});
  EXPECT_EQ(r, want);
  FVec<float, 3> f = M::modulo_lat(FVec<float, 3>{2.0f, -1.0f, 0.5f});
  EXPECT_EQ(f, (FVec<float, 3>{0.0f, 0.0f, 0.5f}));
}

TEST_F(MathGen, AngleOfPoint) {
  double a = -1.0;
  // The ordinate comes first, then the abscissa, as in std::atan2.
  M::rtan_dp(1.0, 0.0, a);
  EXPECT_EQ(a, 1.5707963267948966);
  M::rtan_dp(0.0, -1.0, a, "deg");
  EXPECT_DOUBLE_EQ(a, 180.0);
  M::rtan(-1.0, -1.0, a, "");  // presence, not value, selects degrees
  EXPECT_DOUBLE_EQ(a, -135.0);
  M::rtan_dp(2.0, 1.0, a);
  EXPECT_DOUBLE_EQ(a, std::atan2(2.0, 1.0));
  float s = 5.0f;
  // Both coordinates are below the tolerance, so the point counts as the origin with angle 0,
  // where std::atan2 would give three quarters of pi.
  M::rtan_sp(-1.0e-6f, 1.0e-6f, s);
  EXPECT_EQ(s, 0.0f);
  // Only the abscissa is negligible here, so the angle is exactly minus half pi, with the sign of
  // the ordinate.
  M::rtan_sp(-2.0f, 1.0e-6f, s);
  EXPECT_EQ(s, -1.5707964f);
  M::rtan(1.0f, 1.0f, s, "d");
  EXPECT_NEAR(s, 45.0f, 1e-5f);
  M::rtan_sp(1.0f, -3.0f, s);
  EXPECT_NEAR(s, static_cast<float>(std::atan2(1.0, -3.0)), 3e-7f);
  M::rtan_sp(3.0f, -1.0f, s);
  EXPECT_NEAR(s, static_cast<float>(std::atan2(3.0, -1.0)), 3e-7f);
}

TEST_F(MathGen, MedianWorkedCases) {
  struct Case { std::vector<float> x; int n; float want; };
  // An even count gives the mean of the two middle values, (2 + 3) / 2 = 2.5, and no values give
  // 0. In the last row only 9, 1, 5 count and the median is 5; with the 7 it would be 6.
  const Case cases[] = {
      {{5, 1, 4, 2, 3}, 5, 3.0f}, {{4, 1, 3, 2}, 4, 2.5f}, {{7}, 1, 7.0f}, {{}, 0, 0.0f},
      {{1, 8}, 2, 4.5f},          {{3, 3, 3}, 3, 3.0f},    {{9, 1, 5, 7}, 3, 5.0f},  // only n values
  };
  for (const auto& c : cases) {
    Vec<float> x = vecf(c.x);
    float med = -99.0f;
    M::am_median(x, c.n, med);
    EXPECT_EQ(med, c.want) << "n=" << c.n;
  }
}

// Quickselect against a full sort on random data with many ties, sizes 3..60.
TEST_F(MathGen, MedianMatchesSortedMiddle) {
  std::mt19937 gen(12345);
  for (int trial = 0; trial < 3000; ++trial) {
    int n = 3 + trial % 58;
    // Every third trial draws from just 0 to 3, which forces ties. As 3 and 58 have no common
    // factor, each size meets both ranges over the trials.
    int range = (trial % 3 == 0) ? 3 : 1000;
    std::uniform_int_distribution<int> d(0, range);
    Vec<float> x(n);
    for (int i = 1; i <= n; ++i) x(i) = static_cast<float>(d(gen));
    std::vector<float> s(x.begin(), x.end());
    std::sort(s.begin(), s.end());
    // The sorted copy is 0-based: n = 5 takes s[2], n = 6 the mean of s[2] and s[3]. Sums of these
    // small integers and their halves are exact in float, so the comparison can be exact.
    float want = (n % 2) ? s[static_cast<size_t>(n / 2)]
                         : (s[static_cast<size_t>(n / 2 - 1)] + s[static_cast<size_t>(n / 2)]) * 0.5f;
    float med = 0.0f;
    M::am_median(x, n, med);
    ASSERT_EQ(med, want) << "trial " << trial << " n=" << n;
    std::vector<float> after(x.begin(), x.end());
    std::sort(after.begin(), after.end());
    // am_median may rearrange x, so the copy s is taken before the call. The contents must be the
    // same values afterwards, each as often as before.
    ASSERT_EQ(after, s) << "values lost, trial " << trial;
  }
}

}  // namespace
