// The per-slot terms of F^2 in the metric coefficients at fixed q: each reaches the numbers of its phase's metric
// slots in its pattern, with the code's multiplier, summed where slots share a number, and a slot without terms
// adds nothing.
#include <gtest/gtest.h>

#include <array>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace CS = Vardex_Cell_Slopes;

class Cell_Slopes : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::allocate_kernel_arrays();
    RD::Set_Control_Defaults();
    RD::Run.Codes_Decoded = RD::L_True;
    CS::Reset_Cell_Slopes_Variables();
  }
  void TearDown() override {
    CS::Reset_Cell_Slopes_Variables();
    RD::Set_Control_Defaults();
    engine_test::restore_standard_arrays();
  }
};

TEST_F(Cell_Slopes, TermsReachTheMetricNumbersOfTheirPhaseAndPattern) {
  // A tetragonal-like constraint: A and B share number 3 (multipliers 1 and 0.5), C is number 5, D to F fixed; the
  // same phase in pattern 2 refines nothing.
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(2, 1);
  pp.Num(RD::slot::Metric_A) = 3;
  pp.Code(RD::slot::Metric_A) = 1.0f;
  pp.Num(RD::slot::Metric_B) = 3;
  pp.Code(RD::slot::Metric_B) = 0.5f;
  pp.Num(RD::slot::Metric_C) = 5;
  pp.Code(RD::slot::Metric_C) = -2.0f;
  CS::Keep(4, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
  D::DERIV.fill_zero();
  CS::Add_To_Derivatives(4, 2, 1, 0.5f, 6);
  EXPECT_FLOAT_EQ(D::DERIV(3), 0.5f * (10.0f + 0.5f * 20.0f));
  EXPECT_FLOAT_EQ(D::DERIV(5), 0.5f * -2.0f * 30.0f);
  for (int p : {1, 2, 4, 6}) EXPECT_EQ(D::DERIV(p), 0.0f) << p;
  // Another pattern, a slot never kept, a number beyond the refined ones: nothing.
  D::DERIV.fill_zero();
  CS::Add_To_Derivatives(4, 2, 2, 0.5f, 6);
  CS::Add_To_Derivatives(9, 2, 1, 0.5f, 6);
  CS::Add_To_Derivatives(4, 2, 1, 0.5f, 4);
  EXPECT_FLOAT_EQ(D::DERIV(3), 0.5f * (10.0f + 0.5f * 20.0f));
  EXPECT_EQ(D::DERIV(5), 0.0f);
  // A slot kept again with zeros (a reflection of a phase without such terms) adds nothing.
  D::DERIV.fill_zero();
  CS::Keep(4, {});
  CS::Add_To_Derivatives(4, 2, 1, 0.5f, 6);
  EXPECT_EQ(D::DERIV(3), 0.0f);
}

}  // namespace
