// The SQUEEZE results beside a job: which file is read, the option that leaves it out, the block without its first
// line, and a reading that replaces the last one's lines and stops at the store's bound.
#include "readers/Tabrix_Squeeze_Results.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace SQ = Tabrix_Squeeze_Results::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixSqueeze : public vxtest::UnitListingTest {
 protected:
  TabrixSqueeze() : UnitListingTest("tabrix_squeeze_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    reset();
  }
  void TearDown() override {
    reset();
    std::filesystem::current_path(old_);
    UnitListingTest::TearDown();
  }
  static void reset() {
    Tabrix_CIF_Blocks::reset_CIF_block_values();
    Tabrix_Shell::reset_shell();
    SQ::squeeze_file_name = "platon.sqf";
    SQ::squeeze_found = false;
  }
  static void put(const std::string& name, int lines, const std::string& tag) {
    std::ofstream out(name);
    for (int i = 1; i <= lines; ++i) out << "  " << tag << " line " << i << "  \n";
  }
  // The block written on the CIF channel.
  Lines read(const std::string& base) {
    const std::string file = (dir_ / "block.txt").string();
    const int unit = vx::rt::free_unit();
    EXPECT_TRUE(vx::rt::open(unit, file, {.status = "replace", .action = "write"}).ok());
    Tabrix_CIF_Output::Test_Writes::CIF_channel = unit;
    SQ::READ_SQUEEZE_FILE(base);
    vx::rt::close(unit);
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    return vxtest::ReadLines(file);
  }
  std::filesystem::path old_;
};

TEST_F(TabrixSqueeze, TheFileReadAndItsBlock) {
  put("platon.sqf", 12, "sqf");
  put("platon_sqr.sqf", 3, "sqr");
  Lines block = read("job");
  ASSERT_TRUE(SQ::squeeze_found);
  EXPECT_EQ(tabrix_test::count_containing(block, "SQUEEZE RESULTS"), 1);
  EXPECT_EQ(tabrix_test::count_containing(block, "sqf line"), 11);
  EXPECT_EQ(tabrix_test::count_containing(block, "sqf line 1 "), 0);
  EXPECT_EQ(block.back(), "  sqf line 12");  // trailing blanks dropped, leading kept
  // Only job.sqz: it is read and becomes the name of later calls.
  std::filesystem::remove("platon.sqf");
  std::filesystem::remove("platon_sqr.sqf");
  put("job.sqz", 4, "sqz");
  block = read("job");
  EXPECT_EQ(SQ::squeeze_file_name, "job.sqz");
  EXPECT_EQ(tabrix_test::count_containing(block, "sqz line"), 3);
  // A second reading holds its own lines only.
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines.size(), 4u);
  read("job");
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines.size(), 4u);
}

TEST_F(TabrixSqueeze, LeftOutMissingAndBounded) {
  put("platon.sqf", 5, "sqf");
  Tabrix_Test_Access::switches.include_SQUEEZE = false;
  EXPECT_TRUE(read("job").empty());
  EXPECT_FALSE(SQ::squeeze_found);
  EXPECT_TRUE(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines.empty());
  Tabrix_Test_Access::switches.include_SQUEEZE = true;
  std::filesystem::remove("platon.sqf");
  EXPECT_TRUE(read("").empty());
  EXPECT_FALSE(SQ::squeeze_found);
  put("platon.sqf", 600, "big");
  const Lines screen = Capture(6, [&] { read("job"); });
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines.size(), SQ::Max_Squeeze_Lines);
  EXPECT_EQ(tabrix_test::count_containing(screen, "only the first 500 lines of platon.sqf are kept"), 1);
}

}  // namespace
