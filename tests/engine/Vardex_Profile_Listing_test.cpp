// The point-by-point profile listing: pages of 240 points in four columns of 60, the partial last page, against
// golden files for 100, 240 and 250 points (checked by hand once against the page layout), and the headings by Uni.
#include "final/Vardex_Profile_Listing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/listing_support.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;

const std::string Two_Theta = "2THETA   YOBS    YCALC VARIANCE ";

class Points : public vxtest::UnitListingTest {
 protected:
  Points() : UnitListingTest("vx_profile_listing_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    RD::Set_Control_Defaults();
  }
  void TearDown() override {
    for (auto* m : {&D::TXV, &D::Y, &D::YC, &D::VAR}) m->deallocate();
    UnitListingTest::TearDown();
  }
  vxtest::Lines listing(int npts, int uni) {
    for (auto* m : {&D::TXV, &D::Y, &D::YC, &D::VAR}) {
      m->deallocate();
      m->allocate(npts, 1, 0.0f);
    }
    for (int i = 1; i <= npts; ++i) {
      D::TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
      D::Y(i, 1) = 100.0f + static_cast<float>(i);
      D::YC(i, 1) = 99.4f + static_cast<float>(i);
      D::VAR(i, 1) = 100.0f + static_cast<float>(i);
    }
    RD::Pattern(1).NPTS = npts;
    RD::Pattern(1).Uni = uni;
    return Capture(7, [] { Vardex_Profile_Listing::Write_Profile_Listing(1); });
  }
};

// Point i of a page starting at s sits on line l = (i - s - 1) mod 60 + 1, in column (i - s - 1) / 60 + 1.
TEST_F(Points, PagesOfTheGoldenFiles) {
  struct Case {
    int npts;
    const char* golden;
    size_t lines;
  };
  for (const Case c : {Case{100, "profile_listing_100.txt", 2u + 2u + 60u}, Case{240, "profile_listing_240.txt", 62u},
                       Case{250, "profile_listing_250.txt", 62u + 2u + 60u}}) {
    SCOPED_TRACE(c.npts);
    const vxtest::Lines got = listing(c.npts, 0);
    if (const char* dir = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream out(std::string(dir) + "/" + c.golden);
      out << "Point listing of " << c.npts << " points (2theta 10 + 0.05 (i - 1), Yobs 100 + i, Ycalc 99.4 + i, variance 100 + i)\n";
      for (const std::string& l : got) out << l << "\n";
    }
    vxtest::ExpectSameListing(got, vxtest::Fixture("engine/final", c.golden));
    ASSERT_EQ(got.size(), c.lines);
    EXPECT_EQ(got[0], "1 " + Two_Theta + Two_Theta + Two_Theta + Two_Theta);
  }
}

TEST_F(Points, TheColumnsOfAPage) {
  const vxtest::Lines got = listing(250, 0);
  ASSERT_EQ(got.size(), 124u);
  // Line 1 of the full page: points 1, 61, 121, 181; its last line: 60, 120, 180, 240; then an empty line.
  EXPECT_EQ(got[1], "  10.000    101.    100.    101.  13.000    161.    160.    161.  16.000    221.    220.    221."
                    "  19.000    281.    280.    281.");
  EXPECT_EQ(got[60].substr(0, 8), "  12.950");
  EXPECT_EQ(got[61], "");
  // The partial page: an empty line, the head, ten lines of one point and fifty empty lines.
  EXPECT_EQ(got[62], "");
  EXPECT_EQ(got[63], got[0]);
  EXPECT_EQ(got[64].substr(0, 8), "  22.000");
  EXPECT_EQ(got[73].size(), 32u);
  EXPECT_EQ(got[74], "");
  EXPECT_EQ(got.back(), "");
}

TEST_F(Points, HeadingsAndAbscissaeByUni) {
  for (const auto& [uni, head] : {std::pair<int, std::string>{1, "T.O.F.   YOBS    YCALC VARIANCE "},
                                  {2, "Energy   YOBS    YCALC VARIANCE "}}) {
    SCOPED_TRACE(uni);
    const vxtest::Lines got = listing(300, uni);
    ASSERT_EQ(got.size(), 62u + 2u + 60u);
    EXPECT_EQ(got[0], "1 " + head + head + head + head);
    EXPECT_EQ(got[63], got[0]);
    // Abscissae without decimals; the partial page of 60 points has one point on every line.
    EXPECT_EQ(got[64].substr(0, 8), "     22.");
    EXPECT_EQ(got.back().size(), 32u);
  }
}

}  // namespace
