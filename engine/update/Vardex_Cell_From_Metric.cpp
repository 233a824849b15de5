#include "update/Vardex_Cell_From_Metric.hpp"

#include <cmath>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Cell_From_Metric {

namespace {

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
using Vardex_Constants::Pi_F;
using G6 = vx::rt::FVec<float, 6>;

constexpr float To_Degrees = 180.0f / Pi_F;

// Covariance of two refined parameters; a number outside the covariance matrix counts as not refined.
float covariance(int n, int m) {
  if (n <= 0 || m <= 0 || !D::RJAC.allocated() || n > D::RJAC.rows() || m > D::RJAC.rows() ||
      n > D::RJAC.cols() || m > D::RJAC.cols())
    return 0.0f;
  return D::RJAC(n, m);
}

// g' V g over the six coefficients; round-off can make it slightly negative, which means no spread.
float propagate(const G6& g, const vx::rt::FMat<float, 6, 6>& V) {
  float s = 0.0f;
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 6; ++k) s += g(j) * V(j, k) * g(k);
  return s > 0.0f ? s : 0.0f;
}

// Gradient of the squared length N/Q (taken in absolute value) from the gradients of N and Q.
G6 length_gradient(float N, const G6& gN, float Q, const G6& gQ) {
  G6 g{};
  if (Q == 0.0f) return g;
  const float s = (N / Q) < 0.0f ? -1.0f : 1.0f;
  for (int j = 1; j <= 6; ++j) g(j) = s * (gN(j) * Q - N * gQ(j)) / (Q * Q);
  return g;
}

// Gradient of the squared cosine k2 = n^2 / (u w).
G6 cosine_gradient(float n, const G6& gn, float u, const G6& gu, float w, const G6& gw, float k2) {
  G6 g{};
  if (u == 0.0f || w == 0.0f) return g;
  for (int j = 1; j <= 6; ++j) g(j) = 2.0f * n * gn(j) / (u * w) - k2 * (gu(j) / u + gw(j) / w);
  return g;
}

float squared_cosine(float n, float u, float w) {
  const float uw = u * w;
  return uw != 0.0f ? n * n / uw : 0.0f;
}

// The angle of a squared cosine, on the side of 90 degrees that the cosine's numerator gives.
float angle_of(float k2, float numerator) {
  if (std::fabs(k2) <= 1.0e-10f) return 90.0f;
  // A metric that is no longer positive definite can give a negative k2; its magnitude keeps the angle finite.
  float angle = std::atan(std::sqrt(std::fabs(1.0f - k2) / std::fabs(k2))) * To_Degrees;
  if (numerator < 0.0f) angle = 180.0f - angle;
  return angle;
}

float angle_sigma(float k2, float variance) {
  if (std::fabs(k2) <= 1.0e-10f) return 0.0f;
  const float r = std::sqrt(std::fabs(k2 * (1.0f - k2)));
  return r > 0.0f ? To_Degrees * std::sqrt(variance) / (2.0f * r) : 0.0f;
}

float length_sigma(float length, float variance) {
  return length > 0.0f ? std::sqrt(variance) / (2.0f * length) : 0.0f;
}

}  // namespace

void Cell_From_Metric(int p, int f, vx::rt::FMat<float, 6, 6>& V, vx::rt::FVec<float, 6>& cell) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(f, p);
  G6 x{}, m{};
  vx::rt::FVec<int, 6> n{};
  for (int j = 1; j <= 6; ++j) {
    x(j) = pp.Val(RD::slot::Cell(j));
    n(j) = pp.Num(RD::slot::Cell(j));
    m(j) = Vardex_Code_Multiplier::multiplier(pp.Code(RD::slot::Cell(j)));
  }
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 6; ++k)
      V(j, k) = (n(j) != 0 && n(k) != 0) ? m(j) * m(k) * covariance(n(j), n(k)) : 0.0f;

  const float A = x(1), B = x(2), C = x(3), Dc = x(4), E = x(5), F = x(6);
  const float Q = 4.0f * A * B * C + Dc * E * F - A * Dc * Dc - B * E * E - C * F * F;
  // Minors of the metric: the squared lengths times Q, and the numerators of the cosines.
  const float Na = 4.0f * B * C - Dc * Dc, Nb = 4.0f * A * C - E * E, Nc = 4.0f * A * B - F * F;
  const float na = E * F - 2.0f * A * Dc, nb = Dc * F - 2.0f * B * E, nc = Dc * E - 2.0f * C * F;
  const G6 gNa{0.0f, 4.0f * C, 4.0f * B, -2.0f * Dc, 0.0f, 0.0f};
  const G6 gNb{4.0f * C, 0.0f, 4.0f * A, 0.0f, -2.0f * E, 0.0f};
  const G6 gNc{4.0f * B, 4.0f * A, 0.0f, 0.0f, 0.0f, -2.0f * F};
  const G6 gna{-2.0f * Dc, 0.0f, 0.0f, -2.0f * A, F, E};
  const G6 gnb{0.0f, -2.0f * E, 0.0f, F, -2.0f * B, Dc};
  const G6 gnc{0.0f, 0.0f, -2.0f * F, E, Dc, -2.0f * C};
  const G6 gQ{Na, Nb, Nc, na, nb, nc};

  // A metric with no volume has no direct cell; zero lengths let the cell metrics refuse it.
  const float a = Q != 0.0f ? std::sqrt(std::fabs(Na / Q)) : 0.0f;
  const float b = Q != 0.0f ? std::sqrt(std::fabs(Nb / Q)) : 0.0f;
  const float c = Q != 0.0f ? std::sqrt(std::fabs(Nc / Q)) : 0.0f;
  const float k2a = squared_cosine(na, Nb, Nc);
  const float k2b = squared_cosine(nb, Na, Nc);
  const float k2g = squared_cosine(nc, Na, Nb);

  float sa = length_sigma(a, propagate(length_gradient(Na, gNa, Q, gQ), V));
  const float sb = length_sigma(b, propagate(length_gradient(Nb, gNb, Q, gQ), V));
  const float sc = length_sigma(c, propagate(length_gradient(Nc, gNc, Q, gQ), V));
  float sal = angle_sigma(k2a, propagate(cosine_gradient(na, gna, Nb, gNb, Nc, gNc, k2a), V));
  float sbe = angle_sigma(k2b, propagate(cosine_gradient(nb, gnb, Na, gNa, Nc, gNc, k2b), V));
  float sga = angle_sigma(k2g, propagate(cosine_gradient(nc, gnc, Na, gNa, Nb, gNb, k2g), V));
  if (std::fabs(V(4, 4)) <= 1.0e-30f) sal = 0.0f;
  if (std::fabs(V(5, 5)) <= 1.0e-30f) sbe = 0.0f;
  if (std::fabs(V(6, 6)) <= 1.0e-30f) sga = 0.0f;
  if (std::fabs(a - b) < 1.0e-9f) sa = sb;

  cell(1) = a;
  cell(2) = b;
  cell(3) = c;
  cell(4) = angle_of(k2a, na);
  cell(5) = angle_of(k2b, nb);
  cell(6) = angle_of(k2g, nc);
  V(1, 1) = sa;
  V(2, 2) = sb;
  V(3, 3) = sc;
  V(4, 4) = sal;
  V(5, 5) = sbe;
  V(6, 6) = sga;
}

}  // namespace Vardex_Cell_From_Metric
