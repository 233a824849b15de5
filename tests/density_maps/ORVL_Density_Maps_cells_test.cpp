/*
 * Checks the building blocks for surfaces and contour lines in density maps: interpolation within
 * a cell, the numbering of cube cases, corners and edges, and the section contouring. The first
 * tests call small functions with values that can be worked out by hand. The contour tests build a
 * Section with plane(), pass it to Contour_Section and look at the point list. That routine
 * appends behind the count n it is given and moves n on, so n must be set before each call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace DM = ORVL_Density_Maps;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::V3;
using vx::rt::Vec;

TEST(DensityMapCells, Interpolations) {
  // The value at (0, 1) is the fourth argument, the one at (1, 0) the fifth.
  EXPECT_EQ(DM::Bilinear_Interpolation(1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f), 3.0f);
  EXPECT_EQ(DM::Bilinear_Interpolation(0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f), 2.0f);
  EXPECT_FLOAT_EQ(DM::Bilinear_Interpolation(0.5f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f), 2.5f);
  // Each value equals its index, so a result names the corner it came from: (0,0,1) is value 2 and
  // (1,0,0) value 5. The centre gives the mean, 36 / 8 = 4.5.
  const FVec<float, 8> c{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(DM::Trilinear_Interpolation(0.0f, 0.0f, 1.0f, c), 2.0f);
  EXPECT_EQ(DM::Trilinear_Interpolation(1.0f, 0.0f, 0.0f, c), 5.0f);
  EXPECT_FLOAT_EQ(DM::Trilinear_Interpolation(0.5f, 0.5f, 0.5f, c), 4.5f);
  EXPECT_FLOAT_EQ(DM::Linear_Interpolation(0.25f, 4.0f, 8.0f), 5.0f);
}

TEST(DensityMapCells, CaseIndexFoldingAndCornerFlags) {
  // Corner c counts 2^(c-1). With false, a sum of 128 or more is folded to 255 minus itself, so
  // 255 becomes 0 and 128 becomes 127; with true it is kept.
  const FVec<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1}, eighth{0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(DM::Cube_Case_Index(all, false), 0);
  EXPECT_EQ(DM::Cube_Case_Index(all, true), 255);
  EXPECT_EQ(DM::Cube_Case_Index(eighth, false), 127);
  EXPECT_EQ(DM::Cube_Case_Index(eighth, true), 128);
  const FVec<int, 8> f = DM::Case_Corner_Flags(90);
  // 90 = 2 + 8 + 16 + 64, which sets corners 2, 4, 5 and 7.
  const FVec<int, 8> expected{0, 1, 0, 1, 1, 0, 1, 0};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(f(c), expected(c)) << "corner " << c;
  for (int index = 0; index < 256; ++index) {
    const int folded = DM::Cube_Case_Index(DM::Case_Corner_Flags(index), index >= 128);
    EXPECT_EQ(folded, index) << index;
  }
}

TEST(DensityMapCells, EdgeMidpointsAndCrossings) {
  const float mid[13][3] = {{0, 0, 0},       {0.5f, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0.5f, 0},
                            {0.5f, 0, 1},    {1, 0.5f, 1}, {0.5f, 1, 1}, {0, 0.5f, 1}, {0, 0, 0.5f},
                            {1, 0, 0.5f},    {0, 1, 0.5f}, {1, 1, 0.5f}};
  // Edges run from 1 to 12. Numbers 0 and 13 lie outside and must give the origin; the table has
  // no row 13, hence the test on e.
  for (int e = 0; e <= 13; ++e) {
    const V3<float> p = DM::Edge_Midpoint(e);
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(p(a), e <= 12 ? mid[e][a - 1] : 0.0f) << "edge " << e << " axis " << a;
  }
  // The crossing lies at (level - start) / (end - start) along the edge. Nearly equal ends give
  // the middle, 0.5, and a level beyond the ends is not clamped: 8 on an edge from 0 to 4 gives 2.
  struct Case {
    int edge;
    float start, end, level;
    float x, y, z;
  } cases[] = {{1, 0.0f, 10.0f, 2.5f, 0.25f, 0, 0},     {1, 10.0f, 0.0f, 2.5f, 0.75f, 0, 0},
               {1, 3.0f, 3.000001f, 3.0f, 0.5f, 0, 0},  {12, 0.0f, 4.0f, 1.0f, 1, 1, 0.25f},
               {3, 0.0f, 4.0f, 8.0f, 2.0f, 1, 0},       {13, 0.0f, 4.0f, 1.0f, 0, 0, 0}};
  // Each pair runs towards the growing coordinate. Corner 2 is at (1,0,0) here, whereas
  // Trilinear_Interpolation has its second value at (0,0,1), so the two numberings must not be
  // mixed.
  const int corners[13][2] = {{1, 2}, {1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7},
                              {8, 7}, {5, 8}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};
  for (const Case& c : cases) {
    FVec<float, 8> v{};
    if (c.edge <= 12) {
      v(corners[c.edge][0]) = c.start;
      v(corners[c.edge][1]) = c.end;
    }
    const V3<float> p = DM::Edge_Crossing_Point(c.edge, c.level, v);
    EXPECT_FLOAT_EQ(p(1), c.x) << "edge " << c.edge;
    EXPECT_FLOAT_EQ(p(2), c.y) << "edge " << c.edge;
    EXPECT_FLOAT_EQ(p(3), c.z) << "edge " << c.edge;
  }
}

namespace {

struct Section {
  Mat<float> d;
  Vec<float> x, y;
};

Section plane(int n) {  // d = x + y on the points 0..n-1
  Section s;
  s.d.allocate(n, n);
  s.x.allocate(n);
  s.y.allocate(n);
  for (int i = 1; i <= n; ++i) {
    s.x(i) = static_cast<float>(i - 1);
    s.y(i) = static_cast<float>(i - 1);
  }
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) s.d(i, j) = s.x(i) + s.y(j);
  return s;
}

}  // namespace

TEST(DensityMapContours, LineOfAPlane) {
  Section s = plane(5);
  Vec<float> levels{3.5f};
  Mat<float> points(3, 100);
  int n = 0;
  DM::Contour_Section(s.d, 1, 5, 1, 5, s.x, s.y, levels, 1, n, points);
  // The line x + y = 3.5 crosses cells whose lower corner sums to 2 or 3, three and four of them.
  // Seven cells with two segments of two points make 28.
  ASSERT_EQ(n, 28);  // two segments in each of the seven cells the line crosses
  for (int p = 1; p <= n; ++p) {
    EXPECT_NEAR(points(1, p) + points(2, p), 3.5f, 1e-5f) << "point " << p;
    EXPECT_EQ(points(3, p), 1.0f);
  }
  const int before = n;
  // The y range from 3 to 3 holds no cell, so nothing is added.
  DM::Contour_Section(s.d, 1, 5, 3, 3, s.x, s.y, levels, 1, n, points);
  EXPECT_EQ(n, before);
}

TEST(DensityMapContours, CentreOnTheLevelAndFlatCell) {
  Section s = plane(2);
  s.d(1, 1) = s.d(1, 2) = 0.0f;
  s.d(2, 1) = s.d(2, 2) = 1.0f;
  Vec<float> levels{0.5f};
  Mat<float> points(3, 20);
  int n = 0;
  DM::Contour_Section(s.d, 1, 2, 1, 2, s.x, s.y, levels, 1, n, points);
  ASSERT_EQ(n, 4);
  // The mean of the corners is 0.5, so the centre itself lies on the level. Both segments start
  // there and end on the lower and upper borders.
  const float expected[4][2] = {{0.5f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, 1.0f}};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_FLOAT_EQ(points(1, p), expected[p - 1][0]) << p;
    EXPECT_FLOAT_EQ(points(2, p), expected[p - 1][1]) << p;
  }
  // A cell lying on the level: its border as four segments.
  for (int p = 0; p < 4; ++p) s.d.data()[p] = 0.5f;
  n = 0;
  DM::Contour_Section(s.d, 1, 2, 1, 2, s.x, s.y, levels, 1, n, points);
  EXPECT_EQ(n, 8);
}

TEST(DensityMapContours, FullListDropsSegments) {
  Section s = plane(2);
  s.d(1, 1) = s.d(1, 2) = 0.0f;
  s.d(2, 1) = s.d(2, 2) = 1.0f;
  Vec<float> levels{0.5f};
  Mat<float> points(3, DM::Max_Contour_Points);
  // This cell yields two segments of two points each. From 499998 one still fits; from 499999 none
  // does, and half a segment is never stored.
  struct Case {
    int in, out;
  } cases[] = {{499998, 500000}, {499999, 499999}};
  for (const Case& c : cases) {
    int n = c.in;
    DM::Contour_Section(s.d, 1, 2, 1, 2, s.x, s.y, levels, 1, n, points);
    EXPECT_EQ(n, c.out) << c.in;
  }
  // A smaller list than the routine's maximum is never written past.
  Mat<float> small(3, 3);
  int n = 0;
  DM::Contour_Section(s.d, 1, 2, 1, 2, s.x, s.y, levels, 1, n, small);
  // The first segment takes columns 1 and 2; the second would need column 4 and is dropped whole.
  EXPECT_EQ(n, 2);
}
