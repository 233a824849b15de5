// The metric of the current cell on fractional vectors: distances, scalar products and the squared value left.
#include "geometry/Tabrix_Metric.hpp"

#include <gtest/gtest.h>

#include "geometry/Tabrix_Cell.hpp"

namespace TM = Tabrix_Metric;

namespace {

TEST(TabrixMetric, DistancesAndScalarProducts) {
  Tabrix_Cell::set_cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  float d = -1.f;
  TM::fract_distance({0.f, 0.f, 0.f}, {0.1f, 0.2f, 0.2f}, d);
  EXPECT_NEAR(d, 3.f, 1e-6f);
  EXPECT_NEAR(TM::last_distance_squared, 9.f, 1e-5f);
  TM::fract_distance({0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, d);
  EXPECT_EQ(d, 0.f);
  EXPECT_EQ(TM::last_distance_squared, 0.f);

  // An oblique cell: the product of a vector with itself is its squared length.
  Tabrix_Cell::set_cell({7.1f, 8.3f, 9.2f, 81.f, 97.f, 103.f});
  const TM::Point A{0.1f, 0.2f, 0.3f}, B{0.45f, -0.1f, 0.35f};
  TM::fract_distance(A, B, d);
  EXPECT_NEAR(TM::calcul_scalar_product(A, B, A, B), d * d, 1e-5f);
  EXPECT_EQ(TM::last_distance_squared, TM::calcul_scalar_product(A, B, A, B));

  Tabrix_Cell::set_cell({5.f, 5.f, 7.f, 90.f, 90.f, 120.f});
  EXPECT_NEAR(TM::calcul_scalar_product({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}), -12.5f, 1e-5f);
  EXPECT_NEAR(TM::last_distance_squared, -12.5f, 1e-5f);
  Tabrix_Cell::reset_cell();
}

}  // namespace
