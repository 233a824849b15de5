// The powder-profile CIF writer: the 18 lines for blocks 0 and 7 against golden files, block numbers that do not
// fit, a second writing and a file that cannot be created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace fs = std::filesystem;

std::string Whole_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Powder_CIF : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_powder_cif_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The file is the golden one without its banner, byte for byte (written to VX_GOLDEN_OUT too when it is set).
TEST_F(Powder_CIF, BlocksZeroAndSevenByteForByte) {
  for (int block : {0, 7}) {
    const std::string name = "powder_profile_block" + std::to_string(block) + ".cif";
    const fs::path path = dir_ / name;
    SF::Write_Powder_Profile_Cif(path.string(), block);
    ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    const std::string got = Whole_File(path);
    const std::string banner =
        "# ORVL_Structure_Files_powder_cif_test.cpp: Write_Powder_Profile_Cif, block " + std::to_string(block) + "\n";
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) std::ofstream(fs::path(out) / name, std::ios::binary) << banner << got;
    const std::string golden = Whole_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/golden/" + name);
    ASSERT_FALSE(golden.empty()) << name;
    EXPECT_EQ(golden.substr(0, golden.find('\n') + 1), banner);
    // Byte for byte; where they differ, the lines below show how.
    EXPECT_TRUE(got == golden.substr(golden.find('\n') + 1)) << name;
    const vxtest::Lines lines = vxtest::ReadLines(path.string());
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[2], block == 0 ? "_pd_block_id      ?" : "_pd_block_id         7");
    const std::vector<std::size_t> lengths = {12, 1, block == 0 ? 19u : 22u, 1, 5, 17, 47, 46, 45,
                                              22, 23, 24, 37, 1, 78, 78, 78, 35};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i + 1;
  }
}

// Three columns, widened for a number that needs more.
TEST_F(Powder_CIF, BlockNumbersInThreeColumns) {
  const std::vector<std::pair<int, std::string>> cases = {
      {999, "_pd_block_id       999"}, {-99, "_pd_block_id       -99"}, {1000, "_pd_block_id       1000"},
      {-100, "_pd_block_id       -100"}, {1, "_pd_block_id         1"}, {123456, "_pd_block_id       123456"}};
  const std::string path = (dir_ / "p.cif").string();
  for (const auto& [block, line] : cases) {
    SF::Write_Powder_Profile_Cif(path, block);
    const vxtest::Lines lines = vxtest::ReadLines(path);
    ASSERT_EQ(lines.size(), 18u) << block;
    EXPECT_EQ(lines[2], line) << block;
  }
}

TEST_F(Powder_CIF, SecondWritingReplacesTheFirst) {
  const std::string path = (dir_ / "twice.cif").string();
  std::ofstream(path) << std::string(100, 'x') << "\n" << std::string(2000, 'y') << "\n";
  SF::Write_Powder_Profile_Cif(path, 7);
  // Open in the program, the file is closed and written again on its own unit.
  ASSERT_TRUE(vx::rt::open(48, path, {.status = "old", .action = "read"}).ok());
  SF::Write_Powder_Profile_Cif(path, 0);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_FALSE(vx::rt::is_open(48));
  const vxtest::Lines lines = vxtest::ReadLines(path);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2], "_pd_block_id      ?");
}

TEST_F(Powder_CIF, FileThatCannotBeCreated) {
  const std::string path = (dir_ / "missing" / "p.cif").string();
  SF::Write_Powder_Profile_Cif(path, 7);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error opening the file: " + path);
  const fs::path full = dir_ / "full.cif";
  fs::create_symlink("/dev/full", full);
  SF::Write_Powder_Profile_Cif(full.string(), 7);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error writing the file: " + full.string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(full)));
}

}  // namespace
