// Whole runs that turn one structure into the files of other programs: a CIF named on the command line with every
// conversion of the settings, the structure-solution inputs asked for at the prompt, and a SHELX result file
// carried through MATR into the two transformed instruction files. Logs and files against golden copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/listing_support.hpp"
#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

const std::string Family = "tabrix/structure_runs";

class TabrixStructureOutputs : public tabrix_test::RunTest {
 protected:
  TabrixStructureOutputs() : RunTest("tabrix_structure_outputs_", true) {}
  void Copy(const std::string& fixture, const std::string& name) {
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / fixture, work_ / name);
  }
  void ExpectGolden(const std::string& written, const std::string& golden) {
    ASSERT_TRUE(fs::exists(work_ / written)) << written;
    vxtest::ExpectSameLines(vxtest::ReadLines((work_ / written).string()), vxtest::Fixture(Family, golden), written);
  }
  static int Count(const Lines& lines, const std::string& text) { return tabrix_test::count_containing(lines, text); }
};

TEST_F(TabrixStructureOutputs, CifWithEveryConversionOfTheSettings) {
  std::ofstream(settings_ / "tabrix.ini", std::ios::app)
      << "\n[COMMAND LINE ARGUMENTS]\ncreate_INS = 1\ncreate_PCR = 1\ncreate_QVL = 1\ncreate_SVZ = 1\n"
         "create_CEL = 1\ncreate_ACE = 1\ncreate_CIF_PYMOL = 1\n";
  Copy("tabrix/readers/p21c.cif", "p21c.cif");
  const tabrix_test::Run r = Tabrix({"p21c.cif"});
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture(Family, "p21c_cif_conversions.log"), "log");
  vxtest::ExpectSameLines(r.screen, r.log, "screen");
  for (const char* name : {"p21c_cif.INS", "p21c_cif.PCR", "p21c_cif.QVL", "p21c_cif.SVZ", "p21c_cif_pml.CIF",
                           "p21c_cif.CEL", "p21c_cif.ACE"}) {
    ExpectGolden(name, name);
  }
  // The TABs and the degree sign of the CaRIne file are bytes the line reader would hide.
  std::ifstream ace(work_ / "p21c_cif.ACE", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(ace)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("a=7.12340\tb=9.34560\tc=11.20120"), std::string::npos);
}

TEST_F(TabrixStructureOutputs, SolutionInputsAtThePromptFromTheSameCif) {
  Copy("tabrix/readers/p21c.cif", "p21c.cif");
  Copy("tabrix/structure_runs/p21c.hkl", "p21c.hkl");
  const tabrix_test::Run r = Tabrix({}, "READ_CIF p21c.cif\nFILE p21c.hkl\nCREATE_SOLVE\nxx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture(Family, "p21c_create_solve.log"), "log");
  for (const char* name : {"tabrix_SIR97.in", "tabrix_SHELXS.ins", "tabrix_SUPERFLIP.in"}) ExpectGolden(name, name);
  // struct.cif carries the hour it was written: every other line is the golden one.
  Lines written = vxtest::ReadLines((work_ / "struct.cif").string());
  Lines golden = vxtest::Fixture(Family, "struct.cif");
  ASSERT_EQ(written.size(), golden.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (golden[i].rfind("_audit_creation_date", 0) == 0) {
      EXPECT_EQ(written[i].rfind("_audit_creation_date", 0), 0u);
      continue;
    }
    EXPECT_EQ(written[i], golden[i]) << "struct.cif line " << i + 1;
  }
}

TEST_F(TabrixStructureOutputs, ResultFileThroughMatrIntoBothTransformedFiles) {
  Copy("tabrix/shelx_reader/p21c_example.res", "p21c.res");
  // At the prompt: the file read, then the matrix (a and b exchanged, c reversed).
  tabrix_test::Run r = Tabrix({}, "READ_INS p21c.res\nMATR 0 1 0 1 0 0 0 0 -1\nxx\n");
  EXPECT_EQ(r.status, 0);
  vxtest::ExpectSameLines(r.log, vxtest::Fixture(Family, "p21c_res_matr_prompt.log"), "prompt log");
  ExpectGolden("PLINTHOR_transf.ins", "PLINTHOR_transf.ins");
  EXPECT_FALSE(fs::exists(work_ / "PLINTHOR_new.ins"));

  // The matrix typed first, then the result file read from the start menu: the run of the file writes the SYMM
  // card of the file carried into the new axes, never the identity of the whole group's list.
  fs::remove(work_ / "PLINTHOR_transf.ins");
  r = Tabrix({}, "MATR 0 1 0 1 0 0 0 0 -1\nx\n2\np21c.res\n\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Count(r.log, "    SYMM#  1 : x+1/2,  -y,  -z+1/2"), 1);
  EXPECT_EQ(Count(r.log, "    > New Space group: P 21/c 1 1"), 1);
  ExpectGolden("PLINTHOR_new.ins", "PLINTHOR_new.ins");
}

// A CIF that names neither its formula nor Z: the SHELXL file takes its species from the sites' types, their
// contents per cell from the multiplicities and occupancies (one formula unit, the cell's), and the anisotropic U.
TEST_F(TabrixStructureOutputs, CifWithoutFormulaOrZGivesSHELXLTheSpeciesOfItsSites) {
  Copy("tabrix/structure_runs/p21c_sites_only.cif", "p21c_sites_only.cif");
  const tabrix_test::Run r = Tabrix({}, "READ_CIF p21c_sites_only.cif\nCREATE_INS\nxx\n");
  EXPECT_EQ(r.status, 0);
  ExpectGolden("p21c_sites_only_CIF.INS", "p21c_sites_only_CIF.INS");
}

}  // namespace
