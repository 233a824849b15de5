// The set-up of time-of-flight and energy-dispersive jobs: the bank's report lines, the reflection list of the
// NaCl bank against the generator's rules, and the phase types and profiles these abscissae refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
using engine_test::Data_Dir;
using engine_test::dbl;
using engine_test::file_lines;
using engine_test::has_line;
using engine_test::read_text;
using engine_test::Scratch_Folder;
using engine_test::write_file;

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

const std::string Tof_Flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n";

// The NaCl bank as an energy-dispersive X-ray calculation (Job 2): 15 to 60 keV, 2 sin(theta) 0.2 of the bank,
// the phase given the constant-wavelength layout of profile npr (with its additional shape line for profiles 4 and
// above 7).
std::string energy_job(int npr) {
  const std::string n = std::to_string(npr);
  const std::string shape_line = npr == 4 || npr > 7 ? "   0.00000    0.00   0.00000    0.00\n" : "";
  return replaced(read_text(Data_Dir + "nacl_tof0.pcr"),
                  {{Tof_Flags, "   2   " + n + "   0   0   0   0   0   0   0   0   2   0   0   0\n"},
                   {"   0   9   0   0   0\n", "   0   " + n + "   0   0   0\n"},
                   {"   4000.0000     4.000000  24000.0000", "     15.0000     0.010000     60.0000"},
                   {"  5.00000  11.00 7000.000   0.00 -2.00000  21.00  90.0000   0.00   0\n",
                    "  0.0  0.00  0.0  0.00  0.0  0.00  0.2000  0.00  0\n"},
                   {"!    Gam-2     Gam-1      Gam-0      LStr      LSiz\n"
                    "   0.000000   0.000000   0.000000   0.000000   0.000000\n"
                    "      0.000      0.000      0.000      0.000      0.000\n",
                    ""},
                   {"  0.00000  0.00000  0.00000  0.03000  0.60000  0.00500\n"
                    "     0.00     0.00     0.00   111.00   121.00   131.00\n"
                    "!  Shp1   CShp1    Shp2   CShp2\n"
                    "  0.00000  0.00  0.00000  0.00\n",
                    "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0 0\n" + shape_line}});
}

engine_test::Main_Result run_job(const std::string& text) {
  write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  write_file("job.pcr", text);
  return engine_test::run_main_program({"job"});
}

bool has_console_line(const engine_test::Main_Result& r, const std::string& l) { return has_line(r.console, l); }

}  // namespace

// The bank's conditions, calibration, range, profile record and code words as the listing gives them.
TEST(Treat_Control_Content, TimeOfFlightReport) {
  Scratch_Folder folder("setup_tof_report");
  const engine_test::Main_Result r = run_job(read_text(Data_Dir + "nacl_tof0.pcr"));
  EXPECT_EQ(r.code, 0);
  const std::vector<std::string> out = file_lines("job.out");
  for (const char* l : {
           " => Neutron Time-Of-Flight data",
           " => Abcisa variable is T.O.F. in microsecs",
           " => D-spacing to T.O.F. coefficient dtt1 and code:   7000.000     0.000",
           " => D-spacing to T.O.F. coefficient dtt2 and code:     -2.000    21.000",
           " => T.O.F. 2theta average detector angle      :     90.000",
           // The origin of the background in microseconds, wider than the field of an angle.
           " => Origin of polynomial at 2theta/TOF/E(KeV): 14000.000 ",
           " ==> T.O.F. range, and number of points:",
           "    TOFmin:    4000.000000  TOFmax:   24000.000000",
           "    No. of points:   5001",
           " => Overall scale factor:   0.800000    ",
           " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:      1.50000    25.00000     0.00000",
           " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa:      0.00000     0.03000     0.60000"
           "     0.00500",
           " => Codeword - Overall scale factor:   71.0000    ",
           " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:     81.00000    91.00000     0.00000",
           " => Codewords - Direct cell parameters:  101.0000 101.0000 101.0000   0.0000   0.0000   0.0000",
           " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa:      0.00000   111.00000"
           "   121.00000   131.00000",
           " =>                                    dmax:  3.4286 A   and      dmin:  0.4914 A",
       })
    EXPECT_TRUE(has_line(out, l)) << l;
  // Neither the constant-wavelength record nor the displacement lines of a 2theta pattern.
  for (const char* l : {" => Halfwidth U,V,W: ", " => Perpendicular Displacement parameter and code: "})
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& s) { return s.rfind(l, 0) == 0; }), 0) << l;
  // The summary has the range too, and the record lines of the listing only.
  const std::vector<std::string> sum = file_lines("job.sum");
  EXPECT_TRUE(has_line(sum, " ==> T.O.F. range, and number of points:"));
  EXPECT_TRUE(has_line(sum, " => Neutron Time-Of-Flight data"));
}

// Every NaCl reflection whose position falls in the bank's window, in order of time of flight, with the
// bank's position, widths, decay constants and Lorentz factor, computed here from the generator's formulas.
TEST(Treat_Control_Content, TimeOfFlightReflections) {
  Scratch_Folder folder("setup_tof_reflections");
  write_file("nacl_tof.dat", read_text(Data_Dir + "nacl_tof.dat"));
  engine_test::set_up_job("nacl_tof0.pcr", "nacl_tof", "nacl_tof.dat");
  engine_test::close_job();

  struct Ref {
    double d, t;
    int m;
  };
  // Face-centred: h, k, l all even or all odd; the window d >= 4000/7000 - 0.08 and t <= 24000, with the reach of a
  // job that refines its cell beyond both ends.
  std::vector<Ref> want;
  const double reach = Vardex_Reflections::Refined_Position_Reach;
  const double a = 5.6402, dmin = (4000.0 / 7000.0 - 0.08) / (1.0 + reach);
  for (int h = 0; h <= 12; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h + k + l == 0 || !((h % 2 == k % 2) && (k % 2 == l % 2))) continue;
        const double d = a / std::sqrt(double(h * h + k * k + l * l));
        const double t = 5.0 + 7000.0 * d - 2.0 * d * d;
        if (d < dmin - 1e-6 || t > 24000.0 * (1.0 + reach)) continue;
        // Multiplicity in m-3m: 48 over the stabiliser of (h k l).
        int m = 48;
        if (h == k && k == l) m = 8;
        else if (l == 0 && k == 0) m = 6;
        else if (h == k && l == 0) m = 12;
        else if (h == k || k == l) m = 24;
        else if (l == 0) m = 24;
        want.push_back({d, t, m});
      }
  std::sort(want.begin(), want.end(), [](const Ref& x, const Ref& y) { return x.t < y.t; });

  ASSERT_EQ(RD::Phase_Pattern(1, 1).N_Refl, static_cast<int>(want.size()));
  // Reflections of equal d (333 and 511) may come in either order: their multiplicities are compared as a set.
  std::vector<std::pair<long, int>> got_m, want_m;
  for (size_t i = 0; i < want.size(); ++i) {
    want_m.emplace_back(std::lround(want[i].d * 1e4), want[i].m);
    const int n = static_cast<int>(i) + 1;
    got_m.emplace_back(std::lround(dbl(D::REFS(n, 4, 1)) * 1e4), D::MLT(n, 1));
  }
  std::sort(want_m.begin(), want_m.end());
  std::sort(got_m.begin(), got_m.end());
  EXPECT_EQ(got_m, want_m);
  for (size_t i = 0; i < want.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const double d = want[i].d;
    SCOPED_TRACE("entry " + std::to_string(n) + " d " + std::to_string(d));
    EXPECT_NEAR(dbl(D::REFS(n, 4, 1)), d, 1e-5);
    EXPECT_NEAR(dbl(D::REFS(n, 2, 1)), 7000.0 * d, 2e-2);
    const double sig2 = 25.0 * d * d + 1.5 * d * d * d * d;
    EXPECT_NEAR(dbl(D::HALFG(n, 1)), sig2, 1e-5 * sig2);
    // No Lorentzian part: the full width is the Gaussian's.
    EXPECT_NEAR(dbl(D::REFS(n, 1, 1)), std::sqrt(8.0 * std::log(2.0) * sig2), 1e-4 * std::sqrt(sig2));
    EXPECT_NEAR(dbl(D::REFS(n, 5, 1)), 0.6 / d, 1e-6 / d);
    EXPECT_NEAR(dbl(D::REFS(n, 6, 1)), 0.03 + 0.005 / (d * d * d * d), 1e-6);
    // sin(45 deg) d^4, times the multiplicity as the set-up leaves it
    const double lp = std::sqrt(0.5) * d * d * d * d * D::MLT(n, 1);
    EXPECT_NEAR(dbl(D::REFS(n, 3, 1)), lp, 1e-5 * lp);
  }
}

// An energy-dispersive calculation: its line after the job kind, its calibration in place of the displacement, and
// a run to its end; profiles and phase types without an energy kernel stop at the set-up.
TEST(Treat_Control_Content, EnergyDispersiveSetUp) {
  Scratch_Folder folder("setup_edx");
  const engine_test::Main_Result r = run_job(energy_job(7));
  EXPECT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  const std::vector<std::string> out = file_lines("job.out");
  for (const char* l : {" => Energy Dispersive X-ray data", " => Abcisa variable is Energy in Kev",
                        " =>    s=1/d to Energy(Kev) coefficient dtt1 and code:     61.992     0.000",
                        " => X-rays Energy Dispersive 2theta detector angle:     11.478",
                        " => Halfwidth U,V,W:      1.50000    25.00000     0.00000"})
    EXPECT_TRUE(has_line(out, l)) << l;
  EXPECT_TRUE(has_line(file_lines("job.sum"), " => Energy Dispersive X-ray data"));

  // Profile 12 takes the axial divergence of a 2theta geometry.
  const engine_test::Main_Result axial = run_job(energy_job(12));
  EXPECT_EQ(axial.code, 1);
  EXPECT_TRUE(has_console_line(axial, " => Profile function Npr 12 cannot be used with energy-dispersive data"));
}
