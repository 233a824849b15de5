// The moment list that the cycle's magnetic update leaves for the model files: one entry per atom of the phase,
// the magnetic atoms in their order, each moment in components along the unit cell axes (those the magnetic
// kernels sum) with its deviations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"
#include "update/Vardex_Magnetic_Parameters.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace A = Vardex_Run_Data::atom;
namespace PU = Vardex_Parameter_Update;
namespace MP = Vardex_Magnetic_Parameters;
using vx::rt::V3;

constexpr int Max_Param = 4;

// Phase 1: Jbt 1 (components) with a non-magnetic atom between two magnetic ones, Rx of the second refined;
// phase 2: Jbt -1 (spherical) in a monoclinic cell, the modulus refined.
class Moments : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"moment_list"};
  void SetUp() override {
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    RD::Run.Nph = 2;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 1;
    RD::Run.N_Refined = 2;
    RD::Run.R_at = 1.0f;
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.allocate(Max_Param, 0);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Out_Of_Limit_Count = 0;
    phase(1, 1, {4.0f, 4.0f, 3.0f}, {90.0f, 90.0f, 90.0f}, 3);
    phase(2, -1, {5.0f, 6.0f, 7.0f}, {90.0f, 110.0f, 90.0f}, 1);
    atom(1, "Fe1", 1, {1.0f, 2.0f, 3.0f});
    atom(2, "O", 0, {0.0f, 0.0f, 0.0f});
    atom(3, "Fe2", 1, {-0.5f, 0.0f, 4.0f});
    refine(3, A::Rx, 1, 0.25f, 0.04f);
    atom(4, "Co", 1, {2.0f, 30.0f, 60.0f});
    refine(4, A::Rm, 2, 0.5f, 0.01f);
  }
  void TearDown() override { engine_test::restore_standard_arrays(); }

  static void phase(int ph, int jbt, V3<float> len, V3<float> ang, int nat) {
    RD::Phase_Record& p = RD::Phase(ph);
    p.Jbt = jbt;
    p.Nat = nat;
    p.Hel = 0;
    p.Excluded = RD::L_False;
    ORVL_Cell_Metrics::Set_Cell_Metrics(len, ang, RD::Phase_Cell(p));
    RD::Phase_Pattern(ph, 1).Contributes = 1;
    for (int i = 1; i <= 3; ++i) {
      RD::Set_Cell(RD::Phase_Pattern(ph, 1).Cell, i, len(i));
      RD::Set_Cell(RD::Phase_Pattern(ph, 1).Cell, i + 3, ang(i));
    }
  }
  static void atom(int row, const char* label, int nt, V3<float> m) {
    RD::Control_Atom_Record& a = RD::Atoms(row);
    a.Atom = label;
    a.N_t = nt;
    a.Val(A::Occ) = 1.0f;
    for (int k = 0; k < 3; ++k) a.Val(A::Moment_First + k) = m(k + 1);
  }
  static void refine(int row, int slot, int p, float vx, float variance) {
    RD::Atoms(row).Num(slot) = p;
    RD::Atoms(row).Code(slot) = 1.0f;
    D::VX(p) = vx;
    D::RJAC(p, p) = variance;
  }
};

TEST_F(Moments, ComponentsAndSphericalMomentsAlongTheUnitAxes) {
  MP::Write_Magnetic_Parameters(1, false, false, {});
  // A spherical phase gives its components with the summary rows.
  vxtest::CaptureUnit(folder.path(), 8, [] { MP::Write_Magnetic_Parameters(2, false, true, {}); });

  const std::vector<MP::Moment_Entry>& one = MP::Moment_List(1);
  ASSERT_EQ(one.size(), 3u);
  // The magnetic atoms in their order, the refined component after its shift with its deviation.
  const float expected[2][3] = {{1.0f, 2.0f, 3.0f}, {-0.25f, 0.0f, 4.0f}};
  for (int j = 0; j < 2; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(one[static_cast<size_t>(j)].M(i), expected[j][i - 1]) << j << i;
  EXPECT_FLOAT_EQ(one[1].S(1), 0.2f);
  EXPECT_EQ(one[0].S(1), 0.0f);
  EXPECT_EQ(one[1].S(3), 0.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(one[2].M(i), 0.0f);

  // The spherical moment (modulus refined to 2.5, phi 30, theta 60 in the orthonormal frame) in components along
  // the unit axes of a monoclinic cell: summed along the axes they give back the Cartesian moment.
  const std::vector<MP::Moment_Entry>& two = MP::Moment_List(2);
  ASSERT_EQ(two.size(), 1u);
  const double M = 2.5, phi = 30.0 * M_PI / 180.0, theta = 60.0 * M_PI / 180.0;
  const double cart[3] = {M * std::sin(theta) * std::cos(phi), M * std::sin(theta) * std::sin(phi), M * std::cos(theta)};
  const ORVL_Cell_Metrics::Cell_Type& cell = RD::Phase(2).Cell;
  for (int r = 1; r <= 3; ++r) {
    double back = 0.0;
    for (int i = 1; i <= 3; ++i)
      back += static_cast<double>(cell.Cr_Orth_cel(r, i)) * static_cast<double>(two[0].M(i)) /
              static_cast<double>(cell.Lengths(i));
    EXPECT_NEAR(back, cart[r - 1], 1e-5) << r;
  }
  // Across the monoclinic angle the a and c components differ from the Cartesian ones.
  EXPECT_GT(std::fabs(static_cast<double>(two[0].M(1)) - cart[0]), 0.1);
  // The deviation of the modulus spreads over the components as their share of the modulus.
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(two[0].S(i), 0.1 * std::fabs(static_cast<double>(two[0].M(i))) / M, 1e-6) << i;

  // Each listing takes the current values again.
  RD::Atoms(1).Val(A::Ry) = -2.0f;
  MP::Write_Magnetic_Parameters(1, false, false, {});
  EXPECT_FLOAT_EQ(MP::Moment_List(1)[0].M(2), -2.0f);
  EXPECT_EQ(MP::Moment_List(1).size(), 3u);
}

// A refined population whose shift would take it out of [0, 1] goes through the common rule: with limits it stops at
// the limit once (counted, never tried again in the cycle), without them it takes the whole shift; either way the
// last population closes the sum to 1.
TEST_F(Moments, DomainPopulationLeavingTheUnitRangeFollowsTheCommonRule) {
  struct Case {
    const char* what;
    int nre;
    float p1, p3;
    int count;
  };
  const Case cases[] = {{"limited to [0, 1]", 1, 1.0f, -0.2f, 1}, {"no limits", 0, 1.3f, -0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& upd = Vardex_Test_Access::values<PU::Parameter_Update_Store>();
    upd.Out_Of_Limit_Count = 0;
    for (int p = 1; p <= Max_Param; ++p) {
      upd.Stored_Flags(p) = 0;
      D::IANA(p) = 0;
      D::NUMPAR(p) = 0;
    }
    RD::Run.Nre = c.nre;
    RD::Run.R_pr = 1.0f;
    if (c.nre != 0) {
      D::NUMPAR(3) = 1;
      D::VLIM1(3) = 0.0f;
      D::VLIM2(3) = 1.0f;
    }
    RD::Run.N_Refined = 3;
    RD::Phase(1).Domain_Set = 1;
    RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(1);
    set = RD::Magnetic_Domain_Set{};
    set.N_Domains = 3;
    set.Population(1, 1) = 0.6f;
    set.Population(1, 2) = 0.2f;
    set.Population(1, 3) = 0.2f;
    set.Param(1, 1) = 3.0f;
    set.Code(1, 1) = 1.0f;
    D::VX(3) = 0.7f;
    D::RJAC(3, 3) = 0.0004f;
    MP::Write_Magnetic_Parameters(1, false, false, {});
    EXPECT_FLOAT_EQ(set.Population(1, 1), c.p1);
    EXPECT_NEAR(set.Population(1, 3), c.p3, 1e-6);
    EXPECT_EQ(upd.Out_Of_Limit_Count, c.count);
    if (c.count == 1) {
      EXPECT_EQ(D::JPOUT(1), 3);
    }
    EXPECT_NEAR(D::VALX(3), c.p1, 1e-6);
    EXPECT_NEAR(D::SVALX(3), 0.02, 1e-6);
  }
}

TEST_F(Moments, PhasesNeverListedOrOutOfRangeHaveNone) {
  EXPECT_TRUE(MP::Moment_List(0).empty());
  EXPECT_TRUE(MP::Moment_List(D::NPHT + 1).empty());
  EXPECT_TRUE(MP::Moment_List(D::NPHT).empty());
}

}  // namespace
