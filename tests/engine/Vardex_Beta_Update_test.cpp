// Anisotropic betas of a phase in the cycle: shifts through the multipliers of the site relations, the exact rows
// of the listing and the summary, and the principal-axis analysis of each tensor.
#include "update/Vardex_Beta_Update.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"
#include "update/Vardex_Parameter_Update.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace PU = Vardex_Parameter_Update;
namespace BU = Vardex_Beta_Update;
namespace A = Vardex_Run_Data::atom;
using Lines = std::vector<std::string>;

// Upper bound for the parameter numbers of these tests; it sizes both the engine's small arrays
// and Stored_Flags, so a test that uses a number above 20 must raise it.
constexpr int Max_Param = 20;

// Holds the smallest run state a beta update needs: one crystal phase with two atoms, Zn and O,
// and one refined pattern. The state itself is global, so a test sets atoms, shifts and variances
// directly after building the job, then calls run or report and compares the captured lines.
class Job {
 public:
  explicit Job(vx::rt::V3<float> lengths = {4.0f, 4.0f, 4.0f}) : folder_("beta_update") {
    // The arrays must exist before a test writes shifts and variances, and the defaults are set
    // before the fields below so that they cannot overwrite them.
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    RD::Run.Nph = 1;
    RD::Run.NPATT = 1;
    RD::Run.Refine_Pattern(1) = 1;
    RD::Run.N_Refined = 2;
    RD::Run.R_an = 1.0f;
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Jbt = 0;
    ph.Nat = 2;
    // Level 1 makes the phase count as having anisotropic atoms; SummaryAndSection sets it to 0
    // and expects no output at all.
    ph.Atom_Line_Level = 1;
    ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, vx::rt::V3<float>{90.0f, 90.0f, 90.0f}, RD::Phase_Cell(ph));
    RD::Atoms(1).Atom = "Zn";
    RD::Atoms(1).N_t = 2;
    RD::Atoms(2).Atom = "O";
    RD::Atoms(2).N_t = 0;
    Vardex_Test_Access::values<PU::Parameter_Update_Store>().Stored_Flags.allocate(Max_Param, 0);
  }
  // Puts the global arrays back, so two jobs must not overlap: the second would lose its arrays
  // when the first ends.
  ~Job() { engine_test::restore_standard_arrays(); }
  Lines out, sum;
  void run(bool listing, bool summary) {
    // The captures are nested so that a single update fills both: unit 7 goes to out and unit 8 to
    // sum. A second call would apply the shifts twice.
    out = vxtest::CaptureUnit(folder_.path(), 7, [&] {
      sum = vxtest::CaptureUnit(folder_.path(), 8, [&] { BU::Update_Phase_Betas(1, listing, summary); });
    });
  }
  // Takes the betas already multiplied by 1E04, in the order B11, B22, B33, B12, B13, B23, whereas
  // the atoms' Val holds them unscaled: 125 here is 0.0125 there.
  Lines report(const vx::rt::FVec<float, 6>& b) {
    return vxtest::CaptureUnit(folder_.path(), 7, [&] { BU::Thermal_Ellipsoid_Report(1, b); });
  }

 private:
  engine_test::Scratch_Folder folder_;
};

std::string f(const char* fmt, float v) { return vx::rt::sformat(fmt, v); }

}  // namespace

// A beta tied to another with multiplier 0.5 moves by half the parameter's shift and has half its deviation.
TEST(Beta_Update, SharedParameterWithMultiplier) {
  Job job;
  RD::Control_Atom_Record& a = RD::Atoms(1);
  a.Val(A::Beta11) = 0.01f;
  a.Val(A::Beta22) = 0.01f;
  a.Val(A::Beta33) = 0.02f;
  a.Val(A::Beta12) = 0.005f;
  for (int s : {A::Beta11, A::Beta22}) {
    a.Num(s) = 1;
    a.Code(s) = 1.0f;
  }
  // The same parameter number as Beta11 and Beta22, so one shift drives all three: 0.005 + 0.5 x
  // 0.002 = 0.006.
  a.Num(A::Beta12) = 1;
  a.Code(A::Beta12) = 0.5f;
  a.Num(A::Beta33) = 2;
  a.Code(A::Beta33) = 1.0f;
  D::VX(1) = 0.002f;
  // The diagonal of RJAC acts as the variance: sqrt(1E-06) = 0.001 for B11 and B22, halved to
  // 0.0005 for B12, and sqrt(4E-06) = 0.002 for B33.
  D::RJAC(1, 1) = 1.0e-6f;
  D::VX(2) = -0.001f;
  D::RJAC(2, 2) = 4.0e-6f;
  job.run(true, false);
  EXPECT_FLOAT_EQ(a.Val(A::Beta11), 0.012f);
  EXPECT_FLOAT_EQ(a.Val(A::Beta22), 0.012f);
  EXPECT_FLOAT_EQ(a.Val(A::Beta12), 0.006f);
  EXPECT_FLOAT_EQ(a.Val(A::Beta33), 0.019f);
  const Lines want = {
      "",
      " Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33      SB33",
      "              B12      DB12      SB12       B13      DB13      SB13       B23      DB23      SB23",
      " Zn      0.012000  0.002000  0.001000  0.012000  0.002000  0.001000  0.019000 -0.001000  0.002000",
      "         0.006000  0.001000  0.000500  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000",
      " O       0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000",
      "         0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000",
  };
  vxtest::ExpectSameLines(job.out, want, ".out");
  EXPECT_TRUE(job.sum.empty());
}

// The summary lists every atom times 1E04 and analyses each tensor in the .out; a phase without anisotropic atoms
// has no section.
TEST(Beta_Update, SummaryAndSection) {
  {
    // The inner block destroys this job before the next one is built, as both work on the same
    // global arrays.
    Job job;
    RD::Atoms(1).Val(A::Beta11) = 0.0125f;
    RD::Atoms(1).Val(A::Beta22) = 0.0125f;
    RD::Atoms(1).Val(A::Beta33) = 0.0125f;
    job.run(false, true);
    const Lines sum = {
        "",
        " =>   Anisotropic Betas*1E04",
        "",
        " Name        B11     B22     B33     B12     B13     B23  ",
        "            sB11    sB22    sB33    sB12    sB13    sB23  ",
        "",
        " Zn        125.0   125.0   125.0     0.0     0.0     0.0",
        "             0.0     0.0     0.0     0.0     0.0     0.0",
        " O           0.0     0.0     0.0     0.0     0.0     0.0",
        "             0.0     0.0     0.0     0.0     0.0     0.0",
    };
    vxtest::ExpectSameLines(job.sum, sum, ".sum");
    // two reports of 14 lines each
    EXPECT_EQ(job.out.size(), 28u);
  }
  Job job;
  RD::Phase(1).Atom_Line_Level = 0;
  job.run(true, true);
  EXPECT_TRUE(job.out.empty());
  EXPECT_TRUE(job.sum.empty());
}

// Isotropic betas of a cubic cell of 4 A: three equal eigenvalues b a^2 / (2 pi^2) 1E-04, Uequiv the same and
// Bequiv 8 pi^2 Uequiv.
TEST(Thermal_Ellipsoid_Report, IsotropicCubic) {
  Job job;
  const Lines out = job.report(vx::rt::FVec<float, 6>{125.0f, 125.0f, 125.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  // 0.0125 x 16 / (2 pi^2) = 0.01013, whose root is the 0.10066 expected in the R.M.S. table;
  // Bequiv is 4 x 16 x 0.0125 = 0.8. Only the first 15 columns are compared, because equal
  // eigenvalues leave the directions of the eigenvectors undetermined.
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(out[static_cast<size_t>(i)].substr(0, 15), "        0.01013");
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], "    Isotropic temperature factor Uequiv(A**2):   0.0101");
  EXPECT_EQ(out[7], "    Isotropic temperature factor Bequiv(A**2):   0.8000");
  EXPECT_EQ(out[8], "");
  EXPECT_EQ(out[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  EXPECT_EQ(out[10].substr(0, 15), "        0.10066");
}

// A diagonal tensor of an orthorhombic cell has its axes along a, b and c.
TEST(Thermal_Ellipsoid_Report, OrthorhombicAxes) {
  // Three different edges and betas give three distinct eigenvalues, about 0.00811, 0.02533 and
  // 0.05471, so each axis is determined up to its sign.
  Job job({4.0f, 5.0f, 6.0f});
  const Lines out = job.report(vx::rt::FVec<float, 6>{100.0f, 200.0f, 300.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_EQ(out.size(), 14u);
  std::vector<float> eigen, angles;
  for (int i = 2; i <= 4; ++i) eigen.push_back(std::stof(out[static_cast<size_t>(i)].substr(5, 10)));
  // Sorting keeps the test independent of the order in which the eigenvalues are listed.
  std::sort(eigen.begin(), eigen.end());
  const double twopi2 = 2.0 * 3.141592653589793 * 3.141592653589793;
  EXPECT_NEAR(eigen[0], 1.0e-4 * 100.0 * 16.0 / twopi2, 1.0e-5);
  EXPECT_NEAR(eigen[1], 1.0e-4 * 200.0 * 25.0 / twopi2, 1.0e-5);
  EXPECT_NEAR(eigen[2], 1.0e-4 * 300.0 * 36.0 / twopi2, 1.0e-5);
  for (int i = 10; i <= 12; ++i) {
    const std::string& l = out[static_cast<size_t>(i)];
    int zero = 0, right = 0;
    for (int j = 0; j < 3; ++j) {
      // The three angles stand in fields of 11 columns starting at column 29, counted from 0.
      const float a = std::stof(l.substr(static_cast<size_t>(29 + 11 * j), 11));
      // An eigenvector may point either way along its axis, so 180 degrees is as good as 0.
      if (std::fabs(a) < 1.0e-3f || std::fabs(a - 180.0f) < 1.0e-3f) ++zero;
      if (std::fabs(a - 90.0f) < 1.0e-3f) ++right;
    }
    EXPECT_EQ(zero, 1) << l;
    EXPECT_EQ(right, 2) << l;
  }
  EXPECT_EQ(out[13], " ");
}

// A tensor with a negative eigenvalue: one warning, Uequiv and Bequiv from the signed sum, no R.M.S. table.
TEST(Thermal_Ellipsoid_Report, NonPositiveDefinite) {
  Job job;
  // With B12 = 50 against a diagonal of 10, the a-b block has eigenvalues proportional to 10 + 50
  // = 60 and 10 - 50 = -40; the third is 10.
  const Lines out = job.report(vx::rt::FVec<float, 6>{10.0f, 10.0f, 10.0f, 50.0f, 0.0f, 0.0f});
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], "   -> Matrix U non-positive definite! ");
  // The signed sum 60 - 40 + 10 equals the trace 30, so Uequiv is 30 x 16 / (2 pi^2) x 1E-04 / 3,
  // about 0.00081, and stays positive despite the negative eigenvalue.
  const float u = (10.0f * 3.0f) * 16.0f / (2.0f * 9.8696044f) * 1.0e-4f / 3.0f;
  EXPECT_EQ(out[8], "    Isotropic temperature factor Uequiv(A**2): " + f("(f8.4)", u));
  // The root of a negative eigenvalue would print as nan, so no line may contain one.
  for (const std::string& l : out) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
  for (const std::string& l : out) EXPECT_EQ(l.find("R.M.S."), std::string::npos) << l;
}
