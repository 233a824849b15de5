// The Laue coefficients of the cycle report: by spectrum, absorption and efficiency model, on the listing and the
// summary as the cycle is listed or summarised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/Vardex_Pattern_Globals.hpp"

namespace {

namespace PG = Vardex_Pattern_Globals;
using Lines = std::vector<std::string>;

// Slot s holds s, its shift s/100 and its sigma s/1000; histogram point i lies at 0.5 + 0.1 i.
PG::Laue_Globals_In model(int inc, int abs, int eff, int job, bool listing, bool summary) {
  PG::Laue_Globals_In in;
  in.Inc_Spect = inc;
  in.Abs_Model = abs;
  in.Det_Eff = eff;
  in.Job = job;
  in.Listing = listing;
  in.Summary = summary;
  for (int s = 1; s <= Vardex_Dimensions::NGL; ++s) {
    in.Value(s) = static_cast<float>(s);
    in.Shift(s) = static_cast<float>(s) / 100.0f;
    in.Sigma(s) = static_cast<float>(s) / 1000.0f;
  }
  for (int i = 1; i <= Vardex_Dimensions::IBACP; ++i) in.Wavelength(i) = 0.5f + 0.1f * static_cast<float>(i);
  return in;
}

int count(const Lines& l, const std::string& text) {
  int n = 0;
  for (const std::string& s : l) n += s == text;
  return n;
}

TEST(Laue_Globals, MonochromaticSetsHaveNone) {
  const std::string none = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
  PG::Laue_Globals_Out out = PG::Laue_Globals(model(0, 0, 0, 1, true, false));
  EXPECT_EQ(out.Listing, Lines{none});
  EXPECT_TRUE(out.Summary.empty());
  out = PG::Laue_Globals(model(0, 0, 0, 1, false, true));
  EXPECT_TRUE(out.Listing.empty());
  EXPECT_EQ(out.Summary, Lines{none});
}

TEST(Laue_Globals, SpectrumLinesByModelAndCycle) {
  const std::string head = " => Global parameters of Laue pattern";
  // A listed cycle: the header on both, the Chebyshev triples (one line and an empty one each) on the listing only.
  PG::Laue_Globals_Out out = PG::Laue_Globals(model(1, 0, 0, 1, true, false));
  ASSERT_EQ(out.Listing.size(), 3u + 120u);
  EXPECT_EQ(out.Listing[0], head);
  EXPECT_EQ(out.Listing[1], "");
  EXPECT_EQ(out.Listing[2], " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
  EXPECT_EQ(out.Listing[3], "     41.00000     0.41000     0.04100");
  EXPECT_EQ(out.Listing[4], "");
  EXPECT_EQ(out.Listing.back(), "");
  EXPECT_EQ(out.Listing[out.Listing.size() - 2], "    100.00000     1.00000     0.10000");
  EXPECT_EQ(out.Summary, (Lines{head, ""}));
  // The summarised cycle: value and sigma on the summary.
  out = PG::Laue_Globals(model(1, 0, 0, 1, true, true));
  ASSERT_EQ(out.Summary.size(), 3u + 120u);
  EXPECT_EQ(out.Summary[3], "     41.00000     0.04100");
  // A summarised cycle that is not listed: no header, the spectrum all the same.
  out = PG::Laue_Globals(model(1, 0, 0, 1, false, true));
  EXPECT_EQ(count(out.Summary, head), 0);
  EXPECT_EQ(out.Summary.size(), 121u);

  // A histogram of 25 points: wavelength, flux, shift and sigma; on the summary with empty lines between.
  out = PG::Laue_Globals(model(25, 0, 0, 1, true, true));
  ASSERT_EQ(out.Listing.size(), 2u + 2u + 25u);
  EXPECT_EQ(out.Listing[2], " =>  Histogram coefficients for interpolating the incident spectrum ");
  EXPECT_EQ(out.Listing[3], "    Wavelength       Flux          Shift          Sigma ");
  EXPECT_EQ(out.Listing[4], "        0.60000       41.00000        0.41000        0.04100");
  EXPECT_EQ(out.Listing.back(), "        3.00000       65.00000        0.65000        0.06500");
  ASSERT_EQ(out.Summary.size(), 2u + 1u + 50u);
  EXPECT_EQ(out.Summary[3], "        0.60000       41.00000        0.04100");
  EXPECT_EQ(out.Summary[4], "");

  // A fixed spectrum with the pseudo-spherical absorption: only that block.
  out = PG::Laue_Globals(model(2, 2, 0, 1, true, false));
  const Lines spherical = {head,
                           "",
                           " ",
                           " -> Absorption Coefficients for pseudo-spherical correction ",
                           " Values:     13.00000    14.00000    15.00000    16.00000    17.00000    18.00000",
                           " Shifts:      0.13000     0.14000     0.15000     0.16000     0.17000     0.18000",
                           " Sigmas:      0.01300     0.01400     0.01500     0.01600     0.01700     0.01800"};
  EXPECT_EQ(out.Listing, spherical);
}

// Absorption model 1 and the efficiency of an X-ray pattern, whose first coefficient is the polarisation.
TEST(Laue_Globals, AbsorptionAndEfficiencyBlocks) {
  const PG::Laue_Globals_Out out = PG::Laue_Globals(model(0, 1, 1, 0, true, false));
  const Lines head = {" => Global parameters of Laue pattern",
                      "",
                      " => Coefficients for modelling the absorption correction",
                      " ->  A, B, C, D coefficients (exponential) ",
                      "    13.00000    14.00000    15.00000    16.00000",
                      " -> Absorption Chebychev coefficients for horizontal variable ",
                      "",
                      " Values:     17.00000    18.00000    19.00000    20.00000    21.00000    22.00000"};
  ASSERT_GE(out.Listing.size(), head.size());
  EXPECT_EQ(Lines(out.Listing.begin(), out.Listing.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(count(out.Listing, " -> Absorption Chebychev coefficients for vertical variable "), 1);
  EXPECT_EQ(count(out.Listing, " Values:     35.00000    36.00000    37.00000    38.00000    39.00000    40.00000"), 1);
  const Lines tail = {" ",
                      " ",
                      " -> Detector Efficiency correction coefficients ",
                      "    The First coefficient is the synchrotron polarisation: rho ",
                      "",
                      " Values:      1.00000     2.00000     3.00000     4.00000     5.00000     6.00000",
                      " Shifts:      0.01000     0.02000     0.03000     0.04000     0.05000     0.06000",
                      " Sigmas:      0.00100     0.00200     0.00300     0.00400     0.00500     0.00600",
                      "",
                      " Values:      7.00000     8.00000     9.00000    10.00000    11.00000    12.00000",
                      " Shifts:      0.07000     0.08000     0.09000     0.10000     0.11000     0.12000",
                      " Sigmas:      0.00700     0.00800     0.00900     0.01000     0.01100     0.01200"};
  ASSERT_GE(out.Listing.size(), tail.size());
  EXPECT_EQ(Lines(out.Listing.end() - static_cast<long>(tail.size()), out.Listing.end()), tail);
    // The header (2), the absorption (4 + 8 + 1 + 8 + 1) and the efficiency (3 + 8).
  EXPECT_EQ(out.Listing.size(), 35u);
  // A neutron pattern has no polarisation note.
  EXPECT_EQ(count(PG::Laue_Globals(model(0, 0, 1, 1, true, false)).Listing,
                  "    The First coefficient is the synchrotron polarisation: rho "),
            0);
}

}  // namespace
