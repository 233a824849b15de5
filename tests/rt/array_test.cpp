#include "rt/array.hpp"

#include <gtest/gtest.h>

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

#ifdef VX_BOUNDS_CHECK
TEST(ArrayDeathTest, OutOfBoundsIsCaught) {
  Vec<int> v(3);
  EXPECT_DEATH(v(4) = 1, "outside its bounds");
  FMat<int, 2, 2> m{};
  EXPECT_DEATH(m(0, 1) = 1, "outside its bounds");
}
#endif
}  // namespace
