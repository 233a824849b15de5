// The coupling coefficients of the orbital models, integrated once over the sphere from the library's harmonics.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "constants/Vardex_Constants.hpp"
#include "form_factors/Vardex_Magnetic_Form_Factors.hpp"

namespace Vardex_Magnetic_Form_Factors {

namespace {

using Vardex_Constants::Pi;

// Gauss-Legendre nodes and weights on [-1, 1]: 16 nodes integrate polynomials up to degree 31 exactly, and the
// products of three harmonics of degrees up to 3, 3 and 6 are polynomials of degree 12 in cos theta once the
// phi integral has kept only the even powers of sin theta.
constexpr int N_Theta = 16;
// Equally spaced phi integrate exactly the trigonometric polynomials of degree below their count (12 here).
constexpr int N_Phi = 32;

struct Nodes {
  std::array<double, N_Theta> X{}, W{};
};

Nodes gauss_legendre() {
  Nodes g;
  for (int i = 0; i < N_Theta; ++i) {
    double x = std::cos(Pi * (i + 0.75) / (N_Theta + 0.5));
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= N_Theta; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      const double dp = N_Theta * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-15) {
        g.W[static_cast<size_t>(i)] = 2.0 / ((1.0 - x * x) * dp * dp);
        break;
      }
    }
    g.X[static_cast<size_t>(i)] = x;
  }
  return g;
}

// The real harmonic of the library's Real_Spherical_Harmonic (normalised to 1, Condon-Shortley sign inside P_l^m,
// kind 1 cos(m phi), -1 sin(m phi)) in double precision: the single-precision values carry a relative error near
// 1e-7 that the products of three of them would leave in G.
double harmonic(int l, int m, int kind, double x, double phi) {
  const double s = std::sqrt(std::max(0.0, (1.0 - x) * (1.0 + x)));
  double pmm = 1.0;
  for (int i = 1; i <= m; ++i) pmm *= -(2.0 * i - 1.0) * s;
  double p = pmm;
  if (l > m) {
    double p0 = pmm, p1 = x * (2.0 * m + 1.0) * pmm;
    for (int k = m + 2; k <= l; ++k) {
      const double p2 = (x * (2.0 * k - 1.0) * p1 - (k + m - 1.0) * p0) / (k - m);
      p0 = p1;
      p1 = p2;
    }
    p = p1;
  }
  double ratio = 1.0;  // (l - m)! / (l + m)!
  for (int i = l - m + 1; i <= l + m; ++i) ratio /= i;
  if (m == 0) return std::sqrt((2.0 * l + 1.0) / (4.0 * Pi)) * p;
  const double n = std::sqrt((2.0 * l + 1.0) * ratio / (2.0 * Pi));
  return n * p * (kind >= 1 ? std::cos(m * phi) : std::sin(m * phi));
}

Orbital_Coupling build(int l) {
  Orbital_Coupling c;
  c.l = l;
  c.Components = 2 * l + 1;
  const Nodes g = gauss_legendre();
  // The harmonics at every node, for the components and for each (L, M, kind).
  struct Point {
    double w = 0.0, x = 0.0, phi = 0.0;
  };
  std::vector<Point> pts;
  for (int i = 0; i < N_Theta; ++i)
    for (int j = 0; j < N_Phi; ++j)
      pts.push_back({g.W[static_cast<size_t>(i)] * 2.0 * Pi / N_Phi, g.X[static_cast<size_t>(i)], 2.0 * Pi * j / N_Phi});
  std::vector<std::vector<double>> yk(static_cast<size_t>(c.Components));
  for (int k = 1; k <= c.Components; ++k) {
    int m = 0, kind = 1;
    Component_Harmonic(l, k, m, kind);
    for (const Point& p : pts)
      yk[static_cast<size_t>(k - 1)].push_back(harmonic(l, m, kind, p.x, p.phi));
  }
  for (int L = 0; L <= 2 * l; L += 2)
    for (int M = 0; M <= L; ++M)
      for (const int kind : {1, -1}) {
        if (M == 0 && kind == -1) continue;
        Coupling_Harmonic h;
        h.L = L;
        h.M = M;
        h.Kind = kind;
        std::vector<double> y;
        for (const Point& p : pts) y.push_back(harmonic(L, M, kind, p.x, p.phi));
        for (int k1 = 1; k1 <= c.Components; ++k1)
          for (int k2 = k1; k2 <= c.Components; ++k2) {
            double s = 0.0;
            for (size_t n = 0; n < pts.size(); ++n)
              s += pts[n].w * yk[static_cast<size_t>(k1 - 1)][n] * yk[static_cast<size_t>(k2 - 1)][n] * y[n];
            // What the selection rules remove comes out at the rounding level of the quadrature.
            if (std::fabs(s) > 1e-12) h.Entries.push_back({k1, k2, static_cast<float>(s)});
          }
        c.Harmonics.push_back(std::move(h));
      }
  return c;
}

}  // namespace

void Component_Harmonic(int l, int k, int& m, int& kind) {
  m = l - (k - 1) / 2;
  kind = (k % 2 == 1) ? 1 : -1;
}

const Orbital_Coupling& Coupling_Coefficients(int l) {
  static const std::array<Orbital_Coupling, 3> table = {build(1), build(2), build(3)};
  static const Orbital_Coupling none{};
  return l >= 1 && l <= 3 ? table[static_cast<size_t>(l - 1)] : none;
}

float Coupling(int l, int k1, int k2, int L, int M, int kind) {
  if (k1 > k2) std::swap(k1, k2);
  for (const Coupling_Harmonic& h : Coupling_Coefficients(l).Harmonics) {
    if (h.L != L || h.M != M || h.Kind != (M == 0 ? 1 : kind)) continue;
    for (const Coupling_Entry& e : h.Entries)
      if (e.K1 == k1 && e.K2 == k2) return e.G;
  }
  return 0.0f;
}

}  // namespace Vardex_Magnetic_Form_Factors
