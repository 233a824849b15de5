// The crystal size sorted, and its volume and equivalent radius.
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "model/Tabrix_Crystal_Size.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace CS = Tabrix_Crystal_Size;

namespace {

// Takes triples of dimensions through reset, set, sort and volume calculation in that order, each
// step working on what the previous one left in the shared crystal_size; the expected radius is
// that of the sphere of equal volume.
TEST(TabrixCrystalSize, SortedDimensionsVolumeAndRadius) {
  struct Case {
    std::array<float, 3> d;
    float min, mid, max, volume, radius;
  };
  // Covers descending input, ties at either end, three equal values and a zero edge, which makes
  // volume and radius 0.
  const std::vector<Case> cases = {
      {{0.30f, 0.20f, 0.10f}, 0.10f, 0.20f, 0.30f, 0.006f, 0.11273f},
      {{0.2f, 0.2f, 0.1f}, 0.1f, 0.2f, 0.2f, 0.004f, 0.09847f},
      {{0.1f, 0.2f, 0.2f}, 0.1f, 0.2f, 0.2f, 0.004f, 0.09847f},
      {{0.2f, 0.2f, 0.2f}, 0.2f, 0.2f, 0.2f, 0.008f, 0.12407f},
      {{0.f, 0.5f, 0.4f}, 0.f, 0.4f, 0.5f, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    CS::reset_crystal_size();
    CS::set_crystal_dimensions(c.d);
    CS::get_crystal_size_min_max();
    Tabrix_Crystal_Volume::crystal_volume_calculation("no_out");
    const CS::Crystal_Size& s = CS::crystal_size;
    // Sorting moves values without arithmetic, so exact comparison holds; volume and radius need a
    // tolerance.
    EXPECT_EQ(s.size_min, c.min) << c.d[0];
    EXPECT_EQ(s.size_mid, c.mid) << c.d[0];
    EXPECT_EQ(s.size_max, c.max) << c.d[0];
    EXPECT_NEAR(s.crystal_volume, c.volume, 1e-7f) << c.d[0];
    EXPECT_NEAR(s.crystal_radius, c.radius, 1e-5f) << c.d[0];
  }
  CS::reset_crystal_size();
}

}  // namespace
