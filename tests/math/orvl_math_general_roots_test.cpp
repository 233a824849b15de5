#include "math/orvl_math_general_roots.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace G = orvl_math_general;

namespace {

TEST(OrvlMathGeneralRoots, BrentRootAndItsErrorState) {
  G::Err_MathGen = true;  // left over from an earlier call: a bracketed search clears it
  EXPECT_NEAR(G::brent_root([](float x) { return x * x - 2.f; }, 0.f, 2.f, 1e-6f), std::sqrt(2.f), 1e-6f);
  EXPECT_FALSE(G::Err_MathGen);
  // The root at an end of the interval is found at once.
  EXPECT_EQ(G::brent_root([](float x) { return x; }, 0.f, 1.f, 1e-6f), 0.f);
  EXPECT_FALSE(G::Err_MathGen);

  // The same sign at both ends: the error state says so and a finite value still comes back.
  const float none = G::brent_root([](float x) { return x * x + 1.f; }, -1.f, 2.f, 1e-6f);
  EXPECT_TRUE(G::Err_MathGen);
  EXPECT_FALSE(G::Err_MathGen_Mess.trimmed().empty());
  EXPECT_TRUE(std::isfinite(none));

  // A jump at 0 with no tolerance never converges: 100 evaluations beyond the two ends, then the last estimate.
  int calls = 0;
  const float jump = G::brent_root([&](float x) { ++calls; return x > 0.f ? 1.f : -1.f; }, -1.f, 1.f, 0.f);
  EXPECT_EQ(calls, 102);
  EXPECT_NEAR(jump, 0.f, 1e-6f);
  EXPECT_FALSE(G::Err_MathGen);
}

}  // namespace
