// The short writers of one database group: lines against golden files, and the same texts as records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "support/listing_support.hpp"
#include "support/magnetic_listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace md = ORVL_Magnetic_Database;
namespace cs = ORVL_Crystallographic_Symmetry;

namespace {

class DatabaseGroupWriters : public vxtest::LoadedDatabaseListingTest {
 protected:
  DatabaseGroupWriters() : LoadedDatabaseListingTest("vx_magnetic_writers_") {}
};

// P1, P_S1 (type 4, both descriptions), Pn'ma' and P_c6_3/m (type 4 with hexagonal names).
TEST_F(DatabaseGroupWriters, SummariesAgainstGoldenFiles) {
  struct Case { int group; const char* golden; } cases[] = {
      {1, "database_group_1.txt"}, {3, "database_group_3.txt"}, {546, "database_group_546.txt"},
      {1378, "database_group_1378.txt"}};
  for (const Case& c : cases) {
    // The names come from the group's table, whatever the symmetry module was left with.
    cs::Current_Hexagonal_Axes = c.group < 1000;
    const vxtest::Lines got = Capture(31, [&] { md::Write_Database_Group(c.group, 31); });
    EXPECT_EQ(cs::Current_Hexagonal_Axes, c.group < 1000) << c.group;
    vxtest::ExpectSameLines(got, vxtest::Fixture("magnetic", c.golden), c.golden);
  }
  cs::Current_Hexagonal_Axes = false;
}

TEST_F(DatabaseGroupWriters, RecordsCarryTheSameTexts) {
  const std::string file = (dir_ / "group.bin").string();
  ASSERT_TRUE(vx::rt::open(32, file, {.status = "replace", .action = "write", .form = "unformatted"}).ok());
  md::Write_Binary_Database_Group(3, 32);
  ASSERT_TRUE(vx::rt::close(32).ok());
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const vxtest::Lines lines = Capture(31, [&] { md::Write_Database_Group(3, 31); });
  ASSERT_GE(lines.size(), 6u);

  auto int_at = [&](size_t at) {
    unsigned v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return static_cast<int>(v);
  };
  size_t at = 0;
  EXPECT_EQ(int_at(at), 3);
  EXPECT_EQ(int_at(at + 4), 4);
  at += 8;
  EXPECT_EQ(b.substr(at, 34), vx::rt::fit("BNS:1.3 P_S1", 34));
  EXPECT_EQ(b.substr(at + 34, 34), vx::rt::fit(" OG:1.3.3 P_2s1", 34));
  at += 68;
  // The transformation record is as long as its text: the third line of the summary.
  EXPECT_EQ(b.substr(at, lines[2].size()), lines[2]);
  at += lines[2].size();
  EXPECT_EQ(int_at(at), 2);
  EXPECT_EQ(vx::rt::trim(b.substr(at + 4, 30)), lines[4]);
  EXPECT_EQ(vx::rt::trim(b.substr(at + 34, 30)), lines[5]);
  EXPECT_EQ(b.substr(at + 34, 30).size(), 30u);
}

}  // namespace
