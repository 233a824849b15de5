// The calculator's reflection lists: GEN_HKL's counts, ranges, plain and structure-factor lists against cctbx, the
// Lorentz-polarisation factors, the PM2K fragment, and the requests it refuses or mends.
#include "physdata/Tabrix_Reflection_List.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "support/listing_support.hpp"
#include "tabrix_physdata_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace RL = Tabrix_Reflection_List;
namespace CD = Tabrix_Crystal_Data;
using vxtest::Lines;
namespace fs = std::filesystem;

namespace {

// A test builds its crystal, wavelength and range with the base class helpers, which fill global
// requests, and Generate then runs the calculator on them. Has looks for one exact line of the
// listing, Rows cuts a table out of it, and Expect_Reference compares the A and B of such a table
// with stored cctbx values.
class TabrixReflectionListTest : public tabrix_test::PhysdataTest {
 protected:
  TabrixReflectionListTest() : PhysdataTest("tabrix_refl_list_") {}
  Lines Generate() {
    return Capture(6, [] { RL::generate_HKL(); });
  }
  static bool Has(const Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
  // The rows after the line that holds the header text, up to the first blank line after them.
  static std::vector<std::vector<std::string>> Rows(const Lines& out, const std::string& header) {
    // The result stays empty when the header is not found, so a caller must check the size before
    // it trusts a loop over the rows.
    std::vector<std::vector<std::string>> rows;
    bool in = false;
    for (const std::string& l : out) {
      if (!in) {
        in = l.find(header) != std::string::npos;
        // The header line itself is skipped, and matching it again further down is not tried.
        continue;
      }
      if (vx::rt::len_trim(l) == 0) {
        // Blank lines between the header and the first row are passed over; the first one after a
        // row ends the table.
        if (!rows.empty()) break;
        continue;
      }
      rows.push_back(tabrix_test::words_of(l));
    }
    return rows;
  }
  // Every row of the structure-factor list against the reference: columns of h, k, l, A and B given.
  static void Expect_Reference(const std::vector<std::vector<std::string>>& rows, const tabrix_test::Reference& ref,
                               std::size_t first_index, std::size_t a_column) {
    // An empty table passes this loop without a check, which is why the callers test the number of
    // rows first.
    for (const auto& w : rows) {
      // B stands one word after A, so the row must reach a_column + 1 before either is converted.
      ASSERT_GT(w.size(), a_column + 1);
      const std::array<int, 3> h = {std::stoi(w[first_index]), std::stoi(w[first_index + 1]),
                                    std::stoi(w[first_index + 2])};
      const auto it = ref.find(h);
      ASSERT_NE(it, ref.end()) << h[0] << " " << h[1] << " " << h[2];
      const double A = std::stod(w[a_column]), B = std::stod(w[a_column + 1]);
      EXPECT_TRUE(tabrix_test::same_factor(A, B, it->second))
          << h[0] << " " << h[1] << " " << h[2] << ": ours " << A << " " << B << ", cctbx " << it->second.A << " "
          << it->second.B;
    }
  }
  // This header belongs to the lists asked for by sin(theta)/lambda; the tests with a 2theta range
  // look for I/Imax instead.
  static const std::string SF_Header_Other() { return "   Mult     SinTh/Lda          dspc          |Fc|         Phase"; }
};

// The argument is 2theta in degrees, while the formulas use theta. At 60 degrees sin(30) is 0.5,
// so neutrons give 1 / (2 x 0.25 x 0.866) = 2.309. X-rays multiply this by 1 + 0.79 cos^2(2theta)
// = 1.1975, which gives 2.766.
TEST(TabrixLorentzPolarisation, XraysAndNeutrons) {
  // NaCl 200 at Cu Ka1 (a = 5.64): 2theta = 31.704311
  EXPECT_NEAR(RL::calcul_LP_xrays(31.704311f), 10.94934f, 1.0e-4f * 10.94934f);
  const double t = 30.0 * M_PI / 180.0;
  EXPECT_NEAR(RL::calcul_LP_neutrons(60.f), 1.0 / (2.0 * std::sin(t) * std::sin(t) * std::cos(t)), 1.0e-5);
  EXPECT_NEAR(RL::calcul_LP_xrays(60.f), (1.0 + 0.79 * 0.25) / (2.0 * 0.25 * std::cos(t)), 1.0e-5);
}

// A relative intensity of -999 means that there is none, and the line gets the fixed 1000. start
// value. Any other case here is multiplied by 1000, so 0.5 becomes 500.00 and 0 stays a real
// value, 0.00. Up to 999 the peak number is left-justified and padded to three characters.
TEST(TabrixPM2K, AddPeakLinesByNumberWidth) {
  struct Case {
    int number;
    float relative;
    std::string line;
  };
  const vx::rt::V3<int> h{1, -2, 3};
  for (const Case& c : {Case{1, -999.f, "addPeak(   1,  -2,   3, int_1   1000. min 0.)"},
                        Case{10, -999.f, "addPeak(   1,  -2,   3, int_10  1000. min 0.)"},
                        Case{999, -999.f, "addPeak(   1,  -2,   3, int_999 1000. min 0.)"},
                        Case{1000, -999.f, "addPeak(   1,  -2,   3, int_  1000 1000. min 0.)"},
                        Case{7, 0.5f, "addPeak(   1,  -2,   3, int_7       500.00 min 0.)"},
                        Case{42, 0.f, "addPeak(   1,  -2,   3, int_42        0.00 min 0.)"}}) {
    EXPECT_EQ(RL::PM2K_addPeak_line(c.number, h, c.relative), c.line) << c.number;
  }
}

TEST_F(TabrixReflectionListTest, NaClCountRangesAndStructureFactorsWithAnomalousTermsAgainstCctbx) {
  NaCl();
  Wave(1.5406f);
  // Request returns the global generation request with its two limits set; the flag chosen on it
  // says which quantity the limits are in.
  Request(0.f, 0.5f).stl = true;
  Tabrix_Generation_Requests::Test_Writes::hkl_generation.out = true;
  const Lines out = Generate();
  // The count can be checked by hand: sin(theta)/lambda up to 0.5 means h^2 + k^2 + l^2 up to
  // 5.64^2 = 31.8. The face-centred lattice allows the sums 3, 4, 8, 11, 12, 16, 19, 20, 24 and
  // 27, and 27 counts twice, as 511 and 333. That makes 11, with h from 1 to 5.
  EXPECT_TRUE(Has(out, "     Nb of reflections in the  0.00000 -  0.50000 SinTheta/lambda (A-1) range:     11"));
  EXPECT_TRUE(Has(out, "    h range:    1   5"));
  EXPECT_TRUE(Has(out, "    INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS"));  // sfac.txt, shown
  // The scattering factor file is a working file: its text has been copied into the listing and
  // the file must be gone afterwards.
  EXPECT_FALSE(fs::exists("sfac.txt"));
  const auto rows = Rows(out, SF_Header_Other());
  ASSERT_EQ(rows.size(), 11u);
  // r h k l m stl d |Fc| phase A B |Fc|^2; increasing sin(theta)/lambda, powder multiplicities
  EXPECT_EQ(rows[0][4], "8");
  EXPECT_EQ(rows[1][4], "6");
  // Equal neighbours are allowed, because 511 and 333 have the same d.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(std::stod(rows[i - 1][5]), std::stod(rows[i][5]));
  // Word 0 is the running number, so h starts at word 1 and A is word 9. The reference includes
  // anomalous terms, which depend on the wavelength, so it goes with the 1.5406 set above.
  Expect_Reference(rows, tabrix_test::read_reference("nacl_anomalous"), 1, 9);
}

TEST_F(TabrixReflectionListTest, P21cStructureFactorsAgainstCctbx) {
  P21c();
  Wave(1.5406f);
  Request(0.f, 0.395f).stl = true;
  Tabrix_Generation_Requests::Test_Writes::hkl_generation.out = true;
  const auto rows = Rows(Generate(), SF_Header_Other());
  // The exact number is not the point here; the bound makes sure that the comparison below has a
  // long list to work on.
  EXPECT_GT(rows.size(), 100u);
  Expect_Reference(rows, tabrix_test::read_reference("p21c_anomalous"), 1, 9);
}

// The limits change places under sin(theta)/lambda = 1/(2d): d = 5 gives 0.1 and d = 0.5 gives 1,
// so both requests cover the same reflections and must print the same words.
TEST_F(TabrixReflectionListTest, ADRangeListsWhatTheMatchingSinThetaOverLambdaRangeLists) {
  // no atoms: the plain list, which is written whatever the switches
  Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
  Group("F m -3 m");
  Request(0.5f, 5.f).d = true;
  Tabrix_Generation_Requests::Test_Writes::hkl_generation.out = true;
  const std::string header = "   num    h   k   l     m           STL      Q(A-1)        d(A)";
  const auto by_d = Rows(Generate(), header);
  // The d flag is cleared before the second request, so that the new limits are read as
  // sin(theta)/lambda alone.
  Tabrix_Generation_Requests::Test_Writes::hkl_generation.d = false;
  Request(0.1f, 1.f).stl = true;
  const auto by_stl = Rows(Generate(), header);
  ASSERT_FALSE(by_d.empty());
  EXPECT_EQ(by_d, by_stl);
  EXPECT_EQ(by_d.front().size(), 8u);  // no wavelength: no angle column
}

TEST_F(TabrixReflectionListTest, NoAtomsGiveThePlainListAndClearThePattern) {
  Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
  Group("F m -3 m");
  Wave(1.5406f);
  // g refers to the global request itself, so the pattern flag that generate_HKL clears can be
  // seen through it after the run.
  Tabrix_Generation_Requests::Hkl_Generation& g = Request(20.f, 60.f);
  g.two_theta = g.out = g.pattern = true;
  Tabrix_Test_Access::switches.results_output = false;  // the listing is not shown: the announcement is
  const Lines out = Generate();
  EXPECT_TRUE(Has(out, "    !! No input atoms : diffraction pattern can not be calculated !!"));
  EXPECT_FALSE(g.pattern);
  EXPECT_TRUE(Has(out, "       ... generation of hkl reflections ..."));
  EXPECT_TRUE(Has(out, "       ... calculation of (x-rays) structure factors for the      5 reflections ..."));
  const auto rows = Rows(out, "   2theta(deg).");
  ASSERT_EQ(rows.size(), 5u);
  // For 200, d = 5.64 / 2 = 2.82, sin(theta)/lambda = 1 / 5.64 = 0.17730 and Q = 2 pi / 2.82 =
  // 2.22808; the multiplicity 6 stands before them.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "2", "0", "0", "6", "0.17730", "2.22808", "2.82000", "31.704"}));
  EXPECT_FALSE(fs::exists("tabrix_pat.xy"));
  // The run writes its announcements with this switch off and must leave it off.
  EXPECT_TRUE(Tabrix_Settings::switches.results_output == false);
}

// Each case leaves out exactly one item and keeps the rest, so the message can only come from that
// item.
TEST_F(TabrixReflectionListTest, MissingDataAreSaidAndNothingElse) {
  struct Case {
    bool cell, group, wave, kind;
    std::string message;
  };
  for (const Case& c :
       {Case{true, false, true, true, "   SPGR parameter (space group) is a mandatory parameter for this calculation !"},
        Case{false, true, true, true, "   CELL parameters (in A) are mandatory parameters for this calculation !"},
        Case{true, true, false, true,
             "   WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !"},
        Case{true, true, true, false,
             "   Range kind (STL, Q, D, 2THETA or THETA) is a mandatory parameter for this calculation !"}}) {
    // Without the reset, the cell, group or wavelength of the case before would fill the gap that
    // this one is about.
    Reset();
    if (c.cell) Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
    if (c.group) Group("F m -3 m");
    if (c.wave) Wave(1.5406f);
    Atom("Na1", "NA", {0.f, 0.f, 0.f}, 1.f);
    // The limits are set in every case; in the last one no flag says whether they are angles, d or
    // another quantity.
    Request(20.f, 60.f).two_theta = c.kind;
    const Lines out = Generate();
    ASSERT_GE(out.size(), 3u) << c.message;
    EXPECT_EQ(out[out.size() - 2], c.message);
    // The line that counts the reflections contains "range:", so its absence shows that the run
    // ended before generating any.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("range:") != std::string::npos; }), 0);
  }
}

TEST_F(TabrixReflectionListTest, ARangeTooLargeForTheMemoryIsRefused) {
  NaCl();
  Request(0.f, 20.f).stl = true;  // hundreds of millions of reflections
  const Lines out = Generate();
  EXPECT_TRUE(Has(out, "    !! Too many reflections in the requested range: reduce the range !!"));
  // The same numbers 0 and 5 now serve as limits of d. The lower one turns into 1 / (2 x 0), so
  // the size test has to refuse an infinite bound too.
  Request(0.f, 5.f).stl = false;
  Tabrix_Generation_Requests::Test_Writes::hkl_generation.d = true;  // d_min 0: an infinite sin(theta)/lambda
  EXPECT_TRUE(Has(Generate(), "    !! Too many reflections in the requested range: reduce the range !!"));
}

// All outputs are requested, and the failed lookup of the species must end the run before the
// intensity table, the pattern files or the PM2K file exist; sfac.txt must not stay behind either.
TEST_F(TabrixReflectionListTest, AnUnknownSpeciesStopsTheListingWithTheLibraryMessage) {
  Cell({4.f, 4.f, 4.f, 90.f, 90.f, 90.f});
  Group("P m -3 m");
  Wave(1.5406f);
  Atom("Fe1", "FE3+", {0.f, 0.f, 0.f}, 0.5f);
  Tabrix_Generation_Requests::Hkl_Generation& g = Request(10.f, 80.f);
  g.two_theta = g.out = g.pattern = g.pm2k = true;
  const Lines out = Generate();
  EXPECT_TRUE(Has(out, "    !! The Species fe3+ was not found !!"));
  EXPECT_TRUE(Has(out, "    !! The structure factors can not be calculated !!"));
  EXPECT_TRUE(Rows(out, "I/Imax").empty());
  for (const char* f : {"sfac.txt", "tabrix_pat.xy", "tabrix_pat.prf", "PM2K_hkl.inp"}) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(TabrixReflectionListTest, ZeroOccupanciesGiveZeroRelativeIntensitiesWithOneWarning) {
  Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
  Group("F m -3 m");
  Wave(1.5406f);
  // The last argument is the occupancy. At 0 every structure factor vanishes, the largest
  // intensity is 0 and I/Imax would be 0 / 0, so 0 is written instead.
  Atom("Na1", "NA", {0.f, 0.f, 0.f}, 1.f, 0.f);
  Tabrix_Generation_Requests::Hkl_Generation& g = Request(20.f, 60.f);
  g.two_theta = g.out = g.pm2k = true;
  const Lines out = Generate();
  // The table and the PM2K file both need the ratio for five reflections, yet the warning may
  // appear once.
  EXPECT_EQ(std::count(out.begin(), out.end(),
                       "    ! Warning: all intensities are zero: the relative intensities are written as 0 !"), 1);
  const auto rows = Rows(out, "I/Imax");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& w : rows) EXPECT_EQ(w.back(), "0.000");
  const Lines pm2k = vxtest::ReadLines("PM2K_hkl.inp");
  // The PM2K line must carry the computed 0.00 and not the 1000. that stands for a missing
  // relative intensity.
  EXPECT_NE(std::find(pm2k.begin(), pm2k.end(), "addPeak(   2,   0,   0, int_2         0.00 min 0.)"), pm2k.end());
}

TEST_F(TabrixReflectionListTest, TheShiftMovesTheListedAngleByItsValue) {
  NaCl();
  Wave(1.5406f);
  Tabrix_Generation_Requests::Hkl_Generation& g = Request(20.f, 60.f);
  g.two_theta = g.out = true;
  const auto plain = Rows(Generate(), "I/Imax");
  // The shift is set after the first run, so the first list is the unshifted one. Only the
  // constant term is nonzero, which moves each angle by the same 0.1.
  Tabrix_Value_Requests::Test_Writes::value_requests.shift_2theta = {0.1f, 0.f, 0.f};
  const auto shifted = Rows(Generate(), "I/Imax");
  // Both lists are indexed together below, so a shift that changed their length has to end the
  // test here.
  ASSERT_EQ(plain.size(), shifted.size());
  ASSERT_FALSE(plain.empty());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Word 5 is the listed 2theta; the tolerance leaves room for the rounding of two printed
    // angles.
    EXPECT_NEAR(std::stod(shifted[i][5]) - std::stod(plain[i][5]), 0.1, 2.0e-5);
  }
}

TEST_F(TabrixReflectionListTest, ElectronsHaveNoIntensityColumnsNoPM2KIntensitiesAndNoPattern) {
  NaCl();
  Wave(0.0251f);
  Beam("electrons");
  // At this short wavelength the angles are small: 111 falls at 0.44 degrees, below the range, and
  // 200 at 0.51. This is why 2 0 0 is peak number 1 in the PM2K file checked below.
  Tabrix_Generation_Requests::Hkl_Generation& g = Request(0.5f, 2.f);
  g.two_theta = g.out = g.pm2k = g.pattern = true;
  const Lines out = Generate();
  EXPECT_TRUE(Has(out, "    !! No powder diffraction pattern is calculated for electrons !!"));
  EXPECT_FALSE(fs::exists("tabrix_pat.xy"));
  const auto rows = Rows(out, "F-Imag        |Fc|^2");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().size(), 13u);
  const Lines pm2k = vxtest::ReadLines("PM2K_hkl.inp");
  // With no relative intensities for electrons, the peak gets the fixed 1000. start value.
  EXPECT_NE(std::find(pm2k.begin(), pm2k.end(), "addPeak(   2,   0,   0, int_1   1000. min 0.)"), pm2k.end());
}

// Lengths are divided by 10 to give nm, and the eight decimals show the nearest single-precision
// value, so 6 A reads 0.60000002 and 7 A reads 0.69999999. The group symbol loses its blank, and R
// -3 m is expected to give no cell lines.
TEST_F(TabrixReflectionListTest, ThePM2KCellBlockFollowsTheCrystalSystem) {
  struct Case {
    std::string group;
    std::array<float, 6> cell;
    std::vector<std::string> block;
  };
  const std::string unit = "         /* unit cell parameters in nm */";
  for (const Case& c :
       {Case{"P -1", {5.f, 6.f, 7.f, 80.f, 85.f, 95.f},
             {"par aTricl   0.50000000" + unit, "par bTricl   0.60000002", "par cTricl   0.69999999",
              "par alphaTricl   80.00000         /* cell angles in deg. */", "par betaTricl    85.00000",
              "par gamaTricl    95.00000", "addPhase(aTricl, bTricl, cTricl, alphaTricl, betaTricl, gamaTricl, \"P-1\")"}},
        Case{"R -3 m", {5.f, 5.f, 14.f, 90.f, 90.f, 120.f}, {}}}) {
    Reset();
    Cell(c.cell);
    Group(c.group);
    Wave(1.5406f);
    Tabrix_Generation_Requests::Hkl_Generation& g = Request(0.f, 0.3f);
    g.stl = g.out = g.pm2k = true;
    Generate();
    const Lines pm2k = vxtest::ReadLines("PM2K_hkl.inp");
    const auto from = std::find(pm2k.begin(), pm2k.end(), "// define cell parameters");
    const auto to = std::find(pm2k.begin(), pm2k.end(), "// reflections list for PM2K");
    // Both markers must be found, since the range below is built from their positions.
    ASSERT_TRUE(from != pm2k.end() && to != pm2k.end()) << c.group;
    // to - 1 also leaves out the line just before the closing marker. When no cell lines are
    // written, the two ends meet and the range is empty.
    EXPECT_EQ(Lines(from + 1, to - 1), c.block) << c.group;
  }
}

}  // namespace
