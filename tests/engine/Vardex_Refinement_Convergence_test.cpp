// Whole refinements of the NaCl jobs: convergence to the values the synthetic patterns were made with, the
// noise-free and the Poisson-noise pattern, every background kind that the cycles refine, and the run given up on
// a parameter that nothing observes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace RC = Vardex_Refinement_Cycles;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Cycle_Run;
using engine_test::convergence_cycle;
using engine_test::has_line;
using engine_test::run_cycles;

// The values tools/engine_fixtures/make_nacl_pattern.py made the patterns with (tests/data/engine/nacl_n_calc.pcr).
struct True_Value {
  const char* name;
  double value;
  double tolerance;  // absolute
  int parameter;     // refined parameter number of the control files
  std::function<float()> refined;
};

std::vector<True_Value> true_values(double scale_rel) {
  return {
      {"Zero", 0.02, 2e-4, 1, [] { return RD::Pattern(1).Glb(1); }},
      {"b0", 100.0, 100.0 * scale_rel, 2, [] { return RD::Pattern(1).Glb(14); }},
      {"b1", -10.0, 10.0 * scale_rel, 3, [] { return RD::Pattern(1).Glb(15); }},
      {"B(Na)", 1.6, 1e-3, 4, [] { return RD::Atoms(1).Val(4); }},
      {"B(Cl)", 1.1, 1e-3, 5, [] { return RD::Atoms(2).Val(4); }},
      {"Scale", 2.5, 2.5 * scale_rel, 6, [] { return RD::Phase_Pattern(1, 1).Val(1); }},
      {"U", 0.10, 0.10 * scale_rel, 7, [] { return RD::Phase_Pattern(1, 1).Val(3); }},
      {"V", -0.15, 0.15 * scale_rel, 8, [] { return RD::Phase_Pattern(1, 1).Val(4); }},
      {"W", 0.10, 0.10 * scale_rel, 9, [] { return RD::Phase_Pattern(1, 1).Val(5); }},
      {"Y", 0.03, 0.03 * scale_rel, 10, [] { return RD::Phase_Pattern(1, 1).Val(16); }},
      {"a", 5.6402, 2e-5, 11, [] { return RD::Phase(1).Cell->Lengths(1); }},
  };
}

class Convergence : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"refinement_convergence"};
};

// From the true cell and every other value at its start, the noise-free pattern gives back the true values.
TEST_F(Convergence, NaClFromTheTrueCellReachesTheTrueValues) {
  engine_test::set_up_job("nacl_n0.pcr", "nacl_n0");
  ASSERT_EQ(RD::Run.N_Refined, 11);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(r.interrupted, 0);
  const int c = convergence_cycle(r.lines);
  EXPECT_GE(c, 1);
  EXPECT_LE(c, 10);
  EXPECT_EQ(r.lines.back(), " => Normal end, final calculations and writing...");
  // The background coefficients are held by the agreement factor; the others have their own tolerances.
  for (const True_Value& t : true_values(1e-4))
    if (t.name[0] != 'b') {
      EXPECT_NEAR(static_cast<double>(t.refined()), t.value, t.tolerance) << t.name;
    }
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
}

// From the cell at 5.635 the Lorentz-polarisation factor of the start cell stays with the run, so the cell and
// the displacement parameters come close but not all the way.
TEST_F(Convergence, NaClFromTheStartCellComesClose) {
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(convergence_cycle(r.lines), 1);
  EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-4);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 0.02);
  EXPECT_NEAR(static_cast<double>(RD::Atoms(2).Val(4)), 1.1, 0.02);
}

// Counting noise: a chi-square near 1 and every true value within three standard deviations.
TEST_F(Convergence, NaClWithPoissonNoiseIsStatisticallySound) {
  // Weights from the calculated counts (Iwg 1): the observed counts as weights would pull every value towards
  // the low counts by about one count a point.
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n0.pcr");
  const std::string flags = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
  const size_t at = text.find(flags);
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 24, 4, "   1");
  engine_test::set_up_job_text(text, "nacl_n0", "nacl_n_noisy.dat");
  ASSERT_EQ(RD::Pattern(1).Iwg, 1);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(convergence_cycle(r.lines), 1);
  // The pattern's chi-square over all its points; the global one of the cycles counts the points with
  // reflections only.
  const double chi2 = static_cast<double>(PS::Pattern_Statistics(1).Chi2);
  EXPECT_GT(chi2, 0.9);
  EXPECT_LT(chi2, 1.1);
  for (const True_Value& t : true_values(1e-4)) {
    const double sigma = static_cast<double>(D::SVALX(t.parameter));
    EXPECT_GT(sigma, 0.0) << t.name;
    EXPECT_LE(std::fabs(static_cast<double>(t.refined()) - t.value), 3.0 * sigma)
        << t.name << ": " << t.refined() << " against " << t.value << " (sigma " << sigma << ")";
  }
}

// Each background kind that the cycles refine, from a pattern made with that kind: the background comes back from
// its start values with the rest of the model. The twelve-term polynomial carries a 1/2theta term.
TEST_F(Convergence, EveryRefinedBackgroundKindReachesItsTrueValues) {
  struct Background_Value {
    int slot;  // pattern slot of the coefficient, height, or scale and offset of a background file
    double value;
    double tolerance = 0.0;  // 0: a thousandth of the value, at least 0.01
  };
  struct Case {
    const char* job;
    const char* data;
    int parameters;
    std::vector<Background_Value> background;
  };
  const Case cases[] = {
      {"nacl_n_poly12", "nacl_n_poly12.dat", 13, {{14, 100.0}, {15, -10.0}, {16, 5.0}, {23, 200.0}}},
      {"nacl_n_points", "nacl_n_points.dat", 15, {{14, 112.0}, {15, 104.0}, {16, 98.0}, {17, 101.0}, {18, 95.0}, {19, 90.0}}},
      {"nacl_n_spline", "nacl_n_points.dat", 15, {{14, 112.0}, {15, 104.0}, {16, 98.0}, {17, 101.0}, {18, 95.0}, {19, 90.0}}},
      // The offset of a background file is all but free beside the polynomial's constant (su 2.3): it comes back to
      // a hundredth of its su.
      {"nacl_n_file", "nacl_n_file.dat", 11, {{14, 1.2}, {15, 5.0, 0.023}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    // A background file goes with its data file.
    const std::string bac = std::string(c.job) + ".bac";
    if (std::filesystem::exists(engine_test::Data_Dir + bac))
      engine_test::write_file(bac, engine_test::read_text(engine_test::Data_Dir + bac));
    engine_test::set_up_job(std::string(c.job) + ".pcr", c.job, c.data);
    ASSERT_EQ(RD::Run.N_Refined, c.parameters);
    const Cycle_Run r = run_cycles();
    engine_test::close_job();
    EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(r.interrupted, 0);
    EXPECT_GE(convergence_cycle(r.lines), 1);
    EXPECT_EQ(r.lines.back(), " => Normal end, final calculations and writing...");
    for (const Background_Value& b : c.background)
      EXPECT_NEAR(static_cast<double>(RD::Pattern(1).Glb(b.slot)), b.value,
                  b.tolerance > 0.0 ? b.tolerance : 1e-3 * std::max(std::fabs(b.value), 10.0))
          << b.slot;
    EXPECT_NEAR(static_cast<double>(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
    EXPECT_NEAR(static_cast<double>(RD::Atoms(1).Val(4)), 1.6, 1e-3);
    EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.05f);
  }
}

// A refined parameter that no observation touches (the set-up drops the codes of unused slots, so one more
// parameter is counted than any slot carries): the matrix is singular there; the run reports the parameter by
// number and name and is given up.
TEST_F(Convergence, UnobservedParameterGivesTheRunUp) {
  engine_test::set_up_job("nacl_n0.pcr", "unobserved");
  ASSERT_EQ(RD::Run.N_Refined, 11);
  RD::Run.N_Refined = 12;
  D::NAMPAR(12) = "Nothing_pat1";
  const std::string name = D::NAMPAR(12).trimmed();
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.interrupted, 1);
  EXPECT_EQ(RC::Cycle_Counter, 1);
  EXPECT_TRUE(has_line(r.lines, "  ==> Singular matrix!!, problem with " + name + " no.:      12")) << name;
  EXPECT_EQ(r.lines.back(), " =>  Singular Matrix!!");
  EXPECT_FALSE(has_line(r.lines, " => Normal end, final calculations and writing..."));
  const std::vector<std::string> out = engine_test::file_lines("unobserved.out");
  EXPECT_TRUE(has_line(out, " ==> Singular matrix!!, problem with parameter no.:   12 ->" + name)) << name;
}

// A value of the cycle that is not a finite number ends the run as a divergence, at the cycle where it shows:
// an infinite count makes the Chi2 infinite before the solution; an infinite relaxation factor of the global
// parameters makes their values infinite or NaN in the update. The run is given up (nothing is written after
// it) and the screen and the listing name the value.
TEST_F(Convergence, ValueThatIsNotAFiniteNumberGivesTheRunUp) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string named;
  };
  const Case cases[] = {
      {"infinite count", [] { D::Y(100, 1) = std::numeric_limits<float>::infinity(); }, "Chi2"},
      {"NaN count", [] { D::Y(100, 1) = std::numeric_limits<float>::quiet_NaN(); }, "Chi2"},
      {"infinite relaxation", [] { RD::Run.R_gl = std::numeric_limits<float>::infinity(); },
       "the value of " + std::string("Zero_pat1")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    engine_test::set_up_job("nacl_n0.pcr", "not_finite");
    ASSERT_EQ(D::NAMPAR(1).trimmed(), "Zero_pat1");
    k.spoil();
    const Cycle_Run r = run_cycles();
    engine_test::close_job();
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.interrupted, 1);
    EXPECT_EQ(RC::Cycle_Counter, 1);
    EXPECT_TRUE(has_line(r.lines, " ==> DIVERGENCE!!, a value is not a finite number at cycle no.:       1"));
    EXPECT_TRUE(has_line(r.lines, "==> " + k.named + " is NaN or infinite"));
    EXPECT_TRUE(has_line(r.lines, " => Unrecoverable divergence!!"));
    EXPECT_EQ(r.lines.back(), " => WARNING: Abnormal end, final calculations and writing...");
    EXPECT_EQ(convergence_cycle(r.lines), 0);
    const std::vector<std::string> out = engine_test::file_lines("not_finite.out");
    EXPECT_TRUE(has_line(out, "  -> " + k.named + " is NaN or infinite"));
  }
}

}  // namespace
