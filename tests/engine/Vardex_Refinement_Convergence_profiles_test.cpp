// Whole refinements of the NaCl job with the peak shapes other than the pseudo-Voigts of the main jobs: each
// noise-free pattern, made with its own shape, gives back the values it was made with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Cycle_Run;
using engine_test::convergence_cycle;
using engine_test::run_cycles;

struct True_Value {
  const char* name;
  double value;
  double tolerance;  // absolute
  std::function<float()> refined;
};

class Convergence_Profiles : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"refinement_convergence_profiles"};
};

// Pearson VII peaks of exponent m = 0.95 + 100 x 0.15 / 2theta (tools/engine_fixtures/make_nacl_pattern.py,
// option pearson7), from m = 0.9 + 100 x 0.13 / 2theta and the start values of the main NaCl job.
TEST_F(Convergence_Profiles, PearsonViiReachesTheTrueValues) {
  engine_test::set_up_job("nacl_n_pearson7.pcr", "nacl_n_pearson7", "nacl_n_pearson7.dat");
  ASSERT_EQ(RD::Run.N_Refined, 12);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(r.interrupted, 0);
  EXPECT_GE(convergence_cycle(r.lines), 1);
  EXPECT_EQ(r.lines.back(), " => Normal end, final calculations and writing...");
  const std::vector<True_Value> truth = {
      {"Zero", 0.02, 2e-4, [] { return RD::Pattern(1).Glb(1); }},
      {"B(Na)", 1.6, 1e-3, [] { return RD::Atoms(1).Val(4); }},
      {"B(Cl)", 1.1, 1e-3, [] { return RD::Atoms(2).Val(4); }},
      // The engine's norm interpolates its gamma-ratio table linearly between rows of 0.02 in m, a few 1e-5 off
      // the generator's exact norm and varying with m along the pattern: the scale takes up about 1e-4 of it.
      {"Scale", 2.5, 2.5 * 3e-4, [] { return RD::Phase_Pattern(1, 1).Val(1); }},
      {"U", 0.10, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(3); }},
      {"V", -0.15, 1.5e-4, [] { return RD::Phase_Pattern(1, 1).Val(4); }},
      {"W", 0.10, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(5); }},
      {"Shape1 (m0)", 0.95, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(17); }},
      {"X (m1)", 0.15, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(15); }},
      {"a", 5.6402, 2e-5, [] { return RD::Phase(1).Cell.Lengths(1); }},
  };
  for (const True_Value& t : truth) EXPECT_NEAR(static_cast<double>(t.refined()), t.value, t.tolerance) << t.name;
  // The same interpolation leaves a few 1e-4 of the pattern unfitted (the pseudo-Voigt job reaches 1e-2 or less).
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.05f);
}

}  // namespace
