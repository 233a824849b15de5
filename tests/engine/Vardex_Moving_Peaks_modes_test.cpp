// Every quantity of a reflection that its position decides follows the refined cell: on every kind of pattern, a
// pattern the engine calculated itself is refined from the true cell and from a cell a few tenths of a percent off,
// and every refined value ends at the truth with the fit of the true start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace D = Vardex_Dimensions;
namespace PS = Vardex_Pattern_Statistics;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::Edits;
using engine_test::edited;
using engine_test::read_text;

// A job is the fixture's text plus three lists of text replacements. The model list is applied to
// the fixture, and the other two are each applied to the result, never to one another. Their
// search texts must therefore match what the model list leaves behind: the first row turns "1   7
// 0" into "0   7   0", and its calculation list then looks for "0   7   0".
struct Job {
  const char* name;
  const char* control;  // fixture the job is made from
  // The calculated pattern is written under this name, so it has to be the data file the control
  // text refers to.
  const char* data;
  Edits model;          // the fixture made the job: its true values, its codes and one ordering (Ias 0)
  Edits calculation;    // the same job as a calculation
  Edits shifted;        // its cell a few tenths of a percent off
  // Rows that leave this out get a null pointer, and the test then copies no instrument file.
  const char* resolution = nullptr;  // the instrument's file the job reads, under the fixtures' folder
};

// The ZnO job: no automatic codes, one ordering, the scale, both B and the cell refined.
const Edits Zno_Codes = {{"   1   0   1   0   0   0   1\n", "   1   0   0   0   0   0   0\n"},
                         {"   3.249800   3.249800   5.206600  90.000000  90.000000 120.000000\n"
                          "      0.000      0.000      0.000",
                          "   3.249800   3.249800   5.206600  90.000000  90.000000 120.000000\n"
                          "     41.000     41.000     51.000"}};

// Takes the first list by value, so the shared constant stays untouched, and puts the job's own
// edits after the common ones.
Edits with(Edits a, const Edits& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rutile jobs keep their anisotropic strain, size and shifts at their values and refine the cell with the scale.
const Edits Rutile_Held_Microstructure = {{"    121.000    131.000    141.000    151.000", "      0.000      0.000      0.000      0.000"},
                                          {"     61.000     71.000     81.000     91.000      0.000    101.000",
                                           "      0.000      0.000      0.000      0.000      0.000      0.000"},
                                          {"    111.000      0.000", "      0.000      0.000"},
                                          {"     21.000     31.000     41.000     51.000", "      0.000      0.000      0.000      0.000"},
                                          {"   4.594000   4.594000   2.959000  90.000000  90.000000  90.000000\n"
                                           "      0.000      0.000      0.000",
                                           "   4.594000   4.594000   2.959000  90.000000  90.000000  90.000000\n"
                                           "     21.000     21.000     31.000"}};
// a and b grow by 0.2 percent (4.594 to 4.603188) and c by 0.3 percent (2.959 to 2.967877), so the
// axis ratio is off as well as the size. Only the three lengths are named here, which leaves the
// angles and the codes set by the model edits as they are.
const Edits Rutile_Shifted = {{"   4.594000   4.594000   2.959000", "   4.603188   4.603188   2.967877"}};
// The same idea with about 0.15 percent on a and b and 0.18 percent on c.
const Edits Zno_Shifted = {{"   3.249800   3.249800   5.206600", "   3.254675   3.254675   5.216013"}};

// The table is built on the first call, when the tests run, and the edit lists above that it
// copies from are ready by then. It lives until the program ends, so references to its rows stay
// valid.
const std::vector<Job>& jobs() {
  // In each row the count before "!Number" goes with the codes. The ZnO cell codes 41, 41 and 51
  // use the numbers 4 and 5, so the neutron row says 5; the first row adds 61 for the texture and
  // says 6. Whoever frees or fixes a value here has to change both. The magnetic row lists its
  // cell edit and its cell shift twice, because the same cell stands in the control text for two
  // phases that must move together.
  static const std::vector<Job> table = {
      {"2theta X-rays, two wavelengths, polarisation, TCH, Wdt 6, texture refined", "zno_n.pcr", "zno_n.dat",
       with(Zno_Codes,
            {{"    3    !Number", "    6    !Number"},
             {"\n   1   7   0   0   0   0", "\n   0   7   0   0   0   1"},
             {" 1.540000 1.540000  0.00000   80.000  8.0000  0.0000",
              " 1.540560 1.544330  0.50000   80.000  6.0000  0.7998"},
             {"0.00000   0.00 1.540000   0.00", "0.00000   0.00 1.540560   0.00"},
             {"   7.0000       0.0000", "   0.0050       0.0000"},
             {"   0.100000  -0.150000   0.100000   0.000000   0.030000",
              "   0.100000  -0.150000   0.100000   0.010000   0.030000"},
             {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00",
              "  0.85000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n    61.00"}}),
       {{"\n   0   7   0", "\n   2   7   0"}}, Zno_Shifted},
      {"2theta neutrons", "zno_n.pcr", "zno_n.dat", with(Zno_Codes, {{"    3    !Number", "    5    !Number"}}),
       {{"\n   1   7   0", "\n   3   7   0"}}, Zno_Shifted},
      {"time of flight", "rutile_tof.pcr", "rutile_tof.dat",
       with(Rutile_Held_Microstructure,
            {{"   15    !Number", "    4    !Number"},
             {"   2100.000     0.0000", "    210.000     0.0000"},
             {"                 0.00     0.00     0.00     0.00      0.00",
              "                 0.00     0.00     0.00    41.00      0.00"}}),
       {{"\n  -1   7   0", "\n  -3   7   0"}}, Rutile_Shifted},
      {"time of flight, the bank's widths from tables over d", "rutile_tof.pcr", "rutile_tof.dat",
       with(Rutile_Held_Microstructure,
            {{"   15    !Number", "    4    !Number"},
             {"   2100.000     0.0000", "    210.000     0.0000"},
             {"\n  -1   7   0   0   0   0   0   0   0", "\n  -1   7   0   0   0   0   0   0   5"},
             {"rutile_tof.dat\n", "rutile_tof.dat\n!  Resolution file for Pattern#   1\ntof_tables_over_d.irf\n"},
             {"                 0.00     0.00     0.00     0.00      0.00",
              "                 0.00     0.00     0.00    41.00      0.00"}}),
       {{"\n  -1   7   0", "\n  -3   7   0"}}, Rutile_Shifted, "resolution/tof_tables_over_d.irf"},
      {"time of flight, the bank's peak shift tabulated over d", "rutile_tof.pcr", "rutile_tof.dat",
       with(Rutile_Held_Microstructure,
            {{"   15    !Number", "    4    !Number"},
             {"   2100.000     0.0000", "    210.000     0.0000"},
             {"\n  -1   7   0   0   0   0   0   0   0", "\n  -1   7   0   0   0   0   0   0   5"},
             {"rutile_tof.dat\n", "rutile_tof.dat\n!  Resolution file for Pattern#   1\ntof_shift_over_d.irf\n"},
             {"                 0.00     0.00     0.00     0.00      0.00",
              "                 0.00     0.00     0.00    41.00      0.00"}}),
       {{"\n  -1   7   0", "\n  -3   7   0"}}, Rutile_Shifted, "resolution/tof_shift_over_d.irf"},
      {"energy dispersive, texture along c* refined", "rutile_edx.pcr", "rutile_edx.dat",
       with(Rutile_Held_Microstructure,
            {{"   15    !Number", "    4    !Number"},
             {"\n   0   7   0   0   0   0", "\n   0   7   0   0   0   1"},
             {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00",
              "  0.85000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n    41.00"}}),
       {{"\n   0   7   0", "\n   2   7   0"}}, Rutile_Shifted},
      {"Q", "nacl_q.pcr", "nacl_q.dat",
       {{"   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n"},
        {"\n  20  0.10", "\n  40  0.01"},
        {"   11    !Number", "    4    !Number"},
        {"  0.00000  11.00  0.00000", "  0.00000   0.00  0.00000"},
        {"    21.00      31.00", "     0.00       0.00"},
        {"    41.00      0.00\n", "    11.00      0.00\n"},
        {"    51.00      0.00\n", "    21.00      0.00\n"},
        {"     61.000", "     31.000"},
        {"     71.000     81.000     91.000      0.000    101.000",
         "      0.000      0.000      0.000      0.000      0.000"},
        {"    111.000", "     41.000"}},
       {{"\n   1   7   0", "\n   3   7   0"}}, {{"   5.635000   5.635000   5.635000", "   5.651905   5.651905   5.651905"}}},
      {"2theta neutrons, the instrument's widths from a table", "nacl_n_irf4.pcr", "nacl_n.dat",
       {{"   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n"},
        {"\n  20  0.10", "\n  40  0.01"},
        {"   12    !Number", "    4    !Number"},
        {"  0.00000  11.00  0.00000", "  0.00000   0.00  0.00000"},
        {"    21.00      31.00", "     0.00       0.00"},
        {"    41.00      0.00\n", "    11.00      0.00\n"},
        {"    51.00      0.00\n", "    21.00      0.00\n"},
        {"     61.000", "     31.000"},
        {"     71.000     81.000     91.000    121.000    101.000",
         "      0.000      0.000      0.000      0.000      0.000"},
        {"    111.000", "     41.000"}},
       {{"\n   1   7   0", "\n   3   7   0"}}, {{"   5.640200   5.640200   5.640200", "   5.657121   5.657121   5.657121"}},
       "nacl_n_irf_res4.irf"},
      {"magnetic phase with a propagation vector", "satellite_m.pcr", "satellite_m.dat",
       {{"   2   0   1   0   0   0   0\n", "   2   0   0   0   0   0   0\n"},
        {"    4    !Number", "    5    !Number"},
        {"    21.00      41.00", "    21.00       0.00"},
        {"   4.000000   4.000000   3.000000  90.000000  90.000000  90.000000\n      0.000      0.000      0.000",
         "   4.000000   4.000000   3.000000  90.000000  90.000000  90.000000\n     41.000     41.000     51.000"},
        {"   4.000000   4.000000   3.000000  90.000000  90.000000  90.000000\n      0.000      0.000      0.000",
         "   4.000000   4.000000   3.000000  90.000000  90.000000  90.000000\n     41.000     41.000     51.000"}},
       {{"\n   1   7   0", "\n   3   7   0"}},
       {{"   4.000000   4.000000   3.000000", "   4.008000   4.008000   3.009000"},
        {"   4.000000   4.000000   3.000000", "   4.008000   4.008000   3.009000"}}},
  };
  return table;
}

// What a refinement ends with: every refined value by its number, the values it started from and the Chi2.
struct Refined {
  // Both vectors and the names run in parallel: index 0 holds refined value number 1.
  std::vector<double> start, end;
  std::vector<std::string> names;
  double chi2 = 0.0;
};

// Runs one whole refinement on the control text, which it writes as job.pcr; the data file and any
// instrument file must be in place already. The checks are EXPECT and not ASSERT because a fatal
// assertion can't be used in a function that returns a value, so a failed run still hands back its
// numbers.
Refined refine(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  Refined v;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const int n = Vardex_Run_Data::Run.N_Refined;
  // The start values have to be copied between set-up and the cycles, since the same VALX entries
  // hold the refined values afterwards.
  for (int i = 1; i <= n; ++i) {
    v.start.push_back(dbl(D::VALX(i)));
    v.names.push_back(D::NAMPAR(i).trimmed());
  }
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  engine_test::close_job();
  // The job's last output line is added to the failure message; the test for an empty list keeps
  // back() from being called on nothing.
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_GE(engine_test::convergence_cycle(r.lines), 1);
  for (int i = 1; i <= n; ++i) v.end.push_back(dbl(D::VALX(i)));
  v.chi2 = dbl(PS::Pattern_Statistics(1).Chi2);
  return v;
}

class Moving_Peaks_Modes : public ::testing::TestWithParam<int> {};

TEST_P(Moving_Peaks_Modes, EveryStartEndsAtTheTruth) {
  const int parts = 9;
  ASSERT_EQ(jobs().size(), 9u);
  // Each instance takes the rows that equal its parameter modulo the number of parts. With nine
  // rows and nine parts that is one row each: part 3 runs row 3, and the next candidate, 12, is
  // past the end.
  for (size_t row = static_cast<size_t>(GetParam()); row < jobs().size(); row += parts) {
    const Job& job = jobs()[row];
    SCOPED_TRACE(job.name);
    // The row number in the name gives each job its own folder, so job.pcr from one row isn't
    // mixed up with that of another.
    engine_test::Scratch_Folder folder("moving_peaks_modes_" + std::to_string(row));
    if (job.resolution != nullptr) {
      const std::string path = job.resolution;
      // The control text names the instrument file without a folder, so only the part after the
      // last slash is kept: "resolution/tof_shift_over_d.irf" becomes "tof_shift_over_d.irf". A
      // path with no slash stays whole, because npos + 1 wraps to 0. The copy comes first since
      // the calculation below needs it as much as the refinements do.
      engine_test::write_file(path.substr(path.rfind('/') + 1), read_text(Data_Dir + path));
    }
    const std::string model = edited(read_text(Data_Dir + job.control), job.model);
    // The pattern comes from the same model values that the refinement starts from, which is what
    // makes truth.start the known answer.
    engine_test::write_calculated_pattern(edited(model, job.calculation), job.data);
    const Refined truth = refine(model);
    // With no refined values the comparison loop below would have nothing to check and would pass.
    ASSERT_FALSE(truth.start.empty());
    for (const std::string& start : {std::string("true cell"), std::string("shifted cell")}) {
      SCOPED_TRACE("from the " + start);
      // The run from the true cell is reused and not repeated; only the shifted cell needs a
      // second refinement.
      const Refined r = start == "true cell" ? truth : refine(edited(model, job.shifted));
      // This has to be fatal, as the loop indexes truth.start and truth.names by positions in
      // r.end.
      ASSERT_EQ(r.end.size(), truth.start.size());
      // The reference is the value the pattern was calculated with, not the end of the true run,
      // so the true start is tested for drift too. The tolerance is relative: a rutile a of 4.594
      // may end about 0.00046 away, while the shifted start lies 0.0092 away. A true value of zero
      // would have to be met exactly.
      for (size_t i = 0; i < r.end.size(); ++i)
        EXPECT_LE(std::fabs(r.end[i] - truth.start[i]), 1.0e-4 * std::fabs(truth.start[i]))
            << truth.names[i] << ": " << r.end[i] << " against " << truth.start[i];
      // Near a perfect fit Chi2 is mostly rounding, and a ratio says little: 5e-8 against 1e-9
      // passes by the fixed floor although it is fifty times larger. Above the floor the ratio
      // decides, so a true Chi2 of 1e-5 allows up to 1e-4.
      EXPECT_TRUE(r.chi2 < 1.0e-7 || r.chi2 <= 10.0 * truth.chi2)
          << "Chi2 " << r.chi2 << " against " << truth.chi2 << " from the true cell";
    }
  }
}

// Range leaves out its end, giving parameters 0 to 8. It has to cover the same number of parts as
// the test body uses, or some rows would not be run.
INSTANTIATE_TEST_SUITE_P(Parts, Moving_Peaks_Modes, ::testing::Range(0, 9));

}  // namespace
