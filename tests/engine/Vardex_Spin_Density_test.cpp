// The spin-density map: its grid sizes (the default step, a grid request, the indices of the reflections), the map
// of one magnetic atom at the origin, which peaks there, the grid file of a phase, and a grid too large to be had.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Spin_Density.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace fs = std::filesystem;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SP = Vardex_Spin_Density;
namespace RD = Vardex_Run_Data::Test_Writes;

ORVL_Cell_Metrics::Cell_Type cubic(float a) {
  ORVL_Cell_Metrics::Cell_Type c;
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{a, a, a}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f}, c);
  return c;
}

// One atom at the origin: a real coefficient falling with sin theta/lambda as a form factor does.
std::complex<float> atom_at_origin(const vx::rt::V3<int>&, float s2) { return {std::exp(-2.0f * s2), 0.0f}; }

TEST(Spin_Density, GridSizes) {
  struct Case {
    float a;
    vx::rt::FVec<int, 3> nn;
    int m, expected;
  };
  const Case cases[] = {
      {10.0f, {0, 0, 0}, 6, 64},   // 0.2 A: 50, then the power of two
      {5.0f, {20, 20, 20}, 6, 32},  // 0.25 A: 20
      {5.0f, {4, 4, 4}, 6, 16},    // 1.25 A gives 4, but indices up to 6 need 13
      {1.0f, {0, 0, 0}, 1, 8},     // never below 8
  };
  for (const Case& c : cases) {
    const vx::rt::V3<int> n = SP::Grid_Size(cubic(c.a), c.nn, vx::rt::V3<int>{c.m, c.m, c.m});
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(n(i), c.expected) << "a " << c.a << " grid " << c.nn(1) << " m " << c.m;
  }
}

TEST(Spin_Density, OneAtomAtTheOriginPeaksThere) {
  CS::Space_Group g;
  CS::Set_SpaceGroup("P -1", g);
  ASSERT_FALSE(CS::Symmetry_Error);
  vx::rt::Arr3<float> rho;
  ASSERT_TRUE(SP::Spin_Density_Map(cubic(5.0f), g, vx::rt::FVec<int, 3>{0, 0, 0}, atom_at_origin, rho));
  ASSERT_EQ(rho.extent(1), 32);
  ASSERT_EQ(rho.extent(2), 32);
  ASSERT_EQ(rho.extent(3), 32);
  float peak = -1.0e30f;
  int at[3] = {0, 0, 0};
  for (int c = 1; c <= 32; ++c)
    for (int b = 1; b <= 32; ++b)
      for (int a = 1; a <= 32; ++a)
        if (rho(a, b, c) > peak) {
          peak = rho(a, b, c);
          at[0] = a, at[1] = b, at[2] = c;
        }
  EXPECT_EQ(at[0], 1);
  EXPECT_EQ(at[1], 1);
  EXPECT_EQ(at[2], 1);
  EXPECT_GT(peak, 0.0f);
  // Half a cell away the density is far below the peak.
  EXPECT_LT(std::fabs(rho(17, 17, 17)), 0.05f * peak);
}

TEST(Spin_Density, GridFileOfAPhase) {
  engine_test::Scratch_Folder folder("spin_density");
  Vardex_Run_Data::Set_Control_Defaults();
  Vardex_Front_End::Set_Job_Code("spin");
  RD::Phase_Cell(1) = cubic(5.0f);
  CS::Set_SpaceGroup("P -1", RD::Phase(1).SpG);
  RD::Phase(1).NN_GRID = vx::rt::FVec<int, 3>{20, 20, 20};
  ASSERT_TRUE(SP::Write_Spin_Density_Grid(1, atom_at_origin));
  ASSERT_TRUE(fs::exists("spin_dens.pgrid"));
  EXPECT_GT(fs::file_size("spin_dens.pgrid"), 32u * 32u * 32u);
  fs::remove("spin_dens.pgrid");
  // A grid request beyond any map: refused, with one line, and no file.
  RD::Phase(1).NN_GRID = vx::rt::FVec<int, 3>{1 << 20, 1 << 20, 1 << 20};
  engine_test::Screen_Capture screen("screen.txt");
  EXPECT_FALSE(SP::Write_Spin_Density_Grid(1, atom_at_origin));
  EXPECT_EQ(screen.lines(), std::vector<std::string>{" => Error Allocating memory for RHO array"});
  EXPECT_FALSE(fs::exists("spin_dens.pgrid"));
  Vardex_Run_Data::Set_Control_Defaults();
}

}  // namespace
