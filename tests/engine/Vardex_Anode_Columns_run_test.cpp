// The anomalous terms of X-ray species: the internal table holds them at five anodes only, so a run at another
// wavelength is told once, on the screen and in the listing, which column it got and how to give its own values;
// values given as the pattern's additional scattering factors are the ones the run uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
using engine_test::dbl;

// Hematite (R -3 c) measured with the K-alpha doublet of lambda1/lambda2; job 2 calculates the pattern, 0 refines
// the scale and the two B. entries: the pattern's additional scattering factors, none when empty.
std::string hematite(int job, const char* lambdas, const std::vector<std::string>& entries) {
  std::string t = "Fe2O3 hematite\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  char line[160];
  std::snprintf(line, sizeof line, "%4d   7   1   0   0%4d   0   0   0   0   0   0   0   0   0   0   0   0   0\n", job,
                static_cast<int>(entries.size()));
  t += line;
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0\n";
  t += "! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  t += std::string(lambdas) + "  0.50000   60.000  8.0000  0.0000  0.0000  40.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  t += "  20  0.10  1.00  1.00  1.00  1.00   20.0000   0.040000   110.0000   0.000   0.000\n";
  if (!entries.empty()) {
    t += "! Additional scattering factors for Pattern#  1\n";
    for (const std::string& e : entries) t += e + "\n";
  }
  t += "    3    !Number of refined parameters\n";
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  t += "  0.00000   0.00  0.00000   0.00  0.00000   0.00 0.000000   0.00   0\n";
  t += "!   Background coefficients/codes\n";
  t += "   100.00      0.000      0.000      0.000      0.000      0.000\n";
  t += "     0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += "Fe2O3 hematite\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  t += "   2   0   0 0.0 0.0 1.0   0   0   0   0   0       0.0000   0   7   0\n";
  t += "R -3 c                   <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  t += "Fe     FE     0.00000  0.00000  0.35530  0.30000  0.33333   0   0   0    0\n";
  t += "                 0.00     0.00     0.00    21.00     0.00\n";
  t += "O      O      0.30590  0.00000  0.25000  0.50000  0.50000   0   0   0    0\n";
  t += "                 0.00     0.00     0.00    31.00     0.00\n";
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += "  0.10000E-01   0.0000   0.00000   0.00000   0.00000   0.00000       0\n";
  t += "     11.000      0.000     0.000     0.000     0.000     0.000\n";
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  t += "   0.020000  -0.015000   0.010000   0.000000   0.050000   0.000000   0.000000    0\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += "   5.035600   5.035600  13.748900  90.000000  90.000000 120.000000\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n";
  t += "  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t;
}

const char* const Co_K_alpha = " 1.789000 1.792850";
const char* const Cu_K_alpha1 = " 1.540560 1.544390";
// f' f'' of Fe and O at Co K-alpha, far from the Cu column (Fe: -1.18, 3.20) the table's rule gives.
const std::vector<std::string> Co_Terms = {"fe     -3.38000    0.49000   2", "o       0.06000    0.04000   2"};

struct Outcome {
  std::vector<std::string> screen, listing;
  double scale = 0.0, b_fe = 0.0, b_o = 0.0, chi2 = 0.0;
  int status = 0;
};

Outcome run(const std::string& control, const std::string& code) {
  engine_test::write_file(code + ".pcr", control);
  Outcome o;
  const int read = engine_test::read_job_control_file(code, "reader.txt");
  EXPECT_EQ(read, 0);
  if (read != 0) return o;
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, code + ".out", out);
  vx::rt::open(8, code + ".sum", out);
  {
    engine_test::Screen_Capture setup_screen("setup_screen.txt");
    Vardex_Setup::Treat_Control_Content();
    o.screen = setup_screen.lines();
  }
  const engine_test::Cycle_Run c = engine_test::run_cycles();
  engine_test::close_job();
  o.status = c.status;
  o.listing = engine_test::file_lines(code + ".out");
  o.scale = dbl(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale));
  o.b_fe = dbl(RD::Atoms(1).Val(RD::atom::Biso));
  o.b_o = dbl(RD::Atoms(2).Val(RD::atom::Biso));
  o.chi2 = dbl(Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2);
  return o;
}


std::vector<std::string> warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> w;
  for (const std::string& l : lines)
    if (l.find("K-alpha1 column") != std::string::npos) w.push_back(l);
  return w;
}

const std::string Co_Warning =
    " WARNING: f',f'' for Lambda= 1.78900 A taken from the Cu K-alpha1 column (1.54059 A) of the internal table: "
    "give them as additional scattering factors of the pattern (Nsc)";

// The warning names the wavelength, the column and the way to give values: once at Co K-alpha, never at the Cu
// line itself nor when the pattern gives the terms.
TEST(Anode_Columns, AnotherRadiationIsToldOnce) {
  engine_test::Scratch_Folder folder("anode_columns_warning");
  struct Case {
    const char* what;
    const char* lambdas;
    std::vector<std::string> entries;
    bool warned;
  };
  for (const Case& c : {Case{"Co K-alpha from the table", Co_K_alpha, {}, true},
                        Case{"Cu K-alpha1 from the table", Cu_K_alpha1, {}, false},
                        Case{"Co K-alpha with its terms given", Co_K_alpha, Co_Terms, false}}) {
    SCOPED_TRACE(c.what);
    const Outcome o = run(hematite(2, c.lambdas, c.entries), "calc");
    EXPECT_EQ(o.status, -1);
    const std::vector<std::string> expected = c.warned ? std::vector<std::string>{Co_Warning} : std::vector<std::string>{};
    EXPECT_EQ(warnings(o.listing), expected);
    std::vector<std::string> screen;
    for (const std::string& l : warnings(o.screen)) screen.push_back(l.substr(l.find(" WARNING")));
    EXPECT_EQ(screen, expected);
  }
}

// Hematite at Co K-alpha, calculated with the terms of that radiation: given them, the refinement from the truth
// stays at the truth; left to the table, the same start moves the scale and both B away.
TEST(Anode_Columns, GivenTermsAreTheOnesUsed) {
  engine_test::Scratch_Folder folder("anode_columns_refinement");
  ASSERT_EQ(run(hematite(2, Co_K_alpha, Co_Terms), "calc").status, -1);
  engine_test::write_calculated_counts("job.dat", RD::Pattern(1).NPTS, 7);
  const Outcome given = run(hematite(0, Co_K_alpha, Co_Terms), "job");
  EXPECT_EQ(given.status, -1);
  EXPECT_NEAR(given.scale, 0.01, 1.0e-4 * 0.01);
  EXPECT_NEAR(given.b_fe, 0.3, 1.0e-3);
  EXPECT_NEAR(given.b_o, 0.5, 1.0e-3);
  EXPECT_LT(given.chi2, 1.0e-6);
  const Outcome table = run(hematite(0, Co_K_alpha, {}), "job");
  EXPECT_GT(std::fabs(table.scale - 0.01), 0.02 * 0.01) << "scale " << table.scale;
  EXPECT_GT(table.chi2, 100.0 * std::max(given.chi2, 1.0e-9));
}

}  // namespace
