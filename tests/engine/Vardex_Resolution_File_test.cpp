/*
 * Checks how instrumental resolution files are read into the per-pattern store, how peak widths
 * and time-of-flight terms are then looked up from it, and how the result is reported in the
 * listing. A test builds a Job, which resets the shared run data, error state and store, then puts
 * a file in the job's folder, ties it to a pattern with irf and calls read. After that it inspects
 * the pattern record, the resolution entry, the screen or the listing. All this state is global
 * and outlives a test, so the tests rely on Job to set it up and clear it again.
 */
#include "pattern_data/Vardex_Resolution_File.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace RZ = Vardex_Resolution_File;
namespace IW = Vardex_Instrumental_Widths;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

std::string fixture(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/engine/resolution/" + name; }

// One job of a few patterns in a folder of its own, with an empty resolution store and the listing open.
class Job {
 public:
  // The members are built before this body runs, so folder_ is in place when the relative name
  // job.out is opened. NPATT is written after the defaults so that the job's own count stands
  // whatever they put there.
  explicit Job(const std::string& name, int npatt = 1) : folder_(name) {
    RD::Set_Control_Defaults();
    RD::Run.NPATT = npatt;
    FE::Init_Engine_Error();
    RZ::Reset_Resolution_Variables();
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    // Unit 7 is the listing that Write_Resolution_Report writes to and that listing() reads back.
    vx::rt::open(7, "job.out", o);
  }
  ~Job() {
    // The resolution unit can still be open here, because a read may end in a stop or leave the
    // file open for the next pattern. Both units are closed before the members go.
    vx::rt::close(RZ::Resolution_Unit);
    vx::rt::close(7);
    RZ::Reset_Resolution_Variables();
    // The names live in a global store, so all of them are blanked, not just those this job set;
    // otherwise a later job would start with them.
    for (int n = 1; n <= FE::NPATT_FILES; ++n) files().Resolution_File_Name(n) = "";
    FE::Init_Engine_Error();
  }
  // Returns a reference to the live front-end variables, so an assignment through it is what the
  // reader sees.
  static FE::Front_End_Variables& files() { return Vardex_Test_Access::values<FE::Front_End_Store>(); }
  // Pattern n of type res and unit uni reads the file given (a fixture copied here, or the text written here).
  void irf(int n, const std::string& file, int res, int uni = 0) {
    // Only the name and the two type codes are set here; nothing is opened until read(n). The
    // tests pass uni 1 along with the time-of-flight types 5 and 6, and leave it 0 for the others.
    files().Resolution_File_Name(n) = file;
    RD::Pattern(n).Res = res;
    RD::Pattern(n).Uni = uni;
  }
  void copy(const std::string& name, const std::string& as) {
    std::filesystem::copy_file(fixture(name), as, std::filesystem::copy_options::overwrite_existing);
  }
  // Reads pattern n; the stop code when the reader ended the run.
  std::optional<int> read(int n) {
    // An empty result means only that no stop was requested. A file that cannot be opened also
    // returns normally, with FE::Error_Flag set, so a test of that case has to look at the flag
    // too.
    try {
      RZ::Read_Resolution_File(n);
    } catch (const vx::rt::Stop_Request& s) {
      return s.code();
    }
    return std::nullopt;
  }
  std::vector<std::string> screen() { return cap_.lines(); }
  std::vector<std::string> listing() {
    // The unit is still open, so text held in its buffer has to reach the disk before the file is
    // read by name.
    vx::rt::flush(7);
    return file_lines("job.out");
  }

 private:
  // Members are destroyed in reverse order: the screen capture ends first and the folder goes
  // last, after the destructor body has closed the files in it.
  Scratch_Folder folder_;
  Screen_Capture cap_;
};

}  // namespace

TEST(Read_Resolution_File, ConstantWavelengthFileWithOneParameterLine) {
  Job job("res_cw");
  job.copy("cw_res1_one_line.irf", "cw.irf");
  job.irf(1, "cw.irf", 1);
  ASSERT_FALSE(job.read(1).has_value());
  const RD::Pattern_Record& p = RD::Pattern(1);
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
  EXPECT_FLOAT_EQ(p.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(p.Weights(1), 1.0f);
  EXPECT_FLOAT_EQ(p.Weights(2), 0.5f);
  EXPECT_FLOAT_EQ(p.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(p.Step, 0.02f);
  EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
  // The flags tell a value the file supplied from one left as it was: this file gives wavelengths
  // and a range, but none of the three items checked next.
  EXPECT_TRUE(e.Wave_Given && e.Range_Given);
  EXPECT_FALSE(e.Cthm_Given || e.Rpolarz_Given || e.Asym_Given);
  const float expected[6] = {0.01f, -0.005f, 0.002f, 0.05f, 0.01f, 0.0f};
  // With a single parameter line, both columns of the table receive the same six coefficients.
  for (int i = 1; i <= 6; ++i) {
    EXPECT_FLOAT_EQ(e.Instrument_UVWXYZ(i, 1), expected[i - 1]) << i;
    EXPECT_FLOAT_EQ(e.Instrument_UVWXYZ(i, 2), expected[i - 1]) << i;
  }
  EXPECT_EQ(RZ::Resolution_Title.trimmed(), "Hand-written CW resolution file, one parameter line");
  // No other pattern names this file, so the reader has no reason to keep it open.
  EXPECT_FALSE(RZ::Resolution_Keep_Open);
}

// The keyword lines of a constant-wavelength section, each before the same parameter line.
TEST(Read_Resolution_File, KeywordLines) {
  // job_before is the pattern's Job ahead of the read; job, ilo, rpolarz and psd are the values
  // expected after it.
  struct Case {
    const char* line;
    int job_before;
    int job, ilo;
    float rpolarz, psd;
    bool rpolarz_given, geometry_given;
  };
  // NEUT keeps a Job of 3 but turns 0 into 1, in lower case as well, while the longer word Neutron
  // matches nothing and leaves 0. The number after GEOM goes to PSD for TRMF and to Rpolarz for
  // SYNC, which therefore raises both flags. GEOM Brag has no number and expects Ilo 0, so only
  // Geometry_Given shows that the line was taken.
  const Case cases[] = {
      {"RKK 0.5", 0, 0, 0, 0.5f, 0.0f, true, false},
      {"JOBT NEUT", 3, 3, 0, 0.0f, 0.0f, false, false},
      {"JOBT neut", 0, 1, 0, 0.0f, 0.0f, false, false},
      {"JOBT XRC", 0, 2, 0, 0.0f, 0.0f, false, false},
      {"JOBT Neutron", 0, 0, 0, 0.0f, 0.0f, false, false},
      {"GEOM TRMF 0.85", 0, 0, 4, 0.0f, 0.85f, false, true},
      {"GEOM SYNC 0.95", 0, 0, 3, 0.95f, 0.0f, true, true},
      {"GEOM Brag", 0, 0, 0, 0.0f, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    Job job("res_kw");
    write_file("k.irf", std::string("title\n") + c.line + "\n0.01 0 0.002 0 0 0\n");
    job.irf(1, "k.irf", 1);
    // The starting values are set by hand so that an expected zero cannot be confused with
    // something left by the previous case.
    RD::Pattern(1).Job = c.job_before;
    RD::Pattern(1).Rpolarz = 0.0f;
    RD::Pattern(1).PSD = 0.0f;
    ASSERT_FALSE(job.read(1).has_value()) << c.line;
    const RD::Pattern_Record& p = RD::Pattern(1);
    const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
    EXPECT_EQ(p.Job, c.job) << c.line;
    EXPECT_EQ(p.Ilo, c.ilo) << c.line;
    EXPECT_FLOAT_EQ(p.Rpolarz, c.rpolarz) << c.line;
    EXPECT_FLOAT_EQ(p.PSD, c.psd) << c.line;
    EXPECT_EQ(e.Rpolarz_Given, c.rpolarz_given) << c.line;
    EXPECT_EQ(e.Geometry_Given, c.geometry_given) << c.line;
    // A neutron job takes no monochromator polarisation.
    if (c.job == 1 || c.job == 3) {
      EXPECT_FLOAT_EQ(p.Cthm, 0.0f) << c.line;
    }
  }
}

TEST(Read_Resolution_File, WaveWithOneValueIsIgnored) {
  Job job("res_wave1");
  write_file("w.irf", "title\nWAVE 1.54056\n0.01 0 0.002 0 0 0\n");
  job.irf(1, "w.irf", 1);
  // 0.7 is a marker: the short WAVE line must leave it alone, while the parameter line after it is
  // still read without a stop.
  RD::Pattern(1).Lambda1 = 0.7f;
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_FALSE(RZ::Resolution_Of(1).Wave_Given);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Lambda1, 0.7f);
}

TEST(Read_Resolution_File, ProfileLineGivesThePhasesTheirShapeUnlessNpr7) {
  namespace slot = Vardex_Run_Data::slot;
  for (int npr : {7, 5}) {
    Job job("res_prof");
    write_file("p.irf", "title\nPROF " + std::to_string(npr) + " 0.1 0.2 0.3\n0.01 0 0.002 0 0 0\n");
    job.irf(1, "p.irf", 1);
    RD::Run.Nph = 2;
    // 0.9 marks the shape as untouched. With Npr 5 the three numbers of the PROF line replace
    // Shape1, X and Y in both phases; with Npr 7 Shape1 must still be 0.9, though the pattern's
    // Npr is set either way.
    for (int ph = 1; ph <= 2; ++ph) RD::Phase_Pattern(ph, 1).Val(slot::Shape1) = 0.9f;
    ASSERT_FALSE(job.read(1).has_value());
    EXPECT_EQ(RD::Pattern(1).Npr, npr);
    for (int ph = 1; ph <= 2; ++ph) {
      const auto& v = RD::Phase_Pattern(ph, 1).Val;
      EXPECT_FLOAT_EQ(v(slot::Shape1), npr == 7 ? 0.9f : 0.1f) << npr;
      if (npr == 5) {
        EXPECT_FLOAT_EQ(v(slot::X), 0.2f);
        EXPECT_FLOAT_EQ(v(slot::Y), 0.3f);
      }
    }
  }
}

TEST(Read_Resolution_File, InputErrorsStopTheRun) {
  struct Case {
    const char* content;
    int res, uni;
    const char* screen;  // a part of the last screen line
  };
  const Case cases[] = {
      {"title\n\n0.01 0 0.002 0 0 0\n", 1, 0, "the first line of U, V, W, X, Y, Z"},
      {"title\nRKK 0.5\n0.01 zero 0.002 0 0 0\n", 1, 0, "the first line of U, V, W, X, Y, Z"},
      {"", 1, 0, "the file is empty"},
      {"title\n401\n", 4, 0, "more than 400"},
      {"title\n0\n", 4, 0, "a table of 0 rows"},
      {"title\nthree\n", 4, 0, "the row count"},
      {"title\n2\n10 0.1 0.01\n", 4, 0, "the rows of the table"},
      {"title\n! only a comment\n", 8, 0, "before the row count"},
      {"title\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 1 1 1 1\n1.5 2 2 2 2 2\n", 5, 1,
       "alpha, beta & Shift"},
      {"title\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 1 1 1\n1.5 ****** 2 2 2\nEND\n", 5, 1, "row 2 of the table"},
      // A number that is no finite number is named with its line (or row) and its value.
      {"title\n0.01 0 0.002 0 0 0\n0.01 0 inf 0 0 0\n", 1, 0, "e.irf: line 3: inf is not a finite number"},
      {"title\nWAVE 1.54 inf 0.5\n0.01 0 0.002 0 0 0\n", 1, 0, "e.irf: line 2: inf is not a finite number"},
      {"title\nCTHM nan\n0.01 0 0.002 0 0 0\n", 1, 0, "e.irf: line 2: nan is not a finite number"},
      {"title\nGEOM SYNC 1e39\n0.01 0 0.002 0 0 0\n", 1, 0, "e.irf: line 2: inf is not a finite number"},
      {"title\n2\n10 0.1 0.01\n20 nan 0.02\n", 4, 0, "e.irf: row 2 of the table: nan is not a finite number"},
      {"title\nSIGMA 1 nan 3\nEND\n", 5, 1, "e.irf: line 2: nan is not a finite number"},
      {"title\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 1 1 1\n1.5 2 2 inf 2\nEND\n", 5, 1,
       "e.irf: line 4: inf is not a finite number"},
  };
  for (const Case& c : cases) {
    Job job("res_err");
    write_file("e.irf", c.content);
    job.irf(1, "e.irf", c.res, c.uni);
    const std::optional<int> stop = job.read(1);
    // These must be fatal assertions: reading an empty optional, or the last line of an empty
    // screen further down, would be undefined behaviour.
    ASSERT_TRUE(stop.has_value()) << c.content;
    EXPECT_EQ(*stop, 1) << c.content;
    const std::vector<std::string> screen = job.screen();
    ASSERT_FALSE(screen.empty()) << c.content;
    EXPECT_NE(screen.back().find(c.screen), std::string::npos) << c.content << " gave " << screen.back();
  }
}

TEST(Read_Resolution_File, MissingFileAndPatternBeyondTheStore) {
  Job job("res_missing");
  job.irf(1, "none.irf", 1);
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_TRUE(FE::Error_Flag);
  EXPECT_EQ(FE::Error_Message.trimmed(), "Error opening Instrumental Resolution File: none.irf");
  // Clears the first error so that the flag checked below can only come from the second call.
  FE::Init_Engine_Error();
  // 81 is the first pattern number beyond the store's 80. The reader is called directly, so a stop
  // request here would escape and fail the test; the error has to arrive through the flag.
  RZ::Read_Resolution_File(81);
  EXPECT_TRUE(FE::Error_Flag);
  EXPECT_EQ(FE::Error_Message.trimmed(), "The external instrumental function can be given only for  80 patterns!");
}

TEST(Read_Resolution_File, TimeOfFlightCalibrationByWordCount) {
  struct Case {
    const char* line;
    int res;
    float dtt1, dtt2, zero;
    int npr;
  };
  // The commas in the second case leave only two blank-separated words. Both Dtt values are still
  // read from them, but the zero, which depends on the word count, stays 0. Type 6 takes only the
  // first number, even from the full line.
  const Case cases[] = {
      {"D2TOF 7000.0 -2.5 1.0", 5, 7000.0f, -2.5f, 1.0f, 9},
      {"D2TOF 7000.0,-2.5,1.0", 5, 7000.0f, -2.5f, 0.0f, 9},
      {"D2TOF 7000.0 -2.5 1.0", 6, 7000.0f, 0.0f, 0.0f, 10},
  };
  for (const Case& c : cases) {
    Job job("res_d2tof");
    write_file("t.irf", std::string("title\n") + c.line + "\nEND\n");
    job.irf(1, "t.irf", c.res, 1);
    // Starting from 9 shows that the 10 expected for type 6 is set by the reader.
    RD::Pattern(1).Npr = 9;
    ASSERT_FALSE(job.read(1).has_value()) << c.line;
    const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
    EXPECT_FLOAT_EQ(e.Dtt1_i, c.dtt1) << c.line;
    EXPECT_FLOAT_EQ(e.Dtt2_i, c.dtt2) << c.line;
    EXPECT_FLOAT_EQ(e.Zero_i, c.zero) << c.line;
    EXPECT_EQ(RD::Pattern(1).Npr, c.npr) << c.line;
  }
}

TEST(Read_Resolution_File, TimeOfFlightTablesAndTheirLookup) {
  Job job("res_tof");
  job.copy("tof_res5_tables.irf", "tof.irf");
  job.irf(1, "tof.irf", 5, 1);
  ASSERT_FALSE(job.read(1).has_value());
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
  EXPECT_TRUE(e.SigGam_Table && e.AlfBet_Table && e.Shift_Table && e.Range_Given);
  EXPECT_EQ(e.Table_Rows, 3);
  EXPECT_FLOAT_EQ(e.Tof_Min, 2000.0f);
  EXPECT_FLOAT_EQ(e.Tof_Max, 19000.0f);
  EXPECT_EQ(RD::Pattern(1).Npr, 9);

  struct Row {
    float d, sig2, gamma, alpha, beta, shift, shift_slope;
  };
  // Below the first row, between rows 1 and 2 (the mean, sigma squared not squared again), at and past the last. The
  // shift's slope is that of the interval, and 0 where an end row holds.
  const Row rows[] = {{0.2f, 100.0f, 1.0f, 0.10f, 0.020f, 1.0f, 0.0f},
                      {1.0f, 150.0f, 1.5f, 0.15f, 0.030f, 1.5f, 1.0f},
                      {1.5f, 200.0f, 2.0f, 0.20f, 0.040f, 2.0f, 2.0f / 1.5f},
                      {3.0f, 400.0f, 4.0f, 0.40f, 0.080f, 4.0f, 0.0f},
                      {5.0f, 400.0f, 4.0f, 0.40f, 0.080f, 4.0f, 0.0f}};
  for (const Row& r : rows) {
    // At d = 1.0, halfway between rows at 0.5 and 1.5, sig2 is 100 + 0.5 * (200 - 100) = 150. At
    // exactly 1.5 the values are those of row 2, but the slope is already that of the next
    // interval, (4 - 2) / (3.0 - 1.5).
    const IW::Tof_Terms t = IW::Terms_At_D_Spacing(1, r.d);
    ASSERT_TRUE(t.sig_gam && t.alf_bet && t.shift) << r.d;
    EXPECT_FLOAT_EQ(t.sig2, r.sig2) << r.d;
    EXPECT_FLOAT_EQ(t.gamma, r.gamma) << r.d;
    EXPECT_FLOAT_EQ(t.alpha, r.alpha) << r.d;
    EXPECT_FLOAT_EQ(t.beta, r.beta) << r.d;
    EXPECT_FLOAT_EQ(t.shift_us, r.shift) << r.d;
    EXPECT_FLOAT_EQ(t.shift_slope, r.shift_slope) << r.d;
  }
  // Every column's slope comes from the same interval.
  const IW::Tof_Terms inside = IW::Terms_At_D_Spacing(1, 1.0f);
  // The vectors are compared exactly. That works because the interval is 1 wide and each value in
  // row 2 is twice the one in row 1, so the differences carry no rounding.
  EXPECT_EQ((std::vector<float>{inside.sig2_slope, inside.gamma_slope, inside.alpha_slope, inside.beta_slope}),
            (std::vector<float>{100.0f, 1.0f, 0.1f, 0.02f}));
}

TEST(Read_Resolution_File, TwoTimeOfFlightPatternsShareOneFile) {
  Job job("res_share", 3);
  job.copy("tof_two_banks.irf", "banks.irf");
  write_file("other.irf", "other title\nTOFRG 1 1 2\nEND\n");
  job.irf(1, "banks.irf", 5, 1);
  job.irf(2, "banks.irf", 5, 1);
  job.irf(3, "other.irf", 5, 1);
  // Patterns 1 and 2 name the same file, so the first read leaves it open and the second takes the
  // next bank from it. The reads must therefore run in pattern order. Pattern 3 names another
  // file, which is why the flag drops after pattern 2.
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_TRUE(RZ::Resolution_Keep_Open);
  ASSERT_FALSE(job.read(2).has_value());
  EXPECT_FALSE(RZ::Resolution_Keep_Open);
  EXPECT_FLOAT_EQ(RZ::Resolution_Of(1).Tof_Min, 1000.0f);
  EXPECT_FLOAT_EQ(RZ::Resolution_Of(1).Dtt1_i, 6000.0f);
  EXPECT_FLOAT_EQ(RZ::Resolution_Of(2).Tof_Min, 3000.0f);
  EXPECT_FLOAT_EQ(RZ::Resolution_Of(2).Zero_i, 3.0f);
  EXPECT_EQ(RZ::Resolution_Title.trimmed(), "Hand-written TOF file of two banks");
  ASSERT_FALSE(job.read(3).has_value());
  EXPECT_EQ(RZ::Resolution_Title.trimmed(), "other title");  // the file opened last heads every report
}

TEST(Resolution_At_Reflection, AnalyticTypesAndTheTable) {
  Job job("res_at");
  RD::Pattern(1).Res = 1;
  auto& e = Vardex_Test_Access::tables<RZ::Resolution_Store>().Entry(1);
  const float uvw[6] = {0.01f, -0.005f, 0.002f, 0.05f, 0.01f, 0.0f};
  for (int i = 1; i <= 6; ++i) e.Instrument_UVWXYZ(i, 1) = uvw[i - 1];
  const float cos45 = std::cos(0.25f * Vardex_Constants::Pi_F);
  // At 90 degrees the half angle is 45, where the tangent and its square are both 1. The Gaussian
  // part is U + V + W = 0.01 - 0.005 + 0.002 = 0.007, and the Lorentzian part is X + Y / cos =
  // 0.05 + 0.01 / 0.70711 = 0.0641421.
  IW::Instrumental_Terms t = IW::Terms_At_Reflection(1, 1, 90.0f, 1.0f, 1.0f, cos45);
  ASSERT_TRUE(t.widths);
  EXPECT_NEAR(t.ggi, 0.007f, 1e-7f);
  EXPECT_NEAR(t.cci, 0.0641421f, 1e-6f);
  EXPECT_FALSE(t.asymmetry);

  // Pseudo-Voigt of W 0.01 (H 0.1) and Eta 0.5.
  RD::Pattern(1).Res = -1;
  // Wipes the coefficients of type 1; for type -1 the fourth one is read as Eta.
  e.Instrument_UVWXYZ = {};
  e.Instrument_UVWXYZ(3, 1) = 0.01f;
  e.Instrument_UVWXYZ(4, 1) = 0.5f;
  // The total width is sqrt(0.01) = 0.1. Voigt_Breadth_Split gives the fractions 0.737461 and
  // 0.435909 for Eta 0.5, so ggi is 0.0737461 squared and cci is 0.0435909.
  t = IW::Terms_At_Reflection(1, 1, 40.0f, 0.1f, 0.3f, 0.9f);
  EXPECT_NEAR(t.ggi, 0.00543849f, 1e-7f);
  EXPECT_NEAR(t.cci, 0.0435909f, 1e-6f);

  RD::Pattern(1).Res = 5;  // a time-of-flight type gives an angle pattern nothing
  EXPECT_FALSE(IW::Terms_At_Reflection(1, 1, 40.0f, 0.1f, 0.3f, 0.9f).widths);

  job.copy("table_res4.irf", "t4.irf");
  job.irf(1, "t4.irf", 4);
  ASSERT_FALSE(job.read(1).has_value());
  EXPECT_EQ(RZ::Resolution_Of(1).Table_Rows, 3);
  struct Row {
    float x, hg, hl;
  };
  const Row rows[] = {{5.0f, 0.10f, 0.01f}, {15.0f, 0.15f, 0.02f}, {30.0f, 0.30f, 0.05f}, {40.0f, 0.30f, 0.05f}};
  for (const Row& r : rows) {
    t = IW::Terms_At_Reflection(1, 2, r.x, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(t.widths) << r.x;
    // This table holds Gaussian widths, which are interpolated first and squared afterwards: at 15
    // the width 0.15 gives 0.0225. The time-of-flight tables differ, as they already hold sigma
    // squared.
    EXPECT_FLOAT_EQ(t.ggi, r.hg * r.hg) << r.x;
    EXPECT_FLOAT_EQ(t.cci, r.hl) << r.x;
  }
}

TEST(Voigt_Breadth_Split, PublishedApproximationWithinItsRange) {
  float hg = 0, hl = 0;
  // With a total width of 1 the two results are plain fractions of it; they need not add up to 1.
  IW::Voigt_Breadth_Split(1.0f, 0.5f, hg, hl);
  EXPECT_NEAR(hg, 0.737461f, 2e-6f);
  EXPECT_NEAR(hl, 0.435909f, 2e-6f);
  // A pure Lorentzian stays Lorentzian; mixings outside [0, 1] give no negative width.
  IW::Voigt_Breadth_Split(1.0f, 1.0f, hg, hl);
  EXPECT_GT(hl, 0.9f);
  EXPECT_LT(hg, 0.01f);
  for (float eta : {-0.5f, 0.0f, 1.5f}) {
    IW::Voigt_Breadth_Split(1.0f, eta, hg, hl);
    EXPECT_GE(hg, 0.0f) << eta;
    EXPECT_GE(hl, 0.0f) << eta;
  }
}

TEST(Write_Resolution_Report, ConstantWavelengthTypeOne) {
  Job job("res_report_cw");
  job.copy("cw_res1_one_line.irf", "cw.irf");
  job.irf(1, "cw.irf", 1);
  RD::Pattern(1).Npr = 7;
  ASSERT_FALSE(job.read(1).has_value());
  RZ::Write_Resolution_Report(1);
  const std::vector<std::string> expected = file_lines(fixture("cw_res1_report.txt"));
  // The whole listing is compared, so a line that the read itself wrote to unit 7 would count as a
  // difference too.
  EXPECT_EQ(job.listing(), expected);
}

TEST(Write_Resolution_Report, TimeOfFlightTablesZeroTheAnalyticCoefficients) {
  Job job("res_report_tof");
  job.copy("tof_res5_tables.irf", "tof.irf");
  job.irf(1, "tof.irf", 5, 1);
  ASSERT_FALSE(job.read(1).has_value());
  RZ::Write_Resolution_Report(1);
  const RZ::Resolution_Entry& e = RZ::Resolution_Of(1);
  // These are checked after the read and the report. The tables take the place of the analytic
  // coefficients, but the d-spacing calibration is not tabulated, so Dtt1_i must keep its 7000.
  for (float v : {e.Sig2_i, e.Sig1_i, e.Sig0_i, e.Gamma2_i, e.Gamma1_i, e.Gamma0_i, e.Alpha0_i, e.Beta0_i,
                  e.Alpha1_i, e.Beta1_i})
    EXPECT_EQ(v, 0.0f);
  EXPECT_FLOAT_EQ(e.Dtt1_i, 7000.0f);
  const std::vector<std::string> l = job.listing();
  // Lines must match in full, leading and trailing blanks included, so the column widths of the
  // report are tested along with its numbers.
  auto has = [&](const std::string& s) {
    for (const std::string& x : l)
      if (x == s) return true;
    return false;
  };
  EXPECT_TRUE(has("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! "));
  EXPECT_TRUE(has("            1.50000      200.000000        2.000000        0.200000        0.040000        2.000000"));
  EXPECT_TRUE(has("  => Time of flight limited to the range: [     2000.00 ,     19000.00] microseconds"));
}
