// Test support for the vendor scan readers and the pattern utilities: a reader run on a file of its own unit, files written for one case, a folder per process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/units.hpp"

namespace vxtest {

namespace DP = ORVL_Diffraction_Patterns;

inline std::string Pattern_Fixture(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/patterns/" + name;
}

// The reader of a format on the file, opened on a free unit as the pattern reading opens it and closed after.
template <typename Reader>
void Read_File(Reader reader, const std::string& path, DP::Diffraction_Pattern& pat) {
  const int unit = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(unit, path, {.status = "old", .action = "read"}).ok()) << path;
  reader(unit, pat);
  vx::rt::close(unit);
}

// A test working in a folder of its own (named with the process id), left as it was found.
class Pattern_Folder_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("vx_patterns_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    DP::reset_err_pattern();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // Writes the text to a file of the folder and gives its path.
  std::string File(const std::string& name, std::string_view text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_, old_;
};

}  // namespace vxtest
