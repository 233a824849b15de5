// The structure CIF of a whole NaCl neutron job, from the run's data after its last cycle, and the refusal of the
// CIF files this build does not write yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "rt/text.hpp"
#include "support/cif_check_support.hpp"

namespace {

namespace fs = std::filesystem;

void copy_job(const std::string& rpa_line, const std::string& job = "nacl_n") {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + job + ".pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  const size_t at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, flags.size(), "!Mat Pcr NLI Rpa Sym Sho\n" + rpa_line + "\n");
  engine_test::write_file(job + ".pcr", pcr);
  engine_test::write_file(job + ".dat", engine_test::read_text(engine_test::Data_Dir + job + ".dat"));
}

std::string item(const std::vector<std::string>& l, const std::string& tag) {
  for (const std::string& s : l)
    if (s.rfind(tag + " ", 0) == 0) return vx::rt::trim(vx::rt::adjustl(s.substr(tag.size())));
  return "<none>";
}

TEST(StructureCifRun, NaClFromTheRunData) {
  engine_test::Scratch_Folder folder("cif_run");
  copy_job("   0   1   0   0   0   0");
  ASSERT_EQ(engine_test::run_main_program({"nacl_n"}).code, 0);
  ASSERT_TRUE(Vardex_Cif_Files::Write_Phase_Cif_File("nacl_n.cif", 1, 1));
  vxtest::ExpectValidCif("nacl_n.cif");
  const std::vector<std::string> l = engine_test::file_lines("nacl_n.cif");
  EXPECT_EQ(item(l, "_symmetry_space_group_name_H-M"), "'F m -3 m'");
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("'", 0) == 0; }), 192);
  EXPECT_EQ(item(l, "_cell_length_b"), item(l, "_cell_length_a"));
  EXPECT_NE(item(l, "_cell_length_a").find('('), std::string::npos);  // the refined cell carries its deviation
  EXPECT_EQ(item(l, "_diffrn_radiation_type"), "'Constant Wavelength Neutron Diffraction'");
  // Both species with their scattering lengths, and every site with its values.
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.find("V.F._Sears_Neutron_News_3_26_(1992)") != std::string::npos; }),
            2);
  const float rp = std::stof(item(l, "_pd_proc_ls_prof_R_factor"));
  EXPECT_GT(rp, 0.0f);
  EXPECT_LT(rp, 1.0f);  // a fraction
}

TEST(StructureCifRun, RpaWritesTheStructureAndPowderPatternCifs) {
  for (const char* rpa : {"-1", "-4", "-5"}) {
    engine_test::Scratch_Folder folder("cif_files");
    copy_job(std::string("   0   1   0  ") + rpa + "   0   0");
    const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
    EXPECT_EQ(r.code, 0) << rpa;
    const std::vector<std::string> vesta = engine_test::file_lines("nacl_n.vesta");
    EXPECT_NE(std::find(vesta.begin(), vesta.end(), "nacl_n.cif"), vesta.end()) << rpa;  // the file just written
    vxtest::ExpectValidCif("nacl_n.cif");
    vxtest::ExpectValidCif("nacl_n_prof.cif");
    const std::vector<std::string> prof = engine_test::file_lines("nacl_n_prof.cif");
    EXPECT_EQ(std::count(prof.begin(), prof.end(), "data_nacl_n"), 1) << rpa;
    // Every point of the pattern is a row, and the count says so.
    EXPECT_EQ(item(prof, "_pd_proc_number_of_points"), "2701") << rpa;
    const auto rows = std::count_if(prof.begin(), prof.end(), [](const std::string& s) {
      return s.size() > 20 && s.find("  o  ") != std::string::npos;
    });
    EXPECT_GT(rows, 5) << rpa;
    EXPECT_EQ(std::count(prof.begin(), prof.end(), "_diffrn_radiation_probe                neutrons "), 1) << rpa;
  }
}

// A commensurate magnetic phase given by operators gets the P 1 file of its magnetic cell beside the structure CIF.
TEST(StructureCifRun, MagneticPhaseGetsItsP1File) {
  engine_test::Scratch_Folder folder("cif_magnetic");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  const engine_test::Main_Result r = engine_test::run_main_program({"mnf2_m"});
  ASSERT_EQ(r.code, 0);
  vxtest::ExpectValidCif("mnf2_m.cif");
  vxtest::ExpectValidCif("mnf2_m1.mcif");
  const auto l = engine_test::file_lines("mnf2_m1.mcif");
  EXPECT_EQ(std::count(l.begin(), l.end(), "data_mnf2_m1"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "GM  '0,0,0'"), 1);
  std::vector<std::string> moments;
  bool in_moments = false;
  for (const std::string& s : l) {
    if (s == "_atom_site_moment_crystalaxis_z") in_moments = true;
    else if (in_moments && !s.empty()) moments.push_back(s);
  }
  // The two Mn of the cell carry opposite moments; the F atoms none.
  ASSERT_EQ(moments.size(), 6u);
  EXPECT_EQ(moments[0], "Mn_1           0.00000       0.00000       4.60000");
  EXPECT_EQ(moments[1].substr(0, 4), "Mn_2");
  EXPECT_EQ(moments[1].substr(moments[1].size() - 14), "      -4.60000");
  EXPECT_EQ(moments[5].substr(0, 4), "F_4 ");
}

// The same structure given by basis functions in a phase of its own (phase 2) gives the same moments.
TEST(StructureCifRun, BasisFunctionPhaseGetsItsP1File) {
  engine_test::Scratch_Folder folder("cif_magnetic_basis");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  const std::string pcr = engine_test::read_text(engine_test::Data_Dir + "mnf2_m_basis.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  engine_test::write_file("mnf2_m_basis.pcr", std::string(pcr).replace(pcr.find(flags), flags.size(),
                                                                       "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0\n"));
  ASSERT_EQ(engine_test::run_main_program({"mnf2_m_basis"}).code, 0);
  EXPECT_FALSE(fs::exists("mnf2_m_basis1.mcif"));
  vxtest::ExpectValidCif("mnf2_m_basis2.mcif");
  const auto l = engine_test::file_lines("mnf2_m_basis2.mcif");
  EXPECT_EQ(std::count(l.begin(), l.end(), "Mn_1           0.00000       0.00000       4.60000"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "Mn_2           0.00000       0.00000      -4.60000"), 1);
}

// A phase given by its magnetic space group gets the magnetic CIF of that group, all 16 operators of P4_2'/mnm'.
TEST(StructureCifRun, MagneticGroupPhaseGetsItsMcif) {
  engine_test::Scratch_Folder folder("cif_magnetic_group");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  const std::string pcr = engine_test::read_text(engine_test::Data_Dir + "mnf2_m_group.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  engine_test::write_file("mnf2_m_group.pcr", std::string(pcr).replace(pcr.find(flags), flags.size(),
                                                                       "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0\n"));
  ASSERT_EQ(engine_test::run_main_program({"mnf2_m_group"}).code, 0);
  vxtest::ExpectValidCif("mnf2_m_group.cif");
  vxtest::ExpectValidCif("mnf2_m_group1.mcif");
  const auto l = engine_test::file_lines("mnf2_m_group1.mcif");
  for (const char* want : {"data_mnf2_m_group1", "_space_group.magn_number_BNS 136.499",
                           "_space_group.magn_name_BNS   P4_2'/mnm'", "_parent_space_group_name_H-M  \"P42/mnm\"",
                           "_cell_length_b     4.87340", "   9  -x,-y,-z,+1", "  16  -y,-x,z,-1",
                           " Mn Mn  0.00000  0.00000  0.00000  0.00380  1.00000 Uiso", " Mn  0.00000  0.00000  4.60(2)"})
    EXPECT_EQ(std::count(l.begin(), l.end(), std::string(want)), 1) << want;
  EXPECT_EQ(std::count(l.begin(), l.end(), "  17  x,y,z,+1"), 0);
  // The phase's VESTA file imports that file by the name it was written under.
  const auto v = engine_test::file_lines("mnf2_m_group1.vesta");
  const auto at = std::find(v.begin(), v.end(), "IMPORT_STRUCTURE");
  ASSERT_NE(at, v.end());
  ASSERT_NE(at + 1, v.end());
  EXPECT_EQ(*(at + 1), "mnf2_m_group1.mcif");
}

// The same group with spherical moments (Jbt -10) is not written yet: the job says so in one line and writes nothing.
TEST(StructureCifRun, SphericalGroupMcifIsRefusedInOneLine) {
  engine_test::Scratch_Folder folder("cif_magnetic_spherical");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "mnf2_m_group.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  const std::string phase = "\n   2   0   0  10   2   0   0";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  ASSERT_NE(pcr.find(phase), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0\n");
  pcr.replace(pcr.find(phase), phase.size(), "\n   2   0   0 -10   2   0   0");
  engine_test::write_file("mnf2_m_group.pcr", pcr);
  const engine_test::Main_Result r = engine_test::run_main_program({"mnf2_m_group"});
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(),
                       " => Not available in this build: Rpa -1 (magnetic CIF files of magnetic space groups with "
                       "spherical moments or symmetry modes)"),
            1);
  EXPECT_FALSE(fs::exists("mnf2_m_group.cif"));
  EXPECT_FALSE(fs::exists("mnf2_m_group1.mcif"));
}

}  // namespace
