// A run that reports convergence has reached the minimum: noise-free X-ray patterns the engine calculated itself
// (cells from 4 to 20 A, a monoclinic angle, scales near 1e-3) are refined from several starts inside the
// convergence radius; each ends where the run from the truth ends, and the control file it rewrites, run again,
// moves no refined value by more than Eps times its deviation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
using engine_test::dbl;
using engine_test::Edits;
using engine_test::edited;

// An X-ray job (Cu K-alpha1/K-alpha2, TCH peaks, a fixed polynomial background, no excluded region) of one phase;
// job 2 calculates the pattern, 0 refines it.
struct Model {
  const char* title;
  const char* group;
  // Two lines per atom, values then codes, each ending in a newline. control() counts the newlines
  // to find the number of atoms, so a missing or extra line gives a wrong count.
  const char* atoms;    // the atom lines with their codes
  const char* scale;    // the scale line with its code
  const char* cell;     // the cell line and its codes
  // Must equal the number of distinct non-zero codes in atoms, scale and cell. ZrO2 uses 11 for
  // the scale, 21 to 51 for the cell and 61 to 81 for the B values, which makes 8.
  int refined;
  // First angle, step and last angle, placed into the cycle line as they stand. The field comes
  // last with a default so that a job may leave it out; both jobs below do.
  const char* range = "  20.0000   0.030000    90.0000";
};

// Builds the whole control file as text. The calculation and the refinement differ only in the job
// number, so the values in the model are the truth behind the pattern as well as the unedited
// start.
std::string control(const Model& m, int job) {
  std::string t;
  t += std::string(m.title) + "\n";
  t += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  char line[160];
  std::snprintf(line, sizeof line, "%4d   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n", job);
  t += line;
  t += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  t += "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   1   0\n";
  t += "! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  t += " 1.540560 1.544390  0.50000   60.000  8.0000  0.8000  0.0000  40.00    0.0000  0.0000\n";
  t += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  // Allows up to 40 cycles with an Eps of 0.01. The test body repeats this Eps in its tolerances,
  // so the two have to change together.
  t += std::string("  40  0.01  1.00  1.00  1.00  1.00 ") + m.range + "   0.000   0.000\n";
  std::snprintf(line, sizeof line, "%5d    !Number of refined parameters\n", m.refined);
  t += line;
  t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  t += "  0.00000   0.00  0.00000   0.00  0.00000   0.00 0.000000   0.00   0\n";
  t += "!   Background coefficients/codes\n";
  // The line of codes under the coefficients is all zero, so the background stays at 400, -30 and
  // 10 in every run and cannot take up a misfit of the cell, scale or B values.
  t += "   400.00    -30.000     10.000      0.000      0.000      0.000\n";
  t += "     0.00       0.00       0.00       0.00       0.00       0.00\n";
  t += "!-------------------------------------------------------------------------------\n";
  t += std::string(m.title) + "\n";
  t += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  int nat = 0;
  // Counts line ends, two per atom: the six lines of the ZrO2 model give nat = 6, written below as
  // 3 atoms.
  for (const char* c = m.atoms; *c != '\0'; ++c) nat += *c == '\n';
  std::snprintf(line, sizeof line, "%4d   0   0 0.0 0.0 1.0   0   0   0   0   0       0.0000   0   7   0\n", nat / 2);
  t += line;
  t += std::string(m.group) + "                <--Space group symbol\n";
  t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  t += m.atoms;
  t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  t += m.scale;
  t += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  // Peak widths are likewise held by zero codes, at the values the pattern was calculated with.
  t += "   0.020000  -0.015000   0.010000   0.000000   0.050000   0.000000   0.000000    0\n";
  t += "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
  t += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  t += m.cell;
  t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n";
  t += "  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  t += "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  return t;
}


// What a run of the program on job.pcr ends with: every refined value and its deviation, and the cycle it
// converged at (0 when it did not).
struct Ended {
  // Both vectors, and name, are filled together: index 0 holds refined parameter 1. The order
  // follows the codes of the job, so entries are comparable only between runs of the same job.
  std::vector<double> value, sigma;
  std::vector<std::string> name;
  int converged = 0;
};

// Runs the program in this process on the job.pcr of the current folder, then collects the results
// from the global run data. They are copied out because the next run overwrites that data. The
// exit code is checked with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
Ended run_job() {
  const engine_test::Main_Result m = engine_test::run_main_program({"job"});
  EXPECT_EQ(m.code, 0);
  Ended r;
  r.converged = engine_test::convergence_cycle(m.console);
  for (int i = 1; i <= RD::Run.N_Refined; ++i) {
    r.value.push_back(dbl(D::VALX(i)));
    r.sigma.push_back(dbl(D::SVALX(i)));
    r.name.push_back(D::NAMPAR(i).trimmed());
  }
  return r;
}

struct Job {
  const char* name;
  Model model;
  // The first start has to be the empty edit, the truth itself, because its result is the
  // reference for the others. The text to be replaced must match the model's strings exactly,
  // spaces included, so reformatting a cell or atom line means changing the edits too.
  std::vector<Edits> starts;  // each a start inside the convergence radius, edited from the truth
};

const char* const Zro2_Atoms =
    "Zr     ZR     0.27540  0.03950  0.20830  0.40000  1.00000   0   0   0    0\n"
    "                 0.00     0.00     0.00    61.00     0.00\n"
    "O1     O      0.07000  0.33170  0.34470  0.60000  1.00000   0   0   0    0\n"
    "                 0.00     0.00     0.00    71.00     0.00\n"
    "O2     O      0.44960  0.75690  0.47920  0.70000  1.00000   0   0   0    0\n"
    "                 0.00     0.00     0.00    81.00     0.00\n";
// Only beta carries an angle code (51); alpha and gamma stay at 90 as the monoclinic cell
// requires.
const char* const Zro2_Cell =
    "   5.150500   5.211600   5.317300  90.000000  99.230000  90.000000\n"
    "     21.000     31.000     41.000      0.000     51.000      0.000\n";

// The occupancy is the site multiplicity over that of the general position: 0,0,z in P m m m has 2
// of 8 positions, hence 0.25. The ZrO2 atoms sit on general positions and have 1.
const char* const Layered_Atoms =
    "Ba     BA     0.00000  0.00000  0.13000  0.50000  0.25000   0   0   0    0\n"
    "                 0.00     0.00     0.00    41.00     0.00\n"
    "Cu     CU     0.50000  0.50000  0.31000  0.40000  0.25000   0   0   0    0\n"
    "                 0.00     0.00     0.00    51.00     0.00\n"
    "O      O      0.00000  0.50000  0.42000  0.80000  0.25000   0   0   0    0\n"
    "                 0.00     0.00     0.00    61.00     0.00\n";
const char* const Layered_Cell =
    "   3.990000   7.480000  19.620000  90.000000  90.000000  90.000000\n"
    "     21.000     31.000     11.000      0.000      0.000      0.000\n";

// The table is built at the first call and lives until the program ends, so references into it
// stay valid throughout a test.
const std::vector<Job>& jobs() {
  static const std::vector<Job> table = {
      {"monoclinic ZrO2, scale, a, b, c, beta and B",
       {"ZrO2 baddeleyite", "P 21/c", Zro2_Atoms,
        "  0.12000E-01   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
        "     11.000      0.000     0.000     0.000     0.000     0.000\n",
        Zro2_Cell, 8},
       {{},
        {{"  99.230000", "  99.030000"}},
        {{"   5.150500   5.211600   5.317300", "   5.158200   5.203800   5.325300"}},
        {{"0.12000E-01", "0.13000E-01"}, {"  0.40000  1.00000", "  0.70000  1.00000"}},
        {{"  99.230000", "  98.930000"}, {"   5.150500   5.211600   5.317300", "   5.146000   5.216000   5.312000"}},
        {{"  99.230000", "  99.530000"}, {"   5.150500   5.211600   5.317300", "   5.155000   5.208000   5.322000"}},
        {{"  99.230000", "  99.080000"}, {"0.12000E-01", "0.11000E-01"}},
        {{"  99.230000", "  99.430000"}}, {{"  99.230000", "  98.930000"}}, {{"  99.230000", "  99.530000"}},
        {{"  99.230000", "  99.130000"}}, {{"  99.230000", "  99.330000"}}, {{"  99.230000", "  98.830000"}},
        {{"   5.150500   5.211600", "   5.150500   5.221600"}}, {{"   5.150500   5.211600", "   5.140500   5.211600"}}}},
      {"orthorhombic cell of 4, 7.5 and 19.6 A, scale near 1e-3",
       {"layered orthorhombic", "P m m m", Layered_Atoms,
        "  0.90000E-03   0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
        "     71.000      0.000     0.000     0.000     0.000     0.000\n",
        Layered_Cell, 7},
       {{},
        {{"   3.990000   7.480000  19.620000", "   3.996000   7.469000  19.650000"}},
        {{"   3.990000   7.480000  19.620000", "   3.985000   7.490000  19.595000"}},
        {{"0.90000E-03", "0.80000E-03"}}}},
  };
  return table;
}

// The parameter is an index into jobs().
class Convergence_Minimum : public ::testing::TestWithParam<int> {};

TEST_P(Convergence_Minimum, EveryStartEndsAtTheMinimumAndItsRerunStays) {
  const Job& job = jobs()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(job.name);
  engine_test::Scratch_Folder folder("convergence_minimum_" + std::to_string(GetParam()));
  engine_test::write_file("calc.pcr", control(job.model, 2));
  ASSERT_EQ(engine_test::read_and_set_up_job("calc"), 0);
  const engine_test::Cycle_Run calc = engine_test::run_cycles();
  engine_test::close_job();
  ASSERT_EQ(calc.status, -1);
  // Has to come before the first run_job(), which replaces the calculated pattern in the global
  // run data. Every start then refines against this one data file.
  engine_test::write_calculated_counts("job.dat", RD::Pattern(1).NPTS, 7);
  // The same Eps as in the cycle line written by control().
  const double eps = 0.01;

  Ended minimum;
  for (size_t s = 0; s < job.starts.size(); ++s) {
    SCOPED_TRACE("start " + std::to_string(s));
    engine_test::write_file("job.pcr", edited(control(job.model, 0), job.starts[s]));
    const Ended first = run_job();
    ASSERT_GE(first.converged, 1);
    // The comparisons below index the reference by position, so the sizes have to agree before any
    // value is read.
    ASSERT_EQ(first.value.size(), static_cast<size_t>(job.model.refined));
    // For start 0 the comparison that follows is of the run with itself; it tests something from
    // start 1 on. The term 2.5e-7 of the value, about two steps of single precision, keeps the
    // bound above rounding when the deviation is tiny: for a = 5.1505 it allows 1.3e-6.
    if (s == 0) minimum = first;
    // Converged means less than Eps sigma still to go: two of them (the run's and the truth's) at most apart.
    for (size_t i = 0; i < first.value.size(); ++i)
      EXPECT_LE(std::fabs(first.value[i] - minimum.value[i]), 2.0 * eps * minimum.sigma[i] + 2.5e-7 * std::fabs(minimum.value[i]))
          << first.name[i] << ": " << first.value[i] << " against " << minimum.value[i] << ", sigma "
          << minimum.sigma[i] << ", converged at cycle " << first.converged;
    // job.pcr is deliberately not written again here: this run starts from the file the first one
    // rewrote.
    const Ended again = run_job();
    EXPECT_GE(again.converged, 1);
    // One Eps is allowed here instead of two, as the rerun continues from the point where the
    // first run stopped rather than coming from another start.
    for (size_t i = 0; i < again.value.size(); ++i)
      EXPECT_LE(std::fabs(again.value[i] - first.value[i]), eps * first.sigma[i] + 2.5e-7 * std::fabs(first.value[i]))
          << again.name[i] << ": the rerun moved " << first.value[i] << " to " << again.value[i] << ", sigma "
          << first.sigma[i];
  }
}

// Range excludes its end, giving indices 0 and 1. A job added to the table is run only when this
// end is raised with it.
INSTANTIATE_TEST_SUITE_P(Jobs, Convergence_Minimum, ::testing::Range(0, 2));

}  // namespace
