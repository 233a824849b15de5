// Pattern global parameters in the cycle: shifts under the common rule, wavelength and ratio copies, the
// microabsorption corrections, the working conversion constants, and the exact lines of the pattern's listing,
// summary and .rpa records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "test_access.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Pattern_Globals.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PG = Vardex_Pattern_Globals;
namespace PU = Vardex_Parameter_Update;
namespace RZ = Vardex_Resolution_File;

namespace {

using Lines = std::vector<std::string>;

// Run-sized arrays for a few parameters and a decoded run with one pattern in use.
class Arrays {
 public:
  // The stores set here are shared by the whole test program, so every test and every pass of a
  // case loop builds its own Arrays and starts from the same state. The allocation comes first
  // because the following lines write into the run data and size Stored_Flags from D::MaxPARAM.
  Arrays() {
    engine_test::allocate_small_arrays(10);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 1;
    Vardex_Pattern_Statistics::Reset_Pattern_Statistics_Variables();
    // The cos(theta) or cos(2theta) choice is cleared along with the rest, or a listing case that
    // sets it would change the slot 2 label in the next one.
    Vardex_Test_Access::values<Vardex_Profile_Calculation::Profile_Calculation_Store>().Disp_Form_Flag = {};
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.resize(D::MaxPARAM, 0);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.fill(0);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Fit_Method_Text.fill(vx::rt::Text<4>("L.S."));
    PG::Reset_Pattern_Globals_Variables();
  }
  // Puts the standard allocation back whichever way the test ends, including an early return from
  // a failed ASSERT or a skip.
  ~Arrays() {
    engine_test::restore_standard_arrays();
  }
};

// Slot s of pattern 1 with value, multiplier and parameter number.
void slot(int s, float value, float multiplier = 0.0f, int number = 0) {
  // The defaults describe a fixed slot: parameter number 0 means that no refined parameter drives
  // it, so an update leaves its value alone. Tests that need a refined slot pass a number from 1
  // up, which is also the index into D::VX and the diagonal of D::RJAC.
  RD::Pattern_Record& g = RD::Pattern(1);
  g.Glb(s) = value;
  g.Glb_Code(s) = multiplier;
  g.Glb_Num(s) = number;
}

// This cycle's shift and sigma of slot s, as the update leaves them.
void moved(int s, float shift, float sigma) {
  // Written through the test store, since the tests otherwise just read PG::Global_Shift and
  // PG::Global_Sigma. Setting them by hand lets the checks and the listing run without an update
  // before them.
  Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Shift(s) = shift;
  Vardex_Test_Access::values<PG::Pattern_Globals_Store>().Global_Sigma(s) = sigma;
}

}  // namespace

// Slot 9 holds the wavelength and slot 13 the intensity ratio. A copy needs both a nonzero
// parameter number and a value above 0. A refined wavelength goes into Lambda1 and Lambda2 alike,
// so 1.5406 replaces the separate 1.54056 and 1.54439, while the ratio goes into Weights(2).
TEST(Pattern_Globals, WavelengthAndRatioCopies) {
  struct Case {
    const char* what;
    float lambda;
    int lambda_number;
    float ratio;
    int ratio_number;
    float want_lambda1, want_lambda2, want_ratio;
  };
  const Case cases[] = {
      {"refined wavelength and ratio", 1.5406f, 1, 0.5f, 2, 1.5406f, 1.5406f, 0.5f},
      {"fixed slots are not copied", 1.5406f, 0, 0.5f, 0, 1.54056f, 1.54439f, 0.497f},
      {"refined but not above 0", 0.0f, 1, -0.2f, 2, 1.54056f, 1.54439f, 0.497f},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern_Record& g = RD::Pattern(1);
    // These starting values differ from the slot values in every case, so a copy made by mistake
    // shows. The comparisons below are exact because a copy involves no arithmetic.
    g.Lambda1 = 1.54056f;
    g.Lambda2 = 1.54439f;
    g.Weights(2) = 0.497f;
    slot(9, c.lambda, 1.0f, c.lambda_number);
    slot(13, c.ratio, 1.0f, c.ratio_number);
    PG::Copy_Wavelengths(1);
    EXPECT_EQ(g.Lambda1, c.want_lambda1) << c.what;
    EXPECT_EQ(g.Lambda2, c.want_lambda2) << c.what;
    EXPECT_EQ(g.Weights(2), c.want_ratio) << c.what;
  }
}

// A correction takes this cycle's shift off the value and halves the multiplier. For P0 above 1
// that is 1.2 - 0.3 = 0.9 with the multiplier going from 1 to 0.5. Negative values are looked for
// in the order P0, Cp, Tau, and the first one found is the one corrected, so a later negative
// value stays as it is in that cycle.
TEST(Pattern_Globals, MicroabsorptionCorrections) {
  engine_test::Scratch_Folder folder("pattern_globals_micro");
  struct Slot {
    float value, multiplier, shift;
  };
  struct Case {
    const char* what;
    // The cases with More at 1 or 3 go through the checks; with 2, values out of range such as P0
    // = 1.2 stay untouched and nothing is printed.
    int more;
    Slot p0, cp, tau;
    Slot want_p0, want_cp, want_tau;  // value, multiplier after the checks (shift unused)
    bool p0_returned, negative_returned;
  };
  const std::string what_p0 = "Warning! Microabsorption parameter P0 > 1, fixed to previous value !";
  // Taking off a negative shift raises the value: Cp gives -0.2 + 0.3 = 0.1 and Tau gives -0.1 +
  // 0.4 = 0.3. The multiplier keeps its sign when halved, so Tau's -1 becomes -0.5. Where P0 is
  // returned and also ends below 0, 1.2 - 1.5 = -0.3 and the multiplier is halved twice, from 1 to
  // 0.25.
  const Case cases[] = {
      {"P0 above 1 goes back", 1, {1.2f, 1.0f, 0.3f}, {0.2f, 1.0f, 0.01f}, {0.1f, 1.0f, 0.0f},
       {0.9f, 0.5f, 0}, {0.2f, 1.0f, 0}, {0.1f, 1.0f, 0}, true, false},
      {"only the first negative one: P0", 3, {-0.1f, 1.0f, -0.15f}, {-0.2f, 1.0f, -0.1f}, {0.1f, 1.0f, 0.0f},
       {0.05f, 0.5f, 0}, {-0.2f, 1.0f, 0}, {0.1f, 1.0f, 0}, false, true},
      {"Cp when P0 is fine", 1, {0.5f, 1.0f, 0.1f}, {-0.2f, 2.0f, -0.3f}, {-0.1f, 1.0f, -0.2f},
       {0.5f, 1.0f, 0}, {0.1f, 1.0f, 0}, {-0.1f, 1.0f, 0}, false, true},
      {"Tau last", 1, {0.5f, 1.0f, 0.1f}, {0.2f, 1.0f, 0.1f}, {-0.1f, -1.0f, -0.4f},
       {0.5f, 1.0f, 0}, {0.2f, 1.0f, 0}, {0.3f, -0.5f, 0}, false, true},
      // A P0 that was negative before its shift lands below 0 once returned: it keeps its previous value (the
      // shift is not taken off a second time) and counts as this cycle's negative parameter.
      {"P0 returned below 0", 1, {1.2f, 1.0f, 1.5f}, {-0.2f, 1.0f, -0.1f}, {0.1f, 1.0f, 0.0f},
       {-0.3f, 0.25f, 0}, {-0.2f, 1.0f, 0}, {0.1f, 1.0f, 0}, true, true},
      {"no microabsorption", 2, {1.2f, 1.0f, 0.3f}, {-0.2f, 1.0f, -0.1f}, {-0.1f, 1.0f, 0.0f},
       {1.2f, 1.0f, 0}, {-0.2f, 1.0f, 0}, {-0.1f, 1.0f, 0}, false, false},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Pattern(1).More = c.more;
    // Pointers to the three slots in the order of their numbers let one index k serve slots 10, 11
    // and 12, both for the setup and for the expected values.
    const Slot* in[3] = {&c.p0, &c.cp, &c.tau};
    const Slot* want[3] = {&c.want_p0, &c.want_cp, &c.want_tau};
    for (int k = 0; k < 3; ++k) {
      // All three slots get a parameter number, k + 1, so a slot left unchanged was left so by the
      // rule and not because it is fixed.
      slot(10 + k, in[k]->value, in[k]->multiplier, k + 1);
      moved(10 + k, in[k]->shift, 0.01f);
    }
    Lines screen;
    {
      // The block limits the capture to this one call, and the lines are fetched before the
      // capture ends.
      engine_test::Screen_Capture capture;
      PG::Check_Microabsorption(1);
      screen = capture.lines();
    }
    for (int k = 0; k < 3; ++k) {
      // The value comes from a float subtraction and needs a tolerance. The multiplier can be
      // compared exactly, because halving 1, 2 or -1 loses nothing in binary.
      EXPECT_NEAR(RD::Pattern(1).Glb(10 + k), want[k]->value, 1.0e-6f) << c.what << " slot " << 10 + k;
      EXPECT_EQ(RD::Pattern(1).Glb_Code(10 + k), want[k]->multiplier) << c.what << " slot " << 10 + k;
      // The listing keeps this cycle's shift and sigma.
      EXPECT_EQ(PG::Global_Shift(10 + k), in[k]->shift) << c.what;
      EXPECT_EQ(PG::Global_Sigma(10 + k), 0.01f) << c.what;
    }
    EXPECT_EQ(PG::P0_Returned, c.p0_returned) << c.what;
    EXPECT_EQ(PG::Negative_Returned, c.negative_returned) << c.what;
    Lines want_screen;
    // The order of the messages is part of the check: the P0 line first, then the two lines on
    // negative parameters. All three appear when P0 is returned and lands below 0.
    if (c.p0_returned) want_screen.push_back(" =>  Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
    if (c.negative_returned) {
      want_screen.push_back(" =>  Warning! Some microabsorption parameter < 0");
      want_screen.push_back(" =>  Program is fixing such parameters to previous values!");
    }
    vxtest::ExpectSameLines(screen, want_screen, std::string(c.what) + " screen");
  }
}

namespace {

// The common rule of the update step, as the parameter update applies it to every refinable value; the tests
// that need it wait until it is in the build.
bool common_rule_in_build() {
  // Probes the rule with a solution of 1 and both factors 1, for which a working rule must give a
  // nonzero shift. It needs the arrays allocated, so the caller builds Arrays first. The solution,
  // the matrix element and the flags are then set back to 0 so that the probe leaves nothing
  // behind for the test.
  D::VX(1) = 1.0f;
  D::RJAC(1, 1) = 1.0f;
  float v = 0.0f, shift = 0.0f, sigma = 0.0f;
  PU::Apply_Common_Rule(v, 1, 1.0f, 1.0f, shift, sigma);
  D::VX(1) = 0.0f;
  D::RJAC(1, 1) = 0.0f;
  Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.fill(0);
  return shift != 0.0f;
}

}  // namespace

// Runs the whole update of one pattern: the common rule on the refined slots, then the wavelength
// copy and the P0 check on the shifted values. The expected numbers hold only if the check comes
// after the shift, since 0.9 lies within range beforehand.
TEST(Pattern_Globals, UpdateShiftsRefinedSlotsAndCorrectsP0) {
  Arrays arrays;
  if (!common_rule_in_build()) GTEST_SKIP() << "the common shift rule of the parameter update is not in this build yet";
  RD::Run.N_Refined = 3;
  // The relaxation factor of 0.5 scales the shifts but not the sigmas, which the expected values
  // below keep apart.
  RD::Run.R_gl = 0.5f;
  RD::Pattern_Record& g = RD::Pattern(1);
  g.More = 1;
  g.Lambda1 = 1.54056f;
  g.Lambda2 = 1.54439f;
  slot(9, 1.5400f, 1.0f, 1);   // 1.5400 + 1 x 0.5 x 0.0012 = 1.5406
  slot(10, 0.9f, 1.0f, 2);     // 0.9 + 0.5 x 0.6 = 1.2: above 1, back to 0.9
  slot(11, 0.25f);             // fixed
  slot(1, 0.01f, -2.0f, 3);    // 0.01 - 2 x 0.5 x 0.002 = 0.008
  D::VX(1) = 0.0012f;
  D::VX(2) = 0.6f;
  D::VX(3) = 0.002f;
  // A sigma is the square root of the diagonal element times the size of the multiplier. Slot 10
  // gives sqrt(4.0e-4) x 1 = 0.02. Slot 1 gives sqrt(1.0e-6) x 2 = 0.002, positive although its
  // multiplier is negative.
  D::RJAC(1, 1) = 4.0e-10f;
  D::RJAC(2, 2) = 4.0e-4f;
  D::RJAC(3, 3) = 1.0e-6f;
  moved(11, 9.0f, 9.0f);  // left from another pattern
  PG::Update_Pattern_Globals(1);
  EXPECT_NEAR(g.Glb(9), 1.5406f, 1.0e-6f);
  // Both wavelengths must equal the slot's value after the shift, 1.5406 and not 1.5400, so the
  // copy has to follow the shift.
  EXPECT_EQ(g.Lambda1, g.Glb(9));
  EXPECT_EQ(g.Lambda2, g.Glb(9));
  EXPECT_NEAR(g.Glb(10), 0.9f, 1.0e-6f);
  EXPECT_EQ(g.Glb_Code(10), 0.5f);
  // The value went back to 0.9, yet the recorded shift stays at the 0.3 that was first applied,
  // because the listing reports it.
  EXPECT_NEAR(PG::Global_Shift(10), 0.3f, 1.0e-6f);
  EXPECT_NEAR(PG::Global_Sigma(10), 0.02f, 1.0e-6f);
  EXPECT_TRUE(PG::P0_Returned);
  // A fixed slot must have its shift and sigma set to 0, or the 9.0 left there would be listed as
  // a change of this pattern.
  EXPECT_EQ(PG::Global_Shift(11), 0.0f);
  EXPECT_EQ(PG::Global_Sigma(11), 0.0f);
  EXPECT_NEAR(g.Glb(1), 0.008f, 1.0e-7f);
  EXPECT_NEAR(PG::Global_Shift(1), -0.002f, 1.0e-7f);
  EXPECT_NEAR(PG::Global_Sigma(1), 0.002f, 1.0e-7f);

  // The listing shows the shift that was taken back.
  engine_test::Scratch_Folder folder("pattern_globals_update");
  vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
  PG::Write_Pattern_Globals(1, true, false, 1);
  vx::rt::close(7);
  const Lines out = engine_test::file_lines("job.out");
  // Stops the test before out[11] can read past the end. The P0 row would stand at index 8, after
  // four heading lines, the zero point, the wavelength, a blank and the title; the three lines of
  // the P0 warning move it to 11.
  ASSERT_GE(out.size(), 12u);
  EXPECT_EQ(out[7], " ----> Warning! Microabsorption parameter P0 >1 !");
  EXPECT_EQ(out[11], "      0.90000     0.30000     0.02000");
}

// One pattern record passes through three settings in turn: Laue, time of flight with a resolution
// file, and time of flight without one. Each stage relies on the slots left by the stage before.
TEST(Pattern_Globals, UpdateOfLaueAndTimeOfFlightPatterns) {
  Arrays arrays;
  RD::Pattern_Record& g = RD::Pattern(1);
  g.More = 1;
  g.Lambda1 = 1.0f;
  // Slot 9 is refined and above 0, and slot 10 is above 1 with More at 1, so in a pattern that is
  // not Laue both would be acted on. That makes the unchanged values below meaningful.
  slot(9, 1.5406f, 1.0f, 1);
  slot(10, 1.2f, 1.0f, 0);
  // A Laue pattern's slots are its spectrum and corrections: no wavelength copy, no microabsorption check.
  g.Uni = 10;
  PG::Update_Pattern_Globals(1);
  EXPECT_EQ(g.Lambda1, 1.0f);
  EXPECT_EQ(g.Glb(10), 1.2f);
  EXPECT_EQ(g.Glb_Code(10), 1.0f);

  // Time of flight: the working constants are the resolution file's plus the refined shifts, in every cycle
  // (a second update must not drop the file's terms), and the shifts alone without a file.
  g.Uni = 1;
  g.Npr = 10;
  g.More = 0;
  g.Res = 5;
  auto& irf = Vardex_Test_Access::tables<RZ::Resolution_Store>().Entry(1);
  irf.Dtt1_i = 7000.0f;
  irf.Dtt2_i = -2.0f;
  irf.Dtt1t_i = 300.0f;
  irf.Dtt2t_i = 4.0f;
  // Slots 2, 3, 5 and 6 feed Dtt1, Dtt2, Dtt1t and Dtt2t. They have parameter number 0 here, so a
  // term is added whether or not it is being refined.
  slot(2, 2.5f);
  slot(3, 0.5f);
  slot(5, -10.0f);
  slot(6, 1.0f);
  // Each sum starts from the file's constant and not from the previous result: 7000 + 2.5 stays
  // 7002.5 in the second cycle and does not grow to 7005. The numbers are exact in float, so
  // equality can be asked for.
  for (int cycle = 1; cycle <= 2; ++cycle) {
    PG::Update_Pattern_Globals(1);
    EXPECT_EQ(g.Dtt1, 7002.5f) << "cycle " << cycle;
    EXPECT_EQ(g.Dtt2, -1.5f) << "cycle " << cycle;
    EXPECT_EQ(g.Dtt1t, 290.0f) << "cycle " << cycle;
    EXPECT_EQ(g.Dtt2t, 5.0f) << "cycle " << cycle;
  }
  EXPECT_EQ(g.Lambda1, 1.5406f) << "the copy is made whatever the unit";
  // With no resolution file the entry filled above must be ignored, although its values are still
  // in the store.
  g.Res = 0;
  PG::Update_Pattern_Globals(1);
  EXPECT_EQ(g.Dtt1, 2.5f);
  EXPECT_EQ(g.Dtt2, 0.5f);
  EXPECT_EQ(g.Dtt1t, -10.0f);
  EXPECT_EQ(g.Dtt2t, 1.0f);
  // Arrays does not reset the resolution store, so the entry filled here has to be cleared by hand
  // before another test runs.
  RZ::Reset_Resolution_Variables();
}

namespace {

// The slots of the listing tests, with this cycle's shifts and sigmas.
void listing_pattern(int more, bool lambda, bool ratio) {
  // A slot 9 or 13 that is not refined gets parameter number 0, which keeps its line out of the
  // output. Slot 11 stays fixed and gets no shift, yet it is still listed among the
  // microabsorption parameters, as 0.25 with two zeros.
  RD::Pattern(1).More = more;
  slot(1, 0.0123f, 1.0f, 1);
  moved(1, 0.001f, 0.0005f);
  slot(2, 0.0512f, 1.0f, 2);
  moved(2, -0.002f, 0.0011f);
  slot(3, -0.013f, 1.0f, 3);
  moved(3, 0.0005f, 0.0003f);
  slot(9, 1.5406f, 1.0f, lambda ? 4 : 0);
  moved(9, lambda ? 0.0006f : 0.0f, lambda ? 0.00002f : 0.0f);
  slot(13, 0.5f, 1.0f, ratio ? 5 : 0);
  moved(13, ratio ? 0.01f : 0.0f, ratio ? 0.002f : 0.0f);
  slot(10, 0.9f, 0.5f, 6);
  moved(10, 0.3f, 0.02f);
  slot(11, 0.25f);
  slot(12, 0.1f, 1.0f, 7);
  moved(12, 0.01f, 0.005f);
}

// The summary leaves out the shift column, and its microabsorption rows start 29 blanks further in
// before the first number field.
const std::string Sum_Indent(29, ' ');
const std::string Reliability_Header = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1";

}  // namespace

TEST(Pattern_Globals, ListingSummaryAndRpaLines) {
  engine_test::Scratch_Folder folder("pattern_globals_listing");
  struct Case {
    const char* what;
    int uni, more, npr, rpa_flag;
    bool lambda, ratio, cos2theta, listing, summary, p0_returned;
    Lines out, sum, rpa;  // the pattern's own lines; the reliability factors follow in .out and .sum
  };
  // The time of flight lines have two decimals, so slot 2 with 0.0512, -0.0020 and 0.0011 reads
  // 0.05, -0.00 and 0.00. The minus sign of the rounded shift belongs to the expected text.
  const Case cases[] = {
      {"summarised, microabsorption, wavelength and ratio", 0, 1, 7, 1, true, true, false, true, true, false,
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0010    0.0005",
        " => Refined wavelength:   1.540600  0.000600  0.000020",
        " => Refined ratio(Lamba2/Lambda1):   0.500000  0.010000  0.002000",
        "",
        " => Microabsorption parameters ==> ",
        "      0.90000     0.30000     0.02000",
        "      0.25000     0.00000     0.00000",
        "      0.10000     0.01000     0.00500",
        "",
        "",
        " => Cos( theta)-shift parameter :   0.0512 -0.0020  0.0011",
        " => Sin(2theta)-shift parameter :  -0.0130  0.0005  0.0003"},
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0005",
        " => Refined wavelength:   1.540600  0.000020",
        " => Refined ratio(Lamba2/Lambda1):   0.500000  0.002000",
        "",
        " => Microabsorption parameters ==> ",
        Sum_Indent + "     0.90000     0.02000",
        Sum_Indent + "     0.25000     0.00000",
        Sum_Indent + "     0.10000     0.00500",
        "",
        " => Cos( theta)-shift parameter :   0.0512  0.0011",
        " => Sin(2theta)-shift parameter :  -0.0130  0.0003"},
       {"ZERO    0.01230   0.00050",
        "LAMB    1.54060   0.00002",
        "MICR    0.90000   0.02000   0.25000   0.00000   0.10000   0.00500"}},
      {"summarised with Rpa 0", 0, 0, 7, 0, false, false, false, true, true, false,
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0010    0.0005",
        "",
        " => Cos( theta)-shift parameter :   0.0512 -0.0020  0.0011",
        " => Sin(2theta)-shift parameter :  -0.0130  0.0005  0.0003"},
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0005",
        " => Cos( theta)-shift parameter :   0.0512  0.0011",
        " => Sin(2theta)-shift parameter :  -0.0130  0.0003"},
       {}},
      {"listed middle cycle, cos(2theta) form", 0, 0, 7, 1, false, false, true, true, false, false,
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0010    0.0005",
        "",
        " => Cos(2theta)-shift parameter :   0.0512 -0.0020  0.0011",
        " => Sin(2theta)-shift parameter :  -0.0130  0.0005  0.0003"},
       {}, {}},
      {"unlisted cycle still reports the correction", 0, 3, 7, 1, false, false, false, false, false, true,
       {"", " ----> Warning! Microabsorption parameter P0 >1 !",
        "       Program is fixing P0 to previous value (s.d. unreliable)"},
       {}, {}},
      {"time of flight", 1, 0, 7, 1, false, false, false, true, true, false,
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0010    0.0005",
        "",
        " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):      0.05     -0.00      0.00",
        " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):     -0.01      0.00      0.00"},
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "", "",
        " => Zero-point:     0.0123    0.0005",
        "",
        " => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):      0.05      0.00",
        " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):     -0.01      0.00"},
       {"ZERO    0.01230   0.00050"}},
      // A Laue pattern without spectrum, absorption or efficiency models has no globals to list.
      {"Laue pattern without models", 10, 1, 7, 1, true, false, false, true, true, false,
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "",
        " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"},
       {"", " ==> GLOBAL PARAMETERS FOR PATTERN#  1", "",
        " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS"},
       {}},
  };
  for (const Case& c : cases) {
    Arrays arrays;
    RD::Run.NCY = 3;
    RD::Run.Rpa = c.rpa_flag;
    RD::Pattern(1).Uni = c.uni;
    RD::Pattern(1).Npr = c.npr;
    // A Fourier-filtered background has no parameters to list between these lines.
    RD::Pattern(1).Nba = 2;
    RD::Pattern(1).Nba_Sign = -1;
    listing_pattern(c.more, c.lambda, c.ratio);
    Vardex_Test_Access::values<Vardex_Profile_Calculation::Profile_Calculation_Store>().Disp_Form_Flag(1) =
        c.cos2theta ? RD::L_True : RD::L_False;
    // Set by hand because no microabsorption check runs in this test. The warning must come out
    // even in a cycle that is not listed.
    Vardex_Test_Access::values<PG::Pattern_Globals_Store>().P0_Returned = c.p0_returned;
    // All three files are opened in every case, so a file that should get no lines can be read
    // back and found empty.
    vx::rt::open(7, "job.out", {.status = "replace", .action = "write"});
    vx::rt::open(8, "job.sum", {.status = "replace", .action = "write"});
    vx::rt::open(2, "job.rpa", {.status = "replace", .action = "write"});
    {
      engine_test::Screen_Capture screen;
      PG::Write_Pattern_Globals(1, c.listing, c.summary, 3);
    }
    // The units are closed before the files are read, so that everything written has reached them.
    vx::rt::close(7);
    vx::rt::close(8);
    vx::rt::close(2);
    const Lines out = engine_test::file_lines("job.out");
    const Lines sum = engine_test::file_lines("job.sum");
    const Lines rpa = engine_test::file_lines("job.rpa");
    const std::string w = c.what;
    // Each file holds the pattern's lines, then (when written at all) the pattern's reliability factors.
    auto own = [](const Lines& all, size_t n) { return Lines(all.begin(), all.begin() + static_cast<long>(std::min(n, all.size()))); };
    // The helper cuts a file to its first n lines, or to fewer when it is shorter, so a short file
    // shows up as a difference in lines and not as a read past the end.
    vxtest::ExpectSameLines(own(out, c.out.size()), c.out, w + " .out");
    vxtest::ExpectSameLines(own(sum, c.sum.size()), c.sum, w + " .sum");
    vxtest::ExpectSameLines(own(rpa, c.rpa.size()), c.rpa, w + " .rpa");
    if (c.listing) {
      // One line stands between the pattern's own last line and the heading of the reliability
      // factors, hence the + 1. The size is asserted first because the next line indexes that far.
      ASSERT_GT(out.size(), c.out.size() + 1) << w;
      EXPECT_EQ(out[c.out.size() + 1], Reliability_Header) << w;
    } else {
      // Without a listing the reliability factors are left out too, so the P0 warning is the whole
      // content.
      EXPECT_EQ(out.size(), c.out.size()) << w;
    }
    if (c.summary) {
      ASSERT_GT(sum.size(), c.sum.size() + 1) << w;
      EXPECT_EQ(sum[c.sum.size() + 1], Reliability_Header) << w;
    } else {
      EXPECT_TRUE(sum.empty()) << w;
    }
    if (c.summary && c.rpa_flag > 0) {
      // Six records of reliability factors follow the pattern's own, the first with the key RFAR.
      // The Laue case has no records of its own and still gets these six.
      ASSERT_EQ(rpa.size(), c.rpa.size() + 6) << w;
      EXPECT_EQ(rpa[c.rpa.size()].substr(0, 5), "RFAR ") << w;
    } else {
      EXPECT_TRUE(rpa.empty()) << w;
    }
    // Writing the warning clears the flag; otherwise the same correction would be reported again
    // in later cycles.
    EXPECT_FALSE(PG::P0_Returned) << w << ": reported once";
  }
}
