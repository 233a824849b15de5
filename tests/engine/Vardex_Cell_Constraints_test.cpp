/*
 * Drives the routine that forces a cell and its refinement codes into the symmetry of a Laue
 * class, and compares cell, codes, metric, counter and the phase's kept record with values worked
 * out here. A case runs fresh(), load() and constrain() in that order, then reads back with
 * cell_now() and codes_now(). Cell and metric sit in one file-wide record that fresh() does not
 * clear, so a test that expects part of the metric untouched plants a negative marker there before
 * the call.
 */
#include "reader/Vardex_Cell_Constraints.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace CC = Vardex_Cell_Constraints;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace CM = ORVL_Cell_Metrics;

namespace {

using Six = std::array<float, 6>;

// The cell handed to the routine and the metric it gives back.
struct Cell_Work_Record {
  vx::rt::FVec<float, 6> Cell{};
  vx::rt::FMat<float, 3, 3> Q{};
};
Cell_Work_Record work;

// Without a counter the routine computes the metric; with one it numbers the codes through the
// pointer and leaves the metric alone.
void constrain(int ph, int pat, int* counter = nullptr) {
  CC::Cell_Constraints_By_System(ph, pat, work.Cell, work.Q, counter);
}

void load(int laue, const std::string& setting, const Six& cell, const Six& codes, int ph = 1, int pat = 1) {
  RD::Phase(ph).Laue = laue;
  RD::Phase(ph).SpG.Setting_Choice = setting;
  for (int k = 1; k <= 6; ++k) {
    work.Cell(k) = cell[k - 1];
    // Codes of the six constants sit in slots 6 to 11, so k = 1 writes slot 6 and k = 6 slot 11;
    // codes_now() must use the same offset.
    RD::Phase_Pattern(ph, pat).Code(5 + k) = codes[k - 1];
  }
}

Six cell_now() {
  Six r{};
  for (int k = 1; k <= 6; ++k) r[k - 1] = work.Cell(k);
  return r;
}

Six codes_now(int ph = 1, int pat = 1) {
  Six r{};
  for (int k = 1; k <= 6; ++k) r[k - 1] = RD::Phase_Pattern(ph, pat).Code(5 + k);
  return r;
}

// Comparing as text puts all six numbers in one failure message; it resolves six decimals, and a
// negative zero prints its sign and so differs from zero.
std::string show(const Six& s) {
  std::string t;
  for (float x : s) t += std::to_string(x) + " ";
  return t;
}

void fresh() {
  RD::Set_Control_Defaults();
  // A zero here makes the next accepted cell count as the phase's first; left at 1, the record of
  // the previous case would stay.
  RD::Phase(1).Kept_Cell(1) = 0;
  CM::Reset_Cell_Error();
}

}  // namespace

// Every Laue class row, with the unique-axis choices of the monoclinic class.
TEST(Cell_Constraints_By_System, CellAndCodesFollowTheCrystalSystem) {
  struct Case {
    const char* name;
    int laue;
    const char* setting;
    Six cell, codes, want_cell, want_codes;
  };
  const Six odd{4.0f, 5.0f, 6.0f, 80.0f, 95.0f, 100.0f};
  // A code is ten times the parameter number plus the multiplier: 41 is parameter 4 with
  // multiplier 1.
  const Six all{11.0f, 21.0f, 31.0f, 41.0f, 51.0f, 61.0f};
  // In the monoclinic b row beta keeps 95 and code 51, while alpha and gamma become 90 with code
  // 0. In the hexagonal rows gamma's code repeats a's 11, because the hk coefficient of the metric
  // equals the h^2 one.
  const std::vector<Case> cases = {
      {"triclinic", 1, "", odd, all, odd, all},
      {"class 0 changes nothing", 0, "", odd, all, odd, all},
      {"class 15 changes nothing", 15, "", odd, all, odd, all},
      {"monoclinic b", 2, "b1", odd, all, {4, 5, 6, 90, 95, 90}, {11, 21, 31, 0, 51, 0}},
      {"monoclinic -b", 2, "-b1", odd, all, {4, 5, 6, 90, 95, 90}, {11, 21, 31, 0, 51, 0}},
      {"monoclinic c", 2, "c", odd, all, {4, 5, 6, 90, 90, 100}, {11, 21, 31, 0, 0, 61}},
      {"monoclinic a", 2, "a", odd, all, {4, 5, 6, 80, 90, 90}, {11, 21, 31, 41, 0, 0}},
      {"monoclinic blank setting", 2, "", odd, all, odd, all},
      {"monoclinic capital B is no axis", 2, "B", odd, all, odd, all},
      {"orthorhombic", 3, "", odd, all, {4, 5, 6, 90, 90, 90}, {11, 21, 31, 0, 0, 0}},
      {"tetragonal 4/m", 4, "", odd, all, {4, 4, 6, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
      {"tetragonal 4/mmm", 5, "", odd, all, {4, 4, 6, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
      {"rhombohedral -3 R", 6, "", {5.4f, 1, 2, 56, 70, 80}, {11, 0, 0, 21, 0, 0},
       {5.4f, 5.4f, 5.4f, 56, 56, 56}, {11, 11, 11, 21, 21, 21}},
      {"rhombohedral -3m R", 7, "", odd, all, {4, 4, 4, 80, 80, 80}, {11, 11, 11, 41, 41, 41}},
      {"hexagonal 6/mmm", 12, "", odd, {11, 0, 21, 0, 0, 0}, {4, 4, 6, 90, 90, 120}, {11, 11, 21, 0, 0, 11}},
      {"trigonal -3", 8, "", odd, all, {4, 4, 6, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
      {"trigonal -31m", 10, "", odd, all, {4, 4, 6, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
      {"cubic m-3 overrides own codes", 13, "", odd, all, {4, 4, 4, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
      {"cubic m-3m", 14, "", odd, {-12.5f, 0, 0, 1, 0, 0}, {4, 4, 4, 90, 90, 90}, {-12.5f, -12.5f, -12.5f, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    fresh();
    load(c.laue, c.setting, c.cell, c.codes);
    constrain(1, 1);
    EXPECT_EQ(show(cell_now()), show(c.want_cell)) << c.name;
    EXPECT_EQ(show(codes_now()), show(c.want_codes)) << c.name;
    EXPECT_FALSE(CM::Cell_Error) << c.name;
  }
}

// With the running parameter counter, free codes get numbers and no metric is computed.
TEST(Cell_Constraints_By_System, CounterNumbersFreeCodesAndStops) {
  struct Case {
    const char* name;
    int laue;
    Six codes;
    int counter;
    Six want_codes;
    int want_counter;
  };
  // From counter 7 the rhombohedral row gives a number 8, code 81, and alpha number 9, code 91,
  // leaving the counter at 9. The tied b and c repeat 81 without using up numbers of their own.
  const std::vector<Case> cases = {
      {"rhombohedral numbers a and alpha", 6, {1, 0, 0, 1, 0, 0}, 7, {81, 81, 81, 91, 91, 91}, 9},
      {"tiny code takes no number", 6, {0.005f, 0, 0, 0, 0, 0}, 7, {0.005f, 0.005f, 0.005f, 0, 0, 0}, 7},
      {"negative multiplier becomes +1", 14, {-2.0f, 0, 0, 0, 0, 0}, 3, {41, 41, 41, 0, 0, 0}, 4},
      {"numbered code kept", 14, {21.0f, 0, 0, 0, 0, 0}, 3, {21, 21, 21, 0, 0, 0}, 3},
      {"alpha numbered only in the rhombohedral row", 3, {1, 0, 0, 1, 0, 0}, 0, {11, 0, 0, 0, 0, 0}, 1},
      {"hexagonal copies the new number to gamma", 12, {1, 0, 31, 0, 0, 0}, 4, {51, 51, 31, 0, 0, 51}, 5},
  };
  for (const Case& c : cases) {
    fresh();
    load(c.laue, "", {5, 5, 5, 90, 90, 90}, c.codes);
    work.Q(1, 1) = -7.0f;
    int counter = c.counter;
    constrain(1, 1, &counter);
    EXPECT_EQ(show(codes_now()), show(c.want_codes)) << c.name;
    EXPECT_EQ(counter, c.want_counter) << c.name;
    EXPECT_EQ(work.Q(1, 1), -7.0f) << c.name;
    EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 0) << c.name;
  }
}

// The reciprocal-metric coefficients: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
TEST(Cell_Constraints_By_System, MetricCoefficientsOfTheConstrainedCell) {
  struct Case {
    const char* name;
    int laue;
    Six cell;
    float A, B, C, D, E, F;
  };
  const float a = 5.635f, ah = 3.0f, ch = 5.0f;
  // For a = 3 this is 4/27 = 0.148; F has the same value because the reciprocal angle is 60
  // degrees and 2 cos 60 = 1.
  const float hex = 4.0f / (3.0f * ah * ah);
  // Monoclinic b: A = 1/(a sin beta)^2, C = 1/(c sin beta)^2, E = -2 cos beta/(a c sin^2 beta).
  const float beta = 100.0f * 3.14159265f / 180.0f;
  const float sb2 = std::sin(beta) * std::sin(beta);
  // Three of the four input cells break their own class, such as b = 1 and c = 2 in the first
  // cubic row, so the coefficients match only if the metric comes from the constrained cell.
  const std::vector<Case> cases = {
      {"cubic 5.635", 14, {a, 1, 2, 80, 80, 80}, 1.0f / (a * a), 1.0f / (a * a), 1.0f / (a * a), 0, 0, 0},
      {"cubic 4.0", 13, {4, 4, 4, 90, 90, 90}, 0.0625f, 0.0625f, 0.0625f, 0, 0, 0},
      {"hexagonal", 12, {ah, 9, ch, 90, 90, 90}, hex, hex, 1.0f / (ch * ch), 0, 0, hex},
      {"monoclinic b", 2, {4, 5, 6, 70, 100, 110}, 1.0f / (16.0f * sb2), 1.0f / 25.0f, 1.0f / (36.0f * sb2), 0,
       -2.0f * std::cos(beta) / (24.0f * sb2), 0},
  };
  for (const Case& c : cases) {
    fresh();
    load(c.laue, "b", c.cell, {11, 0, 0, 0, 0, 0});
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) work.Q(i, j) = -9.0f;
    constrain(1, 1);
    ASSERT_FALSE(CM::Cell_Error) << c.name;
    const auto& q = work.Q;
    EXPECT_NEAR(q(1, 1), c.A, 1.0e-6f) << c.name;
    EXPECT_NEAR(q(2, 2), c.B, 1.0e-6f) << c.name;
    EXPECT_NEAR(q(3, 3), c.C, 1.0e-6f) << c.name;
    // The elements off the diagonal hold the whole D, E and F, not the halves of a symmetric
    // tensor.
    EXPECT_NEAR(q(2, 3), c.D, 1.0e-6f) << c.name;
    EXPECT_NEAR(q(1, 3), c.E, 1.0e-6f) << c.name;
    EXPECT_NEAR(q(1, 2), c.F, 1.0e-6f) << c.name;
    // Below the diagonal nothing is written.
    EXPECT_EQ(q(2, 1), -9.0f) << c.name;
    EXPECT_EQ(q(3, 1), -9.0f) << c.name;
    EXPECT_EQ(q(3, 2), -9.0f) << c.name;
  }
  fresh();
  load(14, "", {a, a, a, 90, 90, 90}, {111, 0, 0, 0, 0, 0});
  constrain(1, 1);
  // 1/5.635^2 is 0.03149286, so rounding in the literal already takes about 4e-8 of the 5e-8
  // allowed.
  EXPECT_NEAR(work.Q(1, 1), 0.0314929f, 5.0e-8f);
}

// The phase's cell record is the first cell met; later pattern groups leave it alone.
TEST(Cell_Constraints_By_System, FirstCellOfThePhaseIsKept) {
  fresh();
  load(14, "", {5.635f, 0, 0, 90, 90, 90}, {111, 0, 0, 0, 0, 0}, 1, 1);
  constrain(1, 1);
  EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 1);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 5.635f);
  // c was loaded as 0, so 5.635 here shows that the record takes the constrained cell, not the
  // loaded one.
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(3), 5.635f);
  EXPECT_EQ(RD::Phase(1).Cell->Angles(2), 90.0f);

  // No fresh() in between: the mark set by the first call has to survive for the second pattern to
  // find the record taken.
  load(14, "", {6.0f, 0, 0, 90, 90, 90}, {0, 0, 0, 0, 0, 0}, 1, 2);
  constrain(1, 2);
  EXPECT_EQ(cell_now()[2], 6.0f);
  EXPECT_NEAR(work.Q(1, 1), 1.0f / 36.0f, 1.0e-7f);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 5.635f);

  // Another phase keeps a record of its own.
  RD::Phase(2).Kept_Cell(1) = 0;
  load(14, "", {7.0f, 0, 0, 90, 90, 90}, {0, 0, 0, 0, 0, 0}, 2, 1);
  constrain(2, 1);
  EXPECT_EQ(RD::Phase(2).Cell->Lengths(1), 7.0f);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 5.635f);
}

// A cell no crystal can have: the caller learns it from the metric module; nothing is kept from it.
TEST(Cell_Constraints_By_System, RejectedCellKeepsNoMetric) {
  struct Case {
    const char* name;
    Six cell;
  };
  // Three angles of 150 degrees add up to 450, more than the 360 a cell corner allows.
  const std::vector<Case> cases = {
      {"impossible angles", {5, 5, 5, 150, 150, 150}},
      {"zero length", {0, 5, 5, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    fresh();
    // Class 1 leaves the angles as loaded; an orthorhombic class would set them to 90 and the
    // first cell would become possible.
    load(1, "", c.cell, {0, 0, 0, 0, 0, 0});
    work.Q(1, 1) = -3.0f;
    constrain(1, 1);
    EXPECT_TRUE(CM::Cell_Error) << c.name;
    EXPECT_EQ(work.Q(1, 1), -3.0f) << c.name;
    EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 0) << c.name;
  }
}
