// Rutile MnF2 as one crystal-and-magnetic phase (P 42/m n m with "Mag" and its time-reversal line) refined
// against the generator's neutron patterns: the moment comes back from a start of 3 Bohr magnetons, the
// rewritten control file runs again, counting noise gives a sound Chi2 and sigma, and a moment restraint holds
// the moment at its target.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

constexpr double True_Moment = 4.60;
constexpr double True_Scale = 5.0;

struct Moment_Row {
  double mz = 0.0, m = 0.0, sm = 0.0;
  bool found = false;
};

struct Job_Run {
  Main_Result result;
  std::vector<std::string> out, sum, pcr;
  Moment_Row moment;  // the last moment row of Mn in the summary
  double rwp = -1.0, chi2 = -1.0;
};

// Runs the job `code` on the control text and the data file, both copied under the job's name.
Job_Run run_job(const std::string& code, const std::string& control, const std::string& data) {
  engine_test::write_file(code + ".pcr", control);
  std::filesystem::copy_file(Data_Dir + data, data, std::filesystem::copy_options::overwrite_existing);
  Job_Run r;
  r.result = run_main_program({code});
  r.out = file_lines(code + ".out");
  r.sum = file_lines(code + ".sum");
  r.pcr = file_lines(code + ".pcr");
  const std::regex row(R"(^ Mn\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*\d+\)\s+([0-9.]+)\(\s*(\d+)\))");
  const std::regex fit(R"(Rwp:\s*([0-9.E+-]+)\s+Rexp:\s*[0-9.]+\s+Chi2:\s*([0-9.E+-]+))");
  for (const std::string& l : r.sum) {
    std::smatch m;
    if (std::regex_search(l, m, row)) r.moment = {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]) * 1e-4, true};
    if (std::regex_search(l, m, fit)) {
      r.rwp = std::stod(m[1]);
      r.chi2 = std::stod(m[2]);
    }
  }
  return r;
}

std::string fixture_text(const std::string& data) {
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m.pcr")) text += (l == "mnf2_m.dat" ? data : l) + "\n";
  return text;
}

// The numbers of the first line after the line that starts with `head`.
std::vector<double> numbers_after(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<double> v;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind(head, 0) != 0) continue;
    std::istringstream s(lines[i + 1]);
    double x = 0.0;
    while (s >> x) v.push_back(x);
    break;
  }
  return v;
}

// The value line of the Mn moments in a rewritten control file.
std::vector<double> moment_line(const std::vector<std::string>& pcr) {
  for (const std::string& l : pcr)
    if (l.find("<-MagPar") != std::string::npos) {
      std::istringstream s(l);
      std::vector<double> v;
      double x = 0.0;
      while (s >> x) v.push_back(x);
      return v;
    }
  return {};
}

TEST(Magnetic_Refinement_Run, MnF2MomentComesBackFromTheNoiseFreePattern) {
  Scratch_Folder folder("mnf2_exact");
  const Job_Run r = run_job("mnf2_m", fixture_text("mnf2_m.dat"), "mnf2_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  EXPECT_GE(engine_test::convergence_cycle(r.result.console), 1);
  ASSERT_TRUE(r.moment.found);
  EXPECT_NEAR(r.moment.mz, True_Moment, 0.002);
  EXPECT_NEAR(r.moment.m, True_Moment, 0.002);
  // Rwp in percent: the model is the generator's.
  EXPECT_GE(r.rwp, 0.0);
  EXPECT_LT(r.rwp, 0.05);
  // The moment, the scale and the untouched nuclear model in the rewritten file.
  const std::vector<double> m = moment_line(r.pcr);
  ASSERT_EQ(m.size(), 7u);
  EXPECT_NEAR(m[2], True_Moment, 0.002);
  for (int k : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(m[static_cast<size_t>(k)], 0.0) << k;
  const std::vector<double> scale = numbers_after(r.pcr, "!  Scale");
  ASSERT_FALSE(scale.empty());
  EXPECT_NEAR(scale[0], True_Scale, 5e-3);
  bool fluorine = false;
  for (const std::string& l : r.pcr)
    if (l.rfind("F      F", 0) == 0) {
      fluorine = true;
      EXPECT_NE(l.find("0.30500   0.30500   0.00000"), std::string::npos) << l;
    }
  EXPECT_TRUE(fluorine);
  EXPECT_TRUE(engine_test::has_line(r.out, " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"));
  EXPECT_TRUE(engine_test::has_line(r.sum, " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement for phase: 1"));
  // Each cycle lists the moment table.
  size_t tables = 0;
  for (const std::string& l : r.out)
    if (l == " => Magnetic moment parameters, shifts, and standard deviations") ++tables;
  EXPECT_GE(tables, 2u);
  // The rewritten file reads back and refines again at once.
  const Main_Result again = run_main_program({"mnf2_m"});
  ASSERT_EQ(again.code, 0);
  const int cycle = engine_test::convergence_cycle(again.console);
  EXPECT_GE(cycle, 1);
  EXPECT_LE(cycle, 2);
  EXPECT_NEAR(moment_line(file_lines("mnf2_m.pcr"))[2], True_Moment, 0.002);
}

// The same pattern from two phases, MnF2's nuclear structure by its symbol and its Mn moments as a magnetic
// phase of the sixteen operators given as SYMM/MSYM texts (time reversal in the magnetic matrices), their scales
// tied by one code: the same fit and the same moment as the one combined phase, and a rewritten file that keeps
// the magnetic lines of the block and runs again.
TEST(Magnetic_Refinement_Run, NuclearPlusMagneticPhaseByOperatorTexts) {
  Scratch_Folder folder("mnf2_ops");
  const Job_Run one = run_job("mnf2_m", fixture_text("mnf2_m.dat"), "mnf2_m.dat");
  ASSERT_EQ(one.result.code, 0);
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m_ops.pcr")) text += l + "\n";
  const Job_Run two = run_job("mnf2_m_ops", text, "mnf2_m.dat");
  ASSERT_EQ(two.result.code, 0) << (two.result.console.empty() ? "" : two.result.console.back());
  ASSERT_FALSE(std::filesystem::exists("mnf2_m_ops.new"));
  ASSERT_TRUE(two.moment.found);
  EXPECT_NEAR(two.moment.mz, one.moment.mz, 1e-4);
  EXPECT_NEAR(two.rwp, one.rwp, 1e-5);
  const std::vector<double> m1 = moment_line(one.pcr), s1 = numbers_after(one.pcr, "!  Scale");
  const std::vector<double> s2 = numbers_after(two.pcr, "!  Scale");
  ASSERT_FALSE(m1.empty());
  ASSERT_FALSE(s1.empty());
  ASSERT_FALSE(s2.empty());
  EXPECT_NEAR(s2[0], s1[0], 1e-5 * s1[0]);
  // The magnetic atom line of the rewritten magnetic phase carries the refined moment.
  bool moment = false;
  for (size_t i = 0; i < two.pcr.size(); ++i)
    if (two.pcr[i].rfind("Mn     MMN2", 0) == 0) {
      std::istringstream w(two.pcr[i].substr(11));
      std::vector<double> v;
      double x = 0.0;
      while (w >> x) v.push_back(x);
      ASSERT_EQ(v.size(), 10u) << two.pcr[i];
      EXPECT_NEAR(v[9], m1[2], 6e-4);  // the magnetic layout writes three decimals
      moment = true;
    }
  EXPECT_TRUE(moment);
  // The magnetic phase's model line, counts and generated group.
  EXPECT_TRUE(engine_test::has_line(two.out, " => Magnetic Structure Refinement"));
  EXPECT_TRUE(engine_test::has_line(two.out, " => Number of magnetic moment constraints:    0"));
  EXPECT_TRUE(engine_test::has_line(two.out, "  GENERATED SPACE GROUP WITH OPERATORS GIVEN IN A MAGNETIC PHASE"));
  size_t msym = 0;
  for (const std::string& l : two.pcr)
    if (l.rfind("MSYM ", 0) == 0) ++msym;
  EXPECT_EQ(msym, 16u);
  EXPECT_EQ(run_main_program({"mnf2_m_ops"}).code, 0);
}

// SAVE_MAG_STRF on the magnetic phase given by operators: its .mstf file gives each reflection's magnetic
// structure factor and interaction vector in 205 columns, (1 0 0) carrying the moment along c and (0 0 1) an
// interaction vector of zero; its reflection file merges the observed and calculated F2 with RF2 0.00 on the
// noise-free pattern.
TEST(Magnetic_Refinement_Run, MagneticStructureFactorAndReflectionFiles) {
  Scratch_Folder folder("mnf2_files");
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m_ops.pcr")) {
    text += l + "\n";
    if (l == "MnF2 magnetic") text += "COMMANDS\nSAVE_MAG_STRF\nEND\n";
  }
  const Job_Run r = run_job("mnf2_f", text, "mnf2_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  EXPECT_FALSE(std::filesystem::exists("mnf2_f_ph1.mstf"));
  const std::vector<std::string> mstf = file_lines("mnf2_f_ph2.mstf");
  ASSERT_GT(mstf.size(), 6u);
  EXPECT_EQ(mstf[0], "   Magnetic structure factor and Magnetic Interaction vector from Vardex  ");
  EXPECT_EQ(mstf[3].size(), 191u);
  EXPECT_EQ(mstf[4].size(), 205u);
  bool a_star = false, c_star = false;
  for (size_t i = 5; i < mstf.size(); ++i) {
    EXPECT_EQ(mstf[i].size(), 205u) << i;
    std::istringstream w(mstf[i]);
    std::vector<double> v;
    double x = 0.0;
    while (w >> x) v.push_back(x);
    ASSERT_EQ(v.size(), 20u) << mstf[i];
    if (v[0] == 1 && v[1] == 0 && v[2] == 0) {
      a_star = true;
      EXPECT_GT(std::fabs(v[15]), 1.0) << mstf[i];  // MpRz
    }
    if (v[0] == 0 && v[1] == 0 && v[2] == 1) {
      c_star = true;
      EXPECT_GT(std::fabs(v[9]), 1.0) << mstf[i];  // MRz
      for (size_t k = 13; k < 19; ++k) EXPECT_LT(std::fabs(v[k]), 1e-4) << mstf[i];
    }
  }
  EXPECT_TRUE(a_star);
  EXPECT_TRUE(c_star);
  // From the converged file the observed and calculated F2 agree to the file's figures.
  ASSERT_EQ(run_main_program({"mnf2_f"}).code, 0);
  const std::vector<std::string> hkl = file_lines("mnf2_f2.hkl");
  ASSERT_GT(hkl.size(), 4u);
  EXPECT_EQ(hkl[0], "! Phase No:   2 MnF2 magnetic");
  EXPECT_NE(hkl[1].find(" RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00"), std::string::npos) << hkl[1];
  EXPECT_EQ(hkl[2], "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing");
  EXPECT_EQ(hkl[3].substr(0, 17), "   1   0   0    4");
  EXPECT_EQ(std::stoi(hkl[1].substr(0, 8)), static_cast<int>(hkl.size()) - 3);
}

// The magnetic phase with its moment in spherical form (Jbt -1: modulus, Phi, Theta) refines the modulus to the
// same 4.60 and lists the moment's components along the axes beside it.
TEST(Magnetic_Refinement_Run, SphericalMomentOfTheMagneticPhase) {
  Scratch_Folder folder("mnf2_spherical");
  std::string text;
  for (std::string l : file_lines(Data_Dir + "mnf2_m_ops.pcr")) {
    if (l == "   1   0   0   1   3   0   0       0.0000   0   0") l = "   1   0   0  -1   3   0   0       0.0000   0   0";
    if (l == "Mn     MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500 0.00000 0.00000 3.00000")
      l = "Mn     MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500 3.00000 0.00000 0.00000";
    if (l == "    0.00     0.00     0.00     0.00     0.00     0.00     0.00    31.00")
      l = "    0.00     0.00     0.00     0.00     0.00    31.00     0.00     0.00";
    text += l + "\n";
  }
  const Job_Run r = run_job("mnf2_s", text, "mnf2_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  const std::vector<std::string> rows = engine_test::lines_after(r.sum, "          Mx      sMx      My      sMy      Mz      sMz", 3);
  ASSERT_EQ(rows.size(), 3u);
  std::istringstream mom(rows[1].substr(7)), axes(rows[2]);
  double modulus = 0.0, mx = 1.0, my = 1.0, mz = 0.0;
  char c = 0;
  mom >> modulus;
  axes >> mx >> c;
  axes.ignore(8, ')');
  axes >> my;
  axes.ignore(8, ')');
  axes >> mz;
  EXPECT_NEAR(modulus, True_Moment, 0.002) << rows[1];
  EXPECT_NEAR(mz, True_Moment, 0.002) << rows[2];
  EXPECT_NEAR(mx, 0.0, 1e-3) << rows[2];
  EXPECT_NEAR(my, 0.0, 1e-3) << rows[2];
}

// With counting noise the fit is as good as the counts allow and the true moment lies within 3 sigma.
TEST(Magnetic_Refinement_Run, MnF2WithCountingNoise) {
  Scratch_Folder folder("mnf2_noisy");
  const Job_Run r = run_job("mnf2_n", fixture_text("mnf2_m_noisy.dat"), "mnf2_m_noisy.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  ASSERT_TRUE(r.moment.found);
  EXPECT_GT(r.chi2, 0.9);
  EXPECT_LT(r.chi2, 1.1);
  EXPECT_GT(r.moment.sm, 0.0);
  EXPECT_LT(std::fabs(r.moment.m - True_Moment), 3.0 * r.moment.sm) << r.moment.m << " +- " << r.moment.sm;
}

// A moment restraint (Mom 1 on the second header line) on Mn: the noisy data alone give 4.60; the restraint
// pulls |M| to its target 4.50 within its sigma, and every cycle lists the restraint block.
TEST(Magnetic_Refinement_Run, MomentRestraintHoldsItsTarget) {
  Scratch_Folder folder("mnf2_restrained");
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m.pcr")) {
    if (l == "mnf2_m.dat") {
      text += "mnf2_m_noisy.dat\n";
    } else if (l == "   2   0   0  10   0   0   0       0.0000   0   0") {
      text += "   2   0   0  10   0   0   0       0.0000   0   1\n";
      text += "!Jvi Jdi Hel Sol Mom Ter MagDom\n   0   0   0   0   1   0   0\n";
    } else if (l.rfind("!  2Th1/TOF1", 0) == 0) {
      text += "! Soft moment constraints:\nMn      4.50000   0.00200\n" + l + "\n";
    } else {
      text += l + "\n";
    }
  }
  const Job_Run r = run_job("mnf2_r", text, "mnf2_m_noisy.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  ASSERT_TRUE(r.moment.found);
  EXPECT_LT(std::fabs(r.moment.m - 4.50), 0.002) << r.moment.m;
  size_t blocks = 0;
  for (const std::string& l : r.out)
    if (l == " => Restraints(mag):") ++blocks;
  EXPECT_GE(blocks, 2u);
  EXPECT_EQ(engine_test::lines_after(r.sum, " => Restraints(mag):", 1).size(), 1u);
  // The restraint is written back and read again.
  bool kept = false;
  for (const std::string& l : r.pcr)
    if (l == "Mn       4.500 0.00200") kept = true;
  EXPECT_TRUE(kept);
  EXPECT_EQ(run_main_program({"mnf2_r"}).code, 0);
}

}  // namespace

namespace {

// The Fe row of the summary's moments: its x component and its modulus, the last row that gives them.
std::pair<double, double> fe_moment(const std::vector<std::string>& sum) {
  const std::regex row(R"(^ Fe\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*\d+\)\s+(-?[0-9.]+)\(\s*\d+\)\s+([0-9.]+)\()");
  double mx = 0.0, m = 0.0;
  for (const std::string& l : sum) {
    std::smatch s;
    if (std::regex_search(l, s, row)) {
      mx = std::stod(s[1]);
      m = std::stod(s[4]);
    }
  }
  return {mx, m};
}

// One Fe3+ moment of a primitive tetragonal cell with k = (0 0 1/2), the pattern made from the doubled cell:
// the magnetic phase lists only satellites (its Irf 0 becomes -1) and the vector by itself, and refines its
// moment in the a-b plane back from 2 to 3 Bohr magnetons beside the nuclear phase; its rewritten file keeps the
// vector and runs again.
TEST(Magnetic_Refinement_Run, SatellitesOfAPropagationVector) {
  Scratch_Folder folder("satellites");
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "satellite_m.pcr")) text += l + "\n";
  const Job_Run r = run_job("satellite_m", text, "satellite_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  EXPECT_GE(r.rwp, 0.0);
  EXPECT_LT(r.rwp, 0.05);
  const auto [mx, m] = fe_moment(r.sum);
  EXPECT_NEAR(mx, 3.0, 0.002);
  EXPECT_NEAR(m, 3.0, 0.002);
  EXPECT_TRUE(engine_test::has_line(r.pcr, "! Propagation vectors: "));
  EXPECT_EQ(run_main_program({"satellite_m"}).code, 0);
}

// The same pattern with the vector refined from kz = 0.49 (Nvk -1: k and -k listed, one parameter; the atom's Vek
// -1 puts its moment on both): kz comes to 0.5000 and the rewritten file gives it back with its code. k and -k stay
// one pair on the way, each with half of the Fourier coefficient, even where the refined k reaches a value
// equivalent to -k: the moment that gives the pattern made with the single vector and 3 Bohr magnetons is then
// 3 sqrt(2), the scale stays the generator's and the fit is close.
TEST(Magnetic_Refinement_Run, PropagationVectorRefinesToItsValue) {
  Scratch_Folder folder("satellites_k");
  std::string text;
  for (std::string l : file_lines(Data_Dir + "satellite_m.pcr")) {
    if (l == "   1   0   0   1   3   0   0       0.0000   1   0") l = "   1   0   0   1   3   0   0       0.0000  -1   0";
    if (l == "   0.0000000   0.0000000   0.5000000          Propagation Vector  1")
      l = "   0.0000000   0.0000000   0.4900000          Propagation Vector  1";
    if (l == "    0.000000    0.000000    0.000000") l = "    0.000000    0.000000   51.000000";
    if (l == "    4    !Number of refined parameters") l = "    5    !Number of refined parameters";
    if (l.rfind("Fe     MFE3   1  1 ", 0) == 0) l.replace(0, 19, "Fe     MFE3   1 -1 ");
    text += l + "\n";
  }
  const Job_Run r = run_job("satellite_k", text, "satellite_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  EXPECT_GE(engine_test::convergence_cycle(r.result.console), 1);
  const std::vector<double> k = numbers_after(r.pcr, "! Propagation vectors: ");
  ASSERT_GE(k.size(), 3u);
  EXPECT_NEAR(k[0], 0.0, 1e-6);
  EXPECT_NEAR(k[2], 0.5, 1e-4);
  bool code = false;
  for (size_t i = 0; i + 1 < r.pcr.size(); ++i)
    if (r.pcr[i].find("Propagation Vector  1") != std::string::npos) code = r.pcr[i + 1] == "    0.000000    0.000000   51.000000";
  EXPECT_TRUE(code);
  // The moment and the scale that reproduce the pattern.
  const auto [mx, m] = fe_moment(r.sum);
  const double pair_moment = 3.0 * std::sqrt(2.0);
  EXPECT_NEAR(mx, pair_moment, 0.01);
  EXPECT_NEAR(m, pair_moment, 0.01);
  const std::vector<double> scale = numbers_after(r.pcr, "!  Scale");
  ASSERT_FALSE(scale.empty());
  EXPECT_NEAR(scale[0], True_Scale, 0.02);
  EXPECT_GE(r.rwp, 0.0);
  EXPECT_LT(r.rwp, 2.0);
  // Both vectors of the summary are still the two halves of the pair.
  const std::vector<std::string> vectors = engine_test::lines_after(r.sum, " => Propagation vectors [K]:", 5);
  ASSERT_EQ(vectors.size(), 5u);
  for (size_t i : {1u, 3u}) EXPECT_NE(vectors[i].find("K non-equivalent to -K (1/2 * Fourier_C)"), std::string::npos) << vectors[i];
  std::istringstream second(vectors[3]);
  int n = 0;
  double kx = 1.0, ky = 1.0, kz = 1.0;
  second >> n >> kx >> ky >> kz;
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(kx, 0.0, 1e-6);
  EXPECT_NEAR(ky, 0.0, 1e-6);
  EXPECT_NEAR(kz, -0.5, 1e-4);
}

}  // namespace

// Mn with moments and betas (N_type 3): the pattern's isotropic Biso of 0.3 as the betas B / 4a^2 and B / 4c^2.
// Started half as large again, the betas come back within their deviations, the magnetic part of each reflection
// taking the anisotropic factor and its slopes as the nuclear part does, and the moment with them.
TEST(Magnetic_Refinement_Run, BetasOfAnAtomWithMomentsComeBack) {
  Scratch_Folder folder("mnf2_betas");
  const double b11 = 0.3 / (4.0 * 4.8734 * 4.8734), b33 = 0.3 / (4.0 * 3.3103 * 3.3103);
  std::string text;
  int changed = 0;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m.pcr")) {
    if (l.rfind("Mn     MMN2", 0) == 0) {
      text += "Mn     MMN2     1   0   0.00000   0.00000   0.00000   0.00000   0.12500   3   0\n";
      ++changed;
      continue;
    }
    if (l.rfind("    5    !Number", 0) == 0) {
      text += "    7" + l.substr(5) + "\n";
      ++changed;
      continue;
    }
    text += l + "\n";
    if (l.rfind("                 0.00      0.00     31.00", 0) == 0) {
      text += "   0.0045000   0.0045000   0.0085000   0.0000000   0.0000000   0.0000000\n";
      text += "     61.00     61.00     71.00      0.00      0.00      0.00\n";
      ++changed;
    }
  }
  ASSERT_EQ(changed, 3);
  const Job_Run r = run_job("mnf2_m", text, "mnf2_m.dat");
  ASSERT_EQ(r.result.code, 0) << (r.result.console.empty() ? "" : r.result.console.back());
  bool ended = false;
  for (const std::string& l : r.result.console) ended |= l.rfind(" => END", 0) == 0;
  EXPECT_TRUE(ended);
  ASSERT_TRUE(r.moment.found);
  EXPECT_NEAR(r.moment.m, True_Moment, 0.002);
  EXPECT_LT(r.rwp, 0.05);
  // The rewritten betas, and their deviations in the last cycle's listing.
  std::vector<double> betas;
  for (size_t i = 0; i + 4 < r.pcr.size(); ++i)
    if (r.pcr[i].rfind("Mn ", 0) == 0) {
      std::istringstream s(r.pcr[i + 4]);
      double x = 0.0;
      while (s >> x) betas.push_back(x);
      break;
    }
  ASSERT_GE(betas.size(), 6u);
  std::vector<double> listed;
  for (size_t i = 0; i + 2 < r.out.size(); ++i)
    if (r.out[i].rfind(" Atom         B11      DB11      SB11", 0) == 0 && r.out[i + 2].rfind(" Mn ", 0) == 0) {
      listed.clear();
      std::istringstream s(r.out[i + 2].substr(4));
      double x = 0.0;
      while (s >> x) listed.push_back(x);
    }
  ASSERT_EQ(listed.size(), 9u);  // B11, its shift and deviation, then B22 and B33 alike
  EXPECT_GT(listed[2], 0.0);
  EXPECT_GT(listed[8], 0.0);
  EXPECT_LE(std::fabs(listed[0] - b11), 3.0 * listed[2]);
  EXPECT_LE(std::fabs(listed[6] - b33), 3.0 * listed[8]);
  // Noise-free data: far closer than that, to the last digit of the listing and of the file.
  EXPECT_NEAR(listed[0], b11, 1.0e-6);
  EXPECT_NEAR(listed[6], b33, 1.0e-6);
  EXPECT_NEAR(betas[0], b11, 1.0e-5);
  EXPECT_DOUBLE_EQ(betas[1], betas[0]);
  EXPECT_NEAR(betas[2], b33, 1.0e-5);
  for (int k = 3; k < 6; ++k) EXPECT_EQ(betas[static_cast<size_t>(k)], 0.0) << k;
}
