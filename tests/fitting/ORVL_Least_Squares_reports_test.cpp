// The final reports of a fit: agreement factors, correlation lists, parameter rows and the curve file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fitting/ORVL_Least_Squares.hpp"
#include "support/listing_support.hpp"

namespace {

namespace LS = ORVL_Least_Squares;
using vx::rt::Vec;

class Reports : public vxtest::UnitListingTest {
 protected:
  Reports() : UnitListingTest("lsq_reports_") {}
  void SetUp() override {
    // The base fixture is set up first, as this override replaces its SetUp. The names of the free
    // parameters are stored last, after Set_Matrices has prepared the storage for three of them.
    UnitListingTest::SetUp();
    LS::init_err_lsq();
    vs = std::make_unique<LS::LSQ_State_Vector>();
    // Five parameters with codes (1, 0, 2, 0, 3).
    vs->n_params = 5;
    const char* names[] = {"Background", "Fixed_one", "Intensity", "Fixed_two", "Position"};
    const std::int16_t codes[] = {1, 0, 2, 0, 3};
    for (int j = 1; j <= 5; ++j) {
      vs->param_name(j) = names[j - 1];
      vs->refine_code(j) = codes[j - 1];
      // Each row gets its own value and deviation, 10.123456 and 0.01 for the first, so exchanged
      // rows would show in the report. Fixed parameters have deviation 0.
      vs->value(j) = 10.0f * static_cast<float>(j) + 0.123456f;
      vs->sigma(j) = codes[j - 1] ? 0.01f * static_cast<float>(j) : 0.0f;
    }
    c.n_free = 3;
    c.corr_threshold = 70;
    // An inverse whose coefficients are 85.4 %, -95 % and 100.6 %; unit curvature.
    Set_Matrices(3, {{1, 2, 0.854f}, {1, 3, -0.95f}, {2, 3, 1.006f}});
    LS::free_param_name(1) = "Background";
    LS::free_param_name(2) = "Intensity";
    LS::free_param_name(3) = "Position";
  }
  struct Entry {
    int i, j;
    float v;
  };
  // Entries are fractions with indices from 1, written to both triangles. The unit diagonal makes
  // each entry its own correlation coefficient. Storage has to be prepared before the elements are
  // assigned.
  static void Set_Matrices(int n, std::initializer_list<Entry> off) {
    LS::Prepare_Fit_Storage(n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        LS::curvature_matrix(i, j) = i == j ? 1.0f : 0.0f;
        LS::correlation_matrix(i, j) = i == j ? 1.0f : 0.0f;
      }
    for (const auto& e : off) LS::correlation_matrix(e.i, e.j) = LS::correlation_matrix(e.j, e.i) = e.v;
  }
  void Golden(const vxtest::Lines& lines, const std::string& name, const std::string& what) {
    // With the variable set, the lines are saved first and compared afterwards, so a differing
    // report is still available as a file.
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << "# " << what << "; written by ORVL_Least_Squares_reports_test with VX_GOLDEN_OUT set\n";
      for (const auto& l : lines) f << l << "\n";
    }
    vxtest::ExpectSameLines(lines, vxtest::Fixture("fitting", name), name);
  }
  std::unique_ptr<LS::LSQ_State_Vector> vs;
  LS::LSQ_Conditions c;
  // The weights are 1 / yo, so the weighted observed sum is simply 10 + 20 + 30 = 60; the
  // differences yo - yc are -1, 1 and 0.
  Vec<float> x{1.0f, 2.0f, 3.0f}, yo{10.0f, 20.0f, 30.0f}, yc{11.0f, 19.0f, 30.0f}, w{0.1f, 0.05f, 1.0f / 30.0f};
};

TEST_F(Reports, FitReportWithFactorsCorrelationsAndRows) {
  const auto lines = Capture(41, [&] { LS::Write_LM_Fit_Report(1.23456f, 0.0f, 3, x, yo, yc, w, 41, c, *vs); });
  Golden(lines, "lm_fit_report.txt", "Write_LM_Fit_Report of 3 observations and 5 parameters with codes (1,0,2,0,3)");
  ASSERT_GT(lines.size(), 10u);
  // Rex with n_free 3 is 0; the figures of one free parameter are checked below.
  EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.000");
  EXPECT_EQ(lines[7].substr(0, 45), "    Correlation:  85 > 70% for parameters:   ");
  // Two name fields of 40 characters surround the ampersand, the first aligned right and the
  // second left: 30 blanks before the 10 letters of Background, 31 after the 9 of Intensity.
  EXPECT_EQ(lines[7].substr(45), std::string(30, ' ') + "Background & Intensity" + std::string(31, ' '));
  EXPECT_EQ(lines[8].substr(0, 20), "    Correlation: 100");
  // The threshold is compared with the signed coefficient: 85.4 and 100.6 are listed, the second
  // as 100, and -95 is not counted.
  EXPECT_EQ(lines[10], " => There are   2 values of Correlation > 70%");
  // The block now holds the listed percentages, both triangles.
  EXPECT_NEAR(LS::correlation_matrix(2, 1), 85.4f, 1e-3f);
  EXPECT_NEAR(LS::correlation_matrix(3, 3), 100.0f, 1e-4f);
}

TEST_F(Reports, AgreementFactorsOfOneFreeParameter) {
  c.n_free = 1;
  const auto lines = Capture(42, [&] { LS::Write_LM_Fit_Report(1.0f, 0.0f, 3, x, yo, yc, w, 42, c, *vs); });
  ASSERT_GT(lines.size(), 8u);
  // Rfact is 100 x 2 / 60 = 3.333. Rwfact is 100 x sqrt((0.1 + 0.05) / 60) = 5. Rex is 100 x
  // sqrt((3 - 1) / 60) = 18.257, and becomes 0 when n_free equals the number of observations.
  EXPECT_EQ(lines[1], "  Rfact=    3.333   Rwfact=    5.000   Rex=   18.257");
  EXPECT_EQ(lines[8], " => There is no correlations greater than 70% ");
  // No observed sum: the factors fill their fields.
  Vec<float> zero{0.0f, 0.0f, 0.0f};
  const auto none = Capture(43, [&] { LS::Write_LM_Fit_Report(1.0f, 0.0f, 3, x, zero, zero, w, 43, c, *vs); });
  EXPECT_EQ(none.at(1), "  Rfact= ********   Rwfact= ********   Rex= ********");
}

TEST_F(Reports, ModelReportHasNoHeadLines) {
  const auto lines = Capture(44, [&] { LS::Write_LSQ_Model_Report(0.5f, 44, c, *vs); });
  Golden(lines, "lsq_model_report.txt", "Write_LSQ_Model_Report of 5 parameters with codes (1,0,2,0,3)");
  EXPECT_EQ(lines.at(1), " => Correlation Matrix: ");
}

TEST_F(Reports, FreeReportNotesTheScaledDeviations) {
  // Coefficients as fractions, as the regularised driver leaves them.
  Set_Matrices(2, {{1, 2, 0.9f}});
  c.n_free = 2;
  Vec<float> v{1.5f, -2.25f}, sd{0.1f, 0.2f};
  const std::vector<std::string> names = {"Scale          ", "Zero_shift     "};
  for (float chi2 : {0.9f, 1.1f}) {
    // A report overwrites the correlation block with percentages, so the fractions must be
    // restored before the next one; otherwise the second pass would start from 90 instead of 0.9.
    Set_Matrices(2, {{1, 2, 0.9f}});
    const auto lines = Capture(45, [&] { LS::Write_LSQ_Free_Report(chi2, 45, c, v, sd, names); });
    const bool scaled = chi2 > 1.0f;
    if (scaled) Golden(lines, "lsq_free_report.txt", "Write_LSQ_Free_Report of 2 free parameters, chi2 1.1");
    EXPECT_EQ(lines.at(3), "    Correlation:  90 > 70% for parameters:             Scale & Zero_shift     ");
    // Comparing the match with scaled checks both directions: the note ends the report for chi2
    // 1.1 and must be absent for 0.9.
    EXPECT_EQ(lines.back() == " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)", scaled) << chi2;
  }
  // Names held as fixed texts work the same way.
  Set_Matrices(2, {});
  Vec<vx::rt::Text<8>> texts(2);
  texts(1) = "Scale";
  texts(2) = "Zero";
  const auto lines = Capture(46, [&] { LS::Write_LSQ_Free_Report(0.5f, 46, c, v, sd, texts); });
  EXPECT_EQ(lines.at(13), "    Scale        1             1.50000             0.10000");
}

TEST_F(Reports, CurveFileOnRequest) {
  const auto here = std::filesystem::current_path();
  // The curve file has a fixed name and goes to the current directory, hence the move into the
  // test's own one. The old directory is restored before the assertions, since a failing ASSERT
  // leaves the test at once.
  std::filesystem::current_path(dir_);
  Vec<float> wc{0.25f, 0.0f, 1.0f};
  Capture(47, [&] { LS::Write_LM_Fit_Report(1.0f, 0.0f, 3, x, yo, yc, wc, 47, c, *vs, true); });
  const auto curve = vxtest::ReadLines((dir_ / "LM_fit.xy").string());
  std::filesystem::current_path(here);
  ASSERT_EQ(curve.size(), 4u);
  EXPECT_EQ(curve[0], "!        X             Y-obs          Y-calc           Sigma");
  // Sigma is 1 / sqrt(weight), so 0.25 gives 2.
  EXPECT_EQ(curve[1], "          1.0000         10.0000         11.0000          2.0000");
  // A weight of 0 gives sigma 0, not a division by zero.
  EXPECT_EQ(curve[2], "          2.0000         20.0000         19.0000          0.0000");
  EXPECT_FALSE(LS::lsq_error);
}

TEST_F(Reports, ACurveFileThatLosesItsLinesIsReported) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // On Linux /dev/full can be opened, but data written to it fails with "no space left". The link
  // puts it behind the name of the curve file, so the loss appears while writing and not at
  // opening.
  std::filesystem::create_symlink("/dev/full", dir_ / "LM_fit.xy");
  const auto lines = Capture(49, [&] { LS::Write_LM_Fit_Report(1.0f, 0.0f, 3, x, yo, yc, w, 49, c, *vs, true); });
  // symlink_status looks at the link itself and not at its target; the failed curve file must have
  // been removed under its own name.
  const bool left = std::filesystem::exists(std::filesystem::symlink_status(dir_ / "LM_fit.xy"));
  std::filesystem::current_path(here);
  EXPECT_TRUE(LS::lsq_error);
  EXPECT_EQ(LS::lsq_error_message.trimmed(), "Error writing the file: LM_fit.xy");
  EXPECT_FALSE(left);
  // The report itself is complete on its own unit.
  EXPECT_EQ(lines.back(), " => Final value of Chi2:    1.0000    ");
}

TEST_F(Reports, MoreFreeParametersThanTheMatricesHoldListNoPairs) {
  // With the blocks released and n_free at 3000, the report would read outside the storage if it
  // trusted n_free alone. SetUp prepares the storage again for a test that follows.
  LS::curvature_matrix.deallocate();
  LS::correlation_matrix.deallocate();
  LS::free_param_name.deallocate();
  c.n_free = 3000;
  const auto lines = Capture(48, [&] { LS::Write_LSQ_Model_Report(0.5f, 48, c, *vs); });
  EXPECT_EQ(lines.at(4), " => There is no correlations greater than 70% ");
}

}  // namespace
