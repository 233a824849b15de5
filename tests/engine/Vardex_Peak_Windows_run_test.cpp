// The points each reflection adds to stand about the peak the profile calculates, in every geometry: a transmission
// pattern's peaks take SyCos cos 2theta, and the window, the list and the profile take the same position. Every
// reflection whose window reaches a point of the range is in the list, at both ends.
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

using engine_test::dbl;
using engine_test::replaced;
using engine_test::write_flat_pattern;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;

constexpr double Deg = 3.14159265358979323846 / 180.0;


// The NaCl neutron job (Job 1, so its first displacement term goes with cos 2theta) over [thmin, thmax] in steps of
// 0.01, peaks cut at wdt widths, with the zero, SyCos and SySin given and nothing refined.
std::string transmission_job(const char* thmin, const char* thmax, const char* wdt, double zero, double sycos,
                             double sysin) {
  std::string t = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  t = replaced(t, " 1.540000 1.540000  0.00000   80.000  8.0000", std::string(" 1.540000 1.540000  0.00000   80.000  ") + wdt);
  t = replaced(t, "   10.0000   0.050000   145.0000", std::string("   ") + thmin + "   0.010000   " + thmax);
  t = replaced(t, "\n  20  0.10", "\n   1  0.10");
  t = replaced(t, "   11    !Number", "    0    !Number");
  char globals[160];
  std::snprintf(globals, sizeof globals, "%10.7f   0.00 %10.7f   0.00 %10.7f   0.00 1.540000   0.00   0", zero, sycos,
                sysin);
  t = replaced(t, "  0.00000  11.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0", globals);
  t = replaced(t, "    21.00      31.00", "     0.00       0.00");
  t = replaced(t, "41.00", " 0.00");
  t = replaced(t, "51.00", " 0.00");
  t = replaced(t, "     61.000", "      0.000");
  t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
               "      0.000      0.000      0.000      0.000      0.000");
  return replaced(t, "    111.000      0.000      0.000", "      0.000      0.000      0.000");
}

// The net calculated counts of the job, point by point.
std::vector<double> calculated(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run c = engine_test::run_cycles();
  engine_test::close_job();
  EXPECT_EQ(c.status, -1);
  std::vector<double> y;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) y.push_back(dbl(D::YC(i, 1)));
  return y;
}

// The (6 2 0) of NaCl stands alone near 119.5 degrees, where cos 2theta (-0.49) and cos theta (0.50) part most: SyCos
// -0.08 puts its peak 0.08 degrees from where a window about SyCos cos theta would stand, eight steps. A zero equal
// to SyCos cos 2theta at the peak puts the same peak at the same place, where both terms agree, so the job with the
// zero is the profile centred on the true position; the job with SyCos must give the same counts at every point, the
// edges of the window included.
TEST(Peak_Windows_Run, TransmissionWindowStandsAboutThePeak) {
  engine_test::Scratch_Folder folder("peak_windows_transmission");
  write_flat_pattern("nacl_n.dat", 117.0, 0.01, 122.0);
  const double sycos = -0.08;
  const double d = 5.635 / std::sqrt(40.0);
  const double two_theta = 2.0 * std::asin(1.54 / (2.0 * d)) / Deg;
  const std::vector<double> with_sycos = calculated(transmission_job("117.0000", "122.0000", "2.0000", 0.0, sycos, 0.0));
  const std::vector<double> with_zero =
      calculated(transmission_job("117.0000", "122.0000", "2.0000", sycos * std::cos(two_theta * Deg), 0.0, 0.0));
  ASSERT_EQ(with_sycos.size(), with_zero.size());
  const double top = *std::max_element(with_zero.begin(), with_zero.end());
  ASSERT_GT(top, 0.0);
  int covered = 0;
  for (size_t i = 0; i < with_zero.size(); ++i) {
    if (with_zero[i] > 1.0e-6 * top) ++covered;
    EXPECT_NEAR(with_sycos[i], with_zero[i], 1.0e-3 * std::max(with_zero[i], 1.0e-5 * top))
        << "at " << 117.0 + 0.01 * static_cast<double>(i);
  }
  EXPECT_GT(covered, 100);
}

// What a refinement of the transmission job ends with.
struct Refined {
  double zero = 0.0, sycos = 0.0, sysin = 0.0, a = 0.0, chi2 = 0.0;
  int status = 0;
};

// The job of the data below with the zero, SyCos, SySin and the cell refined from the values given, the scale,
// widths and B at the truth, peaks cut at eight widths.
std::string refined_job(double zero, double sycos, double sysin, const char* a) {
  std::string t = transmission_job("20.0000", "140.0000", "8.0000", zero, sycos, sysin);
  t = replaced(t, "\n   1  0.10", "\n  40  0.01");
  t = replaced(t, "    0    !Number", "    4    !Number");
  char globals[64];
  std::snprintf(globals, sizeof globals, "%10.7f  11.00 %10.7f  21.00 %10.7f  31.00", zero, sycos, sysin);
  char given[64];
  std::snprintf(given, sizeof given, "%10.7f   0.00 %10.7f   0.00 %10.7f   0.00", zero, sycos, sysin);
  t = replaced(t, given, globals);
  t = replaced(t, "   5.635000   5.635000   5.635000", std::string("   ") + a + "   " + a + "   " + a);
  return replaced(t, "\n      0.000      0.000      0.000      0.000      0.000      0.000\n!  Pref1",
                  "\n     41.000      0.000      0.000      0.000      0.000      0.000\n!  Pref1");
}

Refined refine(const std::string& control) {
  engine_test::write_file("job.pcr", control);
  Refined r;
  EXPECT_EQ(engine_test::read_and_set_up_job("job"), 0);
  const engine_test::Cycle_Run c = engine_test::run_cycles();
  engine_test::close_job();
  r.status = c.status;
  const RD::Pattern_Record& p = RD::Pattern(1);
  r.zero = dbl(p.Glb(RD::glb::Zero));
  r.sycos = dbl(p.Glb(RD::glb::SyCos));
  r.sysin = dbl(p.Glb(RD::glb::SySin));
  r.a = dbl(RD::Phase_Pattern(1, 1).Cell(1));
  r.chi2 = dbl(Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2);
  return r;
}

// The data are the NaCl job above calculated from 20 to 140 degrees with zero 0.02, SyCos -0.08 and SySin 0.03 (with
// the windows about the peaks, which the job above proves); the background is 100 counts. Refined from starts off in
// every one of them, the zero, the displacements and the cell end at the values the data were made with, and the fit
// is that of the truth: windows centred off the peaks cut their tails and leave a floor of misfit.
TEST(Peak_Windows_Run, TransmissionRefinementReachesTheTruth) {
  engine_test::Scratch_Folder folder("peak_windows_refinement");
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n_transmission.dat"));
  const Refined truth = refine(refined_job(0.02, -0.08, 0.03, "5.635000"));
  EXPECT_EQ(truth.status, -1);
  EXPECT_LT(truth.chi2, 1.0e-6);
  struct Start {
    double zero, sycos, sysin;
    const char* a;
  };
  for (const Start& s : {Start{0.0, -0.05, 0.0, "5.637000"}, Start{0.04, -0.11, 0.05, "5.633000"}}) {
    const Refined r = refine(refined_job(s.zero, s.sycos, s.sysin, s.a));
    const std::string what = std::string("from a = ") + s.a;
    EXPECT_EQ(r.status, -1) << what;
    EXPECT_NEAR(r.zero, 0.02, 2.0e-4) << what;
    EXPECT_NEAR(r.sycos, -0.08, 2.0e-4) << what;
    EXPECT_NEAR(r.sysin, 0.03, 2.0e-4) << what;
    EXPECT_NEAR(r.a, 5.635, 2.0e-5) << what;
    EXPECT_LT(r.chi2, 1.0e-6) << what;
  }
}

// The NaCl neutron job from thmin to thmax in steps of 0.01, nothing refined, with the edits given.
std::string range_job(const char* thmin, const char* thmax, const engine_test::Edits& edits) {
  std::string t = transmission_job(thmin, thmax, "8.0000", 0.0, 0.0, 0.0);
  return engine_test::edited(t, edits);
}

// The counts of a range that starts or ends inside another match the other's at the points they share: the peaks
// just outside the narrow range, whose windows reach its first or last points, are computed there as in the wide one.
void expect_shared_points(const std::vector<double>& narrow, const std::vector<double>& wide, size_t offset,
                          const std::string& what) {
  ASSERT_LE(narrow.size() + offset, wide.size()) << what;
  const double top = *std::max_element(wide.begin(), wide.end());
  for (size_t i = 0; i < narrow.size(); ++i)
    EXPECT_NEAR(narrow[i], wide[i + offset], 1.0e-4 * std::max(wide[i + offset], 1.0e-4 * top))
        << what << ": point " << i + 1 << " of " << narrow.size();
}

// With two wavelengths (1.54 and 1.5444, ratio 0.5) the (2 0 0) stands at 31.72 and 31.81 degrees, its tails reaching
// some two degrees above: a range from 31.90 starts 0.09 degrees above the second wavelength's peak.
TEST(Peak_Windows_Run, PeaksBelowTheFirstPointReachIt) {
  engine_test::Scratch_Folder folder("peak_windows_low_end");
  const engine_test::Edits two_wavelengths = {{" 1.540000 1.540000  0.00000", " 1.540000 1.544400  0.50000"}};
  write_flat_pattern("nacl_n.dat", 25.0, 0.01, 40.0);
  const std::vector<double> wide = calculated(range_job("25.0000", "40.0000", two_wavelengths));
  write_flat_pattern("nacl_n.dat", 31.9, 0.01, 40.0);
  const std::vector<double> narrow = calculated(range_job("31.9000", "40.0000", two_wavelengths));
  ASSERT_GT(narrow.front(), 0.0);
  expect_shared_points(narrow, wide, 690, "from 31.90");
}

// Widths that grow steeply with the angle (U 0.6, V -0.2, W 0.05): the (6 2 0) at 119.58 degrees, 1.2 degrees wide,
// reaches ten degrees below its peak; a range that ends at 112.6 ends inside its tail, where a margin taken from the
// widths at a quarter of the range's last angle would not reach it.
TEST(Peak_Windows_Run, PeaksAboveTheLastPointReachIt) {
  engine_test::Scratch_Folder folder("peak_windows_high_end");
  const engine_test::Edits steep = {{"   0.150000  -0.200000   0.120000", "   0.600000  -0.200000   0.050000"}};
  write_flat_pattern("nacl_n.dat", 100.0, 0.01, 135.0);
  const std::vector<double> wide = calculated(range_job("100.0000", "135.0000", steep));
  write_flat_pattern("nacl_n.dat", 100.0, 0.01, 112.6);
  const std::vector<double> narrow = calculated(range_job("100.0000", "112.6000", steep));
  expect_shared_points(narrow, wide, 0, "to 112.60");
}

// The NaCl time-of-flight bank from 4000 microseconds to top, nothing refined.
std::string tof_range_job(const char* top) {
  const engine_test::Edits edits = {{"  24000.0000\n", std::string("  ") + top + "\n"},
                                    {"\n  15  0.01", "\n   1  0.01"},
                                    {"   12    !Number", "    0    !Number"},
                                    {"  5.50000  11.00 7000.000   0.00 -2.20000  21.00", "  5.50000   0.00 7000.000   0.00 -2.20000   0.00"},
                                    {"    31.00      41.00", "     0.00       0.00"},
                                    {"    51.00      0.00\n", "     0.00      0.00\n"},
                                    {"    61.00      0.00\n", "     0.00      0.00\n"},
                                    {"     71.000", "      0.000"},
                                    {"     81.000     91.000", "      0.000      0.000"},
                                    {"    101.000", "      0.000"},
                                    {"   111.00     0.00   121.00", "     0.00     0.00     0.00"}};
  return engine_test::edited(engine_test::read_text(engine_test::Data_Dir + "nacl_tof.pcr"), edits);
}

// The (1 1 1) of the bank stands at 22756 microseconds, its decay tail reaching below: a range that ends at 22700
// ends inside it, though the peak stands beyond the last point.
TEST(Peak_Windows_Run, TimeOfFlightPeaksBeyondTheLastPointReachIt) {
  engine_test::Scratch_Folder folder("peak_windows_tof_end");
  write_flat_pattern("nacl_tof.dat", 4000.0, 4.0, 24000.0);
  const std::vector<double> wide = calculated(tof_range_job("24000.0000"));
  write_flat_pattern("nacl_tof.dat", 4000.0, 4.0, 22700.0);
  const std::vector<double> narrow = calculated(tof_range_job("22700.0000"));
  ASSERT_GT(narrow.back(), 0.0);
  expect_shared_points(narrow, wide, 0, "to 22700");
}

// The NaCl energy-dispersive job (Dtt1 62, peaks cut at twenty widths) from 15 keV to top, nothing refined.
std::string energy_range_job(const char* top) {
  const engine_test::Edits edits = {{"     60.0000\n", std::string("     ") + top + "\n"},
                                    {"\n  15  0.10", "\n   1  0.10"},
                                    {"   11    !Number", "    0    !Number"},
                                    {"   0.03600  11.00  62.0000   0.00 -0.04500  21.00", "   0.03600   0.00  62.0000   0.00 -0.04500   0.00"},
                                    {"    31.00      41.00", "     0.00       0.00"},
                                    {"    51.00      0.00\n", "     0.00      0.00\n"},
                                    {"    61.00      0.00\n", "     0.00      0.00\n"},
                                    {"     71.000", "      0.000"},
                                    {"     81.000      0.000     91.000    101.000", "      0.000      0.000      0.000      0.000"},
                                    {"    111.000", "      0.000"}};
  return engine_test::edited(engine_test::read_text(engine_test::Data_Dir + "nacl_edx.pcr"), edits);
}

// The (4 4 0) stands at 62.2 keV, beyond a range that ends at 60, and its window of twenty widths (half a keV each)
// reaches eleven keV below it, as do those of the reflections up to 70 keV.
TEST(Peak_Windows_Run, EnergyPeaksBeyondTheLastPointReachIt) {
  engine_test::Scratch_Folder folder("peak_windows_energy_end");
  write_flat_pattern("nacl_edx.dat", 15.0, 0.01, 80.0);
  const std::vector<double> wide = calculated(energy_range_job("80.0000"));
  write_flat_pattern("nacl_edx.dat", 15.0, 0.01, 60.0);
  const std::vector<double> narrow = calculated(energy_range_job("60.0000"));
  expect_shared_points(narrow, wide, 0, "to 60 keV");
}

}  // namespace
