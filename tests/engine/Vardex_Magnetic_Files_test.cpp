// The reflection file of a phase given by operators: equal-position reflections merge when their F2 differ by
// less than 0.1 per cent (0.05 % merges, 0.2 % does not); a reflection whose window reaches no point is marked and
// left out of RF2, one just beyond either end whose window reaches the points counts, as the cycles take it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Magnetic_Files.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;

int packed(int phase, int h, int k, int l) {
  return (phase << 27) + (1 << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
}

TEST(Write_Mstf_File, MergesEqualPositionsAndMarksExcludedReflections) {
  engine_test::Scratch_Folder folder("magnetic_files");
  RD::Set_Control_Defaults();
  FE::Set_Job_Code("mag");
  Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
  RD::Run.Nph = 1;
  RD::Run.NPATT = 1;
  RD::Phase(1).Jbt = 1;
  RD::Phase(1).Isy = 1;
  RD::Phase(1).Name = "Magnetic phase";
  RD::Pattern_Record& pat = RD::Pattern(1);
  pat.Thmin = 10.0f;
  pat.Thmax = 100.0f;
  pat.Step = 1.0f;
  pat.Step_Constant = 1;
  pat.NPTS = 91;
  pat.Wdt = 4.0f;
  D::TXV.allocate(pat.NPTS, 1, 0.0f);
  for (int i = 1; i <= pat.NPTS; ++i) D::TXV(i, 1) = 10.0f + static_cast<float>(i - 1);
  struct Entry {
    int h, k, l;
    float tth, f2calc, f2obs, fwhm;
  };
  const std::vector<Entry> entries = {{0, 0, 1, 9.5f, 1.0f, 1.0f, 0.5f},       {1, 0, 0, 20.0f, 10.0f, 10.0f, 0.1f},
                                      {0, 1, 0, 20.0f, 10.005f, 10.005f, 0.1f}, {2, 0, 0, 40.0f, 5.0f, 5.0f, 0.1f},
                                      {0, 2, 0, 40.0f, 5.01f, 5.01f, 0.1f},     {4, 0, 0, 101.0f, 4.0f, 3.0f, 0.5f},
                                      {3, 0, 0, 120.0f, 2.0f, 1.0f, 0.5f}};
  const int n = static_cast<int>(entries.size());
  D::IREFS.allocate(n, 1, 0);
  D::IHKL.allocate(n, 1, 0);
  D::MLT.allocate(n, 1, 0);
  D::FF.allocate(n, 1, 0.0f);
  D::BSFA.allocate(n, 1, 0.0f);
  D::REFS.allocate(n, 6, 1, 0.0f);
  for (int j = 1; j <= n; ++j) {
    const Entry& e = entries[static_cast<size_t>(j - 1)];
    D::IREFS(j, 1) = packed(1, e.h, e.k, e.l);
    D::MLT(j, 1) = 2;
    D::FF(j, 1) = e.f2calc;
    D::BSFA(j, 1) = e.f2obs;
    D::REFS(j, 1, 1) = e.fwhm;
    D::REFS(j, 2, 1) = e.tth;
    D::REFS(j, 4, 1) = 2.5f;
  }
  Vardex_Magnetic_Files::Write_Mstf_File(1, n, 1);
  const std::vector<std::string> lines = engine_test::file_lines("mag1.hkl");
  const std::vector<std::string> expected = {
      "! Phase No:   1 Magnetic phase",
      "       6       0    0.00 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   2.94",
      "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing",
      "   0   0   1    2         1.000         1.000     2.50000                    ",
      "   1   0   0    4        20.005        20.005     2.50000                    ",
      "   0   2   0    2         5.010         5.010     2.50000                    ",
      "   2   0   0    2         5.000         5.000     2.50000                    ",
      "   4   0   0    2         3.000         4.000     2.50000                    ",
      "   3   0   0    2         1.000         2.000     2.50000   Excluded from RF2",
  };
  EXPECT_EQ(lines, expected);
  for (auto* a : {&D::IREFS, &D::IHKL, &D::MLT}) a->deallocate();
  for (auto* a : {&D::FF, &D::BSFA}) a->deallocate();
  D::REFS.deallocate();
  D::TXV.deallocate();
}

// The moments' Fourier components of a hexagonal phase (a = b = 4, gamma 120; the Cartesian y axis along b): a
// moment along y lies along b, one along x has the components (2/sqrt 3, 1/sqrt 3) of unit length along a and b;
// every atom is listed, whatever its kind.
TEST(Write_Moment_Fourier_Components, SphericalMomentsInAxisComponents) {
  engine_test::Scratch_Folder folder("moment_report");
  RD::Set_Control_Defaults();
  RD::Phase(1).Nat = 2;
  const float cell[6] = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 120.0f};
  for (int i = 1; i <= 6; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, cell[i - 1]);
  for (int a = 1; a <= 2; ++a) RD::Atoms(a) = RD::Control_Atom_Record{};
  RD::Atoms(1).Atom = "Fe1";
  RD::Atoms(1).Val(RD::atom::Rm) = 2.0f;
  RD::Atoms(1).Val(RD::atom::Rtheta) = 90.0f;
  RD::Atoms(1).Val(RD::atom::Im) = 1.0f;
  RD::Atoms(1).Val(RD::atom::Iphi) = 90.0f;
  RD::Atoms(1).Val(RD::atom::Itheta) = 90.0f;
  RD::Atoms(1).Val(RD::atom::MagPh) = 0.25f;
  RD::Atoms(2).Atom = "O1";
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(Vardex_Constants::Listing_Unit, "report.out", o);
  Vardex_Magnetic_Files::Write_Moment_Fourier_Components(1, 1, 0);
  vx::rt::close(Vardex_Constants::Listing_Unit);
  const std::vector<std::string> expected = {
      "",
      " => Crystallographic components of Fourier Coefficients of Magnetic Moments",
      "",
      "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)",
      "",
      "     Fe1       2.3094    1.1547   -0.0000   -0.0000    1.0000   -0.0000    0.2500",
      "     O1        0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
  };
  EXPECT_EQ(engine_test::file_lines("report.out"), expected);
}

}  // namespace
