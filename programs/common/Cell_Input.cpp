// The check of a unit cell a program reads.
#include "Cell_Input.hpp"

#include <charconv>
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"

namespace Cell_Input {

// Splits a typed line into its items and judges a unit cell, answering with the refusal text
// itself rather than an error flag. Cell_Fault leaves the numbers, angles and closure to the
// library's check and adds an upper bound on the edges. Nothing is kept between calls, so the
// functions can be called in any order.
std::string Number_Text(float x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0.0f ? "inf" : "-inf";
  char text[32];
  // The shortest form of a float fits the 32 characters with room to spare. to_chars adds no
  // terminating null, so the string is cut at r.ptr.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

std::vector<std::string> List_Items(std::string_view line) {
  std::vector<std::string> items;
  std::string item;
  bool in_item = false;
  for (const char ch : line) {
    if (ch == '/') break;
    if (ch == ' ' || ch == '\t' || ch == ',') {
      // A run of separators yields no empty item: "5.4,, 90/x" gives "5.4" and "90".
      if (in_item) items.push_back(item);
      item.clear();
      in_item = false;
      continue;
    }
    item.push_back(ch);
    in_item = true;
  }
  if (in_item) items.push_back(item);
  return items;
}

std::string List_Item(std::string_view line, int n) {
  const std::vector<std::string> items = List_Items(line);
  return n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(n - 1)] : std::string();
}

std::string Cell_Fault(const vx::rt::FVec<float, 6>& cell, const std::array<std::string, 6>& written) {
  const auto named = [&](int i) {
    const std::string& w = written[static_cast<std::size_t>(i - 1)];
    return std::string(Constant_Names[static_cast<std::size_t>(i - 1)]) + " " + (w.empty() ? Number_Text(cell(i)) : w);
  };
  const int fault = ORVL_Cell_Metrics::Cell_Parameter_Fault({cell(1), cell(2), cell(3)}, {cell(4), cell(5), cell(6)});
  if (fault == 0) {
    for (int i = 1; i <= 3; ++i)
      if (cell(i) > Max_Length)
        return named(i) + " is not a length of a cell: no crystal has an edge longer than " + std::to_string(static_cast<long>(Max_Length)) +
               " angstrom";
    return {};
  }
  // Codes 1 to 3 are a, b, c and 4 to 6 the angles, so the code is also the index of the constant:
  // 4 names alpha.
  if (fault <= 3) return named(fault) + " is not a length of a cell: it is a positive number";
  if (fault <= 6) return named(fault) + " is not an angle of a cell: it lies between 0 and 180 degrees";
  std::string values;
  for (int i = 1; i <= 6; ++i) {
    const std::string& w = written[static_cast<std::size_t>(i - 1)];
    values.append(i > 1 ? " " : "").append(w.empty() ? Number_Text(cell(i)) : w);
  }
  return "the cell " + values + " is no cell a crystal can have: its angles close no cell of finite volume";
}

}  // namespace Cell_Input
