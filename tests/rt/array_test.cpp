#include "rt/array.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {
using namespace vx::rt;

TEST(Array, MatIsColumnMajorFromOne) {
  Mat<int> m(2, 3);
  int k = 0;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 2; ++i) m(i, j) = ++k;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.data()[i], i + 1);
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(m.cols(), 3);
}

TEST(Array, VecLowerBoundAndAllocation) {
  Vec<float> v;
  EXPECT_FALSE(v.allocated());
  v.allocate_range(-2, 2, 1.5f);
  EXPECT_TRUE(v.allocated());
  EXPECT_EQ(v.size(), 5);
  EXPECT_EQ(v.lbound(), -2);
  EXPECT_EQ(v.ubound(), 2);
  v(-2) = 7.0f;
  EXPECT_EQ(v.data()[0], 7.0f);
  v.deallocate();
  EXPECT_FALSE(v.allocated());
}

TEST(Array, Arr3FirstIndexFastest) {
  Arr3<int> a(2, 3, 4);
  a(2, 1, 1) = 1;
  a(1, 2, 1) = 2;
  a(1, 1, 2) = 3;
  EXPECT_EQ(a.data()[1], 1);
  EXPECT_EQ(a.data()[2], 2);
  EXPECT_EQ(a.data()[6], 3);
}

// Zeros come with a fresh block: a reallocation over used storage, a grown vector, a clear of a used array and
// a value that only looks like zero (-0.0, whose sign bit is set) all hold exactly what they are given.
TEST(Array, ZeroAllocationsAndClearsOverUsedStorage) {
  Vec<float> v(1000, 3.0f);
  v.allocate_range(0, 999);
  for (int i = 0; i <= 999; ++i) ASSERT_EQ(v(i), 0.0f) << i;
  v.resize(2000, 0.0f);
  v.fill(5.0f);
  v.resize(500);
  v.resize(1500);
  EXPECT_EQ(v(499), 5.0f);
  for (int i = 500; i <= 1499; ++i) ASSERT_EQ(v(i), 0.0f) << i;
  v.allocate(4, -0.0f);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::signbit(v(i))) << i;

  Mat<int> m(300, 200, 7);
  m.fill_zero();
  EXPECT_EQ(m.rows(), 300);
  EXPECT_EQ(m.cols(), 200);
  for (int j = 1; j <= 200; ++j)
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(m(i, j), 0) << i << " " << j;
  Arr3<double> a(20, 30, 40, 1.0);
  a.fill_zero();
  for (size_t k = 0; k < a.size(); ++k) ASSERT_EQ(a.data()[k], 0.0) << k;
  Vec<float> w(-3, 3, 2.0f);
  w.fill_zero();
  EXPECT_EQ(w.lbound(), -3);
  EXPECT_EQ(w(3), 0.0f);

  // Complex numbers take their zeros from the block too.
  Mat<std::complex<float>> c(3, 5000, {1.0f, 2.0f});
  c.fill_zero();
  for (int j = 1; j <= 5000; ++j)
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(c(i, j), std::complex<float>()) << i << " " << j;
  c.allocate(2, 2, {-0.0f, 0.0f});
  EXPECT_TRUE(std::signbit(c(2, 2).real()));
  Vec<std::complex<double>> z(10, {4.0, 4.0});
  z.resize(20);
  EXPECT_EQ(z(10), std::complex<double>(4.0, 4.0));
  EXPECT_EQ(z(20), std::complex<double>());
}

TEST(Array, FixedMatricesAndProducts) {
  M3<float> m{1.f, 4.f, 7.f, 2.f, 5.f, 8.f, 3.f, 6.f, 9.f};  // column by column
  EXPECT_EQ(m(1, 2), 2.f);
  EXPECT_EQ(m(2, 1), 4.f);
  V3<float> x{1.f, 0.f, -1.f};
  V3<float> y = matmul(m, x);
  EXPECT_EQ(y, (V3<float>{-2.f, -2.f, -2.f}));
  EXPECT_EQ(matmul(M3<float>::identity(), m), m);
  EXPECT_EQ(transpose(m)(1, 2), 4.f);
  EXPECT_EQ(dot_product(x, x), 2.f);
  EXPECT_EQ(m.row(3), (V3<float>{7.f, 8.f, 9.f}));
  EXPECT_EQ(2.f * x - x, x);
}

// A row of integer indices times an integer rotation sums in 64 bits: an index of 2^31 - 1 under a hexagonal rotation
// (h + k) overflowed the 32-bit sum, which is undefined; the result is the sum modulo 2^32.
TEST(Array, IntegerRowTimesMatrixDoesNotOverflowItsSum) {
  const M3<int> r{1, 1, 0, -1, 0, 0, 0, 0, 1};  // column by column: (h, k, l) -> (h + k, -h, l)
  const V3<int> h{2147483647, 1, 0};
  const V3<int> k = matmul(h, r);
  EXPECT_EQ(k, (V3<int>{-2147483647 - 1, -2147483647, 0}));
  EXPECT_EQ(matmul(V3<int>{3, -2, 5}, r), (V3<int>{1, -3, 5}));
}

#ifdef VX_BOUNDS_CHECK
TEST(ArrayDeathTest, OutOfBoundsIsCaught) {
  Vec<int> v(3);
  EXPECT_DEATH(v(4) = 1, "outside its bounds");
  FMat<int, 2, 2> m{};
  EXPECT_DEATH(m(0, 1) = 1, "outside its bounds");
}
#endif
}  // namespace
