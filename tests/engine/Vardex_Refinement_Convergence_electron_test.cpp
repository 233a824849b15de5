// A whole electron powder refinement of NaCl: the pattern of tools/engine_fixtures/make_nacl_pattern.py with the
// Mott-Bethe factors of the X-ray coefficients comes back to the generator's values, the listing says how the
// factors were made, and the rewritten control file starts a second run at the converged point.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::convergence_cycle;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;

struct True_Value {
  const char* name;
  float got;
  double value;
  double tolerance;  // absolute
};

// The generator's values against those of the run just made. The rewritten file carries occupancies with five
// decimals (1/48 becomes 0.02083): the scale is compared as scale x (48 occupancy)^2, the product the pattern
// determines.
std::vector<True_Value> true_values() {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const float occ48 = 48.0f * RD::Atoms(1).Val(5);
  return {
      {"Zero", RD::Pattern(1).Glb(1), 0.02, 2e-4},
      {"b0", RD::Pattern(1).Glb(14), 100.0, 1e-2},
      {"b1", RD::Pattern(1).Glb(15), -10.0, 1e-2},
      {"B(Na)", RD::Atoms(1).Val(4), 1.6, 1e-3},
      {"B(Cl)", RD::Atoms(2).Val(4), 1.1, 1e-3},
      {"Scale", pp.Val(1) * occ48 * occ48, 0.15, 0.15e-4},
      {"U", pp.Val(3), 0.10, 0.10e-4},
      {"V", pp.Val(4), -0.15, 0.15e-4},
      {"W", pp.Val(5), 0.10, 0.10e-4},
      {"Y", pp.Val(16), 0.03, 0.03e-4},
      {"a", RD::Phase(1).Cell->Lengths(1), 5.6402, 2e-5},
  };
}

void expect_true_values(const char* run) {
  for (const True_Value& t : true_values())
    EXPECT_NEAR(static_cast<double>(t.got), t.value, t.tolerance) << run << ": " << t.name;
}

// Dum 1 keeps its refinement meaning for observed electron data: the job is no pattern calculation and writes no
// randomised pattern.
std::string electron_job(bool dum) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_e0.pcr");
  if (dum) {
    const std::string line = "   1   0   1   0   0   0   0\n";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, line.size(), "   1   1   1   0   0   0   0\n");
  }
  return text;
}

TEST(Electron_Convergence, NaClElectronPatternReachesTheGeneratorsValues) {
  for (bool dum : {false, true}) {
    SCOPED_TRACE(dum ? "Dum 1" : "Dum 0");
    engine_test::Scratch_Folder folder(dum ? "electron_convergence_dum" : "electron_convergence");
    engine_test::write_file("nacl_e0.pcr", electron_job(dum));
    engine_test::write_file("nacl_e.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_e.dat"));
    const Main_Result first = run_main_program({"nacl_e0"});
    EXPECT_EQ(first.code, 0);
    ASSERT_FALSE(first.console.empty());
    EXPECT_EQ(first.console.back(), " => END");
    const int c = convergence_cycle(first.console);
    EXPECT_GE(c, 1);
    EXPECT_LE(c, 15);
    EXPECT_EQ(RD::Run.Dum, dum ? 1 : 0);
    expect_true_values("first run");
    EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);
    EXPECT_FALSE(std::filesystem::exists("nacl_e0.sim"));
    if (dum) continue;

    // The listing: the kind of data, the Mott-Bethe note, and species lines without anomalous terms.
    const std::vector<std::string> out = engine_test::file_lines("nacl_e0.out");
    EXPECT_TRUE(has_line(out, " => Global Refinement of Electron diffraction data "));
    EXPECT_TRUE(has_line(out, "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * "
                              "(Z-fx(s))/s^2 } "));
    EXPECT_TRUE(has_line(out, "    for calculating Electron Diffraction Scattering Factors."));
    EXPECT_TRUE(has_line(out, "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
                              "Sum{a(i)exp(-b(i)*s^2)}+c  "));
    int species = 0;
    for (const std::string& l : out)
      if (l.rfind(" NA   ", 0) == 0 || l.rfind(" CL   ", 0) == 0) {
        ++species;
        ASSERT_EQ(l.size(), 6u + 13u * 9u) << l;
        EXPECT_EQ(l.substr(l.size() - 18), "   0.0000   0.0000") << l;
      }
    EXPECT_EQ(species, 2);

    // The rewritten control file reads back to the converged run: a second run stays there.
    const Main_Result second = run_main_program({"nacl_e0"});
    EXPECT_EQ(second.code, 0);
    const int c2 = convergence_cycle(second.console);
    EXPECT_GE(c2, 1);
    EXPECT_LE(c2, 2);
    EXPECT_EQ(RD::Pattern(1).Job, 4);
    EXPECT_EQ(RD::Phase_Pattern(1, 1).Jtyp, 4);
    expect_true_values("second run");
  }
}

// The same job with Na given as an entry of the control file (Nsc 1) with the table's coefficients: the entry's
// element gives the atomic number of the Mott-Bethe factor, so the run comes to the same values. An entry whose
// name is no element has no atomic number: the run stops naming it, with exit status 1.
std::string electron_job_with_entry(const std::string& symbol) {
  std::string text = electron_job(false);
  text = engine_test::replaced(text, "   4   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
                               "   4   7   0   0   1   0   0   0   0   0   0   0   0   0\n");
  text = engine_test::replaced(
      text, "   10.0000   0.050000   145.0000   0.000   0.000\n!\n",
      "   10.0000   0.050000   145.0000   0.000   0.000\n! Additional scattering factors for Pattern#  1\n" + symbol +
          "      0.00000    0.00000   0\n     4.76260      3.28500      3.17360      8.84220      1.26740      0.31360"
          "      1.11280    129.42400      0.67600\n!\n");
  if (symbol != "na") text = engine_test::replaced(text, "Na     NA     0.00000", "Na     " + symbol + "     0.00000");
  return text;
}

TEST(Electron_Convergence, AUserEntryTakesTheAtomicNumberOfItsElement) {
  engine_test::Scratch_Folder folder("electron_user_entry");
  engine_test::write_file("nacl_e.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_e.dat"));
  engine_test::write_file("nacl_u.pcr", electron_job_with_entry("na"));
  const Main_Result run = run_main_program({"nacl_u"});
  EXPECT_EQ(run.code, 0);
  EXPECT_GE(convergence_cycle(run.console), 1);
  expect_true_values("user entry");
  EXPECT_LT(PS::Pattern_Statistics(1).Rwp, 0.01f);

  engine_test::write_file("nacl_x.pcr", electron_job_with_entry("xx"));
  const Main_Result refused = run_main_program({"nacl_x"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(has_line(refused.console,
                       " =>  No atomic number for the Mott-Bethe factor: the electron scattering entry xx names no "
                       "element"));
}

}  // namespace
