// The grouping of equivalents and what rests on it: Friedel pairs of acentric groups with their refusals, the
// theta window of a group, and the completeness lines.
#include "reflections/Tabrix_Completeness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tabrix_reflection_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace CO = Tabrix_Completeness;
using vxtest::Lines;

namespace {

class TabrixCompleteness : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixCompleteness() : ReflectionAnalysisTest("tabrix_complete_") {}
  void SetUp() override {
    ReflectionAnalysisTest::SetUp();
    Cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
    Wave(0.71073f);
  }
};

TEST_F(TabrixCompleteness, FriedelPairsOfTheP21cData) {
  Load("p21c.hkl");
  Group("P 1");
  const Lines l = Capture(6, [] { CO::get_Friedel_pairs_number(); });
  EXPECT_TRUE(Holds(l, "     ... Get Friedel pairs number in P 1 ..."));
  EXPECT_EQ(Value(l, "Number of valid Friedel pairs            :"), 454);  // cctbx: pairs of the raw indices
  EXPECT_TRUE(Tabrix_Data_Stores::Test_Writes::theta_sorted);
  Group("P -1");
  EXPECT_TRUE(Holds(Capture(6, [] { CO::get_Friedel_pairs_number(); }),
                    "  !! Number of Friedel pairs can be calculated only for acentric space groups !!"));
}

TEST_F(TabrixCompleteness, GroupsStayWithinTheirThetaWindow) {
  // Two measurements of one reflection, and an equivalent whose theta is put 0.3 degree away.
  Store({{1, 2, 3, 100.f, 1.f}, {1, 2, 3, 102.f, 1.f}, {-1, 2, -3, 98.f, 1.f}});
  Group("P 1 2/m 1");
  Tabrix_Reflection_Geometry::calcul_theta(3);
  Tabrix_Data_Stores::Test_Writes::HKL_arrays.Theta_hkl(3) += 0.3f;
  Tabrix_Data_Stores::Test_Writes::theta_sorted = true;
  const CO::Reflection_Groups g = CO::group_equivalent_reflections(true);
  ASSERT_EQ(g.groups.size(), 2u);
  EXPECT_EQ(g.groups[0], (std::vector<int>{1, 2}));
}

TEST_F(TabrixCompleteness, CompletenessLines) {
  Load("p21c.hkl");
  Group("P 1 21/c 1");
  Tabrix_Reflection_Geometry::calcul_theta(Tabrix_Data_Stores::Test_Writes::n_ref);
  EXPECT_TRUE(Capture(6, [] { CO::calcul_completude(Tabrix_Data_Stores::Test_Writes::n_ref, 100, "no_out"); }).empty());
  const Lines part = Capture(6, [] { CO::calcul_completude(Tabrix_Data_Stores::Test_Writes::n_ref, 100, "out"); });
  const int expected = static_cast<int>(Value(part, "Number of expected independent reflections"));
  EXPECT_NEAR(expected, 225, 1);  // cctbx's complete set
  EXPECT_EQ(Line(part, "Completeness"), "    . Completeness: " + vx::rt::sformat("(f6.2)", 100.f * 100.f / static_cast<float>(expected)) +
                                            " (" + vx::rt::sformat("(i8)", expected - 100) + " missing reflections)");
  const Lines over = Capture(6, [] { CO::calcul_completude(Tabrix_Data_Stores::Test_Writes::n_ref, 300, "out"); });
  EXPECT_EQ(Line(over, "Completeness").find("missing"), std::string::npos);
  EXPECT_TRUE(Holds(over, "    . Theta_min:         3.37"));
  EXPECT_TRUE(Holds(over, "    . Theta_max:        26.29"));
}

// A cell so large that the measured range holds more reflections than any list: said, not given as none expected.
TEST_F(TabrixCompleteness, ARangeBeyondAnyListIsSaid) {
  Load("p21c.hkl");
  Group("P 1 21/c 1");
  Tabrix_Reflection_Geometry::calcul_theta(Tabrix_Data_Stores::Test_Writes::n_ref);
  Cell({3000.f, 3000.f, 3000.f, 90.f, 90.f, 90.f});  // the measured range stays
  const Lines l = Capture(6, [] { CO::calcul_completude(Tabrix_Data_Stores::Test_Writes::n_ref, 100, "out"); });
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) {
              return x.rfind("    !! Too many reflections up to sin(theta)/lambda =", 0) == 0 && x.size() > 60;
            }), 1);
  EXPECT_TRUE(Holds(l, "    . Completeness:  not calculated"));
  EXPECT_FALSE(Holds(l, "    . Completeness:  no reflections expected"));
}

}  // namespace
