// Whole single-crystal refinements against cctbx's F2 (the committed anglesite set): from offset positions, B and
// scale the job refines back to the structure the set was made from, and its lists agree with the observations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"
#include "sxtal_test_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;
using sxtal_test::Anglesite;
using sxtal_test::Atom_Values;
using sxtal_test::atoms_of;
using sxtal_test::final_value;
using sxtal_test::has;
using sxtal_test::last_factor;
using sxtal_test::slice;
using sxtal_test::Structure;

// The generator's quartz (tools/engine_fixtures/make_sxtal_intensities.py).
const Structure Quartz = {{"Si", {0.4697, 0.0, 0.66667, 0.45}}, {"O", {0.4135, 0.2669, 0.2144, 0.80}}};

struct Job_Run {
  engine_test::Main_Result result;
  Lines pcr, out, sum, fou, bad, cif;
  bool prof_cif = false;
};

// The control file with the output flag Rpa (the twelfth of the line after "!Ipr ...") set to rpa.
void set_rpa(const std::string& control, int rpa) {
  Lines l = file_lines(control);
  std::string text;
  for (size_t i = 0; i < l.size(); ++i) {
    if (i > 0 && l[i - 1].rfind("!Ipr", 0) == 0) {
      std::istringstream in(l[i]);
      std::vector<int> flags;
      for (int v; in >> v;) flags.push_back(v);
      ASSERT_GE(flags.size(), 12u);
      flags[11] = rpa;
      l[i].clear();
      for (int v : flags) l[i] += (v < 0 ? "  " : "   ") + std::to_string(v);
    }
    text += l[i] + "\n";
  }
  engine_test::write_file(control, text);
}

// Runs the job of the control file with its cctbx set in a scratch folder of its own.
// edits replace text of the control file first; a powder data file, when named, goes beside the set as sx.dat.
Job_Run run_job(const std::string& control, const std::string& set, int rpa = 0,
                const std::vector<std::pair<std::string, std::string>>& edits = {}, const std::string& powder = "") {
  engine_test::Scratch_Folder folder("sxtal_refinement_" + control + std::to_string(rpa) + std::to_string(edits.size()));
  std::string text = engine_test::read_text(Data_Dir + control);
  for (const auto& [from, to] : edits) text = engine_test::replaced(text, from, to);
  engine_test::write_file("sx.pcr", text);
  std::filesystem::copy_file(Data_Dir + "sxtal/" + set, "sx.int", std::filesystem::copy_options::overwrite_existing);
  if (!powder.empty())
    std::filesystem::copy_file(Data_Dir + powder, "sx.dat", std::filesystem::copy_options::overwrite_existing);
  if (rpa != 0) set_rpa("sx.pcr", rpa);
  Job_Run r;
  r.result = engine_test::run_main_program({"sx"});
  if (std::filesystem::exists("sx.cif")) {
    vxtest::ExpectValidCif("sx.cif");
    r.cif = file_lines("sx.cif");
  }
  r.prof_cif = std::filesystem::exists("sx_prof.cif");
  r.pcr = file_lines("sx.pcr");
  r.out = file_lines("sx.out");
  r.sum = file_lines("sx.sum");
  if (std::filesystem::exists("sx.fou")) r.fou = file_lines("sx.fou");
  if (std::filesystem::exists("sx_bad_refl.hkl")) r.bad = file_lines("sx_bad_refl.hkl");
  return r;
}

// The final list's F2cal of every observation against its F2obs, which is cctbx's F2: within 1e-5 relative for the
// reflections above 1 % of the strongest, within 1e-5 of the strongest for all (the weak ones carry the single
// precision of the kernels and the four decimals of the list), and never closer than floor: the last cycle's F2
// are those before its shifts, which the convergence test bounds by Eps sigma.
void expect_f2_of_cctbx(const Lines& out, int count, double floor) {
  const Lines list = engine_test::lines_after(out, " => F2cal= scale*Corr*F2", 100000);
  struct Row {
    int h, k, l;
    double obs, cal;
  };
  std::vector<Row> rows;
  for (const std::string& line : list) {
    std::istringstream in(line);
    Row r{};
    int ivk, cod;
    if (!(in >> r.h >> r.k >> r.l >> ivk >> cod >> r.obs >> r.cal) || cod != 1) continue;
    rows.push_back(r);
  }
  ASSERT_EQ(static_cast<int>(rows.size()), count);
  double strongest = 0.0;
  for (const Row& r : rows) strongest = std::max(strongest, r.obs);
  for (const Row& r : rows) {
    const double tolerance = std::max(floor, r.obs >= 0.01 * strongest ? 1.0e-5 * r.obs : 1.0e-5 * strongest);
    EXPECT_NEAR(r.cal, r.obs, tolerance) << r.h << " " << r.k << " " << r.l;
  }
}

void expect_refined_back(const Job_Run& r, const Structure& want) {
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  // The rewritten control file read back as the run's data, so it replaced the job's file.
  for (const std::string& l : r.result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const Structure refined = atoms_of(r.pcr, want);
  ASSERT_EQ(refined.size(), want.size());
  for (const auto& [label, w] : want) {
    const Atom_Values& got = refined.at(label);
    EXPECT_NEAR(got.x, w.x, 1.0e-4) << label;
    EXPECT_NEAR(got.y, w.y, 1.0e-4) << label;
    EXPECT_NEAR(got.z, w.z, 1.0e-4) << label;
    EXPECT_NEAR(got.b, w.b, 1.0e-3) << label;
  }
  const double scale = final_value(r.out, "Scale1");
  EXPECT_NEAR(scale > 0.0 ? scale : final_value(r.out, "Scale"), 1.0, 1.0e-4);
  const double rf2 = last_factor(r.out, " =>    RF2 -factor : ");
  EXPECT_GE(rf2, 0.0);
  EXPECT_LT(rf2, 0.01);
}

// Anglesite (X-rays, centric) and alpha-quartz (neutrons, acentric) from positions off by up to 0.02, B by 50 %
// and the scale by 30 %.
TEST(Sxtal_Refinement_Run, AnglesiteRefinesBackToCctbxStructure) {
  const Job_Run r = run_job("anglesite_sx_from_offsets.pcr", "anglesite_mo.int");
  expect_refined_back(r, Anglesite);
  expect_f2_of_cctbx(r.out, 742, 0.0);
}

// Cry -1 refines the integrated intensities as Cry 1 does, but leaves the pattern's integrated-intensity mark to its
// Int field: in the single-pattern layout the pattern reads a powder profile (sx.dat) that the cycles do not fit, and
// the set's observations come from the phase's reflection file. A scattering variable of no kind (Uni 5) changes
// nothing of a single-crystal job. Both come back to cctbx's structure.
TEST(Sxtal_Refinement_Run, CryMinusOneAndAnyOtherUnitRefineBackToCctbxStructure) {
  const std::string flags = "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0";
  struct Case {
    const char* name;
    std::string to, powder;
    std::string head;  // the flag's line in the rewritten (multi-pattern) layout, and the flag's place in it
    size_t field;
    int value;
  };
  const Case cases[] = {
      {"Cry -1", "   0   0   1   0   0   0   0   0   0   0   0   0   0   0  -1   0   0   0   0", "nacl_n.dat",
       "!Nph Dum Ias Nre Cry", 4, -1},
      {"Uni 5", "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   5   0   0   0", "",
       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni", 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Job_Run r = run_job("anglesite_sx_from_offsets.pcr", "anglesite_mo.int", 0, {{flags, c.to}}, c.powder);
    expect_refined_back(r, Anglesite);
    ASSERT_FALSE(r.result.console.empty());
    EXPECT_EQ(r.result.console.back(), " => END");
    expect_f2_of_cctbx(r.out, 742, 0.0);
    // The rewritten control file keeps the flag.
    const auto head = std::find_if(r.pcr.begin(), r.pcr.end(), [&](const std::string& l) { return l.rfind(c.head, 0) == 0; });
    ASSERT_TRUE(head != r.pcr.end() && head + 1 != r.pcr.end());
    std::istringstream in(head[1]);
    std::vector<int> flags;
    for (int v; in >> v;) flags.push_back(v);
    ASSERT_GT(flags.size(), c.field);
    EXPECT_EQ(flags[c.field], c.value);
  }
}

TEST(Sxtal_Refinement_Run, QuartzRefinesBackToCctbxStructure) {
  const Job_Run r = run_job("quartz_sx_from_offsets.pcr", "quartz_n.int");
  expect_refined_back(r, Quartz);
  // Its sigmas (about 1) exceed most of its F2: Eps 0.01 leaves the last shifts at some 2e-3 of them.
  expect_f2_of_cctbx(r.out, 202, 2.0e-3);
}

// The set with model-1 extinction applied by the generator (Ext1 0.01): from the same offsets and Ext1 at half its
// value, the structure and Ext1 come back.
TEST(Sxtal_Refinement_Run, AnglesiteWithExtinctionRefinesExt1Back) {
  const Job_Run r = run_job("anglesite_sx_extinction.pcr", "anglesite_mo_ext.int");
  expect_refined_back(r, Anglesite);
  EXPECT_NEAR(final_value(r.out, "Ext1"), 0.01, 1.0e-6);
  // The strongest (F2 near 62000) come within 1.0 (1.6e-5 relative) of the generator's.
  expect_f2_of_cctbx(r.out, 742, 1.0);
}

// A negative Ext1 is taken as 1e-5 and kept so: fixed, the rewritten control file holds 1e-5; refined, it starts
// from there and comes back to the set's 0.01.
TEST(Sxtal_Refinement_Run, NegativeExt1IsStoredAs1em5) {
  struct Case {
    const char *code, *count;
    double want, tolerance;
  };
  for (const Case& c : {Case{"    0.00", "   17", 1.0e-5, 1.0e-7}, Case{"  181.00", "   18", 0.01, 1.0e-6}}) {
    SCOPED_TRACE(c.code);
    const Job_Run r = run_job("anglesite_sx_extinction.pcr", "anglesite_mo_ext.int", 0,
                              {{"  0.005 0.0 0.0 0.0 0.0 0.0 0.0  1", " -0.005 0.0 0.0 0.0 0.0 0.0 0.0  1"},
                               {"  181.00 0 0 0 0 0 0", std::string(c.code) + " 0 0 0 0 0 0"},
                               {"   18    !Number", std::string(c.count) + "    !Number"}});
    ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
    const auto head = std::find_if(r.pcr.begin(), r.pcr.end(), [](const std::string& l) { return l.rfind("! Ext1", 0) == 0; });
    ASSERT_TRUE(head != r.pcr.end() && head + 1 != r.pcr.end());
    EXPECT_NEAR(std::atof(head[1].c_str()), c.want, c.tolerance) << head[1];
  }
}

// The set with 5 % half-wavelength contamination: x-Lamb1_2 from 0.03 comes back, and the listed F2cal hold the
// companions' share.
TEST(Sxtal_Refinement_Run, AnglesiteHalfWavelengthContaminationRefinesBack) {
  const Job_Run r = run_job("anglesite_sx_half_lambda.pcr", "anglesite_mo_half.int");
  expect_refined_back(r, Anglesite);
  EXPECT_NEAR(final_value(r.out, "x-Lamb1_2"), 0.05, 1.0e-5);
  expect_f2_of_cctbx(r.out, 742, 0.0);
}

// Two twin domains of fractions 0.7 and 0.3 (each observation a group of one reflection of each domain): from the
// offsets and a fraction of 0.5 the structure and the fraction come back, and the list compares the groups.
TEST(Sxtal_Refinement_Run, AnglesiteTwoTwinDomainsRefineTheirFraction) {
  const Job_Run r = run_job("anglesite_sx_twin.pcr", "anglesite_mo_twin.int");
  expect_refined_back(r, Anglesite);
  EXPECT_NEAR(final_value(r.out, "Dom_x1"), 0.7, 1.0e-5);
}

// Stopped after one cycle, the twin job leaves the fraction of domain 1 at a value of many digits: the last
// fraction, written F12.6, is what the first leaves as the file shows it, so the file reads back and replaces the
// job's own.
TEST(Sxtal_Refinement_Run, TwinFractionOfManyDigitsRewritesTheControlFile) {
  const Job_Run r = run_job("anglesite_sx_twin.pcr", "anglesite_mo_twin.int", 0, {{"  30  0.01", "   1  0.01"}});
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  for (const std::string& l : r.result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const Lines line = engine_test::lines_after(r.pcr, "!    Scale           Dom1        Dom2", 1);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(line[0].size(), 37u) << line[0];
  const double first = std::stod(line[0].substr(13, 12)), last = std::stod(line[0].substr(25, 12));
  EXPECT_GT(std::fabs(first - 0.7), 1.0e-3) << line[0];
  char want[16];
  std::snprintf(want, sizeof want, "%12.6f", 1.0 - first);
  EXPECT_EQ(line[0].substr(25), want);
  EXPECT_NEAR(first + last, 1.0, 1.0e-12);
}

// The sulfate as one rigid body (option 1) on the explicit-atom set: origin 0.005 and angles 1 degree off come back
// (1e-4, 0.01 degree; the listing gives the angles in radians) and its F2 are close to the explicit atoms'.
TEST(Sxtal_Refinement_Run, AnglesiteRigidSulfateRefinesOriginAndAngles) {
  const Job_Run r = run_job("anglesite_sx_rigid.pcr", "anglesite_mo.int");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  EXPECT_NEAR(final_value(r.out, "X_RGB_S1"), 0.0633, 1.0e-4);
  EXPECT_NEAR(final_value(r.out, "Z_RGB_S1"), 0.6842, 1.0e-4);
  const double deg = 180.0 / 3.14159265358979323846;
  EXPECT_NEAR(final_value(r.out, "ThRGB_S1") * deg, 50.0, 0.01);
  EXPECT_NEAR(final_value(r.out, "PhRGB_S1") * deg, 20.0, 0.01);
  EXPECT_NEAR(final_value(r.out, "ChRGB_S1") * deg, -35.0, 0.01);
  EXPECT_LT(last_factor(r.out, " =>    RF2 -factor : "), 0.01);
  // The group's internal coordinates have five figures (1.45582 A): its oxygens sit within some 1e-5 A of the
  // explicit ones, so its F2 come within 2.3e-5 relative, 0.06 at most.
  expect_f2_of_cctbx(r.out, 742, 0.06);
}

// The set with anisotropic betas: from offset positions and betas 30 % off (34 parameters) the betas come back within
// 1e-5 and the positions within 1e-4.
TEST(Sxtal_Refinement_Run, AnglesiteAnisotropicBetasRefineBack) {
  const Job_Run r = run_job("anglesite_sx_betas.pcr", "anglesite_mo_beta.int");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  const std::map<std::string, double> want = {
      {"bet11_Pb", 0.0033}, {"bet22_Pb", 0.0124}, {"bet33_Pb", 0.0062}, {"bet13_Pb", 0.0014},
      {"bet11_S", 0.0018},  {"bet22_S", 0.0061},  {"bet33_S", 0.0035},  {"bet13_S", -0.0006},
      {"bet11_O1", 0.0046}, {"bet22_O1", 0.0085}, {"bet33_O1", 0.0051}, {"bet13_O1", 0.0011},
      {"bet11_O2", 0.0039}, {"bet22_O2", 0.0131}, {"bet33_O2", 0.0072}, {"bet13_O2", -0.0013},
      {"bet11_O3", 0.0044}, {"bet22_O3", 0.0098}, {"bet33_O3", 0.0066}, {"bet12_O3", 0.0012},
      {"bet13_O3", 0.0008}, {"bet23_O3", -0.0015}, {"X_Pb", 0.1879},     {"Z_Pb", 0.1670},
      {"X_S", 0.0633},      {"Z_S", 0.6842},      {"X_O1", 0.9079},     {"Z_O1", 0.5953},
      {"X_O2", 0.1934},     {"Z_O2", 0.5427},     {"X_O3", 0.0811},     {"Y_O3", 0.0272},
      {"Z_O3", 0.8086},     {"Scale1", 1.0}};
  for (const auto& [name, value] : want)
    EXPECT_NEAR(final_value(r.out, name), value, name.rfind("bet", 0) == 0 ? 1.0e-5 : 1.0e-4) << name;
  EXPECT_LT(last_factor(r.out, " =>    RF2 -factor : "), 0.01);
}

// The refined anglesite job's lists against their golden files (tests/data/engine/golden/sxtal_anglesite_*.txt; the
// test writes new ones where VX_GOLDEN_OUT points): the set-up's scale block, the head of the final list, the
// factors of the summary and the head of the Fourier file; each also holds the literal lines of the lists.
TEST(Sxtal_Refinement_Run, AnglesiteListsMatchTheirGoldenFiles) {
  const Job_Run r = run_job("anglesite_sx_from_offsets.pcr", "anglesite_mo.int");
  ASSERT_EQ(r.result.code, 0);
  const std::string block_head = " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1";
  const std::string list_head = " => F2cal= scale*Corr*F2";
  const std::string factors_head = "     R-Factors and Chi2 for Integrated Intensity Pattern #  1";
  const struct {
    const char* name;
    Lines got;
  } files[] = {{"sxtal_anglesite_scale_block.txt", slice(r.out, block_head, 14)},
               {"sxtal_anglesite_list.txt", slice(r.out, list_head, 13)},
               {"sxtal_anglesite_factors.txt", slice(r.sum, factors_head, 7)},
               {"sxtal_anglesite_fourier.txt", Lines(r.fou.begin(), r.fou.begin() + static_cast<long>(std::min<size_t>(r.fou.size(), 12)))}};
  for (const auto& f : files) {
    if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream o(std::string(dir) + "/" + f.name);
      o << "Refined anglesite job anglesite_sx_from_offsets.pcr (tests/engine/Vardex_Sxtal_Refinement_run_test.cpp)\n";
      for (const std::string& l : f.got) o << l << "\n";
    }
    EXPECT_FALSE(f.got.empty()) << f.name;
    vxtest::ExpectSameListing(f.got, vxtest::Fixture("engine/golden", f.name), f.name);
  }
  EXPECT_TRUE(has(r.out, block_head));
  EXPECT_TRUE(has(r.out, list_head));
  EXPECT_TRUE(has(r.sum, factors_head));
  ASSERT_FALSE(r.bad.empty());
  EXPECT_EQ(r.bad.front(), "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
}

// The structure CIF of the refined anglesite job, in the single-crystal form (tests/data/engine/final/
// anglesite_sx_single_crystal.cif, checked by hand against the form and read by gemmi: cell, P n m a, the five sites
// with their occupancies and Uiso); Rpa -4 names it after the job too, and no powder-pattern CIF is written.
TEST(Sxtal_Refinement_Run, AnglesiteWritesTheSingleCrystalStructureCif) {
  for (int rpa : {-1, -4}) {
    const Job_Run r = run_job("anglesite_sx_from_offsets.pcr", "anglesite_mo.int", rpa);
    ASSERT_EQ(r.result.code, 0) << rpa;
    EXPECT_FALSE(r.prof_cif) << rpa;
    if (const char* dir = std::getenv("VX_GOLDEN_OUT"); dir != nullptr && rpa == -1) {
      std::ofstream o(std::string(dir) + "/anglesite_sx_single_crystal.cif");
      o << "Structure CIF of the refined anglesite job anglesite_sx_from_offsets.pcr with Rpa -1 "
           "(single-crystal form; tests/engine/Vardex_Sxtal_Refinement_run_test.cpp)\n";
      for (const std::string& l : r.cif) o << l << "\n";
    }
    vxtest::ExpectSameListing(r.cif, vxtest::Fixture("engine/final", "anglesite_sx_single_crystal.cif"),
                              "anglesite_sx_single_crystal.cif");
    // The literal lines of the form: its section heads and programs, the reflection statistics and refinement
    // items left to the user, and none of the powder items.
    for (const char* line : {"# 6. CRYSTAL DATA", "_exptl_crystal_F_000                 ?",
                             "_diffrn_reflns_limit_l_max           ?", "?   ?   ?",
                             "_refine_ls_R_I_factor                ?", "_refine_ls_abs_structure_Rogers      ?",
                             "_computing_cell_refinement           ?",
                             "_computing_data_reduction            'HKLTRIM (ORVL-v.1)'"})
      EXPECT_TRUE(has(r.cif, line)) << line;
    for (const std::string& l : r.cif) EXPECT_NE(l.rfind("_pd_", 0), 0u) << l;
  }
}

// A neutron set measured at its own wavelength (1 A in the quartz set): the reactor lines give that wavelength, not
// the pattern's Lambda1, which a single-crystal job leaves at its default.
TEST(Sxtal_Refinement_Run, NeutronCifGivesTheWavelengthOfTheSet) {
  const Job_Run r = run_job("quartz_sx_from_offsets.pcr", "quartz_n.int", -1);
  ASSERT_EQ(r.result.code, 0);
  EXPECT_TRUE(has(r.cif, "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' "));
  EXPECT_TRUE(has(r.cif, "_diffrn_radiation_wavelength           1.00000"));
  EXPECT_TRUE(has(r.cif, "SI     0.41491 V.F._Sears_Neutron_News_3_26_(1992)"));
}

}  // namespace

namespace {

// The global Chi2 of every cycle on the screen.
std::vector<double> cycle_chi2(const Lines& screen) {
  std::vector<double> v;
  const std::string text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  for (const std::string& l : screen)
    if (const size_t at = l.find(text); at != std::string::npos) v.push_back(std::atof(l.c_str() + at + text.size()));
  return v;
}

// Each cycle of a single-crystal job shows its set's factors and none of the powder pattern's; the job's rewritten
// file (multi-pattern layout, Int 0 on its pattern line) still counts the set in the global Chi2.
TEST(Sxtal_Refinement_Run, CycleScreenShowsTheSetsFactorsInBothLayouts) {
  engine_test::Scratch_Folder folder("sxtal_refinement_screen");
  {
    std::ifstream in(Data_Dir + "anglesite_sx_from_offsets.pcr");
    std::ofstream out("sx.pcr");
    for (std::string l; std::getline(in, l);) out << (l.rfind("  30  0.01", 0) == 0 ? "   2  0.01" + l.substr(10) : l) << "\n";
  }
  std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int");
  for (const char* layout : {"single-pattern", "multi-pattern"}) {
    const engine_test::Main_Result r = engine_test::run_main_program({"sx"});
    ASSERT_EQ(r.code, 0) << layout;
    const Lines& s = r.console;
    const std::vector<double> chi2 = cycle_chi2(s);
    ASSERT_EQ(chi2.size(), 2u) << layout;
    for (double c : chi2) EXPECT_GT(c, 1.0) << layout;
    for (const std::string& l : s) {
      EXPECT_EQ(l.find(" => R-Factors:"), std::string::npos) << layout << ": " << l;
      EXPECT_EQ(l.find("Conventional Rietveld"), std::string::npos) << layout << ": " << l;
    }
    EXPECT_EQ(std::count(s.begin(), s.end(), "  => Phase:       1"), 2) << layout;
    for (const char* line : {"  =>    RF2 -factor : ", "  =>    RF2w-factor : ", "  =>    RF  -factor : ",
                             "  =>    Chi2(Intens): "})
      EXPECT_EQ(std::count_if(s.begin(), s.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }), 2)
          << layout << ": " << line;
    for (const std::string& l : file_lines("sx.out")) EXPECT_EQ(l.find("Conventional Rietveld"), std::string::npos) << l;
    EXPECT_EQ(has(file_lines("sx.pcr"), "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)"), true);
  }
}

}  // namespace

namespace {

// MnF2 (the magnetic generator's structure, tools/engine_fixtures/make_mnf2_pattern.py sxtal) as one combined phase
// of a single-crystal neutron set: its symmetry by the crystal group with time-reversal signs, and by the magnetic
// group's operators (whose set reader sorts the reflections into nuclear, magnetic and both). From a moment of
// 3.0 muB, F x 0.300 and the scale 1.3 both come back.
TEST(Sxtal_Refinement_Run, MnF2MomentRefinesBackBySymbolAndByMagneticGroup) {
  for (const char* control : {"mnf2_sx.pcr", "mnf2_sx_group.pcr"}) {
    const Job_Run r = run_job(control, "mnf2_n.int");
    ASSERT_EQ(r.result.code, 0) << control << ": "
                                << (r.result.console.empty() ? std::string() : r.result.console.back());
    for (const std::string& l : r.result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
    EXPECT_NEAR(final_value(r.out, "Rz_Mn"), 4.600, 0.002) << control;
    EXPECT_NEAR(final_value(r.out, "X_F"), 0.305, 1.0e-4) << control;
    EXPECT_NEAR(final_value(r.out, "Scale1"), 1.0, 1.0e-4) << control;
    EXPECT_LT(last_factor(r.out, " =>    RF2 -factor : "), 0.01) << control;
  }
}

}  // namespace

namespace {

// The cone of the user's conical model (Jbt 5, k = (0 0 0.3) given as Nvk -1) on its magnetic single-crystal set
// (tools/engine_fixtures/make_helix_pattern.py sxtal-cone): the ferromagnetic main reflections and the satellites
// bring Mom from 2.5 and Phic from 30 degrees back to 3.0 muB and 40 degrees.
TEST(Sxtal_Refinement_Run, ConeOfTheUserModelRefinesMomAndPhicBack) {
  const Job_Run r = run_job("cone_sx.pcr", "cone_n.int");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? std::string() : r.result.console.back());
  for (const std::string& l : r.result.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  EXPECT_NEAR(final_value(r.out, "Rmom_Fe"), 3.0, 1.0e-3);
  EXPECT_NEAR(final_value(r.out, "RPhi_Fe"), 40.0, 0.01);
  EXPECT_LT(last_factor(r.out, " =>    RF2 -factor : "), 0.01);
}

}  // namespace
