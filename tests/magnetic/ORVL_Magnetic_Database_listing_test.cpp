// The full listing of a database group: standard and other settings, both descriptions, against golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "support/listing_support.hpp"
#include "support/magnetic_listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace md = ORVL_Magnetic_Database;
namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;
using vx::rt::V3;

namespace {

// Rows of M are the new basis vectors; the array is given column by column.
M3<float> rows(V3<float> a, V3<float> b, V3<float> c) {
  return M3<float>{a(1), b(1), c(1), a(2), b(2), c(2), a(3), b(3), c(3)};
}
const M3<float> Identity = rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
const M3<float> Bca = rows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});

struct Listing {
  int group;
  std::optional<M3<float>> matrix = std::nullopt;
  std::optional<V3<float>> origin = std::nullopt;
  std::optional<bool> from_standard = std::nullopt;
  std::optional<std::string_view> description = std::nullopt;
};

class MagneticDataListing : public vxtest::LoadedDatabaseListingTest {
 protected:
  MagneticDataListing() : LoadedDatabaseListingTest("vx_magnetic_listing_") {}
  // The listing on unit 31, or on the standard output (unit 6) when to_screen.
  vxtest::Lines List(const Listing& l, bool to_screen = false) {
    const int unit = to_screen ? 6 : 31;
    return Capture(unit, [&] {
      md::write_magnetic_data(l.group, to_screen ? std::nullopt : std::optional<int>(31), l.matrix, l.origin,
                              l.from_standard, l.description);
    });
  }
  // Against the golden file; VX_GOLDEN_OUT names a folder that receives the listings as made, to renew them.
  void ExpectGolden(const vxtest::Lines& got, const std::string& golden, const std::string& what) {
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + golden);
      f << "# write_magnetic_data of share/Docs/magnetic_data.txt: " << what
        << " (tests/magnetic/ORVL_Magnetic_Database_listing_test.cpp)\n";
      for (const auto& s : got) f << s << '\n';
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("magnetic", golden), golden);
  }
};

// P1 and Pn'ma' (one common description), P_S1 and P_c6_3/m (type 4, the second with hexagonal names), in
// the standard setting and in others: both directions, both descriptions of a type-4 group.
TEST_F(MagneticDataListing, AgainstGoldenFiles) {
  struct Case {
    Listing listing;
    bool to_screen;
    const char* golden;
    const char* what;
  } cases[] = {
      {{1}, false, "listing_group_1.txt", "group 1"},
      {{546}, false, "listing_group_546.txt", "group 546"},
      {{546}, true, "listing_group_546_screen.txt", "group 546 on the standard output"},
      {{546, Bca, V3<float>{0.25f, 0.f, 0.5f}}, false, "listing_group_546_bca.txt",
       "group 546 in the setting b,c,a;1/4,0,1/2"},
      {{3}, false, "listing_group_3.txt", "group 3"},
      {{3, {}, {}, {}, "OG"}, false, "listing_group_3_og.txt", "group 3, OG description"},
      {{1378}, false, "listing_group_1378.txt", "group 1378"},
      {{1378, rows({1, 0, 0}, {0, 1, 0}, {0, 0, 2}), V3<float>{0.f, 0.f, 0.25f}, false}, false,
       "listing_group_1378_back.txt", "group 1378 from the setting a,b,2c;0,0,1/4 back to the standard one"},
      {{1378, Identity, V3<float>{0.f, 0.f, 0.25f}, {}, "OG"}, false, "listing_group_1378_og_shift.txt",
       "group 1378, OG description, origin at 0,0,1/4"},
  };
  for (const Case& c : cases) {
    // The names come from the group's own table, whatever the symmetry module was left with.
    const bool hex_before = c.listing.group != 1378;
    cs::Current_Hexagonal_Axes = hex_before;
    ExpectGolden(List(c.listing, c.to_screen), c.golden, c.what);
    EXPECT_EQ(cs::Current_Hexagonal_Axes, hex_before) << c.golden;
  }
  cs::Current_Hexagonal_Axes = false;
}

// What the description argument selects, and the identity setting against the standard listing.
TEST_F(MagneticDataListing, DescriptionAndIdentitySetting) {
  // "OG" means nothing to a group with one common description.
  EXPECT_EQ(List({546, {}, {}, {}, "OG"}), List({546}));
  EXPECT_EQ(List({3, {}, {}, {}, "BNS"}), List({3}));
  // Neither BNS nor OG (the comparison is exact): a type-4 group lists no Wyckoff positions.
  for (std::string_view d : {"og", "XYZ"}) {
    const vxtest::Lines got = List({3, {}, {}, {}, d});
    for (const auto& s : got) EXPECT_EQ(s.find("Wyckoff"), std::string::npos) << d << ": " << s;
    const vxtest::Lines in_setting = List({3, Identity, V3<float>{}, {}, d});
    for (const auto& s : in_setting) EXPECT_EQ(s.find("Description"), std::string::npos) << d << ": " << s;
  }

  // In the identity setting the sites and positions of Pn'ma' are those of its standard listing (every
  // constant part already lies in [0,1)), and no operator or lattice block is written.
  const vxtest::Lines standard = List({546});
  const vxtest::Lines same = List({546, Identity, V3<float>{}});
  auto from = [](const vxtest::Lines& l, std::string_view head) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].find(head) != std::string::npos) return vxtest::Lines(l.begin() + static_cast<long>(i), l.end());
    return vxtest::Lines{};
  };
  ASSERT_FALSE(from(standard, "Number of Wyckoff positions").empty());
  EXPECT_EQ(from(same, "Number of Wyckoff positions"), from(standard, "Number of Wyckoff positions"));
  for (const auto& s : same) EXPECT_EQ(s.find("Number of operators"), std::string::npos) << s;
  EXPECT_NE(std::find(same.begin(), same.end(),
                      "   The operators are transformed from the standard setting to: (a,b,c; 0,0,0)"),
            same.end());
}

// Only both parts of a setting make one; a singular matrix is told on the standard output alone.
TEST_F(MagneticDataListing, IncompleteAndSingularSettings) {
  EXPECT_EQ(List({546, Bca, {}}), List({546}));
  EXPECT_EQ(List({546, {}, V3<float>{0.5f, 0.f, 0.f}}), List({546}));

  const M3<float> singular = rows({1, 0, 0}, {0, 1, 0}, {1, 1, 0});
  vxtest::Lines on_unit;
  const vxtest::Lines screen = Capture(6, [&] { on_unit = List({546, singular, V3<float>{}}); });
  EXPECT_TRUE(on_unit.empty());
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0], " => Inversion Matrix Failed in: write_magnetic_data!");
}

// A number outside the table or an unloaded store lists nothing and raises the module's error.
TEST_F(MagneticDataListing, RefusedGroups) {
  for (int g : {0, 1652, -3}) {
    md::Database_Error = false;
    EXPECT_TRUE(List({g}).empty()) << g;
    EXPECT_TRUE(md::Database_Error) << g;
    EXPECT_NE(md::Database_Error_Text.trimmed().find(std::to_string(g)), std::string::npos) << g;
  }
  // The flag alone stands for an unloaded store here: reading the table again would cost the whole run.
  md::Database_Allocated = false;
  md::Database_Error = false;
  EXPECT_TRUE(List({1}).empty());
  EXPECT_TRUE(md::Database_Error);
  md::Database_Allocated = true;
  md::Database_Error = false;
}

}  // namespace
