// Shifts of the phase-and-pattern slots with their physical checks, the recording of shared parameters, the
// multi-axial March-Dollase axes and the refreshed cell, which must match a control file that holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SH = Vardex_Phase_Shifts;
namespace CM = ORVL_Cell_Metrics;
using engine_test::read_text;
using Lines = std::vector<std::string>;

// Size of the parameter arrays and of the flags. The tests built on Job number their parameters
// from 1 to 5, well inside it.
constexpr int Max_Param = 20;

// Run-sized arrays and the presets of a refinement job: one phase in one 2theta pattern with profile 7, an
// orthorhombic cell as the reader leaves it.
class Job {
 public:
  // The order matters: the arrays are allocated before anything is stored in them, the defaults
  // come before the settings that differ from them, and the cell records are initialised once the
  // cells are in place.
  Job() : folder_("phase_shifts") {
    engine_test::allocate_small_arrays(Max_Param, 2);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    RD::Run.Nph = 1;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 1;
    RD::Run.N_Refined = 10;
    RD::Run.Nre = 0;
    // The relaxation factor is 1, so a slot moves by its multiplier times the solution shift
    // unless a case changes it.
    RD::Run.R_pr = 1.0f;
    RD::Pattern(1).Npr = 7;
    // Two phases and two patterns are filled although the run counts only one of each. A test that
    // needs the second only has to raise Nph or NPATT.
    for (int k = 1; k <= 2; ++k)
      for (int p = 1; p <= 2; ++p) {
        RD::Phase_Pattern(k, p).Contributes = 1;
        RD::Phase_Pattern(k, p).Npr = 7;
        set_cell(k, p, {8.48f, 5.40f, 6.96f, 90.0f, 90.0f, 90.0f}, 3);
      }
    SH::Init_Cell_Records();
    flags.allocate(Max_Param, 0);
  }
  // The arrays are global, so they are put back for the tests that follow. The tests with several
  // cases build one Job per case, inside the loop, so that no case sees the values of another.
  ~Job() {
    engine_test::restore_standard_arrays();
  }

  // The cell of (phase, pattern) as the reader stores it: the direct cell, its reciprocal metric in
  // slots 6-11 and, for the phase, the cell record.
  static void set_cell(int k, int p, const vx::rt::FVec<float, 6>& c, int laue) {
    // Slots 6-11 hold the coefficients of hh, kk, ll, kl, hl and hk in 1/d squared. The cross
    // terms carry a factor 2 because the symmetric metric contributes each of them twice. For a =
    // 8.48 with right angles, slot 6 is 1/8.48^2, about 0.01391. The phase has a single cell
    // record, taken from pattern 1.
    RD::Phase(k).Laue = laue;
    CM::Cell_Type m;
    CM::Set_Cell_Metrics(vx::rt::V3<float>{c(1), c(2), c(3)}, vx::rt::V3<float>{c(4), c(5), c(6)}, m, "A");
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
    RD::Set_Cell(pp.Cell, c);
    pp.Val(6) = m.GR(1, 1);
    pp.Val(7) = m.GR(2, 2);
    pp.Val(8) = m.GR(3, 3);
    pp.Val(9) = 2.0f * m.GR(2, 3);
    pp.Val(10) = 2.0f * m.GR(1, 3);
    pp.Val(11) = 2.0f * m.GR(1, 2);
    if (p == 1) RD::Phase_Cell(k) = m;
  }

  // Slot of (phase, pattern) refined as parameter I with multiplier m: value, solution shift and variance.
  static void refine(int k, int p, int slot, float value, int I, float m, float vx, float variance) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(k, p);
    pp.Val(slot) = value;
    pp.Num(slot) = I;
    pp.Code(slot) = m;
    D::VX(I) = vx;
    D::RJAC(I, I) = variance;
  }

  // The screen lines are kept whole, while the listing lines are reduced to the warnings.
  struct Output {
    Lines screen, out;
  };
  // Apply_Shifts for (pattern, phase), with what it wrote on the screen and in the listing.
  Output apply(int pattern = 1, int phase = 1) {
    // Apply_Shifts takes the pattern before the phase, whereas Phase_Pattern takes the phase
    // first; apply(2, 1) therefore works on Phase_Pattern(1, 2). The screen capture encloses the
    // capture of unit 7, so both outputs of the same call are caught.
    Output o;
    engine_test::Screen_Capture cap;
    o.out = vxtest::CaptureUnit(folder_.path(), 7, [&] {
      int count = 0;
      SH::Apply_Shifts(pattern, phase, count, true, false, flags);
    });
    o.screen = cap.lines();
    // These cases are about the checks: only the warnings among the block's listing lines.
    std::erase_if(o.out, [](const std::string& l) { return l.rfind(" WARNING", 0) != 0; });
    return o;
  }

  // Marks the parameters whose value has been recorded. It lasts as long as the Job, so that two
  // apply calls share it as the phases and patterns of one cycle do, and a new Job starts again
  // from zero.
  vx::rt::Vec<int> flags;

 private:
  engine_test::Scratch_Folder folder_;
};

// Looked up at each call, so that no reference is held from one Job to the next.
RD::Phase_Pattern_Record& pp11() { return RD::Phase_Pattern(1, 1); }

// ------------------------------------------------------------------------------------------------ slot update

struct Slot_Case {
  // One slot before and after a cycle. The multiplier is part of the result, since a failed check
  // halves it.
  const char* what;
  std::function<void()> set;  // the run's settings of the case
  int slot;
  float value, vx, variance;
  int I;  // 0: the slot is fixed
  float mult;
  // The sigma tells the two kinds of correction apart: a value fixed to a small constant gets
  // sigma 1.0, and a value put back to the previous one gets sigma 0.0.
  float new_value, new_sigma, new_mult;
  float valx;  // VALX(I) recorded; ignored when I is 0
  Lines screen, out;
};

// The wording is the same on the screen and in the listing; the screen line only has a prefix. The
// leading blank is part of the text, and apply() selects the warnings by it.
const std::string X_Fixed = " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2";
const std::string Y_Fixed = " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2";
const std::string L_Fixed = " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2";
const std::string Gam_Fixed = " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2";
const std::string Sig_Fixed = " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2";
const std::string Abs_Fixed = " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2";
std::string screen(const std::string& s) { return " => " + s; }

// Uni = 1 turns the pattern into a time-of-flight one. Res tells whether a resolution file is in
// use, which switches off the gamma-1 check, and Iabscor = 4 is what the absorption case needs.
void tof(int res, int iabscor = 2) {
  RD::Pattern(1).Uni = 1;
  RD::Pattern(1).Res = res;
  RD::Pattern(1).Iabscor = iabscor;
}

TEST(Phase_Shifts, SlotShiftsAndPhysicalChecks) {
  // In the free case the shift is 0.5 * -2 * 0.004 = -0.004, so 0.02 becomes 0.016, and sigma is 2
  // * sqrt(1e-6) = 0.002 without the relaxation factor. In the X case 0.01 - 0.05 = -0.04 is
  // refused: the slot gets 0.0001 and the multiplier goes from 1 to 0.5. The cases named "is left"
  // have the same negative result under settings where the check does not apply.
  const Slot_Case cases[] = {
      {"fixed slot", [] {}, 3, 0.3f, 0.5f, 0.01f, 0, 1.0f, 0.3f, 0.0f, 1.0f, 0.0f, {}, {}},
      {"free shift, multiplier and relaxation", [] { RD::Run.R_pr = 0.5f; }, 3, 0.02f, 0.004f, 1.0e-6f, 2, -2.0f,
       0.016f, 0.002f, -2.0f, -7.0f, {}, {}},
      {"X < 0 under Npr 7", [] {}, 15, 0.01f, -0.05f, 1.0e-4f, 3, 1.0f, 1.0e-4f, 1.0f, 0.5f, 1.0e-4f,
       {screen(X_Fixed)}, {X_Fixed}},
      {"Y < 0 under Npr 4", [] { pp11().Npr = 4; }, 16, 0.01f, -0.05f, 1.0e-4f, 3, 1.0f, 1.0e-4f, 1.0f, 0.5f, 1.0e-4f,
       {screen(Y_Fixed)}, {Y_Fixed}},
      {"L_Aniso_Strain < 0", [] {}, 33, 0.01f, -0.05f, 1.0e-4f, 3, 1.0f, 1.0e-5f, 1.0f, 0.5f, 1.0e-5f,
       {screen(L_Fixed)}, {L_Fixed}},
      {"X < 0 under Npr 5 is left", [] { pp11().Npr = 5; }, 15, 0.01f, -0.05f, 1.0e-4f, 3, 1.0f, -0.04f, 0.01f, 1.0f,
       -0.04f, {}, {}},
      {"X < 0 under limits is left", [] { RD::Run.Nre = 1; }, 15, 0.01f, -0.05f, 1.0e-4f, 3, 1.0f, -0.04f, 0.01f, 1.0f,
       -0.04f, {}, {}},
      {"Gam-1 < 0, time of flight, no resolution file", [] { tof(0); }, 47, 0.01f, -0.05f, 1.0e-4f, 4, 1.0f, 0.01f,
       0.0f, 0.5f, 0.01f, {screen(Gam_Fixed)}, {Gam_Fixed}},
      {"Gam-1 < 0 with a resolution file is left", [] { tof(1); }, 47, 0.01f, -0.05f, 1.0e-4f, 4, 1.0f, -0.04f, 0.01f,
       1.0f, -0.04f, {}, {}},
      {"Sig-1 < 0, time of flight", [] { tof(0); }, 4, 0.2f, -0.5f, 1.0e-4f, 4, 1.0f, 0.2f, 0.0f, 0.5f, 0.2f,
       {screen(Sig_Fixed)}, {Sig_Fixed}},
      {"absorption < 0, time of flight, Iabscor 4", [] { tof(1, 4); }, 41, 0.01f, -0.05f, 1.0e-4f, 5, 1.0f, 1.0e-4f,
       1.0f, 0.5f, 1.0e-4f, {screen(Abs_Fixed)}, {Abs_Fixed}},
      {"negative multiplier records nothing", [] {}, 3, 0.01f, 0.05f, 1.0e-4f, 3, -1.0f, -0.04f, 0.01f, -1.0f, -7.0f,
       {}, {}},
  };
  for (const Slot_Case& c : cases) {
    Job job;
    // The settings of a case follow the Job, whose constructor would otherwise overwrite them with
    // its presets.
    c.set();
    if (c.I != 0) {
      Job::refine(1, 1, c.slot, c.value, c.I, c.mult, c.vx, c.variance);
      // -7 is a marker that no case computes. If it is still there after the cycle, the parameter
      // was not recorded, as the cases with a negative multiplier expect.
      D::VALX(c.I) = -7.0f;
    } else {
      pp11().Val(c.slot) = c.value;
      pp11().Code(c.slot) = c.mult;
    }
    const Job::Output o = job.apply();
    EXPECT_FLOAT_EQ(pp11().Val(c.slot), c.new_value) << c.what;
    EXPECT_FLOAT_EQ(SH::Slot_Sigma(c.slot), c.new_sigma) << c.what;
    EXPECT_EQ(pp11().Code(c.slot), c.I != 0 ? c.new_mult : c.mult) << c.what;
    if (c.I == 0) {
      EXPECT_EQ(SH::Slot_Shift(c.slot), 0.0f) << c.what;
    } else {
      // The reported shift is the computed one, with the multiplier from before the halving, even
      // where the check replaced the value: the X case reports -0.05 although the slot moved from
      // 0.01 to 0.0001.
      EXPECT_FLOAT_EQ(SH::Slot_Shift(c.slot), RD::Run.R_pr * c.mult * c.vx) << c.what;
      EXPECT_FLOAT_EQ(D::VALX(c.I), c.valx) << c.what;
      // SVALX and DVX are written together with VALX, so they are compared only where a record is
      // expected.
      if (c.valx != -7.0f) {
        EXPECT_FLOAT_EQ(D::SVALX(c.I), c.new_sigma) << c.what;
        EXPECT_FLOAT_EQ(D::DVX(c.I), RD::Run.R_pr * c.mult * c.vx) << c.what;
      }
    }
    vxtest::ExpectSameLines(o.screen, c.screen, std::string(c.what) + " screen");
    vxtest::ExpectSameLines(o.out, c.out, std::string(c.what) + " .out");
  }
}

// ------------------------------------------------------------------------------------------------ range checks

struct Range_Case {
  // A slot whose shifted value leaves the allowed range, or stays under settings without that
  // check.
  const char* what;
  std::function<void()> set;
  int slot;
  float value;
  float new_value;
  Lines screen, out;
};

// The scale check writes different texts: one line in the listing and two on the screen, the first
// naming the phase or the number of the scale factor.
const std::string Scale_Out = " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
const std::string Scale_Screen = " =>  Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts";
const std::string Pref2_Low = " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2";
const std::string Pref2_High = " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2";
const std::string MD_Low = " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2";

// Integrated intensities: slots 2-5 are scale factors too; the presets of the halfwidths would read as negative ones.
void integrated(int irf) {
  // The sign of Irf differs between the two cases that call this, 4 and -4, and both treat the
  // further slots as scale factors. The 0.5 keeps slots 2-5 positive, so that only the slot under
  // test gives a warning.
  pp11().Irf = irf;
  for (int l = 2; l <= 5; ++l) pp11().Val(l) = 0.5f;
}

TEST(Phase_Shifts, RangeChecksOfScaleExtinctionAbsorptionAndOrientation) {
  // The fraction Pref2 is held between 0 and 1 and is set to the limit it crossed. Pref1 is
  // checked only with Nor = 1 and goes to 1.0. Extinction is checked only for time of flight. For
  // integrated intensities, slot 12 is reported as scale factor number 6.
  const Range_Case cases[] = {
      {"negative scale", [] {}, 1, -0.001f, 1.0e-10f,
       {" =>  WARNING, Negative Scale factor for phase:       1", Scale_Screen}, {Scale_Out}},
      {"Pref2 -0.2", [] {}, 13, -0.2f, 0.0f, {screen(Pref2_Low)}, {Pref2_Low}},
      {"Pref2 1.3", [] {}, 13, 1.3f, 1.0f, {screen(Pref2_High)}, {Pref2_High}},
      {"Pref2 0.7 is left", [] {}, 13, 0.7f, 0.7f, {}, {}},
      {"March-Dollase Pref1 < 0", [] { RD::Pattern(1).Nor = 1; }, 12, -0.3f, 1.0f, {screen(MD_Low)}, {MD_Low}},
      {"Pref1 < 0 without March-Dollase is left", [] {}, 12, -0.3f, -0.3f, {}, {}},
      {"negative extinction, time of flight", [] { tof(1); }, 17, -0.5f, 1.0e-4f,
       {" =>  WARNING, Negative Extinction for phase:       1",
        " =>  Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts"},
       {" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2"}},
      {"negative extinction, constant wavelength is left", [] {}, 17, -0.5f, -0.5f, {}, {}},
      {"integrated intensities, slot 12", [] { integrated(4); }, 12, -0.3f, 1.0e-10f,
       {" =>  WARNING, Negative Scale factor number:       6", Scale_Screen}, {Scale_Out}},
      {"integrated intensities, slot 20", [] { integrated(-4); }, 20, -0.3f, 1.0e-10f,
       {" =>  WARNING, Negative Scale factor number:      20", Scale_Screen}, {Scale_Out}},
  };
  for (const Range_Case& c : cases) {
    Job job;
    c.set();
    // The slot is refined: the value is reached by this cycle's shift.
    Job::refine(1, 1, c.slot, c.value - 0.01f, 2, 1.0f, 0.01f, 1.0e-6f);
    // For Pref2 = -0.2 the slot starts at -0.21, the shift of 0.01 brings it to -0.2, and the
    // range check then sets 0.0 and halves the multiplier.
    const Job::Output o = job.apply();
    EXPECT_NEAR(pp11().Val(c.slot), c.new_value, 1e-6f) << c.what;
    // A case expects a correction exactly when it lists a warning, so the expected multiplier
    // follows from the listing lines.
    const bool fired = !c.out.empty();
    EXPECT_EQ(pp11().Code(c.slot), fired ? 0.5f : 1.0f) << c.what;
    // The value recorded when the shift was applied stands: the one before the range correction.
    EXPECT_NEAR(D::VALX(2), c.value, 1e-6f) << c.what;
    vxtest::ExpectSameLines(o.screen, c.screen, std::string(c.what) + " screen");
    vxtest::ExpectSameLines(o.out, c.out, std::string(c.what) + " .out");
  }
}

// ------------------------------------------------------------------------------------------------ recording

TEST(Phase_Shifts, SharedParameterIsRecordedFromTheFirstPositiveCarrier) {
  // Parameter 4 is carried by two slots whose values differ, so the recorded value tells which
  // carrier it came from.
  struct Case {
    const char* what;
    int k2, p2;  // the second carrier's phase and pattern
    float m1, m2;
    float valx;
  };
  // The first carrier gives 0.1 + 0.01 = 0.11 and the second 0.2 + 0.01 = 0.21. With multiplier -1
  // the first moves to 0.09 but does not record, which leaves the record to the second.
  const Case cases[] = {
      {"two patterns of one phase", 1, 2, 1.0f, 1.0f, 0.11f},
      {"two patterns, negative multiplier in the lower", 1, 2, -1.0f, 1.0f, 0.21f},
      {"two phases in one pattern", 2, 1, 1.0f, 1.0f, 0.11f},
  };
  for (const Case& c : cases) {
    Job job;
    // Job counts one phase and one pattern, so both counts are raised before the second carrier is
    // used.
    RD::Run.NPATT = 2;
    RD::Run.Nph = 2;
    Job::refine(1, 1, 2, 0.1f, 4, c.m1, 0.01f, 1.0e-6f);
    Job::refine(c.k2, c.p2, 2, 0.2f, 4, c.m2, 0.01f, 1.0e-6f);
    // The caller's order: phases outside, patterns inside.
    if (c.k2 == 1) {
      job.apply(1, 1);
      job.apply(2, 1);
    } else {
      job.apply(1, 1);
      job.apply(1, 2);
    }
    EXPECT_FLOAT_EQ(D::VALX(4), c.valx) << c.what;
    // The second carrier still moves by its own multiplier when the parameter has already been
    // recorded; only the record is skipped.
    EXPECT_FLOAT_EQ(RD::Phase_Pattern(c.k2, c.p2).Val(2), 0.2f + c.m2 * 0.01f) << c.what;
    EXPECT_EQ(job.flags(4), 1) << c.what;
  }
}

// The third component moves by 0.5 * 2 * 0.01 = 0.01, from 0.25 to 0.26. Its sigma is 0.5 * 2 *
// sqrt(4e-6) = 0.002, so here the relaxation factor enters the sigma, unlike for the slots. The
// first component has no parameter number and must not move.
TEST(Phase_Shifts, PropagationVectorsMoveWithTheirOwnSigma) {
  Job job;
  RD::Phase(1).Nvk = 1;
  RD::Propagation_Vector& kv = RD::Restraints(1).Kvec(1);
  kv.K = vx::rt::FVec<float, 3>{0.5f, 0.0f, 0.25f};
  kv.Num(3) = 5;
  kv.Code(3) = 2.0f;
  D::VX(5) = 0.01f;
  D::RJAC(5, 5) = 4.0e-6f;
  RD::Run.R_pr = 0.5f;
  job.apply();
  EXPECT_FLOAT_EQ(kv.K(3), 0.26f);
  EXPECT_FLOAT_EQ(SH::Vector_Shift(1, 3), 0.01f);
  EXPECT_FLOAT_EQ(SH::Vector_Sigma(1, 3), 0.002f);
  EXPECT_EQ(SH::Vector_Shift(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(D::VALX(5), 0.26f);
  EXPECT_FLOAT_EQ(D::SVALX(5), 0.002f);
}

// ------------------------------------------------------------------------------------------------ the cell

TEST(Phase_Shifts, CellAnglesSnapTo90And120) {
  // Floats between 64 and 128 are about 7.6e-6 apart. The angles written 1e-5 away from 90 or 120
  // are thus one step off and snap, while 120.00003 is four steps off and must come back
  // unchanged.
  const struct {
    float in, out;
  } cases[] = {{89.99999f, 90.0f},   {90.00001f, 90.0f},   {90.001f, 90.001f}, {119.99999f, 120.0f},
               {120.00003f, 120.00003f}, {104.5f, 104.5f}, {60.0f, 60.0f}};
  for (const auto& c : cases) EXPECT_EQ(SH::Snap_Cell_Angle(c.in), c.out) << c.in;
}

TEST(Phase_Shifts, HexagonalCellRecordsAAndCAndSnapsGamma) {
  Job job;
  Job::set_cell(1, 1, {4.913f, 4.913f, 5.405f, 90.0f, 90.0f, 120.0f}, 12);
  // The exact metric of hexagonal axes: B = F = A, no cross terms with l.
  pp11().Val(7) = pp11().Val(11) = pp11().Val(6);
  // F is twice a* b* cos(gamma*), and with gamma* = 60 degrees that is a* squared, hence equal to
  // A.
  pp11().Val(9) = pp11().Val(10) = 0.0f;
  // The constructor initialised the records with the orthorhombic cell, so they are initialised
  // again for this one.
  SH::Init_Cell_Records();
  // A, B and F share parameter 1, C is parameter 2, as the cell constraints of hexagonal axes number them.
  const float A = pp11().Val(6), C = pp11().Val(8);
  // In hexagonal axes a* squared is 1/(0.75 a^2), because sin^2(120) is 0.75. The target a = 4.92
  // gives about 0.05508, and c = 5.40 gives about 0.03429.
  const float A_new = 1.0f / (0.75f * 4.92f * 4.92f), C_new = 1.0f / (5.40f * 5.40f);
  for (int slot : {6, 7, 11}) {
    pp11().Num(slot) = 1;
    pp11().Code(slot) = 1.0f;
  }
  pp11().Num(8) = 2;
  pp11().Code(8) = 1.0f;
  // With multiplier and relaxation both 1, the difference of the coefficients is exactly the shift
  // that leads to the target cell.
  D::VX(1) = A_new - A;
  D::VX(2) = C_new - C;
  D::RJAC(1, 1) = 1.0e-12f;
  D::RJAC(2, 2) = 4.0e-12f;
  D::RJAC(1, 2) = D::RJAC(2, 1) = 0.0f;
  job.apply();
  const auto& cell = RD::Phase_Pattern(1, 1).Cell;
  EXPECT_NEAR(cell(1), 4.92f, 2e-5f);
  // An exact comparison: a and b come from one parameter and must not drift apart by rounding.
  EXPECT_EQ(cell(1), cell(2));
  EXPECT_NEAR(cell(3), 5.40f, 2e-5f);
  EXPECT_EQ(cell(4), 90.0f);
  EXPECT_EQ(cell(5), 90.0f);
  EXPECT_EQ(cell(6), 120.0f);
  // The shift of a cell slot is given in the direct cell, here 4.92 - 4.913 = 0.007 for a and 5.40
  // - 5.405 = -0.005 for c, although the slot itself holds a reciprocal coefficient.
  EXPECT_FLOAT_EQ(SH::Slot_Shift(6), cell(1) - 4.913f);
  EXPECT_FLOAT_EQ(SH::Slot_Shift(8), cell(3) - 5.405f);
  // Slot 11 was refined too, but it stands for gamma, which stays at 120.
  EXPECT_EQ(SH::Slot_Shift(11), 0.0f);
  // VALX and SVALX of the two parameters hold a and c; DVX keeps the coefficient's shift.
  EXPECT_EQ(D::VALX(1), cell(1));
  EXPECT_EQ(D::VALX(2), cell(3));
  EXPECT_EQ(D::SVALX(1), SH::Cell_Sigma(1));
  EXPECT_EQ(D::SVALX(2), SH::Cell_Sigma(3));
  EXPECT_GT(SH::Cell_Sigma(1), 0.0f);
  EXPECT_FLOAT_EQ(D::DVX(1), A_new - A);
  // The phase's cell record: no angle deviations in hexagonal axes.
  const CM::Cell_Type& rec = RD::Phase(1).Cell;
  EXPECT_EQ(rec.Angles(3), 120.0f);
  EXPECT_EQ(rec.Length_Sigmas(1), SH::Cell_Sigma(1));
  EXPECT_EQ(rec.Length_Sigmas(3), SH::Cell_Sigma(3));
  EXPECT_EQ(rec.Angle_Sigmas(3), 0.0f);
  // The volume record.
  const float V = cell(1) * cell(2) * cell(3) * std::sqrt(0.75f);
  // The volume is a * b * c * sin(120), and sin(120) is the square root of 0.75.
  EXPECT_NEAR(RD::Phase_Cell_Volume(1, 1), V, 1e-3f);
}

TEST(Phase_Shifts, OrthorhombicCellRecordsEveryRefinedLengthAndTheVolumeVariance) {
  Job job;
  const float A = pp11().Val(6);
  pp11().Num(6) = 1;
  pp11().Code(6) = 1.0f;
  // Only A and C are refined, with the parameter numbers 1 and 3; b has no number and adds nothing
  // to the variance of the volume.
  pp11().Num(8) = 3;
  pp11().Code(8) = 1.0f;
  D::VX(1) = 1.0f / (8.50f * 8.50f) - A;
  D::RJAC(1, 1) = 1.0e-12f;
  D::RJAC(3, 3) = 1.0e-12f;
  // Slot 1, the scale factor, is refined without a shift, just to give it the variance that the
  // second volume entry must return.
  Job::refine(1, 1, 1, 0.001f, 2, 1.0f, 0.0f, 1.0e-10f);
  job.apply();
  const auto& cell = RD::Phase_Pattern(1, 1).Cell;
  EXPECT_NEAR(cell(1), 8.50f, 2e-5f);
  EXPECT_EQ(D::VALX(1), cell(1));
  EXPECT_EQ(D::VALX(3), cell(3));
  EXPECT_EQ(D::SVALX(3), SH::Cell_Sigma(3));
  const auto& vol = SH::Cell_Volume_Variances(1, 1);
  const float V = cell(1) * cell(2) * cell(3);
  EXPECT_NEAR(RD::Phase_Cell_Volume(1, 1), V, 1e-3f);
  const float s1 = SH::Cell_Sigma(1) / cell(1), s3 = SH::Cell_Sigma(3) / cell(3);
  // For right angles V = abc, so the relative variances of the refined lengths add up: var(V) =
  // V^2 * ((s1/a)^2 + (s3/c)^2). The tolerance is relative because the variance itself is small.
  EXPECT_NEAR(vol(1), (s1 * s1 + s3 * s3) * V * V, 1e-6f * vol(1));
  EXPECT_FLOAT_EQ(vol(2), 1.0e-10f);
  // The slot keeps the refined coefficient; the per-pattern cell takes the direct cell.
  EXPECT_FLOAT_EQ(pp11().Val(6), 1.0f / (8.50f * 8.50f));
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(pp11().Cell(j), cell(j)) << j;
}

TEST(Phase_Shifts, PhaseCellRecordFollowsTheFirstPatternOfThePhase) {
  Job job;
  RD::Run.NPATT = 2;
  RD::Run.Refine_Pattern(2) = 1;
  // Each pattern refines its own A under its own parameter, so the two cells can move apart:
  // pattern 1 goes to a = 8.50 and pattern 2 to 8.40.
  for (int p = 1; p <= 2; ++p) {
    RD::Phase_Pattern(1, p).Num(6) = p;
    RD::Phase_Pattern(1, p).Code(6) = 1.0f;
    D::RJAC(p, p) = 1.0e-12f;
  }
  D::VX(1) = 1.0f / (8.50f * 8.50f) - pp11().Val(6);
  D::VX(2) = 1.0f / (8.40f * 8.40f) - RD::Phase_Pattern(1, 2).Val(6);
  job.apply(1, 1);
  // Copied by value, so that the second call cannot change what it is compared with.
  const CM::Cell_Type after_first = RD::Phase(1).Cell;
  EXPECT_NEAR(after_first.Lengths(1), 8.50f, 2e-5f);
  job.apply(2, 1);
  // The second pattern updates its own cell and volume, but the record of the phase must keep the
  // 8.50 from pattern 1. Patterns therefore have to be applied in ascending order within a phase.
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), after_first.Lengths(1));
  EXPECT_NEAR(RD::Phase_Pattern(1, 2).Cell(1), 8.40f, 2e-5f);
  EXPECT_NEAR(RD::Phase_Pattern(1, 2).Cell(1), 8.40f, 2e-5f);
  EXPECT_NEAR(RD::Phase_Cell_Volume(1, 2), 8.40f * 5.40f * 6.96f, 1e-2f);
}

TEST(Phase_Shifts, ARefusedCellLeavesThePhaseRecordWhole) {
  Job job;
  // Both are copies taken before the cycle. The record and the set-up matrices derived from it
  // have to survive together, or the phase would mix an old cell with a new one.
  const CM::Cell_Type before = RD::Phase(1).Cell;
  const RD::Phase_Setup_Record copies = RD::Phase_Setup_Values(1);
  // A metric without volume: no direct cell.
  for (int slot = 6; slot <= 11; ++slot) pp11().Val(slot) = 0.0f;
  job.apply();
  // The refusal is reported through a global flag, not through a return value.
  EXPECT_TRUE(CM::Cell_Error);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(RD::Phase(1).Cell->Lengths(j), before.Lengths(j)) << j;
    EXPECT_EQ(RD::Phase(1).Cell->Rec_Lengths(j), before.Rec_Lengths(j)) << j;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(RD::Phase(1).Cell->GR(i, j), before.GR(i, j));
      EXPECT_EQ(RD::Phase_Setup_Values(1).Orth_Cr(i, j), copies.Orth_Cr(i, j));
    }
  }
  EXPECT_EQ(RD::Phase(1).Cell->Volume, before.Volume);
  // A zero volume must not lead to a division that leaves infinities or NaNs in the pattern cell,
  // the volume or its variances.
  for (int j = 1; j <= 6; ++j) EXPECT_TRUE(std::isfinite(RD::Phase_Pattern(1, 1).Cell(j))) << j;
  EXPECT_TRUE(std::isfinite(RD::Phase_Cell_Volume(1, 1)));
  for (int j = 1; j <= 2; ++j) EXPECT_TRUE(std::isfinite(SH::Cell_Volume_Variances(1, 1)(j))) << j;
  // The error flag outlives the test, so it is cleared here for the tests that run later.
  CM::Reset_Cell_Error();
}

// The cell that a cycle leaves must be the one a control file holding it gives after reading and set-up.
const std::string Data_Dir = std::string(VX_TEST_DATA_DIR) + "/engine/derivatives/";

// Writes the job into the current folder, so the caller must hold a Scratch_Folder. A function
// that returns a value cannot use ASSERT macros; it returns false and leaves it to the caller to
// stop.
bool set_up(const std::string& pcr_text) {
  engine_test::write_file("job.pcr", pcr_text);
  engine_test::write_file("job.dat", read_text(Data_Dir + "pbso4_xray.dat"));
  const int err = engine_test::read_and_set_up_job("job");
  EXPECT_EQ(err, 0);
  return err == 0;
}

// Everything that depends on the cell, held by value, because the second set-up overwrites the run
// data the first state was taken from.
struct Cell_State {
  CM::Cell_Type cell;
  RD::Phase_Setup_Record copies;
  vx::rt::FVec<float, 6> pattern_cell, slots;
  float volume;
};

Cell_State state() {
  Cell_State s{RD::Phase(1).Cell, RD::Phase_Setup_Values(1), RD::Phase_Pattern(1, 1).Cell, {}, RD::Phase_Cell_Volume(1, 1)};
  for (int j = 1; j <= 6; ++j) s.slots(j) = RD::Phase_Pattern(1, 1).Val(5 + j);
  return s;
}

// Compares element by element without tolerance: both paths must run the same arithmetic on the
// same cell.
void expect_same_matrix(const vx::rt::M3<float>& a, const vx::rt::M3<float>& b, const std::string& what) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(i, j), b(i, j)) << what << " (" << i << "," << j << ")";
}

TEST(Phase_Shifts, NewCellIsWhatAControlFileHoldingItGives) {
  engine_test::Scratch_Folder folder("phase_shifts_cell");
  const std::string pcr = read_text(Data_Dir + "pbso4_xray.pcr");
  ASSERT_TRUE(set_up(pcr));
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  // The test relies on the control file giving A, B and C the parameters 10, 11 and 12. It stops
  // here if the file is renumbered, instead of shifting other parameters.
  ASSERT_EQ(pp.Num(6), 10);
  ASSERT_EQ(pp.Num(7), 11);
  ASSERT_EQ(pp.Num(8), 12);
  const float target[3] = {8.4812f, 5.3991f, 6.9637f};
  // Clears the rows of the three cell parameters, so that only the variances set below count and
  // nothing remains from the set-up.
  for (int n = 10; n <= 12; ++n)
    for (int m = 1; m <= RD::Run.N_Refined; ++m) D::RJAC(n, m) = 0.0f;
  for (int j = 0; j < 3; ++j) {
    D::VX(10 + j) = 1.0f / (target[j] * target[j]) - pp.Val(6 + j);
    D::RJAC(10 + j, 10 + j) = 1.0e-12f;
  }
  vx::rt::Vec<int> flags(D::MaxPARAM, 0);
  int count = 0;
  {
    // The inner block ends the screen capture before the second job is set up.
    engine_test::Screen_Capture screen("shifts.txt");
    Vardex_Phase_Shifts::Init_Cell_Records();
    Vardex_Phase_Shifts::Apply_Shifts(1, 1, count, true, false, flags);
  }
  const Cell_State shifted = state();
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(shifted.pattern_cell(j + 1), target[j], 2e-5f) << j;
    // The lengths in the control file before the cycle. The shifts are measured in the direct
    // cell, for example 8.4812 - 8.48 = 0.0012 for a.
    const float before = j == 0 ? 8.48f : j == 1 ? 5.40f : 6.96f;
    EXPECT_NEAR(SH::Slot_Shift(6 + j), shifted.pattern_cell(j + 1) - before, 1e-6f) << j;
  }
  // The second set-up runs under the same job name, so the listing and summary units of the first
  // are closed before it starts.
  vx::rt::close(7);
  vx::rt::close(8);

  // The same job with the new cell written in its control file.
  char line[160];
  // Nine decimals are enough to bring back the same float, since floats of this size are at least
  // 4e-7 apart. With fewer digits the exact comparisons below would fail on rounding alone.
  std::snprintf(line, sizeof line, "%11.9f %11.9f %11.9f  90.000000  90.000000  90.000000", static_cast<double>(shifted.pattern_cell(1)),
                static_cast<double>(shifted.pattern_cell(2)), static_cast<double>(shifted.pattern_cell(3)));
  const std::string old_line = "   8.480000   5.400000   6.960000  90.000000  90.000000  90.000000";
  std::string changed = pcr;
  const size_t at = changed.find(old_line);
  // Without this stop, a control file with another layout of the cell line would make replace
  // throw.
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, old_line.size(), std::string("   ") + line);
  ASSERT_TRUE(set_up(changed));
  const Cell_State read = state();
  vx::rt::close(7);
  vx::rt::close(8);

  // Exact equality is the point: a refinement continued in memory and one restarted from the
  // written file must begin from the same cell.
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(shifted.pattern_cell(j), read.pattern_cell(j)) << "cell " << j;
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(shifted.cell.Lengths(j), read.cell.Lengths(j)) << j;
    EXPECT_EQ(shifted.cell.Angles(j), read.cell.Angles(j)) << j;
    EXPECT_EQ(shifted.cell.Rec_Lengths(j), read.cell.Rec_Lengths(j)) << j;
  }
  EXPECT_EQ(shifted.cell.Volume, read.cell.Volume);
  expect_same_matrix(shifted.cell.Cr_Orth_cel, read.cell.Cr_Orth_cel, "Cr_Orth_cel");
  expect_same_matrix(shifted.cell.Orth_Cr_cel, read.cell.Orth_Cr_cel, "Orth_Cr_cel");
  expect_same_matrix(shifted.cell.GR, read.cell.GR, "GR");
  expect_same_matrix(shifted.copies.Cr_Orth, read.copies.Cr_Orth, "Cr_Orth copy");
  expect_same_matrix(shifted.copies.Orth_Cr, read.copies.Orth_Cr, "Orth_Cr copy");
  expect_same_matrix(shifted.copies.Orth_Cr_T, read.copies.Orth_Cr_T, "Orth_Cr_T copy");
  EXPECT_EQ(shifted.volume, read.volume);
  // The refined coefficients stay in the slots; the read file recomputes them from the cell.
  for (int j = 1; j <= 6; ++j) EXPECT_NEAR(shifted.slots(j), read.slots(j), 1e-6f * std::fabs(read.slots(j)) + 1e-12f) << j;
}

// ------------------------------------------------------------------------------------------------ March-Dollase

TEST(Phase_Shifts, MultiAxialMarchDollaseAxes) {
  const std::string R_Diverging =
      " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2";
  const std::string F_Diverging =
      " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2";
  const std::string Inconsistent =
      " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";
  // One axis with its slots after the shift, after the checks, and as copied for the listing. The
  // copy is taken before the corrections, so it can hold values that the slots no longer have.
  struct Axis {
    float r, f;        // values after the shift
    float dr, df;      // the shifts of this cycle (0: not refined)
    float r_new, f_new;
    float f_copy;      // the fraction the listing shows
  };
  struct Case {
    const char* what;
    int nor;
    std::vector<Axis> axes;
    Lines out;
  };
  // The last fraction is computed as 1 minus the others: 0.3 leaves 0.7, whatever was stored
  // there. With 0.7 and 0.5 it would be -0.2, so all three become 1/3. In the last case r returns
  // from 3.5 to 2.9, and the fraction 1.2 also gives -0.2 for the second axis, so both end at 1/2.
  const Case cases[] = {
      {"two consistent axes", 2, {{1.2f, 0.3f, 0, 0, 1.2f, 0.3f, 0.3f}, {0.8f, 0.0f, 0, 0, 0.8f, 0.7f, 0.7f}}, {}},
      {"three axes 0.7 and 0.5", 3,
       {{1.0f, 0.7f, 0, 0, 1.0f, 1.0f / 3, 0.7f},
        {1.0f, 0.5f, 0, 0, 1.0f, 1.0f / 3, 0.5f},
        {1.0f, 0.1f, 0, 0, 1.0f, 1.0f / 3, -0.2f}},
       {Inconsistent}},
      {"diverging r and fraction", 2,
       {{3.5f, 1.2f, 0.6f, 0.3f, 2.9f, 0.5f, 1.2f}, {1.0f, 0.0f, 0, 0, 1.0f, 0.5f, -0.2f}},
       {R_Diverging, F_Diverging, Inconsistent}},
  };
  for (const Case& c : cases) {
    Job job;
    RD::Pattern(1).Nor = c.nor;
    pp11().naxes = static_cast<int>(c.axes.size());
    // Parameters are numbered as they are needed, r before the fraction, so each refined slot has
    // its own shift and variance.
    int I = 1;
    for (size_t k = 1; k <= c.axes.size(); ++k) {
      const Axis& a = c.axes[k - 1];
      // Each axis takes two slots from 85 on: 85 and 86 for the first, 87 and 88 for the second,
      // 89 and 90 for the third.
      const int rs = 83 + 2 * static_cast<int>(k), fs = rs + 1;
      if (a.dr != 0.0f) {
        Job::refine(1, 1, rs, a.r - a.dr, I++, 1.0f, a.dr, 1.0e-4f);
      } else {
        pp11().Val(rs) = a.r;
      }
      if (a.df != 0.0f) {
        Job::refine(1, 1, fs, a.f - a.df, I++, 1.0f, a.df, 1.0e-4f);
      } else {
        pp11().Val(fs) = a.f;
      }
    }
    const Job::Output o = job.apply();
    for (size_t k = 1; k <= c.axes.size(); ++k) {
      const Axis& a = c.axes[k - 1];
      const int rs = 83 + 2 * static_cast<int>(k), fs = rs + 1;
      EXPECT_FLOAT_EQ(pp11().Val(rs), a.r_new) << c.what << " axis " << k;
      EXPECT_FLOAT_EQ(pp11().Val(fs), a.f_new) << c.what << " axis " << k;
      // In the diverging case the copy still shows r = 3.5, while the slot is back at 2.9.
      EXPECT_FLOAT_EQ(SH::MD_Axis_Copy(static_cast<int>(k), 1), a.r) << c.what << " axis " << k;
      EXPECT_NEAR(SH::MD_Axis_Copy(static_cast<int>(k), 2), a.f_copy, 1e-6f) << c.what << " axis " << k;
      if (a.dr != 0.0f) {
        // The multiplier is halved for each refined slot of the table, as the only case with
        // shifts has both r and the fraction diverging.
        EXPECT_EQ(pp11().Code(rs), 0.5f) << c.what;
      }
      if (a.df != 0.0f) {
        EXPECT_EQ(pp11().Code(fs), 0.5f) << c.what;
      }
    }
    Lines screen_lines;
    for (const std::string& l : c.out) screen_lines.push_back(screen(l));
    vxtest::ExpectSameLines(o.screen, screen_lines, std::string(c.what) + " screen");
    vxtest::ExpectSameLines(o.out, c.out, std::string(c.what) + " .out");
  }
}

}  // namespace

namespace {

// The listing sections of the phase-dependent shifts and of the multi-axial March-Dollase axes: the cycle's
// listing with value, shift and sigma, the summary with value and sigma; the axes as the check copied them.
TEST(Phase_Shifts, PhaseShiftAndMultiAxialListings) {
  Job job;
  pp11().Ph_Shift = 1;
  // Slots 95, 96 and 97 are listed as Zero_Ph, SyCos_Ph and SySin_Ph. None of them is refined, so
  // shift and sigma are printed as zero.
  pp11().Val(95) = 0.012f;
  pp11().Val(96) = -0.034f;
  pp11().Val(97) = 0.005f;
  RD::Pattern(1).Nor = 3;
  pp11().naxes = 2;
  pp11().N_Int_steps = 12;
  // The second index of Pref is the axis, so these lines give the directions 1 0 1 and 1 1 0.
  pp11().Pref(1, 1) = 1.0f, pp11().Pref(3, 1) = 1.0f;
  pp11().Pref(1, 2) = 1.0f, pp11().Pref(2, 2) = 1.0f;
  // The second fraction is stored as 0.0, yet it must be listed as 0.7000, the remainder after
  // 0.3.
  pp11().Val(85) = 1.2f, pp11().Val(86) = 0.3f;
  pp11().Val(87) = 0.8f, pp11().Val(88) = 0.0f;
  engine_test::Scratch_Folder folder("phase_shift_listings");
  Lines out, sum;
  // The captures are nested because one Apply_Shifts call writes to both units, and both must be
  // open while it runs.
  out = vxtest::CaptureUnit(folder.path(), 7, [&] {
    sum = vxtest::CaptureUnit(folder.path(), 8, [&] {
      int count = 0;
      SH::Apply_Shifts(1, 1, count, true, true, job.flags);
    });
  });
  // Returns the n lines after a title, or none when the title is missing or fewer than n lines
  // follow. An empty result then fails the comparison in the caller without reading past the end.
  auto section = [](const Lines& l, const std::string& title, size_t n) {
    const auto at = std::find(l.begin(), l.end(), title);
    if (at == l.end() || static_cast<size_t>(l.end() - at) < n + 1) return Lines{};
    // the two empty lines before the title belong to it
    EXPECT_GE(at - l.begin(), 2);
    // EXPECT_GE does not stop the test, so the condition is repeated to keep the two look-backs
    // inside the vector.
    if (at - l.begin() >= 2) {
      EXPECT_EQ(*(at - 1), "");
      EXPECT_EQ(*(at - 2), "");
    }
    return Lines(at + 1, at + 1 + static_cast<long>(n));
  };
  EXPECT_EQ(section(out, " =>  Phase-dependent shift parameters ", 3),
            (Lines{"       Zero_Ph:       0.012000      0.000000      0.000000",
                   "      SyCos_Ph:      -0.034000      0.000000      0.000000",
                   "      SySin_Ph:       0.005000      0.000000      0.000000"}));
  EXPECT_EQ(section(sum, " =>  Phase-dependent shift parameters ", 3),
            (Lines{"       Zero_Ph:       0.012000      0.000000", "      SyCos_Ph:      -0.034000      0.000000",
                   "      SySin_Ph:       0.005000      0.000000"}));
  const Lines axes{"     Number of Preferred Orientation Directions:     2",
                   "     Number of Steps for Integration of cones around (hkl):    12",
                   "     Pref-hkl         March-Dollase(r)          Fraction  ",
                   "  1.00  0.00  1.00      1.2000   0.0000      0.3000   0.0000",
                   "  1.00  1.00  0.00      0.8000   0.0000      0.7000   0.0000"};
  // Unlike the phase shifts, the axes are printed with the same columns in the listing and in the
  // summary, so one expected block serves both.
  EXPECT_EQ(section(out, " =>  March-Dollase multi-axial model for preferred orientation ", 5), axes);
  EXPECT_EQ(section(sum, " =>  March-Dollase multi-axial model for preferred orientation ", 5), axes);
}

}  // namespace
