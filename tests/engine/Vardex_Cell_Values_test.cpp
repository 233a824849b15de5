#include "run_data/Vardex_Cell_Values.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace CE = Vardex_Cell_Values;
namespace CM = ORVL_Cell_Metrics;
namespace RD = Vardex_Run_Data;

namespace {

using Six = std::array<double, 6>;

vx::rt::FVec<float, 6> constants_of(const Six& c) {
  vx::rt::FVec<float, 6> v{};
  for (int k = 1; k <= 6; ++k) v(k) = static_cast<float>(c[static_cast<size_t>(k - 1)]);
  return v;
}

// The reciprocal metric of the test's own: the inverse of the direct metric tensor, in double.
std::array<std::array<double, 3>, 3> reciprocal_metric(const Six& c) {
  const double rad = std::acos(-1.0) / 180.0;
  const double ca = std::cos(c[3] * rad), cb = std::cos(c[4] * rad), cg = std::cos(c[5] * rad);
  const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  std::array<std::array<double, 3>, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[static_cast<size_t>(i)][static_cast<size_t>(j)] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return r;
}

double volume_of(const Six& c) {
  const double rad = std::acos(-1.0) / 180.0;
  const double ca = std::cos(c[3] * rad), cb = std::cos(c[4] * rad), cg = std::cos(c[5] * rad);
  return c[0] * c[1] * c[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
}

// Every value of the record from one set of constants: the metric coefficients in the order the cell slots refine
// them (A, B, C for h^2, k^2, l^2, then D for kl, E for hl, F for hk), the volume, the cosines and both frames.
TEST(Cell_Values, EveryDerivedValueFollowsTheConstants) {
  const Six cells[] = {{5.64, 5.64, 5.64, 90, 90, 90},      {4.76, 4.76, 12.99, 90, 90, 120},
                       {7.12, 9.85, 5.31, 90, 104.3, 90},   {6.3, 7.9, 8.8, 81.5, 73.2, 66.9},
                       {10.2, 10.2, 10.2, 58.0, 58.0, 58.0}};
  for (const Six& c : cells) {
    SCOPED_TRACE(::testing::Message() << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " "
                                      << c[5]);
    const CE::Cell_Values v = CE::Derive_Cell(constants_of(c));
    ASSERT_TRUE(v.Valid);
    const auto r = reciprocal_metric(c);
    const double expected[6] = {r[0][0], r[1][1], r[2][2], 2.0 * r[1][2], 2.0 * r[0][2], 2.0 * r[0][1]};
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(v.Metric(k), expected[k - 1], 2.0e-5 * r[0][0] + 1.0e-7) << "coefficient " << k;
    EXPECT_NEAR(v.Volume, volume_of(c), 2.0e-5 * volume_of(c));
    EXPECT_NEAR(v.Metrics.Volume, volume_of(c), 2.0e-5 * volume_of(c));
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(v.Angle_Cosines(j), std::cos(c[static_cast<size_t>(j + 2)] * std::acos(-1.0) / 180.0), 1.0e-6);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(v.Constants(k), static_cast<float>(c[static_cast<size_t>(k - 1)]));
    // x along a: a has no y or z component; z along c: c has no x or y component.
    EXPECT_NEAR(v.Metrics.Cr_Orth_cel(2, 1), 0.0f, 1.0e-5f);
    EXPECT_NEAR(v.Metrics.Cr_Orth_cel(3, 1), 0.0f, 1.0e-5f);
    EXPECT_EQ(v.Metrics.Frame_Code.view(), "A");
    const CE::Cell_Values z = CE::Derive_Cell(constants_of(c), CE::Frame::Z_Along_C);
    ASSERT_TRUE(z.Valid);
    EXPECT_NEAR(z.Metrics.Cr_Orth_cel(1, 3), 0.0f, 1.0e-5f);
    EXPECT_NEAR(z.Metrics.Cr_Orth_cel(2, 3), 0.0f, 1.0e-5f);
    EXPECT_EQ(z.Metrics.Frame_Code.view(), "C");
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(z.Metric(k), v.Metric(k));
    const vx::rt::FVec<float, 3> cosines = CE::Angle_Cosines(constants_of(c));
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(cosines(j), v.Angle_Cosines(j));
  }
}

// Angles that no cell can have: the record says so, keeps no metric and no volume, and the library's error state
// names the cause for the caller to report.
TEST(Cell_Values, AnImpossibleCellIsRefusedWithoutMetric) {
  const CE::Cell_Values v = CE::Derive_Cell(constants_of({5.0, 5.0, 5.0, 30.0, 30.0, 120.0}));
  EXPECT_FALSE(v.Valid);
  EXPECT_TRUE(CM::Cell_Error);
  EXPECT_EQ(v.Volume, 0.0f);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(v.Metric(k), 0.0f);
  CM::Reset_Cell_Error();
  EXPECT_TRUE(CE::Derive_Cell(constants_of({5.0, 5.0, 5.0, 90.0, 90.0, 90.0})).Valid);
  EXPECT_FALSE(CM::Cell_Error);
}

// The cell of a phase in a pattern keeps the volume of the constants it was last set with, one constant or six at a
// time, and a copy of the record carries both; angles that admit no cell give no volume.
TEST(Pattern_Cell, TheVolumeIsMadeWithTheConstants) {
  RD::Pattern_Cell cell;
  EXPECT_EQ(cell.Volume(), 0.0f);
  const Six monoclinic{7.12, 9.85, 5.31, 90, 104.3, 90};
  cell.set(constants_of(monoclinic));
  EXPECT_EQ(cell.Volume(), CE::Derive_Cell(constants_of(monoclinic)).Volume);
  EXPECT_NEAR(cell.Volume(), volume_of(monoclinic), 2.0e-5 * volume_of(monoclinic));
  Six longer = monoclinic;
  longer[2] = 6.0;
  cell.set(3, 6.0f);
  EXPECT_EQ(cell(3), 6.0f);
  EXPECT_NEAR(cell.Volume(), volume_of(longer), 2.0e-5 * volume_of(longer));
  const RD::Pattern_Cell copy = cell;
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(copy(k), cell(k)) << k;
  EXPECT_EQ(copy.Volume(), cell.Volume());
  cell.set(constants_of({5.0, 5.0, 5.0, 30.0, 30.0, 120.0}));
  EXPECT_EQ(cell.Volume(), 0.0f);
}

// The parameters of the cell constants: a parameter number on a cell slot stands for its constant, and with
// hexagonal axes (Laue classes 8 to 12) only a and c are refined; a slot without a number is no parameter.
TEST(Pattern_Cell, RefinedConstantsByAxes) {
  const auto pp = std::make_unique<RD::Phase_Pattern_Record>();
  for (int k = 1; k <= 6; ++k) pp->Num(RD::slot::Cell(k)) = k == 5 ? 0 : 20 + k;
  using Taken = std::vector<std::pair<int, int>>;
  const struct {
    int laue;
    Taken taken;
  } cases[] = {{1, {{21, 1}, {22, 2}, {23, 3}, {24, 4}, {26, 6}}},
               {7, {{21, 1}, {22, 2}, {23, 3}, {24, 4}, {26, 6}}},
               {8, {{21, 1}, {23, 3}}},
               {12, {{21, 1}, {23, 3}}},
               {13, {{21, 1}, {22, 2}, {23, 3}, {24, 4}, {26, 6}}}};
  for (const auto& c : cases) {
    Taken taken;
    RD::For_Refined_Cell_Constants(*pp, c.laue, [&](int n, int k) { taken.emplace_back(n, k); });
    EXPECT_EQ(taken, c.taken) << "Laue class " << c.laue;
  }
}

}  // namespace
