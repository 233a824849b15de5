// The check of a unit cell a program reads.
#include "Cell_Input.hpp"

#include <charconv>
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"

namespace Cell_Input {

namespace {

const char* const Names[] = {"a", "b", "c", "alpha", "beta", "gamma"};

}  // namespace

std::string Number_Text(float x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0.0f ? "inf" : "-inf";
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

std::string Cell_Fault(const vx::rt::FVec<float, 6>& cell) {
  const int fault = ORVL_Cell_Metrics::Cell_Parameter_Fault({cell(1), cell(2), cell(3)}, {cell(4), cell(5), cell(6)});
  if (fault == 0) return {};
  if (fault <= 3)
    return std::string(Names[fault - 1]) + " " + Number_Text(cell(fault)) + " is not a length of a cell: it is a positive number";
  if (fault <= 6)
    return std::string(Names[fault - 1]) + " " + Number_Text(cell(fault)) +
           " is not an angle of a cell: it lies between 0 and 180 degrees";
  std::string values;
  for (int i = 1; i <= 6; ++i) values.append(i > 1 ? " " : "").append(Number_Text(cell(i)));
  return "the cell " + values + " is no cell a crystal can have: its angles close no cell of finite volume";
}

}  // namespace Cell_Input
