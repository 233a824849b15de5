// Orientation matrices against the independent numpy table: B of every cell, UB from two reflections, and the
// metric that UB keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace SG = ORVL_SXtal_Geometry;
namespace CM = ORVL_Cell_Metrics;
using SG::M3f;
using SG::V3f;

namespace {

struct Case {
  float cell[6];
  float lambda, omega;
  V3f h1, h2;
  double b[3][3], ub[3][3];
  struct Bisecting {
    V3f h;
    double angles[4];
  };
  std::vector<Bisecting> bisecting;
  std::string text;
};

std::vector<Case> reference() {
  std::vector<Case> out;
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/reflections/ub_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "UB") {
      out.emplace_back();
      Case& c = out.back();
      c.text = line;
      for (float& v : c.cell) w >> v;
      w >> c.lambda >> c.h1(1) >> c.h1(2) >> c.h1(3) >> c.h2(1) >> c.h2(2) >> c.h2(3) >> c.omega;
    } else if (key == "BIS") {
      Case::Bisecting r;
      w >> r.h(1) >> r.h(2) >> r.h(3);
      for (double& v : r.angles) w >> v;
      out.back().bisecting.push_back(r);
    } else if (key == "B" || key == "M") {
      auto& m = key == "B" ? out.back().b : out.back().ub;
      for (auto& row : m)
        for (double& v : row) w >> v;
    }
  }
  return out;
}

TEST(SXtal_Geometry_Reference, BAndUBOfEveryCase) {
  const std::vector<Case> table = reference();
  ASSERT_GE(table.size(), 16u);
  for (const Case& c : table) {
    CM::Cell_Type cell;
    CM::Set_Cell_Metrics(V3f{c.cell[0], c.cell[1], c.cell[2]}, V3f{c.cell[3], c.cell[4], c.cell[5]}, cell);
    M3f b{}, ub{};
    SG::B_Matrix_From_Cell(cell, b);
    bool ok = false;
    std::string msg(120, ' ');
    SG::UB_From_Two_Reflections(c.lambda, cell, c.h1, c.h2, c.omega, ub, ok, msg);
    ASSERT_TRUE(ok) << c.text << ": " << msg;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(b(i, j), c.b[i - 1][j - 1], 1e-5) << c.text << " B" << i << j;
        EXPECT_NEAR(ub(i, j), c.ub[i - 1][j - 1], 1e-5) << c.text << " UB" << i << j;
      }
    // U is a rotation: UB keeps the metric of B.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float gub = 0.0f, gb = 0.0f;
        for (int k = 1; k <= 3; ++k) {
          gub += ub(k, i) * ub(k, j);
          gb += b(k, i) * b(k, j);
        }
        EXPECT_NEAR(gub, gb, 1e-6f) << c.text << " " << i << j;
      }
  }
}

TEST(SXtal_Geometry_Reference, BisectingAnglesOfTheTableUBs) {
  int n = 0;
  for (const Case& c : reference()) {
    M3f ub{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) ub(i, j) = static_cast<float>(c.ub[i - 1][j - 1]);
    for (const Case::Bisecting& r : c.bisecting) {
      const V3f z4 = vx::rt::matmul(ub, r.h);
      float angles[4] = {};
      int ierr = -9;
      SG::Bisecting_Angles_From_Z4(c.lambda, z4, angles[0], angles[1], angles[2], angles[3], ierr);
      ASSERT_EQ(ierr, 0) << c.text;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(angles[k], r.angles[k], 2e-3) << c.text << " h " << r.h(1) << r.h(2) << r.h(3) << " angle " << k;
      ++n;
    }
  }
  EXPECT_GE(n, 80);
}

}  // namespace
