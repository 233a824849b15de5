// The CIF files of whole jobs (structure, powder-pattern, magnetic and VESTA files) from the run's data after the
// last cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Cif_Files.hpp"
#include "final/Vardex_Powder_Cif.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"
#include "support/listing_compare_support.hpp"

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

// The noisy anglesite X-ray job (its background is a fifth of the counts, one region excluded), one cycle, Rpa -1.
void anglesite_cif_job() {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "anglesite_x.pcr");
  pcr = engine_test::replaced(pcr, "  15  0.20", "   1  0.20");
  pcr = engine_test::replaced(pcr,
                              "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                              "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0\n",
                              "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                              "   0   0   1   0   1   0   0   0   0   1   0  -1   0   0   0   0   0\n");
  engine_test::write_file("anglesite_x.pcr", pcr);
  engine_test::write_file("anglesite_x.dat", engine_test::read_text(engine_test::Data_Dir + "anglesite_x.dat"));
}

// The items that a CIF reader takes for Rp and Rwp are those of the observed counts (not corrected for background),
// the c items those of the net counts, and the expected factors go with them: each recomputed from the point loop of
// the _prof.cif (observed counts with their deviations, the calculated counts and the background), where the
// values carry the digits the loop gives them.
TEST(StructureCifRun, ProfileFactorsAreThoseOfThePointLoop) {
  engine_test::Scratch_Folder folder("cif_r_factors");
  anglesite_cif_job();
  ASSERT_EQ(engine_test::run_main_program({"anglesite_x"}).code, 0);
  const std::vector<std::string> prof = engine_test::file_lines("anglesite_x_prof.cif");
  const auto head = std::find(prof.begin(), prof.end(), "_pd_proc_intensity_bkg_calc");
  ASSERT_NE(head, prof.end());
  double ydif = 0.0, yobs = 0.0, ynet = 0.0, wd2 = 0.0, wyobs2 = 0.0, wynet2 = 0.0;
  int rows = 0;
  for (auto it = head + 1; it != prof.end() && it->rfind("_pd_proc_number_of_points", 0) != 0; ++it) {
    std::istringstream in(*it);
    int id = 0;
    double x = 0.0, yc = 0.0, bk = 0.0;
    std::string obs;
    if (!(in >> id >> x >> obs >> yc >> bk)) continue;
    // "value(su)": the su in units of the value's last decimal.
    const size_t open = obs.find('(');
    ASSERT_NE(open, std::string::npos) << *it;
    const std::string value = obs.substr(0, open);
    const size_t point = value.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(value.size() - point - 1);
    const double yo = std::stod(value);
    const double su = std::stod(obs.substr(open + 1)) * std::pow(10.0, -decimals);
    const double w = 1.0 / (su * su), d = yo - yc;
    ydif += std::fabs(d);
    yobs += yo;
    ynet += yo - bk;
    wd2 += w * d * d;
    wyobs2 += w * yo * yo;
    wynet2 += w * (yo - bk) * (yo - bk);
    ++rows;
  }
  ASSERT_EQ(std::to_string(rows), item(prof, "_pd_proc_number_of_points"));
  const std::vector<std::string> sum = engine_test::file_lines("anglesite_x.sum");
  const std::string npc = item(sum, " => N-P+C:");
  ASSERT_NE(npc, "<none>");
  const double dof = std::stod(npc);
  const struct {
    const char* tag;
    double value;
  } want[] = {{"_pd_proc_ls_prof_R_factor", ydif / yobs},
              {"_pd_proc_ls_prof_wR_factor", std::sqrt(wd2 / wyobs2)},
              {"_pd_proc_ls_prof_wR_expected", std::sqrt(dof / wyobs2)},
              {"_pd_proc_ls_prof_cR_factor", ydif / ynet},
              {"_pd_proc_ls_prof_cwR_factor", std::sqrt(wd2 / wynet2)},
              {"_pd_proc_ls_prof_cwR_expected", std::sqrt(dof / wynet2)}};
  // Corrected and uncorrected differ here by a fifth, the loop's rounding moves them by well under 1 %.
  ASSERT_GT(ydif / ynet, 1.15 * ydif / yobs);
  for (const char* file : {"anglesite_x.cif", "anglesite_x_prof.cif"}) {
    const std::vector<std::string> l = engine_test::file_lines(file);
    for (const auto& w : want) {
      const std::string got = item(l, w.tag);
      ASSERT_NE(got, "<none>") << file << " " << w.tag;
      EXPECT_NEAR(std::stod(got), w.value, 0.01 * w.value) << file << " " << w.tag;
    }
  }
}

// A structure CIF that cannot be written under its name is told in one line and ends the run with status 1; the
// other files are written and nothing is left beside the name.
TEST(StructureCifRun, AFileThatCannotBeWrittenIsToldInOneLine) {
  engine_test::Scratch_Folder folder("cif_unwritable");
  copy_job("   0   1   0  -1   0   0");
  fs::create_directory("nacl_n.cif");
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(std::count_if(r.console.begin(), r.console.end(),
                          [](const std::string& s) {
                            return s.rfind(" => ", 0) == 0 && s.find("nacl_n.cif not written") != std::string::npos;
                          }),
            1);
  EXPECT_TRUE(fs::is_directory("nacl_n.cif"));
  EXPECT_FALSE(fs::exists("nacl_n.cif.tmp"));
  vxtest::ExpectValidCif("nacl_n_prof.cif");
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

// A magnetic phase given in P 1 by its one operator, its two Mn with opposite moments: its reflections come from the
// centric form of the symbol (Friedel's law), and its magnetic CIF names the group the phase was given in.
TEST(StructureCifRun, TriclinicMagneticPhaseKeepsItsOwnGroupInItsP1File) {
  engine_test::Scratch_Folder folder("cif_magnetic_triclinic");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  engine_test::write_file("mnf2_m_triclinic.pcr", engine_test::read_text(engine_test::Data_Dir + "mnf2_m_triclinic.pcr"));
  ASSERT_EQ(engine_test::run_main_program({"mnf2_m_triclinic"}).code, 0);
  const auto out = engine_test::file_lines("mnf2_m_triclinic.out");
  EXPECT_EQ(std::count(out.begin(), out.end(), " => Laue symmetry -1    will be used to generate HKL for pattern#   1"), 1);
  vxtest::ExpectValidCif("mnf2_m_triclinic2.mcif");
  const auto l = engine_test::file_lines("mnf2_m_triclinic2.mcif");
  EXPECT_EQ(std::count(l.begin(), l.end(), "_parent_space_group.name_H-M  \"P 1\""), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "Mn1_1          0.00000       0.00000       4.60000"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "Mn2_1          0.00000       0.00000      -4.60000"), 1);
}

// Run again from the file it wrote, the same P 1 job (nothing refined, ATZ as the first run writes it) is the same
// job: the file keeps the group the phase was given in, and the second run lists the same reflections, the same
// listing and the same magnetic CIF.
TEST(StructureCifRun, TriclinicMagneticPhaseRunsAgainAsTheSameJob) {
  engine_test::Scratch_Folder folder("cif_magnetic_triclinic_rerun");
  engine_test::write_file("mnf2_m.dat", engine_test::read_text(engine_test::Data_Dir + "mnf2_m.dat"));
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "mnf2_m_triclinic.pcr");
  const std::pair<const char*, const char*> fixed[] = {
      {"    5    !Number", "    0    !Number"},
      {"    21.00      51.00 ", "     0.00       0.00 "},
      {"41.00    41.00", " 0.00     0.00"},
      {"     11.000", "      0.000"},
      {"     11.000", "      0.000"},
      {"    31.00\n", "     0.00\n"},
      {"   -31.00\n", "     0.00\n"},
      {"   2   0   0   0   0   0   0       0.0000", "   2   0   0   0   0   0   0     185.8680"},
  };
  for (const auto& [from, to] : fixed) {
    const size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, std::string(from).size(), to);
  }
  engine_test::write_file("job.pcr", pcr);
  // A file's lines but the clock's.
  const auto timeless = [](std::vector<std::string> l) {
    std::erase_if(l, [](const std::string& s) {
      return s.find("Date:") != std::string::npos || s.find("CPU Time") != std::string::npos ||
             s.find(" minutes") != std::string::npos;
    });
    return l;
  };
  const auto run = [&] {
    EXPECT_EQ(engine_test::run_main_program({"job"}).code, 0);
    return std::make_pair(timeless(engine_test::file_lines("job.out")), timeless(engine_test::file_lines("job2.mcif")));
  };
  const auto [first_out, first_mcif] = run();
  const auto written = engine_test::file_lines("job.pcr");
  EXPECT_EQ(std::count(written.begin(), written.end(), "P 1                      <--Space group symbol for hkl generation"),
            1);
  const auto [second_out, second_mcif] = run();
  vxtest::ExpectSameListing(second_out, first_out);
  vxtest::ExpectSameListing(second_mcif, first_mcif);
  EXPECT_EQ(std::count(second_out.begin(), second_out.end(),
                       " => Laue symmetry -1    will be used to generate HKL for pattern#   1"),
            1);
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

// A phase given by its magnetic space group gets the magnetic CIF of that group: all 16 operators of P4_2'/mnm', b the
// same text as a, the refined F position and Mn moment.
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
  // The whole file, character for character.
  vxtest::ExpectSameListing(engine_test::file_lines("mnf2_m_group1.mcif"),
                            vxtest::Fixture("engine/final", "mnf2_m_group1.mcif"), "mnf2_m_group1.mcif");
  // The phase's VESTA file imports that file by the name it was written under.
  const auto v = engine_test::file_lines("mnf2_m_group1.vesta");
  const auto at = std::find(v.begin(), v.end(), "IMPORT_STRUCTURE");
  ASSERT_NE(at, v.end());
  ASSERT_NE(at + 1, v.end());
  EXPECT_EQ(*(at + 1), "mnf2_m_group1.mcif");
}

std::string group_job(const std::string& phase_line, const std::string& mn_moment, const std::string& mn_codes) {
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "mnf2_m_group.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  const std::string phase = "\n   2   0   0  10   2   0   0";
  const std::string moment = "\n                 0.00000   0.00000   3.00000   0.00000   0.00000   0.00000   0.00000\n"
                             "                 0.00      0.00     31.00";
  for (const std::string& part : {flags, phase, moment})
    if (pcr.find(part) == std::string::npos) ADD_FAILURE() << "no " << part;
  pcr.replace(pcr.find(flags), flags.size(), "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1   0   0\n");
  pcr.replace(pcr.find(phase), phase.size(), phase_line);
  pcr.replace(pcr.find(moment), moment.size(), "\n                 " + mn_moment + "\n                 " + mn_codes);
  return pcr;
}

// Runs MnF2's group job (as group_job makes it) in the current folder, with its data.
engine_test::Main_Result run_group_job(const std::string& phase_line, const std::string& mn_moment,
                                       const std::string& mn_codes) {
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  engine_test::write_file("mnf2_m_group.pcr", group_job(phase_line, mn_moment, mn_codes));
  return engine_test::run_main_program({"mnf2_m_group"});
}

std::vector<std::string> moment_rows(const std::vector<std::string>& l) {
  std::vector<std::string> rows;
  bool in_moments = false;
  for (const std::string& s : l) {
    if (s == "    _atom_site_moment_crystalaxis_z") in_moments = true;
    else if (in_moments && !s.empty()) rows.push_back(s);
  }
  return rows;
}

// A moment row of the label with no component along a and b (the spherical form may give them as -0) and the
// given text along c.
bool along_c(const std::string& row, const std::string& label, const std::string& c) {
  if (row.rfind(label + " ", 0) != 0 || row.size() < c.size() || row.substr(row.size() - c.size()) != c) return false;
  std::istringstream in(row.substr(label.size()));
  double x = 1.0, y = 1.0;
  in >> x >> y;
  return !in.fail() && std::fabs(x) < 1e-5 && std::fabs(y) < 1e-5;
}

// The same group with spherical moments (Jbt -10): the moments along the axes come from the phase's moment table.
TEST(StructureCifRun, SphericalGroupPhaseGetsItsMcif) {
  engine_test::Scratch_Folder folder("cif_magnetic_spherical");
  // Modulus 3 along c (theta 0), the modulus refined.
  const engine_test::Main_Result r = run_group_job("\n   2   0   0 -10   2   0   0",
                                                   "3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
                                                   "31.00      0.00      0.00");
  ASSERT_EQ(r.code, 0);
  vxtest::ExpectValidCif("mnf2_m_group.cif");
  vxtest::ExpectValidCif("mnf2_m_group1.mcif");
  const auto l = engine_test::file_lines("mnf2_m_group1.mcif");
  EXPECT_EQ(std::count(l.begin(), l.end(), "_space_group.magn_number_BNS 136.499"), 1);
  const std::vector<std::string> rows = moment_rows(l);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(along_c(rows[0], " Mn", "  4.60(2)")) << rows[0];
  EXPECT_TRUE(fs::exists("mnf2_m_group1.vesta"));
}

// A moment table holds 48 magnetic atoms: the 49th gets '?' for its moment, with one warning.
TEST(StructureCifRun, MomentsBeyondTheTableAreUnknown) {
  engine_test::Scratch_Folder folder("cif_magnetic_table");
  copy_job("   0   1   0  -1   0   0", "mnf2_m");
  std::string pcr = group_job("\n  50   0   0 -10   2   0   0",
                              "3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
                              "31.00      0.00      0.00");
  std::string more;
  for (int i = 2; i <= 49; ++i)
    more += ("Mn" + std::to_string(i) + "    ").substr(0, 7) + "MMN2     1   0" +
            vx::rt::sformat("(3f10.5)", 0.01f * static_cast<float>(i), 0.13f, 0.27f) + "   0.30000   0.01000   1   0\n" +
            "                 0.00      0.00      0.00      0.00      0.00\n"
            "                 1.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
            "                 0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  const size_t f = pcr.find("\nF      F ");
  ASSERT_NE(f, std::string::npos);
  pcr.insert(f + 1, more);
  engine_test::write_file("mnf2_m_group.pcr", pcr);
  const engine_test::Main_Result r = engine_test::run_main_program({"mnf2_m_group"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(),
                       " => Warning: the magnetic CIF of phase 1 gives '?' for the moments of the magnetic atoms "
                       "beyond the first 48"),
            1);
  vxtest::ExpectValidCif("mnf2_m_group1.mcif");
  const std::vector<std::string> rows = moment_rows(engine_test::file_lines("mnf2_m_group1.mcif"));
  ASSERT_EQ(rows.size(), 49u);
  EXPECT_TRUE(along_c(rows[47], " Mn48", "  1.00000")) << rows[47];
  EXPECT_EQ(rows[48], " Mn49 ? ? ?");
}

// A phase of displacive and magnetic modes (Jbt -6) gets the magnetic CIF of its group: F where the refined
// displacive amplitude moves it (0.300 + 0.01 A1), with the amplitude's deviation, and the moment the magnetic
// amplitude builds. The structure CIF gives the same site.
TEST(StructureCifRun, SymmetryModePhaseGetsItsMcif) {
  engine_test::Scratch_Folder folder("cif_magnetic_modes");
  fs::copy_file(engine_test::Data_Dir + "modes/mnf2_modes_cif.pcr", "mnf2_modes_cif.pcr");
  fs::copy_file(engine_test::Data_Dir + "mnf2_m.dat", "mnf2_m.dat");
  ASSERT_EQ(engine_test::run_main_program({"mnf2_modes_cif"}).code, 0);
  vxtest::ExpectValidCif("mnf2_modes_cif.cif");
  vxtest::ExpectValidCif("mnf2_modes_cif1.mcif");
  vxtest::ExpectSameListing(engine_test::file_lines("mnf2_modes_cif1.mcif"),
                            vxtest::Fixture("engine/final", "mnf2_modes_cif1.mcif"), "mnf2_modes_cif1.mcif");
  const auto l = engine_test::file_lines("mnf2_modes_cif.cif");
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind(" F  0.3050(3)  0.3050(3)  0.00000 ", 0) == 0; }), 1);
  const auto v = engine_test::file_lines("mnf2_modes_cif1.vesta");
  const auto at = std::find(v.begin(), v.end(), "IMPORT_STRUCTURE");
  ASSERT_NE(at, v.end());
  ASSERT_NE(at + 1, v.end());
  EXPECT_EQ(*(at + 1), "mnf2_modes_cif1.mcif");
}

// The coordinate refined beside a fixed displacive mode keeps its own deviation in both files.
TEST(StructureCifRun, SymmetryModeSiteKeepsTheDeviationOfItsCoordinate) {
  engine_test::Scratch_Folder folder("cif_magnetic_modes_x");
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "modes/mnf2_modes.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0  -1   0   0\n");
  engine_test::write_file("mnf2_modes.pcr", pcr);
  fs::copy_file(engine_test::Data_Dir + "mnf2_m.dat", "mnf2_m.dat");
  ASSERT_EQ(engine_test::run_main_program({"mnf2_modes"}).code, 0);
  // The magnetic CIF gives the type symbol before the coordinates.
  for (const auto& [name, row] : {std::pair<std::string, std::string>{"mnf2_modes.cif", " F  0.3050(3)  0.3050(3)  0.00000 "},
                                  {"mnf2_modes1.mcif", " F F  0.3050(3)  0.3050(3)  0.00000 "}}) {
    vxtest::ExpectValidCif(name);
    const auto l = engine_test::file_lines(name);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(row, 0) == 0; }), 1) << name;
  }
}

// A phase of displacive modes (Jbt 6): the structure CIF gives the sites the refined amplitudes move, z(Ti) =
// 0.5 + 0.1 A1 and z(O1) = -0.1 A1 + 0.08 A2, their deviations those of the amplitudes in quadrature.
TEST(StructureCifRun, DisplaciveModeSitesInTheStructureCif) {
  engine_test::Scratch_Folder folder("cif_displacive_modes");
  std::string pcr = engine_test::read_text(engine_test::Data_Dir + "modes/perovskite_modes.pcr");
  const std::string flags = "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0  -1   0   0\n");
  engine_test::write_file("perovskite_modes.pcr", pcr);
  fs::copy_file(engine_test::Data_Dir + "modes/perovskite_modes.dat", "perovskite_modes.dat");
  ASSERT_EQ(engine_test::run_main_program({"perovskite_modes"}).code, 0);
  vxtest::ExpectValidCif("perovskite_modes.cif");
  const auto l = engine_test::file_lines("perovskite_modes.cif");
  for (const std::string row : {" Ba  0.00000  0.00000  0.00000 ", " Ti  0.50000  0.50000  0.5200(15) ",
                                " O1  0.50000  0.50000 -0.008(3) "})
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(row, 0) == 0; }), 1) << row;
}

// A NaCl job of several patterns, each a copy of the neutron pattern: one line per pattern in each section.
std::string several_patterns(const std::vector<std::string>& files, const std::string& rpa, int plot) {
  const int n = static_cast<int>(files.size());
  auto each = [&](const std::string& head, const std::string& line) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (head.empty() ? "" : head + std::to_string(i) + "\n") + line;
    return s;
  };
  std::string s = "NaCl neutron, several patterns\n" + vx::rt::sformat("(a,i7)", "NPATT", n) + each("", "  1") +
                  "\nW_PAT" + each("", "  1.000") + "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0   0   0   0\n" +
                  "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
                  each("", "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n") +
                  "!File names of data(patterns) files\n";
  for (const std::string& f : files) s += f + ".dat\n";
  s += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  " + rpa + "   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n" +
       each("", "   0   0   1   0   0   0   0   0   0   0   0\n") +
       each("! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# ",
            " 1.540000 1.540000  0.00000   80.000  8.0000  0.0000  0.0000   0.00    0.0000  0.0000\n") +
       "!NCY  Eps  R_at  R_an  R_pr  R_gl\n   1  0.10  1.00  1.00  1.00  1.00\n" +
       each("!    Thmin       Step       Thmax    PSD    Sent0 -> Patt# ", "   10.0000   0.050000   145.0000   0.000   0.000\n") +
       "!\n    0    !Number of refined parameters\n" +
       each("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# ",
            "  0.00000   0.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0\n"
            "!   Background coefficients/codes\n"
            "   100.00      0.000      0.000      0.000      0.000      0.000\n"
            "     0.00       0.00       0.00       0.00       0.00       0.00\n") +
       "!-------------------------------------------------------------------------------\n"
       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
       "!-------------------------------------------------------------------------------\n"
       "NaCl\n!\n!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More\n   2   0   0   0   0   0   0       0.0000   0   0\n"
       "!\n!Contributions (0/1) of this phase to the patterns\n" + each("", " 1") + "\n" +
       each("!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern# ",
            "   0   7   0   0   0\n!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
            "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n") +
       "F m -3 m                 <--Space group symbol\n"
       "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
       "Na     NA     0.00000  0.00000  0.00000  1.00000  0.0208333   0   0   0    0  # CONN Na Cl 0.0 3.0\n"
       "                 0.00     0.00     0.00     0.00      0.00\n"
       "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   0    0\n"
       "                 0.00     0.00     0.00     0.00      0.00\n" +
       each("!-------> Profile Parameters for Pattern # ",
            "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
            "   2.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
            "      0.000      0.000     0.000     0.000     0.000     0.000\n"
            "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
            "   0.150000  -0.200000   0.120000   0.000000   0.050000   0.000000   0.000000    0\n"
            "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
            "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
            "   5.635000   5.635000   5.635000  90.000000  90.000000  90.000000\n"
            "      0.000      0.000      0.000      0.000      0.000      0.000\n"
            "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
            "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
            "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n") +
       "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n   10.000     145.000" + vx::rt::sformat("(i8)", plot) + "\n";
  for (const std::string& f : files) engine_test::write_file(f + ".dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  return s;
}

std::vector<std::string> block_codes(const std::string& file) {
  std::vector<std::string> codes;
  for (const std::string& l : engine_test::file_lines(file))
    if (l.rfind("data_", 0) == 0) codes.push_back(l);
  return codes;
}

// Three patterns, the first and the last read from one data file: a structure CIF per pattern named by the job and
// the pattern, one _prof.cif per data code (the shared one with both blocks, named apart), and the VESTA file
// importing the structure CIF of the pattern to plot with the bond its atom line asks for.
TEST(StructureCifRun, ThreePatternsGetNumberedFiles) {
  engine_test::Scratch_Folder folder("cif_three");
  engine_test::write_file("run.pcr", several_patterns({"first", "second", "first"}, "-1", 2));
  const engine_test::Main_Result r = engine_test::run_main_program({"run"});
  ASSERT_EQ(r.code, 0);
  for (const char* f : {"run_1.cif", "run_2.cif", "run_3.cif", "first_prof.cif", "second_prof.cif"}) {
    ASSERT_TRUE(fs::exists(f)) << f;
    vxtest::ExpectValidCif(f);
  }
  EXPECT_FALSE(fs::exists("run.cif"));
  EXPECT_EQ(block_codes("first_prof.cif"), (std::vector<std::string>{"data_first", "data_first_p3"}));
  EXPECT_EQ(block_codes("second_prof.cif"), (std::vector<std::string>{"data_second"}));
  const std::vector<std::string> v = engine_test::file_lines("run.vesta");
  const auto at = std::find(v.begin(), v.end(), "IMPORT_STRUCTURE");
  ASSERT_NE(at, v.end());
  ASSERT_NE(at + 1, v.end());
  EXPECT_EQ(*(at + 1), "run_2.cif");
  const auto density = std::find(v.begin(), v.end(), "IMPORT_DENSITY 1");
  ASSERT_NE(density, v.end());
  ASSERT_NE(density + 1, v.end());
  EXPECT_EQ(*(density + 1), "+1.000000E+000 run_2.pgrid");
  const auto bonds = std::find(v.begin(), v.end(), "SBOND");  // the atom line's bond
  ASSERT_NE(bonds, v.end());
  ASSERT_NE(bonds + 1, v.end());
  EXPECT_EQ(*(bonds + 1), "  1  Na  Cl   0.0 3.0  0  1  0  0  1");
}

// With Rpa -4 the files are named by the data codes, and from pattern 10 on the number has two digits.
TEST(StructureCifRun, ElevenPatternsNamedByTheirData) {
  engine_test::Scratch_Folder folder("cif_eleven");
  std::vector<std::string> files;
  for (int i = 1; i <= 11; ++i) files.push_back("d" + std::to_string(i));
  engine_test::write_file("run.pcr", several_patterns(files, "-4", 11));
  const engine_test::Main_Result r = engine_test::run_main_program({"run"});
  ASSERT_EQ(r.code, 0);
  for (const char* f : {"d1_1.cif", "d9_9.cif", "d10_10.cif", "d11_11.cif", "d11_prof.cif"}) EXPECT_TRUE(fs::exists(f)) << f;
  vxtest::ExpectValidCif("d11_11.cif");
  const std::vector<std::string> v = engine_test::file_lines("run.vesta");
  EXPECT_NE(std::find(v.begin(), v.end(), "d11_11.cif"), v.end());
}

// A time-of-flight bank calibrated by its resolution file: the d column takes the instrument's zero off besides the
// refined one.
TEST(PowderCifRun, TimeOfFlightDColumnTakesTheInstrumentZero) {
  engine_test::Scratch_Folder folder("cif_tof_zero");
  engine_test::write_file("nacl_tof.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_tof.dat"));
  engine_test::set_up_job_text(engine_test::read_text(engine_test::Data_Dir + "nacl_tof0.pcr"), "nacl_tof0", "nacl_tof.dat");
  namespace RD = Vardex_Run_Data::Test_Writes;
  const float zero = RD::Pattern(1).Glb(Vardex_Run_Data::glb::Zero), dtt1 = RD::Pattern(1).Dtt1;
  const float t = Vardex_Dimensions::TXV(1, 1);
  EXPECT_EQ(Vardex_Cif_Files::Powder_Block_Of(1).Zero_Shift, 0.0f);  // no resolution file
  RD::Pattern(1).Res = 5;
  Vardex_Test_Access::tables<Vardex_Resolution_File::Resolution_Store>().Entry(1).Zero_i = 40.0f;
  const Vardex_Powder_Cif::Powder_Pattern b = Vardex_Cif_Files::Powder_Block_Of(1);
  engine_test::close_job();
  EXPECT_EQ(b.Zero_Shift, 40.0f);
  ASSERT_GT(dtt1, 0.0f);
  const std::vector<std::string> l = Vardex_Powder_Cif::Powder_Cif_Lines(b, "bank");
  const auto row = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("     1   ", 0) == 0; });
  ASSERT_NE(row, l.end());
  EXPECT_EQ(row->substr(9, 8), vx::rt::sformat("(f8.4)", (t - zero - 40.0f) / dtt1));
}

}  // namespace
