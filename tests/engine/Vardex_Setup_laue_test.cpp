// The set-up report of a Laue pattern and the fixed spectrum read from its histogram file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Laue_Data.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace LD = Vardex_Laue_Data;
namespace glb = Vardex_Run_Data::glb;

// The comparison covers the whole line, leading blanks and column padding included, so one changed
// space or digit in the report makes it fail. This is why the expected texts below carry the full
// padding.
bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(Laue_Pattern_Setup, FixedHistogramIsReadAndReported) {
  engine_test::Listing_File out("laue_setup_fixed", Vardex_Constants::Listing_Unit);
  // Three kinds of line without a pair of numbers surround the three good pairs, and one of them
  // stands between two good points. Reading therefore has to go on after a line it passes over.
  engine_test::write_file("flux.dat", "TIT spectrum of the beam\n! measured\n  XY\n 0.5 1.0\n bad line\n 1.5 3.0\n 2.5 2.0\n");
  RD::Set_Control_Defaults();
  LD::Reset_Laue_Data_Variables();
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Uni = 10;
  p.Laue_Sets = 0;
  p.Thmin = 0.05f;
  p.Thmax = 0.8f;
  p.Delta_SinT_Lamb = 0.01f;
  p.Inc_Spect = 2;
  p.Histogram_File = "flux.dat";
  p.Det_Eff = 1;
  p.Abs_Model = 0;
  p.Job = 1;
  Vardex_Setup::detail::Laue_Pattern_Setup(1);
  const std::vector<std::string> l = out.lines();
  EXPECT_EQ(LD::Fixed_Spectrum_X(1), (std::vector<float>{0.5f, 1.5f, 2.5f}));  // title, comment, header, bad line out
  EXPECT_EQ(LD::Fixed_Spectrum_Y(1), (std::vector<float>{1.0f, 3.0f, 2.0f}));
  // Here 1.5 is both the middle of the range, (0.5 + 2.5) / 2, and the wavelength of the highest
  // flux. The refinable histogram below tells the two apart: its highest flux is at 4.5, yet the
  // value is 3.0, the middle of 1.5 and 4.5.
  EXPECT_EQ(Vardex_Run_Data::Pattern(1).Spect_Norm, 1.5f);
  for (const std::string& line :
       {std::string(" => Number of Integrated intensity files to be read:    0"),
        std::string(" => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.80000 reciprocal angstroms"),
        std::string(" => The width for indexing is Delta(sinTheta/Lambda):   0.01000 reciprocal angstroms"),
        std::string(" => Modelling of incident spectrum with FIXED Histogram"),
        std::string("    The histogram is stored in file: flux.dat"),
        std::string("    It contains     3 points between Lambda_min =   0.50000 and lambda_max =   2.50000 angstroms"),
        std::string(" => No absorption correction (Transmission factor A=1)"),
        std::string(" => Detector Efficiency correction coefficients and codes")})
    EXPECT_TRUE(has(l, line)) << line;
  // A neutron pattern has no polarisation line.
  EXPECT_FALSE(has(l, " -> The First coefficient is the synchrotron polarisation: rho "));
  // A missing histogram file stops the run, naming it.
  p.Histogram_File = "gone.dat";
  // p refers to the shared record of pattern 1, so the new file name is what this second call
  // sees. The call is expected to end the run, and the helper hands back the last line written and
  // the stop status.
  const auto [last, status] = engine_test::stop_of([] { Vardex_Setup::detail::Laue_Pattern_Setup(1); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(last, " => Error opening the flux histogram file: gone.dat");
  // The spectrum lives in shared storage, so it is emptied here for the tests that follow.
  LD::Reset_Laue_Data_Variables();
}

// A point of the histogram whose flux does not read, or a value that is no finite number, stops the run at its line:
// a heading that begins with a word is still passed over.
TEST(Laue_Pattern_Setup, ABadPointOfTheHistogramStopsTheRunAtItsLine) {
  struct Case {
    std::string content;
    std::string last;
  };
  const std::string at = " => Flux histogram file flux.dat, line ";
  // The cases separate three refusals: text that does not parse is quoted as written, nan and inf
  // parse but are not finite, and 1e30 is finite but too large.
  const Case cases[] = {
      {"TIT t\n 0.5 1.0\n 1.5 abc\n 2.5 2.0\n", at + "3: the flux \"abc\" is not a number"},
      {"TIT t\n 0.5 1.0\n 1.5 nan\n", at + "3: the flux nan is not a finite number"},
      {"TIT t\n inf 1.0\n 1.5 2.0\n", at + "2: the wavelength inf is not a finite number"},
      {"Lambda Flux\n 0.5 1.0\n 1.5 1e30\n", at + "3: the flux 1e+30 is beyond the range of the fit"},
  };
  for (const Case& c : cases) {
    engine_test::Listing_File out("laue_setup_bad", Vardex_Constants::Listing_Unit);
    engine_test::write_file("flux.dat", c.content);
    RD::Set_Control_Defaults();
    LD::Reset_Laue_Data_Variables();
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Uni = 10;
    p.Inc_Spect = 2;
    p.Histogram_File = "flux.dat";
    p.Job = 1;
    const auto [last, status] = engine_test::stop_of([] { Vardex_Setup::detail::Laue_Pattern_Setup(1); });
    EXPECT_EQ(status, 1) << c.content;
    EXPECT_EQ(last, c.last) << c.content;
    // In three of the cases the good point 0.5 1.0 comes before the bad line. The spectrum must
    // still be empty, so a stop leaves no half-read histogram behind.
    EXPECT_TRUE(LD::Fixed_Spectrum_X(1).empty()) << c.content;
  }
  LD::Reset_Laue_Data_Variables();
}

TEST(Laue_Pattern_Setup, RefinableHistogramSetsItsRange) {
  engine_test::Listing_File out("laue_setup_points", Vardex_Constants::Listing_Unit);
  RD::Set_Control_Defaults();
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Uni = 10;
  p.Laue_Sets = 1;
  p.Inc_Spect = 4;
  for (int j = 1; j <= 4; ++j) {
    // The wavelengths become 1.5, 2.5, 3.5 and 4.5, with fluxes 10, 20, 30 and 40. No histogram
    // file is written, as the points come from the pattern record itself.
    p.Back_Pos(j) = 0.5f + static_cast<float>(j);
    p.Glb(glb::Flux(j)) = 10.0f * static_cast<float>(j);
    // A single point gets a code, so the printed row for point 2 shows that wavelength, flux and
    // code are taken from the same index.
    p.Glb_Code(glb::Flux(j)) = j == 2 ? 21.0f : 0.0f;
  }
  p.Abs_Model = 2;
  p.Det_Eff = 0;
  Vardex_Setup::detail::Laue_Pattern_Setup(1);
  const std::vector<std::string> l = out.lines();
  // The set-up writes the range back into the record: the first position, the last one, and (1.5 +
  // 4.5) / 2 = 3.0.
  EXPECT_EQ(p.Spect_Min, 1.5f);
  EXPECT_EQ(p.Spect_Max, 4.5f);
  EXPECT_EQ(p.Spect_Norm, 3.0f);
  EXPECT_TRUE(has(l, "=> Histogram coefficients for interpolating the incident spectrum "));
  EXPECT_TRUE(has(l, "        2.50000       20.00000          21.00"));
  // Abs_Model 2 and Det_Eff 0 lead to other texts than the 0 and 1 of the fixed histogram test, so
  // the two tests together cover two choices of each.
  EXPECT_TRUE(has(l, " =>  Absorption Coefficients for pseudo-spherical correction "));
  EXPECT_TRUE(has(l, " => No Efficiency correction (just use 1/cos(Nu))"));
}

}  // namespace
