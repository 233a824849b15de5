// The FCF reader's R1 and wR2 against numpy, its listing and its bad lines, a file of no reflection, and the
// difference of two reflection files.
#include "reflections/Tabrix_FCF.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/Tabrix_Cell.hpp"

#include "services/Tabrix_Screen.hpp"
#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace FC = Tabrix_FCF;
namespace RK = Tabrix_Request_Keywords;
using vxtest::Lines;

namespace {

// Checks the reading of an FCF file, the agreement factors and plots made from it, and the
// subtraction of two reflection files. Each test writes or copies its input, puts the file name
// and options into the shared request store, then runs READ_FCF_FILE or create_HKL_diff_file,
// which take no arguments. Results are checked in the reflection store, in the captured listing
// and in the files left in the working directory.
class TabrixFCF : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixFCF() : ReflectionAnalysisTest("tabrix_fcf_") {}
  static void Write(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(name);
    for (const std::string& l : lines) out << l << "\n";
  }
  // Only prepares the request; the file is opened when READ_FCF_FILE runs. The whole Fcf_File
  // entry is replaced first, so plot options of an earlier request are gone and must be set after
  // this call.
  static Lines Read(const std::string& name) {
    RK::Test_Writes::requests.fcf_file = RK::Fcf_File{};
    RK::Test_Writes::requests.fcf_file.name = name;
    return {};
  }
};

TEST_F(TabrixFCF, AgreementOfTheP21cFile) {
  Read(std::string(VX_TEST_DATA_DIR) + "/tabrix/reflections/p21c.fcf");
  const Lines l = Capture(6, [] { FC::READ_FCF_FILE(); });
  EXPECT_EQ(Tabrix_Data_Stores::Test_Writes::n_ref, 842);
  EXPECT_EQ(Line(l, " R1 = "), "        R1 =     0.1097");
  EXPECT_EQ(Line(l, "wR2 = "), "       wR2 =     0.2618");
  // The reflection arrays count from 1: this is the calculated F2 of the first reflection, the
  // same 762.94 that the plot test uses for 0 -2 -7.
  EXPECT_FLOAT_EQ(Tabrix_Data_Stores::Test_Writes::HKL_arrays.F2c(1), 762.94f);
}

TEST_F(TabrixFCF, IndentedHeaderListingBadLinesAndZeroSigma) {
  Write("small.fcf", {"data_x", "loop_", " _refln_index_h", "   _refln_observed_status", "   1   0   0  100.00  81.00  0.00 o",
                      "   2   0   0  xx", "   0   0   1   16.00  -4.00  2.00 o", "", "   3   0   0  1.0  1.0  1.0 o"});
  Read("small.fcf");
  // A step of 1 lists every reflection, so that the row of the first one can be checked.
  RK::Test_Writes::requests.hkl_output_step = {true, 1};
  const Lines l = Capture(6, [] { FC::READ_FCF_FILE(); });
  EXPECT_EQ(Tabrix_Data_Stores::Test_Writes::n_ref, 2);  // the blank line ends the list
  EXPECT_TRUE(Holds(l, "   >>> small.fcf, line 6: not a reflection, skipped <<<"));
  // The sigma of 0.00 is shown as 0.01. Raising it keeps wR2 finite, as the check below confirms.
  EXPECT_TRUE(Holds(l, "           1     1   0   0         100.00          81.00           0.01"));
  // Fo: 9 and 0 (negative F2obs); Fc: 10 and 4: R1 = 5 / 9.
  EXPECT_EQ(Line(l, " R1 = "), "        R1 =     0.5556");
  EXPECT_TRUE(std::isfinite(FC::fcf_agreement.wR2));
  EXPECT_EQ(FC::fcf_agreement.skipped_lines, 1);
}

TEST_F(TabrixFCF, FileWithoutTheStatusColumnHoldsNoReflection) {
  // The only data line would read well, but the header has no _refln_observed_status. No
  // reflection is taken, and the factors are reported in words, not as a quotient of zero sums.
  Write("list6.fcf", {"data_x", "_shelx_refln_list_code 6", "loop_", " _refln_index_h", " _refln_index_k", " _refln_index_l",
                      " _refln_F_squared_meas", " _refln_F_squared_sigma", " _refln_F_calc", " _refln_phase_calc",
                      "   1   0   0  100.00  1.00  10.0  0.0"});
  Read("list6.fcf");
  const Lines l = Capture(6, [] { FC::READ_FCF_FILE(); });
  EXPECT_EQ(Tabrix_Data_Stores::Test_Writes::n_ref, 0);
  EXPECT_EQ(Line(l, " R1 = "), "        R1 =  no reflections");
  EXPECT_EQ(Line(l, "wR2 = "), "       wR2 =  no reflections");
}

TEST_F(TabrixFCF, PlotOfObservedAgainstCalculated) {
  // The plot takes its name from the input file, so a copy in the working directory makes
  // p21c_FCF.pgf appear there and not beside the test data.
  std::filesystem::copy_file(std::string(VX_TEST_DATA_DIR) + "/tabrix/reflections/p21c.fcf", "p21c.fcf");
  Read("p21c.fcf");
  RK::Test_Writes::requests.fcf_file.plot = true;
  const Lines l = Capture(6, [] { FC::READ_FCF_FILE(); });
  const Lines plot = vxtest::ReadLines("p21c_FCF.pgf");
  ASSERT_FALSE(plot.empty());
  EXPECT_EQ(plot.front(), "# .PGF (Plotvane Graphics file) created by TABRIX:");
  std::vector<std::string> points;
  for (const std::string& line : plot) {
    // Header lines start with #; what is left is one line for each reflection, which makes the
    // count comparable with n_ref.
    if (!line.empty() && line[0] != '#') points.push_back(line);
  }
  ASSERT_EQ(points.size(), 842u);  // every reflection of the file, the first with its indices
  EXPECT_NE(points.front().find("(   0  -2  -7)"), std::string::npos) << points.front();
  EXPECT_TRUE(Holds(l, "   Warning: Plotvane is not installed"));
}

TEST_F(TabrixFCF, PlotAgainstSinThetaOverLambdaWithTheCellOfTheFile) {
  // The fixture with an orthorhombic cell after its block name: its sin(theta)/lambda are known in closed form.
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/reflections/p21c.fcf");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> with_cell = lines;
  // The cell goes in after the first two lines, ahead of the reflections. R1 must stay at 0.1097,
  // since the cell plays no part in it.
  with_cell.insert(with_cell.begin() + 2, {"_cell_length_a 10.0", "_cell_length_b 11.0", "_cell_length_c 12.0",
                                           "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90"});
  Write("p21c.fcf", with_cell);
  Read("p21c.fcf");
  RK::Test_Writes::requests.fcf_file.plot = RK::Test_Writes::requests.fcf_file.plot_stl = true;
  // Cleared before the run, so that a true value afterwards could only come from this plot.
  Tabrix_Test_Access::values<Tabrix_Screen::Screen_Store>().path_refused = false;
  Lines l = Capture(6, [] { FC::READ_FCF_FILE(); });
  EXPECT_EQ(Line(l, " R1 = "), "        R1 =     0.1097");
  EXPECT_FALSE(Tabrix_Screen::path_refused);
  // With plot_stl set, the plot against sin(theta)/lambda replaces the one of observed against
  // calculated, though both options are on.
  EXPECT_FALSE(std::filesystem::exists("p21c_FCF.pgf"));
  std::vector<std::string> points;
  for (const std::string& line : vxtest::ReadLines("p21c_FCF_stl.pgf")) {
    if (!line.empty() && line[0] != '#') points.push_back(line);
  }
  ASSERT_EQ(points.size(), 842u);
  // (0 -2 -7): 0.5 sqrt((2/11)^2 + (7/12)^2) and F2c - F2o = 762.94 - 1018.28.
  std::istringstream first(points.front());
  float x = 0.f, y = 0.f;
  first >> x >> y;
  // With right angles sin(theta)/lambda is half the root of h2/a2 + k2/b2 + l2/c2. For h = 0 the a
  // term drops out: 0.5 sqrt(0.0331 + 0.3403) = 0.3055. The y value is -255.34.
  EXPECT_NEAR(x, 0.5f * std::sqrt(4.f / 121.f + 49.f / 144.f), 1e-4f) << points.front();
  EXPECT_NEAR(y, 762.94f - 1018.28f, 0.01f) << points.front();

  // Without a cell in the file (and none before) there is nothing to plot against.
  Tabrix_Cell::reset_cell();
  // The reset above is needed because the first run left its cell in the shared store, which would
  // serve for this file too. The plot options still hold, as Read is not called again.
  Write("p21c.fcf", lines);
  l = Capture(6, [] { FC::READ_FCF_FILE(); });
  EXPECT_TRUE(Holds(l, "   >>> No cell in the FCF file: no plot against sin(theta)/lambda <<<"));
  EXPECT_FALSE(Tabrix_Screen::path_refused);
}

TEST_F(TabrixFCF, DifferenceOfTwoFiles) {
  // Intensities are subtracted and sigmas added in squares: 100 - 40 = 60 with sqrt(9 + 16) = 5,
  // and 50 - 20 = 30 with sqrt(16 + 9) = 5.
  Write("a.hkl", {"   1   0   0  100.00    3.00   1", "   2   0   0   50.00    4.00   1", "   3   0   0   10.00    1.00   1",
                  "   0   0   0    0.00    0.00   0", "   1   0   0    9.00    9.00   1"});
  Write("b.INT", {"title", "(3I4,2F8.1)", "third", "   1   0   0    40.0     4.0", "   1   0   0    99.0     1.0",
                  "   2   0   0     xx.", "   2   0   0    20.0     3.0"});
  RK::Test_Writes::requests.hkl_diff_files = {"a.hkl", "b.INT"};
  const Lines l = Capture(6, [] { FC::create_HKL_diff_file(); });
  EXPECT_TRUE(Holds(l, "    >> HKL_diff.hkl file has been created."));
  EXPECT_TRUE(Holds(l, "b.INT, line 6: not a reflection, skipped"));
  // The first occurrence of 1 0 0 pairs; 3 0 0 has no mate; the lines after 0 0 0 are not used.
  EXPECT_EQ(vxtest::ReadLines("HKL_diff.hkl"), (Lines{"   1   0   0   60.00    5.00", "   2   0   0   30.00    5.00"}));
}

}  // namespace
