// The shift rule every refinable value follows, its box limits and their report, and the cycle's header,
// convergence and closing lines with the listing and summary flags that Sho and the cycle decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Cycle_Update.hpp"
#include "update/Vardex_Restraint_Reports.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PU = Vardex_Parameter_Update;
namespace CU = Vardex_Cycle_Update;
namespace RR = Vardex_Restraint_Reports;
using Lines = std::vector<std::string>;

// Run-sized arrays larger than the old fixed flag table, so that a parameter above 1800 can be recorded.
constexpr int Max_Param = 2000;

class Job {
 public:
  Job() : folder_("parameter_update") {
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    for (int k = 1; k <= D::NPHT; ++k) RD::Phase(k).Excluded = RD::L_False;
    RD::Run.Nph = 0;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 0;
    RD::Run.N_Refined = Max_Param;
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.allocate(Max_Param, 0);
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Out_Of_Limit_Count = 0;
  }
  ~Job() {
    engine_test::restore_standard_arrays();
  }
  static void limits(int p, float low, float high) {
    D::NUMPAR(p) = 1;
    D::VLIM1(p) = low;
    D::VLIM2(p) = high;
  }
  const std::string& dir() const { return folder_.path(); }

 private:
  engine_test::Scratch_Folder folder_;
};

struct Rule_Case {
  const char* what;
  int nre;
  bool limited;
  float low, high;
  float v, m, relax, vx, variance;
  int p;
  float v_new, shift, sigma;
  int out_count, jpout;  // entries made and the first entry
  bool records;
};

TEST(Common_Rule, Moves_Records_And_Clips) {
  const std::vector<Rule_Case> cases = {
      {"fixed value", 1, true, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.25f, 0.04f, 0, 0.5f, 0.0f, 0.0f, 0, 0, false},
      {"free value, relaxation and multiplier", 1, false, 0.0f, 0.0f, 0.5f, 2.0f, 0.5f, 0.25f, 0.04f, 7, 0.75f,
       0.25f, 0.4f, 0, 0, true},
      {"Nre 0 ignores the limits", 0, true, 0.0f, 0.6f, 0.5f, 1.0f, 1.0f, 0.25f, 0.04f, 7, 0.75f, 0.25f, 0.2f, 0, 0,
       true},
      {"below the lower limit", 1, true, 0.25f, 1.0f, 0.5f, 1.0f, 1.0f, -0.5f, -0.04f, 7, 0.25f, -0.5f, 0.2f, 1, -7,
       true},
      {"above the upper limit", 1, true, 0.0f, 0.625f, 0.5f, 1.0f, 1.0f, 0.25f, 0.04f, 1900, 0.625f, 0.25f, 0.2f, 1,
       1900, true},
      {"exactly at the upper limit", 1, true, 0.0f, 0.75f, 0.5f, 1.0f, 1.0f, 0.25f, 0.04f, 7, 0.75f, 0.25f, 0.2f, 0,
       0, true},
      {"exactly at the lower limit", 1, true, 0.25f, 1.0f, 0.5f, 1.0f, 1.0f, -0.25f, 0.04f, 7, 0.25f, -0.25f, 0.2f, 0,
       0, true},
      {"negative multiplier records nothing", 0, false, 0.0f, 0.0f, 0.5f, -1.0f, 1.0f, 0.25f, 0.04f, 7, 0.25f, -0.25f,
       0.2f, 0, 0, false},
  };
  for (const Rule_Case& c : cases) {
    Job job;
    RD::Run.Nre = c.nre;
    if (c.limited && c.p > 0) Job::limits(c.p, c.low, c.high);
    if (c.p > 0) {
      D::VX(c.p) = c.vx;
      D::RJAC(c.p, c.p) = c.variance;
      D::VALX(c.p) = -9.0f;
    }
    float v = c.v, shift = -1.0f, sigma = -1.0f;
    PU::Apply_Common_Rule(v, c.p, c.m, c.relax, shift, sigma);
    EXPECT_FLOAT_EQ(v, c.v_new) << c.what;
    EXPECT_FLOAT_EQ(shift, c.shift) << c.what;
    EXPECT_FLOAT_EQ(sigma, c.sigma) << c.what;
    EXPECT_EQ(PU::Out_Of_Limit_Count, c.out_count) << c.what;
    if (c.out_count > 0) {
      EXPECT_EQ(D::JPOUT(1), c.jpout) << c.what;
    }
    if (c.p == 0) continue;
    EXPECT_EQ(PU::Stored_Flags(c.p) != 0, c.records) << c.what;
    if (c.records) {
      // The recorded shift is the computed one, also when the value was clipped.
      EXPECT_FLOAT_EQ(D::VALX(c.p), c.v_new) << c.what;
      EXPECT_FLOAT_EQ(D::SVALX(c.p), c.sigma) << c.what;
      EXPECT_FLOAT_EQ(D::DVX(c.p), c.shift) << c.what;
    } else {
      EXPECT_FLOAT_EQ(D::VALX(c.p), -9.0f) << c.what;
    }
  }
}

TEST(Common_Rule, Second_Carrier_Follows_The_Applied_Shift) {
  Job job;
  RD::Run.Nre = 1;
  Job::limits(3, 0.0f, 0.625f);
  D::VX(3) = 0.25f;
  D::RJAC(3, 3) = 0.01f;
  float a = 0.5f, b = 0.5f, shift = 0.0f, sigma = 0.0f;
  PU::Apply_Common_Rule(a, 3, 1.0f, 1.0f, shift, sigma);
  PU::Apply_Common_Rule(b, 3, -1.0f, 1.0f, shift, sigma);
  EXPECT_FLOAT_EQ(a, 0.625f);
  EXPECT_FLOAT_EQ(b, 0.375f);  // moved by minus the clipped shift, not by minus the computed one
  EXPECT_EQ(PU::Out_Of_Limit_Count, 1);
  EXPECT_FLOAT_EQ(D::VALX(3), 0.625f);
  EXPECT_FLOAT_EQ(D::DVX(3), 0.25f);
}

TEST(Common_Rule, Only_Negative_Carriers_Record_Nothing) {
  Job job;
  RD::Run.Nre = 0;
  D::VX(4) = 0.125f;
  D::RJAC(4, 4) = 0.25f;
  D::VALX(4) = 3.0f;
  D::SVALX(4) = 4.0f;
  D::DVX(4) = 5.0f;
  float a = 1.0f, b = 2.0f, shift = 0.0f, sigma = 0.0f;
  PU::Apply_Common_Rule(a, 4, -1.0f, 1.0f, shift, sigma);
  PU::Apply_Common_Rule(b, 4, -2.0f, 1.0f, shift, sigma);
  EXPECT_FLOAT_EQ(a, 0.875f);
  EXPECT_FLOAT_EQ(b, 1.75f);
  EXPECT_FLOAT_EQ(sigma, 1.0f);
  EXPECT_EQ(PU::Stored_Flags(4), 0);
  EXPECT_FLOAT_EQ(D::VALX(4), 3.0f);
  EXPECT_FLOAT_EQ(D::SVALX(4), 4.0f);
  EXPECT_FLOAT_EQ(D::DVX(4), 5.0f);
}

TEST(Out_Of_Limits, Report_Lines_Widen_The_Parameter_Number) {
  Job job;
  Job::limits(3, 0.25f, 1.0f);
  Job::limits(1234, 0.0f, 2.5f);
  D::JPOUT(1) = -3;
  D::JPOUT(2) = 1234;
  const Lines expected = {"",
                          " => WARNING!! the following parameters have gone out of limits!",
                          "",
                          "  -> Parameter no.:   3 Fixed to:     0.2500",
                          "  -> Parameter no.: 1234 Fixed to:     2.5000",
                          " "};
  for (bool summary : {false, true}) {
    Lines sum;
    const Lines out = vxtest::CaptureUnit(job.dir(), 7, [&] {
      sum = vxtest::CaptureUnit(job.dir(), 8, [&] { PU::Report_Out_Of_Limits(summary, 2, 1234); });
    });
    vxtest::ExpectSameLines(out, expected, ".out");
    vxtest::ExpectSameLines(sum, summary ? expected : Lines{}, ".sum");
  }
}

struct Cycle_Output {
  Lines out, sum, screen;
};

Cycle_Output run_cycle(const Job& job, int cycle, int state, const RR::Cycle_Chi2& chi2 = {}) {
  Cycle_Output o;
  engine_test::Screen_Capture screen("cycle_screen.txt");
  o.out = vxtest::CaptureUnit(job.dir(), 7, [&] {
    o.sum = vxtest::CaptureUnit(job.dir(), 8, [&] { CU::Write_New_Parameters(cycle, state, chi2); });
  });
  o.screen = screen.lines();
  return o;
}

const std::string Plus_Line = " " + std::string(120, '+');
const std::string Chi2_Line = " => Global user-weigthed Chi2 (Bragg contrib.):   1.23    ";
const std::string Chi2_Screen = "  => Global user-weigthed Chi2 (Bragg contrib.):          1.2345";

TEST(Cycle_Listing, Sho_And_The_Cycle_Decide_The_Flags) {
  struct Case {
    const char* what;
    int sho, cycle, ncy, state;
    Lines out, sum, screen;
  };
  const Lines header = {Plus_Line, "", " => CYCLE No.:    2"};
  const Lines results = {"", " ==> RESULTS OF REFINEMENT:", "", "", " => No. of fitted parameters:   12", ""};
  auto cat = [](std::vector<Lines> parts) {
    Lines l;
    for (const Lines& p : parts) l.insert(l.end(), p.begin(), p.end());
    return l;
  };
  const std::vector<Case> cases = {
      {"Sho 0, intermediate cycle", 0, 2, 5, 0, cat({header, {"", Chi2_Line}}), {}, {Chi2_Screen}},
      {"Sho 1, intermediate cycle", 1, 2, 5, 0, {}, {}, {Chi2_Screen}},
      {"Sho 1, last cycle", 1, 2, 2, 0, cat({header, {"", Chi2_Line}}), cat({results, {"", Chi2_Line}}),
       {Chi2_Screen}},
      {"Sho 1, converged", 1, 2, 5, 123,
       cat({header,
            {" =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero", "", Chi2_Line}}),
       cat({results, {"", Chi2_Line}}),
       {"  ", " =>  Convergence reached at this CYCLE !!!!: CYCLE No.       2", Chi2_Screen}},
  };
  for (const Case& c : cases) {
    Job job;
    RD::Run.Sho = c.sho;
    RD::Run.NCY = c.ncy;
    RD::Run.N_Refined = 12;
    const Cycle_Output o = run_cycle(job, c.cycle, c.state, {.Chi2 = 1.2345f});
    vxtest::ExpectSameLines(o.out, c.out, std::string(c.what) + " .out");
    vxtest::ExpectSameLines(o.sum, c.sum, std::string(c.what) + " .sum");
    vxtest::ExpectSameLines(o.screen, c.screen, std::string(c.what) + " screen");
    EXPECT_EQ(PU::Listing_Flag, !c.out.empty()) << c.what;
    EXPECT_EQ(PU::Summary_Flag, !c.sum.empty()) << c.what;
  }
}

TEST(Cycle_Listing, Fitted_Parameter_Count_Widens) {
  Job job;
  RD::Run.NCY = 1;
  RD::Run.N_Refined = 12345;
  const Cycle_Output o = run_cycle(job, 1, 0);
  ASSERT_GE(o.sum.size(), 5u);
  EXPECT_EQ(o.sum[4], " => No. of fitted parameters: 12345");
}

TEST(Cycle_Listing, Entry_Resets_The_Work_State) {
  Job job;
  RD::Run.NPATT = 3;
  RD::Run.Refine_Pattern(1) = 0;
  RD::Run.Refine_Pattern(2) = 0;
  RD::Run.Refine_Pattern(3) = 0;
  RD::Pattern(1).Iwg = 1;  // maximum likelihood, but the pattern is not refined
  RD::Run.Sho = 1;
  RD::Run.NCY = 5;
  RD::Run.Nre = 1;
  RD::Run.N_Refined = 20;
  Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.allocate(10, 1);
  Vardex_Test_Access::values<PU::Parameter_Update_Store>().Out_Of_Limit_Count = 7;
  Vardex_Test_Access::values<PU::Parameter_Update_Store>().Fit_Method_Text(80) = "M.L.";
  for (int p = 1; p <= 20; ++p) D::IANA(p) = 1;
  run_cycle(job, 1, 0);
  EXPECT_EQ(PU::Stored_Flags.size(), Max_Param);
  EXPECT_EQ(PU::Stored_Flags(1), 0);
  EXPECT_EQ(PU::Out_Of_Limit_Count, 0);
  EXPECT_EQ(D::IANA(20), 0);
  EXPECT_EQ(PU::Fit_Method_Text(1).trimmed(), "L.S.");
  EXPECT_EQ(PU::Fit_Method_Text(80).trimmed(), "L.S.");
}

TEST(Cycle_Listing, Excluded_Phase_Is_Neither_Shifted_Nor_Listed) {
  Job job;
  RD::Run.Nph = 2;
  RD::Run.Nre = 0;
  for (int k = 1; k <= 2; ++k) {
    RD::Phase(k).Nat = 1;
    RD::Phase(k).Jbt = 0;
    RD::Phase(k).Name = k == 1 ? "Excluded" : "Kept";
  }
  RD::Phase(1).Excluded = RD::L_True;
  for (int row = 1; row <= 2; ++row) {
    RD::Atoms(row).Atom = row == 1 ? "A1" : "B1";
    RD::Atoms(row).Val(1) = 0.5f;
    RD::Atoms(row).Num(1) = row;
    RD::Atoms(row).Code(1) = 1.0f;
    D::VX(row) = 0.25f;
  }
  const Cycle_Output o = run_cycle(job, 1, 0);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), 0.5f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(1), 0.75f);
  bool first = false, second = false;
  for (const std::string& l : o.out) {
    if (l.rfind(" => Phase  1 Name:", 0) == 0) first = true;
    if (l.rfind(" => Phase  2 Name: Kept", 0) == 0) second = true;
  }
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
}

TEST(Cycle_Listing, Clipping_Without_Listing_Is_Not_Reported) {
  for (int sho : {0, 1}) {
    Job job;
    RD::Run.Sho = sho;
    RD::Run.NCY = 3;
    RD::Run.Nre = 1;
    RD::Run.N_Refined = 1;
    RD::Run.Nph = 1;
    RD::Phase(1).Nat = 1;
    RD::Atoms(1).Atom = "O1";
    RD::Atoms(1).Val(4) = 0.5f;
    RD::Atoms(1).Num(4) = 1;
    RD::Atoms(1).Code(4) = 1.0f;
    Job::limits(1, 0.0f, 0.625f);
    D::VX(1) = 0.5f;
    const Cycle_Output o = run_cycle(job, 1, 0);
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(4), 0.625f) << sho;
    bool reported = false;
    for (const std::string& l : o.out)
      if (l == "  -> Parameter no.:   1 Fixed to:     0.6250") reported = true;
    EXPECT_EQ(reported, sho == 0) << sho;
  }
}

}  // namespace
