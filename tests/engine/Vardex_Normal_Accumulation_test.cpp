// Rows held back in blocks and added tile by tile: every element of the upper triangle and of the vector lies within
// single precision of the sums in double precision (the tiles' fused multiply-adds and interleaved sums round
// otherwise than the walk along the rows), and nothing below the diagonal, past the rows' size or past the arrays is
// touched, whatever the size (1, odd, a whole number of
// vectors, the single-crystal benchmark's 161) and the number of rows (below, at and past a block).
#include "profile/Vardex_Normal_Accumulation.hpp"

#include "normal_equation_rows.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace NA = Vardex_Normal_Accumulation;

constexpr float Untouched = 7.25f;  // what the places the update must not touch hold

using normal_rows::Row;
using normal_rows::random_rows;

// Equations of order n in arrays with room past them (ld rows, a longer vector), every place outside the upper
// triangle and the first n entries marked.
struct Arrays {
  int n, ld, vx_size;
  std::vector<float> a, vx;
  Arrays(int n_, int extra)
      : n(n_), ld(n_ + extra), vx_size(n_ + extra), a(static_cast<size_t>(ld) * static_cast<size_t>(ld), Untouched),
        vx(static_cast<size_t>(vx_size), Untouched) {
    for (int l = 0; l < n; ++l) {
      vx[static_cast<size_t>(l)] = 0.0f;
      for (int j = 0; j <= l; ++j) at(j, l) = 0.0f;
    }
  }
  float& at(int j, int l) { return a[static_cast<size_t>(l) * static_cast<size_t>(ld) + static_cast<size_t>(j)]; }
  NA::Equations equations() { return {a.data(), static_cast<size_t>(ld), vx.data(), vx_size}; }
};

// The first place outside the upper triangle and the first n entries of the vector that the update touched, or "".
std::string touched_outside(Arrays& e) {
  for (int l = 0; l < e.vx_size; ++l)
    if (l >= e.n && e.vx[static_cast<size_t>(l)] != Untouched) return "vx(" + std::to_string(l + 1) + ")";
  for (int l = 0; l < e.ld; ++l)
    for (int j = 0; j < e.ld; ++j)
      if ((j > l || l >= e.n) && e.at(j, l) != Untouched)
        return "a(" + std::to_string(j + 1) + "," + std::to_string(l + 1) + ")";
  return "";
}

// Adds the rows through a block (added whenever it is full, and at the end).
void add_blocked(Arrays& e, const std::vector<Row>& rows) {
  NA::Row_Block block;
  block.start(e.n);
  for (const Row& row : rows) {
    ASSERT_TRUE(block.hold(row.d.data(), row.w, row.r));
    if (block.full()) block.add_to(e.equations());
  }
  block.add_to(e.equations());
  EXPECT_EQ(block.count(), 0);
}

// The sums in double precision and the bound of single-precision rounding on them: each term w d_j d_l (or
// w d_j r) takes at most five roundings (sqrt(w), twice in the scaled rows' product, each scaled entry and the
// fused multiply-add; two in the walk's (w d_j) d_l) and each of the rows' additions one, so that an element may
// lie at most (rows + 5) units of 2^-24 of the sum of its terms' magnitudes from the exact sum.
struct Reference {
  std::vector<double> a, vx, a_mag, vx_mag;
  int n;
  explicit Reference(int n_)
      : a(static_cast<size_t>(n_) * static_cast<size_t>(n_)), vx(static_cast<size_t>(n_)), a_mag(a.size()),
        vx_mag(vx.size()), n(n_) {}
  void add(const Row& row) {
    for (int j = 0; j < n; ++j) {
      const double wd = static_cast<double>(row.w) * static_cast<double>(row.d[static_cast<size_t>(j)]);
      vx[static_cast<size_t>(j)] += wd * static_cast<double>(row.r);
      vx_mag[static_cast<size_t>(j)] += std::fabs(wd * static_cast<double>(row.r));
      for (int l = j; l < n; ++l) {
        const size_t k = static_cast<size_t>(l) * static_cast<size_t>(n) + static_cast<size_t>(j);
        a[k] += wd * static_cast<double>(row.d[static_cast<size_t>(l)]);
        a_mag[k] += std::fabs(wd * static_cast<double>(row.d[static_cast<size_t>(l)]));
      }
    }
  }
};

std::string beyond_single_precision(Arrays& e, const Reference& ref, int rows) {
  const double unit = std::ldexp(1.0, -24) * (rows + 5) * 1.01;
  for (int l = 0; l < e.n; ++l) {
    if (std::fabs(static_cast<double>(e.vx[static_cast<size_t>(l)]) - ref.vx[static_cast<size_t>(l)]) > unit * ref.vx_mag[static_cast<size_t>(l)])
      return "vx(" + std::to_string(l + 1) + ")";
    for (int j = 0; j <= l; ++j) {
      const size_t k = static_cast<size_t>(l) * static_cast<size_t>(e.n) + static_cast<size_t>(j);
      if (std::fabs(static_cast<double>(e.at(j, l)) - ref.a[k]) > unit * ref.a_mag[k])
        return "a(" + std::to_string(j + 1) + "," + std::to_string(l + 1) + ")";
    }
  }
  return "";
}

TEST(Normal_Accumulation, WithinSinglePrecisionOfTheDoublePrecisionSums) {
  for (const int n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 40, 47, 48, 49, 73, 161})
    for (const int rows : {1, 7, 9, 300, 511, 512, 513, 1100}) {
      if (n == 161 && rows != 300 && rows != 513) continue;
      const std::vector<Row> data = random_rows(n, rows, static_cast<unsigned>(n * 1000 + rows));
      Arrays blocked(n, 5);
      Reference ref(n);
      add_blocked(blocked, data);
      for (const Row& row : data) ref.add(row);
      EXPECT_EQ(touched_outside(blocked), "") << n << " entries, " << rows << " rows";
      EXPECT_EQ(beyond_single_precision(blocked, ref, rows), "") << n << " entries, " << rows << " rows";
    }
}

// Arrays that end with the equations (no room past them): the last blocks of the diagonal tiles and of the vector
// reach past the arrays and must neither read nor write there (the sanitizers see it).
TEST(Normal_Accumulation, ArraysEndingInsideARowBlock) {
  for (const int n : {1, 5, 11, 13, 21, 33}) {
    const std::vector<Row> data = random_rows(n, 150, static_cast<unsigned>(n));
    Arrays blocked(n, 0);
    Reference ref(n);
    add_blocked(blocked, data);
    for (const Row& row : data) ref.add(row);
    EXPECT_EQ(beyond_single_precision(blocked, ref, 150), "") << n << " entries";
  }
}

// A row with a non-finite weighted entry, weight or residual is refused and nothing of it is held; the block goes on
// with the rows after it. A size of whole vectors has no lanes left over: the weight and the residual are still
// found.
TEST(Normal_Accumulation, NonFiniteRowsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float value, w, r;
  };
  const Case cases[] = {
      {"infinite entry", inf, 1.0f, 0.5f}, {"NaN entry", nan, 1.0f, 0.5f},
      {"weighted entry overflows", 3.0e38f, 10.0f, 0.5f}, {"infinite residual", 1.0f, 1.0f, inf},
      {"infinite weight", 0.0f, inf, 0.5f}, {"NaN residual", 1.0f, 1.0f, nan},
  };
  for (const int n : {1, 16, 19})
    for (const Case& c : cases) {
      std::vector<Row> data = random_rows(n, 3, 11);
      Row odd{std::vector<float>(static_cast<size_t>(n), 0.0f), c.w, c.r};
      odd.d[static_cast<size_t>(n - 1)] = c.value;
      NA::Row_Block block;
      block.start(n);
      EXPECT_TRUE(block.hold(data[0].d.data(), data[0].w, data[0].r));
      EXPECT_FALSE(block.hold(odd.d.data(), odd.w, odd.r)) << c.what << ", " << n << " entries";
      EXPECT_EQ(block.count(), 1);
      EXPECT_TRUE(block.hold(data[1].d.data(), data[1].w, data[1].r));
      Arrays blocked(n, 2);
      Reference ref(n);
      block.add_to(blocked.equations());
      ref.add(data[0]);
      ref.add(data[1]);
      EXPECT_EQ(touched_outside(blocked), "") << c.what << ", " << n << " entries";
      EXPECT_EQ(beyond_single_precision(blocked, ref, 2), "") << c.what << ", " << n << " entries";
    }
}

}  // namespace
