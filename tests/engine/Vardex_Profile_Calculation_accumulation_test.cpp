// The point routine's share of the normal equations: rows held back in blocks and added tile by tile must give
// every element of the upper triangle and of the vector within single precision of the sums in double precision,
// whatever the number of parameters, the number of points and zeros; an element that the walk along the rows makes
// infinite or NaN (a row with a non-finite entry, weight or residual goes by the walk in its place) is so too; and
// nothing below the diagonal or past the refined parameters is touched.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "normal_equation_rows.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;

namespace {

constexpr int Max_Param = 80;
constexpr float Below_Diagonal = 7.25f;  // what the elements the update must not touch hold
int size = Max_Param;                    // rows and columns of RJAC, entries of VX

using normal_rows::Row;

// The matrix and vector as the walk along the rows forms them, one point after another, in single precision (for
// the places that must not change and the elements that become infinite or NaN), and in double precision with the
// sum of the terms' magnitudes, for the bound of single-precision rounding: each term w d_j d_l (or w d_j r) takes
// at most five roundings (sqrt(w) twice, each scaled entry and the fused multiply-add of the scaled rows) and each of
// the rows' additions one, so that an element may lie at most (rows + 5) units of 2^-24 of that sum from the exact
// one.
struct Reference {
  std::vector<float> a, vx;
  std::vector<double> a_exact, vx_exact, a_mag, vx_mag;
  std::vector<bool> marked;
  int n, rows = 0;
  explicit Reference(int n_)
      : a(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f), vx(static_cast<size_t>(size), 0.0f),
        a_exact(a.size()), vx_exact(vx.size()), a_mag(a.size()), vx_mag(vx.size()), marked(a.size()), n(n_) {
    for (int l = 0; l < size; ++l)
      for (int j = 0; j < size; ++j)
        if (j > l || l >= n) {
          at(j, l) = Below_Diagonal;
          marked[index(j, l)] = true;
        }
  }
  static size_t index(int j, int l) { return static_cast<size_t>(l) * static_cast<size_t>(size) + static_cast<size_t>(j); }
  float& at(int j, int l) { return a[index(j, l)]; }
  void add(const Row& row) {
    ++rows;
    for (int j = 0; j < n; ++j) {
      const float dj = row.d[static_cast<size_t>(j)];
      if (dj == 0.0f) continue;
      const float wd = row.w * dj;
      vx[static_cast<size_t>(j)] += row.r * wd;
      const double wdd = static_cast<double>(row.w) * static_cast<double>(dj);
      vx_exact[static_cast<size_t>(j)] += wdd * static_cast<double>(row.r);
      vx_mag[static_cast<size_t>(j)] += std::fabs(wdd * static_cast<double>(row.r));
      for (int l = j; l < n; ++l) {
        at(j, l) += wd * row.d[static_cast<size_t>(l)];
        const double term = wdd * static_cast<double>(row.d[static_cast<size_t>(l)]);
        a_exact[index(j, l)] += term;
        a_mag[index(j, l)] += std::fabs(term);
      }
    }
  }
  static bool same(float x, float y) {
    if (std::isnan(x) && std::isnan(y)) return true;
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  }
  // Whether x may stand for the element: equal to the walk's where that is marked, infinite or NaN, else within the
  // bound of the double-precision sum.
  bool holds(float x, float walk, double exact, double mag, bool mark) const {
    if (mark || !std::isfinite(walk)) return same(x, walk);
    return std::fabs(static_cast<double>(x) - exact) <= std::ldexp(1.0, -24) * (rows + 5) * 1.01 * mag;
  }
};

class NormalAccumulation : public ::testing::Test {
 protected:
  void SetUp() override { use_size(Max_Param); }
  static void use_size(int n) {
    size = n;
    engine_test::allocate_small_arrays(n);
  }
  void TearDown() override {
    PC::Flush_Normal_Equations();
    engine_test::restore_standard_arrays();
  }

  // Clears the equations as a cycle does (the untouched places marked).
  static void clear(int n) {
    PC::Flush_Normal_Equations();
    for (int l = 1; l <= size; ++l) {
      D::VX(l) = 0.0f;
      for (int j = 1; j <= size; ++j) D::RJAC(j, l) = (j > l || l > n) ? Below_Diagonal : 0.0f;
    }
  }

  // Every place of RJAC and VX against the reference; the first difference, or "" when none.
  static std::string first_difference(Reference& ref) {
    for (int l = 0; l < size; ++l) {
      const size_t v = static_cast<size_t>(l);
      if (!ref.holds(D::VX(l + 1), ref.vx[v], ref.vx_exact[v], ref.vx_mag[v], false))
        return "VX(" + std::to_string(l + 1) + ") " + std::to_string(D::VX(l + 1)) + " against " +
               std::to_string(ref.vx_exact[v]);
      for (int j = 0; j < size; ++j) {
        const size_t k = Reference::index(j, l);
        if (!ref.holds(D::RJAC(j + 1, l + 1), ref.a[k], ref.a_exact[k], ref.a_mag[k], ref.marked[k]))
          return "RJAC(" + std::to_string(j + 1) + "," + std::to_string(l + 1) + ") " +
                 std::to_string(D::RJAC(j + 1, l + 1)) + " against " + std::to_string(ref.a_exact[k]);
      }
    }
    return "";
  }

  static std::vector<Row> random_rows(int n, int count, unsigned seed) { return normal_rows::random_rows(n, count, seed); }

  static std::string run(int n, const std::vector<Row>& rows, Reference& ref) {
    for (const Row& row : rows) {
      PC::Accumulate_Normal_Equations(row.d.data(), n, row.w, row.r);
      ref.add(row);
    }
    PC::Flush_Normal_Equations();
    return first_difference(ref);
  }
};

// Every number of parameters from 1 to 41 (all the tile shapes and the last partial block of columns), and
// numbers of points below, at and around eight rows and the block of rows held back.
TEST_F(NormalAccumulation, WithinSinglePrecisionOfTheDoublePrecisionSums) {
  for (int n = 1; n <= 41; ++n)
    for (const int points : {1, 7, 9, 200, 1023, 1024, 1025}) {
      clear(n);
      Reference ref(n);
      const std::string diff = run(n, random_rows(n, points, static_cast<unsigned>(n * 1000 + points)), ref);
      EXPECT_EQ(diff, "") << n << " parameters, " << points << " points";
    }
  for (const int n : {64, 73, 80}) {
    clear(n);
    Reference ref(n);
    EXPECT_EQ(run(n, random_rows(n, 500, static_cast<unsigned>(n)), ref), "") << n << " parameters";
  }
}

// Equations held in arrays whose columns end inside a block of eight rows: the last blocks of the diagonal tiles
// and of the vector reach past the arrays, and must neither read nor write there (the sanitizers see it).
TEST_F(NormalAccumulation, ArraysEndingInsideARowBlock) {
  for (const int rows : {11, 13, 21}) {
    use_size(rows);
    for (const int n : {rows - 2, rows}) {
      clear(n);
      Reference ref(n);
      EXPECT_EQ(run(n, random_rows(n, 150, static_cast<unsigned>(rows * 100 + n)), ref), "")
          << n << " parameters in arrays of " << rows;
    }
  }
}

// Rows with an infinite or NaN entry, a weight that makes a product overflow, or an infinite residual go by the
// walk after the rows before them, so a zero entry never meets an infinite one; the rows after them go on in
// blocks. Sizes with and without a partial last vector: the weight and the residual are found through the row's
// lanes, and a row of whole vectors has none left over.
TEST_F(NormalAccumulation, NonFiniteRowsKeepTheWalkInTheirPlace) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int place;  // entry changed (0-based)
    float value, w, r;
  };
  const Case cases[] = {
      {"infinite entry", 3, inf, 1.0f, 0.5f},
      {"NaN entry", 10, nan, 1.0f, 0.5f},
      {"weighted entry overflows", 5, 3.0e38f, 10.0f, 0.5f},
      {"infinite residual", 2, 1.0f, 1.0f, inf},
      {"infinite weight", 0, 1.0f, inf, 0.5f},
      {"NaN weight", 0, 1.0f, nan, 0.5f},
      {"NaN residual", 0, 1.0f, 1.0f, nan},
  };
  for (const int n : {19, 16}) {
    for (const Case& c : cases) {
      clear(n);
      Reference ref(n);
      std::vector<Row> rows = random_rows(n, 150, 77);
      Row& odd = rows[70];
      odd.d[static_cast<size_t>(c.place)] = c.value;
      odd.d[static_cast<size_t>(c.place) + 1] = 0.0f;
      odd.w = c.w;
      odd.r = c.r;
      EXPECT_EQ(run(n, rows, ref), "") << c.what << ", " << n << " parameters";
    }
  }
}

// A change in the number of parameters adds the rows held back first; a flush with nothing held back does
// nothing; the vector is complete at once only after the flush, as is the matrix.
TEST_F(NormalAccumulation, ChangeOfSizeAndEmptyFlush) {
  clear(40);
  Reference ref(40);
  const std::vector<Row> wide = random_rows(40, 30, 5);
  for (const Row& row : wide) {
    PC::Accumulate_Normal_Equations(row.d.data(), 40, row.w, row.r);
    ref.add(row);
  }
  ref.n = 12;
  const std::vector<Row> narrow = random_rows(12, 30, 6);
  for (const Row& row : narrow) {
    PC::Accumulate_Normal_Equations(row.d.data(), 12, row.w, row.r);
    ref.add(row);
  }
  PC::Flush_Normal_Equations();
  PC::Flush_Normal_Equations();
  EXPECT_EQ(first_difference(ref), "");
}

// The first row of another size may be one that keeps the walk: the rows held back go first, then it, then the
// rows after it in a block of the new size.
TEST_F(NormalAccumulation, NonFiniteFirstRowOfAnotherSize) {
  clear(40);
  Reference ref(40);
  for (const Row& row : random_rows(40, 20, 8)) {
    PC::Accumulate_Normal_Equations(row.d.data(), 40, row.w, row.r);
    ref.add(row);
  }
  ref.n = 12;
  std::vector<Row> narrow = random_rows(12, 20, 9);
  narrow[0].d[4] = std::numeric_limits<float>::infinity();
  for (const Row& row : narrow) {
    PC::Accumulate_Normal_Equations(row.d.data(), 12, row.w, row.r);
    ref.add(row);
  }
  PC::Flush_Normal_Equations();
  EXPECT_EQ(first_difference(ref), "");
}

}  // namespace
