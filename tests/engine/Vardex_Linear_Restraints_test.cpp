// General linear restraints in the normal equations: weights, the upper triangle, inert terms and the sums.
#include "cycle/Vardex_Linear_Restraints.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"
#include "update/Vardex_Restraint_Reports.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace LR = Vardex_Linear_Restraints;
namespace RR = Vardex_Restraint_Reports;

namespace {

// Number of parameters the small arrays are allocated for. The tests keep refined parameters
// within 1 to 6, use 9 as one that exists but is not refined, and use 12 + 5 = 17 as one past the
// end.
constexpr int Max_Param = 12;

// Gives each test small arrays and an empty restraint store, so that an expected zero in the
// matrix or vector means the call added nothing.
class LinearRestraintsTest : public vxtest::UnitListingTest {
 protected:
  LinearRestraintsTest() : vxtest::UnitListingTest("vx_linear_restraints_") {}
  void SetUp() override {
    vxtest::UnitListingTest::SetUp();
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    LR::Reset_Linear_Restraints_Variables();
  }
  void TearDown() override {
    // The steps of SetUp are undone in reverse, with the base fixture last. The restraint results
    // and run data are global, so values left here would reach the next test.
    LR::Reset_Linear_Restraints_Variables();
    RD::Set_Control_Defaults();
    engine_test::restore_standard_arrays();
    vxtest::UnitListingTest::TearDown();
  }
  // Restraint i: target, sigma and (coefficient, parameter) terms.
  static void set(int i, float target, float sigma, const std::vector<std::pair<float, int>>& terms) {
    // Restraints, coefficients and parameters are numbered from 1, hence the shift by one from the
    // vector index below.
    RD::Linear_Restraint& r = RD::Run.Linear_Restraints(i);
    r.Value = target;
    r.Sigma = sigma;
    r.N_Coeff = static_cast<int>(terms.size());
    for (size_t j = 0; j < terms.size(); ++j) {
      r.Coeff(static_cast<int>(j) + 1) = terms[j].first;
      r.Param(static_cast<int>(j) + 1) = terms[j].second;
    }
    // The count only grows here: after restraint 2 is set, restraint 1 stays active in later calls
    // too.
    RD::Run.NLI = std::max(RD::Run.NLI, i);
  }
  // Sums absolute values over both triangles, so entries of opposite sign cannot cancel and a
  // result of 0 means that no element was touched.
  static float matrix_sum() {
    float s = 0.0f;
    for (int i = 1; i <= Max_Param; ++i)
      for (int j = 1; j <= Max_Param; ++j) s += std::abs(D::RJAC(i, j));
    return s;
  }
};

// Here r = 1.0 - 1.2 = -0.2 and w = 2 / 0.1^2 = 200. The vector gains w r = -40, the diagonal
// gains w = 200, and the sum is w r^2 = 8. The starting 1.0 and 5.0 show that the call adds to
// what the arrays hold and does not overwrite it.
TEST_F(LinearRestraintsTest, OneTermPullsTheParameterToItsTargetWithWeightChi2OverSigmaSquared) {
  D::VALX(3) = 1.2f;
  D::VX(3) = 1.0f;
  D::RJAC(3, 3) = 5.0f;
  set(1, 1.0f, 0.1f, {{1.0f, 3}});
  LR::Add_Linear_Restraints(2.0f, 6);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Value(1), 1.2f);
  EXPECT_NEAR(D::VX(3), 1.0f - 40.0f, 1e-3);
  EXPECT_NEAR(D::RJAC(3, 3), 5.0f + 200.0f, 1e-2);
  EXPECT_NEAR(LR::Linear_Restraint_Sum, 8.0f, 1e-4);
}

TEST_F(LinearRestraintsTest, TwoParametersFillTheUpperTriangleOnceAndARepeatedOneActsAsTheSummedCoefficient) {
  D::VALX(5) = 0.3f;
  D::VALX(2) = 0.5f;
  set(1, 1.0f, 1.0f, {{1.0f, 5}, {1.0f, 2}});  // occupancies adding to one: r = 0.2
  LR::Add_Linear_Restraints(1.0f, 6);
  // The terms name parameter 5 before 2, yet their product must land in row 2, column 5, whatever
  // the order in the restraint.
  EXPECT_FLOAT_EQ(D::RJAC(2, 5), 1.0f);
  EXPECT_FLOAT_EQ(D::RJAC(5, 2), 0.0f);
  EXPECT_FLOAT_EQ(D::RJAC(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(D::RJAC(5, 5), 1.0f);
  EXPECT_NEAR(D::VX(2), 0.2f, 1e-6);
  EXPECT_NEAR(D::VX(5), 0.2f, 1e-6);

  // 0.5 p4 + 1.5 p4 = 2 p4.
  D::VALX(4) = 1.0f;
  set(2, 3.0f, 1.0f, {{0.5f, 4}, {1.5f, 4}});
  // The next call adds restraint 1 a second time as well. It has no term in parameter 4, so the
  // difference from this value is the share of restraint 2 alone: w (0.5 + 1.5)^2 = 4. Squaring
  // the terms separately would give only 2.5.
  const float before = D::RJAC(4, 4);
  LR::Add_Linear_Restraints(1.0f, 6);
  EXPECT_FLOAT_EQ(D::RJAC(4, 4) - before, 4.0f);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Value(2), 2.0f);
}

// The second argument, 6, is the refined count, so parameter 9 has a value but no row in the
// normal equations.
TEST_F(LinearRestraintsTest, FixedTermsCountInTheValueAndTheSumOnly) {
  D::VALX(0) = 0.25f;
  D::VALX(9) = 0.5f;
  // Parameter 0, a number above the refined count, and one past VALX (taken as 0).
  set(1, 1.0f, 0.5f, {{2.0f, 0}, {1.0f, 9}, {1.0f, Max_Param + 5}});
  LR::Add_Linear_Restraints(1.0f, 6);
  // 2 x 0.25 + 1 x 0.5 = 1.0. The term numbered 17 adds nothing; it does not pick up the 0.25
  // stored at index 0.
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Value(1), 1.0f);
  EXPECT_FLOAT_EQ(matrix_sum(), 0.0f);
  for (int i = 1; i <= Max_Param; ++i) EXPECT_EQ(D::VX(i), 0.0f) << i;
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Sum, 0.0f);  // r = 0

  // The value becomes 0.5 + 1.0 = 1.5. With r = 0 above, the sum would be 0 even if fixed terms
  // were ignored; now it must be 4 x 0.25 = 1 while the matrix stays empty.
  D::VALX(9) = 1.0f;  // r = -0.5, w = 4
  LR::Add_Linear_Restraints(1.0f, 6);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Sum, 1.0f);
  EXPECT_FLOAT_EQ(matrix_sum(), 0.0f);
}

TEST_F(LinearRestraintsTest, NoRestraintsOrANonPositiveSigmaAddNothing) {
  D::VALX(1) = 2.0f;
  set(1, 1.0f, 0.0f, {{1.0f, 1}});
  LR::Add_Linear_Restraints(1.0f, 6);
  // The value is still calculated when sigma is 0; only the weight, which would divide by sigma
  // squared, is left out.
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Value(1), 2.0f);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Sum, 0.0f);
  EXPECT_FLOAT_EQ(matrix_sum(), 0.0f);
  EXPECT_FLOAT_EQ(D::VX(1), 0.0f);

  RD::Run.Linear_Restraints(1).Sigma = 1.0f;
  LR::Add_Linear_Restraints(1.0f, 6);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Sum, 1.0f);
  // The previous call left a sum of 1, so the 0 expected next shows that the sum is cleared even
  // when there is no restraint to loop over.
  RD::Run.NLI = 0;
  LR::Add_Linear_Restraints(1.0f, 6);
  EXPECT_FLOAT_EQ(LR::Linear_Restraint_Sum, 0.0f);
}

TEST_F(LinearRestraintsTest, TheReportListsEachRestraintItsEquationAndTheSummary) {
  // Two occupancies whose difference is held at 0: 0.25 and 0.20 before this cycle's shifts of 0.01 and -0.02.
  D::VALX(1) = 0.26f;
  // The equation line prints values as they were before the shift, VALX - DVX: 0.26 - 0.01 = 0.25
  // and 0.18 + 0.02 = 0.20.
  D::DVX(1) = 0.01f;
  D::VALX(2) = 0.18f;
  D::DVX(2) = -0.02f;
  set(1, 0.0f, 0.01f, {{1.0f, 1}, {-1.0f, 2}});
  RD::Run.Linear_Restraints(1).Identifier = "Occ_diff";
  // The report reads the stored value and sum, which are set by hand here without a call to
  // Add_Linear_Restraints. They give (0 - 0.05) / 0.01 = -5, then 50 / 2 = 25 for the sum without
  // Chi2, and 50 / 400 = 0.125 for the ratio.
  Vardex_Test_Access::values<LR::Linear_Restraints_Store>().Linear_Restraint_Value(1) = 0.05f;
  Vardex_Test_Access::values<LR::Linear_Restraints_Store>().Linear_Restraint_Sum = 50.0f;
  const RR::Cycle_Chi2 chi2{.Chi2 = 2.0f, .Weighted_Sum = 400.0f};
  const vxtest::Lines summary = Capture(8, [] {});
  const vxtest::Lines out = Capture(7, [&] { RR::Write_Linear_Restraint_Report(true, false, chi2); });
  const std::string equation =
      "    - Equation# 1 ->    1.00000*   0.25000+  -1.00000*   0.20000 =    0.05000        Obs:   0.00000";
  EXPECT_EQ(equation.size(), 99u);
  vxtest::ExpectSameLines(out, {"", "", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm", "",
                                "    Indentifier: Occ_diff         0.00000   0.05000    -5.00000", equation, "",
                                " => Sum Restraints(linear):",
                                "         Sum{W(Vobs-Vcal)**2}/  1 =    25.0         LR/S2 =     0.12500",
                                "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =    50.0    ",
                                "    S2=      Sum{w(yobs-ycal)**2} =    400.    "});
  // Only the summary block on the summary file; nothing at all without restraints.
  const vxtest::Lines sum = Capture(8, [&] { RR::Write_Linear_Restraint_Report(false, true, chi2); });
  ASSERT_EQ(sum.size(), 5u);
  EXPECT_EQ(sum[1], " => Sum Restraints(linear):");
  RD::Run.NLI = 0;
  EXPECT_TRUE(Capture(7, [&] { RR::Write_Linear_Restraint_Report(true, true, chi2); }).empty());
}

TEST_F(LinearRestraintsTest, TenTermsMakeAWholeEquationLine) {
  std::vector<std::pair<float, int>> terms;
  for (int k = 1; k <= 10; ++k) {
    terms.push_back({1.0f, k});
    D::VALX(k) = 0.1f;
  }
  set(1, 1.0f, 0.1f, terms);
  Vardex_Test_Access::values<LR::Linear_Restraints_Store>().Linear_Restraint_Value(1) = 1.0f;
  const vxtest::Lines out = Capture(7, [] { RR::Write_Linear_Restraint_Report(true, false, {}); });
  // Stops the test before index 5, the equation line, is read from a report that is too short.
  ASSERT_GE(out.size(), 6u);
  // A lead of 21 characters, ten terms of 21, nine plus signs and a tail of 35 make 275. The same
  // count for two terms gives the 99 of the test above.
  EXPECT_EQ(out[5].size(), 275u);
  EXPECT_EQ(out[5].substr(out[5].size() - 35), " =    1.00000        Obs:   1.00000");
}

}  // namespace
