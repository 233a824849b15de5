// Readers of the peak-fit fixtures the plotting program's fit tests compare against: tables of numbers, keyed lines.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vanex_fit_reference_test {

// The rows of a file of numbers, comment lines ("#") left out.
inline std::vector<std::vector<double>> rows(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::vector<double> r;
    for (double v; ls >> v;) r.push_back(v);
    out.push_back(r);
  }
  return out;
}

// The keyed lines of a .ref file.
inline std::map<std::string, std::vector<float>> reference(const std::string& file) {
  std::ifstream in(file);
  std::map<std::string, std::vector<float>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    for (float v; ls >> v;) out[key].push_back(v);
  }
  return out;
}

}  // namespace vanex_fit_reference_test
