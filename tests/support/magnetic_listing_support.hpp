// Listing tests of the magnetic store: the suite's database loaded once for a whole test suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "support/listing_support.hpp"

namespace vxtest {

class LoadedDatabaseListingTest : public UnitListingTest {
 protected:
  explicit LoadedDatabaseListingTest(const std::string& prefix) : UnitListingTest(prefix) {}
  static void SetUpTestSuite() {
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
    ORVL_Magnetic_Database::Read_Magnetic_Database();
  }
  static void TearDownTestSuite() { ORVL_Magnetic_Database::Release_Magnetic_Database(); }
  void SetUp() override {
    UnitListingTest::SetUp();
    ASSERT_FALSE(ORVL_Magnetic_Database::Database_Error) << ORVL_Magnetic_Database::Database_Error_Text.trimmed();
  }
};

}  // namespace vxtest
