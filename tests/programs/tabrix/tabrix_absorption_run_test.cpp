// Whole runs of the absorption coefficient: rock salt at Mo Ka with its crystal size, a TRANSMISSION distance and
// the SADABS factor of import.cif, typed at the prompt (SFAC, MU) and as a batch from menu choice 2, archived under
// ACTA.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

const std::string Keywords = "CELL 5.64 5.64 5.64 90 90 90\nBEAM X_MO\nSIZE 0.1 0.2 0.3\nTRANSMISSION 0.2 0.5\nACTA\n";

class TabrixAbsorptionRunTest : public tabrix_test::RunTest {
 protected:
  TabrixAbsorptionRunTest() : RunTest("tabrix_absorption_run_", false) {}
  void SetUp() override {
    RunTest::SetUp();
    std::ofstream(work_ / "import.cif") << "data_import\n# Ratio of minimum to maximum apparent transmission: 0.81\n";
  }
  void Expect_Report(const Lines& log, int reports) {
    EXPECT_EQ(count_containing(log, "  ----  Wavelength Ka_Mo =    0.70932 A"), reports);
    EXPECT_EQ(count_containing(log, "   > mu:     17.68056 cm-1"), reports);
    EXPECT_EQ(count_containing(log, "    . Min of transmission (for x =   0.3000 mm) =     0.5884"), reports);
    EXPECT_EQ(count_containing(log, "    Tmin = Tmax *   0.8100 =   0.6787"), reports);
    EXPECT_EQ(count_containing(log, "           0.5000                        0.4131"), reports);
    EXPECT_EQ(count_containing(log, "Not available"), 0);
    const Lines cif = vxtest::ReadLines((work_ / "tabrix.cif").string());
    EXPECT_EQ(count_containing(cif, "_exptl_crystal_F_000" + std::string(26, ' ') + "   112.0"), 1);
    EXPECT_EQ(count_containing(cif, "_exptl_absorpt_coefficient_mu" + std::string(25, ' ') + "  1.768"), 1);
    EXPECT_EQ(count_containing(cif, "_exptl_absorpt_correction_T_min                         0.588"), 1);
    EXPECT_EQ(count_containing(cif, "_exptl_absorpt_correction_T_max                         0.838"), 1);
  }
};

TEST_F(TabrixAbsorptionRunTest, TypedAtThePrompt) {
  // SFAC runs the formula chain with the absorption; MU runs it again; TRANSMISSION only stores its distances.
  const tabrix_test::Run r = Tabrix({}, Keywords + "SFAC NA CL\n4 4\nMU\nTRANSMISSION 1\nEND\n");
  EXPECT_EQ(r.status, 0);
  Expect_Report(r.log, 2);
  EXPECT_EQ(count_containing(r.log, "           1.0000                        0.1707"), 0);
}

TEST_F(TabrixAbsorptionRunTest, AsABatchFromTheMenu) {
  std::ofstream(work_ / "nacl.qvl") << Keywords << "SFAC NA CL\nUNIT 4 4\nMU\n";
  const tabrix_test::Run r = Tabrix({}, "x\n2\nnacl\n0\n");
  EXPECT_EQ(r.status, 0);
  Expect_Report(r.log, 1);  // the batch does not consult MU: the cell and its content decide
}

}  // namespace
