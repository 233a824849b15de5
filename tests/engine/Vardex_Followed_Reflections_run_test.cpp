// Refinements of patterns the engine calculated itself, started from the true cell and from cells a few tenths of a
// percent off: the points each reflection covers and the reflections near the ends of the range follow the refined
// cell, so that every start ends at the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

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

// The calculated pattern of the job set up last, written as the free-format data file of its range.
void write_calculated_pattern(const std::string& path) {
  const RD::Pattern_Record& p = RD::Pattern(1);
  std::string text;
  char line[96];
  std::snprintf(line, sizeof line, "%.4f %.4f %.4f  calculated\n", dbl(p.Thmin), dbl(p.Step), dbl(p.Thmax));
  text += line;
  for (int i = 1; i <= p.NPTS; ++i) {
    std::snprintf(line, sizeof line, " %.6f", dbl(D::YC(i, 1) + D::BK(i, 1)));
    text += line;
    if (i % 8 == 0 || i == p.NPTS) text += '\n';
  }
  engine_test::write_file(path, text);
}

Refined run(const std::string& control, bool write_data) {
  engine_test::write_file("job.pcr", control);
  Refined r;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run c = engine_test::run_cycles();
  engine_test::close_job();
  r.status = c.status;
  if (write_data) write_calculated_pattern("nacl_n.dat");
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  r.a = dbl(pp.Cell(1));
  r.scale = dbl(pp.Val(RD::slot::Scale));
  r.b_na = dbl(RD::Atoms(1).Val(RD::atom::Biso));
  r.b_cl = dbl(RD::Atoms(2).Val(RD::atom::Biso));
  r.chi2 = dbl(Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2);
  return r;
}

// The NaCl neutron job with TCH peaks of long Lorentzian tails (X 0.01, Y 0.04) cut at six widths, ordered once
// unless a peak moves (Ias 0): only the cell, the scale and the two B are refined, from the cell constant a.
std::string nacl_job(const char* a, int ncy) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  t = replaced(t, "   1   0   1   0   0   0   0\n", "   1   0   0   0   0   0   0\n");
  t = replaced(t, " 1.540000 1.540000  0.00000   80.000  8.0000", " 1.540000 1.540000  0.00000   80.000  6.0000");
  char cycles[16];
  std::snprintf(cycles, sizeof cycles, "\n  %2d  0.10", ncy);
  t = replaced(t, "\n  20  0.10", cycles);
  t = replaced(t, "   11    !Number", "    4    !Number");
  t = replaced(t, "0.00000  11.00", "0.00000   0.00");
  t = replaced(t, "    21.00      31.00", "     0.00       0.00");
  t = replaced(t, "41.00", "11.00");
  t = replaced(t, "51.00", "21.00");
  t = replaced(t, "     61.000", "     31.000");
  t = replaced(t, "   0.150000  -0.200000   0.120000   0.000000   0.050000",
               "   0.150000  -0.200000   0.120000   0.010000   0.040000");
  t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  t = replaced(t, "   5.635000   5.635000   5.635000", std::string("   ") + a + "   " + a + "   " + a);
  t = replaced(t, "    111.000      0.000      0.000", "     41.000      0.000      0.000");
  return t;
}

void expect_truth(const Refined& r, double true_chi2, const std::string& what) {
  EXPECT_EQ(r.status, -1) << what;
  for (const auto& [name, got, want] : {std::tuple{"a", r.a, 5.635}, std::tuple{"scale", r.scale, 2.0},
                                        std::tuple{"B(Na)", r.b_na, 1.0}, std::tuple{"B(Cl)", r.b_cl, 1.0}})
    EXPECT_LE(std::fabs(got - want), 1.0e-4 * want) << what << ": " << name << " " << got << " against " << want;
  EXPECT_TRUE(r.chi2 < 1.0e-7 || r.chi2 <= 10.0 * true_chi2)
      << what << ": Chi2 " << r.chi2 << " against " << true_chi2 << " from the truth";
}

// The windows a stale ordering keeps cut the tails on the side away from where each peak started: a start 0.3 %
// long or short would end at a floor of its own.
TEST(Followed_Reflections_Run, ShiftedCellsEndAtTheTruthWithOneOrdering) {
  engine_test::Scratch_Folder folder("followed_windows");
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  run(nacl_job("5.635000", 1), true);
  const Refined truth = run(nacl_job("5.635000", 20), false);
  expect_truth(truth, 1.0, "from the true cell");
  for (const char* a : {"5.651905", "5.618095", "5.640635"})
    expect_truth(run(nacl_job(a, 20), false), truth.chi2, std::string("from a = ") + a);
}

}  // namespace
