// The anomalous-difference file of a resonant pattern against the non-resonant reference: the grid of two patterns
// of 2000 and 2100 points, the scaling to the reference's calculated sum, the layout of the .pgf file (literal
// lines of its head and blocks), its name; the simulated differences of Anm 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Anomalous_Files.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data_test_support.hpp"
#include "rt/io.hpp"

namespace {

namespace fs = std::filesystem;
namespace AF = Vardex_Anomalous_Files;
namespace D = Vardex_Dimensions;
using engine_test::file_lines;

TEST(Interpolate_On_Grid, LinearBetweenTheDataPoints) {
  std::vector<float> x{0.0f, 1.0f, 2.0f, 4.0f}, y{0.0f, 10.0f, 20.0f, 40.0f, 99.0f};
  x.push_back(99.0f);
  // Grid 1.5, 2.5, 3.5, 4.5: the last point lies in no interval and stays 0; the rest of y is cleared.
  AF::Interpolate_On_Grid(3, x, y, 1.5f, 1.0f, 4);
  EXPECT_FLOAT_EQ(y[1], 15.0f);
  EXPECT_FLOAT_EQ(y[2], 25.0f);
  EXPECT_FLOAT_EQ(y[3], 35.0f);
  EXPECT_FLOAT_EQ(y[4], 0.0f);
}

// A pattern of npts points from 2theta t0 in steps of dt: a flat observed profile over a background of 10 and a
// calculated one of 50.
AF::Pattern_Points pattern(int npts, float t0, float dt, float yobs, const std::string& name) {
  AF::Pattern_Points p;
  p.Tth.assign(static_cast<size_t>(npts) + 1, 0.0f);
  p.Y = p.Bk = p.Yc = p.Tth;
  for (int i = 1; i <= npts; ++i) {
    const size_t k = static_cast<size_t>(i);
    p.Tth[k] = t0 + dt * static_cast<float>(i - 1);
    p.Y[k] = yobs;
    p.Bk[k] = 10.0f;
    p.Yc[k] = 50.0f;
  }
  p.Lambda = 1.54f;
  p.Data_Name = name;
  return p;
}

TEST(Anomalous_File, TwoPatternsOnTheirCommonGrid) {
  engine_test::Scratch_Folder folder("anomalous");
  const AF::Pattern_Points res = pattern(2000, 10.0f, 0.05f, 70.0f, "res_data"), ref = pattern(2100, 5.0f, 0.05f, 60.0f, "ref_data");
  ASSERT_TRUE(AF::Write_Anomalous_File("abc_21.pgf", "COMM Anomalous test", res, ref));
  const std::vector<std::string> l = file_lines("abc_21.pgf");
  ASSERT_EQ(l.size(), 25u + 3u * (11u + 2100u) + 1u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "# .PGF (Plotvane Graphics file) created by Vardex:");
  EXPECT_EQ(l[2].size(), 2u + 10u + 5u + 8u);
  EXPECT_EQ(l[2].substr(12, 5), "  at ");
  EXPECT_EQ(l[4], "# X SPACE:           1  0");
  EXPECT_EQ(l[5], "# MAIN LEGEND TEXT:  COMM Anomalous test");
  EXPECT_EQ(l[24], "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(l[25], "#" + std::string(128, '-'));
  EXPECT_EQ(l[26], "# >>>>>>>> PATTERN #:      1");
  EXPECT_EQ(l[27], "#        FILE NAME  :  Observed: res_data minus ref_data");
  EXPECT_EQ(l[28], "#            TITLE  :  Delta{Yobs(res)-Yobs(nres)} ");
  EXPECT_EQ(l[29], "#  NUMBER OF POINTS :       2100");
  EXPECT_EQ(l[35], "#        DATA: X Y  ");
  EXPECT_EQ(l[25 + 2111 + 7], "#          RGBCOLOR : RGB(  0,  0,  0) ");
  EXPECT_EQ(l.back(), "# END OF FILE ");
  // The grid spans what both patterns cover: from the start of the resonant one to the end of the reference.
  const float g0 = 2.0f * std::sin(10.0f * 0.5f / 57.2958f) / 1.54f;
  const float gend = 2.0f * std::sin((5.0f + 0.05f * 2099.0f) * 0.5f / 57.2958f) / 1.54f;
  EXPECT_EQ(l[8], vx::rt::sformat("(A,4F14.6,2I4)", "# XMIN XMAX: ", g0, gend, g0, gend, 1, 1));
  std::istringstream first(l[36]), last(l[36 + 2099]);
  float x1 = 0.0f, v1 = 0.0f, x2 = 0.0f, v2 = 0.0f;
  first >> x1 >> v1;
  last >> x2 >> v2;
  EXPECT_NEAR(x1, g0, 1.0e-6f);
  EXPECT_NEAR(x2, gend, 2.0e-6f);
  // Both patterns have the same calculated profile and range of sums per point, so the calculated difference is
  // the resonant pattern's scaling alone: near zero where both are on the grid.
  std::istringstream calc(l[25 + 2111 + 11 + 1000]);
  float xc = 0.0f, dc = 1.0e9f;
  calc >> xc >> dc;
  EXPECT_LT(std::fabs(dc), 0.2f * 50.0f) << l[25 + 2111 + 11 + 1000];
}

TEST(Anomalous_File, NamesAndRefusedValues) {
  engine_test::Scratch_Folder folder("anomalous_names");
  Vardex_Front_End::Set_Job_Code("abc");
  EXPECT_EQ(AF::Anomalous_File_Name(2, 1), "abc_21.pgf");
  EXPECT_EQ(AF::Anomalous_File_Name(3, 1), "abc_31.pgf");
  EXPECT_EQ(AF::Anomalous_File_Name(12, 3), "abc_123.pgf");
  // A file that cannot be written fails and leaves nothing beside it.
  fs::create_directory("abc_21.pgf");
  EXPECT_FALSE(AF::Write_Anomalous_File("abc_21.pgf", "t", pattern(10, 10.0f, 1.0f, 20.0f, "a"), pattern(10, 10.0f, 1.0f, 20.0f, "b")));
  EXPECT_FALSE(fs::exists("abc_21.pgf.tmp"));
}

// A job of three patterns, non-resonant, resonant and non-resonant again: the resonant one is set against the last
// non-resonant pattern alone, so the run writes _23 and no _21, and the file names the last pattern's data.
TEST(Anomalous_File, TheLastNonResonantPatternIsTheReference) {
  engine_test::Scratch_Folder folder("anomalous_reference");
  engine_test::write_file("anm_two_references.pcr", engine_test::read_text(engine_test::Data_Dir + "anm_two_references.pcr"));
  for (const char* data : {"anm_first.dat", "anm_resonant.dat", "anm_last.dat"})
    engine_test::write_file(data, engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"anm_two_references"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(std::count(r.console.begin(), r.console.end(), " =>  Calculating Anomalous_Difference_Patterns"), 1);
  EXPECT_FALSE(fs::exists("anm_two_references_21.pgf"));
  EXPECT_FALSE(fs::exists("anm_two_references_12.pgf"));
  EXPECT_FALSE(fs::exists("anm_two_references_13.pgf"));
  const std::vector<std::string> pgf = file_lines("anm_two_references_23.pgf");
  std::vector<std::string> names;
  for (const std::string& l : pgf)
    if (l.rfind("#        FILE NAME  : ", 0) == 0) names.push_back(l.substr(22));
  EXPECT_EQ(names, (std::vector<std::string>{" Observed: anm_resonant minus anm_last", " Calculated: anm_resonant minus anm_last",
                                             " Difference: anm_resonant minus anm_last"}));
}

// Anm 1, -1 and 2 are read and kept.
TEST(Anomalous_File, EveryAnmValueRuns) {
  for (const char* anm : {"   2", "   1", "  -1"}) {
    engine_test::Scratch_Folder folder("anomalous_gate");
    std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
    const std::string head = "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
    const size_t line = text.find(head) + head.size();
    text.replace(line + 48, 4, anm);
    engine_test::set_up_job_text(text, "nacl_n");
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).Anm, std::stoi(anm));
    engine_test::close_job();
  }
}

// Anm 2 against a reference with the same reflections (the pattern itself): every reflection matches itself, the
// non-resonant profile is the calculated one, so the calculated difference vanishes; the profile and plot files
// carry their heads and four blocks numbered 1, 1, 1, 2; two runs draw the same Q and difference but other noise.
TEST(Simulated_Anomalous, AgainstItselfTheCalculatedDifferenceVanishes) {
  engine_test::Scratch_Folder folder("anomalous_simulated");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  const std::vector<int> M = AF::Matching_Reflections(1, 1);
  for (size_t j = 1; j < M.size(); ++j) ASSERT_EQ(M[j], static_cast<int>(j));
  const std::vector<float> Q = AF::Nonresonant_Profile(1, 1);
  const int npts = Vardex_Run_Data::Pattern(1).NPTS;
  ASSERT_EQ(Q.size(), static_cast<size_t>(npts) + 1);
  for (int i = 1; i <= npts; ++i) ASSERT_NEAR(Q[static_cast<size_t>(i)], D::YC(i, 1), 1.0e-3f * D::YC(i, 1) + 1.0e-3f) << i;

  std::vector<float> n1, n2;
  ASSERT_TRUE(AF::Write_Simulated_Anomalous(1, 1, &n1));
  const std::vector<std::string> prf1 = file_lines("nacl_n_11.prf"), pgf1 = file_lines("nacl_n_11.pgf");
  ASSERT_TRUE(AF::Write_Simulated_Anomalous(1, 1, &n2));
  const std::vector<std::string> prf2 = file_lines("nacl_n_11.prf"), pgf2 = file_lines("nacl_n_11.pgf");
  EXPECT_NE(n1, n2);
  ASSERT_GE(prf1.size(), 5u);
  EXPECT_EQ(prf1[0], "Anomalous-Difference patterns for : NaCl neutron, one wavelength, multi-pattern layout");
  EXPECT_EQ(prf1[1].substr(0, 13), "3111   1.0000");
  EXPECT_EQ(prf1[2], vx::rt::sformat("(2F8.3,F8.5,2I8)", 145.0f, 10.0f, 0.05f, 8, 0));
  // After the head and the reflection counts come the observed differences (noise), then the calculated ones.
  const size_t rows = static_cast<size_t>((npts + 7) / 8), calc = 5 + rows;
  // The non-resonant profile is drawn by the contribution files' own routine, as close to the cycles' pattern as a
  // few 1e-5 of the top: on the file's scale of 100 the difference stays in the last figure.
  for (size_t r = calc; r < calc + rows; ++r) {
    std::istringstream in(prf1[r]);
    for (double v; in >> v;) ASSERT_LE(std::fabs(v), 0.005) << prf1[r];
  }
  for (size_t r = calc; r < calc + rows; ++r) EXPECT_EQ(prf1[r], prf2[r]);
  // The plot file: four blocks, numbered 1, 1, 1 and 2; the non-resonant curve repeats from run to run.
  std::vector<std::string> numbers;
  for (const std::string& l : pgf1)
    if (l.rfind("# >>>>>>>> PATTERN #: ", 0) == 0) numbers.push_back(l.substr(22));
  EXPECT_EQ(numbers, (std::vector<std::string>{"     1", "     1", "     1", "     2"}));
  EXPECT_EQ(pgf1[7], "# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  EXPECT_EQ(pgf1[6], "# X LEGEND TEXT   : 2Theta (degrees)");
  EXPECT_EQ(pgf1[24], "# NUMBER OF PATTERNS:            4          ");
  EXPECT_EQ(pgf1.back(), "# END OF FILE ");
  ASSERT_EQ(pgf1.size(), 25u + 4u * (11u + static_cast<size_t>(npts)) + 1u);
  const size_t third = 25 + 2 * (11 + static_cast<size_t>(npts)) + 11;
  for (size_t l = third; l < third + static_cast<size_t>(npts); ++l) ASSERT_EQ(pgf1[l], pgf2[l]);
  engine_test::close_job();
}

// The noise of Anm 2 comes through the deviates' uniform source: a fixed stream gives the same noise run after
// run, another stream other noise, and the files differ only in the noisy records.
TEST(Simulated_Anomalous, TheSameSeedGivesTheSameNoise) {
  struct Stream_Guard {
    ~Stream_Guard() { ORVL_Random_Deviates::Uniform_Source = nullptr; }
  } guard;
  auto seed = [](std::uint32_t s) {
    ORVL_Random_Deviates::Uniform_Source = [state = std::uint64_t{s}]() mutable {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return (static_cast<float>(state >> 40) + 0.5f) / 16777216.0f;
    };
  };
  engine_test::Scratch_Folder folder("anomalous_seeded");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  std::vector<float> a, b, c;
  seed(1);
  ASSERT_TRUE(AF::Write_Simulated_Anomalous(1, 1, &a));
  // The plot file's third line is the time it was written.
  auto undated = [](std::vector<std::string> lines) {
    if (lines.size() > 2) lines.erase(lines.begin() + 2);
    return lines;
  };
  const std::vector<std::string> prf_a = file_lines("nacl_n_11.prf"), pgf_a = undated(file_lines("nacl_n_11.pgf"));
  seed(1);
  ASSERT_TRUE(AF::Write_Simulated_Anomalous(1, 1, &b));
  EXPECT_EQ(a, b);
  EXPECT_TRUE(file_lines("nacl_n_11.prf") == prf_a);
  EXPECT_TRUE(undated(file_lines("nacl_n_11.pgf")) == pgf_a);
  seed(2);
  ASSERT_TRUE(AF::Write_Simulated_Anomalous(1, 1, &c));
  ASSERT_EQ(c.size(), a.size());
  EXPECT_NE(c, a);
  EXPECT_FALSE(file_lines("nacl_n_11.prf") == prf_a);
  engine_test::close_job();
}

}  // namespace
