// The fast kernel of symmetry-mode phases, which the single-crystal simulation calls with the scattering table it
// filled: the same F2 as the refinement kernel on the perovskite described by two displacive modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SM = Vardex_Symmetry_Modes;
namespace MS = Vardex_Symmetry_Mode_Structure_Factor;
using vx::rt::V3;

struct Modes_Job : ::testing::Test {
  engine_test::Scratch_Folder folder{"modes_fast"};
  int last = 0;
  void SetUp() override {
    engine_test::write_file("job.pcr", engine_test::replaced(engine_test::read_text(engine_test::Data_Dir +
                                                                                    "modes/perovskite_modes_calc.pcr"),
                                                             "\n   3   7   0", "\n   1   7   0"));
    std::filesystem::copy_file(engine_test::Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat");
    ASSERT_EQ(engine_test::read_and_set_up_job("job"), 0) << engine_test::read_text("reader.txt");
    last = RD::Phase_Pattern(1, 1).N_Refl;
    ASSERT_GT(last, 20);
    SM::Clear_Mode_Tables();
    Vardex_Fast_Structure_Factor::Set_Scattering_Table(1, 1, RD::Atom_Offset(1), last, 1,
                                                       Vardex_Reflections::Metric_Matrix(1, 1));
  }
  void TearDown() override { engine_test::close_job(); }

  V3<float> indices(int r) const {
    const int u = std::abs(D::IREFS(r, 1));
    return V3<float>{static_cast<float>((u / 65536) % 256 - 128), static_cast<float>((u / 256) % 256 - 128),
                     static_cast<float>(u % 256 - 128)};
  }
  float s2(const V3<float>& h) const {
    const vx::rt::M3<float> q = Vardex_Reflections::Metric_Matrix(1, 1);
    return 0.25f * (q(1, 1) * h(1) * h(1) + q(2, 2) * h(2) * h(2) + q(3, 3) * h(3) * h(3) + q(2, 3) * h(2) * h(3) +
                    q(1, 3) * h(1) * h(3) + q(1, 2) * h(1) * h(2));
  }
  float fast(int r) const {
    const RD::Phase_Record& ph = RD::Phase(1);
    const V3<float> h = indices(r);
    float f2 = -1.0f;
    MS::Strf_Symmetry_Modes_Fast(1, last, r, 1, ph.Nsym, ph.Nat, RD::Atom_Offset(1), ph.Cen, h, s2(h), f2);
    return f2;
  }
  float full(int r) const {
    const RD::Phase_Record& ph = RD::Phase(1);
    const V3<float> h = indices(r);
    float f2 = -1.0f;
    MS::Strf_Symmetry_Modes(1, r, 1, ph.Nsym, ph.Nat, RD::Atom_Offset(1), ph.Cen, h, s2(h), f2);
    return f2;
  }
};

// Every reflection of the pattern: the fast kernel on its table gives the refinement kernel's F2, and the parts
// of F it leaves for the reports.
TEST_F(Modes_Job, EveryReflectionEqualsTheRefinementKernel) {
  float largest = 0.0f;
  for (int r = 1; r <= last; ++r) largest = std::max(largest, full(r));
  ASSERT_GT(largest, 0.0f);
  for (int r = 1; r <= last; ++r) {
    const float want = full(r);
    const float a = D::ASFA(r, 1), b = D::BSFA(r, 1);
    D::ASFA(r, 1) = D::BSFA(r, 1) = 0.0f;
    const float got = fast(r);
    EXPECT_NEAR(got, want, 2e-5f * std::max(want, 1e-3f * largest)) << "reflection " << r;
    EXPECT_NEAR(D::ASFA(r, 1), a, 1e-5f * std::sqrt(largest)) << "reflection " << r;
    EXPECT_NEAR(D::BSFA(r, 1), b, 1e-5f * std::sqrt(largest)) << "reflection " << r;
  }
}

// The displacements are made once while the fast table is valid: a changed amplitude moves nothing until the
// tables are cleared (as each cycle does), and then gives the refinement kernel's F2 of the new amplitude.
TEST_F(Modes_Job, PositionsKeptUntilTheTablesAreCleared) {
  int r = 1;
  while (r < last && full(r) < 1e-3f) ++r;
  const float before = fast(r);
  RD::Phase_Pattern(1, 1).Val(RD::slot::Last_Fixed + 1) *= 3.0f;
  EXPECT_EQ(fast(r), before);
  SM::Clear_Mode_Tables();
  const float after = fast(r);
  EXPECT_NE(after, before);
  EXPECT_NEAR(after, full(r), 2e-5f * full(r));
}

// The simulation takes phases of displacive modes; a phase of displacive and magnetic modes is refused, as the
// fast kernel sums no magnetic part.
TEST_F(Modes_Job, SimulationTakesDisplaciveModePhases) {
  EXPECT_TRUE(Vardex_Sxtal_Simulation::Sxtal_Kind_Available(1));
  RD::Phase(1).Jbt = -6;
  EXPECT_FALSE(Vardex_Sxtal_Simulation::Sxtal_Kind_Available(1));
  RD::Phase(1).Jbt = 6;
}

}  // namespace
