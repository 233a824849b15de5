// One pattern slice more or less in the per-pattern run-sized arrays: the slices kept in order, Y and VAR with
// at least two, WGHT with its patterns, the byte count and the refusals.
#include "dimensions/Vardex_Dimensions_patterns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"

namespace {

namespace D = Vardex_Dimensions;
using engine_test::Screen_Capture;

void set_count(int n) { Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = n; }

// Marks every slice j of the pattern arrays with j.
void mark_slices() {
  auto& a = Vardex_Test_Access::arrays<D::Array_Store>();
  for (int j = 1; j <= a.IHKL.extent(2); ++j)
    for (int i = 1; i <= a.IHKL.extent(1); ++i) {
      a.IHKL(i, j) = j;
      a.FOBS(i, j) = static_cast<float>(j);
      a.extraSXinfo(i, j) = "slice " + std::to_string(j);
      for (int c = 1; c <= 6; ++c) a.REFS(i, c, j) = static_cast<float>(10 * j + c);
    }
  for (int j = 1; j <= a.YC.extent(2); ++j)
    for (int i = 1; i <= a.YC.extent(1); ++i) {
      a.YC(i, j) = static_cast<float>(j);
      a.KR(i, j) = j;
    }
  for (int j = 1; j <= a.Y.extent(2); ++j)
    for (int i = 1; i <= a.Y.extent(1); ++i) a.Y(i, j) = a.VAR(i, j) = static_cast<float>(j);
  for (int j = 1; j <= a.WGHT.size(); ++j) a.WGHT(j).a = static_cast<float>(j);
}

// The mark each slice of the arrays carries now (0 for an unmarked one), checked alike over every marked array.
std::vector<int> marks_of_reflection_and_point_arrays() {
  std::vector<int> out;
  for (int j = 1; j <= D::IHKL.extent(2); ++j) {
    const int m = D::IHKL(3, j);
    EXPECT_EQ(D::FOBS(3, j), static_cast<float>(m)) << j;
    EXPECT_EQ(D::extraSXinfo(3, j).trimmed(), m == 0 ? "" : "slice " + std::to_string(m)) << j;
    EXPECT_EQ(D::REFS(3, 6, j), m == 0 ? 0.0f : static_cast<float>(10 * m + 6)) << j;
    EXPECT_EQ(D::YC(7, j), static_cast<float>(m)) << j;
    EXPECT_EQ(D::KR(7, j), m) << j;
    EXPECT_EQ(D::WGHT(j).a, m == 0 ? D::Weighting_Record{}.a : static_cast<float>(m)) << j;
    out.push_back(m);
  }
  EXPECT_EQ(D::YC.extent(2), D::IHKL.extent(2));
  EXPECT_EQ(D::REFS.extent(3), D::IHKL.extent(2));
  EXPECT_EQ(D::WGHT.size(), D::IHKL.extent(2));
  return out;
}

std::vector<int> marks_of(const vx::rt::Mat<float>& y) {
  std::vector<int> out;
  for (int j = 1; j <= y.extent(2); ++j) out.push_back(static_cast<int>(y(5, j)));
  return out;
}

class Pattern_Count : public ::testing::Test {
 protected:
  void TearDown() override {
    engine_test::restore_standard_arrays();
    set_count(1);
  }
};

}  // namespace

// The byte count moves by fixed figures: 121 per reflection and 24 per point of a slice, and 4 more per point
// when VAR's slice count moves.
TEST_F(Pattern_Count, ByteCountOfTheStandardDimensions) {
  struct Case {
    int n;
    bool grow;
    std::int64_t change;
  };
  for (const Case& c : {Case{1, true, 4100000}, Case{2, true, 4380000}, Case{3, false, -4380000}, Case{2, false, -4100000}}) {
    SCOPED_TRACE(std::to_string(c.n) + (c.grow ? " grow" : " shrink"));
    D::Deallocate_Arrays();
    engine_test::restore_standard_arrays();
    set_count(c.n);
    D::Allocate_Arrays();
    const std::int64_t before = D::Allocated_Bytes;
    EXPECT_TRUE(c.grow ? D::Grow_Pattern_Arrays() : D::Shrink_Pattern_Arrays(1));
    EXPECT_EQ(D::Allocated_Bytes - before, c.change);
    EXPECT_EQ(D::IHKL.extent(2), c.grow ? c.n + 1 : c.n - 1);
    EXPECT_EQ(D::N_PATT, c.n);
  }
}

TEST_F(Pattern_Count, SlicesKeepTheirPatterns) {
  engine_test::allocate_small_arrays(20, 5);
  mark_slices();
  const std::int64_t start = D::Allocated_Bytes;
  // Pattern 2 of five goes; the later ones move down.
  ASSERT_TRUE(D::Shrink_Pattern_Arrays(2));
  EXPECT_EQ(marks_of_reflection_and_point_arrays(), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(marks_of(D::Y), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(marks_of(D::VAR), (std::vector<int>{1, 3, 4, 5}));
  // A slice appended after the last starts as a new array does.
  set_count(4);
  ASSERT_TRUE(D::Grow_Pattern_Arrays());
  EXPECT_EQ(marks_of_reflection_and_point_arrays(), (std::vector<int>{1, 3, 4, 5, 0}));
  EXPECT_EQ(marks_of(D::Y), (std::vector<int>{1, 3, 4, 5, 0}));
  // The shrink from five and the growth from four move the count by the same figure.
  EXPECT_EQ(D::Allocated_Bytes, start);
  // Every other run-sized array is left alone.
  EXPECT_EQ(D::Code_ph.extent(2), D::NPATT);
}

// From two patterns to one: Y and VAR keep two slices, the kept pattern in the first and the old second slice in
// the second.
TEST_F(Pattern_Count, TwoPatternsToOne) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    engine_test::allocate_small_arrays(20, 2);
    mark_slices();
    ASSERT_TRUE(D::Shrink_Pattern_Arrays(k));
    EXPECT_EQ(marks_of_reflection_and_point_arrays(), (std::vector<int>{k == 1 ? 2 : 1}));
    EXPECT_EQ(marks_of(D::Y), (std::vector<int>{k == 1 ? 2 : 1, 2}));
    EXPECT_EQ(marks_of(D::VAR), (std::vector<int>{k == 1 ? 2 : 1, 2}));
  }
}

TEST_F(Pattern_Count, RefusalsChangeNothing) {
  struct Case {
    int n;
    bool grow;
    int k;
    std::string line;
  };
  const std::string none = " => Error decreasing the number of Patterns. You have 0 Patterns to delete!";
  for (const Case& c : {Case{1, false, 1, none}, Case{80, true, 0, " => Error increasing the number of Patterns. You have the maximum possible!"},
                        Case{3, false, 0, " => Error decreasing the number of Patterns. There is no Pattern 0!"},
                        Case{3, false, 4, " => Error decreasing the number of Patterns. There is no Pattern 4!"}}) {
    SCOPED_TRACE(c.line);
    engine_test::allocate_small_arrays(20, c.n);
    mark_slices();
    const std::int64_t before = D::Allocated_Bytes;
    const std::vector<int> marks = marks_of_reflection_and_point_arrays();
    Screen_Capture screen;
    EXPECT_FALSE(c.grow ? D::Grow_Pattern_Arrays() : D::Shrink_Pattern_Arrays(c.k));
    EXPECT_EQ(screen.lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(marks_of_reflection_and_point_arrays(), marks);
    EXPECT_EQ(D::Allocated_Bytes, before);
  }
  // 79 patterns may still grow to 80.
  engine_test::allocate_small_arrays(20, 79);
  EXPECT_TRUE(D::Grow_Pattern_Arrays());
  EXPECT_EQ(D::IHKL.extent(2), 80);
}
