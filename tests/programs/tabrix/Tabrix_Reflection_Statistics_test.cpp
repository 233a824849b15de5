// The statistics of the store: the F2/sig and F2/F2max classes and the shells of the p21c data against numpy, and
// the class and shell edges.
#include "reflections/Tabrix_Reflection_Statistics.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "rt/units.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "rt/io.hpp"
#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace ST = Tabrix_Reflection_Statistics;
namespace DS = Tabrix_Data_Stores;
using tabrix_reflections::expected_values;
using tabrix_reflections::ReflectionTest;

namespace {

// Checks the printed statistics of the reflection store by reading numbers back out of the
// captured listing. The store is filled either by store, from short hand-made rows, or by the
// reader from a data file; both need the arrays allocated first. The statistics routines then
// print to unit 6, and the tests compare counts, shell means and extremes with expected values, or
// whole lines with literal text.
class TabrixReflectionStatistics : public ReflectionTest {
 protected:
  TabrixReflectionStatistics() : ReflectionTest("tabrix_stats_") {}
  void store(const std::vector<std::array<float, 5>>& rows) {  // F2, sig, stl, theta, d
    // The capacity is at least 1 even for no rows; the number of entries in use is set separately
    // through n_ref at the end.
    Tabrix_Test_Access::settings.Max_ref = std::max<int>(1, static_cast<int>(rows.size()));
    DS::allocate_HKL_arrays();
    auto& s = DS::Test_Writes::HKL_arrays;
    int i = 0;
    for (const auto& r : rows) {
      ++i;
      s.F2(i) = r[0];
      s.sig_F2(i) = r[1];
      s.sinTheta_lambda(i) = r[2];
      s.Theta_hkl(i) = r[3];
      s.d_hkl(i) = r[4];
    }
    DS::Test_Writes::n_ref = i;
  }
  // The counts of the lines that follow a title, one number after the label of each.
  static std::vector<int> counts(const vxtest::Lines& out, const std::string& title, std::size_t first,
                                 std::size_t n, std::size_t column) {
    // The first line holding the title is the anchor, and first is counted from it. A missing
    // title gives an empty vector and a listing that ends early a shorter one, so the comparison
    // with the expected counts fails instead of reading past the end.
    const auto it = std::find_if(out.begin(), out.end(), [&](const std::string& l) { return l.find(title) != std::string::npos; });
    std::vector<int> v;
    if (it == out.end()) return v;
    for (std::size_t j = 0; j < n && it + static_cast<long>(first + j) < out.end(); ++j) {
      // Eight characters are read from a fixed column, so the percentage after the count is not
      // taken in. A line shorter than column makes substr throw.
      v.push_back(std::atoi((it + static_cast<long>(first + j))->substr(column, 8).c_str()));
    }
    return v;
  }
};

TEST_F(TabrixReflectionStatistics, TheP21cDataAgainstNumpy) {
  Tabrix_Test_Access::settings.Max_ref = 5000;
  DS::allocate_HKL_arrays();
  tabrix_reflections::set_p21c_cell(true);
  std::filesystem::copy_file(tabrix_reflections::fixture("p21c.hkl"), dir_ / "p21c.hkl");
  // The request has to name the file before READ_DATA_FILE runs, and the arrays and the cell are
  // set up before that too.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = "p21c.hkl";
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.kind = {true};
  // The reader runs in a capture of its own, whose lines are dropped, so that out below starts
  // with the first statistics title.
  Capture(6, [] {
    const int unit = vx::rt::free_unit();
    vx::rt::open(unit, "p21c.hkl", {.status = "old", .action = "read"});
    Tabrix_Reflection_Reader::READ_DATA_FILE("no_out", unit);
  });
  const vxtest::Lines out = Capture(6, [] {
    ST::test_ratio_I_sig();
    ST::stat_repartition_sintheta_lambda();
  });
  std::vector<int> expect_sig, expect_max;
  for (double v : expected_values("p21c_expected.txt", "F2_sig_classes")) expect_sig.push_back(static_cast<int>(v));
  for (double v : expected_values("p21c_expected.txt", "F2_F2max_classes")) expect_max.push_back(static_cast<int>(v));
  EXPECT_EQ(counts(out, "Statistics on F2/sig:", 1, 8, 28), expect_sig);
  EXPECT_EQ(counts(out, "Statistics on F2/F2_max:", 1, 11, 38), expect_max);
  // 85.463 % for 776 reflections means a total of 908, so this line also checks the divisor of the
  // percentages.
  EXPECT_EQ(out.at(1), "           . F2/sig >= 10.:      776  ( 85.463 %)");
  for (int k = 1; k <= 7; ++k) {
    const std::vector<double> e = expected_values("p21c_expected.txt", "stl_shell " + std::to_string(k));
    // The label is built with the listing's own layout; for k = 2 it reads 0.1 -- 0.2. With the
    // two leading blanks it is 22 characters long, which is why the count is read from column 22.
    const std::string label = vx::rt::sformat("(8X,F4.1,A,F4.1)", static_cast<float>(k - 1) / 10.f, " -- ",
                                              static_cast<float>(k) / 10.f);
    const auto line = std::find_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind("  " + label, 0) == 0; });
    ASSERT_NE(line, out.end()) << label;
    const int n = std::atoi(line->substr(22, 11).c_str());
    // Past the closing bracket of the percentage stand the mean, the lowest and the highest F2, in
    // that order.
    std::istringstream in(line->substr(line->find("%)") + 2));
    double mean = 0, lo = 0, hi = 0;
    in >> mean >> lo >> hi;
    EXPECT_EQ(n, static_cast<int>(e[0])) << label;
    EXPECT_NEAR(mean, e[1], 0.02) << label;
    // Half a unit of the second printed decimal is allowed for the extremes; the mean gets a wider
    // margin.
    EXPECT_NEAR(lo, e[2], 0.005) << label;
    EXPECT_NEAR(hi, e[3], 0.005) << label;
  }
}

TEST_F(TabrixReflectionStatistics, ClassEdges) {
  // F2 < 0 only in its own class; sig 0 with F2 > 0 in ">= 10"; F2 = sig = 0 in "< 1"; F2 = 0 in the last
  // F2/F2max class.
  store({{-1.f, 1.f, 0.1f, 45.f, 1.f}, {5.f, 0.f, 0.2f, 60.f, 2.f}, {0.f, 0.f, 1.5f, 4.99f, 3.f}, {10.f, 1.f, 0.05f, 70.f, 4.f}});
  const vxtest::Lines out = Capture(6, [] {
    ST::test_ratio_I_sig();
    ST::stat_repartition_sintheta_lambda();
    ST::stat_repartition_theta();
  });
  EXPECT_EQ(counts(out, "Statistics on F2/sig:", 1, 8, 28), (std::vector<int>{2, 0, 0, 0, 0, 0, 1, 1}));
  // The largest F2 is 10, so the ratio 1 fills the first class, 0.5 the sixth, and both 0 and -0.1
  // the last.
  EXPECT_EQ(counts(out, "Statistics on F2/F2_max:", 1, 11, 38), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}));
  // 0.1 falls in the second shell, 1.5 in none but counts in the percentages.
  EXPECT_NE(std::find(out.begin(), out.end(),
                      "           0.1 --  0.2          1 ( 25.000 %)         -1.00         -1.00         -1.00"),
            out.end());
  // Theta 45 lies on an edge and belongs to the shell that begins there, not to the one that ends
  // there.
  EXPECT_NE(std::find(out.begin(), out.end(), "          45.00 -- 50.00          1               -1.00         -1.00         -1.00"),
            out.end());
  // The last shell has no upper end and takes 60 and 70 together: the mean of F2 is (5 + 10) / 2 =
  // 7.5.
  EXPECT_NE(std::find(out.begin(), out.end(), "          60.00 --                2                7.50          5.00         10.00"),
            out.end());
}

TEST_F(TabrixReflectionStatistics, FiveReflectionsFillEveryOtherTenth) {
  // The rows are already in ascending d, the fifth value, and F2 runs from 1 to 5 so that each
  // printed row can be traced to its reflection.
  store({{1.f, 1.f, 0.f, 0.f, 0.5f}, {2.f, 1.f, 0.f, 0.f, 0.6f}, {3.f, 1.f, 0.f, 0.f, 0.7f}, {4.f, 1.f, 0.f, 0.f, 0.8f},
         {5.f, 1.f, 0.f, 0.f, 0.9f}});
  const vxtest::Lines out = Capture(6, [] { ST::stat_repartition_d_hkl(); });
  const vxtest::Lines expected = {
      "   ",
      "     ---- Number of reflections in d_hkl ranges:",
      "   ",
      "          d_hkl range        reflections           <F2>        F2_min        F2_max",
      "           0.50 --  0.50          1                1.00          1.00          1.00",
      "           0.60 --  0.60          1                2.00          2.00          2.00",
      "           0.70 --  0.70          1                3.00          3.00          3.00",
      "           0.80 --  0.80          1                4.00          4.00          4.00",
      "           0.90 --  0.90          1                5.00          5.00          5.00",
      "   ",
  };
  // The whole listing is compared, blank lines included, so a row for an empty range would fail. A
  // range with one reflection has equal ends, and its mean, lowest and highest F2 agree.
  EXPECT_EQ(out, expected);
}

}  // namespace
