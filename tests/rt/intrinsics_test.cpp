/*
 * Checks the numeric intrinsics against small worked cases, mostly by exact comparison, at the
 * points where sign, halves or order of evaluation decide the result. The tests share no state.
 */
#include "rt/intrinsics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using namespace vx::rt;

TEST(Intrinsics, RoundingHalvesAwayFromZero) {
  struct Case { float x; int n; } cases[] = {
      {0.5f, 1}, {-0.5f, -1}, {1.5f, 2}, {2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {0.0f, 0}};
  for (auto c : cases) EXPECT_EQ(nint(c.x), c.n) << c.x;
  EXPECT_EQ(anint(-2.5), -3.0);
  EXPECT_EQ(aint(-2.7f), -2.0f);
}

TEST(Intrinsics, RemaindersFollowTheRightSign) {
  // For -7 and 3, mod truncates the quotient to -2 and leaves -1, while modulo floors it to -3 and
  // leaves 2, so the result takes the sign of p.
  struct Case { int a, p, mod_, modulo_; } cases[] = {
      {7, 3, 1, 1}, {-7, 3, -1, 2}, {7, -3, 1, -2}, {-7, -3, -1, -1}, {6, 3, 0, 0}};
  for (auto c : cases) {
    EXPECT_EQ(mod(c.a, c.p), c.mod_) << c.a << " " << c.p;
    EXPECT_EQ(modulo(c.a, c.p), c.modulo_) << c.a << " " << c.p;
  }
  EXPECT_FLOAT_EQ(modulo(-0.25f, 1.0f), 0.75f);
  EXPECT_DOUBLE_EQ(mod(-1.25, 1.0), -0.25);
}

TEST(Intrinsics, SignTreatsNegativeZeroAsNegative) {
  // Since -0.0 < 0 is false, a plain comparison would give 3 here; the sign bit has to decide.
  EXPECT_EQ(sign(3.0f, -0.0f), -3.0f);
  EXPECT_EQ(sign(-3.0, 0.0), 3.0);
  EXPECT_EQ(sign(-4, 1), 4);
  EXPECT_EQ(sign(4, -1), -4);
  EXPECT_EQ(dim(5, 3), 2);
  EXPECT_EQ(dim(3.0f, 5.0f), 0.0f);
}

TEST(Intrinsics, IntegerPowerByRepeatedSquaring) {
  EXPECT_EQ(powi(2.0f, 10), 1024.0f);
  EXPECT_EQ(powi(2.0, -2), 0.25);
  EXPECT_EQ(powi(3, 4), 81);
  EXPECT_EQ(powi(-1, -3), -1);
  // Squaring order: 1.1f**13 = x * x^4 * x^8 in single precision.
  float x = 1.1f, x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  float expect = ((1.0f * x) * x4) * x8;
  // As 13 = 1 + 4 + 8, the factors are multiplied in from the lowest bit up; another order could
  // round differently and break this exact comparison.
  EXPECT_EQ(powi(1.1f, 13), expect);
}

TEST(Intrinsics, Limits) {
  EXPECT_EQ(tiny<float>(), 1.1754944e-38f);
  EXPECT_EQ(tiny<double>(), 2.2250738585072014e-308);
  EXPECT_EQ(epsilon<float>(), std::nextafter(1.0f, 2.0f) - 1.0f);
  EXPECT_GT(huge<float>(), 3.4e38f);
}
}  // namespace
