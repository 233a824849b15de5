// Whole refinements of the NaCl patterns whose generator (tools/engine_fixtures/make_nacl_pattern.py) used a
// Chebychev series, a cosine series, Debye-like terms or two additional background profiles for the background:
// each background comes back to the generator's coefficients from its start values, with the rest of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Cycle_Run;
using engine_test::convergence_cycle;
using engine_test::run_cycles;

TEST(Background_Convergence, SeriesAndDebyeTermsReachTheGeneratorsCoefficients) {
  namespace glb = Vardex_Run_Data::glb;
  struct Value {
    int slot;
    double value;
  };
  struct Case {
    const char* job;
    double floor;  // the tolerance is 1e-4 of the value, or of this when the value is smaller
    std::vector<Value> background;  // every other slot of the kind stays 0
  };
  const Case cases[] = {
      // A term of a series is held to 1e-4 of a tenth of the series' level: the small terms are correlated with
      // each other and with the peaks, and single precision leaves them a few 1e-4 of their own size.
      {"nacl_n_chebychev", 10.0,
       {{glb::Back(1), 100.0}, {glb::Back(2), -10.0}, {glb::Back(3), 5.0}, {glb::Back(4), -3.0}, {glb::Back(5), 2.0},
        {glb::Back(6), -1.0}}},
      {"nacl_n_cosine", 10.0,
       {{glb::Back(1), 100.0}, {glb::Back(2), 10.0}, {glb::Back(3), -6.0}, {glb::Back(4), 4.0}, {glb::Back(5), -2.0},
        {glb::Back(6), 1.0}}},
      {"nacl_n_profiles", 0.0,
       {{glb::Back(1), 100.0}, {glb::Back(2), -10.0}, {glb::Back_Profile_First, 0.7},
        {glb::Back_Profile_First + 1, 1.3}}},
      {"nacl_n_debye", 0.0,
       {{glb::Back(1), 100.0}, {glb::Back(2), -10.0}, {glb::Debye_Amp_First, 40.0}, {glb::Debye_Amp_First + 1, -25.0},
        {glb::Debye_Dist_First, 2.8}, {glb::Debye_Dist_First + 1, 3.9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    engine_test::Scratch_Folder folder(std::string("background_convergence_") + c.job);
    // The profiles of the job with additional background profiles.
    for (const char* bac : {"nacl_bp1.bac", "nacl_bp2.bac"})
      engine_test::write_file(bac, engine_test::read_text(engine_test::Data_Dir + bac));
    engine_test::set_up_job(std::string(c.job) + ".pcr", c.job, std::string(c.job) + ".dat");
    ASSERT_EQ(RD::Run.N_Refined, RD::Pattern(1).More == 2 ? 13 : 15);
    const Cycle_Run r = run_cycles();
    engine_test::close_job();
    if (RD::Pattern(1).More == 2) {
      const std::vector<std::string> out = engine_test::file_lines(std::string(c.job) + ".out");
      EXPECT_TRUE(engine_test::has_line(out, " => Additional background profiles read :  2"));
      EXPECT_TRUE(engine_test::has_line(out, "      0.6000      1.2000"));
      EXPECT_TRUE(engine_test::has_line(out, "    Background profile #2 read from file: nacl_bp2.bac"));
    }
    EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(r.interrupted, 0);
    EXPECT_GE(convergence_cycle(r.lines), 1);
    for (const Value& b : c.background)
      EXPECT_NEAR(static_cast<double>(RD::Pattern(1).Glb(b.slot)), b.value,
                  1e-4 * std::max(std::fabs(b.value), c.floor))
          << b.slot;
    EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell.Lengths(1)), 5.6402, 2e-5);
    EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 1e-3);
    EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
  }
}

}  // namespace
