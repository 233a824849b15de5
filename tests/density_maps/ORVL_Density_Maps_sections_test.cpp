#include <gtest/gtest.h>

#include "density_maps/ORVL_Density_Maps.hpp"

namespace DM = ORVL_Density_Maps;
using vx::rt::Arr3;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::V3;

namespace {

// Every value distinct: 100 i + 10 j + k.
Arr3<float> grid4() {
  Arr3<float> rho(4, 4, 4);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) rho(i, j, k) = static_cast<float>(100 * i + 10 * j + k);
  return rho;
}

const V3<int> N4{4, 4, 4};

}  // namespace

TEST(DensityMapSections, BoxOverTheCellAndAcrossItsFace) {
  const Arr3<float> rho = grid4();
  Arr3<float> box(5, 5, 5);
  DM::init_err_density_maps();
  DM::Resample_Density_Box(rho, N4, FVec<float, 6>{0, 1, 0, 1, 0, 1}, box);
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(box(i, j, k), rho(i <= 4 ? i : 1, j <= 4 ? j : 1, k <= 4 ? k : 1)) << i << " " << j << " " << k;

  // x from -0.5: the points at 0.5 and 0.75 first, then 0; half steps along y interpolate.
  DM::Resample_Density_Box(rho, N4, FVec<float, 6>{-0.5f, 0.5f, 0.125f, 1.125f, 0, 1}, box);
  EXPECT_FLOAT_EQ(box(1, 1, 1), 0.5f * (rho(3, 1, 1) + rho(3, 2, 1)));
  EXPECT_FLOAT_EQ(box(2, 1, 1), 0.5f * (rho(4, 1, 1) + rho(4, 2, 1)));
  EXPECT_FLOAT_EQ(box(3, 1, 1), 0.5f * (rho(1, 1, 1) + rho(1, 2, 1)));
  // y = 0.875 lies between the last point and the first again.
  EXPECT_FLOAT_EQ(box(3, 4, 2), 0.5f * (rho(1, 4, 2) + rho(1, 1, 2)));
  EXPECT_FALSE(DM::Err_Density_Maps);

  Arr3<float> small(4, 5, 5, -1.0f);
  DM::Resample_Density_Box(rho, N4, FVec<float, 6>{0, 1, 0, 1, 0, 1}, small);
  EXPECT_TRUE(DM::Err_Density_Maps);
  EXPECT_EQ(small(1, 1, 1), -1.0f);
}

TEST(DensityMapSections, SectionsOfTheThreeOrientations) {
  const Arr3<float> rho = grid4();
  Mat<float> s(5, 5);
  DM::init_err_density_maps();
  // Perpendicular to z at level 1: the plane z = 0, its first row and column again at u = 1 and v = 1.
  DM::Density_Map_Section(rho, N4, 1, 1, FVec<float, 4>{0, 0, 1, 1}, 5, 5, s);
  for (int b = 1; b <= 5; ++b)
    for (int a = 1; a <= 5; ++a) ASSERT_EQ(s(a, b), rho(a <= 4 ? a : 1, b <= 4 ? b : 1, 1)) << a << " " << b;
  Mat<float> again(5, 5);
  DM::Density_Map_Section(rho, N4, 1, 5, FVec<float, 4>{0, 0, 1, 1}, 5, 5, again);  // level nz + 1: plane 1
  EXPECT_EQ(again(2, 3), s(2, 3));
  // Perpendicular to x (u along y, v along z) and to y (u along z, v along x), halfway between nodes in u.
  DM::Density_Map_Section(rho, N4, 2, 3, FVec<float, 4>{0.125f, 0, 1.125f, 1}, 5, 5, s);
  EXPECT_FLOAT_EQ(s(1, 2), 0.5f * (rho(3, 1, 2) + rho(3, 2, 2)));
  DM::Density_Map_Section(rho, N4, 3, 2, FVec<float, 4>{0, 0, 1, 1}, 5, 5, s);
  EXPECT_EQ(s(3, 4), rho(4, 2, 3));
  EXPECT_FALSE(DM::Err_Density_Maps);

  struct Bad {
    int code, level, nu;
  } bad[] = {{1, 0, 5}, {1, 6, 5}, {4, 1, 5}, {1, 1, 1}, {1, 1, 6}};
  for (const Bad& c : bad) {
    DM::init_err_density_maps();
    Mat<float> r(5, 5, 9.0f);
    DM::Density_Map_Section(rho, N4, c.code, c.level, FVec<float, 4>{0, 0, 1, 1}, c.nu, 5, r);
    EXPECT_TRUE(DM::Err_Density_Maps) << c.code << " " << c.level << " " << c.nu;
    EXPECT_EQ(r(1, 1), 0.0f);
  }
}
