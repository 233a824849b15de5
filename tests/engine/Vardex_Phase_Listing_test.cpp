// Phase listing of the cycle report: the block header, the profile, cell and integrated-intensity blocks of .out,
// .sum and .rpa, the domain-fraction work list and the propagation vectors.
//
// The golden files under tests/data/engine/phase_listing/ were checked by hand once against the layouts of the
// listing: every title text blank for blank; the joined run-time formats of the profile blocks (scale 3F16.9 and
// 2F16.9, Eta 3F10.6 with strain parameters and 3F12.6 without, the row groups 5X,3F12.6 and 27X,2F10.5, the cell
// rows 4X,3F12.6, the size rows without a closing blank line); the time-of-flight titles and the split
// pseudo-Voigt and gamma blocks; the lambda(2) rows 5X,3F8.5 and 27X,2F10.5 with their two closing blank lines;
// the further-shape rows; the cell summary 27X,2F10.5 and its .rpa records; the integrated-intensity groups
// 6(A,3F16.6,/) with the blank line each closing slash leaves, the computed domain fraction (1 - 0.02 - 0.03 with
// sigma sqrt(0.0002^2 + 0.0003^2)), and the Lambda/2 line that a Laue pattern leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SH = Vardex_Phase_Shifts;

namespace {

using Lines = std::vector<std::string>;

struct Files {
  Lines out, sum, rpa;
};

struct Settings {
  int irf = 0, uni = 0, npr = 7, str = 0, domains = 0, scale_factors = 0, negative_ratio = 0, rpa = 1;
};

// Phase 1 in pattern 1 after its update: slot s holds 0.01 s with shift 0.001 s and sigma 0.0001 s, the cell is
// cubic with sigmas on its lengths only.
void phase_block(const Settings& s) {
  RD::Set_Control_Defaults();
  RD::Run.Rpa = s.rpa;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  RD::Pattern_Record& pat = RD::Pattern(1);
  RD::Phase_Record& ph = RD::Phase(1);
  pp.Irf = s.irf;
  pp.Npr = s.npr;
  pp.Num_ScaleFact = s.scale_factors;
  pat.Uni = s.uni;
  pat.Negative_Ratio = s.negative_ratio;
  ph.Str = s.str;
  ph.N_Domains = s.domains;
  ph.SpG.Lattice_Letter = "P";
  Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Slot_Shift = {};
  Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Slot_Sigma = {};
  for (int l = 1; l <= 100; ++l) {
    pp.Val(l) = 0.01f * static_cast<float>(l);
    Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Slot_Shift(l) = 0.001f * static_cast<float>(l);
    Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Slot_Sigma(l) = 0.0001f * static_cast<float>(l);
  }
  RD::Set_Cell(pp.Cell, vx::rt::FVec<float, 6>{5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f});
  Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Cell_Sigma =
      vx::rt::FVec<float, 6>{0.0001f, 0.0002f, 0.0003f, 0.0f, 0.0f, 0.0f};
}

Files listing(bool out, bool sum) {
  vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
  vx::rt::open(8, "job.sum", {.status = "replace", .action = "write"});
  vx::rt::open(2, "job.rpa", {.status = "replace", .action = "write"});
  SH::Write_Phase_Header(1, 1, out, sum);
  SH::Write_Phase_Listing(1, 1, out, sum);
  vx::rt::close(7);
  vx::rt::close(8);
  vx::rt::close(2);
  return {engine_test::file_lines("job.out"), engine_test::file_lines("job.sum"), engine_test::file_lines("job.rpa")};
}

}  // namespace

TEST(Phase_Listing, BlocksMatchTheirGoldenFiles) {
  engine_test::Scratch_Folder folder("phase_listing_golden");
  struct Case {
    const char* name;
    Settings settings;
  };
  const Case cases[] = {
      {"constant_wavelength", {.npr = 7, .negative_ratio = 1}},
      {"time_of_flight_split", {.uni = 1, .npr = 11}},
      {"domains_irf_minus4", {.irf = -4, .domains = 3}},
      {"scale_factors_laue", {.irf = 4, .uni = 10, .scale_factors = 13}},
  };
  for (const Case& c : cases) {
    phase_block(c.settings);
    const Files f = listing(true, true);
    const std::string n = c.name;
    vxtest::ExpectSameLines(f.out, vxtest::Fixture("engine/phase_listing", n + ".out"), n + ".out");
    vxtest::ExpectSameLines(f.sum, vxtest::Fixture("engine/phase_listing", n + ".sum"), n + ".sum");
    vxtest::ExpectSameLines(f.rpa, vxtest::Fixture("engine/phase_listing", n + ".rpa"), n + ".rpa");
  }
}

TEST(Phase_Listing, HeaderAndTheFilesEachFlagReaches) {
  engine_test::Scratch_Folder folder("phase_listing_header");
  const std::string profile = " ==> PROFILE PARAMETERS FOR PATTERN#  1";
  const std::string scale = " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1";
  struct Case {
    const char* what;
    int irf;
    bool out, sum;
    std::string title;  // the second line of each file written; empty: nothing written
  };
  const Case cases[] = {
      {"profile data", 0, true, true, profile},
      {"integrated intensities", 4, true, true, scale},
      {"integrated intensities under the profile title", -4, true, true, profile},
      {"listed only", 0, true, false, profile},
      {"summarised only", 0, false, true, profile},
      {"neither", 0, false, false, ""},
  };
  for (const Case& c : cases) {
    phase_block({.irf = c.irf});
    const Files f = listing(c.out, c.sum);
    auto title = [](const Lines& l) { return l.size() > 1 ? l[1] : std::string(); };
    EXPECT_EQ(title(f.out), c.out ? c.title : "") << c.what;
    EXPECT_EQ(title(f.sum), c.sum ? c.title : "") << c.what;
    EXPECT_EQ(f.rpa.empty(), !c.sum || c.irf == 4 || c.irf == -4) << c.what;
    if (!c.out) {
      EXPECT_TRUE(f.out.empty()) << c.what;
    }
    if (!c.sum) {
      EXPECT_TRUE(f.sum.empty()) << c.what;
    }
  }
  // The integrated-intensity sections follow the profile title of Irf -4.
  phase_block({.irf = -4});
  const Files f = listing(true, true);
  ASSERT_GT(f.out.size(), 3u);
  EXPECT_EQ(f.out[3], " => Scale factors ( 1: 6): ");
  ASSERT_GT(f.sum.size(), 3u);
  EXPECT_EQ(f.sum[3], " ==> OVERALL PARAMETERS:");
}

TEST(Phase_Listing, RpaRecordWithoutStrainEndsAtItsLabel) {
  engine_test::Scratch_Folder folder("phase_listing_rpa");
  phase_block({.npr = 5, .str = 1});
  const Files f = listing(true, true);
  const Lines tail(f.rpa.end() - std::min<long>(3, static_cast<long>(f.rpa.size())), f.rpa.end());
  const Lines expected = {"ASYM    0.1400   0.0014   0.3500   0.0035   0.3600   0.0036   0.3700   0.0037",
                          "XYPA    0.1500   0.0015   0.1600   0.0016", "STRA "};
  vxtest::ExpectSameLines(tail, expected, "rpa");
  // The size parameters are still summarised, right after X and Y.
  const auto size = std::find(f.sum.begin(), f.sum.end(), " => Size parameters (G,L):    0.34000   0.00340");
  ASSERT_NE(size, f.sum.end());
  EXPECT_EQ(*(size - 1), "                              0.16000   0.00160");
  // Without strain parameters the Eta line of .out is three wider columns and no strain title appears.
  const std::string eta = " => Eta(p-Voigt) or m(Pearson VII):     0.170000    0.017000    0.001700";
  EXPECT_NE(std::find(f.out.begin(), f.out.end(), eta), f.out.end());
  EXPECT_EQ(std::find(f.out.begin(), f.out.end(), " => Strain parameters: "), f.out.end());
}

TEST(Phase_Listing, DomainFractionWorkList) {
  engine_test::Scratch_Folder folder("phase_listing_domains");
  struct Case {
    const char* what;
    int domains;
    Lines titles;     // the group titles of .out in order
    std::string out;  // the computed line of .out
    Lines sum;        // the last domain lines of .sum
  };
  const Case cases[] = {
      {"two domains", 2, {" => Domain Fractions ( 1: 5): "},
       " => Domain Fraction  (  2):         0.980000        0.000200",
       {" => Domain fraction (  1):          0.020000        0.000200",
        " => Domain fraction (  2):          0.980000        0.000200"}},
      // The groups are whole: seven domains show the six fractions of slots 20-25.
      {"seven domains", 7, {" => Domain Fractions ( 1: 5): ", " => Domain Fractions ( 6:11): "},
       " => Domain Fraction  (  7):         0.540000        0.002445",
       {" => Domain fraction (  6):          0.200000        0.002000",
        " => Domain fraction (  7):          0.540000        0.002445"}},
      // Beyond the 23 refined fractions and the computed one, the list stops at its last entry.
      {"more domains than the list holds", 30,
       {" => Domain Fractions ( 1: 5): ", " => Domain Fractions ( 6:11): ", " => Domain Fractions (12:17): ",
        " => Domain Fractions (18:23): "},
       " => Domain Fraction  ( 24):        -4.420000        0.012459",
       {" => Domain fraction ( 23):          0.380000        0.003800",
        " => Domain fraction ( 24):         -4.420000        0.012459"}},
  };
  for (const Case& c : cases) {
    phase_block({.irf = 4, .domains = c.domains});
    const Files f = listing(true, true);
    Lines titles;
    for (const std::string& l : f.out)
      if (l.rfind(" => Domain Fractions", 0) == 0) titles.push_back(l);
    vxtest::ExpectSameLines(titles, c.titles, std::string(c.what) + " groups");
    EXPECT_NE(std::find(f.out.begin(), f.out.end(), c.out), f.out.end()) << c.what;
    Lines sum;
    for (const std::string& l : f.sum)
      if (l.rfind(" => Domain fraction (", 0) == 0) sum.push_back(l);
    ASSERT_EQ(sum.size(), static_cast<size_t>(std::min(c.domains, 24))) << c.what;
    vxtest::ExpectSameLines(Lines(sum.end() - 2, sum.end()), c.sum, std::string(c.what) + " .sum");
  }
}

TEST(Phase_Listing, PropagationVectors) {
  engine_test::Scratch_Folder folder("phase_listing_vectors");
  const std::string header =
      "                                   Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz";
  struct Case {
    const char* what;
    int jbt;
    std::vector<vx::rt::FVec<float, 3>> k;
    Lines out, sum, rpa;  // the vector lines of each file
  };
  const Case cases[] = {
      // The opposite vectors of the second half of the list are left out of .out only.
      {"two vectors and their opposites",
       0,
       {{0.1f, 0.0f, 0.25f}, {0.5f, 0.0f, 0.0f}, {-0.1f, 0.0f, -0.25f}, {0.5f, 0.0f, 1.0f}},
       {"",
        header,
        " => Propagation Vector  1 [K]=  0.1000  0.0010  0.0020   0.0000  0.0020  0.0040   0.2500  0.0030  0.0060  "
        "-> K non-equivalent to -K (1/2 * Fourier_C)      ",
        " => Propagation Vector  2 [K]=  0.5000  0.0010  0.0020   0.0000  0.0020  0.0040   0.0000  0.0030  0.0060  "
        "-> K equivalent to -K                            ",
        " => Propagation Vector  3 [K]= -0.1000  0.0010  0.0020   0.0000  0.0020  0.0040  -0.2500  0.0030  0.0060  "
        "-> K non-equivalent to -K (1/2 * Fourier_C)      "},
       {"",
        " => Propagation vectors [K]:",
        "",
        "    1   0.10000   0.00000   0.25000 ->K non-equivalent to -K (1/2 * Fourier_C)          ",
        "        0.00200   0.00400   0.00600",
        "    2   0.50000   0.00000   0.00000 -> K equivalent to -K                               ",
        "        0.00200   0.00400   0.00600",
        "    3  -0.10000   0.00000  -0.25000 ->K non-equivalent to -K (1/2 * Fourier_C)          ",
        "        0.00200   0.00400   0.00600",
        "    4   0.50000   0.00000   1.00000 -> K equivalent to -K                               ",
        "        0.00200   0.00400   0.00600",
        " "},
       {"NNVK     4", "VECK 1   0.10000   0.00000   0.25000", "SIGM    0.00200   0.00400   0.00600",
        "VECK 2   0.50000   0.00000   0.00000", "SIGM    0.00200   0.00400   0.00600",
        "VECK 3  -0.10000   0.00000  -0.25000", "SIGM    0.00200   0.00400   0.00600",
        "VECK 4   0.50000   0.00000   1.00000", "SIGM    0.00200   0.00400   0.00600"}},
      {"phase type 5: no remark",
       5,
       {{0.0f, 0.0f, 0.3f}},
       {"", header,
        " => Propagation Vector  1 [K]=  0.0000  0.0010  0.0020   0.0000  0.0020  0.0040   0.3000  0.0030  0.0060 " +
            std::string(50, ' ')},
       {"", " => Propagation vectors [K]:", "", "    1   0.00000   0.00000   0.30000 ->" + std::string(50, ' '),
        "        0.00200   0.00400   0.00600", " "},
       {"NNVK     1", "VECK 1   0.00000   0.00000   0.30000", "SIGM    0.00200   0.00400   0.00600"}},
      // One vector is a list of one: being equivalent to its opposite puts it in the half that .out leaves out.
      {"a lone vector equivalent to its opposite",
       0,
       {{0.0f, 0.0f, 0.5f}},
       {" => Further shape parameters (S_L and D_L): ", "       0.410000  0.041000  0.004100",
        "       0.420000  0.042000  0.004200"},
       {"", " => Propagation vectors [K]:", "",
        "    1   0.00000   0.00000   0.50000 -> K equivalent to -K                               ",
        "        0.00200   0.00400   0.00600", " "},
       {"NNVK     1", "VECK 1   0.00000   0.00000   0.50000", "SIGM    0.00200   0.00400   0.00600"}},
  };
  for (const Case& c : cases) {
    phase_block({});
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Nvk = static_cast<int>(c.k.size());
    for (int v = 1; v <= RD::Phase(1).Nvk; ++v) {
      RD::Restraints(1).Kvec(v).K = c.k[static_cast<size_t>(v - 1)];
      for (int j = 1; j <= 3; ++j) {
        Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Vector_Shift(v, j) = 0.001f * static_cast<float>(j);
        Vardex_Test_Access::values<SH::Phase_Shifts_Store>().Vector_Sigma(v, j) = 0.002f * static_cast<float>(j);
      }
    }
    const Files f = listing(true, true);
    // .out: the vectors close the block; .sum: they follow the cell; .rpa: they follow CELL and SIGM.
    const size_t n_out = c.out.size();
    ASSERT_GE(f.out.size(), n_out) << c.what;
    vxtest::ExpectSameLines(Lines(f.out.end() - static_cast<long>(n_out), f.out.end()), c.out,
                            std::string(c.what) + " .out");
    ASSERT_GE(f.sum.size(), 11 + c.sum.size()) << c.what;
    vxtest::ExpectSameLines(Lines(f.sum.begin() + 11, f.sum.begin() + 11 + static_cast<long>(c.sum.size())), c.sum,
                            std::string(c.what) + " .sum");
    ASSERT_GE(f.rpa.size(), 2 + c.rpa.size()) << c.what;
    vxtest::ExpectSameLines(Lines(f.rpa.begin() + 2, f.rpa.begin() + 2 + static_cast<long>(c.rpa.size())), c.rpa,
                            std::string(c.what) + " .rpa");
    EXPECT_EQ(f.rpa[2 + c.rpa.size()].rfind("SCAL ", 0), 0u) << c.what;
  }
}

TEST(Phase_Listing, VectorsBeyondTheWorkTablesAreNotListed) {
  engine_test::Scratch_Folder folder("phase_listing_many_vectors");
  phase_block({});
  const int nvk = SH::Max_Vectors + 2;
  RD::Phase(1).Nvk = nvk;
  for (int v = 1; v <= nvk; ++v)
    RD::Restraints(1).Kvec(v).K = vx::rt::FVec<float, 3>{0.0f, 0.0f, 0.01f * static_cast<float>(v)};
  const Files f = listing(true, true);
  auto count = [](const Lines& l, const std::string& start) {
    return std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
  };
  // Their shifts and sigmas are not kept: listing them would show zeros as if they were known.
  EXPECT_EQ(count(f.out, " => Propagation Vector"), SH::Max_Vectors);
  EXPECT_EQ(count(f.rpa, "VECK"), SH::Max_Vectors);
  EXPECT_NE(std::find(f.rpa.begin(), f.rpa.end(), "NNVK    26"), f.rpa.end());
}
