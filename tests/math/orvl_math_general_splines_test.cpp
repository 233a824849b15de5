#include "math/orvl_math_general_splines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace G = orvl_math_general;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::Vec;

namespace {

Vec<float> tabulate(const Vec<float>& x, const std::function<float(float)>& f) {
  Vec<float> y(x.size());
  for (int i = 1; i <= x.size(); ++i) y(i) = f(x(i));
  return y;
}

const Vec<float> kX{-1.0f, -0.25f, 0.5f, 0.75f, 1.5f, 2.0f, 3.25f};

}  // namespace

TEST(Splines, ClampedSplineReproducesACubic) {
  // A cubic with its exact end slopes is its own clamped spline: y2 = 6x + 2 and splint gives the cubic,
  // outside the table too (the end intervals carry the same cubic).
  auto f = [](float x) { return x * x * x + x * x - 2.0f; };
  auto fp = [](float x) { return 3.0f * x * x + 2.0f * x; };
  int n = kX.size();
  Vec<float> y = tabulate(kX, f), y2(n);
  G::spline(kX, y, n, fp(kX(1)), fp(kX(n)), y2);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(y2(i), 6.0f * kX(i) + 2.0f, 2e-4f) << i;
  for (float x : {-1.5f, -1.0f, -0.6f, 0.0f, 0.5f, 1.1f, 2.9f, 3.25f, 4.0f}) {
    float s = 0;
    G::splint(kX, y, y2, n, x, s);
    EXPECT_NEAR(s, f(x), 2e-4f * (1.0f + std::fabs(f(x)))) << x;
  }
  Vec<float> d1(n);
  G::first_derivative(kX, y, n, y2, d1);
  // The central difference of a cubic over h has error h^2/4 * f''' / 6 = h^2/4.
  for (int i = 1; i <= n; ++i) {
    float h = i < n ? kX(i + 1) - kX(i) : kX(n) - kX(n - 1);
    EXPECT_NEAR(d1(i), fp(kX(i)) + h * h / 4.0f, 2e-3f) << i;
  }
}

TEST(Splines, EndConditions) {
  Vec<float> x{0, 1, 2, 3}, y{0, 1, 0, 1};
  struct Case { const char* name; float yp1, ypn; bool natural1, naturaln; };
  for (Case c : {Case{"natural both", 0.99e33f, 0.99e33f, true, true}, Case{"natural start", 0.99e33f, 0.0f, true, false},
                 Case{"1.0e30 is a slope", 1.0e30f, 1.0e30f, false, false}}) {
    Vec<float> y2(4, 9.0f);
    G::spline(x, y, 4, c.yp1, c.ypn, y2);
    EXPECT_EQ(y2(1) == 0.0f, c.natural1) << c.name;
    EXPECT_EQ(y2(4) == 0.0f, c.naturaln) << c.name;
    // Whatever the ends, the spline interpolates.
    for (int i = 1; i <= 4; ++i) {
      float s = -1;
      G::splint(x, y, y2, 4, x(i), s);
      EXPECT_NEAR(s, y(i), 1e-6f) << c.name;
    }
  }
  // Natural spline through 3 points, solved by hand: y2(2) = 3 * ((y3-y2) - (y2-y1)) / 2 with unit steps.
  Vec<float> x3{0, 1, 2}, y3{0, 2, 1}, n2(3);
  G::spline(x3, y3, 3, 0.99e33f, 0.99e33f, n2);
  EXPECT_NEAR(n2(2), -4.5f, 1e-6f);
}

TEST(Splines, StraightLines) {
  auto line = [](float x) { return 2.5f * x - 1.0f; };
  int n = kX.size();
  Vec<float> y = tabulate(kX, line), y2(n, 7.0f), d1(n);
  G::second_derivative(kX, y, n, y2);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(y2(i), 0.0f, 1e-5f) << i;
  G::first_derivative(kX, y, n, y2, d1);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(d1(i), 2.5f, 1e-5f) << i;
  for (float x : {-3.0f, 0.1f, 5.0f}) {
    float s = 0;
    G::splint(kX, y, y2, n, x, s);
    EXPECT_NEAR(s, line(x), 1e-5f) << x;
  }
}

TEST(Splines, SecondDerivativeUsesTheEndChords) {
  // Slopes of the spline at both ends equal the slopes of the end intervals.
  Vec<float> x{0, 1, 3, 4}, y{0, 2, 1, 5}, y2(4);
  G::second_derivative(x, y, 4, y2);
  Vec<float> ref(4);
  G::spline(x, y, 4, 2.0f, 4.0f, ref);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(y2(i), ref(i), 1e-5f) << i;
}

TEST(Splines, ShortOrOverlongTablesStayInsideTheArrays) {
  Vec<float> x{1.0f}, y{3.0f};
  struct Case { const char* name; int n; };
  for (Case c : {Case{"one point", 1}, Case{"no point", 0}, Case{"negative", -3}, Case{"longer than the arrays", 5}}) {
    Vec<float> y2(1, 9.0f), d1(1, 9.0f);
    G::spline(x, y, c.n, 0.0f, 0.0f, y2);
    G::second_derivative(x, y, c.n, y2);
    G::first_derivative(x, y, c.n, y2, d1);
    float s = 9.0f;
    G::splint(x, y, y2, c.n, 2.0f, s);
    if (c.n == 1) {
      EXPECT_EQ(y2(1), 0.0f) << c.name;
      EXPECT_EQ(d1(1), 0.0f) << c.name;
      EXPECT_EQ(s, 3.0f) << c.name;
    } else {
      EXPECT_EQ(y2(1), 9.0f) << c.name;
      EXPECT_EQ(d1(1), 9.0f) << c.name;
      EXPECT_EQ(s, 0.0f) << c.name;
    }
  }
  // Output arrays shorter than the table grow to it.
  Vec<float> xs{0, 1, 2}, ys{0, 1, 4}, y2s, d1s;
  G::second_derivative(xs, ys, 3, y2s);
  G::first_derivative(xs, ys, 3, y2s, d1s);
  EXPECT_EQ(y2s.size(), 3);
  EXPECT_EQ(d1s.size(), 3);
}

TEST(Smoothing, PassesAndWeights) {
  // A spike away from the ends spreads with the weights 10, 5, 1 over 32 and leaves 0 in its place.
  const int n = 15, k = 8;
  const float amp = 32.0f;
  Vec<float> y(n, 0.0f);
  y(k) = amp;
  Vec<float> ys;
  G::smoothingvec(y, n, 1, ys);
  Vec<float> expect(n, 0.0f);
  expect(k - 1) = expect(k + 1) = 10.0f;
  expect(k - 2) = expect(k + 2) = 5.0f;
  expect(k - 3) = expect(k + 3) = 1.0f;
  EXPECT_TRUE(ys == expect);
  EXPECT_EQ(y(k), amp) << "y is left alone when ys is given";

  // End formulas on a ramp, against the weights written out.
  Vec<float> r(7);
  for (int i = 1; i <= 7; ++i) r(i) = static_cast<float>(i * i);
  Vec<float> rs = r;
  G::smoothingvec(rs, 7, 1);
  EXPECT_FLOAT_EQ(rs(1), (10 * 4 + 5 * 9 + 16) / 16.0f);
  EXPECT_FLOAT_EQ(rs(2), (10 * (1 + 9) + 5 * 16 + 25) / 26.0f);
  EXPECT_FLOAT_EQ(rs(3), (10 * (4 + 16) + 5 * (1 + 25) + 36) / 31.0f);
  EXPECT_FLOAT_EQ(rs(4), (10 * (9 + 25) + 5 * (4 + 36) + 1 + 49) / 32.0f);
  EXPECT_FLOAT_EQ(rs(5), (10 * (36 + 16) + 5 * (49 + 9) + 4) / 31.0f);
  EXPECT_FLOAT_EQ(rs(6), (10 * (49 + 25) + 5 * 16 + 9) / 26.0f);
  EXPECT_FLOAT_EQ(rs(7), (10 * 36 + 5 * 25 + 16) / 16.0f);

  // In place, every pass smooths the previous one; the separate output gets the same niter passes.
  Vec<float> a = r, b;
  G::smoothingvec(a, 7, 3);
  G::smoothingvec(r, 7, 3, b);
  EXPECT_TRUE(a == b);
  Vec<float> twice = r;
  G::smoothingvec(twice, 7, 1);
  G::smoothingvec(twice, 7, 1);
  G::smoothingvec(twice, 7, 1);
  EXPECT_TRUE(twice == a);
}

TEST(Smoothing, NothingToDo) {
  struct Case { const char* name; int size, n, niter; float value; };
  for (Case c : {Case{"no passes", 10, 10, 0, 2.0f}, Case{"negative passes", 10, 10, -1, 2.0f},
                 Case{"too short", 5, 5, 3, 2.0f}, Case{"n beyond the array", 6, 9, 1, 2.0f}}) {
    Vec<float> y(c.size);
    for (int i = 1; i <= c.size; ++i) y(i) = static_cast<float>(i);
    Vec<float> keep = y, ys(c.size, -1.0f);
    G::smoothingvec(y, c.n, c.niter);
    EXPECT_TRUE(y == keep) << c.name;
    G::smoothingvec(y, c.n, c.niter, ys);
    EXPECT_TRUE((ys == Vec<float>(c.size, -1.0f))) << c.name;
  }
  // A constant stays constant, pass after pass.
  Vec<float> k(9, 4.0f);
  G::smoothingvec(k, 9, 5);
  for (int i = 1; i <= 9; ++i) EXPECT_FLOAT_EQ(k(i), 4.0f);
}

TEST(PointsInLine, Segments) {
  // The general case solves a single-precision quadratic for the abscissa, so the ordinate of a steep
  // segment carries the abscissa's rounding times the slope.
  struct Case { const char* name; FVec<float, 2> a, b; int n; float tol_y; };
  std::vector<Case> cases = {
      {"horizontal, forwards", {1, 2}, {4, 2}, 4, 1e-6f},
      {"horizontal, backwards", {4, 2}, {1, 2}, 4, 1e-6f},
      {"vertical, down", {0, 5}, {0, -1}, 7, 2e-6f},
      {"diagonal, up", {0, 0}, {3, 4}, 6, 2e-5f},
      {"diagonal, towards smaller x", {3, 1}, {-1, 4}, 5, 2e-5f},
      {"steep", {1, 1}, {1.01f, 9}, 3, 800 * 1e-5f},
  };
  for (auto& c : cases) {
    Mat<float> xp;
    G::points_in_line2d(c.a, c.b, c.n, xp);
    ASSERT_EQ(xp.rows(), 2);
    ASSERT_EQ(xp.cols(), c.n);
    EXPECT_EQ(xp(1, 1), c.a(1)) << c.name;
    EXPECT_EQ(xp(2, 1), c.a(2)) << c.name;
    EXPECT_EQ(xp(1, c.n), c.b(1)) << c.name;
    EXPECT_EQ(xp(2, c.n), c.b(2)) << c.name;
    for (int k = 2; k <= c.n - 1; ++k) {
      float t = static_cast<float>(k - 1) / static_cast<float>(c.n - 1);
      EXPECT_NEAR(xp(1, k), c.a(1) + t * (c.b(1) - c.a(1)), 2e-5f) << c.name << " point " << k;
      EXPECT_NEAR(xp(2, k), c.a(2) + t * (c.b(2) - c.a(2)), c.tol_y) << c.name << " point " << k;
    }
  }
}

TEST(PointsInLine, DegenerateRequestsAndShapes) {
  struct Case { const char* name; FVec<float, 2> a, b; int n; };
  for (Case c : {Case{"coincident ends", {1, 1}, {1, 1.00005f}, 5}, Case{"one point", {0, 0}, {1, 1}, 1},
                 Case{"no point", {0, 0}, {1, 1}, 0}}) {
    Mat<float> xp(2, 6, 9.0f);
    G::points_in_line2d(c.a, c.b, c.n, xp);
    EXPECT_TRUE(xp == Mat<float>(2, 6, 0.0f)) << c.name << ": whole shape cleared";
  }
  Mat<float> xp(3, 4, 9.0f);
  G::points_in_line2d({1, 2}, {5, 6}, 2, xp);
  EXPECT_EQ(xp(1, 1), 1.0f);
  EXPECT_EQ(xp(2, 1), 2.0f);
  EXPECT_EQ(xp(1, 2), 5.0f);
  EXPECT_EQ(xp(2, 2), 6.0f);
  EXPECT_EQ(xp(3, 1), 0.0f);
  EXPECT_EQ(xp(1, 4), 0.0f);
  // An array too small for n points is given the shape 2 x n.
  Mat<float> small(2, 1);
  G::points_in_line2d({0, 0}, {2, 0}, 3, small);
  ASSERT_EQ(small.cols(), 3);
  EXPECT_EQ(small(1, 2), 1.0f);
}
