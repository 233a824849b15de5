// Distances and products of fractional vectors through the metric of the current cell.
#include "geometry/Tabrix_Metric.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/Tabrix_Cell.hpp"

struct Tabrix_Metric::Metric_Access {
  static constexpr Metric_Variables& Values = Metric_Store::Values;
};

namespace {
auto& V = Tabrix_Metric::Metric_Access::Values;
}  // namespace

namespace Tabrix_Metric {

namespace {

float cos_of(float degrees) { return std::cos(degrees * 3.1415927f / 180.f); }

}  // namespace

Metric current_metric() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.a * k.a, k.b * k.b, k.c * k.c, k.a * k.b * cos_of(k.gamma), k.a * k.c * cos_of(k.beta),
          k.b * k.c * cos_of(k.alpha)};
}

float metric_product(const Point& u, const Point& w) { return current_metric().product(u, w); }

void fract_distance(const Point& p1, const Point& p2, float& d) {
  const Point u{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float d2 = metric_product(u, u);
  V.last_distance_squared = d2;
  // Rounding can leave a coincident pair a hair below zero in an oblique cell.
  d = std::sqrt(std::max(0.f, d2));
}

float calcul_scalar_product(const Point& A, const Point& B, const Point& C, const Point& D) {
  const Point u{B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const Point w{D[0] - C[0], D[1] - C[1], D[2] - C[2]};
  const float s = metric_product(u, w);
  V.last_distance_squared = s;
  return s;
}

}  // namespace Tabrix_Metric
