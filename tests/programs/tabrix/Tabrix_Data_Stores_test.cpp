// The reflection and plot-point stores: their extents, a second allocation, freeing, and a failed allocation.
#include "tables/Tabrix_Data_Stores.hpp"

#include "model/Tabrix_Settings.hpp"
#include "rt/stop.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <string>

namespace DS = Tabrix_Data_Stores;

namespace {

// Follows the global reflection and plot-point arrays through allocation, reallocation, release
// and a forced failure. The reflection arrays take their length from settings.Max_ref when
// allocated, the plot arrays from an argument. TearDown frees both stores and restores settings
// and shell, since the next test works on the same globals.
class TabrixDataStores : public vxtest::UnitListingTest {
 protected:
  TabrixDataStores() : UnitListingTest("tabrix_stores_") {}
  void TearDown() override {
    // The hook is global as well; left in place it would go on refusing HKL_flag in later
    // allocations.
    DS::Test_Writes::allocation_refused = nullptr;
    DS::deallocate_HKL_arrays();
    DS::deallocate_PGF_data_arrays();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
};

TEST_F(TabrixDataStores, ExtentsAndReallocation) {
  Tabrix_Test_Access::settings.Max_ref = 7;
  DS::allocate_HKL_arrays();
  // A reference to the store itself, so the checks below see every later reallocation.
  const DS::HKL_Arrays& a = DS::Test_Writes::HKL_arrays;
  EXPECT_EQ(a.h.size(), 7);
  EXPECT_EQ(a.HKL_line.size(), 7);
  EXPECT_EQ(a.HKL_flag.rows(), 7);
  EXPECT_EQ(a.HKL_flag.cols(), 3);
  EXPECT_EQ(a.cos_dir.cols(), 6);
  EXPECT_EQ(a.HKL_search_ok.size(), 7);
  // Indices start at 1, so 7 is the last element here.
  DS::Test_Writes::HKL_arrays.F2(7) = 12.5f;
  Tabrix_Test_Access::settings.Max_ref = 3;
  DS::allocate_HKL_arrays();  // a second allocation empties the store
  EXPECT_EQ(a.F2.size(), 3);
  // A negative limit counts as zero: the arrays are allocated but empty, a state distinct from
  // freed.
  Tabrix_Test_Access::settings.Max_ref = -5;
  DS::allocate_HKL_arrays();
  EXPECT_TRUE(a.h.allocated());
  EXPECT_EQ(a.h.size(), 0);
  DS::deallocate_HKL_arrays();
  DS::deallocate_HKL_arrays();  // twice does nothing
  EXPECT_FALSE(a.h.allocated());

  DS::allocate_PGF_data_arrays(76);
  EXPECT_EQ(DS::Test_Writes::PGF_data.PGF_data_string.size(), 76);
  DS::allocate_PGF_data_arrays(-1);
  EXPECT_EQ(DS::Test_Writes::PGF_data.PGF_data_X.size(), 0);
  DS::deallocate_PGF_data_arrays();
  EXPECT_FALSE(DS::Test_Writes::PGF_data.PGF_data_Y.allocated());
}

TEST_F(TabrixDataStores, AFailedAllocationNamesItsArrayAndStops) {
  Tabrix_Test_Access::settings.Max_ref = 4;
  // The hook gets the name of the array about to be made; true makes that one allocation fail.
  DS::Test_Writes::allocation_refused = [](std::string_view name) { return name == "HKL_flag"; };
  int code = -1;
  vxtest::Lines out = Capture(6, [&] {
    // Caught inside the captured call, so that Capture returns normally and hands over the lines
    // written before the stop.
    try {
      DS::allocate_HKL_arrays();
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
  });
  EXPECT_EQ(code, 1);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "  ! Problem to allocate memory for HKL_flag array. Program will be stopped!");
  EXPECT_TRUE(DS::Test_Writes::HKL_arrays.HKL_line.allocated());  // made before it
  // Arrays are made in a fixed order, and those after the refused one are never reached.
  EXPECT_FALSE(DS::Test_Writes::HKL_arrays.HKL_good.allocated());
  EXPECT_FALSE(DS::Test_Writes::HKL_arrays.HKL_search_ok.allocated());
}

}  // namespace
