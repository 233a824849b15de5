// Ipr 2 and above: the per-phase contribution files of a NaCl + KCl job. The phases' parts add up to the
// calculated profile of the cycles point by point; the files of a whole run against a golden file (checked by hand
// once against the line formats), with the background on top from Ipr 3; the variable-step layout and a file that
// cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::file_lines;

const std::string Flags = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";

const std::regex Code("\\b[1-9][0-9]*1\\.000?\\b");

// NaCl with a second phase, KCl (a = 6.29), whose parameters are all fixed; Ipr as given; with fixed, nothing is
// refined.
std::string two_phase_job(int ipr, bool fixed = false) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n.pcr");
  const size_t flags = text.find(Flags) + Flags.size();
  text.replace(flags, text.find('\n', flags) - flags, vx::rt::sformat("(I4)", ipr) + "   0   1   0   0   0   0   0   0   0   0");
  const size_t nph = text.find("!Nph Dum Ias Nre Cry Opt Aut\n") + 29;
  text.replace(nph, 4, "   2");
  const size_t first = text.find("!-------------------------------------------------------------------------------\n!  Data for PHASE");
  const size_t end = text.find("!  2Th1/TOF1");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  std::string phase = text.substr(first, end - first);
  phase = std::regex_replace(phase, Code, "0.00");
  phase.replace(phase.find("\nNaCl\n"), 6, "\nKCl\n");
  phase.replace(phase.find("   5.635000   5.635000   5.635000"), 33, "   6.290000   6.290000   6.290000");
  phase.replace(phase.find("Na     NA "), 10, "K      K  ");
  phase.replace(phase.find("   2.0000       0.0000"), 22, "   0.8000       0.0000");
  text.insert(end, phase);
  if (fixed) {
    text = std::regex_replace(text, Code, "0.00");
    text.replace(text.find("   11    !Number of refined parameters"), 8, "    0   ");
  }
  return text;
}

void expect_golden(const std::string& file, const std::string& golden) {
  ASSERT_TRUE(fs::exists(file)) << file;
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file(file, std::string(dir) + "/" + golden, fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text(file),
                                engine_test::read_text(engine_test::Data_Dir + "result_files/" + golden), golden);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
}

// The integers of a constant-step file after its head line.
std::vector<int> values_of(const std::vector<std::string>& lines) {
  std::vector<int> v;
  for (size_t l = 1; l < lines.size(); ++l)
    for (size_t at = 0; at + 8 <= lines[l].size(); at += 8) v.push_back(std::stoi(lines[l].substr(at, 8)));
  return v;
}

// After a cycle that refines nothing YC holds the Bragg intensity of both phases: the two parts add up to it at
// every point, each phase has points of its own, and a point that no reflection reaches gets nothing.
TEST(Phase_Contribution, PartsAddUpToTheCalculatedProfile) {
  engine_test::Scratch_Folder folder("contribution_sum");
  engine_test::set_up_job_text(two_phase_job(2, true), "nacl_n");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  const std::vector<float> c1 = Vardex_Result_Files::Phase_Contribution(1, 1, false);
  const std::vector<float> c2 = Vardex_Result_Files::Phase_Contribution(1, 2, false);
  const int npts = Vardex_Run_Data::Pattern(1).NPTS;
  ASSERT_EQ(c1.size(), static_cast<size_t>(npts) + 1);
  ASSERT_EQ(c2.size(), c1.size());
  int only1 = 0, only2 = 0, none = 0;
  for (int i = 1; i <= npts; ++i) {
    const float a = c1[static_cast<size_t>(i)], b = c2[static_cast<size_t>(i)], yc = D::YC(i, 1);
    ASSERT_NEAR(a + b, yc, 1.0e-4f * std::fabs(yc) + 1.0e-4f) << "point " << i;
    if (a > 1.0f && b == 0.0f) ++only1;
    if (b > 1.0f && a == 0.0f) ++only2;
    if (a == 0.0f && b == 0.0f) ++none;
  }
  EXPECT_GT(only1, 0);
  EXPECT_GT(only2, 0);
  EXPECT_GT(none, 0);

  // The variable-step layout: the abscissa corrected by the zero, then the value; an unwritable file fails and
  // leaves nothing beside its target.
  RD::Pattern(1).Step_Constant = 0;
  ASSERT_TRUE(Vardex_Result_Files::Write_Phase_Contribution_File(1, 2, false));
  const std::vector<std::string> lines = file_lines("nacl_n2.sub");
  ASSERT_EQ(lines.size(), static_cast<size_t>(npts) + 1);
  EXPECT_EQ(lines[0], "! Phase No:   2 KCl                           ");
  const float x = D::TXV(7, 1) - Vardex_Run_Data::Pattern(1).Glb(1);
  EXPECT_EQ(lines[7], vx::rt::sformat("(F14.6,F14.4)", x, c2[7]));
  RD::Pattern(1).Step_Constant = 1;
  fs::remove("nacl_n2.sub");
  fs::create_directory("nacl_n2.sub");
  EXPECT_FALSE(Vardex_Result_Files::Write_Phase_Contribution_File(1, 2, false));
  EXPECT_FALSE(fs::exists("nacl_n2.sub.tmp"));
  engine_test::close_job();
}

// A whole run: one file per phase, named by its number; Ipr 2 writes the part alone, Ipr 3 the background under it.
TEST(Phase_Contribution, FilesOfTheRun) {
  std::vector<int> alone1, alone2;
  for (int ipr : {2, 3}) {
    SCOPED_TRACE(ipr);
    engine_test::Scratch_Folder folder("contribution_run");
    engine_test::write_file("nacl_n.pcr", two_phase_job(ipr));
    engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
    const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n"});
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(engine_test::has_line(r.console, " =>  Contribution to Yi for phase:       1"));
    EXPECT_TRUE(engine_test::has_line(r.console, " =>  Contribution to Yi for phase:       2"));
    ASSERT_TRUE(fs::exists("nacl_n1.sub"));
    EXPECT_FALSE(fs::exists("nacl_n3.sub"));
    const std::vector<std::string> l1 = file_lines("nacl_n1.sub"), l2 = file_lines("nacl_n2.sub");
    ASSERT_FALSE(l1.empty());
    // The range is corrected by the refined zero.
    const float zero = std::stof(l1[0].substr(0, 10)) - 10.0f;
    EXPECT_NEAR(std::stof(l1[0].substr(20, 10)) - 145.0f, zero, 1.0e-4f);
    EXPECT_NE(zero, 0.0f);
    EXPECT_EQ(l1[0].substr(10, 10), "  0.050000");
    EXPECT_EQ(l1[0].substr(30), "   ! Phase No:   1 NaCl                          ");
    EXPECT_EQ(l1.size(), 1u + 271u);  // 2701 points, ten to a line
    const std::vector<int> v1 = values_of(l1), v2 = values_of(l2);
    ASSERT_EQ(v1.size(), 2701u);
    ASSERT_EQ(v2.size(), 2701u);
    if (ipr == 2) {
      expect_golden("nacl_n2.sub", "nacl_n_kcl_ipr2.sub");
      alone1 = v1;
      alone2 = v2;
      // The first points lie below the first reflection of either phase.
      EXPECT_EQ(v1[0], 0);
      EXPECT_EQ(v2[0], 0);
    } else {
      ASSERT_EQ(alone1.size(), v1.size());
      ASSERT_EQ(alone2.size(), v1.size());
      // Both files stand on the same background, each phase's part on top.
      EXPECT_GT(v1[0], 10);
      EXPECT_EQ(v1[0], v2[0]);
      for (size_t i = 0; i < v1.size(); ++i) {
        ASSERT_NEAR(v1[i] - v2[i], alone1[i] - alone2[i], 2) << "point " << i + 1;
        ASSERT_GE(v1[i], alone1[i]) << "point " << i + 1;
      }
    }
  }
}

// A time-of-flight bank (the NaCl calculation with the back-to-back profile): the phase's part is the calculated
// profile of the pass at every point.
TEST(Phase_Contribution, TimeOfFlightBank) {
  engine_test::Scratch_Folder folder("contribution_tof");
  std::string job = engine_test::read_text(engine_test::Data_Dir + "nacl_tof0.pcr");
  const std::string flags = "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0\n";
  ASSERT_NE(job.find(flags), std::string::npos);
  job.replace(job.find(flags), flags.size(), "  -3   9   0   0   0   0   0   0   0   0   1   0   0   0\n");
  engine_test::set_up_job_text(job, "nacl_tof", "nacl_tof.dat");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  const std::vector<float> c = Vardex_Result_Files::Phase_Contribution(1, 1, false);
  const int npts = Vardex_Run_Data::Pattern(1).NPTS;
  ASSERT_EQ(c.size(), static_cast<size_t>(npts) + 1);
  float top = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    ASSERT_NEAR(c[static_cast<size_t>(i)], D::YC(i, 1), 1.0e-4f * std::fabs(D::YC(i, 1)) + 1.0e-3f) << "point " << i;
    top = std::max(top, c[static_cast<size_t>(i)]);
  }
  EXPECT_GT(top, 10.0f);
  // Its .sub file carries the same part, point by point, in the layout of the bank's step.
  RD::Pattern(1).Ipr = 2;
  ASSERT_TRUE(Vardex_Result_Files::Write_Phase_Contribution_File(1, 1, false));
  const std::vector<std::string> sub = file_lines(Vardex_Result_Files::Phase_File_Name(1, 1, ".sub"));
  ASSERT_FALSE(sub.empty());
  std::vector<float> written;
  if (Vardex_Run_Data::Pattern(1).Step_Constant == 1) {
    for (int v : values_of(sub)) written.push_back(static_cast<float>(v));
  } else {
    EXPECT_EQ(sub[0].substr(0, 12), "! Phase No: ");
    for (size_t l = 1; l < sub.size(); ++l) {
      ASSERT_EQ(sub[l].size(), 28u) << sub[l];
      EXPECT_NEAR(std::stof(sub[l].substr(0, 14)), D::TXV(static_cast<int>(l), 1) - Vardex_Run_Data::Pattern(1).Glb(Vardex_Run_Data::glb::Zero), 1.0e-3f) << l;
      written.push_back(std::stof(sub[l].substr(14, 14)));
    }
  }
  ASSERT_EQ(written.size(), static_cast<size_t>(npts));
  for (int i = 1; i <= npts; ++i)
    ASSERT_NEAR(written[static_cast<size_t>(i - 1)], D::YC(i, 1), 0.5f + 1.0e-4f * std::fabs(D::YC(i, 1))) << "point " << i;
  engine_test::close_job();
}

}  // namespace
