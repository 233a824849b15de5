#include "run_data/Vardex_Cell_Values.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"

namespace CE = Vardex_Cell_Values;
namespace CM = ORVL_Cell_Metrics;
namespace RD = Vardex_Run_Data::Test_Writes;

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
  RD::Set_Cell(cell, constants_of(monoclinic));
  EXPECT_EQ(cell.Volume(), CE::Derive_Cell(constants_of(monoclinic)).Volume);
  EXPECT_NEAR(cell.Volume(), volume_of(monoclinic), 2.0e-5 * volume_of(monoclinic));
  Six longer = monoclinic;
  longer[2] = 6.0;
  RD::Set_Cell(cell, 3, 6.0f);
  EXPECT_EQ(cell(3), 6.0f);
  EXPECT_NEAR(cell.Volume(), volume_of(longer), 2.0e-5 * volume_of(longer));
  const RD::Pattern_Cell copy = cell;
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(copy(k), cell(k)) << k;
  EXPECT_EQ(copy.Volume(), cell.Volume());
  RD::Set_Cell(cell, constants_of({5.0, 5.0, 5.0, 30.0, 30.0, 120.0}));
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

// The one routine that sets a phase's cell in a pattern writes everything kept beside it from the same constants: the
// pattern's cell and volume, the refined constants' entries in the caller's parameter list (only a and c with
// hexagonal axes), the phase's cell record with its sigmas for the pattern the phase's cell follows (the working
// frames where the update sets it), and the volume's variance. A refused cell, or a pattern the phase's cell does
// not follow, leaves the phase's record as it was.
TEST(Cell_Writer, EveryStoreOfTheCellFromOneSetting) {
  RD::Set_Control_Defaults();
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  for (int k = 1; k <= 6; ++k) pp.Num(RD::slot::Cell(k)) = 2 + k;
  vx::rt::Vec<float> values(0, 10, -1.0f), sigmas(0, 10, -1.0f);
  const vx::rt::FVec<float, 6> sig{0.001f, 0.002f, 0.003f, 0.01f, 0.02f, 0.03f};
  RD::Cell_Setting setting;
  setting.Sigmas = &sig;
  setting.Values = &values;
  setting.Value_Sigmas = &sigmas;
  setting.Derive = true;
  setting.Phase_Cell = true;

  const Six triclinic{6.3, 7.9, 8.8, 81.5, 73.2, 66.9};
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase(1).Laue = 1;
  setting.Constants = constants_of(triclinic);
  RD::Cell_Made made = RD::Set_Cell(1, 1, setting, true);
  ASSERT_TRUE(made.Derived.Valid);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(pp.Cell(k), setting.Constants(k)) << k;
    EXPECT_EQ(values(2 + k), setting.Constants(k)) << k;
    EXPECT_EQ(sigmas(2 + k), sig(k)) << k;
  }
  EXPECT_EQ(pp.Cell.Volume(), made.Derived.Volume);
  EXPECT_EQ(values(2), -1.0f);
  const double v = volume_of(triclinic);
  const double spread = 0.001 * 0.001 / (6.3 * 6.3) + 0.002 * 0.002 / (7.9 * 7.9) + 0.003 * 0.003 / (8.8 * 8.8);
  EXPECT_NEAR(made.Volume_Variance, spread * v * v, 1.0e-4 * spread * v * v);
  const auto& cell = *RD::Phase(1).Cell;
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(cell.Lengths(j), setting.Constants(j));
    EXPECT_EQ(cell.Length_Sigmas(j), sig(j));
    EXPECT_EQ(cell.Angle_Sigmas(j), sig(j + 3));
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(RD::Phase_Setup_Values(1).Cr_Orth(i, j), cell.Cr_Orth_cel(i, j));

  // Hexagonal axes: only a and c are parameters, the angles carry no sigma.
  const Six hexagonal{4.76, 4.76, 12.99, 90, 90, 120};
  RD::Phase(1).Laue = 9;
  values.fill(-1.0f);
  setting.Constants = constants_of(hexagonal);
  made = RD::Set_Cell(1, 1, setting, false);
  ASSERT_TRUE(made.Derived.Valid);
  EXPECT_EQ(values(3), 4.76f);
  EXPECT_EQ(values(4), -1.0f);
  EXPECT_EQ(values(5), 12.99f);
  for (int k = 6; k <= 8; ++k) EXPECT_EQ(values(k), -1.0f) << k;
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(RD::Phase(1).Cell->Angle_Sigmas(j), 0.0f);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(3), 12.99f);

  // A pattern the phase's cell does not follow, and a cell the library refuses: the phase keeps its record.
  setting.Phase_Cell = false;
  setting.Constants = constants_of(triclinic);
  made = RD::Set_Cell(1, 1, setting, true);
  EXPECT_TRUE(made.Derived.Valid);
  EXPECT_EQ(pp.Cell(1), 6.3f);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 4.76f);
  setting.Phase_Cell = true;
  setting.Constants = constants_of({5.0, 5.0, 5.0, 30.0, 30.0, 120.0});
  made = RD::Set_Cell(1, 1, setting, true);
  EXPECT_FALSE(made.Derived.Valid);
  EXPECT_TRUE(CM::Cell_Error);
  EXPECT_EQ(pp.Cell(1), 5.0f);
  EXPECT_EQ(pp.Cell.Volume(), 0.0f);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 4.76f);
  CM::Reset_Cell_Error();
  RD::Set_Control_Defaults();
}

}  // namespace
