// The calculator's metric of the current cell on fractional vectors: the distance of two points and the scalar
// product of two bond vectors.
#pragma once

#include <array>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Metric {

using Point = std::array<float, 3>;

// The squared result of the last distance or scalar product; callers read it right after their own call.
struct Metric_Access;  // this module's write key, defined where it writes
struct Metric_Variables {
  float last_distance_squared = 0.f;
};
// Written only by this module's files and by the tests' key.
using Metric_Store = vx::rt::Owned_State<Metric_Variables, Metric_Access, ::Tabrix_Test_Access>;
inline constexpr const float& last_distance_squared = Metric_Store::View.last_distance_squared;

// The metric tensor of a cell's six parameters: its squared lengths and the products of its axes.
struct Metric {
  float aa = 0.f, bb = 0.f, cc = 0.f, ab = 0.f, ac = 0.f, bc = 0.f;
  float product(const Point& u, const Point& w) const {
    return aa * u[0] * w[0] + bb * u[1] * w[1] + cc * u[2] * w[2] + ab * (u[0] * w[1] + u[1] * w[0]) +
           ac * (u[0] * w[2] + u[2] * w[0]) + bc * (u[1] * w[2] + u[2] * w[1]);
  }
};
// The metric of the current cell; a search over many pairs takes it once and gets metric_product's values.
Metric current_metric();

// u.G.w with G the metric tensor of the current cell's six parameters, read at every call.
float metric_product(const Point& u, const Point& w);
// The distance of p1 and p2 in Angstroms.
void fract_distance(const Point& p1, const Point& p2, float& d);
// (B - A).G.(D - C), in square Angstroms.
float calcul_scalar_product(const Point& A, const Point& B, const Point& C, const Point& D);

}  // namespace Tabrix_Metric
