// Reading the calculator's listings and the peers' reference tables in the tests: lines holding a text, the fields
// of a "|" row and the numbers of a field.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/listing_support.hpp"

namespace tabrix_test {

// Whether a screen line says the text: the line is the text once the blanks in front of it are set aside.
inline bool said(const vxtest::Lines& lines, const std::string& text) {
  for (const std::string& l : lines) {
    const std::size_t first = l.find_first_not_of(' ');
    const std::size_t start = text.find_first_not_of(' ');
    if (first != std::string::npos && start != std::string::npos && l.substr(first) == text.substr(start)) return true;
  }
  return false;
}

inline int count_containing(const vxtest::Lines& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The fields of a reference row parted by "|", blanks kept.
inline std::vector<std::string> bar_fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, '|')) out.push_back(f);
  return out;
}

// The numbers of a text up to the first word that is none, in single precision as the calculator holds them.
inline std::vector<float> float_numbers(const std::string& text) {
  std::vector<float> v;
  std::stringstream in(text);
  double x = 0.;
  while (in >> x) v.push_back(static_cast<float>(x));
  return v;
}

}  // namespace tabrix_test
