// Whole refinements of the NaCl job with the peak shapes other than the pseudo-Voigts of the main jobs: each
// noise-free pattern, made with its own shape, gives back the values it was made with.
#include <gtest/gtest.h>
#include <cstdio>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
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
      {"a", 5.6402, 2e-5, [] { return RD::Phase(1).Cell->Lengths(1); }},
  };
  for (const True_Value& t : truth) EXPECT_NEAR(static_cast<double>(t.refined()), t.value, t.tolerance) << t.name;
  // The same interpolation leaves a few 1e-4 of the pattern unfitted (the pseudo-Voigt job reaches 1e-2 or less).
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.05f);
}

// The job of a control file, refined from its start values; the run must end normally after converging. With eps,
// the convergence test takes that fraction of each standard deviation in place of the file's 0.10.
void refine_job(const char* pcr, const char* code, const char* dat, int refined, const char* eps = nullptr) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + pcr);
  if (eps != nullptr) {
    const std::string line = "\n  20  0.10  1.00  1.00  1.00  1.00\n";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << pcr;
    text.replace(at, line.size(), "\n  20  " + std::string(eps) + "  1.00  1.00  1.00  1.00\n");
  }
  engine_test::set_up_job_text(text, code, dat);
  ASSERT_EQ(RD::Run.N_Refined, refined);
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(r.interrupted, 0);
  EXPECT_GE(convergence_cycle(r.lines), 1);
  EXPECT_EQ(r.lines.back(), " => Normal end, final calculations and writing...");
}

// The values every NaCl shape job refines, from the same generator.
std::vector<True_Value> common_truth(double scale_tolerance) {
  return {
      {"Zero", 0.02, 2e-4, [] { return RD::Pattern(1).Glb(1); }},
      {"B(Na)", 1.6, 1e-3, [] { return RD::Atoms(1).Val(4); }},
      {"B(Cl)", 1.1, 1e-3, [] { return RD::Atoms(2).Val(4); }},
      {"Scale", 2.5, 2.5 * scale_tolerance, [] { return RD::Phase_Pattern(1, 1).Val(1); }},
      {"U", 0.10, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(3); }},
      {"V", -0.15, 1.5e-4, [] { return RD::Phase_Pattern(1, 1).Val(4); }},
      {"W", 0.10, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(5); }},
      {"a", 5.6402, 2e-5, [] { return RD::Phase(1).Cell->Lengths(1); }},
  };
}

// The common values and the shape's own ones at their true values, and the pattern fitted below 0.01 % Rwp.
void expect_true_values(const std::vector<True_Value>& own) {
  std::vector<True_Value> truth = common_truth(1e-4);
  truth.insert(truth.end(), own.begin(), own.end());
  for (const True_Value& t : truth) EXPECT_NEAR(static_cast<double>(t.refined()), t.value, t.tolerance) << t.name;
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
}

// Split pseudo-Voigt peaks (option split): each half its own widths and eta, both halves refined.
TEST_F(Convergence_Profiles, SplitPseudoVoigtReachesTheTrueValues) {
  refine_job("nacl_n_split.pcr", "nacl_n_split", "nacl_n_split.dat", 17);
  expect_true_values({
      {"Eta0", 0.30, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(17); }},
      {"X", 0.002, 1e-5, [] { return RD::Phase_Pattern(1, 1).Val(15); }},
      {"Ur", 0.16, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(46); }},
      {"Vr", -0.20, 1.5e-4, [] { return RD::Phase_Pattern(1, 1).Val(47); }},
      {"Wr", 0.12, 1e-4, [] { return RD::Phase_Pattern(1, 1).Val(48); }},
      {"Etar0", 0.45, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(49); }},
      {"Xr", 0.001, 1e-5, [] { return RD::Phase_Pattern(1, 1).Val(50); }},
  });
}

// Three-component pseudo-Voigt peaks (option triple): the side weights X and Y and the offset S_L refined, D_L held
// at its true value. The weights and the offset trade with the widths: from start values far off, the first cycle
// overshoots, so these start near the truth.
TEST_F(Convergence_Profiles, ThreeComponentPseudoVoigtReachesTheTrueValues) {
  refine_job("nacl_n_triple.pcr", "nacl_n_triple", "nacl_n_triple.dat", 14, "0.01");
  expect_true_values({
      {"eta", 0.40, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(17); }},
      {"w1 (X)", 0.15, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(15); }},
      {"w2 (Y)", 0.08, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(16); }},
      {"S_L", 0.003, 1e-5, [] { return RD::Phase_Pattern(1, 1).Val(41); }},
  });
}

// The numerical profile tabulating a pseudo-Voigt of eta 0.5 (tools/engine_fixtures/make_numerical_profile.py)
// refines the pattern as the pseudo-Voigt itself does: both jobs start alike and fit the same TCH data, so any
// difference is the table's.
TEST_F(Convergence_Profiles, NumericalProfileRefinesAsThePseudoVoigtItTabulates) {
  struct Refined {
    std::vector<float> values;
    std::vector<float> yc;
  };
  auto run = [](const char* pcr, const char* code) {
    refine_job(pcr, code, "nacl_n.dat", 10, "0.01");
    Refined r;
    r.values = {RD::Pattern(1).Glb(1), RD::Pattern(1).Glb(14), RD::Pattern(1).Glb(15), RD::Atoms(1).Val(4),
                RD::Atoms(2).Val(4),
                RD::Phase_Pattern(1, 1).Val(1), RD::Phase_Pattern(1, 1).Val(3), RD::Phase_Pattern(1, 1).Val(4),
                RD::Phase_Pattern(1, 1).Val(5), RD::Phase(1).Cell->Lengths(1)};
    for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) r.yc.push_back(D::YC(i, 1));
    return r;
  };
  const Refined pv = run("nacl_n_pv05.pcr", "nacl_n_pv05");
  engine_test::write_file("global.shp", engine_test::read_text(engine_test::Data_Dir + "profile/pv_eta05.shp"));
  const Refined table = run("nacl_n_numerical.pcr", "nacl_n_numerical");
  ASSERT_EQ(pv.yc.size(), table.yc.size());
  const char* names[] = {"Zero", "b0", "b1", "B(Na)", "B(Cl)", "Scale", "U", "V", "W", "a"};
  // A tenth of the standard deviations these jobs report. Both cut their peaks at 6 FWHM, where the table ends.
  const double tenth_sigma[] = {1.2e-4, 0.058, 0.117, 4.6e-3, 2.3e-3, 2.1e-3, 3.3e-4, 5.8e-4, 2.2e-4, 7e-6};
  for (size_t j = 0; j < pv.values.size(); ++j)
  for (size_t j = 0; j < pv.values.size(); ++j)
    EXPECT_NEAR(table.values[j], pv.values[j], tenth_sigma[j]) << names[j];
  // The table's straight lines between offsets 0.08 FWHM apart miss the pseudo-Voigt by up to a few 1e-3 of its
  // top.
  float top = 0.0f, worst = 0.0f;
  for (size_t i = 0; i < pv.yc.size(); ++i) {
    top = std::max(top, std::fabs(pv.yc[i]));
    worst = std::max(worst, std::fabs(table.yc[i] - pv.yc[i]));
  }
  EXPECT_LT(worst, 5e-3f * top);
}

// The axial-divergence pseudo-Voigt (profile 12) with no asymmetry below its limit is the pseudo-Voigt of its eta:
// the whole refinement through its point routine and derivatives gives the values and the pattern of the
// profile-5 job on the same data.
TEST_F(Convergence_Profiles, AxialProfileWithoutAsymmetryRefinesAsThePseudoVoigt) {
  auto run = [](const char* pcr, const char* code) {
    refine_job(pcr, code, "nacl_n.dat", 10, "0.01");
    std::vector<float> r = {RD::Pattern(1).Glb(1),          RD::Pattern(1).Glb(14),         RD::Pattern(1).Glb(15),
                            RD::Atoms(1).Val(4),            RD::Atoms(2).Val(4),            RD::Phase_Pattern(1, 1).Val(1),
                            RD::Phase_Pattern(1, 1).Val(3), RD::Phase_Pattern(1, 1).Val(4), RD::Phase_Pattern(1, 1).Val(5),
                            RD::Phase(1).Cell->Lengths(1)};
    for (int i = 1; i <= RD::Pattern(1).NPTS; i += 7) r.push_back(D::YC(i, 1));
    return r;
  };
  const std::vector<float> pv = run("nacl_n_pv05.pcr", "nacl_n_pv05");
  const std::vector<float> axial = run("nacl_n_axial.pcr", "nacl_n_axial");
  ASSERT_EQ(pv.size(), axial.size());
  // Both stop once the shifts are below a tenth of their su, where their cells may differ by a few 1e-6: on the
  // flanks of the far peaks, whose Lorentz factor follows the cell, that is up to 3e-5 of the counts.
  for (size_t j = 0; j < pv.size(); ++j) {
    const float tolerance = j < 10 ? 1e-5f : 3e-5f;
    EXPECT_NEAR(axial[j], pv[j], tolerance * std::max(1.0f, std::fabs(pv[j]))) << j;
  }
}

// The axial-divergence pseudo-Voigt with its asymmetry below 80 degrees (option axial: S/L 0.025, H/L 0.015, eta
// 0.5). The asymmetry trades with the zero and the widths: from the main job's start values the first cycle
// overshoots, so this job starts near the truth, as the three-component one does. The generator integrates the
// weight's singularity at the peak away; the engine's Gauss-Legendre rule, sized by the peak's angular range, has
// a few 1e-3 of error there, which S_L and D_L (closely correlated) take up: 0.0252 and 0.0145 at the minimum.
TEST_F(Convergence_Profiles, AxialProfileWithAsymmetryReachesTheTrueValues) {
  refine_job("nacl_n_axial_asym.pcr", "nacl_n_axial_asym", "nacl_n_axial_asym.dat", 13);
  // The scale takes up a few 1e-4 of that error, and the fit stays above the other shapes' 0.01 % Rwp.
  std::vector<True_Value> truth = common_truth(5e-4);
  truth.push_back({"eta", 0.50, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(17); }});
  truth.push_back({"S_L", 0.025, 5e-4, [] { return RD::Phase_Pattern(1, 1).Val(41); }});
  truth.push_back({"D_L", 0.015, 1e-3, [] { return RD::Phase_Pattern(1, 1).Val(42); }});
  for (const True_Value& t : truth) EXPECT_NEAR(static_cast<double>(t.refined()), t.value, t.tolerance) << t.name;
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.03f);
}

}  // namespace
