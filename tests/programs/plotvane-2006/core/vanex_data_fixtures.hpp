// Helpers of the plotting program's data-file tests that need no window: the fixtures, a scratch folder and a raw two-axis file made to measure.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vanex_data_fixtures {

namespace fs = std::filesystem;

inline std::string fixture(const std::string& name) {
  return std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/data_files/" + name;
}

// A folder of its own for each test, removed afterwards.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "vanex_files_XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  std::string copy(const std::string& fixture_name, const std::string& name) const {
    fs::copy_file(fixture(fixture_name), path(name), fs::copy_options::overwrite_existing);
    return path(name);
  }
};

// A raw file of n detectors (efficiencies 1, shifts 0 but bad_shift_detector's 100), its first header_lines lines of
// the twelve, and with the whole header three points of count 5.
inline std::string raw_file(const Scratch& s, const std::string& name, int n, int bad_shift_detector,
                            int header_lines = 12) {
  std::vector<std::string> lines = {"raw", "lambda : 1.5", "free"};
  std::string eff, shift;
  for (int d = 1; d <= n; ++d) {
    eff += " 1.0";
    shift += d == bad_shift_detector ? " 100.0" : " 0.0";
  }
  lines.push_back(eff);
  lines.push_back(shift);
  for (const char* l : {"a1", "mon", "omega", "temp", "owner", "free", "descriptors"}) lines.push_back(l);
  std::string text;
  for (int l = 0; l < header_lines && l < static_cast<int>(lines.size()); ++l) text += lines[static_cast<size_t>(l)] + "\n";
  if (header_lines >= 12) {
    for (int p = 0; p < 3; ++p) {
      text += std::to_string(10.0 + p);
      for (int d = 1; d <= n; ++d) text += " 5";
      text += "\n";
    }
  }
  return s.put(name, text);
}

}  // namespace vanex_data_fixtures
