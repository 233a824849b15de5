// The final parameter report: inverse matrix with the shifts, the correlated pairs and the symbolic names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Parameter_Report.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PR = Vardex_Parameter_Report;

const std::string Names_Dashes = "     " + std::string(65, '-');

class Report : public vxtest::UnitListingTest {
 protected:
  Report() : UnitListingTest("vx_parameter_report_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    RD::Set_Control_Defaults();
  }
  void TearDown() override {
    for (auto* v : {&D::VALX, &D::SVALX, &D::VX}) v->deallocate();
    D::NAMPAR.deallocate();
    D::RJAC.deallocate();
    UnitListingTest::TearDown();
  }
  // npar parameters named P1, P2, ... with value i and sigma i/10; the matrix is the identity.
  void parameters(int npar, int mat) {
    RD::Run.N_Refined = npar;
    RD::Run.Mat = mat;
    const int m = std::max(npar, 1);
    D::VALX.allocate_range(0, m, 0.0f);
    D::SVALX.allocate_range(0, m, 0.0f);
    D::VX.allocate(m, 0.0f);
    D::NAMPAR.allocate(m, vx::rt::Text<20>());
    D::RJAC.allocate(m, m, 0.0f);
    for (int i = 1; i <= npar; ++i) {
      D::NAMPAR(i) = "P" + std::to_string(i);
      D::VALX(i) = static_cast<float>(i);
      D::SVALX(i) = static_cast<float>(i) / 10.0f;
      D::VX(i) = 0.001f * static_cast<float>(i);
      D::RJAC(i, i) = 1.0f;
    }
  }
  static int count(const vxtest::Lines& l, const std::string& s) {
    return static_cast<int>(std::count(l.begin(), l.end(), s));
  }
};

// Compared by hand with the formats once: (/,A,/) title; (4X,50I11) column numbers; rows with the built
// (i4,  3g11.3,g14.3) (G11.3: fixed with 4 trailing blanks for 0.1 <= |x| < 1000, E form otherwise);
// (/,/,A) correlation title; (A,A,A,A,I4,A) with the names at their 20 characters and the second followed by
// "  -> "; the names block (/,5X,A) / (5X,A) / (5X,A,/) and (5X,A,I4,A,A,G18.8,A,G18.8,A).
TEST_F(Report, ThreeParametersWithMatrix) {
  parameters(3, 3);
  D::RJAC(1, 2) = D::RJAC(2, 1) = 0.6f;
  D::RJAC(2, 3) = D::RJAC(3, 2) = -0.8f;
  D::RJAC(3, 3) = 4.0f;
  const vxtest::Lines got = Capture(7, [] {
    PR::Write_Matrix_And_Correlations(7);
    PR::Write_Symbolic_Names(7);
  });
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine/final", "parameter_report_three.txt"));
}

TEST_F(Report, CorrelationsAboveFiftyPercentOnly) {
  struct Case {
    const char* what;
    float p11, p22, p12;
    bool listed;
    int percent;
  };
  for (const Case c : {Case{"50.5% rounds to 51", 1.0f, 1.0f, 0.505f, true, 51},
                       Case{"50.4% rounds to 50", 1.0f, 1.0f, 0.504f, false, 0},
                       Case{"-80% is not listed", 1.0f, 1.0f, -0.8f, false, 0},
                       Case{"negative diagonal product turns the sign", -1.0f, 1.0f, -0.9f, true, 90},
                       Case{"zero variance is skipped", 0.0f, 1.0f, 0.9f, false, 0}}) {
    SCOPED_TRACE(c.what);
    parameters(2, 1);
    D::RJAC(1, 1) = c.p11;
    D::RJAC(2, 2) = c.p22;
    D::RJAC(1, 2) = c.p12;
    const vxtest::Lines got = Capture(7, [] { PR::Write_Matrix_And_Correlations(7); });
    // Mat 1: no matrix, only the correlation block.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[2], " => Parameters with Correlation greater that 50% ==>");
    ASSERT_EQ(got.size(), c.listed ? 4u : 3u);
    if (c.listed) {
      EXPECT_EQ(got[3], " -> Correlation of parameter: P1                        with: P2                    -> " +
                            vx::rt::sformat("(i4)", c.percent) + "%");
    }
    TearDown();
    SetUp();
  }
}

TEST_F(Report, CountsDecideTheBlocks) {
  struct Case {
    int npar, mat;
    bool matrix, correlations;
  };
  for (const Case c : {Case{0, 3, false, false}, Case{1, 3, false, false}, Case{2, 0, false, false},
                       Case{2, 2, false, true}, Case{2, 3, true, true}}) {
    SCOPED_TRACE(std::to_string(c.npar) + " parameters, Mat " + std::to_string(c.mat));
    parameters(c.npar, c.mat);
    const vxtest::Lines got = Capture(7, [] {
      PR::Write_Matrix_And_Correlations(7);
      PR::Write_Symbolic_Names(7);
    });
    EXPECT_EQ(count(got, " ==> Inverse of the LSQ matrix and final list of shifts:"), c.matrix ? 1 : 0);
    EXPECT_EQ(count(got, " => Parameters with Correlation greater that 50% ==>"), c.correlations ? 1 : 0);
    EXPECT_EQ(count(got, "      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"), 1);
    EXPECT_EQ(count(got, Names_Dashes), 2);
    int names = 0;
    for (const std::string& l : got) names += l.rfind("      ->  Parameter number ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(names, c.npar);
    TearDown();
    SetUp();
  }
}

TEST_F(Report, AnnealingHead) {
  parameters(1, 0);
  RD::Run.Cry = 3;
  const vxtest::Lines got = Capture(7, [] { PR::Write_Symbolic_Names(7); });
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[1], "     " + std::string(87, '-'));
  EXPECT_EQ(got[2], "      SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:");
  EXPECT_EQ(got[5], "      ->  Parameter number    1 : P1                       1.0000000    ( +/-    0.10000000     )");
}

// The column numbers go 50 to a line; the rows carry every column, however many parameters there are.
TEST_F(Report, WideMatricesKeepTheirRows) {
  for (int npar : {120, 1000}) {
    SCOPED_TRACE(npar);
    parameters(npar, 3);
    const vxtest::Lines got = Capture(7, [] { PR::Write_Matrix_And_Correlations(7); });
    const int column_lines = (npar + 49) / 50;
    ASSERT_GT(got.size(), static_cast<size_t>(3 + column_lines + npar));
    EXPECT_EQ(got[3].size(), 4u + 50u * 11u);
    EXPECT_EQ(got[3].substr(0, 15), "              1");
    EXPECT_EQ(got[2 + column_lines].size(), 4u + static_cast<size_t>(npar - 50 * (column_lines - 1)) * 11u);
    EXPECT_EQ(got[3 + column_lines].substr(0, 4), "   1") << "the column numbers took another number of lines";
    const std::string& last_row = got[3 + column_lines + npar - 1];
    EXPECT_EQ(last_row.size(), 4u + static_cast<size_t>(npar) * 11u + 14u);
    EXPECT_EQ(last_row.substr(0, 4), vx::rt::sformat("(i4)", npar));
    TearDown();
    SetUp();
  }
}

// The names of the NaCl refinement job as its set-up gives them, with values, deviations and a correlation filled here.
TEST(NaCl, ReportCarriesTheJobsNames) {
  engine_test::Scratch_Folder folder("parameter_report_nacl");
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  engine_test::close_job();
  const int npar = RD::Run.N_Refined;
  ASSERT_GE(npar, 3);
  D::RJAC.allocate(npar, npar, 0.0f);
  for (int i = 1; i <= npar; ++i) {
    D::RJAC(i, i) = 0.04f;
    D::VALX(i) = 0.5f * static_cast<float>(i);
    D::SVALX(i) = 0.01f;
  }
  D::RJAC(2, 3) = -0.03f;  // -75%
  D::RJAC(1, 3) = 0.03f;   // 75%
  RD::Run.Mat = 1;
  const vxtest::Lines got = vxtest::CaptureUnit(folder.path(), 7, [] {
    PR::Write_Matrix_And_Correlations(7);
    PR::Write_Symbolic_Names(7);
  });
  const std::string n1 = std::string(D::NAMPAR(1).view()), n3 = D::NAMPAR(3).trimmed();
  ASSERT_FALSE(n3.empty());
  const std::vector<std::string> correlations(got.begin() + 3, got.begin() + 4);
  EXPECT_EQ(correlations[0],
            " -> Correlation of parameter: " + n1 + "      with: " + n3 + std::string(20 - n3.size(), ' ') + "  ->   75%");
  EXPECT_EQ(got[4], "");
  int listed = 0;
  for (const std::string& l : got) listed += l.find("Correlation of parameter") != std::string::npos ? 1 : 0;
  EXPECT_EQ(listed, 1);
  const std::string last = got.back();
  EXPECT_EQ(last, "      ->  Parameter number " + vx::rt::sformat("(i4)", npar) + " : " + std::string(D::NAMPAR(npar).view()) +
                      vx::rt::sformat("(g18.8,a,g18.8,a)", D::VALX(npar), "( +/-", 0.01f, " )"));
  D::RJAC.deallocate();
}

}  // namespace
