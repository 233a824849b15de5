// Special functions, integer arithmetic, sorting and exchanges of the general-math module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"

namespace M = orvl_math_general;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::Vec;
using cf = std::complex<float>;

namespace {

// Copies a 0-based list into a 1-based Vec: entry i of r is v[i - 1], so {5, 3} gives r(1) = 5 and
// r(2) = 3. An empty list gives size 0 and the loop does not run.
Vec<int> veci(std::vector<int> v) {
  Vec<int> r(static_cast<int>(v.size()));
  for (int i = 1; i <= r.size(); ++i) r(i) = v[static_cast<size_t>(i - 1)];
  return r;
}
// The way back to 0-based: a result can then be compared whole with a plain list, entry 1 of the
// Vec first.
std::vector<int> stdv(const Vec<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// ---------------------------------------------------------------------------------------------
// Bessel functions and the error function. Reference values: scipy.special.j0, j1, jv (scipy
// 1.10.1) and Python's math.erf, printed to 16 digits.

TEST(SpecialFunctions, BesselJ0J1AgainstReference) {
  struct Case { float x; double j0, j1; };
  const Case cases[] = {
      {0.5f, 0.938469807240813, 0.24226845767487387},   {1.0f, 0.7651976865579665, 0.44005058574493355},
      {2.5f, -0.04838377646819804, 0.497094102464274}, {5.0f, -0.1775967713143383, -0.3275791375914653},
      {7.99f, 0.17399001312793252, 0.23320071425350186}, {8.0f, 0.1716508071375539, 0.2346363468539146},
      {10.0f, -0.24593576445134832, 0.04347274616886141}, {25.0f, 0.09626678327595801, -0.1253502495802898},
      {-3.0f, -0.2600519549019335, -0.33905895852593654},
  };
  // Only the 7.99 row has dx other than 0. Floats between 4 and 8 are 2^-21 apart, so the shift is
  // at most about 2.4e-7 and one derivative term is enough.
  for (const auto& c : cases) {
    // 7.99f is not 7.99: shift the reference by the derivative (J0' = -J1, J1' = J0 - J1/x).
    double dx = static_cast<double>(c.x) - (c.x == 7.99f ? 7.99 : static_cast<double>(c.x));
    double j0 = c.j0 - c.j1 * dx;
    // The division needs x other than 0. A row for 0 would form 0/0, and that NaN stays NaN even
    // when multiplied by dx = 0, so the comparison would fail.
    double j1 = c.j1 + (c.j0 - c.j1 / static_cast<double>(c.x)) * dx;
    EXPECT_NEAR(M::bessj0(c.x), j0, 3.0e-7) << c.x;
    EXPECT_NEAR(M::bessj1(c.x), j1, 3.0e-7) << c.x;
  }
}

TEST(SpecialFunctions, BesselGuardsSymmetryAndJoinAtEight) {
  EXPECT_EQ(M::bessj0(0.0f), 1.0f);
  EXPECT_EQ(M::bessj0(5.0e-6f), 1.0f);
  // J1(x) is close to x/2 for small x, so the true value here is about 2.5e-6. The exact 0 pins
  // the small-argument guard rather than mere accuracy.
  EXPECT_EQ(M::bessj1(5.0e-6f), 0.0f);
  EXPECT_EQ(M::bessj1(-5.0e-6f), 0.0f);
  // J0 is even and J1 is odd. The values lie on both sides of 8 and on 8 itself, and the
  // comparison is exact, so the sign may not change any rounding.
  for (float x : {0.3f, 2.0f, 7.5f, 8.0f, 13.7f}) {
    EXPECT_EQ(M::bessj0(-x), M::bessj0(x)) << x;
    EXPECT_EQ(M::bessj1(-x), -M::bessj1(x)) << x;
  }
  // the asymptotic form at 8 joins the rational form just below 8: the difference is the slope
  // times one step of x, plus a few units of the last place
  float below = std::nextafter(8.0f, 0.0f);
  // One float step below 8 is 4.8e-7. With J0' = -J1(8) = -0.235 the true change is 1.1e-7, which
  // the first term covers.
  EXPECT_NEAR(M::bessj0(8.0f), M::bessj0(below), 1.2e-7f + 5.0e-8f);
  // Here the slope is J0(8) - J1(8)/8 = 0.172 - 0.029 = 0.142, so the step accounts for about
  // 6.8e-8 of the allowance.
  EXPECT_NEAR(M::bessj1(8.0f), M::bessj1(below), 1.0e-7f + 5.0e-8f);
}

TEST(SpecialFunctions, BesselIntegerOrder) {
  struct Case { int n; float x; double want; };
  const Case cases[] = {
      {2, 10.0f, 0.2546303136851205},  {3, 10.0f, 0.05837937930518673}, {3, 2.0f, 0.12894324947440208},
      {10, 2.0f, 2.5153862827167347e-07}, {5, 1.0f, 0.00024975773021123466}, {4, 20.0f, 0.13067093355486337},
      {2, 0.5f, 0.030604023458682638},
  };
  for (const auto& c : cases) {
    float got = M::bessj(c.n, c.x);
    // The bound is relative plus absolute. For n = 2, x = 10 it is 5.1e-7 + 2.0e-7 = 7.1e-7; for
    // very small values such as n = 10, x = 2 the absolute part decides.
    EXPECT_NEAR(got, c.want, 2.0e-6 * std::fabs(c.want) + 2.0e-7) << "n=" << c.n << " x=" << c.x;
    float neg = M::bessj(c.n, -c.x);
    EXPECT_EQ(neg, (c.n % 2) ? -got : got) << "n=" << c.n << " x=-" << c.x;
  }
  EXPECT_EQ(M::bessj(2, 0.0f), 0.0f);
  // Orders 0 and 1 must give the same bits as bessj0 and bessj1, sign of x included, so a caller
  // may use either route.
  EXPECT_EQ(M::bessj(0, 1.0f), M::bessj0(1.0f));
  EXPECT_EQ(M::bessj(1, -1.0f), M::bessj1(-1.0f));
  // negative order: J(-n) = (-1)^n J(n)
  EXPECT_EQ(M::bessj(-3, 2.0f), -M::bessj(3, 2.0f));
  EXPECT_EQ(M::bessj(-2, 2.0f), M::bessj(2, 2.0f));
}

TEST(SpecialFunctions, ErrorFunction) {
  struct Case { float x; double want; };
  const Case cases[] = {
      {0.1f, 0.1124629160182849}, {0.5f, 0.5204998778130465},  {1.0f, 0.8427007929497149},
      {2.0f, 0.9953222650189527}, {3.9f, 0.9999999652077514},  {4.0f, 0.9999999845827421},
      {4.5f, 0.9999999998033839}, {5.5f, 0.9999999999999927}, {-1.5f, -0.9661051464753108},
  };
  for (const auto& c : cases) {
    // Rebuilds the decimal that the table row means: 0.1f times 10 rounds to 1, then 1/10 = 0.1,
    // and dx is the float's own error of about 1.5e-9. This works for abscissas with one decimal
    // only; a row for 0.25 would be taken as 0.3 and get a false shift.
    double dx = static_cast<double>(c.x) - std::round(static_cast<double>(c.x) * 10.0) / 10.0;
    // First-order correction with erf'(x) = 2/sqrt(pi) * exp(-x*x), so the reference belongs to
    // the float that is really passed in.
    double want = c.want + 2.0 / std::sqrt(3.141592653589793) * std::exp(-static_cast<double>(c.x) * static_cast<double>(c.x)) * dx;
    EXPECT_NEAR(M::erf(c.x), want, 1.5e-7) << c.x;
    EXPECT_EQ(M::erf(-c.x), -M::erf(c.x)) << c.x;
  }
  EXPECT_EQ(M::erf(0.0f), 0.0f);
  EXPECT_EQ(M::erf(6.0f), 1.0f);
  EXPECT_EQ(M::erf(-7.0f), -1.0f);
  // At 5.8 the distance from 1 is far below half a float step, so exactly 1 is the correctly
  // rounded result, not just a close one.
  EXPECT_EQ(M::erf(5.8f), 1.0f);
  // both sides of the first break agree to single precision (math.erf(0.5000001) = 0.5204999656913)
  EXPECT_NEAR(M::erf(0.5000001f), 0.5204999656913, 1.5e-7);
  // The two arguments are 1.2e-7 apart and the slope is about 0.88, so the true values differ by
  // about 1.0e-7. The rest of the allowance is for rounding.
  EXPECT_NEAR(M::erf(0.5f), M::erf(0.5000001f), 2.0e-7f);
  // NaN compares false with every break point, so it must not end up in the branch that returns 1
  // for large arguments.
  EXPECT_TRUE(std::isnan(M::erf(std::numeric_limits<float>::quiet_NaN())));
}

// ---------------------------------------------------------------------------------------------
// Integer arithmetic

TEST(IntegerArithmetic, Factorial) {
  struct Case { int n, want; };
  // A negative argument counts by its magnitude: -4 gives 4! = 24. 12! = 479001600 is the largest
  // factorial that fits a 32-bit int.
  const Case cases[] = {{0, 1}, {1, 1}, {-1, 1}, {5, 120}, {-4, 24}, {12, 479001600}, {2, 2}};
  for (const auto& c : cases) EXPECT_EQ(M::factorial(c.n), c.want) << c.n;
  // out of range: the 32-bit wrapped product, no undefined arithmetic
  EXPECT_EQ(M::factorial(13), static_cast<int>(6227020800ULL & 0xFFFFFFFFULL));
  // 40! contains the factor 2 as often as 20 + 10 + 5 + 2 + 1 = 38 times, so its low 32 bits are
  // all zero.
  EXPECT_EQ(M::factorial(40), 0);
  // The magnitude of the smallest int, 2^31, does not fit an int, so it can't be formed by plain
  // negation. The wrapped product is 0, as for any magnitude from 34 up.
  EXPECT_EQ(M::factorial(std::numeric_limits<int>::min()), 0);
}

TEST(IntegerArithmetic, GcdAndLcm) {
  struct Case { int a, b, gcd, lcm; };
  const Case cases[] = {
      {12, 18, 6, 36}, {7, 3, 1, 21}, {5, 5, 5, 5}, {4, 6, 2, 12}, {2, 3, 1, 6}, {9, 1, 1, 9}, {14, 21, 7, 42},
      {1, 9, 1, 9},    {97, 89, 1, 8633}, {360, 84, 12, 2520}, {49, 7, 7, 49},
  };
  // The two expected columns are tied by gcd * lcm = a * b: 360 * 84 = 30240 = 12 * 2520. For two
  // different primes such as 97 and 89 the lcm is the product, 8633.
  for (const auto& c : cases) {
    EXPECT_EQ(M::pgcd(c.a, c.b), c.gcd) << c.a << "," << c.b;
    EXPECT_EQ(M::ppcm(c.a, c.b), c.lcm) << c.a << "," << c.b;
  }
  // a zero argument gives the other's magnitude
  EXPECT_EQ(M::pgcd(0, 12), 12);
  EXPECT_EQ(M::pgcd(-12, 0), 12);
  EXPECT_EQ(M::pgcd(0, 0), 0);
  EXPECT_EQ(M::pgcd(-12, 18), 6);
  // ppcm keeps the same zero rule as pgcd and returns 7, where the usual definition of a least
  // common multiple with 0 gives 0.
  EXPECT_EQ(M::ppcm(0, 7), 7);
}

TEST(IntegerArithmetic, PrimesTable) {
  // The index counts from 1, so primes(1) is the first prime and there is no entry 0 in use here.
  EXPECT_EQ(M::primes(1), 2);
  EXPECT_EQ(M::primes(2), 3);
  EXPECT_EQ(M::primes(10), 29);
  EXPECT_EQ(M::primes(168), 997);  // the last prime below 1000
  EXPECT_EQ(M::primes(1000), 7919);
}

TEST(IntegerArithmetic, CoPrime) {
  struct Case { std::vector<int> v; int imax; bool want; };  // imax 0 = absent
  // The third column limits the value of the factors tried, not their index in the table: {6, 9}
  // share 3, which a limit of 2 leaves out and a limit of 3 finds. Zeros are divisible by
  // everything, so {7919, 0, 0} has the common factor 7919. 7927 is the next prime after
  // primes(1000) = 7919, and a shared factor that large still counts as co-prime. A null or empty
  // vector is not co-prime.
  const Case cases[] = {
      {{2, 4, 6}, 0, false}, {{2, 3, 0}, 0, true}, {{0, 0, 0}, 0, false}, {{0, 1, 0}, 0, true},
      {{5, 10, 0}, 3, true}, {{5, 10, 0}, 0, false}, {{-6, 9, 3}, 0, false}, {{7919, 0, 0}, 0, false},
      {{7927 * 2, 7927 * 3}, 0, true}, {{6, 9}, 2, true}, {{6, 9}, 3, false}, {{}, 0, false},
  };
  for (const auto& c : cases) {
    Vec<int> v = veci(c.v);
    // A 0 in the table selects the call without a limit, so a limit of 0 itself can't be expressed
    // as a row.
    bool got = c.imax ? M::co_prime(v, c.imax) : M::co_prime(v);
    EXPECT_EQ(got, c.want) << "first " << (c.v.empty() ? 0 : c.v[0]) << " imax " << c.imax;
  }
}

TEST(IntegerArithmetic, CoPrimeVector) {
  struct Case { std::vector<int> v, cop; int f; };
  // Signs and zeros survive the division: {4, -8, 0} over 4 gives {1, -2, 0}. Repeated factors
  // come out in full, as 9 = 3 * 3 shows, and a null vector is returned unchanged with factor 1.
  // At the upper end 7907 is divided out, while 7919 stays in the vector with factor 1.
  const Case cases[] = {
      {{4, -8, 0}, {1, -2, 0}, 4}, {{3, 5, 7}, {3, 5, 7}, 1}, {{0, 0, 0}, {0, 0, 0}, 1},
      {{0, -1, 0}, {0, -1, 0}, 1}, {{12, 18, 30}, {2, 3, 5}, 6}, {{0, 0, 9}, {0, 0, 1}, 9},
      {{7919, 0}, {7919, 0}, 1},   {{7907 * 1, 0}, {1, 0}, 7907},
  };
  for (const auto& c : cases) {
    Vec<int> cop(static_cast<int>(c.v.size()));
    // No row expects -1, so a call that leaves f unset shows up.
    int f = -1;
    M::co_prime_vector(veci(c.v), cop, f);
    EXPECT_EQ(stdv(cop), c.cop) << c.v[0];
    EXPECT_EQ(f, c.f) << c.v[0];
  }
  FVec<int, 3> out{};
  M::co_prime_vector(FVec<int, 3>{6, 0, -9}, out);
  EXPECT_EQ(out, (FVec<int, 3>{2, 0, -3}));
}

// ---------------------------------------------------------------------------------------------
// Index sorts

template <typename T>
void expect_sorted_permutation(const Vec<T>& values, int n, const Vec<int>& order) {
  std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    // The range is checked before order(k) serves as an index into seen. A failed ASSERT leaves
    // only this helper, which has to return void for it, and the calling test goes on.
    ASSERT_GE(order(k), 1);
    ASSERT_LE(order(k), n);
    ++seen[static_cast<size_t>(order(k))];
    if (k > 1) {
      // The order array holds positions, so the keys are read through it. A comparison with NaN is
      // false, which rules this helper out for keys that contain NaN.
      ASSERT_LE(values(order(k - 1)), values(order(k))) << "at " << k;
    }
  }
  for (int k = 1; k <= n; ++k) ASSERT_EQ(seen[static_cast<size_t>(k)], 1);
}

TEST(IndexSort, RandomSortedReversedAndEqual) {
  std::mt19937 gen(7);
  for (int n : {1, 2, 7, 8, 9, 50, 1000, 4099}) {
    for (int kind = 0; kind < 4; ++kind) {
      Vec<int> vi(n);
      Vec<float> vr(n);
      std::uniform_int_distribution<int> d(-50, 50);
      for (int k = 1; k <= n; ++k) {
        // The four kinds are random keys, ascending, descending from n - 1 to 0, and all equal.
        // The 101 possible random values force ties once n is 1000.
        int v = kind == 0 ? d(gen) : kind == 1 ? k : kind == 2 ? n - k : 3;
        vi(k) = v;
        // Halving is exact for these small integers, so the real keys have the same ties and the
        // same ranking as the integer ones.
        vr(k) = static_cast<float>(v) * 0.5f;
      }
      Vec<int> oi(n), orr(n);
      M::sort_i(vi, n, oi);
      M::sort(vr, n, orr);
      expect_sorted_permutation(vi, n, oi);
      expect_sorted_permutation(vr, n, orr);
      EXPECT_FALSE(M::Err_MathGen);
    }
  }
}

// The order of equal keys is part of the contract (later listings depend on it): reference orders
// from a separate transcription of the median-of-three quicksort with insertion for short stretches.
TEST(IndexSort, EqualKeysKeepTheQuicksortOrder) {
  // The sort is not stable: the two zeros stand at positions 14 and 16, yet 16 comes first in the
  // result. An algorithm that only sorts correctly would therefore not be enough.
  Vec<int> k1 = veci({3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 5, 0, 5, 0, 2, 2, 4, 1});
  Vec<int> o1(20);
  M::sort_i(k1, 20, o1);
  EXPECT_EQ(stdv(o1), (std::vector<int>{16, 14, 2, 8, 5, 20, 11, 12, 3, 9, 18, 6, 17, 1, 7, 4, 10, 19, 15, 13}));
  Vec<int> k2(12, 7);
  Vec<int> o2(12);
  M::sort_i(k2, 12, o2);
  EXPECT_EQ(stdv(o2), (std::vector<int>{8, 6, 11, 10, 9, 1, 7, 2, 5, 4, 3, 12}));
  Vec<float> k3{0.5f, 0.25f, 0.5f, 0.125f, 0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.125f};
  Vec<int> o3(10);
  M::sort_r(k3, 10, o3);
  EXPECT_EQ(stdv(o3), (std::vector<int>{4, 10, 8, 5, 2, 6, 3, 9, 1, 7}));
}

TEST(IndexSort, EmptyCountsAndErrorState) {
  // Both parts of the error state are set beforehand to show that a sort clears them even when
  // there is nothing to sort.
  M::Err_MathGen = true;
  M::Err_MathGen_Mess = "old";
  Vec<int> order = veci({9, 9, 9});
  M::sort_r(Vec<float>{3.0f, 1.0f, 2.0f}, 0, order);
  EXPECT_EQ(stdv(order), (std::vector<int>{9, 9, 9}));
  EXPECT_FALSE(M::Err_MathGen);
  EXPECT_EQ(M::Err_MathGen_Mess.trimmed(), "");
  M::sort_i(veci({5}), 1, order);
  EXPECT_EQ(stdv(order), (std::vector<int>{1, 9, 9}));
  // n beyond the arrays is limited to them
  Vec<int> small(2);
  // The smaller array decides: small holds 2 entries, so only the keys 4 and 3 are ranked and the
  // result is 2, 1.
  M::sort_i(veci({4, 3, 2, 1}), 4, small);
  EXPECT_EQ(stdv(small), (std::vector<int>{2, 1}));
}

TEST(IndexSort, NaNKeysStayInsideTheArray) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 gen(3);
  for (int trial = 0; trial < 200; ++trial) {
    int n = 8 + trial;
    Vec<float> v(n);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    for (int k = 1; k <= n; ++k) v(k) = d(gen) < 0.3f ? nan : d(gen);
    Vec<int> order(n);
    M::sort_r(v, n, order);  // bounds-checked build: an index outside the arrays aborts
    // Only completeness is checked: after sorting, the positions must read 1 to n. No order of the
    // keys is asserted, since NaN has no place in one.
    std::vector<int> s = stdv(order);
    std::sort(s.begin(), s.end());
    for (int k = 1; k <= n; ++k) ASSERT_EQ(s[static_cast<size_t>(k - 1)], k);
  }
}

// ---------------------------------------------------------------------------------------------
// Counting sort

TEST(CountingSort, StableAndPartial) {
  Vec<int> keys = veci({5, 3, 5, 1, 3, 9, -2});
  Vec<int> items = veci({1, 2, 3, 4, 5});
  Vec<int> out = veci({0, 0, 0, 0, 0, 77, 77});
  // The items are positions in keys, and the count is that of the items. Items 1 to 5 have keys 5,
  // 3, 5, 1, 3, so item 4 comes first, then 2 and 5, then 1 and 3. Entries 6 and 7 of out are left
  // alone.
  M::in_sort(keys, 5, items, out);
  EXPECT_EQ(stdv(out), (std::vector<int>{4, 2, 5, 1, 3, 77, 77}));
  Vec<int> items2 = veci({3, 1, 7, 5, 2});
  // Item 7 is valid although the count is 5, because keys has 7 entries. Its key -2 puts it first;
  // 5 stays ahead of 2 and 3 ahead of 1, as in the input.
  M::in_sort(keys, 5, items2, out);
  EXPECT_EQ(stdv(out), (std::vector<int>{7, 5, 2, 3, 1, 77, 77}));
  Vec<int> untouched = veci({1, 2});
  M::in_sort(keys, 0, items, untouched);
  EXPECT_EQ(stdv(untouched), (std::vector<int>{1, 2}));
}

TEST(CountingSort, WideKeyRangeGivesTheSameOrder) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> small(0, 5);
  const int n = 300;
  Vec<int> narrow(n), wide(n), items(n);
  for (int k = 1; k <= n; ++k) {
    int s = small(gen);
    narrow(k) = s;
    // same ranking, keys spread over the whole 32-bit range
    wide(k) = s == 0 ? std::numeric_limits<int>::min() : s == 5 ? std::numeric_limits<int>::max() : s * 400000000 - 1000000000;
    // The items run downwards, so among equal keys a stable result has falling item numbers.
    // Rising ones would show a sort by item instead.
    items(k) = n + 1 - k;
  }
  Vec<int> o1(n), o2(n);
  M::in_sort(narrow, n, items, o1);
  M::in_sort(wide, n, items, o2);
  EXPECT_EQ(stdv(o1), stdv(o2));
  for (int k = 2; k <= n; ++k) {
    ASSERT_LE(narrow(o1(k - 1)), narrow(o1(k)));
    if (narrow(o1(k - 1)) == narrow(o1(k))) {
      ASSERT_GT(o1(k - 1), o1(k));  // input order kept
    }
  }
}

TEST(CountingSort, InvalidItemsWriteNothing) {
  Vec<int> keys = veci({1, 2, 3});
  Vec<int> items = veci({1, 4});
  Vec<int> out = veci({8, 8});
  // Item 4 has no key. The valid item 1 isn't written either, so the check has to cover the whole
  // list before the first write.
  M::in_sort(keys, 2, items, out);
  EXPECT_EQ(stdv(out), (std::vector<int>{8, 8}));
}

// ---------------------------------------------------------------------------------------------
// Text sort

TEST(TextSort, CharacterCodeOrder) {
  Vec<Text<4>> t(6);
  const char* in[] = {"b", "B", "1", " a", "ab", "a"};
  for (int i = 1; i <= 6; ++i) t(i) = in[i - 1];
  M::sort_strings(t);
  // Character codes decide: blank 32, digits, capitals, then small letters. The leading blank of "
  // a" counts, and "a" comes before its extension "ab".
  const char* want[] = {" a", "1", "B", "a", "ab", "b"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(t(i).trimmed(), want[i - 1]) << i;
  Vec<Text<4>> none;
  M::sort_strings(none);
  Vec<Text<4>> one(1);
  one(1) = "zz";
  M::sort_strings(one);
  EXPECT_EQ(one(1).trimmed(), "zz");
}

TEST(TextSort, RandomAndLongOrderedInput) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> ch(0, 3);
  const char alphabet[] = " aB1";
  for (int n : {2, 3, 17, 400}) {
    Vec<std::string> t(n);
    for (int i = 1; i <= n; ++i) {
      std::string s;
      // Four characters in three places give 64 different strings, so 400 entries must contain
      // duplicates.
      for (int k = 0; k < 3; ++k) s += alphabet[ch(gen)];
      t(i) = s;
    }
    std::vector<std::string> want(t.begin(), t.end());
    std::sort(want.begin(), want.end());
    M::sort_strings(t);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.end()), want) << n;
  }
  // already ordered input: the recursion stays shallow
  const int n = 2000;
  Vec<Text<8>> big(n);
  for (int i = 1; i <= n; ++i) {
    char buf[9];
    // Leading zeros make text order equal to numeric order. The buffer holds 8 digits and the
    // terminator.
    std::snprintf(buf, sizeof buf, "%08d", i);
    big(i) = buf;
  }
  M::sort_strings(big);
  for (int i = 2; i <= n; ++i) ASSERT_LT(big(i - 1).view(), big(i).view());
}

// ---------------------------------------------------------------------------------------------
// Exchanges

TEST(Exchanges, SwapEveryKind) {
  int i1 = 1, i2 = 2;
  M::swap_i(i1, i2);
  EXPECT_EQ(i1, 2);
  float r1 = 1.5f, r2 = -1.0f;
  M::swap(r1, r2);
  EXPECT_EQ(r1, -1.0f);
  EXPECT_EQ(r2, 1.5f);
  cf c1(1, 2), c2(3, 4);
  M::swap_c(c1, c2);
  EXPECT_EQ(c1, cf(3, 4));
  Vec<float> v1{1, 2}, v2{3, 4};
  M::swap_rv(v1, v2);
  EXPECT_EQ(v1, (Vec<float>{3, 4}));
  EXPECT_EQ(v2, (Vec<float>{1, 2}));
  FMat<int, 2, 2> m1{1, 2, 3, 4}, m2{5, 6, 7, 8};
  M::swap(m1, m2);
  EXPECT_EQ(m1, (FMat<int, 2, 2>{5, 6, 7, 8}));
  Vec<cf> cv1{cf(1, 0)}, cv2{cf(0, 1)};
  M::swap_cv(cv1, cv2);
  EXPECT_EQ(cv1(1), cf(0, 1));
  Mat<cf> cm1(1, 1, cf(1, 1)), cm2(1, 1, cf(2, 2));
  M::swap_cm(cm1, cm2);
  EXPECT_EQ(cm2(1, 1), cf(1, 1));
  Vec<int> iv1{1}, iv2{2};
  M::swap_iv(iv1, iv2);
  EXPECT_EQ(iv1(1), 2);
  Mat<float> rm1(1, 2, 1.0f), rm2(1, 2, 2.0f);
  M::swap_rm(rm1, rm2);
  EXPECT_EQ(rm1(1, 2), 2.0f);
  Mat<int> im1(1, 1, 3), im2(1, 1, 4);
  M::swap_im(im1, im2);
  EXPECT_EQ(im1(1, 1), 4);
}

TEST(Exchanges, MaskedSwap) {
  float a = 1.0f, b = 2.0f;
  M::masked_swap_r(a, b, false);
  EXPECT_EQ(a, 1.0f);
  M::masked_swap(a, b, true);
  EXPECT_EQ(a, 2.0f);
  FVec<float, 3> x{1, 2, 3}, y{4, 5, 6};
  M::masked_swap_rv(x, y, FVec<bool, 3>{false, false, false});
  EXPECT_EQ(x, (FVec<float, 3>{1, 2, 3}));
  // Each mask entry decides for its own pair: the first and third pairs change places, while 2 and
  // 5 stay where they are.
  M::masked_swap(x, y, FVec<bool, 3>{true, false, true});
  EXPECT_EQ(x, (FVec<float, 3>{4, 2, 6}));
  EXPECT_EQ(y, (FVec<float, 3>{1, 5, 3}));
  FMat<float, 2, 2> p{1, 2, 3, 4}, q{5, 6, 7, 8};
  M::masked_swap_rm(p, q, FMat<bool, 2, 2>{true, true, true, true});
  EXPECT_EQ(p, (FMat<float, 2, 2>{5, 6, 7, 8}));
  // This starts from the exchanged matrices of the call before. Lists fill by columns, so the
  // second mask entry is row 2, column 1, and only 6 and 2 go back.
  M::masked_swap(p, q, FMat<bool, 2, 2>{false, true, false, false});
  EXPECT_EQ(p, (FMat<float, 2, 2>{5, 2, 7, 8}));
  EXPECT_EQ(q, (FMat<float, 2, 2>{1, 6, 3, 4}));
}

}  // namespace
