// Helpers of the pattern-file tests: a folder per process, small files written there and read back as lines, the
// generator's expected points.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pattern_test {

inline std::filesystem::path Work_Dir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("vx_patterns_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline std::string Write_File(const std::string& name, const std::string& text) {
  const std::filesystem::path p = Work_Dir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

inline std::string Read_File(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The lines of a written file, without their ends; a last line without its end still counts.
inline std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  const std::string text = Read_File(path);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

inline std::string Data(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/" + name; }

struct Point {
  double x, y, var;
};

// What the generator says a reader gives for one fixture.
struct Expected {
  std::string format;
  std::vector<std::vector<Point>> banks;
};

inline Expected Read_Expected(const std::string& path) {
  Expected e;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "format") {
      in >> e.format;
    } else if (key == "npts") {
      int n = 0;
      in >> n;
      e.banks.emplace_back();
      for (int i = 0; i < n && std::getline(f, line); ++i) {
        std::istringstream p(line);
        Point pt{};
        p >> pt.x >> pt.y >> pt.var;
        e.banks.back().push_back(pt);
      }
    }
  }
  return e;
}

inline bool Near(double a, double b) {
  const double scale = std::abs(b) > 1.0 ? std::abs(b) : 1.0;
  return std::abs(a - b) <= 2.0e-5 * scale;
}

}  // namespace pattern_test
