// The NaCl energy-dispersive pattern end to end: the calculation twin reproduces the generator's pattern point by
// point, the refinement at the generator's values stays there (and its final pass agrees with the cycles), one
// from a perturbed start reaches them, the noisy twin is statistically sound, and a phase without atoms takes its
// starting intensities from the counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "noisy_refinement_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace PC = Vardex_Profile_Calculation;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::Scratch_Folder;
using engine_test::replaced;

std::vector<double> generator_counts(const std::string& file) {
  std::istringstream in(read_text(Data_Dir + file));
  std::string header;
  std::getline(in, header);
  std::vector<double> y;
  for (double v; in >> v;) y.push_back(v);
  return y;
}

const std::string Job_Line = "   0   7   0   0   0   0   0   0   0   0   2   0   0   0\n";

// The value after the label of the first listing line that starts with it.
double value_after(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.rfind(label, 0) == 0) return std::stod(l.substr(label.size()));
  ADD_FAILURE() << "no line " << label;
  return 1e30;
}

// The refined values against the generator's: a to 2e-5, Zero to 1e-3 keV, B to 1e-3, the others to 1e-4
// relative. occ48 as for the time-of-flight bank: the scale is compared as scale x occ48^2.
void expect_generator_values(double occ48) {
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Zero)), 0.03, 1e-3);
  EXPECT_NEAR(dbl(RD::Atoms(1).Val(RD::atom::Biso)), 1.20, 1e-3);
  EXPECT_NEAR(dbl(RD::Atoms(2).Val(RD::atom::Biso)), 0.90, 1e-3);
  const struct {
    const char* name;
    double got, want;
  } cases[] = {{"Scale", dbl(pp.Val(RD::slot::Scale)) * occ48 * occ48, 0.02},
               {"U", dbl(pp.Val(RD::slot::U)), 4.0e-5},
               {"W", dbl(pp.Val(RD::slot::W)), 0.02},
               {"X", dbl(pp.Val(RD::slot::X)), 0.002},
               {"b0", dbl(p.Glb(RD::glb::Back(1))), 50.0},
               {"b1", dbl(p.Glb(RD::glb::Back(2))), -5.0}};
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4 * std::fabs(c.want)) << c.name;
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Dtt2)), -0.05, 1e-3);
}

}  // namespace

// The calculation twin (Job 2) at the generator's values gives the generator's counts at every point.
TEST(Edx_Refinement, CalculationTwinReproducesTheGenerator) {
  Scratch_Folder folder("edx_calculation");
  const std::string job = replaced(read_text(Data_Dir + "nacl_edx0.pcr"), Job_Line,
                                   "   2   7   0   0   0   0   0   0   0   0   2   0   0   0\n");
  engine_test::set_up_job_text(job, "nacl_edx", "nacl_edx.dat");
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1);
  const std::vector<double> y = generator_counts("nacl_edx.dat");
  ASSERT_EQ(RD::Pattern(1).NPTS, static_cast<int>(y.size()));
  double worst = 0.0;
  int at = 0;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
    const double calc = dbl(D::YC(i, 1)) + dbl(PC::Background_Value(i, 1));
    const double rel = std::fabs(calc - y[static_cast<size_t>(i - 1)]) / std::fabs(y[static_cast<size_t>(i - 1)]);
    if (rel > worst) worst = rel, at = i;
  }
  // A single-precision position near 40 keV is resolved to a few 1e-6 keV, and the flanks of a peak 0.4 keV wide
  // change by some 10 % per 0.01 keV: 1e-4 is what the positions allow there, as on the time-of-flight bank.
  EXPECT_LT(worst, 1e-4) << "at point " << at;
}

// Started at the generator's values the pattern converges where it started, with Rwp below 0.01 %; the final
// pass places the peaks with the energy calibration, so its Bragg R-factor is the cycles' one.
TEST(Edx_Refinement, NaclConvergesAtTheGeneratorValues) {
  Scratch_Folder folder("edx_refinement");
  engine_test::write_file("nacl_edx0.pcr", read_text(Data_Dir + "nacl_edx0.pcr"));
  engine_test::write_file("nacl_edx.dat", read_text(Data_Dir + "nacl_edx.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_edx0"});
  ASSERT_EQ(r.code, 0);
  const int cycle = engine_test::convergence_cycle(r.console);
  EXPECT_GE(cycle, 1);
  EXPECT_LE(cycle, 15);
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
  EXPECT_LT(value_after(file_lines("nacl_edx0.out"), " => Bragg R-factor:"), 0.001);
  expect_generator_values(1.0);
}

// From a cell of 5.635 and the other values 5-20 % off the pattern converges to the cell within 2e-4, and a run
// from the rewritten control file reaches the generator's values.
TEST(Edx_Refinement, PerturbedStartConvergesAndAgainFromTheRewrittenFile) {
  Scratch_Folder folder("edx_perturbed");
  engine_test::write_file("nacl_edx.pcr", read_text(Data_Dir + "nacl_edx.pcr"));
  engine_test::write_file("nacl_edx.dat", read_text(Data_Dir + "nacl_edx.dat"));
  for (const char* what : {"perturbed start", "again from the rewritten file"}) {
    const engine_test::Main_Result r = engine_test::run_main_program({"nacl_edx"});
    EXPECT_EQ(r.code, 0) << what;
    const int c = engine_test::convergence_cycle(r.console);
    EXPECT_GE(c, 1) << what;
    EXPECT_LE(c, 15) << what;
    EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-4) << what;
    // The cycles' Bragg R-factor places the peaks at their energies: the first cycle of the perturbed start sees
    // the misfit (2theta placement put every window off the pattern and gave 0).
    if (std::string(what) == "perturbed start") {
      EXPECT_GT(value_after(file_lines("nacl_edx.out"), " =>    Bragg R-factor:"), 1.0);
    }
  }
  // The rewritten file keeps the energy calibration line with its nine items.
  bool calibration = false;
  for (const std::string& l : file_lines("nacl_edx.pcr")) calibration = calibration || l.find("62.0000") != std::string::npos;
  EXPECT_TRUE(calibration);
  expect_generator_values(48.0 * dbl(RD::Atoms(1).Val(RD::atom::Occ)));
}

// Counting noise, counted ten times longer (scale and background ten times larger), weighted by the calculated
// counts: a chi-square near 1 and every refined value within three standard deviations of the generator's.
TEST(Edx_Refinement, NoisyPatternIsStatisticallySound) {
  Scratch_Folder folder("edx_noisy");
  ASSERT_NO_FATAL_FAILURE(engine_test::refine_noisy_job("nacl_edx_noisy.pcr", "nacl_edx_noisy", "nacl_edx_noisy.dat"));
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  engine_test::expect_within_three_sigma({{"Zero", 1, dbl(p.Glb(RD::glb::Zero)), 0.03},
                                          {"StE2", 2, dbl(p.Glb(RD::glb::Dtt2)), -0.05},
                                          {"b0", 3, dbl(p.Glb(RD::glb::Back(1))), 500.0},
                                          {"b1", 4, dbl(p.Glb(RD::glb::Back(2))), -50.0},
                                          {"B(Na)", 5, dbl(RD::Atoms(1).Val(RD::atom::Biso)), 1.20},
                                          {"B(Cl)", 6, dbl(RD::Atoms(2).Val(RD::atom::Biso)), 0.90},
                                          {"Scale", 7, dbl(pp.Val(RD::slot::Scale)), 0.2},
                                          {"U", 8, dbl(pp.Val(RD::slot::U)), 4.0e-5},
                                          {"W", 9, dbl(pp.Val(RD::slot::W)), 0.02},
                                          {"X", 10, dbl(pp.Val(RD::slot::X)), 0.002},
                                          {"a", 11, dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402}});
}

// The NaCl energy job as a profile-matching phase without atoms (Jbt 2, Nat 0): scale and B fixed, the cell,
// widths, zero and background refined.
static std::string no_atoms_job() {
  std::string job = read_text(Data_Dir + "nacl_edx0.pcr");
  job = replaced(job, "   2   0   0   0   0   0   0       0.0000   0   0\n",
                 "   0   0   0   2   0   0   0       0.0000   0   0\n");
  const size_t first = job.find("Na     NA"), end = job.find("!-------> Profile");
  EXPECT_NE(first, std::string::npos);
  job.erase(first, end - first);
  job = replaced(job, "   11    !Number", "    8    !Number");
  job = replaced(job, "    111.000      0.000", "     51.000      0.000");
  job = replaced(job, "     81.000      0.000     91.000    101.000", "     61.000      0.000     71.000     81.000");
  job = replaced(job, "     71.000      0.000     0.000", "      0.000      0.000     0.000");
  return job;
}

// A profile-matching phase without atoms takes its starting intensities from the observed counts under each peak,
// through the energy corrections (no texture: a factor of 1): every F^2 is finite and positive, and the weak 111
// (Na and Cl scatter out of phase) starts below the strong 200.
TEST(Edx_Refinement, PhaseWithoutAtomsStartsFromTheCounts) {
  Scratch_Folder folder("edx_no_atoms");
  engine_test::set_up_job_text(no_atoms_job(), "nacl_edx", "nacl_edx.dat");
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  // The 11 peaks of the range and the 6 above 60 keV whose windows of twenty widths reach its last points.
  ASSERT_EQ(n, 17);
  for (int k = 1; k <= n; ++k) {
    EXPECT_TRUE(std::isfinite(D::FF(k, 1)) && D::FF(k, 1) > 0.0f) << k;
    EXPECT_FLOAT_EQ(D::CORR(k, 1), 1.0f) << k;
  }
  // In increasing energy: 111 first, 200 second.
  EXPECT_NEAR(dbl(D::REFS(1, 4, 1)), 5.6402 / std::sqrt(3.0), 1e-4);
  EXPECT_NEAR(dbl(D::REFS(2, 4, 1)), 5.6402 / 2.0, 1e-4);
  EXPECT_LT(D::FF(1, 1), 0.2f * D::FF(2, 1));
  engine_test::close_job();
}

// The same phase with its reflections read from a file (Irf 1) starts from the same intensities, entry by entry,
// and refines to the generated job's values.
TEST(Edx_Refinement, ProfileMatchingFromAReflectionFileRefinesAsGenerated) {
  Scratch_Folder folder("edx_matching_file");
  struct Run {
    std::vector<float> ff, values;
  };
  const auto run = [](const std::string& job, const std::string& code) {
    engine_test::set_up_job_text(job, code, "nacl_edx.dat");
    Run r;
    for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) r.ff.push_back(D::FF(k, 1));
    const engine_test::Cycle_Run c = engine_test::run_cycles();
    EXPECT_EQ(c.status, -1) << (c.lines.empty() ? "" : c.lines.back());
    for (int j = 1; j <= 8; ++j) r.values.push_back(D::VALX(j));
    engine_test::close_job();
    return r;
  };
  const std::string job = no_atoms_job();
  engine_test::write_file("nacl_edx.dat", read_text(Data_Dir + "nacl_edx.dat"));
  const Run generated = run(job, "edx_gen");
  std::string hkl = "NaCl energy-dispersive reflections\n   h   k   l mult\n";
  engine_test::set_up_job_text(job, "edx_list", "nacl_edx.dat");
  for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, 1));
    hkl += std::to_string(dc.h) + " " + std::to_string(dc.k) + " " + std::to_string(dc.l) + " " +
           std::to_string(D::MLT(k, 1)) + "\n";
  }
  engine_test::close_job();
  engine_test::write_file("edx_file1.hkl", hkl);
  const Run read = run(replaced(job, "   0   7   0   0   0\n", "   1   7   0   0   0\n"), "edx_file");
  ASSERT_EQ(read.ff.size(), generated.ff.size());
  for (size_t k = 0; k < read.ff.size(); ++k) EXPECT_FLOAT_EQ(read.ff[k], generated.ff[k]) << k;
  for (size_t j = 0; j < read.values.size(); ++j)
    EXPECT_NEAR(read.values[j], generated.values[j], 1e-5f * std::max(1.0f, std::fabs(generated.values[j]))) << j;
}
