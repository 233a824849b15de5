// Size, strain and shift terms: every model against its formula written out here, every derivative against a
// central difference of the value, the zero terms of the selectors that name no model, and the reflection-count stop.
#include "dimensions_test_access.hpp"
#include "reflections/Vardex_Microstructure.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MS = Vardex_Microstructure;
namespace CM = ORVL_Cell_Metrics;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

// Enough digits for a double, so the hand-written side adds no rounding of its own next to the
// single-precision values it is compared with.
constexpr double Pi = 3.14159265358979323846;
constexpr double Rad = Pi / 180.0;
// 8 ln 2 times the square of degrees per radian times 1e-8, about 1.8204e-4. The factor turns a
// squared relative strain into a squared width in degrees; the strain formulas below multiply by
// it once.
constexpr double CS_2theta = 8.0 * 0.69314718055994531 * (180.0 / Pi) * (180.0 / Pi) * 1.0e-8;
constexpr double Lambda = 1.5406;
// About 0.036476 times Lambda, here 0.0562. It already holds the wavelength, so set_phase must
// give the pattern this same Lambda or every size value is off by their ratio.
constexpr double CZ_2theta = 360.0 / (Pi * Pi) * 1.0e-3 * Lambda;
// Phase and pattern numbers differ, so a swapped pair of indices reaches another record and shows
// up as a wrong value.
constexpr int Phase = 2, Pat = 1;

enum class Term { Strain, Size, Shift };

struct Cell {
  double a, b, c, alpha, beta, gamma;
};
// Three unequal edges: exchanging two indices or two edges changes the result. The right angles
// are needed by harmonic_of.
const Cell Orthorhombic{4.1, 5.3, 6.2, 90, 90, 90};
const Cell Monoclinic_B{5.1, 6.3, 7.2, 90, 104, 90};
const Cell Hexagonal{3.9, 3.9, 6.4, 90, 90, 120};
// Gamma of 112 degrees separates the half-angle terms of the Str 0 models: cos 56 is 0.559 and sin
// 56 is 0.829, while at 90 degrees the two would be equal and a mix-up would pass.
const Cell Monoclinic_C{5.1, 5.5, 7.2, 90, 90, 112};

// Reciprocal metric G* of a cell, by inverting the direct metric.
std::array<std::array<double, 3>, 3> reciprocal_metric(const Cell& c) {
  const double ca = std::cos(c.alpha * Rad), cb = std::cos(c.beta * Rad), cg = std::cos(c.gamma * Rad);
  const double g[3][3] = {{c.a * c.a, c.a * c.b * cg, c.a * c.c * cb},
                          {c.a * c.b * cg, c.b * c.b, c.b * c.c * ca},
                          {c.a * c.c * cb, c.b * c.c * ca, c.c * c.c}};
  // Expansion along the first row. It is the squared cell volume, so a cell with possible edges
  // and angles gives a positive number to divide by.
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  std::array<std::array<double, 3>, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The indices run cyclically, which builds the cofactor signs in without a factor of -1. For
      // i = 0, j = 1 they are 2, 0 and 1, 2, giving g21 g02 - g22 g01, the negated minor as
      // required.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return r;
}

struct Hkl {
  double H, K, L;
};

// Gives 1/d^2 as the quadratic form h G* h. The double sum visits both (i, j) and (j, i), so the
// mixed terms are counted twice without an explicit factor 2. For (2 0 0) of a cubic cell with
// edge 4 it is 4/16 = 0.25.
double q_of(const Cell& c, const Hkl& h) {
  const auto r = reciprocal_metric(c);
  const double v[3] = {h.H, h.K, h.L};
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += v[i] * r[i][j] * v[j];
  return q;
}

// cos^2 of the angle between a reflection and a reciprocal axis u.
double cos2(const Cell& c, const Hkl& h, const Hkl& u) {
  // Uses the metric product squared over the two squared lengths, so the sign of either direction
  // drops out. Neither h nor u may be (0 0 0), which would make the divisor 0. Rounding can carry
  // the result slightly above 1 for parallel directions, hence the fabs around 1 - cos2 in the
  // callers.
  const auto r = reciprocal_metric(c);
  const double v[3] = {h.H, h.K, h.L}, w[3] = {u.H, u.K, u.L};
  double p = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p += v[i] * r[i][j] * w[j];
  return p * p / (q_of(c, h) * q_of(c, u));
}

// Lies on none of the three cell axes, so the angle to it depends on all three indices. (2 2 4) is
// parallel to it, which gives the limiting case of a zero sine.
const Hkl Axis{1, 1, 2};

// The places of the phase in the pattern, set for every case.
double place(int slot) { return RD::Phase_Pattern(Phase, Pat).Val(slot); }
double s(int i) { return place(RD::slot::Strain_First - 1 + i); }
double z(int i) { return place(RD::slot::Size_First - 1 + i); }
double g(int i) { return place(RD::slot::Shift_Model_First - 1 + i); }

// ---------------------------------------------------------------- the model tables, written out by hand
std::vector<double> quartic(int model, double H, double K, double L) {
  const double T = H * H + H * K + K * K;
  switch (model) {
    case 1:
      return {std::pow(H, 4), std::pow(K, 4), std::pow(L, 4), H * H * K * K, H * H * L * L, K * K * L * L,
              H * H * K * L, H * K * K * L, H * K * L * L, H * H * H * K, H * H * H * L, H * K * K * K,
              H * L * L * L, K * L * L * L, K * K * K * L};
    case 2:
      return {std::pow(H, 4), std::pow(K, 4), std::pow(L, 4), H * H * K * K, H * H * L * L, K * K * L * L,
              H * K * K * L, H * H * H * L, H * L * L * L};
    case -2:
      return {std::pow(H, 4), std::pow(K, 4), std::pow(L, 4), H * H * K * K, H * H * L * L, K * K * L * L,
              H * K * L * L, H * H * H * K, H * K * K * K};
    case 3: return {std::pow(H, 4), std::pow(K, 4), std::pow(L, 4), H * H * K * K, H * H * L * L, K * K * L * L};
    case 4:
    case 5: return {std::pow(H, 4) + std::pow(K, 4), std::pow(L, 4), H * H * K * K, (H * H + K * K) * L * L};
    case 6:
    case 7: return {T * T, std::pow(L, 4), T * L * L, H * H * K * L - H * K * K * L + H * H * H * L / 1.5};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return {T * T, std::pow(L, 4), T * L * L};
    case 13:
    case 14:
      return {std::pow(H, 4) + std::pow(K, 4) + std::pow(L, 4), H * H * K * K + H * H * L * L + K * K * L * L};
    default: return {};
  }
}

// Expects a unit vector; the polynomials have been shortened with x^2 + y^2 + z^2 = 1 and are
// wrong for any other length. As in quartic, the position in the list selects the coefficient.
// Inside this function z is the direction cosine and hides the function z(int) above.
std::vector<double> harmonic(int set, double x, double y, double z) {
  const double P2 = (3 * z * z - 1) / 2, P4 = (35 * std::pow(z, 4) - 30 * z * z + 3) / 8;
  const double P6 = (231 * std::pow(z, 6) - 315 * std::pow(z, 4) + 105 * z * z - 5) / 16;
  // V and W are the cosine and sine of twice the azimuth about z, each times x^2 + y^2. The higher
  // orders follow from them: C4 is V^2 - W^2, S4xy is 2VW, and Hx is V(V^2 - 3W^2), the sixfold
  // cosine.
  const double V = x * x - y * y, W = 2 * x * y;
  // The cubic sums are scaled so that K4 and K8 are 1 along [100], for example 2.5 - 1.5 for K4.
  // K6 is 1 along [111] instead, and 21.65625 + 8.4375 - 29.53125 = 0.5625 along [100].
  const double K4 = 2.5 * (std::pow(x, 4) + std::pow(y, 4) + std::pow(z, 4)) - 1.5;
  const double S4 = std::pow(x, 4) + std::pow(y, 4) + std::pow(z, 4);
  const double S6 = std::pow(x, 6) + std::pow(y, 6) + std::pow(z, 6);
  const double S8 = std::pow(x, 8) + std::pow(y, 8) + std::pow(z, 8);
  const double K6 = 21.65625 * S6 + 8.4375 - 29.53125 * S4;
  const double K8 = (97.5 * S8 - 17.5 - 182 * S6 + 105 * S4) / 3;
  const double C4 = std::pow(x, 4) - 6 * x * x * y * y + std::pow(y, 4), S4xy = 4 * x * y * V;
  const double Hx = V * (std::pow(x, 4) - 14 * x * x * y * y + std::pow(y, 4));
  switch (set) {
    case 1: return {1, P2, 2 * x * z, 2 * y * z, V, W};
    case 2: {
      // Set 2 has its unique axis along y, so y takes the part z plays in set -2, and u and w are
      // the twofold cosine and sine in the plane of z and x.
      const double u = z * z - x * x, w = 2 * x * z;
      return {1, (3 * y * y - 1) / 2, u, w, (35 * std::pow(y, 4) - 30 * y * y + 3) / 8,
              0.77778 * u * (7 * y * y - 1), 0.77778 * w * (7 * y * y - 1), u * u - w * w, 2 * u * w};
    }
    case -2: return {1, P2, V, W, P4, 0.77778 * V * (7 * z * z - 1), 0.77778 * W * (7 * z * z - 1), V * V - W * W,
                     2 * V * W};
    case 3: return {1, P2, V, P4, 0.77778 * V * (7 * z * z - 1), V * V - 4 * x * x * y * y};
    case 4: return {1, P2, P4, C4, S4xy, P6, 0.81675 * C4 * (11 * z * z - 1), 0.81675 * S4xy * (11 * z * z - 1)};
    case 5: return {1, P2, P4, C4, P6, 0.81675 * C4 * (11 * z * z - 1)};
    case 6:
    case 8: return {1, P2, P4, 3.0792 * x * (x * x - 3 * y * y) * z, 3.0792 * y * (3 * x * x - y * y) * z};
    case 7:
    case 9:
    case 10:
      return {1, P2, P4, 3.0792 * y * (3 * x * x - y * y) * z, P6,
              1.41685 * y * (3 * x * x - y * y) * (11 * z * z - 3) * z, Hx};
    // The last entry is W(3V^2 - W^2) multiplied out, the sixfold sine that goes with the cosine
    // Hx. Set 12 has the same list without it.
    case 11: return {1, P2, P4, P6, Hx, W * (3 * (std::pow(x, 4) + std::pow(y, 4)) - 10 * x * x * y * y)};
    case 12: return {1, P2, P4, P6, Hx};
    case 13:
      return {1, K4, K6,
              10.392304 * ((std::pow(x, 4) - std::pow(z, 4)) * y * y + (std::pow(z, 4) - std::pow(y, 4)) * x * x +
                           (std::pow(y, 4) - std::pow(x, 4)) * z * z),
              K8};
    case 14: return {1, K4, K6, K8};
    default: return {};
  }
}

// The direction cosines of a reflection of the orthorhombic cell, whose reciprocal axes are Cartesian.
std::vector<double> harmonic_of(int set, const Cell& c, const Hkl& h) {
  // Dividing by the root of 1/d^2 makes the vector a unit one, because here 1/d^2 is just the sum
  // of (H/a)^2, (K/b)^2 and (L/c)^2. With an oblique angle that sum lacks the mixed term and the
  // result would no longer be a direction.
  const double r = std::sqrt(q_of(c, h));
  return harmonic(set, h.H / (c.a * r), h.K / (c.b * r), h.L / (c.c * r));
}

// Size models name their harmonic set through this table rather than by an offset, since the order
// is irregular: 16 is set 7 but 17 is set 13. A result of 0 selects no set, and harmonic then
// returns an empty list.
int size_set(int model) {
  switch (model) {
    case 15: return 2;
    case 16: return 7;
    case 17: return 13;
    case 18: return 3;
    case 19: return 11;
    case 20: return 6;
    case 21: return 4;
    case 22: return 1;
    default: return 0;
  }
}

// Str picks the family: 1 the quartic form, 4 the harmonics, 0 the numbered models, and the
// remaining values used here (2, 3 and -1) fall through to the cell spreads at the end. The result
// is a squared width, which is why CS enters only once.
double hand_strain(int str, int model, int laue, const Cell& c, const Hkl& h) {
  const double H = h.H, K = h.K, L = h.L, q = q_of(c, h), q2 = q * q, CS = CS_2theta;
  if (str == 1) {
    const auto m = quartic(model, H, K, L);
    double sum = 0;
    for (size_t i = 0; i < m.size(); ++i) sum += s(static_cast<int>(i) + 1) * m[i];
    return CS * sum / q2;
  }
  if (str == 4) {
    const auto y = harmonic_of(model, c, h);
    double A = 0;
    for (size_t i = 0; i < y.size(); ++i) A += s(static_cast<int>(i) + 1) * y[i];
    // The harmonic sum is itself a width and is squared as a whole, so its derivative by s(i) is 2
    // CS A y(i). The quartic sum above is already a squared width and stays linear in its places.
    return CS * A * A;
  }
  const double a = c.a, b = c.b, cc = c.c;
  if (str == 0) {
    const double hp = H / a, kp = K / b, lp = L / cc, C4 = 4 * CS, T = H * H + H * K + K * K;
    // Half of gamma enters because the directions a + b and a - b make the rhombus diagonals of
    // models 3 and 4.
    const double cg2 = std::cos(c.gamma * Rad / 2), sg2 = std::sin(c.gamma * Rad / 2);
    switch (model) {
      case 1: return CS * std::pow(s(1) * 2 * std::fabs(H * H - K * K) / (a * a * q), 2);
      case 2: return CS * std::pow(s(1) * 2 * H * H / (a * a * q), 2);
      case 3: return CS * std::pow(s(1) * std::pow(std::fabs(H + K) / (cg2 * a), 2) / (2 * q), 2);
      case 4:
        return CS * (s(1) * s(1) * std::pow(std::fabs(H + K) / (cg2 * a), 4) +
                     s(2) * s(2) * std::pow(std::fabs(H - K) / (sg2 * b), 4)) /
               (16 * q2);
      case 5:
        // s(3) weights the cross term. At s(3) = 1 the bracket becomes the perfect square of s(1)
        // hp^2 + s(2) kp^2, at 0 the two contributions add as independent squares.
        return C4 * (s(1) * s(1) * std::pow(hp, 4) + 2 * s(3) * s(1) * s(2) * hp * hp * kp * kp +
                     s(2) * s(2) * std::pow(kp, 4)) /
               q2;
      case 6:
        return C4 * (s(1) * s(1) * std::pow(hp, 4) + 2 * s(1) * hp * hp * (s(3) * lp * lp - s(2) * kp * kp) +
                     s(3) * s(3) * std::pow(lp, 4) + s(2) * s(2) * std::pow(kp, 4)) /
               q2;
      // The fourth power of the cosine in the squared width: cos2 is already a square and is
      // squared once more with s(1). Along the axis the value is CS s(1)^2, at right angles to it
      // 0.
      case 7: return CS * std::pow(s(1) * cos2(c, h, Axis), 2);
      case 8: return CS * (s(1) * s(1) * T * T + 2 * s(3) * s(2) * s(1) * T * L * L + s(2) * s(2) * std::pow(L, 4)) / q2;
      case 9: {
        const double r = H * H + K * K + L * L;
        return s(1) + s(2) * std::pow(L, 4) / (r * r) + s(3) * (K * K * L * L / (r * r) + H * H * K * K) +
               s(4) * H * H * K * K / (r * r);
      }
      case 10:
        return CS *
               (std::pow(s(1) * H * H, 2) + std::pow(s(2) * K * K, 2) + std::pow(s(3) * L * L, 2) +
                2 * s(4) * s(1) * s(2) * H * H * K * K + 2 * s(5) * s(1) * s(3) * H * H * L * L +
                2 * s(6) * s(2) * s(3) * K * K * L * L) /
               q2;
      case 11:
        return CS *
               (std::pow(s(1) * H * H, 2) + std::pow(s(2) * K * K, 2) + std::pow(s(3) * L * L, 2) +
                std::pow(s(4) * H * K, 2) + 2 * s(5) * s(1) * s(2) * H * H * K * K +
                2 * s(6) * s(1) * s(3) * H * H * L * L + 2 * s(7) * s(2) * s(3) * K * K * L * L +
                2 * s(8) * s(3) * s(4) * H * K * L * L) /
               q2;
      default: return 0;
    }
  }
  // Cell spreads.
  if (laue >= 6 && laue <= 12) {
    // Derivatives of 1/d^2 = 4(H^2 + HK + K^2)/(3a^2) + L^2/c^2 by a and by c. They turn spreads
    // of the cell edges into a spread of 1/d^2, and the division by q2 makes that relative.
    const double Da = -8 * (H * H + H * K + K * K) / (3 * a * a * a), Dc = -2 * L * L / (cc * cc * cc);
    // The correlation is stored as an angle in degrees and used through its sine, so it cannot
    // leave the range -1 to 1 whatever value the place takes. The 25 degrees written by set_phase
    // give 0.423.
    const double rho = std::sin(s(3) * Rad);
    return CS * (std::pow(s(1) * Da, 2) + 2 * rho * s(1) * s(2) * Da * Dc + std::pow(s(2) * Dc, 2)) / q2;
  }
  // 1/d^2 of the monoclinic cell as a function of a, b, c and beta (degrees), differentiated numerically.
  auto inv_d2 = [&](double A, double B, double C, double beta) {
    const double sb = std::sin(beta * Rad), cb = std::cos(beta * Rad);
    return (H * H / (A * A) + L * L / (C * C) - 2 * H * L * cb / (A * C)) / (sb * sb) + K * K / (B * B);
  };
  const double p[4] = {a, b, cc, c.beta};
  double gr[4];
  for (int i = 0; i < 4; ++i) {
    double up[4] = {p[0], p[1], p[2], p[3]}, dn[4] = {p[0], p[1], p[2], p[3]};
    // The step is relative, about 5e-5 for an edge of 5.1 and 1e-3 degrees for beta. In double
    // precision both the truncation and the cancellation error of the central difference stay far
    // below the tolerance of the comparison.
    const double e = 1e-5 * p[i];
    up[i] += e, dn[i] -= e;
    gr[i] = (inv_d2(up[0], up[1], up[2], up[3]) - inv_d2(dn[0], dn[1], dn[2], dn[3])) / (2 * e);
  }
  // Maps a pair of cell parameters to the place of its correlation angle, places 5 to 10 in the
  // order ab, ac, a beta, bc, b beta, c beta. The zeros on the diagonal are never used as an
  // index, because j starts at i + 1.
  const int pair[4][4] = {{0, 5, 6, 7}, {5, 0, 8, 9}, {6, 8, 0, 10}, {7, 9, 10, 0}};
  double sum = 0;
  // Spread propagation with a full correlation matrix: the squares once and each pair once with
  // factor 2. With all correlation angles at 0 only the squares remain.
  for (int i = 0; i < 4; ++i) {
    sum += std::pow(s(i + 1) * gr[i], 2);
    for (int j = i + 1; j < 4; ++j)
      sum += 2 * std::sin(s(pair[i][j]) * Rad) * s(i + 1) * s(j + 1) * gr[i] * gr[j];
  }
  return CS * sum / q2;
}

// The listed size conditions of the cases: condition 1 takes every reflection with h even, 2 those with positive
// indices and l = 1 mod 3, 3 those with h + k = 0 (n4 = n5 = 0).
struct Size_Condition {
  int signs[3];
  double n[5];
};
const Size_Condition Size_Conditions[3] = {
    {{0, 0, 0}, {1, 0, 0, 2, 0}}, {{1, 2, 3}, {0, 0, 1, 3, 1}}, {{0, 0, 0}, {1, 1, 0, 0, 0}}};

// Order matters here. The quadratic form is tested first because Str 2 and 3 take it whatever
// Size-Model says; the isotropic term at the end catches each number that no branch before it
// claimed, such as -10, -25 or 99.
double hand_size(int str, int model, const Cell& c, const Hkl& h, int ihkl) {
  const double H = h.H, K = h.K, L = h.L, q = q_of(c, h), CZ = CZ_2theta;
  // Places 4 to 6 are the off-diagonal elements KL, HL and HK of a symmetric form, hence the
  // factor 2. Dividing by q leaves a value that depends on the direction alone: (1 0 0) and (4 0
  // 0) would get the same width.
  if (str == 2 || str == 3 || model == 30)
    return CZ / q *
           (z(1) * H * H + z(2) * K * K + z(3) * L * L + 2 * z(4) * K * L + 2 * z(5) * H * L + 2 * z(6) * H * K);
  if (model == 0) return 0;
  if (model == 1) return z(1) * CZ * std::sqrt(cos2(c, h, Axis));
  // The sine from the squared cosine. Without fabs a cos2 of 1 plus rounding would give the root
  // of a negative number, a NaN that no tolerance accepts.
  if (model == -1) return z(1) * CZ * std::sqrt(std::fabs(1 - cos2(c, h, Axis)));
  const long u = std::lround(H), v = std::lround(K), w = std::lround(L);
  // Compares with 0 and not with 1 because the remainder takes the sign of the dividend in C++: -3
  // % 2 is -1, so a test for 1 would call the index of (-3 1 2) even.
  auto odd = [](long x) { return x % 2 != 0; };
  bool take = false;
  switch (model) {
    case 2: take = u == 0 && v == 0 && w != 0; break;
    case 3: take = u == 0 && v != 0 && w == 0; break;
    case 4: take = u != 0 && v == 0 && w == 0; break;
    case 5: take = u != 0 && v != 0 && w == 0; break;
    case 6: take = u != 0 && v == 0 && w != 0; break;
    case 7: take = u == 0 && v != 0 && w != 0; break;
    // Depends on the flag stored for the reflection number and not on its indices; SetUp raises
    // the flag for every third number.
    case 8: take = ihkl != 0; break;
    case 9: take = odd(u) && odd(v); break;
    case 10: take = !odd(u + w) && v == 0; break;
    case 11: take = u != v; break;
    case 12: take = odd(u); break;
    case 13: take = !odd(u) && odd(v); break;
    case 14: take = (odd(u) || odd(v)) && odd(w); break;
    // Takes reflections of mixed parity: (1 2 3) qualifies, while (2 0 0) with all even and (3 3
    // 1) with all odd indices do not.
    case -14: take = !(odd(u) == odd(v) && odd(v) == odd(w)); break;
    default: break;
  }
  if ((model >= 2 && model <= 14) || model == -14) return take ? z(1) * CZ : 0;
  if (model <= -2 && model >= -9) {
    // Written for the three conditions above, which the cases use with Size-Model -3.
    const bool positive = H > 0 && K > 0 && L > 0;
    // The first condition met decides and each condition has its own place, so the order of these
    // tests is part of the expected result. (3 3 1) fails the first and takes z(2); (1 2 3) meets
    // none of the three and gets 0.
    if (std::lround(H) % 2 == 0) return z(1) * CZ;
    if (positive && (std::lround(L) - 1) % 3 == 0) return z(2) * CZ;
    if (std::lround(H + K) == 0) return z(3) * CZ;
    return 0;
  }
  if (model >= 15 && model <= 22) {
    const auto y = harmonic_of(size_set(model), c, h);
    double sum = 0;
    for (size_t i = 0; i < y.size(); ++i) sum += z(static_cast<int>(i) + 1) * y[i];
    return CZ * sum;
  }
  return z(1) * CZ;  // isotropic
}

// The shift conditions of the cases (ModS -3): 1 the reflections with l = 2 mod 4 (n4 = 4, n5 = 2); 2 the origin
// of h + k, which takes its shift (n4 = n5); 3 h = 1 (n4 = 0: m = n5).
const int Shift_Conditions[3][5] = {{0, 0, 1, 4, 2}, {1, 1, 0, 3, 3}, {1, 0, 0, 0, 1}};

// The argument t is the tangent of theta and enters through CH only. The axial models and ModS 2
// use the single place Shift1 instead of the g places, and they ignore t.
double hand_shift(int mods, const Cell& c, const Hkl& h, double t, double fhasen) {
  const double H = h.H, K = h.K, L = h.L, q = q_of(c, h), CH = 0.02 * t / q;
  const double H2 = H * H, K2 = K * K, L2 = L * L, T = H2 + H * K + K2;
  const double shift1 = place(RD::slot::Shift1);
  if (mods == 1) return shift1 * std::sqrt(cos2(c, h, Axis));
  if (mods == -1) return shift1 * std::sqrt(std::fabs(1 - cos2(c, h, Axis)));
  if (mods == 2) {
    // Bragg's law: sin^2 of theta is Lambda^2/(4d^2), so the root in the next line is the tangent
    // of theta. It needs s2 below 1; (2 2 5) of the monoclinic cell reaches about 0.54. This
    // tangent comes from q and is independent of the argument t.
    const double s2 = Lambda * Lambda * q / 4;
    return shift1 * std::sqrt(s2 / (1 - s2)) * fhasen;
  }
  if (mods == -3) {
    // l = 2 mod 4 first, then h + k a multiple of 3 (its origin included), then h = 1; a condition met at m = 0
    // whose n4 and n5 differ ends the search.
    const long l = std::lround(L), hk = std::lround(H + K), hh = std::lround(H);
    // Must come before the other tests: for (1 1 0) or (2 0 0) it ends the search with no shift,
    // even though a later condition might match.
    if (l == 0) return 0;  // condition 1 met at m = 0 with n4 != n5
    // A remainder of 0 carries no sign, so the test holds for negative l too: l = -2 gives -4 % 4
    // = 0.
    if (((l - 2) % 4) == 0) return CH * g(1);
    if (hk == 0) return CH * g(2);
    if (hk % 3 == 0) return CH * g(2);
    if (hh == 0) return 0;  // condition 3 at m = 0
    if (hh == 1) return CH * g(3);
    return 0;
  }
  // Place numbers are stored beside the terms because the numbering has gaps: quadratic terms use
  // places 1 to 6 and quartic ones start at 7. ModS 103, for instance, uses 1 to 3 and then 7 to
  // 12, so a plain list position would pick the wrong g.
  std::vector<std::pair<int, double>> m;
  switch (mods) {
    case 101:
      m = {{1, H2}, {2, K2}, {3, L2}, {4, K * L}, {5, H * L}, {6, H * K}, {7, H2 * H2}, {8, K2 * K2}, {9, L2 * L2},
           {10, H2 * K2}, {11, H2 * L2}, {12, K2 * L2}, {13, H2 * K * L}, {14, H * K2 * L}, {15, H * K * L2},
           {16, H2 * H * K}, {17, H2 * H * L}, {18, H * K2 * K}, {19, H * L2 * L}, {20, K * L2 * L}, {21, K2 * K * L}};
      break;
    case 102:
      m = {{1, H2}, {2, K2}, {3, L2}, {4, H * L}, {7, H2 * H2}, {8, K2 * K2}, {9, L2 * L2}, {10, H2 * K2},
           {11, H2 * L2}, {12, K2 * L2}, {13, H * K2 * L}, {14, H2 * H * L}, {15, H * L2 * L}};
      break;
    case -102:
      m = {{1, H2}, {2, K2}, {3, L2}, {4, H * K}, {7, H2 * H2}, {8, K2 * K2}, {9, L2 * L2}, {10, H2 * K2},
           {11, H2 * L2}, {12, K2 * L2}, {13, H * K * L2}, {14, H2 * H * K}, {15, H * K2 * K}};
      break;
    case 103:
      m = {{1, H2}, {2, K2}, {3, L2}, {7, H2 * H2}, {8, K2 * K2}, {9, L2 * L2}, {10, H2 * K2}, {11, H2 * L2},
           {12, K2 * L2}};
      break;
    case 104:
    case 105:
      m = {{1, H2 + K2}, {2, L2}, {7, H2 * H2 + K2 * K2}, {8, L2 * L2}, {9, H2 * K2}, {10, (H2 + K2) * L2}};
      break;
    case 106:
    case 107:
      m = {{1, T}, {2, L2}, {7, T * T}, {8, L2 * L2}, {9, T * L2}, {10, H2 * K * L - H * K2 * L + H2 * H * L / 1.5}};
      break;
    case 113:
    case 114:
      m = {{1, H2 + K2 + L2 + H * K + K * L + H * L}, {7, H2 * H2 + K2 * K2 + L2 * L2}, {8, H2 * K2 + H2 * L2 + K2 * L2}};
      break;
    default:
      if (mods >= 108 && mods <= 112) m = {{1, T}, {2, L2}, {7, T * T}, {8, L2 * L2}, {9, T * L2}};
      break;
  }
  double sum = 0;
  for (const auto& [i, v] : m) sum += g(i) * v;
  return CH * sum;
}

// ---------------------------------------------------------------- the engine's side
struct Model_Case {
  Term term;
  int Str, Strain_Model, Size_Model, ModS, Laue;
  // Not owned. The cell must outlive the case, which holds for the constants above and for the
  // local cells the tests point to.
  const Cell* cell;
};

// Builds the complete input of one case. It clears and refills the records, so a test that wants
// its own value for a place, a flag or an axis has to write it after this call.
void set_phase(const Model_Case& c) {
  RD::Phase_Record& ph = RD::Phase(Phase);
  RD::Clear_Phase_Record(ph);
  ph.Str = c.Str, ph.Strain_Model = c.Strain_Model, ph.Size_Model = c.Size_Model, ph.ModS = c.ModS;
  ph.Laue = c.Laue;
  CM::Set_Cell_Metrics(vx::rt::V3<float>{float(c.cell->a), float(c.cell->b), float(c.cell->c)},
                       vx::rt::V3<float>{float(c.cell->alpha), float(c.cell->beta), float(c.cell->gamma)},
                       RD::Phase_Cell(ph));
  // The fourth component holds 1/d^2 of the axis in the cell given here. A pass made with another
  // cell has a different length for the same axis, which AxialModelsTakeTheCellOfThePass relies
  // on.
  const float u4 = float(q_of(*c.cell, Axis));
  ph.Strain_Axis = ph.Platelet = ph.Shift_Axis = vx::rt::FVec<float, 4>{float(Axis.H), float(Axis.K), float(Axis.L), u4};
  for (int i = 0; i < 3; ++i) {
    // The record is indexed from 1 with the component first and the condition second, the
    // transpose of the C++ tables above.
    for (int j = 0; j < 3; ++j) ph.Size_Cond_Signs(j + 1, i + 1) = Size_Conditions[i].signs[j];
    for (int j = 0; j < 5; ++j) ph.Size_Cond(j + 1, i + 1) = float(Size_Conditions[i].n[j]);
    for (int j = 0; j < 5; ++j) ph.Shift_Cond(j + 1, i + 1) = Shift_Conditions[i][j];
  }
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(Phase, Pat);
  pp = RD::Phase_Pattern_Record{};
  // Places of a few tenths with their own signs; the cell-spread correlations are angles of a few tens of degrees.
  for (int i = 1; i <= 21; ++i) {
    // Gives 0.10 for i = 1, 0.15 for i = 2 and -0.20 for i = 3. Neighbouring places differ, so a
    // coefficient paired with the wrong term changes the sum. Strain places are raised by 0.3,
    // which makes the first ones 0.40, 0.45 and 0.10.
    const float v = 0.05f * float(i % 7 + 1) * ((i % 3 == 0) ? -1.0f : 1.0f);
    pp.Val(RD::slot::Strain_First - 1 + i) = v + 0.3f;
    pp.Val(RD::slot::Size_First - 1 + i) = v;
    pp.Val(RD::slot::Shift_Model_First - 1 + i) = v;
  }
  const bool spreads = c.Str == 2 || c.Str == -1;
  // Replaces places 5 to 10 with 25 to 50 degrees. At a few tenths of a degree the sines would be
  // below 0.01 and an error in a cross term could hide within the tolerance.
  if (c.term == Term::Strain && spreads)
    for (int i = 5; i <= 10; ++i) pp.Val(RD::slot::Strain_First - 1 + i) = 5.0f * float(i);
  // With Laue 6 and above place 3 is the correlation angle and not a spread, so it gets a value in
  // degrees as well.
  if (c.term == Term::Strain && spreads && c.Laue >= 6) pp.Val(RD::slot::Strain_First + 2) = 25.0f;
  pp.Val(RD::slot::Shift1) = 0.12f;
  RD::Pattern(Pat) = RD::Pattern_Record{};
  RD::Pattern(Pat).Uni = 0;
  // Both wavelengths are equal, so the expected value is the same whichever of the two a term
  // uses.
  RD::Pattern(Pat).Lambda1 = RD::Pattern(Pat).Lambda2 = float(Lambda);
}

MS::Metric_Coefficients metric_of(const Cell& c) {
  const auto r = reciprocal_metric(c);
  // The mixed elements are doubled and ordered KL, HL, HK, so that q is the plain sum of six
  // products. Doubling them again in a caller would count the mixed terms four times.
  return MS::Metric_Coefficients{float(r[0][0]),     float(r[1][1]),     float(r[2][2]),
                                 float(2 * r[1][2]), float(2 * r[0][2]), float(2 * r[0][1])};
}

// One fixed tangent for all reflections, not the one belonging to their q. The model shifts are
// proportional to it, and hand_shift is given the same number, so the comparison holds.
constexpr float Tan_Theta = 0.35f;

// Takes the metric and 1/d^2 from the cell of the case, not from the phase record. This is what
// lets a test prepare the record with one cell and evaluate with another. Passing nullptr for d
// asks for the value alone.
float engine_value(const Model_Case& c, const Hkl& h, int k, MS::Term_Derivatives* d) {
  const MS::Metric_Coefficients m = metric_of(*c.cell);
  const float q = float(q_of(*c.cell, h));
  const float H = float(h.H), K = float(h.K), L = float(h.L);
  float v = 0.0f;
  switch (c.term) {
    case Term::Strain: MS::STRAIN(Pat, k, H, K, L, Phase, v, q, m, d); break;
    case Term::Size: MS::Size_Broadening(Pat, k, 1, H, K, L, Phase, v, q, m, d); break;
    case Term::Shift: MS::Reflection_Shift(Pat, k, 1, H, K, L, Phase, Tan_Theta, v, q, m, d); break;
  }
  return v;
}

// The phase slot that derivative entry i of a case belongs to.
int slot_of_entry(const Model_Case& c, int i) {
  switch (c.term) {
    case Term::Strain: return RD::slot::Strain_First - 1 + i;
    case Term::Size: return RD::slot::Size_First - 1 + i;
    case Term::Shift: return MS::Shift_Derivative_Slot(c.ModS, i);
  }
  return 0;
}

// The position plus 1 is the reflection number k, which indexes IHKL and FHASEN, so the list may
// not outgrow the 20 entries allocated in SetUp. (0 0 0) must stay out, as its q of 0 is a
// divisor.
const std::vector<Hkl> Reflections = {{2, 0, 0}, {1, 2, 3}, {-3, 1, 2}, {0, 0, 4}, {2, -1, 1}, {0, 3, 0},
                                      {1, 1, 0}, {4, 0, 2}, {3, 3, 1},  {1, 0, 0}, {0, 2, 0}, {2, 2, 5}, {0, 1, 2}};

std::vector<Model_Case> model_cases() {
  std::vector<Model_Case> v;
  for (int m : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    v.push_back({Term::Strain, 1, m, 0, 0, 1, &Orthorhombic});
  for (int m : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    v.push_back({Term::Strain, 4, m, 0, 0, 1, &Orthorhombic});
  // These models contain the half angle of gamma, hence the cell with an oblique gamma.
  for (int m = 1; m <= 11; ++m) v.push_back({Term::Strain, 0, m, 0, 0, 1, &Monoclinic_C});
  v.push_back({Term::Strain, 2, 0, 0, 0, 2, &Monoclinic_B});
  v.push_back({Term::Strain, 3, 0, 0, 0, 3, &Orthorhombic});
  v.push_back({Term::Strain, 2, 0, 0, 0, 9, &Hexagonal});
  // Str -1 takes the cell spreads too, whatever its Strain-Model.
  v.push_back({Term::Strain, -1, 3, 0, 0, 2, &Monoclinic_B});
  v.push_back({Term::Strain, -1, 0, 0, 0, 9, &Hexagonal});
  v.push_back({Term::Size, 2, 0, 0, 0, 1, &Monoclinic_B});
  v.push_back({Term::Size, 0, 0, 30, 0, 1, &Monoclinic_B});
  for (int m = -14; m <= 22; ++m)
    if (m != 0 && !(m <= -4 && m >= -9) && m != -2) v.push_back({Term::Size, 0, 0, m, 0, 1, &Orthorhombic});
  v.push_back({Term::Size, 0, 0, 99, 0, 1, &Orthorhombic});
  v.push_back({Term::Size, 0, 0, -25, 0, 1, &Orthorhombic});
  for (int m : {1, -1, 2, -3, -102}) v.push_back({Term::Shift, 0, 0, 0, m, 1, &Monoclinic_B});
  for (int m = 101; m <= 114; ++m) v.push_back({Term::Shift, 0, 0, 0, m, 1, &Monoclinic_B});
  return v;
}

std::string name_of(const Model_Case& c) {
  switch (c.term) {
    case Term::Strain:
      return "Str " + std::to_string(c.Str) + " Strain-Model " + std::to_string(c.Strain_Model) + " Laue " +
             std::to_string(c.Laue);
    case Term::Size: return "Str " + std::to_string(c.Str) + " Size-Model " + std::to_string(c.Size_Model);
    case Term::Shift: return "ModS " + std::to_string(c.ModS);
  }
  return "";
}

class Microstructure_Models : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is global and shared with the other tests of the program, so TearDown puts back
    // the standard limit and frees both arrays.
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 100;
    D::IHKL.allocate(20, 1, 0);
    D::FHASEN.allocate(20, 1, 0.0f);
    for (int k = 1; k <= 20; ++k) {
      D::IHKL(k, 1) = k % 3 == 0 ? 1 : 0;
      // Runs from -0.6 through about 0 at k = 7 to 1.3, so both signs of the factor occur in the
      // ModS 2 case.
      D::FHASEN(k, 1) = 0.1f * float(k) - 0.7f;
    }
  }
  void TearDown() override {
    D::IHKL.deallocate();
    D::FHASEN.deallocate();
    RD::Clear_Phase_Record(RD::Phase(Phase));
    RD::Phase_Pattern(Phase, Pat) = RD::Phase_Pattern_Record{};
    RD::Pattern(Pat) = RD::Pattern_Record{};
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = D::Standard_MaxREFLX;
  }
};

TEST_F(Microstructure_Models, ValuesAndDerivativesOfEveryModel) {
  auto& ms = Vardex_Test_Access::values<MS::Microstructure_Store>();
  for (const Model_Case& c : model_cases()) {
    // Names the failing model in the output, since one test body covers the whole table.
    SCOPED_TRACE(name_of(c));
    set_phase(c);
    MS::Term_Derivatives& rec = c.term == Term::Strain ? ms.Strain_Derivatives
                                : c.term == Term::Size ? ms.Size_Derivatives
                                                       : ms.Shift_Derivatives;
    bool any_nonzero = false;
    for (size_t r = 0; r < Reflections.size(); ++r) {
      const Hkl& h = Reflections[r];
      const int k = static_cast<int>(r) + 1;
      SCOPED_TRACE(std::to_string(int(h.H)) + " " + std::to_string(int(h.K)) + " " + std::to_string(int(h.L)));
      // A marker value: an entry the engine leaves untouched stays at 7 and fails either the zero
      // check or the comparison with the difference.
      rec.fill(7.0f);
      const float v = engine_value(c, h, k, &rec);
      double expected = 0;
      switch (c.term) {
        case Term::Strain: expected = hand_strain(c.Str, c.Strain_Model, c.Laue, *c.cell, h); break;
        case Term::Size: expected = hand_size(c.Str, c.Size_Model, *c.cell, h, D::IHKL(k, 1)); break;
        case Term::Shift: expected = hand_shift(c.ModS, *c.cell, h, Tan_Theta, D::FHASEN(k, 1)); break;
      }
      // Single precision: the harmonic sums cancel down from terms of about 1e-2.
      EXPECT_NEAR(v, expected, 2e-5 * std::fabs(expected) + 5e-7) << "value";
      if (v != 0.0f) any_nonzero = true;
      // Without a record the value is the same.
      EXPECT_EQ(engine_value(c, h, k, nullptr), v);
      const MS::Term_Derivatives analytic = rec;
      float scale = 0.0f;
      // The largest derivative of the reflection sets the tolerance. Small entries carry the
      // rounding of the large terms they are summed with, so a bound relative to each entry itself
      // would be too tight.
      for (int i = 1; i <= MS::N_Term_Derivatives; ++i) scale = std::max(scale, std::fabs(analytic(i)));
      for (int i = 1; i <= MS::N_Term_Derivatives; ++i) {
        const int sl = slot_of_entry(c, i);
        if (sl == 0) {
          EXPECT_EQ(analytic(i), 0.0f) << "entry " << i;
          continue;
        }
        float& p = RD::Phase_Pattern(Phase, Pat).Val(sl);
        const float p0 = p;
        // A step of 1 % of the place, but at least 0.001, so that a place near 0 still moves. The
        // terms are at most quadratic in a place, for which a central difference has no truncation
        // error; the sines of the correlation angles are the exception.
        const float e = 1e-2f * std::max(std::fabs(p0), 0.1f);
        p = p0 + e;
        const float up = engine_value(c, h, k, nullptr);
        p = p0 - e;
        const float dn = engine_value(c, h, k, nullptr);
        // Restored before the next entry, or the later differences would be taken around a shifted
        // point and no longer match the analytic values.
        p = p0;
        const double numeric = (double(up) - double(dn)) / (2.0 * double(e));
        EXPECT_NEAR(analytic(i), numeric, 2e-3 * double(scale) + 1e-3 * std::fabs(double(v)) + 1e-9) << "entry " << i;
      }
      // A shift slot that no entry belongs to does not move the peak.
      if (c.term == Term::Shift) {
        std::vector<int> taken;
        for (int i = 1; i <= MS::N_Term_Derivatives; ++i) taken.push_back(slot_of_entry(c, i));
        for (int sl = RD::slot::Shift1; sl <= RD::slot::Shift_Model_Last; ++sl) {
          // The slots between Shift3 and Shift_Model_First are outside this check.
          if (sl > RD::slot::Shift3 && sl < RD::slot::Shift_Model_First) continue;
          if (std::find(taken.begin(), taken.end(), sl) != taken.end()) continue;
          float& p = RD::Phase_Pattern(Phase, Pat).Val(sl);
          const float p0 = p;
          p = p0 + 0.5f;
          EXPECT_EQ(engine_value(c, h, k, nullptr), v) << "slot " << sl;
          p = p0;
        }
      }
    }
    // Every model gives a term to some reflection of the set.
    EXPECT_TRUE(any_nonzero);
  }
}

// The published values: the cubic quartic strain of (2 0 0), the isotropic size constant, the (0 0 l) size
// model and the cubic harmonics along the axes, face and body diagonals.
TEST_F(Microstructure_Models, PrintedValues) {
  const Cell cubic{4, 4, 4, 90, 90, 90};
  Model_Case c{Term::Strain, 1, 3, 0, 0, 1, &cubic};
  set_phase(c);
  RD::Phase_Pattern(Phase, Pat).Val(RD::slot::Strain_First) = 1.0f;
  // With s1 = 1 the quartic sum is 2^4 = 16 and q is 4/16 = 0.25, so the value is 1.82037e-4 * 16
  // / 0.0625 = 0.0466016.
  EXPECT_NEAR(engine_value(c, {2, 0, 0}, 1, nullptr), 0.0466016, 5e-8);
  // Only s1 acts on (h 0 0).
  RD::Phase_Pattern(Phase, Pat).Val(RD::slot::Strain_First + 1) = 9.0f;
  EXPECT_NEAR(engine_value(c, {2, 0, 0}, 1, nullptr), 0.0466016, 5e-8);

  // Size-Model -10 belongs to no listed branch and gives the isotropic term, z(1) times the size
  // constant, here about 0.1124.
  c = {Term::Size, 0, 0, -10, 0, 1, &cubic};
  set_phase(c);
  RD::Phase_Pattern(Phase, Pat).Val(RD::slot::Size_First) = 2.0f;
  EXPECT_NEAR(engine_value(c, {1, 2, 3}, 1, nullptr), 2.0 * 0.036475625 * Lambda, 1e-7);

  c = {Term::Size, 0, 0, 2, 0, 1, &cubic};
  set_phase(c);
  for (const Hkl& h : Reflections) {
    const bool l_only = h.H == 0 && h.K == 0 && h.L != 0;
    EXPECT_EQ(engine_value(c, h, 1, nullptr) != 0.0f, l_only) << h.H << h.K << h.L;
  }

  MS::Harmonic_Values Y{};
  // Each direction needs unit length, so the components are 1 over the root of 2 and 1 over the
  // root of 3.
  const float r2 = std::sqrt(0.5f), r3 = std::sqrt(1.0f / 3.0f);
  struct Direction {
    float x, y, z;
    double K6, K8;
  };
  // K6 = 0.5625, -0.9140625, 1 and K8 = 1, 0.5625, 8/27 at [100], [110], [111].
  for (const Direction& d : {Direction{1, 0, 0, 0.5625, 1.0}, Direction{r2, r2, 0, -0.9140625, 0.5625},
                             Direction{r3, r3, r3, 1.0, 8.0 / 27.0}}) {
    // The return value is the number of functions filled in. It is asserted because Y(3) and Y(4)
    // mean nothing if fewer were written.
    ASSERT_EQ(MS::Harmonic_Functions(14, d.x, d.y, d.z, Y), 4);
    EXPECT_NEAR(Y(3), d.K6, 2e-6);
    EXPECT_NEAR(Y(4), d.K8, 2e-6);
  }
}

// Conditions met by two listed conditions take the first; the sine shift along its axis is 0.
TEST_F(Microstructure_Models, ListedConditionsAndAxisEdges) {
  Model_Case c{Term::Size, 0, 0, -3, 0, 1, &Orthorhombic};
  set_phase(c);
  // (2 -2 0) meets conditions 1 (h even) and 3 (h + k = 0): only the first counts. (1 -1 0) meets only 3.
  auto& ms = Vardex_Test_Access::values<MS::Microstructure_Store>();
  // The derivative record shows which condition was used: only the place that took part has a
  // nonzero entry, which the value alone could not tell.
  engine_value(c, {2, -2, 0}, 1, &ms.Size_Derivatives);
  EXPECT_NE(ms.Size_Derivatives(1), 0.0f);
  EXPECT_EQ(ms.Size_Derivatives(3), 0.0f);
  engine_value(c, {1, -1, 0}, 1, &ms.Size_Derivatives);
  EXPECT_EQ(ms.Size_Derivatives(1), 0.0f);
  EXPECT_NE(ms.Size_Derivatives(3), 0.0f);
  // A zero-count of 1 leaves the last condition out.
  RD::Phase(Phase).Size_Cond_Zero = 1;
  EXPECT_EQ(engine_value(c, {1, -1, 0}, 1, nullptr), 0.0f);

  c = {Term::Shift, 0, 0, 0, -1, 1, &Orthorhombic};
  set_phase(c);
  // The reflection is parallel to the axis, so the sine is 0 in exact arithmetic. The bound is
  // wide because the root magnifies rounding: an error of 1e-7 in cos^2 becomes 3e-4 in the sine,
  // or about 4e-5 after the factor 0.12.
  EXPECT_NEAR(engine_value(c, {2, 2, 4}, 1, nullptr), 0.0f, 2e-4f);
  EXPECT_NEAR(engine_value(c, {1, 0, 0}, 1, nullptr), 0.12 * std::sqrt(1.0 - cos2(Orthorhombic, {1, 0, 0}, Axis)),
              1e-6);
  // An axis of no length gives no cosine rather than a division by zero.
  RD::Phase(Phase).Shift_Axis = vx::rt::FVec<float, 4>{};
  // Without a cosine the sine is 1, so the full 0.12 of Shift1 remains.
  EXPECT_NEAR(engine_value(c, {1, 0, 0}, 1, nullptr), 0.12f, 1e-6);
}

// The axis of the axial models is prepared with the cell as read; a pass made with a refined cell (c 0.3 % long, beta
// 0.2 degrees more) takes the angles to it in that cell.
TEST_F(Microstructure_Models, AxialModelsTakeTheCellOfThePass) {
  // c becomes 7.2216 and beta 104.2 degrees, while a and b stay. The change is small but well
  // above the tolerance, so an axis length kept from the unrefined cell would show.
  const Cell moved{Monoclinic_B.a, Monoclinic_B.b, Monoclinic_B.c * 1.003, 90, Monoclinic_B.beta + 0.2, 90};
  const Model_Case cases[] = {{Term::Strain, 0, 7, 0, 0, 1, &Monoclinic_B},
                              {Term::Size, 0, 0, 1, 0, 1, &Monoclinic_B},
                              {Term::Size, 0, 0, -1, 0, 1, &Monoclinic_B},
                              {Term::Shift, 0, 0, 0, 1, 1, &Monoclinic_B},
                              {Term::Shift, 0, 0, 0, -1, 1, &Monoclinic_B}};
  for (const Model_Case& prepared : cases) {
    SCOPED_TRACE(name_of(prepared));
    set_phase(prepared);
    Model_Case pass = prepared;
    // Only the cell of the evaluation changes. set_phase ran with the old one and must not be
    // called again here, or the axis would be prepared anew in the moved cell.
    pass.cell = &moved;
    for (const Hkl& h : Reflections) {
      SCOPED_TRACE(std::to_string(int(h.H)) + " " + std::to_string(int(h.K)) + " " + std::to_string(int(h.L)));
      double expected = 0;
      switch (prepared.term) {
        // All of the expected value is computed in the moved cell: the angle, q and the length of
        // the axis. The reflection flag and the FHASEN factor are given as 0 because the axial
        // models do not use them.
        case Term::Strain: expected = hand_strain(0, 7, 1, moved, h); break;
        case Term::Size: expected = hand_size(0, prepared.Size_Model, moved, h, 0); break;
        case Term::Shift: expected = hand_shift(prepared.ModS, moved, h, Tan_Theta, 0.0); break;
      }
      EXPECT_NEAR(engine_value(pass, h, 1, nullptr), expected, 2e-5 * std::fabs(expected) + 5e-7);
    }
  }
}

// Selector values that name no model give the zero term and cleared records.
TEST_F(Microstructure_Models, SelectorsWithoutAModelGiveNoTerm) {
  struct Zero_Case {
    Term term;
    int Str, Strain_Model, Size_Model, ModS;
  };
  // The values sit just outside the valid ranges: Strain-Model 12 with Str 0, 15 with Str 1, and
  // ModS 100 and 115 around 101 to 114.
  const std::vector<Zero_Case> cases = {
      {Term::Strain, 0, 0, 0, 0},   {Term::Strain, 0, 12, 0, 0},  {Term::Strain, 0, -3, 0, 0},
      {Term::Strain, 1, 0, 0, 0},   {Term::Strain, 1, 15, 0, 0},  {Term::Strain, 4, 0, 0, 0},
      {Term::Strain, 4, -1, 0, 0},  {Term::Size, 0, 0, 0, 0},     {Term::Size, 4, 0, 0, 0},
      {Term::Shift, 0, 0, 0, 0},    {Term::Shift, 0, 0, 0, 3},    {Term::Shift, 0, 0, 0, 100},
      {Term::Shift, 0, 0, 0, 115},  {Term::Shift, 0, 0, 0, -11},  {Term::Shift, 0, 0, 0, -101},
  };
  auto& ms = Vardex_Test_Access::values<MS::Microstructure_Store>();
  for (const Zero_Case& z0 : cases) {
    Model_Case c{z0.term, z0.Str, z0.Strain_Model, z0.Size_Model, z0.ModS, 1, &Orthorhombic};
    SCOPED_TRACE(name_of(c));
    set_phase(c);
    MS::Term_Derivatives& rec = c.term == Term::Strain ? ms.Strain_Derivatives
                                : c.term == Term::Size ? ms.Size_Derivatives
                                                       : ms.Shift_Derivatives;
    rec.fill(7.0f);
    Screen_Capture cap;
    // All indices of (1 2 3) are nonzero and the places are filled, so the zero comes from the
    // selector and not from a vanishing monomial.
    EXPECT_EQ(engine_value(c, {1, 2, 3}, 1, &rec), 0.0f);
    for (int i = 1; i <= MS::N_Term_Derivatives; ++i) EXPECT_EQ(rec(i), 0.0f) << "derivative " << i;
    // An unknown selector is accepted silently: nothing may reach the screen.
    EXPECT_TRUE(cap.lines().empty());
  }
}

TEST(Microstructure, StrainStopsBeyondTheReflectionStore) {
  Scratch_Folder folder("strain_stop");
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 100;
  RD::Clear_Phase_Record(RD::Phase(1));
  // The two sides of the limit: a reflection number equal to MaxREFLX is still accepted, the next
  // one stops.
  for (int k : {100, 101}) {
    SCOPED_TRACE(k);
    Screen_Capture cap;
    // Starts away from 0, so the later check proves that the call wrote the zero strain of the
    // cleared phase and did not just leave S alone.
    float S = 5.0f;
    // Stays -1 when no stop is thrown, which tells a normal return from a stop with code 1.
    int code = -1;
    try {
      MS::STRAIN(1, k, 1.0f, 0.0f, 0.0f, 1, S, 0.1f, MS::Metric_Coefficients{0.031f, 0.031f, 0.031f, 0, 0, 0},
                 &Vardex_Test_Access::values<MS::Microstructure_Store>().Strain_Derivatives);
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
    if (k == 100) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(S, 0.0f);
      EXPECT_TRUE(cap.lines().empty());
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(cap.lines(), std::vector<std::string>{" =>   Too many reflections passed to STRAIN!"});
    }
  }
  // This test runs without the fixture and has to restore the limit itself.
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = D::Standard_MaxREFLX;
}

}  // namespace
