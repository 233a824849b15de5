// The NaCl time-of-flight bank end to end: the refinement at the generator's values stays there, one from a
// perturbed start reaches them, and the calculation twin reproduces the generator's pattern point by point.
#include <gtest/gtest.h>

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
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace PC = Vardex_Profile_Calculation;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::read_text;
using engine_test::Scratch_Folder;

// The counts of the generator's file, after its header line.
std::vector<double> generator_counts(const std::string& file = "nacl_tof.dat") {
  std::istringstream in(read_text(Data_Dir + file));
  std::string header;
  std::getline(in, header);
  std::vector<double> y;
  for (double v; in >> v;) y.push_back(v);
  return y;
}

// The refined values against the generator's: a to 2e-5, Zero to 0.02, B to 1e-3, the others to 1e-4 relative.
// occ48 is 48 times the occupancy the run holds: a rewritten file carries 0.02083 for 1/48, and the scale takes
// up the difference, so it is compared as scale x occ48^2, the product the pattern determines. beta1 and alph1,
// barely determined, may be given more room.
void expect_generator_values(double occ48, double beta1_relative = 1e-4, double alpha1_relative = 1e-4) {
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Zero)), 5.0, 0.02);
  EXPECT_NEAR(dbl(RD::Atoms(1).Val(RD::atom::Biso)), 1.20, 1e-3);
  EXPECT_NEAR(dbl(RD::Atoms(2).Val(RD::atom::Biso)), 0.90, 1e-3);
  const std::pair<double, double> relative[] = {
      {dbl(pp.Val(RD::slot::Scale)) * occ48 * occ48, 0.8},
      {dbl(pp.Val(RD::slot::Asy2)), 0.03},
      {dbl(pp.Val(RD::slot::V)), 25.0},
      {dbl(pp.Val(RD::slot::U)), 1.5},
      {dbl(p.Glb(RD::glb::Back(1))), 50.0},
      {dbl(p.Glb(RD::glb::Back(2))), -5.0}};
  for (const auto& [got, want] : relative) EXPECT_NEAR(got, want, 1e-4 * std::fabs(want)) << want;
  EXPECT_NEAR(dbl(pp.Val(RD::slot::Asy3)), 0.6, alpha1_relative * 0.6);
  EXPECT_NEAR(dbl(pp.Val(RD::slot::Asy4)), 0.005, beta1_relative * 0.005);
  // Dtt2 moves the back peaks by 1e-3 d^2 microseconds per 1e-3, about the resolution of a single-precision
  // position there: it is held to a unit and a half of that, since the rounding of the normal equations' sums (the
  // order of the partial sums, fused multiply-adds) moves the value it settles on by a few tenths of the unit.
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Dtt2)), -2.0, 1.5e-3);
}

// A control file with its Job line replaced.
std::string with_job_line(const std::string& line, const std::string& pcr = "nacl_tof0.pcr") {
  std::string job = read_text(Data_Dir + pcr);
  const size_t at = job.find("\n  -1 ");
  job.replace(at + 1, job.find('\n', at + 1) - at, line);
  return job;
}

// The largest relative deviation of the calculated pattern and background from the generator's file.
void expect_generator_pattern(const std::string& file, double tolerance) {
  const std::vector<double> y = generator_counts(file);
  ASSERT_EQ(RD::Pattern(1).NPTS, static_cast<int>(y.size()));
  double worst = 0.0;
  int at = 0;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
    const double calc = dbl(D::YC(i, 1)) + dbl(PC::Background_Value(i, 1));
    const double rel = std::fabs(calc - y[static_cast<size_t>(i - 1)]) / std::fabs(y[static_cast<size_t>(i - 1)]);
    if (rel > worst) worst = rel, at = i;
  }
  EXPECT_LT(worst, tolerance) << "at point " << at;
}

}  // namespace

// Started at the generator's values the bank converges where it started: Rwp below 0.01 %, every refined value
// within a few parts in 1e5 of the generator's (a to 2e-5, Zero to 0.02, B to 1e-3, the others to 1e-4 relative).
TEST(Tof_Refinement, NaclBankConvergesAtTheGeneratorValues) {
  Scratch_Folder folder("tof_refinement");
  engine_test::set_up_job("nacl_tof0.pcr", "nacl_tof", "nacl_tof.dat");
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1);
  const int cycle = engine_test::convergence_cycle(r.lines);
  EXPECT_GE(cycle, 1);
  EXPECT_LE(cycle, 15);
  bool rwp_small = false;
  for (const std::string& l : r.lines)
    if (l.rfind(" => Rp:", 0) == 0) rwp_small = std::stod(l.substr(l.find("Rwp:") + 4)) < 0.01;
  EXPECT_TRUE(rwp_small);

  expect_generator_values(1.0);
}

// The calculation twin (Job -3) at the generator's values gives the generator's counts at every point.
TEST(Tof_Refinement, CalculationTwinReproducesTheGenerator) {
  Scratch_Folder folder("tof_calculation");
  const std::string job = with_job_line("  -3   9   0   0   0   0   0   0   0   0   1   0   0   0\n");
  engine_test::set_up_job_text(job, "nacl_tof", "nacl_tof.dat");
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1);
  // A single-precision position near 2e4 microseconds is resolved to a few 1e-3 microseconds, and the steep flanks
  // of the back peaks change by a few per cent per microsecond: 1e-4 is what the positions allow there.
  expect_generator_pattern("nacl_tof.dat", 1e-4);
}

// The epithermal-thermal crossover (profile 10): the calculation twin gives the generator's counts, and the
// refinement from the generator's values stays there, the crossover and both calibrations included. The decay
// constants trade with the crossover and the thermal zero (both move the back of the peaks where the branches
// meet): the rounding of the single-precision pattern moves them by up to a few parts in 1e3.
TEST(Tof_Refinement, CrossoverBankReproducesAndKeepsTheGeneratorValues) {
  {
    Scratch_Folder folder("tof_cross_calculation");
    const std::string job =
        with_job_line("  -3  10   0   0   0   0   0   0   0   0   1   0   0   0\n", "nacl_tof_cross0.pcr");
    engine_test::set_up_job_text(job, "nacl_tof_cross", "nacl_tof_cross.dat");
    const engine_test::Cycle_Run r = engine_test::run_cycles();
    engine_test::close_job();
    EXPECT_EQ(r.status, -1);
    // The crossover's position is a sum of two branches, each rounded near 2e4 microseconds.
    expect_generator_pattern("nacl_tof_cross.dat", 2e-4);
  }
  Scratch_Folder folder("tof_cross_refinement");
  engine_test::set_up_job("nacl_tof_cross0.pcr", "nacl_tof_cross", "nacl_tof_cross.dat");
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const int cycle = engine_test::convergence_cycle(r.lines);
  EXPECT_GE(cycle, 1);
  EXPECT_LE(cycle, 15);
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-5);
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Zero)), 5.0, 0.02);
  EXPECT_NEAR(dbl(p.Glb(RD::glb::Zerot)), -20.0, 0.1);
  EXPECT_NEAR(dbl(RD::Atoms(1).Val(RD::atom::Biso)), 1.20, 1e-3);
  EXPECT_NEAR(dbl(RD::Atoms(2).Val(RD::atom::Biso)), 0.90, 1e-3);
  const struct {
    const char* name;
    double got, want, relative;
  } cases[] = {{"Scale", dbl(pp.Val(RD::slot::Scale)), 0.8, 1e-4},
               {"Sig-2", dbl(pp.Val(RD::slot::U)), 1.5, 1e-4},
               {"Sig-1", dbl(pp.Val(RD::slot::V)), 25.0, 1e-4},
               {"b0", dbl(p.Glb(RD::glb::Back(1))), 50.0, 1e-4},
               {"b1", dbl(p.Glb(RD::glb::Back(2))), -5.0, 1e-4},
               {"x-cross", dbl(p.Glb(RD::glb::X_Cross)), 0.9, 1e-3},
               {"Width", dbl(p.Glb(RD::glb::Width)), 2.0, 1e-3},
               {"beta0", dbl(pp.Val(RD::slot::Asy2)), 5.0, 1e-2},
               {"beta1", dbl(pp.Val(RD::slot::Asy4)), 10.0, 1e-2},
               {"alph0t", dbl(pp.Val(RD::slot::Alph0t)), 3.0, 1e-2},
               {"beta0t", dbl(pp.Val(RD::slot::Beta0t)), 30.0, 1e-2}};
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, c.relative * std::fabs(c.want)) << c.name;
}

// Counting noise on the bank, counted a thousand times longer than the noise-free one (scale and background a
// thousand times larger): a chi-square near 1 and every refined value within three standard deviations of the
// generator's. The weights come from the calculated counts (Iwg 1): the observed counts as weights would pull the
// scale and the background down by about one count a point.
TEST(Tof_Refinement, NoisyBankIsStatisticallySound) {
  Scratch_Folder folder("tof_noisy");
  ASSERT_NO_FATAL_FAILURE(engine_test::refine_noisy_job("nacl_tof_noisy.pcr", "nacl_tof_noisy", "nacl_tof_noisy.dat"));
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  // Parameter numbers in the order of the control file's codes.
  engine_test::expect_within_three_sigma({{"Zero", 1, dbl(p.Glb(RD::glb::Zero)), 5.0},
                                          {"Dtt2", 2, dbl(p.Glb(RD::glb::Dtt2)), -2.0},
                                          {"b0", 3, dbl(p.Glb(RD::glb::Back(1))), 50000.0},
                                          {"b1", 4, dbl(p.Glb(RD::glb::Back(2))), -5000.0},
                                          {"B(Na)", 5, dbl(RD::Atoms(1).Val(RD::atom::Biso)), 1.20},
                                          {"B(Cl)", 6, dbl(RD::Atoms(2).Val(RD::atom::Biso)), 0.90},
                                          {"Scale", 7, dbl(pp.Val(RD::slot::Scale)), 800.0},
                                          {"Sig-2", 8, dbl(pp.Val(RD::slot::U)), 1.5},
                                          {"Sig-1", 9, dbl(pp.Val(RD::slot::V)), 25.0},
                                          {"a", 10, dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402},
                                          {"beta0", 11, dbl(pp.Val(RD::slot::Asy2)), 0.03},
                                          {"alph1", 12, dbl(pp.Val(RD::slot::Asy3)), 0.6},
                                          {"beta1", 13, dbl(pp.Val(RD::slot::Asy4)), 0.005}});
}

// From a cell of 5.635 and the other values 5-20 % off, with alph1 held at its wrong start (the rise of the
// peaks, a few microseconds under widths of 3 to 17, is barely determined: refined from the first cycle on it runs
// away and takes the cell with it), the bank converges to the cell within 2e-4. Freed in the rewritten file, alph1
// converges in the second run, and a run from that file again reaches the generator's values.
TEST(Tof_Refinement, PerturbedBankConvergesFromTheRewrittenFile) {
  Scratch_Folder folder("tof_perturbed");
  engine_test::write_file("nacl_tof.pcr", read_text(Data_Dir + "nacl_tof.pcr"));
  engine_test::write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  auto run = [](const char* what) {
    const engine_test::Main_Result r = engine_test::run_main_program({"nacl_tof"});
    EXPECT_EQ(r.code, 0) << what;
    const int c = engine_test::convergence_cycle(r.console);
    EXPECT_GE(c, 1) << what;
    EXPECT_LE(c, 15) << what;
  };
  run("held alph1");
  EXPECT_NEAR(dbl(RD::Phase(1).Cell->Lengths(1)), 5.6402, 2e-4);
  EXPECT_NEAR(dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Asy3)), 0.66, 1e-6);

  std::string job = read_text("nacl_tof.pcr");
  const std::string held = "      111.00        0.00      121.00", count = "      12    !Number";
  ASSERT_NE(job.find(held), std::string::npos);
  ASSERT_NE(job.find(count), std::string::npos);
  job.replace(job.find(held), held.size(), "      111.00      131.00      121.00");
  job.replace(job.find(count), count.size(), "      13    !Number");
  engine_test::write_file("nacl_tof.pcr", job);
  run("alph1 freed");
  run("again from the rewritten file");
  // Its shifts fall below the convergence test's 0.01 su long before beta1 is settled: from this start it stops a
  // little over 1e-4 away; alph1, whose deviation is four times its value, within a hundredth of it, 1e-3 away.
  expect_generator_values(48.0 * dbl(RD::Atoms(1).Val(RD::atom::Occ)), 3e-4, 1e-3);
}
