// Rows held back in blocks and added tile by tile: every element of the upper triangle and of the vector equals the
// walk along the rows bit for bit, lies within single precision of the sums in double precision, and nothing below
// the diagonal, past the rows' size or past the arrays is touched, whatever the size (1, odd, a whole number of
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

// The walk along the rows in single precision, one row after another, as the single-crystal observations are added.
void walk(Arrays& e, const Row& row) {
  for (int j = 0; j < e.n; ++j) {
    const float wd = row.w * row.d[static_cast<size_t>(j)];
    e.vx[static_cast<size_t>(j)] += row.r * wd;
    for (int l = j; l < e.n; ++l) e.at(j, l) += wd * row.d[static_cast<size_t>(l)];
  }
}

bool same(float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); }

// Every place of the blocked equations against the walk's, bit for bit; the first difference, or "".
std::string first_difference(Arrays& blocked, Arrays& walked) {
  for (int l = 0; l < blocked.vx_size; ++l)
    if (!same(blocked.vx[static_cast<size_t>(l)], walked.vx[static_cast<size_t>(l)]))
      return "vx(" + std::to_string(l + 1) + ") " + std::to_string(blocked.vx[static_cast<size_t>(l)]) + " against " +
             std::to_string(walked.vx[static_cast<size_t>(l)]);
  for (int l = 0; l < blocked.ld; ++l)
    for (int j = 0; j < blocked.ld; ++j)
      if (!same(blocked.at(j, l), walked.at(j, l)))
        return "a(" + std::to_string(j + 1) + "," + std::to_string(l + 1) + ") " + std::to_string(blocked.at(j, l)) +
               " against " + std::to_string(walked.at(j, l));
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
// w d_j r) takes two roundings and each of the rows' additions one, so that an element may lie at most
// (rows + 2) units of 2^-24 of the sum of its terms' magnitudes from the exact sum.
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
  const double unit = std::ldexp(1.0, -24) * (rows + 2) * 1.01;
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

TEST(Normal_Accumulation, EqualsTheWalkAndTheDoublePrecisionSums) {
  for (const int n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 40, 47, 48, 49, 73, 161})
    for (const int rows : {1, 63, 64, 65, 300}) {
      if (n == 161 && rows != 65 && rows != 300) continue;
      const std::vector<Row> data = random_rows(n, rows, static_cast<unsigned>(n * 1000 + rows));
      Arrays blocked(n, 5), walked(n, 5);
      Reference ref(n);
      add_blocked(blocked, data);
      for (const Row& row : data) {
        walk(walked, row);
        ref.add(row);
      }
      EXPECT_EQ(first_difference(blocked, walked), "") << n << " entries, " << rows << " rows";
      EXPECT_EQ(beyond_single_precision(blocked, ref, rows), "") << n << " entries, " << rows << " rows";
    }
}

// Arrays that end with the equations (no room past them): the last blocks of the diagonal tiles and of the vector
// reach past the arrays and must neither read nor write there (the sanitizers see it).
TEST(Normal_Accumulation, ArraysEndingInsideARowBlock) {
  for (const int n : {1, 5, 11, 13, 21, 33}) {
    const std::vector<Row> data = random_rows(n, 150, static_cast<unsigned>(n));
    Arrays blocked(n, 0), walked(n, 0);
    add_blocked(blocked, data);
    for (const Row& row : data) walk(walked, row);
    EXPECT_EQ(first_difference(blocked, walked), "") << n << " entries";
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
      Arrays blocked(n, 2), walked(n, 2);
      block.add_to(blocked.equations());
      walk(walked, data[0]);
      walk(walked, data[1]);
      EXPECT_EQ(first_difference(blocked, walked), "") << c.what << ", " << n << " entries";
    }
}

}  // namespace
