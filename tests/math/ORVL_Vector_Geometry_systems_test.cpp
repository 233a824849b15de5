#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"

namespace {
using namespace ORVL_Vector_Geometry;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::V3;

std::string msg() { return Err_Geom_Mess.trimmed(); }

template <int R>
FMat<int, R, 3> rows_of(const std::vector<V3<int>>& r) {
  FMat<int, R, 3> m{};
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = r[static_cast<size_t>(i - 1)](j);
  return m;
}

template <int R>
std::string show(const FMat<int, R, 3>& w) {
  std::ostringstream o;
  for (int i = 1; i <= R; ++i) o << "(" << w(i, 1) << "," << w(i, 2) << "," << w(i, 3) << ")";
  return o.str();
}

template <typename T>
std::string show3(const V3<T>& v) {
  std::ostringstream o;
  o << "(" << v(1) << "," << v(2) << "," << v(3) << ")";
  return o.str();
}

// Rank of a small integer matrix, exactly (fraction-free elimination in 64 bits).
template <int R>
int rank_of(FMat<long long, R, 3> a) {
  int rank = 0;
  for (int col = 1; col <= 3 && rank < R; ++col) {
    int piv = 0;
    for (int i = rank + 1; i <= R; ++i)
      if (a(i, col) != 0) piv = i;
    if (piv == 0) continue;
    ++rank;
    for (int j = 1; j <= 3; ++j) std::swap(a(rank, j), a(piv, j));
    for (int i = rank + 1; i <= R; ++i) {
      long long f = a(i, col), p = a(rank, col);
      for (int j = 1; j <= 3; ++j) a(i, j) = a(i, j) * p - a(rank, j) * f;
    }
  }
  return rank;
}

// Checks that (x, ts, ix) describes exactly the solutions of W x = t: every choice of the
// parameters satisfies the equations, and the parameters span as many dimensions as W leaves free.
template <int R>
void expect_solution_set(const FMat<int, R, 3>& w, const FVec<float, R>& t, const V3<float>& x,
                         const V3<float>& ts, const V3<int>& ix, const std::string& what) {
  const double lambdas[3][3] = {{0.0, 0.0, 0.0}, {1.5, -2.0, 0.75}, {-3.0, 0.5, 2.25}};
  for (const auto& lam : lambdas) {
    double v[3];
    for (int j = 1; j <= 3; ++j) {
      ASSERT_GE(ix(j), 0) << what;
      ASSERT_LE(ix(j), 3) << what;
      v[j - 1] = static_cast<double>(x(j)) + (ix(j) > 0 ? static_cast<double>(ts(j)) * lam[ix(j) - 1] : 0.0);
    }
    for (int i = 1; i <= R; ++i) {
      double lhs = w(i, 1) * v[0] + w(i, 2) * v[1] + w(i, 3) * v[2];
      EXPECT_NEAR(lhs, static_cast<double>(t(i)), 1e-4) << what << " equation " << i;
    }
  }
  // Dimension of the set: rank of the parameter Jacobian.
  FMat<long long, 3, 3> jac{};
  for (int j = 1; j <= 3; ++j)
    if (ix(j) > 0 && ts(j) != 0.0f) jac(ix(j), j) = static_cast<long long>(std::lround(ts(j) * 5040.0f));
  FMat<long long, R, 3> wl{};
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= 3; ++j) wl(i, j) = w(i, j);
  EXPECT_EQ(rank_of(jac), 3 - rank_of(wl)) << what << " x=" << show3(x) << " ts=" << show3(ts) << " ix=" << show3(ix);
}

TEST(SmallSystems, OneEquation) {
  struct Case1x2 {
    int w1, w2;
    float t;
    FVec<float, 2> x, ts;
    FVec<int, 2> ix;
    const char* error;
  } c12[] = {
      {0, 0, 1.e-6f, {0.f, 0.f}, {1.f, 1.f}, {1, 2}, ""},
      {0, 0, 1.e-5f, {0.f, 0.f}, {1.f, 1.f}, {0, 0}, "Inconsistent solution (1x2)"},  // equal to eps: refused
      {2, 4, 2.f, {0.f, 0.5f}, {1.f, -0.5f}, {1, 1}, ""},
      {0, 4, 2.f, {0.f, 0.5f}, {1.f, 0.f}, {1, 0}, ""},
      {-2, 0, 3.f, {-1.5f, 0.f}, {0.f, 1.f}, {0, 2}, ""},
  };
  for (const auto& c : c12) {
    FVec<float, 2> x, ts;
    FVec<int, 2> ix;
    Solve_System_1x2(FVec<int, 2>{c.w1, c.w2}, c.t, x, ts, ix);
    const std::string what = std::to_string(c.w1) + "," + std::to_string(c.w2);
    EXPECT_EQ(x, c.x) << what;
    EXPECT_EQ(ts, c.ts) << what;
    EXPECT_EQ(ix, c.ix) << what;
    EXPECT_EQ(msg(), c.error) << what;
  }

  struct Case1x3 {
    V3<int> w;
    float t;
    V3<float> x, ts;
    V3<int> ix;
    const char* error;
  } c13[] = {
      {{0, 0, 0}, 0.f, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {1, 2, 3}, ""},
      {{0, 0, 0}, 1.f, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0, 0, 0}, "Inconsistent solution (1 x 3)"},
      {{0, 4, 0}, 2.f, {0.f, 0.5f, 0.f}, {1.f, 0.f, 1.f}, {1, 0, 3}, ""},
      {{2, 0, 4}, 2.f, {0.f, 0.f, 0.5f}, {1.f, 1.f, -0.5f}, {1, 2, 1}, ""},
      {{1, 2, 0}, 4.f, {0.f, 2.f, 0.f}, {1.f, -0.5f, 1.f}, {1, 1, 3}, ""},
      {{1, 1, 1}, 1.f, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
  };
  for (const auto& c : c13) {
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_1x3(c.w, c.t, x, ts, ix);
    EXPECT_EQ(x, c.x) << show3(c.w);
    EXPECT_EQ(ts, c.ts) << show3(c.w);
    EXPECT_EQ(ix, c.ix) << show3(c.w);
    EXPECT_EQ(msg(), c.error) << show3(c.w);
    EXPECT_EQ(Err_Geom, *c.error != '\0') << show3(c.w);
  }
}

TEST(SmallSystems, TwoByTwo) {
  struct Case {
    FMat<int, 2, 2> w;  // column by column
    FVec<float, 2> t;
    FVec<float, 2> x, ts;
    FVec<int, 2> ix;
    const char* error;
  } cases[] = {
      {{2, 1, 1, 3}, {3.f, 5.f}, {0.8f, 1.4f}, {0.f, 0.f}, {0, 0}, ""},
      {{0, 0, 0, 0}, {1.e-5f, 0.f}, {0.f, 0.f}, {1.f, 1.f}, {1, 2}, ""},  // not above eps: accepted
      {{0, 0, 0, 0}, {2.e-5f, 0.f}, {0.f, 0.f}, {1.f, 1.f}, {0, 0}, "Inconsistent solution (2x2)"},
      {{0, 1, 0, 2}, {9.f, 4.f}, {0.f, 2.f}, {1.f, -0.5f}, {1, 1}, ""},  // zero first row
      {{1, 2, 0, 0}, {3.f, 6.f}, {3.f, 0.f}, {0.f, 1.f}, {0, 2}, ""},    // zero second column
      {{1, 2, 2, 4}, {2.f, 4.f}, {0.f, 1.f}, {1.f, -0.5f}, {1, 1}, ""},  // proportional rows
  };
  for (const auto& c : cases) {
    FVec<float, 2> x, ts;
    FVec<int, 2> ix;
    Solve_System_2x2(c.w, c.t, x, ts, ix);
    const std::string what = std::to_string(c.w(1, 1)) + "," + std::to_string(c.w(1, 2)) + ";" +
                             std::to_string(c.w(2, 1)) + "," + std::to_string(c.w(2, 2));
    for (int i = 1; i <= 2; ++i) {
      EXPECT_NEAR(x(i), c.x(i), 1e-6f) << what;
      EXPECT_EQ(ts(i), c.ts(i)) << what;
    }
    EXPECT_EQ(ix, c.ix) << what;
    EXPECT_EQ(msg(), c.error) << what;
  }
}

struct Case2x3 {
  std::vector<V3<int>> rows;
  FVec<float, 2> t;
  V3<float> x, ts;
  V3<int> ix;
  const char* error;
};

TEST(SmallSystems, TwoByThreeWorkedCases) {
  const Case2x3 cases[] = {
      // One zero in each row, in different columns.
      {{{0, 1, 1}, {1, 0, 1}}, {1.f, 1.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, -1.f}, {1, 1, 1}, ""},
      {{{0, 1, 1}, {1, 1, 0}}, {1.f, 1.f}, {0.f, 1.f, 0.f}, {1.f, -1.f, 1.f}, {1, 1, 1}, ""},
      {{{0, 0, 0}, {0, 0, 0}}, {0.f, 1.e-5f}, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {1, 2, 3}, ""},
      {{{0, 0, 0}, {0, 0, 0}}, {0.f, 1.f}, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0, 0, 0}, "Inconsistent solution in (2x3)"},
      {{{0, 2, 0}, {0, 4, 0}}, {1.f, 2.f}, {0.f, 0.5f, 0.f}, {1.f, 0.f, 1.f}, {1, 0, 3}, ""},
      // Zero column 1: the 2x2 of columns 2 and 3, translated back.
      {{{0, 1, 1}, {0, 1, -1}}, {3.f, 1.f}, {0.f, 2.f, 1.f}, {1.f, 0.f, 0.f}, {1, 0, 0}, ""},
      // Row 2 has more zeros: rows are exchanged.
      {{{1, 1, 1}, {0, 0, 2}}, {3.f, 2.f}, {0.f, 2.f, 1.f}, {1.f, -1.f, 0.f}, {1, 1, 0}, ""},
      {{{1, 1, 1}, {1, 2, 3}}, {1.f, 2.f}, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"},
      // r1 with its zero in column 3, r2 full: exact division.
      {{{1, 1, 0}, {2, 1, 1}}, {2.f, 3.f}, {0.f, 2.f, 1.f}, {1.f, -1.f, -1.f}, {1, 1, 1}, ""},
      // Rows proportional in columns 2 and 3: x1 fixed, x3 follows the free x2.
      {{{0, 1, 1}, {1, 2, 2}}, {1.f, 3.f}, {1.f, 0.f, 1.f}, {0.f, 1.f, -1.f}, {0, 2, 2}, ""},
  };
  for (const auto& c : cases) {
    FMat<int, 2, 3> w = rows_of<2>(c.rows);
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_2x3(w, c.t, x, ts, ix);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(x(i), c.x(i), 1e-6f) << show(w) << " x" << i;
      EXPECT_NEAR(ts(i), c.ts(i), 1e-6f) << show(w) << " ts" << i;
    }
    EXPECT_EQ(ix, c.ix) << show(w);
    EXPECT_EQ(msg(), c.error) << show(w);
    if (*c.error == '\0') expect_solution_set(w, c.t, x, ts, ix, show(w));
  }
}

TEST(SmallSystems, TwoByThreeCoefficientsThatDoNotDivide) {
  // Eliminations whose integer quotient is not whole: each must still describe the whole solution set.
  const std::vector<std::vector<V3<int>>> systems = {
      {{0, 2, 3}, {1, 1, 1}},   // r1 zero in column 1, r2 full: 2*1 div 3 would be 0
      {{2, 0, 3}, {1, 1, 1}},   // zero in column 2
      {{2, 3, 0}, {1, 1, 1}},   // zero in column 3
      {{0, 1, 2}, {1, 0, 3}},   // one zero each: 1 div 2 and 1 div 3 are 0
      {{0, 3, 2}, {5, 2, 0}},
      {{2, 0, 3}, {3, 2, 0}},
      {{0, 2, 3}, {3, 3, 3}},
  };
  const V3<float> x0{0.5f, -1.25f, 2.f};
  for (const auto& r : systems) {
    FMat<int, 2, 3> w = rows_of<2>(r);
    FVec<float, 2> t;
    for (int i = 1; i <= 2; ++i)
      t(i) = static_cast<float>(w(i, 1)) * x0(1) + static_cast<float>(w(i, 2)) * x0(2) + static_cast<float>(w(i, 3)) * x0(3);
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_2x3(w, t, x, ts, ix);
    EXPECT_FALSE(Err_Geom) << show(w) << " " << msg();
    expect_solution_set(w, t, x, ts, ix, show(w));
  }
}

TEST(SmallSystems, ThreeByThreeWorkedCases) {
  struct Case {
    std::vector<V3<int>> rows;
    V3<float> t;
    V3<float> x, ts;
    V3<int> ix;
    const char* error;
  } cases[] = {
      {{{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1.f, 0.f, 0.f}, {0.5f, 0.f, 0.f}, {0.f, 1.f, 1.f}, {0, 2, 3}, ""},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0.f, 0.f, 1.e-6f}, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {1, 2, 3}, ""},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0.f, 0.f, 1.e-4f}, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {0, 0, 0}, "Inconsistent system (3 x 3)"},
      // Rows 1 and 2 merged (ratio 2), then rows 2 and 3 solved.
      {{{1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {1.f, 2.f, 3.f}, {1.f, 3.f, 0.f}, {0.f, 0.f, 1.f}, {0, 0, 3}, ""},
      // Unimodular.
      {{{1, 1, 0}, {0, 1, 1}, {1, 1, 1}}, {2.f, 3.f, 4.f}, {1.f, 1.f, 2.f}, {0.f, 0.f, 0.f}, {0, 0, 0}, ""},
      {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}, {1.f, 0.f, 0.5f}, {-1.f, -1.f, 0.5f}, {0.f, 0.f, 0.f}, {0, 0, 0}, ""},
      // One zero row: the two others as a 2x3 system.
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0.f, 0.25f, 0.5f}, {0.25f, 0.f, 0.5f}, {0.f, 1.f, 0.f}, {0, 2, 0}, ""},
      // Twofold axis along z of a symmetry operator: W = R - I, a line of fixed points.
      {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}, {-1.f, 0.f, 0.f}, {0.5f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0, 0, 3}, ""},
      // Rows 1 and 2 dependent without a whole ratio: rows 1 and 3 are solved, x3 stays fixed.
      {{{2, 4, 0}, {3, 6, 0}, {0, 0, 1}}, {2.f, 3.f, 5.f}, {0.f, 0.5f, 5.f}, {1.f, -0.5f, 0.f}, {1, 1, 0}, ""},
  };
  for (const auto& c : cases) {
    M3<int> w = rows_of<3>(c.rows);
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_R3(w, c.t, x, ts, ix);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(x(i), c.x(i), 1e-6f) << show(w) << " x" << i;
      EXPECT_NEAR(ts(i), c.ts(i), 1e-6f) << show(w) << " ts" << i;
    }
    EXPECT_EQ(ix, c.ix) << show(w);
    EXPECT_EQ(msg(), c.error) << show(w);
    if (*c.error == '\0') expect_solution_set(w, c.t, x, ts, ix, show(w));
  }
}

TEST(SmallSystems, ToleranceIsTheModuleOne) {
  V3<float> x, ts;
  V3<int> ix;
  Set_Geometry_Tolerance(1.e-3f);
  Solve_System_R3(M3<int>{}, V3<float>{0.f, 5.e-4f, 0.f}, x, ts, ix);
  EXPECT_FALSE(Err_Geom);
  EXPECT_EQ(ix, (V3<int>{1, 2, 3}));
  Set_Geometry_Tolerance_Default();
  Solve_System_R3(M3<int>{}, V3<float>{0.f, 5.e-4f, 0.f}, x, ts, ix);
  EXPECT_TRUE(Err_Geom);
}

// Every rotation part of a crystallographic operator, minus the identity, gives a system whose
// fixed points must be found; sweep all integer matrices with small entries the same way.
TEST(SmallSystems, ThreeByThreeSweepOfConsistentSystems) {
  const V3<float> x0{0.25f, -0.5f, 0.75f};
  std::uint32_t state = 12345u;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % 5u) - 2;
  };
  int solved = 0;
  for (int n = 0; n < 20000; ++n) {
    M3<int> w{};
    for (int& e : w) e = next();
    // Sparse matrices are the common case of symmetry operators.
    for (int& e : w)
      if (next() < 0) e = 0;
    V3<float> t;
    for (int i = 1; i <= 3; ++i)
      t(i) = static_cast<float>(w(i, 1)) * x0(1) + static_cast<float>(w(i, 2)) * x0(2) + static_cast<float>(w(i, 3)) * x0(3);
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_R3(w, t, x, ts, ix);
    if (Err_Geom) {  // the one shape the solvers leave unsolved: three non-zero coefficients
      EXPECT_EQ(msg(), "Inconsistent case ax+by+cz=t (1x3)") << show(w);
      continue;
    }
    ++solved;
    expect_solution_set(w, t, x, ts, ix, show(w));
    if (HasFailure()) return;
  }
  EXPECT_GT(solved, 10000);
}

TEST(SmallSystems, TwoByThreeExhaustiveSmallEntries) {
  const V3<float> x0{0.5f, -1.25f, 2.f};
  for (int code = 0; code < 15625; ++code) {
    FMat<int, 2, 3> w{};
    int c = code;
    for (int& e : w) {
      e = c % 5 - 2;
      c /= 5;
    }
    FVec<float, 2> t;
    for (int i = 1; i <= 2; ++i)
      t(i) = static_cast<float>(w(i, 1)) * x0(1) + static_cast<float>(w(i, 2)) * x0(2) + static_cast<float>(w(i, 3)) * x0(3);
    V3<float> x, ts;
    V3<int> ix;
    Solve_System_2x3(w, t, x, ts, ix);
    if (Err_Geom) {
      EXPECT_EQ(msg(), "Inconsistent case ax+by+cz=t (1x3)") << show(w);
      continue;
    }
    expect_solution_set(w, t, x, ts, ix, show(w));
    if (HasFailure()) return;
  }
}

}  // namespace
