// The axis tests: the monoclinic angle of b- and a-unique data, the geometry that stops both tests, and the
// tetragonal axis of I 41/a data read again in its three settings.
#include "reflections/Tabrix_Cell_Axis_Tests.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "programs/tabrix/model_test_access.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "tabrix_reflection_support.hpp"

namespace CA = Tabrix_Cell_Axis_Tests;
namespace SR = Tabrix_Search_Requests::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixCellAxisTests : public tabrix_test::ReflectionAnalysisTest {
 protected:
  TabrixCellAxisTests() : ReflectionAnalysisTest("tabrix_axes_") {}
  // The fixture's reflections with their indices permuted: (h, k, l) -> (k, l, h) when rotate is set.
  static void Copy(const std::string& fixture, const std::string& name, bool rotate) {
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/reflections/" + fixture);
    std::ofstream out(name);
    std::string line;
    while (std::getline(in, line)) {
      int h = 0, k = 0, l = 0;
      if (line.size() < 12 || !vx::rt::read_from(line.substr(0, 12), "(3i4)", h, k, l).ok()) break;
      out << (rotate ? vx::rt::sformat("(3i4)", k, l, h) : line.substr(0, 12)) << line.substr(12) << "\n";
      if (h == 0 && k == 0 && l == 0) break;
    }
  }
};

TEST_F(TabrixCellAxisTests, MonoclinicAngleBeta) {
  Cell({3.9f, 4.7f, 6.1f, 90.f, 97.5f, 90.f});
  Wave(0.71073f);
  Load("p21c.hkl");
  const Lines l = Capture(6, [] { CA::search_monoclinic_angle(); });
  EXPECT_TRUE(Holds(l, "       . beta   = 97.50 deg."));
  EXPECT_TRUE(Holds(l, "       => Angle beta   (  97.50000) too far from 90.0 deg. !! [delta_max =  2.50]"));
  EXPECT_TRUE(Holds(l, "     >> Probable monoclinic angle : beta (no transformation)"));
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol, "P 1 2 1");  // the last one tried
}

TEST_F(TabrixCellAxisTests, MonoclinicAngleAlphaGivesTheTransformedCell) {
  Cell({4.7f, 6.1f, 3.9f, 97.5f, 90.f, 90.f});
  Wave(0.71073f);
  Copy("p21c.hkl", "a_unique.hkl", true);
  Load("p21c.hkl");  // the store, then the indices of the a-unique setting
  Tabrix_Data_Stores::HKL_Arrays& s = Tabrix_Data_Stores::Test_Writes::HKL_arrays;
  for (int i = 1; i <= Tabrix_Data_Stores::Test_Writes::n_ref; ++i) {
    const int h = s.h(i);
    s.h(i) = s.k(i);
    s.k(i) = s.l(i);
    s.l(i) = h;
  }
  const Lines l = Capture(6, [] { CA::search_monoclinic_angle(); });
  EXPECT_TRUE(Holds(l, "     >> Probable monoclinic angle : alfa    =  97.50000 deg."));
  EXPECT_TRUE(Holds(l, "        > Transformation matrix to get beta monoclinic angle : c a b"));
  EXPECT_TRUE(Holds(l, "          . cell_a =  3.90 A"));
  EXPECT_TRUE(Holds(l, "          . cell_b =  4.70 A"));
  EXPECT_TRUE(Holds(l, "          . beta   = 97.50 deg."));
}

TEST_F(TabrixCellAxisTests, GeometryOutsideTheTests) {
  Cell({10.f, 12.f, 14.f, 95.f, 104.5f, 90.f});
  const Lines two = Capture(6, [] { CA::search_monoclinic_angle(); });
  EXPECT_TRUE(Holds(two, "      => Angle alfa  (  95.00000) too far from 90.0 deg. !! [delta_max =  2.50]"));
  EXPECT_TRUE(Holds(two, "      => Angle beta  ( 104.50000) too far from 90.0 deg. !! [delta_max =  2.50]"));
  EXPECT_TRUE(Holds(two, "       . beta   = 104.50 deg."));  // a wider field where F5.2 cannot show it
  Cell({5.f, 5.f, 6.f, 90.f, 90.f, 90.f});
  const Lines tetra = Capture(6, [] { CA::search_tetragonal_axis(); });
  EXPECT_TRUE(Holds(tetra, "      => Cell parameter c (   6.00000) too far from the others !! [delta_max =  0.50 A]"));
  EXPECT_FALSE(Holds(tetra, "Cell parameter a"));
}

TEST_F(TabrixCellAxisTests, TetragonalAxisOfI41aData) {
  Cell({5.2f, 5.2f, 11.4f, 90.f, 90.f, 90.f});
  Wave(0.71073f);
  Copy("i41a.hkl", "i41a.hkl", false);
  Named("i41a.hkl");
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = false;
  Tabrix_Data_Stores::allocate_HKL_arrays();  // as FILE does before the reading
  Tabrix_Reference_Tables::set_HKL_rules_table();
  Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "out");
  ASSERT_TRUE(Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read);
  SR::search_requests.parameters.tetra_delta_parameters = 7.f;
  const Lines l = Capture(6, [] { CA::search_tetragonal_axis(); });
  EXPECT_TRUE(Holds(l, "      >>> Matrix transformation : c a b"));
  EXPECT_TRUE(Holds(l, "       >> Probable tetragonal axis : c (setting = abc)")) << Line(l, "setting : Rint");
  EXPECT_TRUE(Holds(l, "       >> HKL file : i41a_abc.hkl"));
  EXPECT_EQ(vxtest::ReadLines("i41a_abc.hkl"), vxtest::ReadLines("i41a.hkl"));
  EXPECT_TRUE(Holds(l, "abc setting : Rint = "));
  // The third setting is the current one at the end: its cell, file and data.
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.a, 5.2f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.c, 5.2f);
  EXPECT_EQ(Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name, "i41a_trans_trans.hkl");
}

}  // namespace
