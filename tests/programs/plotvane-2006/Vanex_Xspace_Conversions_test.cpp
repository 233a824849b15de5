// The per-profile x-space conversions of the window: the box of a deleted excluded region shown as the kit shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;

// An excluded region of a TOF profile at 0 is deleted with its box, each carriage return a line end.
TEST(VanexConversions, DeletedRegionBoxIsShown) {
  fresh_window();
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  fill_profile(pat, info, "TOF", {1000.0f, 2000.0f}, 1000.0f, 0.0f, "tof.dat");
  info.n_excl = 3;
  for (int k = 1; k <= 3; ++k) {
    info.excl_min(k) = k == 2 ? -5.0f : 1000.0f * static_cast<float>(k);
    info.excl_max(k) = info.excl_min(k) + 100.0f;
  }
  K::test::answer_box(1);
  X::Convert_TOF_To_D(pat, info);
  ASSERT_EQ(info.n_excl, 2);
  EXPECT_EQ(K::test::unanswered(), 0) << "one box per deleted region";
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_EQ(K::test::last_box().text,
            "The excluded region No.   2 of\ntof.dat contains an invalid value.\nThis excluded region will be deleted");
}

}  // namespace
