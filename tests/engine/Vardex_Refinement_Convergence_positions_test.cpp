// A refined value that moves the peaks converges like any other: patterns the engine calculated itself with a fixed
// draw of counting noise (rutile X-rays with K-alpha1/K-alpha2 in 2theta, NaCl neutrons in 2theta, time of flight and
// energy, a magnetic phase's satellites and a phase's shift model), refined at Eps 0.001 with one position term at a
// time (a propagation vector's component and a shift term among them, and a background file's abscissa scale and
// shift, which move the abscissae at which the file is read), alone with the scale and beside the cell,
// from the calculated values and from a start off them. A position is stored in single precision, so that a pending shift of
// a zero near 0 far below its spacing cannot change the pattern and comes back every cycle: each run must still end
// within a few cycles, and both at the same minimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
using engine_test::dbl;
using engine_test::Edits;
using engine_test::edited;

// The rutile X-ray job (Cu K-alpha1/K-alpha2, 20 to 160 degrees), whose many peaks pin its zero to a deviation near
// the spacing of their positions, a thousand times Eps sigma; the same layout as the fixtures below.
const char* const Rutile_X =
    "Rutile X-rays, K-alpha1 and K-alpha2\n"
    "NPATT      1  1\n"
    "W_PAT  1.000\n"
    "!Nph Dum Ias Nre Cry Opt Aut\n"
    "   1   0   1   0   0   0   0\n"
    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
    "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n"
    "!File names of data(patterns) files\n"
    "rutile_x.dat\n"
    "!Mat Pcr NLI Rpa Sym Sho\n"
    "   0   1   0   0   0   0\n"
    "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
    "   0   0   0   0   0   0   0   0   0   0   0\n"
    "! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n"
    " 1.540560 1.544390  0.50000   80.000  8.0000  0.0000  0.0000   0.00    0.0000  0.0000\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
    "  40 0.001  1.00  1.00  1.00  1.00\n"
    "!    Thmin       Step       Thmax    PSD    Sent0 -> Patt# 1\n"
    "   20.0000   0.020000   160.0000   0.000   0.000\n"
    "!\n"
    "    1    !Number of refined parameters\n"
    "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
    "  0.00000   0.00  0.00000   0.00  0.00000   0.00 1.540560   0.00   0\n"
    "!   Background coefficients/codes  for Pattern#  1\n"
    "   100.00    -10.000      0.000      0.000      0.000      0.000\n"
    "     0.00       0.00       0.00       0.00       0.00       0.00\n"
    "!-------------------------------------------------------------------------------\n"
    "TiO2\n"
    "!\n"
    "!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More\n"
    "   2   0   0   0   0   0   0       0.0000   0   0\n"
    "!\n"
    "!Contributions (0/1) of this phase to the  1 patterns\n"
    " 1\n"
    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
    "   0   7   0   0   0\n"
    "!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
    "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n"
    "P 42/m n m               <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Ti     TI     0.00000  0.00000  0.00000  0.50000  0.125000    0   0   0    0\n"
    "                 0.00     0.00     0.00     0.00      0.00\n"
    "O      O      0.30480  0.30480  0.00000  0.70000  0.250000    0   0   0    0\n"
    "                 0.00     0.00     0.00     0.00      0.00\n"
    "!-------> Profile Parameters for Pattern #  1\n"
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    "  0.4200000     0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
    "     11.000      0.000     0.000      0.000      0.000      0.000\n"
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    "   0.004000  -0.002000   0.003000   0.000000   0.020000   0.000000   0.000000    0\n"
    "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   4.594500   4.594500   2.958700  90.000000  90.000000  90.000000\n"
    "   CELL\n"
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n"
    "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
    "   20.000     160.000       1\n";

// A job of one unit: its control text (a fixture's name, or the text itself), the edits that make it the job refined
// here (at Eps 0.001, every refinement code cleared but the scale's, parameter 1, and the cell's code left as "CELL"),
// the edit that turns it into a calculation, and its line of position terms with each value as "Vn" and each code as
// "Cn", the values it is calculated with and those a refinement starts from.
struct Unit {
  const char* name;
  const char* control;
  bool fixture;
  const char* data;  // the data file the control file names
  const char* cell;  // the cell's codes when refined, from parameter 3
  int cell_count;
  Edits to_job;
  Edits calculation;
  const char* terms;
  std::vector<const char*> truth, start;
};

const Edits Nacl_N_Codes = {{"  20  0.10", "  40 0.001"},
                            {"    21.00      31.00", "     0.00       0.00"},
                            {"    41.00      0.00\n", "     0.00      0.00\n"},
                            {"    51.00      0.00\n", "     0.00      0.00\n"},
                            {"     61.000", "     11.000"},
                            {"     71.000     81.000     91.000      0.000    101.000",
                             "      0.000      0.000      0.000      0.000      0.000"},
                            {"    111.000", "   CELL"},
                            {"  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0", "TERMS"}};

const std::vector<Unit>& units() {
  static const std::vector<Unit> table = {
      {"2theta X-rays, K-alpha1 and K-alpha2", Rutile_X, false, "rutile_x.dat",
       "     31.000     31.000     41.000      0.000      0.000      0.000", 2,
       {{"  0.00000   0.00  0.00000   0.00  0.00000   0.00 1.540560   0.00   0", "TERMS"}},
       {{"\n   0   7   0", "\n   2   7   0"}},
       "  V1  C1  V2  C2  V3  C3 V4  C4   0",
       {"0.00000", "0.00000", "0.00000", "1.540560"},
       {"0.01500", "0.01500", "0.01500", "1.540560"}},
      {"2theta neutrons, one wavelength", "nacl_n.pcr", true, "nacl_n.dat", "     31.000", 1, Nacl_N_Codes,
       {{"\n   1   7   0", "\n   3   7   0"}},
       "  V1  C1  V2  C2  V3  C3 V4  C4   0",
       {"0.00000", "0.00000", "0.00000", "1.540000"},
       {"0.01500", "0.01500", "0.01500", "1.540300"}},
      {"time of flight", "nacl_tof.pcr", true, "nacl_tof.dat", "     31.000", 1,
       {{"  15  0.01", "  40 0.001"},
        {"    31.00      41.00", "     0.00       0.00"},
        {"    51.00      0.00\n", "     0.00      0.00\n"},
        {"    61.00      0.00\n", "     0.00      0.00\n"},
        {"     71.000", "     11.000"},
        {"     81.000     91.000", "      0.000      0.000"},
        {"    101.000", "   CELL"},
        {"   111.00     0.00   121.00", "     0.00     0.00     0.00"},
        {"  5.50000  11.00 7000.000   0.00 -2.20000  21.00  90.0000   0.00   0", "TERMS"}},
       {{"\n  -1   9   0", "\n  -3   9   0"}},
       "  V1  C1 V2  C2 V3  C3  90.0000   0.00   0",
       {"5.50000", "7000.000", "-2.20000"},
       {"6.50000", "7000.600", "-2.10000"}},
      {"energy", "nacl_edx.pcr", true, "nacl_edx.dat", "     31.000", 1,
       {{"  15  0.10", "  40 0.001"},
        {"    31.00      41.00", "     0.00       0.00"},
        {"    51.00      0.00\n", "     0.00      0.00\n"},
        {"    61.00      0.00\n", "     0.00      0.00\n"},
        {"     71.000", "     11.000"},
        {"     81.000      0.000     91.000    101.000", "      0.000      0.000      0.000      0.000"},
        {"    111.000", "   CELL"},
        {"   0.03600  11.00  62.0000   0.00 -0.04500  21.00  11.4783   0.00   0", "TERMS"}},
       {{"\n   0   7   0", "\n   2   7   0"}},
       "   V1  C1  V2  C2 V3  C3  11.4783   0.00   0",
       {"0.03600", "62.0000", "-0.04500"},
       {"0.04600", "62.0100", "-0.04000"}},
      // A magnetic phase's satellites, whose propagation vector stands off the half where its two signs would meet.
      {"2theta neutrons, satellites of a propagation vector", "satellite_m.pcr", true, "satellite_m.dat",
       "      0.000      0.000      0.000      0.000      0.000      0.000", 0,
       {{"  20  0.05", "  40 0.001"},
        {"    21.00      41.00", "     0.00       0.00"},
        {"    0.00     0.00     0.00     0.00     0.00    31.00     0.00     0.00",
         "    0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"},
        {"       0.0000   1   0\n", "       0.0000  -1   0\n"},
        {"  90.000000\n      0.000      0.000      0.000      0.000      0.000      0.000", "  90.000000\n   CELL"},
        {"   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n    0.000000    0.000000    0.000000",
         "TERMS"}},
       {{"\n   1   7   0", "\n   3   7   0"}},
       "   V1   V2   V3          Propagation Vector  1\n    C1    C2    C3",
       {"0.0000000", "0.0000000", "0.3000000"},
       {"0.0000000", "0.0000000", "0.3030000"}},
      // A phase's shift model, whose quadratic terms move the peaks as the cell does (so refined without it).
      {"2theta X-rays, a phase's shift model", "rutile_shift.pcr", true, "rutile_shift.dat",
       "      0.000      0.000      0.000      0.000      0.000      0.000", 0,
       {{"  40  0.01", "  40 0.001"},
        {"      0.000      0.000      0.000      0.000      0.000      0.000\n!  Pref1", "   CELL\n!  Pref1"},
        {"     41.000     51.000     61.000     71.000", "      0.000      0.000      0.000      0.000"},
        {"   0.480000  -0.720000\n     21.000     31.000", "TERMS"}},
       {{"\n   0   7   0", "\n   2   7   0"}},
       "   V1  V2\n     C1     C2",
       {"0.480000", "-0.720000"},
       {"0.500000", "-0.700000"}},
      // The rutile job over a background read from a file, whose abscissa scale and shift move the abscissae at
      // which the file is read as a zero moves the peaks.
      {"2theta X-rays, a background file's abscissa", Rutile_X, false, "rutile_x.dat",
       "     31.000     31.000     41.000      0.000      0.000      0.000", 2,
       {{"\n   0   7   0", "\n   0   7   1"},
        {"   100.00    -10.000      0.000      0.000      0.000      0.000\n"
         "     0.00       0.00       0.00       0.00       0.00       0.00",
         "TERMS"}},
       {{"\n   0   7   1", "\n   2   7   1"}},
       "    V1    V2    V3    V4\n     C1     C2     C3     C4",
       {"1.0000", "0.0000", "0.000000", "0.000000"},
       {"1.0000", "0.0000", "0.000050", "0.005000"}},
  };
  return table;
}

struct Case {
  int unit;   // index in units()
  int term;   // 1 .. 4: the value and code of the line of position terms
  bool cell;  // the cell refined beside it
};

// Each position term alone with the scale and beside the cell; the wavelength and the linear calibration constants
// go only without the cell, which moves a cubic pattern's peaks as they do (a refined wavelength is the one of a
// pattern of one wavelength).
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {0, 1, false}, {0, 1, true}, {0, 2, false}, {0, 2, true}, {0, 3, false}, {0, 3, true},
      {1, 1, false}, {1, 1, true}, {1, 4, false},
      {2, 1, false}, {2, 1, true}, {2, 2, false}, {2, 3, false}, {2, 3, true},
      {3, 1, false}, {3, 1, true}, {3, 2, false}, {3, 3, false}, {3, 3, true},
      {4, 3, false}, {5, 1, false}, {5, 2, false},
      {6, 3, false}, {6, 4, false}, {6, 4, true},
  };
  return table;
}

// The unit's line of position terms: term `refined` (0: none) coded as parameter 2, from its start when `start`.
std::string terms_line(const Unit& u, int refined, bool start) {
  std::string line = u.terms;
  for (int t = 1; t <= 4; ++t) {
    const std::string n = std::to_string(t);
    if (const size_t at = line.find("V" + n); at != std::string::npos)
      line.replace(at, 2, (t == refined && start ? u.start : u.truth)[static_cast<size_t>(t - 1)]);
    if (const size_t at = line.find("C" + n); at != std::string::npos)
      line.replace(at, 2, t == refined ? "21.00" : " 0.00");
  }
  return line;
}

// The job of a case, the cell parameter 3 when it is refined, its term at its start or at the calculated value; term
// 0 and no cell: the job as calculated.
std::string job_text(const Unit& u, int term, bool cell, bool start = false) {
  const std::string text = u.fixture ? engine_test::read_text(engine_test::Data_Dir + u.control) : u.control;
  std::string job = edited(text, u.to_job);
  std::string off = u.cell;
  for (char& ch : off)
    if (ch != ' ' && ch != '.') ch = '0';
  job = engine_test::replaced(job, "   CELL", cell ? u.cell : off.c_str());
  job = engine_test::replaced(job, "TERMS", terms_line(u, term, start));
  const int count = 1 + (term != 0 ? 1 : 0) + (cell ? u.cell_count : 0);
  const size_t at = job.find("    !Number of refined parameters");
  job.replace(at - 5, 5, std::string(4, ' ') + std::to_string(count));
  return job;
}

// The counts of the pattern calculated last with a deviation of their root added, the same for every run: the
// minimum then lies off the calculated values, as with measured data.
// The background file of the rutile range: an empty holder's pattern, whose sharp lines pin its abscissa to a
// deviation far below the spacing of the abscissae at which it is read, as the peaks pin a zero.
std::string holder_background() {
  std::string text = "Empty holder, aluminium lines over a flat background\n";
  char field[24];
  for (int i = 0; i < 7001; ++i) {
    const double x = 20.0 + 0.02 * i;
    double y = 300.0;
    for (const double at : {38.47, 44.74, 65.13, 78.23, 99.08, 112.04, 137.46})
      y += 20000.0 * std::exp(-4.0 * std::log(2.0) * (x - at) * (x - at) / (0.08 * 0.08));
    std::snprintf(field, sizeof field, " %.4f%s", y, i % 8 == 7 ? "\n" : "");
    text += field;
  }
  return text + "\n";
}

void write_noisy_counts(const std::string& path) {
  const RD::Pattern_Record& p = RD::Pattern(1);
  std::mt19937 draw(185u);
  const auto uniform = [&draw] { return (static_cast<double>(draw()) + 0.5) / 4294967296.0; };
  char line[96];
  std::snprintf(line, sizeof line, "%.4f %.6f %.4f  calculated with noise\n", dbl(p.Thmin), dbl(p.Step),
                dbl(D::TXV(p.NPTS, 1)));
  std::string text = line;
  for (int i = 1; i <= p.NPTS; ++i) {
    const double y = dbl(D::YC(i, 1)) + dbl(Vardex_Profile_Calculation::Background_Value(i, 1));
    const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    std::snprintf(line, sizeof line, " %.3f", std::max(0.0, y + std::sqrt(std::max(y, 0.0)) * g));
    text += line;
    if (i % 8 == 0 || i == p.NPTS) text += '\n';
  }
  engine_test::write_file(path, text);
}

class Position_Convergence : public ::testing::TestWithParam<int> {};

// What a refinement ends with: the cycle it converged at (0: none), and each refined value, its deviation and the
// precision its shift test took.
struct Ended {
  int converged = 0;
  std::vector<double> value, sigma, precision;
  std::vector<std::string> name;
};

Ended refine(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  Ended e;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  e.converged = engine_test::convergence_cycle(r.lines);
  for (int i = 1; i <= RD::Run.N_Refined; ++i) {
    e.value.push_back(dbl(D::VALX(i)));
    e.sigma.push_back(dbl(D::SVALX(i)));
    e.precision.push_back(dbl(Vardex_Parameter_Update::Value_Precision(i)));
    e.name.push_back(D::NAMPAR(i).trimmed());
  }
  return e;
}

// From the calculated values (the minimum lies a noise away) and from a start off them, the run converges within a
// few cycles, and both end at the same minimum: within their shift tests' bounds of each other.
TEST_P(Position_Convergence, ARefinedPositionTermConvergesWithinAFewCyclesOfTheMinimum) {
  const Case& c = cases()[static_cast<size_t>(GetParam())];
  const Unit& u = units()[static_cast<size_t>(c.unit)];
  SCOPED_TRACE(std::string(u.name) + ", term " + std::to_string(c.term) + (c.cell ? " and the cell" : " alone"));
  engine_test::Scratch_Folder folder("position_convergence_" + std::to_string(GetParam()));
  // The calculation reads its range from a data file: the fixture's, or a flat one of the rutile range.
  std::string flat = "20.0 0.02 160.0\n";
  for (int i = 0; i < 7001; ++i) flat += i % 10 == 9 ? "100\n" : "100 ";
  engine_test::write_file(u.data, u.fixture ? engine_test::read_text(engine_test::Data_Dir + u.data) : flat + "\n");
  if (!u.fixture) engine_test::write_file(std::string(u.data).substr(0, std::string(u.data).rfind('.')) + ".bac",
                                          holder_background());
  engine_test::write_file("calc.pcr", edited(job_text(u, 0, false), u.calculation));
  ASSERT_EQ(engine_test::read_and_set_up_job("calc"), 0);
  const engine_test::Cycle_Run calc = engine_test::run_cycles();
  engine_test::close_job();
  ASSERT_EQ(calc.status, -1);
  write_noisy_counts(u.data);

  const Ended minimum = refine(job_text(u, c.term, c.cell, false));
  ASSERT_EQ(minimum.value.size(), static_cast<size_t>(2 + (c.cell ? u.cell_count : 0)));
  EXPECT_GE(minimum.converged, 1) << "no convergence in 40 cycles from the calculated values";
  // A zero beside the cell of a time-of-flight bank comes in by a factor of about 0.4 a cycle.
  constexpr int Few_Cycles = 10;
  EXPECT_LE(minimum.converged, Few_Cycles);
  const Ended started = refine(job_text(u, c.term, c.cell, true));
  EXPECT_GE(started.converged, 1) << "no convergence in 40 cycles from the start";
  EXPECT_LE(started.converged, Few_Cycles);
  const double eps = 0.001;
  for (size_t i = 0; i < started.value.size() && i < minimum.value.size(); ++i) {
    const double bound =
        std::max(eps * minimum.sigma[i], dbl(Vardex_Refinement_Cycles::Rounding_Spacings) * minimum.precision[i]);
    // Each run stops with less than its bound to go, or up to half as much again where correlated values come in by
    // a factor of 0.4 a cycle; a cell constant is listed from its refined metric coefficient, a few spacings of its
    // own apart.
    EXPECT_LE(std::fabs(started.value[i] - minimum.value[i]), 3.0 * bound + 2.5e-7 * std::fabs(minimum.value[i]))
        << started.name[i] << ": " << started.value[i] << " against " << minimum.value[i] << ", sigma "
        << minimum.sigma[i] << ", precision " << minimum.precision[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, Position_Convergence, ::testing::Range(0, static_cast<int>(cases().size())));

}  // namespace
