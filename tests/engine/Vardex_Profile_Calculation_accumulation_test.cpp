// The point routine's share of the normal equations: rows held back in blocks and added tile by tile must give
// every element of the upper triangle and of the vector bit for bit what the walk along the rows gives, point by
// point, whatever the number of parameters, the number of points, zeros and non-finite entries; nothing below
// the diagonal or past the refined parameters is touched.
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

// The matrix and vector as the walk along the rows forms them, one point after another.
struct Reference {
  std::vector<float> a, vx;
  int n;
  explicit Reference(int n_)
      : a(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f), vx(static_cast<size_t>(size), 0.0f), n(n_) {
    for (int l = 0; l < size; ++l)
      for (int j = 0; j < size; ++j)
        if (j > l || l >= n) at(j, l) = Below_Diagonal;
  }
  float& at(int j, int l) { return a[static_cast<size_t>(l) * static_cast<size_t>(size) + static_cast<size_t>(j)]; }
  void add(const Row& row) {
    for (int j = 0; j < n; ++j) {
      const float dj = row.d[static_cast<size_t>(j)];
      if (dj == 0.0f) continue;
      const float wd = row.w * dj;
      vx[static_cast<size_t>(j)] += row.r * wd;
      for (int l = j; l < n; ++l) at(j, l) += wd * row.d[static_cast<size_t>(l)];
    }
  }
};

// Equal bit for bit, any two NaNs counting as equal.
bool same(float x, float y) {
  if (std::isnan(x) && std::isnan(y)) return true;
  return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}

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
      if (!same(D::VX(l + 1), ref.vx[static_cast<size_t>(l)]))
        return "VX(" + std::to_string(l + 1) + ") " + std::to_string(D::VX(l + 1)) + " against " +
               std::to_string(ref.vx[static_cast<size_t>(l)]);
      for (int j = 0; j < size; ++j)
        if (!same(D::RJAC(j + 1, l + 1), ref.at(j, l)))
          return "RJAC(" + std::to_string(j + 1) + "," + std::to_string(l + 1) + ") " +
                 std::to_string(D::RJAC(j + 1, l + 1)) + " against " + std::to_string(ref.at(j, l));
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
// numbers of points below, at and around the block of rows held back.
TEST_F(NormalAccumulation, MatchesTheWalkAlongTheRowsBitForBit) {
  for (int n = 1; n <= 41; ++n)
    for (const int points : {1, 63, 64, 65, 200}) {
      clear(n);
      Reference ref(n);
      const std::string diff = run(n, random_rows(n, points, static_cast<unsigned>(n * 1000 + points)), ref);
      EXPECT_EQ(diff, "") << n << " parameters, " << points << " points";
    }
  for (const int n : {64, 73, 80}) {
    clear(n);
    Reference ref(n);
    EXPECT_EQ(run(n, random_rows(n, 130, static_cast<unsigned>(n)), ref), "") << n << " parameters";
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
