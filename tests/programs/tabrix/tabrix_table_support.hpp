// The fields of one row of a generated peer table, the fields parted by " | ".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tabrix_test {

inline std::vector<std::string> Table_Fields(const std::string& line) {
  std::vector<std::string> f;
  for (std::size_t at = 0;;) {
    const std::size_t bar = line.find(" | ", at);
    f.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 3;
  }
  return f;
}

}  // namespace tabrix_test
