// Refinements of patterns the engine calculated itself, started from the true cell and from cells a few tenths of a
// percent off: the points each reflection covers and the reflections near the ends of the range follow the refined
// cell, so that every start ends at the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

using engine_test::dbl;
using engine_test::replaced;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;

// What a refinement ends with: the refined cell constant, scale and the two B, and the pattern's Chi2.
struct Refined {
  double a = 0.0, scale = 0.0, b_na = 0.0, b_cl = 0.0, chi2 = 0.0;
  int status = 0;
};

// The calculated pattern of the job set up last up to the abscissa top, written as the free-format data file of
// that range.
void write_calculated_pattern(const std::string& path, float top) {
  const RD::Pattern_Record& p = RD::Pattern(1);
  int npts = 0;
  while (npts < p.NPTS && D::TXV(npts + 1, 1) <= top + 0.5f * p.Step) ++npts;
  engine_test::write_calculated_counts(path, npts, 6);
}


// Runs the job of the control text; with data, writes its calculated pattern up to top as that data file.
Refined run(const std::string& control, const char* data = nullptr, float top = 1.0e30f) {
  engine_test::write_file("job.pcr", control);
  Refined r;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run c = engine_test::run_cycles();
  engine_test::close_job();
  r.status = c.status;
  if (data != nullptr) write_calculated_pattern(data, top);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  r.a = dbl(pp.Cell(1));
  r.scale = dbl(pp.Val(RD::slot::Scale));
  r.b_na = dbl(RD::Atoms(1).Val(RD::atom::Biso));
  r.b_cl = dbl(RD::Atoms(2).Val(RD::atom::Biso));
  r.chi2 = dbl(Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2);
  return r;
}

// The refined values of the NaCl jobs: cell, scale and the two B, numbered in that order from 1 to 4.
std::string refine_cell_scale_b(std::string t, const char* a) {
  t = replaced(t, "   11    !Number", "    4    !Number");
  t = replaced(t, "0.00000  11.00", "0.00000   0.00");
  t = replaced(t, "    21.00      31.00", "     0.00       0.00");
  t = replaced(t, "41.00", "21.00");
  t = replaced(t, "51.00", "31.00");
  t = replaced(t, "     61.000", "     41.000");
  t = replaced(t, "   5.635000   5.635000   5.635000", std::string("   ") + a + "   " + a + "   " + a);
  t = replaced(t, "    111.000      0.000      0.000", "     11.000      0.000      0.000");
  return t;
}

// The job with ncy cycles and Eps 0.01 in place of its cycle line's start, given.
std::string with_cycles(std::string t, int ncy, const char* given = "\n  20  0.10") {
  char cycles[16];
  std::snprintf(cycles, sizeof cycles, "\n  %2d  0.01", ncy);
  return replaced(t, given, cycles);
}

// The NaCl neutron job with TCH peaks of long Lorentzian tails (X 0.01, Y 0.04) cut at six widths, ordered once
// unless a peak moves (Ias 0): only the cell, the scale and the two B are refined, from the cell constant a.
std::string nacl_job(const char* a, int ncy) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  t = replaced(t, "   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n");
  t = replaced(t, " 1.540000 1.540000  0.00000   80.000  8.0000", " 1.540000 1.540000  0.00000   80.000  6.0000");
  t = replaced(t, "   0.150000  -0.200000   0.120000   0.000000   0.050000",
               "   0.150000  -0.200000   0.120000   0.010000   0.040000");
  t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  return with_cycles(refine_cell_scale_b(t, a), ncy);
}

// A run that ends with the values of truth, within 1e-4 of each, and with the fit of the run from the truth.
void expect_values(const Refined& r, const Refined& truth, double true_chi2, const std::string& what) {
  EXPECT_EQ(r.status, -1) << what;
  for (const auto& [name, got, want] :
       {std::tuple{"a", r.a, truth.a}, std::tuple{"scale", r.scale, truth.scale},
        std::tuple{"B(Na)", r.b_na, truth.b_na}, std::tuple{"B(Cl)", r.b_cl, truth.b_cl}})
    EXPECT_LE(std::fabs(got - want), 1.0e-4 * want) << what << ": " << name << " " << got << " against " << want;
  EXPECT_TRUE(r.chi2 < 1.0e-7 || r.chi2 <= 10.0 * true_chi2)
      << what << ": Chi2 " << r.chi2 << " against " << true_chi2 << " from the truth";
}

// The same against the values the NaCl jobs were calculated with.
void expect_truth(const Refined& r, double true_chi2, const std::string& what) {
  Refined truth;
  truth.a = 5.635;
  truth.scale = 2.0;
  truth.b_na = truth.b_cl = 1.0;
  expect_values(r, truth, true_chi2, what);
}

// The windows a stale ordering keeps cut the tails on the side away from where each peak started: a start 0.3 %
// long or short would end at a floor of its own.
TEST(Followed_Reflections_Run, ShiftedCellsEndAtTheTruthWithOneOrdering) {
  engine_test::Scratch_Folder folder("followed_windows");
  engine_test::write_flat_pattern("nacl_n.dat", 10.0, 0.05, 145.0);
  run(nacl_job("5.635000", 1), "nacl_n.dat");
  const Refined truth = run(nacl_job("5.635000", 20));
  expect_truth(truth, 0.0, "from the true cell");
  for (const char* a : {"5.651905", "5.618095", "5.640635"})
    expect_truth(run(nacl_job(a, 20)), truth.chi2, std::string("from a = ") + a);
}

// The NaCl neutron job of the windows above with the true cell and its widths U, V and W refined as well, from
// widths a fifth narrower: the windows the first ordering cuts are the start's, six of its widths about each peak.
std::string nacl_widths_job(const char* u_v_w, int ncy) {
  std::string t = nacl_job("5.635000", ncy);
  t = replaced(t, "    4    !Number", "    7    !Number");
  t = replaced(t, "   0.150000  -0.200000   0.120000   0.010000   0.040000",
               std::string(u_v_w) + "   0.010000   0.040000");
  return replaced(t, "   0.010000   0.040000   0.000000   0.000000    0\n      0.000      0.000      0.000",
                  "   0.010000   0.040000   0.000000   0.000000    0\n     51.000     61.000     71.000");
}

// Ordered once unless a window moves (Ias 0): the peaks stand still, but as they widen back to the truth the ends of
// their windows move out, and a list ordered only by its positions would keep cutting the tails where the start's
// narrower windows ended.
TEST(Followed_Reflections_Run, WindowsWidenWithTheRefinedWidths) {
  engine_test::Scratch_Folder folder("followed_widths");
  engine_test::write_flat_pattern("nacl_n.dat", 10.0, 0.05, 145.0);
  run(nacl_job("5.635000", 1), "nacl_n.dat");
  const Refined truth = run(nacl_job("5.635000", 20));
  const Refined r = run(nacl_widths_job("   0.120000  -0.160000   0.096000", 30));
  expect_truth(r, truth.chi2, "from widths a fifth narrower");
  EXPECT_NEAR(dbl(RD::Phase_Pattern(1, 1).Val(Vardex_Run_Data::slot::W)), 0.12, 1.0e-4 * 0.12);
}

// The (1 1 1) stands at 27.38 degrees with the true cell, just inside a range that starts at 27.34, but at 27.30 from
// a cell 0.3 % long and at 27.33 from one 0.2 % long: a list generated with that start's window alone lacks it, and
// the refined cell is fitted without the peak its data begin with. The run from either start ends with the list a
// run from the truth ends with.
TEST(Followed_Reflections_Run, AReflectionTheStartPutsBelowTheRangeEntersIt) {
  engine_test::Scratch_Folder folder("followed_range_start");
  engine_test::write_flat_pattern("nacl_n.dat", 27.34, 0.05, 145.0);
  const auto job = [](const char* a, int ncy) {
    return replaced(nacl_job(a, ncy), "   10.0000   0.050000   145.0000", "   27.3400   0.050000   145.0000");
  };
  const auto listed = []() {
    std::vector<int> codes;
    for (int k = 1; k <= RD::Phase_Pattern(1, 1).N_Refl; ++k) codes.push_back(D::IREFS(k, 1));
    return codes;
  };
  run(job("5.635000", 1), "nacl_n.dat");
  const Refined truth = run(job("5.635000", 20));
  expect_truth(truth, 0.0, "from the true cell");
  const std::vector<int> true_list = listed();
  ASSERT_FALSE(true_list.empty());
  for (const char* a : {"5.651905", "5.646270"}) {
    expect_truth(run(job(a, 20)), truth.chi2, std::string("from a = ") + a);
    EXPECT_EQ(listed(), true_list) << "from a = " << a;
  }
}

// The NaCl time-of-flight bank ordered once unless a peak moves, up to the time of flight top: only the cell, the
// scale and the two B are refined, from the cell constant a.
std::string nacl_tof_job(const char* a, int ncy, const char* top) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_tof.pcr");
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n"},
      {"  24000.0000\n", std::string("  ") + top + "\n"},
      {"   12    !Number", "    4    !Number"},
      {"  5.50000  11.00 7000.000   0.00 -2.20000  21.00", "  5.50000   0.00 7000.000   0.00 -2.20000   0.00"},
      {"    31.00      41.00", "     0.00       0.00"},
      {"    51.00      0.00\n", "    21.00      0.00\n"},
      {"    61.00      0.00\n", "    31.00      0.00\n"},
      {"     71.000", "     41.000"},
      {"     81.000     91.000", "      0.000      0.000"},
      {"    101.000", "     11.000"},
      {"   111.00     0.00   121.00", "     0.00     0.00     0.00"},
      {"   5.635000   5.635000   5.635000", std::string("   ") + a + "   " + a + "   " + a}};
  for (const auto& [from, to] : edits) t = replaced(t, from, to);
  return with_cycles(t, ncy, "\n  15  0.01");
}

// The (1 1 1) of the bank stands at 22756 microseconds with the true cell, inside a range that ends at 22780, but at
// 22824 from a cell 0.3 % long: a list generated with that start's window alone lacks the peak the data end with.
TEST(Followed_Reflections_Run, ATimeOfFlightReflectionTheStartPutsBeyondTheRangeEntersIt) {
  engine_test::Scratch_Folder folder("followed_tof_end");
  engine_test::write_flat_pattern("nacl_tof.dat", 4000.0, 4.0, 24000.0);
  run(nacl_tof_job("5.635000", 1, "24000.0000"), "nacl_tof.dat", 22780.0f);
  const Refined truth = run(nacl_tof_job("5.635000", 20, "22780.0000"));
  EXPECT_EQ(truth.status, -1);
  EXPECT_NEAR(truth.a, 5.635, 1.0e-6);
  expect_values(run(nacl_tof_job("5.651905", 20, "22780.0000")), truth, truth.chi2, "from a = 5.651905");
}

// The NaCl job with Cu K-alpha1/K-alpha2 X-rays, polarisation and narrow TCH peaks cut at six widths, ending at
// 141.40 degrees, ordered every cycle (ias 1) or once unless a peak moves (ias 0).
std::string nacl_x_job(const char* a, int ncy, int ias) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  t = replaced(t, "   1   0   1   0   0   0   0\n", "   1   0   " + std::to_string(ias) + "   0   0   0   0\n");
  t = replaced(t, "\n   1   7   0   0", "\n   0   7   0   0");
  t = replaced(t, " 1.540000 1.540000  0.00000   80.000  8.0000  0.0000",
               " 1.540560 1.544390  0.50000   80.000  6.0000  0.8000");
  t = replaced(t, "   10.0000   0.050000   145.0000", "   10.0000   0.050000   141.4000");
  t = replaced(t, "   0.150000  -0.200000   0.120000   0.000000   0.050000",
               "   0.010000  -0.010000   0.005000   0.010000   0.040000");
  t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  return with_cycles(refine_cell_scale_b(t, a), ncy);
}

// This job's list takes the reflections up to 142.48 degrees. The (4 4 4) stands at 142.54 with the true cell, outside
// the true cell's list, but at 142.20 from a cell 0.1 % long and at 143.38 from one 0.25 % short: a list kept as its
// start made it computes a reflection the refined cell's list has not, and the refinement ends at a floor of that
// start's own.
TEST(Followed_Reflections_Run, ReflectionsNearTheEndOfTheRangeFollowTheCell) {
  engine_test::Scratch_Folder folder("followed_range_end");
  engine_test::write_flat_pattern("nacl_n.dat", 10.0, 0.05, 141.4);
  run(nacl_x_job("5.635000", 1, 1), "nacl_n.dat");
  for (int ias : {1, 0}) {
    const std::string what = "Ias " + std::to_string(ias);
    const Refined truth = run(nacl_x_job("5.635000", 20, ias));
    expect_truth(truth, 0.0, what + " from the true cell");
    for (const char* a : {"5.620913", "5.629365", "5.640635"})
      expect_truth(run(nacl_x_job(a, 20, ias)), truth.chi2, what + " from a = " + a);
  }
}

// The NaCl neutron job in Q from 0.7 to top, ordered once unless a peak moves, in free format.
std::string nacl_q_job(const char* a, int ncy, const char* top) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_q.pcr");
  t = replaced(t, "   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n");
  t = replaced(t, "   1   0   0   0   1  10   0   0   0\n", "   1   0   0   0   1   0   0   0   0\n");
  t = replaced(t, "     0.7098   0.002619     7.7819", std::string("     0.7000   0.002500     ") + top);
  t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  return with_cycles(refine_cell_scale_b(t, a), ncy);
}

// The (6 2 0) peak stands at Q 7.052, 0.05 beyond the last point, its tail reaching some 0.17 into the range: the
// data, calculated to 7.2 and cut at 7.0, hold that tail, which a list generated no further than Q max lacks from
// any start.
TEST(Followed_Reflections_Run, QPatternsHoldTheTailsOfReflectionsBeyondTheRange) {
  engine_test::Scratch_Folder folder("followed_q_tails");
  engine_test::write_flat_pattern("nacl_q.dat", 0.7, 0.0025, 7.2);
  run(nacl_q_job("5.635000", 1, "   7.2000"), "nacl_q.dat", 7.0f);
  const Refined truth = run(nacl_q_job("5.635000", 20, "   7.0000"));
  expect_truth(truth, 0.0, "from the true cell");
  for (const char* a : {"5.646270", "5.623730"})
    expect_truth(run(nacl_q_job(a, 20, "   7.0000")), truth.chi2, std::string("from a = ") + a);
}

}  // namespace
