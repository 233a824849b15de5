// Whole refinements of the NaCl pattern whose peaks carry an instrumental share of their widths
// (tools/engine_fixtures/make_nacl_pattern.py, option "irf"): with the instrument given by a keyword resolution file
// (Res 1) or by a table of widths (Res 4), the phase's widths come back to the sample's own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Cycle_Run;
using engine_test::convergence_cycle;
using engine_test::run_cycles;

// The generator's values: the sample's widths and the instrument's.
constexpr double U = 0.10, V = -0.15, W = 0.10, X = 0.0, Y = 0.03;
constexpr double Ui = 0.02, Vi = -0.03, Wi = 0.03, Xi = 0.01, Yi = 0.02;
constexpr double Rad_Per_Deg = 3.14159265358979323846 / 180.0;

class Resolution_Convergence : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"refinement_resolution"};

  void set_up(const std::string& job, const std::string& irf) {
    engine_test::write_file(irf, engine_test::read_text(engine_test::Data_Dir + irf));
    engine_test::set_up_job(job + ".pcr", job, "nacl_n_irf.dat");
  }
};

double phase_value(int slot) { return static_cast<double>(RD::Phase_Pattern(1, 1).Val(slot)); }

// The set-up lists the instrument, and every reflection carries its share of the widths.
TEST_F(Resolution_Convergence, SetUpListsTheInstrumentAndEachReflectionCarriesIt) {
  set_up("nacl_n_irf1", "nacl_n_irf_res1.irf");
  engine_test::close_job();
  const std::vector<std::string> out = engine_test::file_lines("nacl_n_irf1.out");
  EXPECT_TRUE(engine_test::has_line(out, " => Instrumental Resolution read from file: nacl_n_irf_res1.irf"));
  EXPECT_TRUE(engine_test::has_line(out, "    0.02000   -0.03000    0.03000    0.01000    0.02000    0.00000"));
  const int count = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(count, 10);
  for (int r = 1; r <= count; ++r) {
    const double theta = static_cast<double>(D::REFS(r, 2, 1)) * 0.5 * Rad_Per_Deg;
    const double t = std::tan(theta);
    EXPECT_NEAR(static_cast<double>(D::GGI(r, 1)), Ui * t * t + Vi * t + Wi, 1e-5) << r;
    EXPECT_NEAR(static_cast<double>(D::CCI(r, 1)), Xi * t + Yi / std::cos(theta), 1e-5) << r;
  }
}

// The keyword file holds the generator's instrument: the sample's widths come back as closely as without one.
TEST_F(Resolution_Convergence, KeywordFileGivesBackTheSampleWidths) {
  set_up("nacl_n_irf1", "nacl_n_irf_res1.irf");
  ASSERT_EQ(RD::Run.N_Refined, 12);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(r.interrupted, 0);
  EXPECT_GE(convergence_cycle(r.lines), 1);
  namespace slot = Vardex_Run_Data::slot;
  EXPECT_NEAR(phase_value(slot::U), U, U * 1e-4);
  EXPECT_NEAR(phase_value(slot::V), V, -V * 1e-4);
  EXPECT_NEAR(phase_value(slot::W), W, W * 1e-4);
  EXPECT_NEAR(phase_value(slot::X), X, 1e-5);
  EXPECT_NEAR(phase_value(slot::Y), Y, Y * 1e-4);
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
}

// The table samples the instrument's widths every half degree and is interpolated linearly: the total widths of
// the refined model stay within 2 % of the generator's.
TEST_F(Resolution_Convergence, TableOfWidthsGivesTheWidthsWithinTwoPercent) {
  set_up("nacl_n_irf4", "nacl_n_irf_res4.irf");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(r.interrupted, 0);
  namespace slot = Vardex_Run_Data::slot;
  const double u = phase_value(slot::U), v = phase_value(slot::V), w = phase_value(slot::W);
  const double x = phase_value(slot::X), y = phase_value(slot::Y);
  for (double tth = 20.0; tth <= 140.0; tth += 20.0) {
    const double theta = tth * 0.5 * Rad_Per_Deg, t = std::tan(theta), c = std::cos(theta);
    const double hg2 = (U + Ui) * t * t + (V + Vi) * t + (W + Wi), hl = (X + Xi) * t + (Y + Yi) / c;
    const double hg2_fit = (u + Ui) * t * t + (v + Vi) * t + (w + Wi), hl_fit = (x + Xi) * t + (y + Yi) / c;
    EXPECT_NEAR(std::sqrt(hg2_fit), std::sqrt(hg2), 0.02 * std::sqrt(hg2)) << tth;
    EXPECT_NEAR(hl_fit, hl, 0.02 * hl) << tth;
  }
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 1e-4);
}

}  // namespace
