// The check of a unit cell a program reads.
#include "Cell_Input.hpp"

#include <charconv>
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"

namespace Cell_Input {

namespace {

// The setter takes an angle below this as a right angle, a convention of its callers that pass no angle: a reader's
// angle below it is no angle a crystal has, and is refused here before the setter could close it as 90 degrees.
constexpr float Least_Angle = 1.0e-5f;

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
  for (int i = 1; i <= 3; ++i)
    if (!std::isfinite(cell(i)) || !(cell(i) > 0.0f))
      return std::string(Names[i - 1]) + " " + Number_Text(cell(i)) + " is not a length of a cell: it is a positive number";
  for (int i = 4; i <= 6; ++i)
    if (!std::isfinite(cell(i)) || !(cell(i) >= Least_Angle && cell(i) < 180.0f))
      return std::string(Names[i - 1]) + " " + Number_Text(cell(i)) +
             " is not an angle of a cell: it lies between 0 and 180 degrees";
  ORVL_Cell_Metrics::Cell_Type metrics;
  ORVL_Cell_Metrics::Set_Cell_Metrics({cell(1), cell(2), cell(3)}, {cell(4), cell(5), cell(6)}, metrics);
  const bool bad = ORVL_Cell_Metrics::Cell_Error;
  ORVL_Cell_Metrics::Reset_Cell_Error();
  if (!bad) return {};
  std::string values;
  for (int i = 1; i <= 6; ++i) values.append(i > 1 ? " " : "").append(Number_Text(cell(i)));
  return "the cell " + values + " is no cell a crystal can have: its angles close no cell of finite volume";
}

}  // namespace Cell_Input
