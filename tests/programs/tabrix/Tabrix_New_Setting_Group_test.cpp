// The calculator's group in the axes of a matrix: the cases of P 21/c, a matrix that does not keep the rotations
// integral, and every group in the axes of every predefined matrix of determinant +1 or -1 against cctbx.
#include "symmetry/Tabrix_New_Setting_Group.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "tabrix_table_support.hpp"

namespace NG = Tabrix_New_Setting_Group;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MR = Tabrix_Matrix_Requests::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixNewSettingGroupTest : public vxtest::UnitListingTest {
 protected:
  TabrixNewSettingGroupTest() : UnitListingTest("tabrix_new_setting_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    Tabrix_Reference_Tables::set_transformation_matrices_list();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    UnitListingTest::TearDown();
  }
  Lines Find(const std::string& group, int slot) {
    CD::crystal_data.current_space_group_symbol = group;
    CD::crystal_data.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    MR::matrix_requests.transformation = {
        Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(slot - 1)].transformation_matrix, slot};
    return Capture(6, [] { NG::find_new_group(); });
  }
  static bool Has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }
};

TEST_F(TabrixNewSettingGroupTest, TheCasesOfP21c) {
  Lines l = Find("P 21/c", 2);  // -a -b -c: the same operators again
  EXPECT_EQ(Lines(l.begin(), l.begin() + 5), (Lines{"    > New symmetry operators list:", "         1  x,y,z",
                                                    "         2  -x,y+1/2,-z+1/2", "         3  -x,-y,-z",
                                                    "         4  x,-y+1/2,z+1/2"}));
  EXPECT_TRUE(Has(l, "    > New Space group: P 1 21/c 1"));
  l = Find("P 21/c", 27);  // -a-c, b, a: the c glide becomes an n glide
  EXPECT_TRUE(Has(l, "         2  -x+1/2,y+1/2,-z+1/2"));
  EXPECT_TRUE(Has(l, "    > New Space group: P 1 21/n 1"));
  EXPECT_EQ(vx::rt::trim(CD::crystal_data.current_space_group_symbol), "P 1 21/n 1");
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, 14);
  // A matrix of determinant 1 whose new rotations are not integral names no group and keeps the current one.
  CD::crystal_data.current_space_group_symbol = "P 4/m m m";
  Tabrix_Space_Group::forget_current_space_group();
  MR::matrix_requests.transformation = {{{{0.5f, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, 0};
  l = Capture(6, [] { NG::find_new_group(); });
  EXPECT_TRUE(Has(l, "    > New Space group: can not be deduced from symmetry operators list"));
  EXPECT_EQ(vx::rt::trim(CD::crystal_data.current_space_group_symbol), "P 4/m m m");
  EXPECT_EQ(NG::new_operator_texts.size(), 16u);  // the list is replaced all the same
}

std::uint64_t Checksum(const std::vector<std::string>& texts) {
  constexpr int primes[12] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};
  std::uint64_t total = 0;
  for (const std::string& t : texts) {
    vx::rt::M3<int> r{};
    vx::rt::V3<float> v{};
    CS::Read_Operator_Text(t, 1, r, v);
    std::int64_t k = 0;
    int p = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) k += primes[p++] * r(i, j);
    for (int i = 1; i <= 3; ++i) {
      const float f = v(i) - std::floor(v(i));
      k += primes[p++] * (static_cast<int>(std::lround(f * 24.f)) % 24);
    }
    total += static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(k);
  }
  return total;
}

// Every group in the axes of every predefined matrix of determinant +1 or -1: the rewritten operators are cctbx's,
// and the group named has cctbx's number. The rows run in parts side by side, row n in part n mod Setting_Slices.
constexpr int Setting_Slices = 4;
class TabrixEverySettingTest : public TabrixNewSettingGroupTest, public ::testing::WithParamInterface<int> {};

TEST_P(TabrixEverySettingTest, EveryGroupInEveryUnimodularSettingAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_settings.txt");
  ASSERT_TRUE(in.good());
  int rows = 0, unnamed = 0, mine = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = tabrix_test::Table_Fields(line);
    ASSERT_EQ(f.size(), 4u) << line;
    if (rows++ % Setting_Slices != GetParam()) continue;
    ++mine;
    std::istringstream s(f[3]);
    int number = 0, order = 0;
    std::uint64_t sum = 0;
    s >> number >> order >> sum;
    const int before = Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group.Number : -1;
    const Lines l = Find(f[1], std::stoi(f[2]));
    ASSERT_EQ(static_cast<int>(NG::new_operator_texts.size()), order) << line;
    EXPECT_EQ(Checksum(NG::new_operator_texts), sum) << line;
    (void)before;
    // A group the library names is cctbx's; one it cannot name (a setting of its own) keeps the current group.
    if (Has(l, "    > New Space group: can not be deduced from symmetry operators list")) {
      ++unnamed;
      EXPECT_EQ(vx::rt::trim(CD::crystal_data.current_space_group_symbol), f[1]) << line;
    } else {
      EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, number) << line;
    }
  }
  EXPECT_EQ(rows, 5060);
  std::printf("settings named: %d, left unnamed: %d\n", mine - unnamed, unnamed);
}

INSTANTIATE_TEST_SUITE_P(Slices, TabrixEverySettingTest, ::testing::Range(0, Setting_Slices),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

}  // namespace
