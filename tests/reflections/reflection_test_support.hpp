// Groups, cells and captured listings for the reflection tests.
#pragma once

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../symmetry/ORVL_Crystallographic_Symmetry_groups.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace refltest {

namespace cs = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

// A tabulated group built from its generators, numbered, with its Laue class and unique axis b.
inline cs::Space_Group numbered_group(int n) {
  cs::Space_Group g = symtest::group_number(n);
  g.Number = n;
  vx::rt::Text<5> laue, point;
  cs::Laue_And_Point_Group(g, vx::rt::TextRef(laue), vx::rt::TextRef(point));
  g.Laue_Class = laue;
  cs::Reset_Symmetry_Error();
  if (n >= 3 && n <= 15) g.Setting_Choice = "b";
  return g;
}

// A group from operator texts, given in the order the constructor keeps them.
inline cs::Space_Group group_of_operators(const std::vector<std::string>& ops, int reduced, int code,
                                          std::string_view laue = "") {
  cs::Space_Group g;
  g.Reduced_Operator_Count = reduced;
  g.Centrosymmetry_Code = code;
  g.Multiplicity = static_cast<int>(ops.size());
  g.Operators.allocate(g.Multiplicity);
  g.Operator_Texts.allocate(g.Multiplicity);
  for (int i = 1; i <= g.Multiplicity; ++i) {
    g.Operators(i) = symtest::op_of(ops[static_cast<size_t>(i - 1)]);
    g.Operator_Texts(i) = ops[static_cast<size_t>(i - 1)];
  }
  g.Laue_Class = laue;
  return g;
}

inline ORVL_Cell_Metrics::Cell_Type cell_of(float a, float b, float c, float al, float be, float ga) {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{al, be, ga}, cell);
  return cell;
}

inline std::string v3s(const V3<int>& h) {
  return std::string("(").append(std::to_string(h(1))) + "," + std::to_string(h(2)) + "," + std::to_string(h(3)) + ")";
}

// Runs the writer on a unit connected to a scratch file and gives back the lines written.
template <typename F>
std::vector<std::string> captured(const std::string& name, F&& writer) {
  // Tests run in parallel processes: the process number keeps their scratch files apart.
  const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
  int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  vx::rt::open(u, path, o);
  writer(u);
  vx::rt::close(u);
  std::vector<std::string> lines = vxtest::ReadLines(path);
  std::remove(path.c_str());
  return lines;
}

}  // namespace refltest
