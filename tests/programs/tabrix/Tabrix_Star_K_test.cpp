// The calculator's star of the propagation vector: a reciprocal vector taken by the rotations as a row, the repeats
// of a centred group, the zero vector, and the numbers of the lines.
#include "symmetry/Tabrix_Star_K.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixStarKTest : public vxtest::UnitListingTest {
 protected:
  TabrixStarKTest() : UnitListingTest("tabrix_star_k_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    UnitListingTest::TearDown();
  }
  // The star of k in the group, the operator list filled by the group's report.
  Lines Star(const std::string& group, std::array<float, 3> k) {
    CD::crystal_data.current_space_group_symbol = group;
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    (void)Capture(6, [] { Tabrix_Space_Group_Report::SPACE_GROUP_INFO(); });
    CD::crystal_data.modulation_vector = k;
    const Lines l = Capture(6, [] { Tabrix_Star_K::star_K(); });
    Lines vectors;
    for (const std::string& s : l) {
      if (s.find(" = [") != std::string::npos) vectors.push_back(s.substr(s.find('[')));
    }
    return vectors;
  }
};

TEST_F(TabrixStarKTest, HexagonalStarAsARowVector) {
  EXPECT_EQ(Star("P 6/m m m", {0.5f, 0.f, 0.f}),
            (Lines{"[  0.50000  0.00000  0.00000]", "[  0.50000 -0.50000  0.00000]", "[  0.00000 -0.50000  0.00000]",
                   "[ -0.50000  0.00000  0.00000]", "[ -0.50000  0.50000  0.00000]", "[  0.00000  0.50000  0.00000]"}));
  const Lines l = Capture(6, [] { Tabrix_Star_K::star_K(); });
  EXPECT_EQ(l[1], "   * Qvect :   0.5000  0.0000  0.0000");
  EXPECT_EQ(l[5], "            K1   = [  0.50000  0.00000  0.00000]");
}

TEST_F(TabrixStarKTest, RepeatsAndTheZeroVector) {
  EXPECT_EQ(Star("P -1", {0.5f, 0.f, 0.f}), (Lines{"[  0.50000  0.00000  0.00000]", "[ -0.50000  0.00000  0.00000]"}));
  EXPECT_EQ(Star("F m -3 m", {0.f, 0.f, 0.f}), (Lines{"[  0.00000  0.00000  0.00000]"}));
  // The 192 operators of F m -3 m: every centring repeats a rotation, so six vectors of 48 operators.
  EXPECT_EQ(Star("F m -3 m", {0.5f, 0.f, 0.f}).size(), 6u);
  // A general vector in P 4/m m m: sixteen lines, numbered as their operators.
  CD::crystal_data.current_space_group_symbol = "P 4/m m m";
  EXPECT_EQ(Star("P 4/m m m", {0.1f, 0.2f, 0.3f}).size(), 16u);
  const Lines l = Capture(6, [] { Tabrix_Star_K::star_K(); });
  EXPECT_NE(std::find(l.begin(), l.end(), "            K16  = [  0.20000  0.10000 -0.30000]"), l.end());
}

}  // namespace
