// The internal agreement of the store and the merged file: the pair of the agreement rule, merged data, the
// P 21/c set against cctbx's merge_equivalents, the refusals, and the merged file's name.
#include "reflections/Tabrix_Rint_Merge.hpp"

#include <gtest/gtest.h>

#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace RM = Tabrix_Rint_Merge;
namespace RL = Tabrix_Reflection_Links;
using vxtest::Lines;

namespace {

// The calculation reads the cell, wavelength, space group and reflections from global state. Tests
// fill these through the helpers of the base fixture before they call it.
class TabrixRintMerge : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixRintMerge() : ReflectionAnalysisTest("tabrix_rint_") {}
  // Sets all the inputs the calculation insists on except the reflections. The cell has only beta
  // different from 90, which suits the monoclinic groups used here with b as the unique axis.
  void Crystal(const std::string& group) {
    Cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
    Wave(0.71073f);
    Group(group);
  }
};

TEST_F(TabrixRintMerge, TwoEquivalentMeasurements) {
  Crystal("P 1 2/m 1");
  // The twofold axis along b maps (1 2 3) to (-1 2 -3), so the two rows form one group.
  Store({{1, 2, 3, 100.f, 1.f}, {-1, 2, -3, 110.f, 2.f}});
  const Lines l = Capture(6, [] { RM::calcul_global_Rint("merge", "out"); });
  // Both intensities lie around their mean, so the deviations add up to 110 - 100 = 10. Divided by
  // the sum 210 this is 0.0476, or 4.76 percent.
  EXPECT_NEAR(RL::Rint_value, 4.76f, 0.005f);
  EXPECT_EQ(Line(l, "R_int (%)"), "    . R_int (%)     =   4.76");
  EXPECT_EQ(Value(l, "Number of equivalent"), 2);
  EXPECT_EQ(Value(l, "Number of valid independent reflections            :"), 1);
  EXPECT_TRUE(Holds(l, "  >>> merged HKL file: data_merge.hkl"));
  // The merged intensity is weighted by 1/sigma squared: weights 1 and 0.25 give (100 + 27.5) /
  // 1.25 = 102. Its sigma is the square root of 1 / 1.25, about 0.89.
  EXPECT_EQ(vxtest::ReadLines("data_merge.hkl"), (Lines{"   1   2   3  102.00    0.89"}));
}

TEST_F(TabrixRintMerge, UniqueDataAreSaidMergedAndEveryGroupIsWritten) {
  Crystal("P 1 2/m 1");
  // No two of these are related by 2/m, so each is a group of its own and there is no difference
  // to sum: R_int is 0.
  Store({{1, 2, 3, 100.f, 1.f}, {2, 0, 0, 50.f, 2.f}, {0, 0, 1, 20.f, 2.f}});
  const Lines l = Capture(6, [] { RM::calcul_global_Rint("merge", "out"); });
  EXPECT_EQ(Line(l, "R_int (%)"), "    . R_int (%)     =   0.00  (HKL data have probably been merged)");
  // The groups of one member are written with their own values, as many as the summary counts.
  EXPECT_EQ(vxtest::ReadLines("data_merge.hkl").size(), 3u);
  // This label has one space fewer before the colon than in the other tests, and the spacing is
  // part of the text searched for.
  EXPECT_EQ(Value(l, "Number of valid independent reflections           :"), 3);
}

TEST_F(TabrixRintMerge, P21cDataAgainstCctbx) {
  Crystal("P 1 21/c 1");
  Load("p21c.hkl");
  const Lines l = Capture(6, [] { RM::calcul_global_Rint("", "out"); });
  EXPECT_TRUE(Holds(l, "  ... Sort reflections in ascending theta values ..."));
  EXPECT_TRUE(Holds(l, "   ... R_internal calculation in P 1 21/c 1 ..."));
  EXPECT_EQ(Value(l, "Total number of reflections"), 908);
  EXPECT_EQ(Value(l, "Number of rejected (absences)"), 66);
  EXPECT_EQ(Value(l, "Number of valid independent reflections            :"), 225);
  EXPECT_NEAR(RL::Rint_value, 0.48, 0.01);  // cctbx: 0.0048 (a fraction; ours in percent)
  EXPECT_NEAR(Value(l, "Number of expected independent reflections"), 225, 1);
  EXPECT_TRUE(Tabrix_Data_Stores::Test_Writes::theta_sorted);
  // The store stays in theta order for later commands.
  const Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Test_Writes::HKL_arrays;
  // The arrays are indexed from 1, so the loop starts at 2 and compares each angle with the one
  // before. Equal angles are allowed, as equivalent reflections share theta.
  for (int i = 2; i <= Tabrix_Data_Stores::Test_Writes::n_ref; ++i) ASSERT_LE(s.Theta_hkl(i - 1), s.Theta_hkl(i));
  // Quiet: the header and the final blank line only.
  const Lines quiet = Capture(6, [] { RM::calcul_global_Rint("", "no_out"); });
  // The store is already sorted by the first call, and the sorting message does not appear again.
  EXPECT_EQ(quiet, (Lines{"     ... R_internal calculation in P 1 21/c 1 ...", "   ", "   "}));
  const Lines mono = Capture(6, [] { RM::calcul_global_Rint("mono", "out"); });
  // "mono" prints only the header although "out" is given, and without the closing blank lines of
  // the quiet run.
  EXPECT_EQ(mono, (Lines{"     ... R_internal calculation in P 1 21/c 1 ..."}));
}

TEST_F(TabrixRintMerge, CentricGroupJoinsFriedelMates) {
  Cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
  Wave(0.71073f);
  Store({{1, 2, 3, 100.f, 1.f}, {-1, -2, -3, 100.f, 1.f}});
  Group("P 1 2 1");
  const Lines acentric = Capture(6, [] { RM::calcul_global_Rint("", "out"); });
  // P 1 2 1 has no inversion centre, so (1 2 3) and (-1 -2 -3) stay apart and give 2. Under P 1
  // 2/m 1 they merge into 1. The store is filled once, so the second call must regroup the data
  // for the new symmetry.
  EXPECT_EQ(Value(acentric, "Number of valid independent reflections            :"), 2);
  Group("P 1 2/m 1");
  const Lines centric = Capture(6, [] { RM::calcul_global_Rint("", "out"); });
  EXPECT_EQ(Value(centric, "Number of valid independent reflections            :"), 1);
}

TEST_F(TabrixRintMerge, RefusalsInTheirOrder) {
  Store({{1, 2, 3, 100.f, 1.f}});
  // Group, cell and wavelength are all unset here, yet the exact comparison allows only the SPGR
  // message: the procedure stops at the first missing input. Each later step supplies what was
  // just asked for, to reach the next check.
  EXPECT_EQ(Capture(6, [] { RM::calcul_global_Rint("", "out"); }),
            (Lines{"   ", "    !! SPGR keyword mandatory for the Rint calculation procedure !!", "   "}));
  Group("P 1");
  EXPECT_TRUE(Holds(Capture(6, [] { RM::calcul_global_Rint("", "out"); }), "!! CELL keyword mandatory"));
  Cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
  EXPECT_TRUE(Holds(Capture(6, [] { RM::calcul_global_Rint("", "out"); }), "!! WAVE keyword mandatory"));
  // The wavelength is still unset at this point, so the FILE refusal must be reported without
  // waiting for WAVE to be given.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = false;
  EXPECT_TRUE(Holds(Capture(6, [] { RM::calcul_global_Rint("", "out"); }), "!! FILE keyword mandatory"));
}

TEST_F(TabrixRintMerge, MergedFileNames) {
  // The name is cut at its first dot, so my.data.hkl becomes my_merge.hkl and not
  // my.data_merge.hkl. A name without a dot just gets the ending; the directory and the letter
  // case are kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data.hkl", "data_merge.hkl"}, {"my.data.hkl", "my_merge.hkl"}, {"X.M91", "X_merge.hkl"},
      {"nodot", "nodot_merge.hkl"}, {"sub/Y.HKL", "sub/Y_merge.hkl"}};
  for (const auto& [input, merged] : cases) {
    // Only the stored name matters, and none of these files has to exist.
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = input;
    EXPECT_EQ(RM::merged_file_name(), merged) << input;
  }
}

}  // namespace
