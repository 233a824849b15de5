// A whole refinement of a pattern whose intensities carry the absorption of its sample: the correction's own model
// gives back the values the pattern was made with.
#include <gtest/gtest.h>

#include <string>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Cycle_Run;

class Absorption_Refinement : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"absorption_refinement"};
};

// The NaCl pattern of a cylinder of muR 2 (Iabscor 4), each intensity times the cylinder's exact transmission
// (tools/engine_fixtures/make_cylinder_transmission.py): from the main NaCl job's start values the scale and both B
// come back to within what the fitted form leaves of the exact one (a few 1e-3 of the transmission across the range).
TEST_F(Absorption_Refinement, CylinderOfMuR2GivesBackScaleAndB) {
  engine_test::set_up_job("nacl_n_cylinder.pcr", "nacl_n_cylinder", "nacl_n_cylinder.dat");
  ASSERT_EQ(RD::Pattern(1).Iabscor, 4);
  ASSERT_FLOAT_EQ(RD::Pattern(1).muR(1), 2.0f);
  const Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(engine_test::convergence_cycle(r.lines), 1);
  EXPECT_NEAR(RD::Phase_Pattern(1, 1).Val(1), 2.5f, 2.5f * 5e-3f);
  EXPECT_NEAR(RD::Atoms(1).Val(4), 1.6f, 0.01f);
  EXPECT_NEAR(RD::Atoms(2).Val(4), 1.1f, 0.01f);
  EXPECT_NEAR(RD::Phase(1).Cell->Lengths(1), 5.6402f, 2e-5f);
  EXPECT_LT(Vardex_Pattern_Statistics::Pattern_Statistics(1).Rwp, 0.2f);
}

}  // namespace
