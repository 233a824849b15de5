/*
 * Checks the random number generator draw by draw against values worked out in exact integer
 * arithmetic, then at the edges of its range. Most tests put a fixed seed pair first, since the
 * draws advance a state that outlives each call and is shared by single, double and array
 * requests. Reading that state back shows that seeds are saved, restored and brought into range
 * correctly.
 */
#include "rt/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace vx::rt;

namespace {

// Combined values z of L'Ecuyer's 1988 generator (s1 = 40014*s1 mod 2147483563, s2 = 40692*s2 mod 2147483399,
// z = s1 - s2, plus 2147483562 when below 1), computed with Python's exact integers, no Schrage step:
//   python3 -c "s1,s2=12345,67890
//   for _ in range(5): s1=40014*s1%2147483563; s2=40692*s2%2147483399; z=s1-s2; print(z+2147483562*(z<1), s1, s2)"
struct Reference {
  int s1, s2;
  long long z[5];
  int last1, last2;  // state after the five draws
};

// First draw of the first row: s1 = 12345*40014 = 493972830 and s2 = 67890*40692 - 2147483399 =
// 615096481. Their difference, -121123651, is below 1, so 2147483562 is added and z is 2026359911.
// In the second row 680238 - 203460 = 476778 needs no such step.
const Reference kReference[] = {
    {12345, 67890, {2026359911, 1950599823, 315009702, 1105313978, 871469535}, 866180343, 2142194370},
    {17, 5, {476778, 1759980015, 1634122218, 265149040, 593752885}, 1710829771, 1117076886},
    {1, 1, {2147482884, 2092764894, 1390461064, 715295839, 79337801}, 732249858, 652912057},
};

TEST(Random, FirstValuesFromFixedSeedsMatchReference) {
  for (const auto& r : kReference) {
    random_seed_put(r.s1, r.s2);
    for (int k = 0; k < 5; ++k) {
      double x = 0.0;
      random_number(x);
      // Exact equality holds because z fits a double and both sides come from one division. With z
      // from 1 to 2147483562, the quotient lies strictly between 0 and 1.
      EXPECT_EQ(x, static_cast<double>(r.z[k]) / 2147483563.0) << "seed " << r.s1 << "," << r.s2 << " draw " << k + 1;
    }
    int g1 = 0, g2 = 0;
    random_seed_get(g1, g2);
    EXPECT_EQ(g1, r.last1);
    EXPECT_EQ(g2, r.last2);
  }
}

TEST(Random, SingleAndDoubleDrawFromTheSameStream) {
  random_seed_put(12345, 67890);
  float f = 0.0f;
  random_number(f);
  EXPECT_EQ(f, static_cast<float>(2026359911.0 / 2147483563.0));
  double d = 0.0;
  random_number(d);
  EXPECT_EQ(d, 1950599823.0 / 2147483563.0);
}

// States chosen (with modular inverses of the multipliers) so that the next combined value is an extreme one.
TEST(Random, ExtremeValuesStayStrictlyInsideUnitInterval) {
  // z = 2147483562 comes only from equal states, whose difference 0 is moved up. Divided by
  // 2147483563 it is about 4.7e-10 below 1, far less than the float spacing there, so plain
  // rounding would give 1.0f; the last check wants the float just below 1 instead.
  struct Case {
    int s1, s2;
    const char* what;
  } cases[] = {
      {1820375243, 964129908, "z wraps to 2147483562, which rounds to 1.0f"},
      {65421664, 1481316021, "z = 2147483561"},
      {2016640235, 1481316021, "z = 1"},
  };
  for (const auto& c : cases) {
    random_seed_put(c.s1, c.s2);
    float f = -1.0f;
    random_number(f);
    EXPECT_GT(f, 0.0f) << c.what;
    EXPECT_LT(f, 1.0f) << c.what;
    // The float draw has moved the state on, so the same seed is put again.
    random_seed_put(c.s1, c.s2);
    double d = -1.0;
    random_number(d);
    EXPECT_GT(d, 0.0) << c.what;
    EXPECT_LT(d, 1.0) << c.what;
  }
  random_seed_put(1820375243, 964129908);
  float top = 0.0f;
  random_number(top);
  EXPECT_EQ(top, std::nextafter(1.0f, 0.0f));
}

TEST(Random, ManyDrawsInsideBoundsAndFillArrays) {
  random_seed_put(4711, 815);
  Vec<float> v(1000);
  random_number(v);
  Mat<double> m(7, 9);
  random_number(m);
  FVec<float, 3> t{};
  random_number(t);
  double sum = 0.0;
  for (int i = 1; i <= v.size(); ++i) {
    ASSERT_GT(v(i), 0.0f);
    ASSERT_LT(v(i), 1.0f);
    sum += static_cast<double>(v(i));
  }
  // The mean of 1000 uniform draws has a standard deviation of about 0.009, so 0.05 is a wide
  // margin.
  EXPECT_NEAR(sum / 1000.0, 0.5, 0.05);
  for (int j = 1; j <= 9; ++j)
    for (int i = 1; i <= 7; ++i) {
      ASSERT_GT(m(i, j), 0.0);
      ASSERT_LT(m(i, j), 1.0);
    }
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(t(i) > 0.0f && t(i) < 1.0f);
}

TEST(Random, ArrayFillFollowsTheSequenceInMemoryOrder) {
  random_seed_put(17, 5);
  Vec<double> v(3);
  random_number(v);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v(k + 1), static_cast<double>(kReference[1].z[k]) / 2147483563.0);
}

TEST(Random, GetPutRoundTripRepeatsTheSequence) {
  EXPECT_EQ(random_seed_size(), 2);
  random_seed_put(99, 1234);
  float skip = 0.0f;
  for (int i = 0; i < 10; ++i) random_number(skip);
  Vec<int> seed(8);
  for (int i = 1; i <= 8; ++i) seed(i) = -7;
  // Taken after ten draws, so the saved pair is a state in mid-sequence. a and b both continue
  // from it.
  ASSERT_TRUE(random_seed_get(seed));
  for (int i = 3; i <= 8; ++i) EXPECT_EQ(seed(i), -7) << "element " << i << " is not part of the seed";
  float a[5], b[5];
  for (float& x : a) random_number(x);
  ASSERT_TRUE(random_seed_put(seed));
  for (float& x : b) random_number(x);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], b[i]);

  // One element can't hold the two seeds: both calls refuse it and leave it as it was.
  Vec<int> tiny(1);
  tiny(1) = 3;
  EXPECT_FALSE(random_seed_put(tiny));
  EXPECT_FALSE(random_seed_get(tiny));
  EXPECT_EQ(tiny(1), 3);
}

TEST(Random, OutOfRangeSeedsAreBroughtIntoRangeAndDoNotStall) {
  // Seeds move by multiples of the modulus less one into 1 to 2147483562 and 1 to 2147483398. So
  // 2147483647 becomes 85 and 249, -1 becomes 2147483561 and 2147483397, and 0 becomes the largest
  // valid seed.
  struct Case {
    int in1, in2, out1, out2;
  } cases[] = {
      {7, 0, 7, 2147483398},  // zero would stall a multiplicative generator
      {0, 0, 2147483562, 2147483398},
      {2147483562, 2147483398, 2147483562, 2147483398},  // largest valid seeds unchanged
      {2147483563, 2147483399, 1, 1},                    // the moduli themselves
      {2147483647, 2147483647, 85, 249},
      {-1, -1, 2147483561, 2147483397},
  };
  for (const auto& c : cases) {
    random_seed_put(c.in1, c.in2);
    int g1 = 0, g2 = 0;
    random_seed_get(g1, g2);
    EXPECT_EQ(g1, c.out1) << c.in1 << "," << c.in2;
    EXPECT_EQ(g2, c.out2) << c.in1 << "," << c.in2;
    std::set<float> seen;
    for (int i = 0; i < 20; ++i) {
      float x = 0.0f;
      random_number(x);
      seen.insert(x);
    }
    EXPECT_GT(seen.size(), 15u) << c.in1 << "," << c.in2;
  }
}

TEST(Random, ClockSeedingDiffersBetweenCalls) {
  random_seed_clock();
  int a1 = 0, a2 = 0;
  random_seed_get(a1, a2);
  // Called straight after the first, so the seeds must differ even when hardly any time has
  // passed.
  random_seed_clock();
  int b1 = 0, b2 = 0;
  random_seed_get(b1, b2);
  EXPECT_NE(std::make_pair(a1, a2), std::make_pair(b1, b2));
  EXPECT_TRUE(a1 >= 1 && a1 <= 2147483562 && a2 >= 1 && a2 <= 2147483398);
  EXPECT_TRUE(b1 >= 1 && b1 <= 2147483562 && b2 >= 1 && b2 <= 2147483398);
}

}  // namespace
