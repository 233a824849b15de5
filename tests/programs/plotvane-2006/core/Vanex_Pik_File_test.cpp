// The peak-fitting job's .pik files: reading both kinds, every failure, the range and the lists, the writers' names
// and lines, and round trips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "vanex_fit_test_support.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_fit_test;
namespace F = vanex_fit_setup;

// Runs in a scratch folder of its own, which the writers use as the current folder.
struct Pik_Folder : Scratch {
  fs::path old = fs::current_path();
  Pik_Folder() {
    fresh_state();
    F::Reset_Fit_Job();
    Vanex_Test_Access::fit_setup().Conditions = {};
    Vanex_Test_Access::fit_setup().Fit_Vector = {};
    Vanex_Test_Access::shared().Background_Points = {};
    Vanex_Test_Access::shared().Peak_List = {};
    fs::current_path(dir);
  }
  ~Pik_Folder() { fs::current_path(old); }
};

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

std::string join(const std::vector<std::string>& v, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && i < v.size(); ++i) s += v[i] + "\n";
  return s;
}

// A constant-wavelength file of two background points and two peaks, as a user might write it.
const std::vector<std::string> cw_lines = {
    "! made by hand",
    "Quartz 20-35",
    "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent",
    "20.05 35.5 2 2 25 0 1 0 1 60 0 4.0",
    "1.540560 1.544390",
    "0.5 0",
    "0.01 1",
    "0.02 0",
    "0.004 1",
    "-0.003 1",
    "0.006 1",
    "0.0 0",
    "0.4 1",
    "0.01 0",
    "21.0 100.0 1",
    "35.0 140.0 1",
    "20.86 1200.0 0.0 0.0 1 1 1 0",
    "26.64 4000.0 0.01 0.02 1 1 0 1",
};

// The reason the last read or write handed back, as its box shows it: without its trailing blanks.
std::string message;
std::string last_message() { return vx::rt::trim(message); }
std::string shown(std::string_view message) { return vx::rt::trim(message); }

TEST(VanexPikFile, ReadsConstantWavelengthJobListsAndConditions) {
  Pik_Folder f;
  const std::string name = f.put("quartz.pik", join(cw_lines, cw_lines.size()));
  bool error = false;
  F::Read_Pik_File(name, error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_EQ(F::State().Job.title.trimmed(), "Quartz 20-35");
  EXPECT_FLOAT_EQ(F::State().Job.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(F::State().Job.ratio, 0.5f);
  EXPECT_EQ(F::State().Job.asym_flag(1), 1);
  EXPECT_FLOAT_EQ(F::State().Job.glb(4), 0.0f);
  EXPECT_FLOAT_EQ(F::State().Job.glb(5), 0.4f);
  EXPECT_EQ(F::State().Job.Jobt, 1);
  EXPECT_EQ(F::State().Conditions.max_cycles, 25);
  EXPECT_EQ(F::State().Conditions.weight_scheme, 1);
  EXPECT_EQ(F::State().Conditions.corr_threshold, 60);
  EXPECT_FALSE(F::State().Conditions.box_constraint);
  EXPECT_FLOAT_EQ(F::State().Conditions.max_change_percent, 4.0f);
  EXPECT_EQ(F::State().Job.peaks(2).flag(4), 1);
  EXPECT_FLOAT_EQ(F::State().Job.peaks(2).shift_eta, 0.02f);
  EXPECT_TRUE(F::State().Job.pik_read);
  // The range widened to the background points: 21 leaves 20.05, 35 leaves 35.5.
  EXPECT_FLOAT_EQ(F::State().Job.x_ini, 20.05f);
  EXPECT_FLOAT_EQ(F::State().Job.x_fin, 35.5f);
  EXPECT_EQ(W::State().Background_Points.n, 2);
  // The peak list holds the file's peaks with the background line under them (flat beyond the first point).
  ASSERT_EQ(W::State().Peak_List.n, 2);
  EXPECT_FLOAT_EQ(W::State().Peak_List.pos(2), 26.64f);
  EXPECT_FLOAT_EQ(W::State().Peak_List.intensity(1), 1200.0f);
  EXPECT_FLOAT_EQ(W::State().Peak_List.background(1), 100.0f);
  EXPECT_NEAR(W::State().Peak_List.background(2), 100.0f + 40.0f * 5.64f / 14.0f, 1e-3);
}

// Cut after every line: each place fails with the message of the line that is missing, the job keeps what came
// before and error is set.
TEST(VanexPikFile, FileCutAfterEveryLine) {
  Pik_Folder f;
  const std::vector<std::string> expected = {
      "  => Error in pik input file at reading TITLE !",                           // only the comment
      " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ",          // after the title
      " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ",          // after the header
      " => Error at reading: Lambda1,Lambda2 or d2tof ! ",                           // after the numbers
      " => Error at reading Ka2/Ka1 ratio: 1.540560 1.544390",                       // after the wavelengths
      " => Error at reading asymmetry parameter: 0.5 0",                             // after the ratio
      " => Error at reading asymmetry parameter: 0.01 1",                            //
      " => Error at reading global parameter: 0.02 0",                               //
      " => Error at reading global parameter: 0.004 1",                              //
      " => Error at reading global parameter: -0.003 1",                             //
      " => Error at reading global parameter: 0.006 1",                              //
      " => Error at reading global parameter: 0.0 0",                                //
      " => Error at reading global parameter: 0.4 1",                                //
      " => Error at reading background parameter: 0.01 0",                           //
      " => Error at reading background parameter: 21.0 100.0 1",                     //
      " => Error at reading peak parameter: 35.0 140.0 1",                           //
      " => Error at reading peak parameter: 20.86 1200.0 0.0 0.0 1 1 1 0",           //
  };
  ASSERT_EQ(expected.size() + 1, cw_lines.size());
  for (size_t cut = 1; cut < cw_lines.size(); ++cut) {
    SCOPED_TRACE(cut);
    Vanex_Test_Access::fit_setup().Job.pik_read = false;
    const std::string name = f.put("cut.pik", join(cw_lines, cut));
    bool error = false;
    F::Read_Pik_File(name, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(last_message(), shown(expected[cut - 1]));
    EXPECT_FALSE(F::State().Job.pik_read);
  }
  // The peaks before the cut stay read, n_peak keeps the file's value.
  EXPECT_FLOAT_EQ(F::State().Job.peaks(1).pos, 20.86f);
  EXPECT_EQ(F::State().Job.n_peak, 2);
}

// One line changed at a time: letters, a number short, limits, the kind switch, comments and titles.
TEST(VanexPikFile, EdgeCasesOfTheReader) {
  struct Case {
    const char* what;
    size_t line;               // index into cw_lines, replaced (or removed when text is null)
    const char* text;
    const char* message;       // empty: read without error
  };
  const std::string bkg = " => Error at reading background parameter: ";
  const std::vector<Case> cases = {
      {"letters in the numbers line", 3, "20.05 35.5 2 two 25 0 1 0 1 60 0 4.0",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"numbers line one short", 3, "20.05 35.5 2 2 25 0 1 0 1 60 0",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"one wavelength only", 4, "1.540560", " => Error at reading: Lambda1,Lambda2 or d2tof ! "},
      {"ratio without its flag", 5, "0.5", " => Error at reading Ka2/Ka1 ratio: 0.5"},
      {"letters in a global", 9, "-0.003x 1", " => Error at reading global parameter: -0.003x 1"},
      {"background point one short", 14, "21.0 100.0", " => Error at reading background parameter: 21.0 100.0"},
      {"peak line one short", 17, "26.64 4000.0 0.01 0.02 1 1 0",
       " => Error at reading peak parameter: 26.64 4000.0 0.01 0.02 1 1 0"},
      {"a blank line where numbers are due", 12, "", " => Error at reading global parameter: "},
      {"301 peaks", 3, "20.05 35.5 2 301 25 0 1 0 1 60 0 4.0", " => Error: too many peak parameters ! "},
      {"121 background points", 3, "20.05 35.5 121 2 25 0 1 0 1 60 0 4.0",
       " => Error: too many background parameters ! "},
      {"negative background count", 3, "20.05 35.5 -1 2 25 0 1 0 1 60 0 4.0",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
      {"labels and commas after the numbers", 15, "35.0, 140.0, 1   <= last point", ""},
      {"a comment among the globals", 9, "! a note\n-0.003 1", ""},
      {"title starting with ! : the numbers line is the title", 1, "! Quartz",
       " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pik_Folder f;
    std::vector<std::string> v = cw_lines;
    v[c.line] = c.text;
    const std::string name = f.put("edge.pik", join(v, v.size()));
    bool error = false;
    F::Read_Pik_File(name, error, message);
    EXPECT_EQ(error, *c.message != '\0');
    if (*c.message) {
      EXPECT_EQ(last_message(), shown(c.message));
    }
  }
}

TEST(VanexPikFile, KindSwitchLimitsAndConditions) {
  Pik_Folder f;
  bool error = false;
  // A blank header line: read as time of flight, d2tof is the first wavelength, the ratio line is global 1.
  std::vector<std::string> v = cw_lines;
  v[2] = "";
  v.resize(14);
  v[3] = "20.05 35.5 0 0 25 0 1 0 1 60 0 4.0";
  F::Read_Pik_File(f.put("tof.pik", join(v, v.size())), error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_FLOAT_EQ(F::State().Job.d2tof, 1.54056f);
  EXPECT_FLOAT_EQ(F::State().Job.glb(1), 0.5f);
  EXPECT_FLOAT_EQ(F::State().Job.glb(6), 0.006f);
  // A comment between title and header is the header: this file then reads as time of flight too.
  v = cw_lines;
  v.insert(v.begin() + 2, "! Ang_init is only on the next line");
  Vanex_Test_Access::fit_setup().Job.d2tof = 0.0f;
  F::Read_Pik_File(f.put("comment.pik", join(v, v.size())), error, message);
  ASSERT_FALSE(error);  // the first comment holds "Ang_init": constant wavelength
  v[2] = "! a note";
  F::Read_Pik_File(f.put("comment.pik", join(v, v.size())), error, message);
  EXPECT_TRUE(error);  // now time of flight: the lines shift and a global line stands where a background point is due
  error = false;

  // 5000.0 40000.0 3 2 20 0 0 0 0 0 1 5.0: threshold 0 -> 50, constraints on; background widening.
  std::ostringstream tof;
  tof << "TOF run\n!    TOF_init ...\n5000.0 40000.0 3 2 20 0 0 0 0 0 1 5.0\n7500.0\n";
  for (int i = 0; i < 6; ++i) tof << "0.1 1\n";
  tof << "4800.0 10.0 1\n20000.0 12.0 1\n39000.0 14.0 0\n";
  tof << "10000.0 50.0 0 0 0 0 1 1 1 0 0 0\n30000.0 60.0 0 0 0 0 1 1 1 0 0 0\n";
  Vanex_Test_Access::fit_setup().Conditions = {};
  F::Read_Pik_File(f.put("run.pik", tof.str()), error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_EQ(F::State().Conditions.corr_threshold, 50);
  EXPECT_TRUE(F::State().Conditions.box_constraint);
  EXPECT_FLOAT_EQ(F::State().Job.x_ini, 4800.0f);
  EXPECT_FLOAT_EQ(F::State().Job.x_fin, 40000.0f);
  EXPECT_FLOAT_EQ(F::State().Job.d2tof, 7500.0f);
  EXPECT_EQ(F::State().Job.peaks(2).flag(3), 1);

  // 120 background points are accepted.
  std::ostringstream many;
  many << "TOF run\n\n5200.0 40000.0 120 0 20 0 0 0 0 0 0 5.0\n7500.0\n";
  for (int i = 0; i < 6; ++i) many << "0.1 1\n";
  for (int i = 1; i <= 120; ++i) many << 5000 + 100 * i << " 1.0 1\n";
  F::Read_Pik_File(f.put("many.pik", many.str()), error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_EQ(W::State().Background_Points.n, 120);
  EXPECT_FLOAT_EQ(F::State().Job.x_ini, 5100.0f);
  EXPECT_EQ(W::State().Peak_List.n, 0);

  F::Read_Pik_File(f.path("absent.pik"), error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(last_message(), "ERROR opening the file: " + f.path("absent.pik"));
}

// A job and its vector: globals, three background points, three peaks of which the second is left out.
void cw_job() {
  Vanex_Test_Access::fit_setup().Job.n_ba = 3;
  Vanex_Test_Access::fit_setup().Job.n_peak = 3;
  Vanex_Test_Access::fit_setup().Job.x_ini = 10.5f;
  Vanex_Test_Access::fit_setup().Job.x_fin = 95.25f;
  Vanex_Test_Access::fit_setup().Job.Lambda1 = 1.54056f;
  Vanex_Test_Access::fit_setup().Job.Lambda2 = 1.54439f;
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 30;
  Vanex_Test_Access::fit_setup().Conditions.weight_scheme = 0;
  Vanex_Test_Access::fit_setup().Conditions.corr_threshold = 70;
  Vanex_Test_Access::fit_setup().Conditions.max_change_percent = 2.5f;
  Vanex_Test_Access::fit_setup().Job.peaks(2).use = 0;
  Vanex_Test_Access::shared().Background_Points.n = 3;
  const float bx[3] = {10.5f, 50.0f, 95.25f};
  for (int j = 1; j <= 3; ++j) Vanex_Test_Access::shared().Background_Points.x(j) = bx[j - 1];
  const int np = 9 + 3 + 8;
  Vanex_Test_Access::fit_setup().Fit_Vector.n_params = np;
  for (int i = 1; i <= np; ++i) {
    Vanex_Test_Access::fit_setup().Fit_Vector.value(i) = 0.125f * static_cast<float>(i) - 0.5f;
    Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(i) = static_cast<std::int16_t>(i % 2);
  }
  Vanex_Test_Access::fit_setup().Fit_Vector.value(13) = 20.5f;    // position of active peak 1
  Vanex_Test_Access::fit_setup().Fit_Vector.value(14) = 1234.5f;  // its intensity
  Vanex_Test_Access::fit_setup().Fit_Vector.value(17) = 60.25f;   // active peak 2 (record 3)
}

TEST(VanexPikFile, ConstantWavelengthWriterNamesLinesAndRoundTrip) {
  Pik_Folder f;
  cw_job();
  const std::string name = F::Write_CW_Pik_File(123.4567f, "sample.xy", "Sample pattern   ", message);
  EXPECT_EQ(name, "sample-0105-0952.pik");
  const auto l = lines_of(read_file(name));
  ASSERT_EQ(l.size(), 1u + 1 + 1 + 1 + 1 + 9 + 2 + 3 + 2 + 2 + 1);
  EXPECT_EQ(l[0], "Sample pattern");
  EXPECT_EQ(l[2], "   10.5000   95.2500     3     2    30     0     0     0     0    70     0     3");
  EXPECT_EQ(l[3], "    1.540560    1.544390  <=  Lambda1 & Lambda2");
  EXPECT_EQ(l[5], "     -0.375000     1      <= Kalph2/Kalph1 ratio  &  Flag ");
  EXPECT_EQ(l[16], "       10.5000        0.7500     0");
  EXPECT_EQ(l[21], "     20.500000      1234.500      1.375000      1.500000  1  0  1  0");
  EXPECT_EQ(l[23], "!  Chi2 =     123.456703");

  // Read back: the job as written, each active peak with use 1, the vector's values now in the job.
  F::Reset_Fit_Job();
  Vanex_Test_Access::shared().Background_Points = {};
  bool error = false;
  F::Read_Pik_File(name, error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_EQ(F::State().Job.n_peak, 2);
  EXPECT_FLOAT_EQ(F::State().Job.ratio, -0.375f);
  EXPECT_EQ(F::State().Job.ratio_flag, 1);
  EXPECT_FLOAT_EQ(F::State().Job.glb(6), 0.625f);
  EXPECT_FLOAT_EQ(W::State().Background_Points.y(3), 1.0f);
  EXPECT_EQ(F::State().Job.bkg_flag(2), 1);
  EXPECT_FLOAT_EQ(F::State().Job.peaks(2).pos, 60.25f);
  EXPECT_EQ(F::State().Job.peaks(2).use, 1);
  EXPECT_EQ(F::State().Job.peaks(1).flag(1), 1);
  EXPECT_EQ(F::State().Job.peaks(1).flag(2), 0);
  EXPECT_FLOAT_EQ(F::State().Conditions.max_change_percent, 3.0f);

  // Scale 1 above 180 degrees; a negative half rounds away from zero; the file is replaced.
  Vanex_Test_Access::fit_setup().Job.x_ini = 200.0f;
  Vanex_Test_Access::fit_setup().Job.x_fin = 350.0f;
  Vanex_Test_Access::shared().Background_Points.x(3) = 350.0f;
  Vanex_Test_Access::fit_setup().Conditions.max_change_percent = -2.5f;
  EXPECT_EQ(F::Write_CW_Pik_File(1.0f, "sample.xy", "t", message), "sample-0200-0350.pik");
  EXPECT_EQ(F::Write_CW_Pik_File(1.0f, "sample.xy", "t", message), "sample-0200-0350.pik");
  EXPECT_EQ(lines_of(read_file("sample-0200-0350.pik"))[2].substr(74), "    -3");
  // A write that fails (its work file cannot be made: a folder stands in its place) keeps the old file whole.
  const std::string whole = read_file("sample-0200-0350.pik");
  fs::create_directory("sample-0200-0350.pik.part");
  Vanex_Test_Access::fit_setup().Conditions.max_change_percent = 7.0f;
  EXPECT_EQ(F::Write_CW_Pik_File(1.0f, "sample.xy", "t", message), "");
  EXPECT_EQ(shown(last_message()), "Unable to create the file sample-0200-0350.pik");
  EXPECT_EQ(read_file("sample-0200-0350.pik"), whole);
  fs::remove("sample-0200-0350.pik.part");
  // The stem: the last "." only, a leading one keeps the whole name.
  EXPECT_EQ(F::Pik_Stem("a.b.dat"), "a.b");
  EXPECT_EQ(F::Pik_Stem(".hidden"), ".hidden");
  EXPECT_EQ(F::Pik_Stem("noext  "), "noext");
}

TEST(VanexPikFile, TimeOfFlightWriterNumbersFilesAndRoundTrip) {
  Pik_Folder f;
  Vanex_Test_Access::fit_setup().Job.n_ba = 2;
  Vanex_Test_Access::fit_setup().Job.n_peak = 1;
  Vanex_Test_Access::fit_setup().Job.x_ini = 5000.0f;
  Vanex_Test_Access::fit_setup().Job.x_fin = 40000.0f;
  Vanex_Test_Access::fit_setup().Job.d2tof = 7476.5f;
  Vanex_Test_Access::fit_setup().Conditions.max_cycles = 20;
  Vanex_Test_Access::fit_setup().Conditions.corr_threshold = 50;
  Vanex_Test_Access::fit_setup().Conditions.box_constraint = true;
  Vanex_Test_Access::fit_setup().Conditions.max_change_percent = 2.5f;
  Vanex_Test_Access::shared().Background_Points.n = 2;
  Vanex_Test_Access::shared().Background_Points.x(1) = 5000.0f;
  Vanex_Test_Access::shared().Background_Points.x(2) = 40000.0f;
  Vanex_Test_Access::fit_setup().Fit_Vector.n_params = 14;
  for (int i = 1; i <= 14; ++i) {
    Vanex_Test_Access::fit_setup().Fit_Vector.value(i) = 1.5f * static_cast<float>(i);
    Vanex_Test_Access::fit_setup().Fit_Vector.refine_code(i) = 1;
  }
  EXPECT_EQ(F::Write_Tof_Pik_File(123.4567f, "run12.dat", "Run 12", message), "run12.pik");
  EXPECT_EQ(F::Write_Tof_Pik_File(1.0f, "run12.dat", "Run 12", message), "run12_01.pik");
  EXPECT_EQ(F::Write_Tof_Pik_File(1.0f, "run12.dat", "Run 12", message), "run12_02.pik");
  // After 99 numbered files the counter goes on: nothing is replaced.
  for (int c = 3; c <= 99; ++c) f.put("run12_" + std::string(c < 10 ? "0" : "") + std::to_string(c) + ".pik", "x");
  EXPECT_EQ(F::Write_Tof_Pik_File(1.0f, "run12.dat", "Run 12", message), "run12_100.pik");
  EXPECT_EQ(read_file("run12_99.pik"), "x");

  const auto l = lines_of(read_file("run12.pik"));
  ASSERT_EQ(l.size(), 1u + 1 + 1 + 1 + 1 + 6 + 2 + 2 + 2 + 1 + 1);
  EXPECT_EQ(l[2], "      5000.0000     40000.0000     2     1    20     0     0     0     0    50     1     3");
  EXPECT_EQ(l[3], "   7476.500000  <=  d to T.O.F. coefficient");
  EXPECT_EQ(l[5], "        1.5000     1      <= Global-Alpha &  Flag ");
  EXPECT_EQ(l[13], "     5000.0000       10.5000     1");
  EXPECT_EQ(l[17], "       13.5000       15.0000       16.5000       18.0000       19.5000       21.0000   1 1 1 1 1 1");
  EXPECT_EQ(l[18], "!  Chi2 =   0.123457E+03");

  F::Reset_Fit_Job();
  bool error = false;
  F::Read_Pik_File("run12.pik", error, message);
  ASSERT_FALSE(error) << last_message();
  EXPECT_FLOAT_EQ(F::State().Job.d2tof, 7476.5f);
  EXPECT_FLOAT_EQ(F::State().Job.glb(6), 9.0f);
  EXPECT_FLOAT_EQ(W::State().Background_Points.y(2), 12.0f);
  EXPECT_FLOAT_EQ(F::State().Job.peaks(1).shift_beta, 19.5f);
  EXPECT_EQ(F::State().Job.peaks(1).flag(6), 1);
  EXPECT_FLOAT_EQ(F::State().Conditions.max_change_percent, 3.0f);
}

TEST(VanexPikFile, ResetOfTheFittingTool) {
  Pik_Folder f;
  Vanex_Test_Access::fit_setup().Job.n_cycles = 5;
  Vanex_Test_Access::fit_setup().Job.glb(3) = 1.0f;
  Vanex_Test_Access::fit_setup().Job.glb_flag(3) = 1;
  Vanex_Test_Access::fit_setup().Job.peaks(300).use = 0;
  Vanex_Test_Access::fit_setup().Job.peaks(300).flag(4) = 1;
  Vanex_Test_Access::fit_setup().Job.peaks(300).label = "p";
  Vanex_Test_Access::fit_setup().Job.pik_read = true;
  F::Reset_Fit_Job();
  EXPECT_EQ(F::State().Job.n_cycles, 30);
  EXPECT_EQ(F::State().Job.glb(3), 0.0f);
  EXPECT_EQ(F::State().Job.glb_flag(3), 0);
  EXPECT_EQ(F::State().Job.peaks(300).use, 1);
  EXPECT_EQ(F::State().Job.peaks(300).flag(1), 1);
  EXPECT_EQ(F::State().Job.peaks(300).flag(4), 0);
  EXPECT_TRUE(F::State().Job.peaks(300).label == "");
  EXPECT_TRUE(F::State().Job.pik_read);
}

}  // namespace
