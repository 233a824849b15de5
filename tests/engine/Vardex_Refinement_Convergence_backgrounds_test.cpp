// Whole refinements of the NaCl patterns whose generator (tools/engine_fixtures/make_nacl_pattern.py) used a
// Chebychev series, a cosine series, Debye-like terms or two additional background profiles for the background,
// also beside a background file: each background comes back to the generator's coefficients from its start
// values, with the rest of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "pattern_data/Vardex_Background_Profiles.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "cycle_test_support.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace BP = Vardex_Background_Profiles;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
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
      // The background file scaled by 1.2 and offset by 5 with the two profiles, which the cycles add to it.
      {"nacl_n_file_profiles", 1.0,
       {{glb::Back_Scale, 1.2}, {glb::Back_Offset, 5.0}, {glb::Back_Profile_First, 0.7},
        {glb::Back_Profile_First + 1, 1.3}}},
      {"nacl_n_debye", 0.0,
       {{glb::Back(1), 100.0}, {glb::Back(2), -10.0}, {glb::Debye_Amp_First, 40.0}, {glb::Debye_Amp_First + 1, -25.0},
        {glb::Debye_Dist_First, 2.8}, {glb::Debye_Dist_First + 1, 3.9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    engine_test::Scratch_Folder folder(std::string("background_convergence_") + c.job);
    // The profiles of the job with additional background profiles.
    for (const char* bac : {"nacl_bp1.bac", "nacl_bp2.bac", "nacl_n_file_profiles.bac"})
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
    EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
    EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 1e-3);
    EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
  }
}

// The Fourier-filtered background with the two profiles beside it, their coefficients refined from 0.6 and 1.2:
// the filter takes the residual of the whole background, the profiles are added at every point with their
// current coefficients, and the background file written at the end leaves them out, so that the next run adds
// them once again.
TEST(Background_Convergence, ProfilesBesideTheFourierFilterAreAddedAtThePoints) {
  engine_test::Scratch_Folder folder("background_convergence_fourier_profiles");
  std::string control = engine_test::read_text(engine_test::Data_Dir + "nacl_n_fourier.pcr");
  control = engine_test::replaced(control, "nacl_n_file.dat", "nacl_n_file_profiles.dat");
  control = engine_test::replaced(control, "    9    !Number of refined parameters", "   11    !Number of refined parameters");
  control = engine_test::replaced(control, "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0\n",
                                  "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   2\n"
                                  "! Number and coefficients of profiles contributing to background of Pattern#  1\n"
                                  "   2      0.6000      1.2000\n"
                                  "         101.0000    111.0000\n"
                                  "! Codes of files containing additional background profiles\n"
                                  "      nacl_bp1  nacl_bp2\n");
  engine_test::write_file("fourier_profiles.pcr", control);
  for (const char* f : {"nacl_bp1.bac", "nacl_bp2.bac", "nacl_n_file_profiles.dat"})
    engine_test::write_file(f, engine_test::read_text(engine_test::Data_Dir + f));
  engine_test::write_file("fourier_profiles.bac", engine_test::read_text(engine_test::Data_Dir + "nacl_n_file.bac"));

  const engine_test::Main_Result r = engine_test::run_main_program({"fourier_profiles"});
  EXPECT_EQ(r.code, 0);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " => END");
  const RD::Pattern_Record& p = RD::Pattern(1);
  ASSERT_EQ(RD::Run.N_Refined, 11);
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 1e-4);
  // The filter alone leaves the same pattern at an Rwp of 2.6 %.
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 2.6f);
  // The coefficients moved: their derivatives reached the matrix.
  EXPECT_NE(p.Glb(RD::glb::Back_Profile_First), 0.6f);
  EXPECT_NE(p.Glb(RD::glb::Back_Profile_First + 1), 1.2f);

  // The file written holds the filtered part alone: the whole background less the profiles at the coefficients
  // of the end, to the integer heights of the file.
  const std::vector<std::string> bac = engine_test::file_lines("fourier_profiles.bac");
  ASSERT_GE(bac.size(), 2u);
  std::vector<double> heights;
  for (size_t l = 1; l < bac.size(); ++l)
    for (size_t at = 0; at + 8 <= bac[l].size(); at += 8) heights.push_back(std::stod(bac[l].substr(at, 8)));
  ASSERT_EQ(heights.size(), static_cast<size_t>(p.NPTS));
  double worst = 0.0;
  for (int i = 1; i <= p.NPTS; ++i) {
    const double c1 = static_cast<double>(p.Glb(RD::glb::Back_Profile_First));
    const double c2 = static_cast<double>(p.Glb(RD::glb::Back_Profile_First + 1));
    const double sum = c1 * static_cast<double>(BP::Profile_At(i, 1, 1)) + c2 * static_cast<double>(BP::Profile_At(i, 2, 1));
    // At the end the stored background holds the fitted one, profiles included.
    worst = std::max(worst, std::fabs(heights[static_cast<size_t>(i - 1)] - (static_cast<double>(D::BK(i, 1)) - sum)));
  }
  EXPECT_LE(worst, 0.5 + 1e-3);
}

}  // namespace
