// Test support for listings: lines a routine writes on a unit, golden fixtures, and their comparison.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rt/units.hpp"

namespace vxtest {

using Lines = std::vector<std::string>;

inline Lines ReadLines(const std::string& path) {
  std::ifstream in(path);
  Lines l;
  for (std::string s; std::getline(in, s);) l.push_back(s);
  return l;
}

// A text split at its CR LF pairs, as the window programs join their listings (a last line without one included).
inline Lines SplitCrLf(const std::string& s) {
  Lines l;
  size_t p = 0;
  while (p < s.size()) {
    const size_t e = s.find("\r\n", p);
    if (e == std::string::npos) {
      l.push_back(s.substr(p));
      break;
    }
    l.push_back(s.substr(p, e - p));
    p = e + 2;
  }
  return l;
}

// The expected listing of a fixture under tests/data/<family>/: its lines after the banner line.
inline Lines Fixture(const std::string& family, const std::string& name) {
  Lines l = ReadLines(std::string(VX_TEST_DATA_DIR) + "/" + family + "/" + name);
  EXPECT_FALSE(l.empty()) << name;
  if (!l.empty()) l.erase(l.begin());
  return l;
}

inline void ExpectSameLines(const Lines& got, const Lines& expected, const std::string& what = "") {
  for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    std::string g = i < got.size() ? got[i] : "<missing>";
    std::string e = i < expected.size() ? expected[i] : "<missing>";
    EXPECT_EQ("[" + g + "]", "[" + e + "]") << what << (what.empty() ? "" : " ") << "line " << i + 1;
  }
}

// What the call writes on unit, connected meanwhile to a file in dir, as lines.
inline Lines CaptureUnit(const std::filesystem::path& dir, int unit, const std::function<void()>& call) {
  std::string file = (dir / ("unit" + std::to_string(unit) + ".txt")).string();
  EXPECT_TRUE(vx::rt::open(unit, file, {.status = "replace", .action = "write"}).ok());
  call();
  vx::rt::close(unit);
  return ReadLines(file);
}

// A test that captures listings into its own folder, one per process so parallel runs never share it.
class UnitListingTest : public ::testing::Test {
 protected:
  explicit UnitListingTest(const std::string& prefix) : prefix_(prefix) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Output of the call written to unit (a file), as lines.
  Lines Capture(int unit, const std::function<void()>& call) { return CaptureUnit(dir_, unit, call); }
  std::string prefix_;
  std::filesystem::path dir_;
};

}  // namespace vxtest
