// Gaussian fit of a tabulated scattering curve by a variable-metric (Davidon-Fletcher-Powell) minimisation.
#include "structure_factors/Vardex_Scattering_Fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

struct Vardex_Scattering_Fit::Scattering_Fit_Access {
  static constexpr Scattering_Fit_Variables& Values = Scattering_Fit_Store::Values;
};
namespace {
auto& V = Vardex_Scattering_Fit::Scattering_Fit_Access::Values;
}

namespace Vardex_Scattering_Fit {

namespace {

using Vec10 = std::array<double, N_Fit>;
using Mat10 = std::array<Vec10, N_Fit>;

int free_parameters() { return std::min(V.N_Points, 9); }

double residual(const Vec10& p) {
  const int nf = free_parameters(), m = (nf + 1) / 2;
  double F = 0.0;
  for (int i = 1; i <= V.N_Points; ++i) {
    const double x = static_cast<double>(V.X(i));
    double f = 0.0;
    for (int k = 0; k < m; ++k) f += p[2 * k] * std::exp(-p[2 * k + 1] * x);
    const double r = static_cast<double>(V.Y(i)) - f;
    F += r * r;
  }
  return F;
}

void gradient(const Vec10& p, Vec10& g) {
  g.fill(0.0);
  const int nf = free_parameters(), m = (nf + 1) / 2;
  for (int i = 1; i <= V.N_Points; ++i) {
    const double x = static_cast<double>(V.X(i));
    double f = 0.0;
    for (int k = 0; k < m; ++k) f += p[2 * k] * std::exp(-p[2 * k + 1] * x);
    const double r = static_cast<double>(V.Y(i)) - f;
    for (int k = 0; k < m; ++k) {
      const double e = std::exp(-p[2 * k + 1] * x);
      g[static_cast<size_t>(2 * k)] -= 2.0 * r * e;
      g[static_cast<size_t>(2 * k + 1)] += 2.0 * p[2 * k] * r * x * e;
    }
  }
  // Only the free parameters move: the rest keep their start values.
  for (int k = nf; k < N_Fit; ++k) g[static_cast<size_t>(k)] = 0.0;
}

void identity(Mat10& H) {
  for (int i = 0; i < N_Fit; ++i)
    for (int j = 0; j < N_Fit; ++j) H[i][j] = i == j ? 1.0 : 0.0;
}

// One step along the variable-metric direction with the cubic interpolation of the step; false when no step
// lowers the residual (H is then to be reset or the fit is done).
bool step(Vec10& p, Vec10& g, Mat10& H) {
  const double F0 = residual(p);
  Vec10 d{};
  for (int i = 0; i < N_Fit; ++i)
    for (int j = 0; j < N_Fit; ++j) d[i] += H[i][j] * g[j];
  double s0 = 0.0;
  for (int i = 0; i < N_Fit; ++i) s0 -= g[i] * d[i];
  if (!(s0 < 0.0)) return false;  // not a descent direction
  double a0 = std::min(1.0, std::fabs(2.0 * F0 / s0));
  Vec10 q{}, g1{};
  auto at = [&](double a, Vec10& out) {
    for (int i = 0; i < N_Fit; ++i) out[i] = p[i] - a * d[i];
  };
  at(a0, q);
  double F1 = residual(q);
  gradient(q, g1);
  double s1 = 0.0;
  for (int i = 0; i < N_Fit; ++i) s1 -= g1[i] * d[i];
  const double z = s0 + s1 + 3.0 * std::fabs(F0 - F1) / a0;
  const double rad = z * z - s0 * s1;
  double a = a0;
  if (rad >= 0.0) {
    const double w = std::sqrt(rad);
    const double den = s1 - s0 + 2.0 * w;
    if (den != 0.0) a = a0 * (1.0 - (s1 + w - z) / den);
  }
  if (!std::isfinite(a) || a <= 0.0) a = a0;
  Vec10 pn{};
  at(a, pn);
  double Fn = residual(pn);
  // The interpolated step must lower the residual: else the step is halved until it does.
  for (int k = 0; k < 60 && !(Fn < F0); ++k) {
    a *= 0.5;
    at(a, pn);
    Fn = residual(pn);
  }
  if (!(Fn < F0)) return false;
  Vec10 gn{};
  gradient(pn, gn);
  Vec10 s{}, y{}, Hy{};
  for (int i = 0; i < N_Fit; ++i) {
    s[i] = pn[i] - p[i];
    y[i] = gn[i] - g[i];
  }
  double sy = 0.0, yHy = 0.0;
  for (int i = 0; i < N_Fit; ++i) {
    for (int j = 0; j < N_Fit; ++j) Hy[i] += H[i][j] * y[j];
    sy += s[i] * y[i];
  }
  for (int i = 0; i < N_Fit; ++i) yHy += y[i] * Hy[i];
  // An update with a vanishing denominator would spoil H: the step is kept and H left as it is.
  if (std::fabs(sy) > 1e-300 && std::fabs(yHy) > 1e-300)
    for (int i = 0; i < N_Fit; ++i)
      for (int j = 0; j < N_Fit; ++j) H[i][j] += s[i] * s[j] / sy - Hy[i] * Hy[j] / yHy;
  p = pn;
  g = gn;
  return true;
}

// Levenberg-Marquardt steps on the free parameters from p: the variable metric alone creeps along the valleys of
// a sum of exponentials, the damped Gauss-Newton steps reach their floor.
void polish(Vec10& p) {
  const int nf = free_parameters(), m = (nf + 1) / 2;
  double lambda = 1e-3;
  double F = residual(p);
  for (int it = 0; it < 500 && F > 0.0; ++it) {
    Mat10 A{};
    Vec10 b{};
    for (int i = 1; i <= V.N_Points; ++i) {
      const double x = static_cast<double>(V.X(i));
      double f = 0.0;
      Vec10 J{};
      for (int k = 0; k < m; ++k) {
        const double e = std::exp(-p[2 * k + 1] * x);
        f += p[2 * k] * e;
        J[static_cast<size_t>(2 * k)] = e;
        J[static_cast<size_t>(2 * k + 1)] = -p[2 * k] * x * e;
      }
      const double r = static_cast<double>(V.Y(i)) - f;
      for (int a = 0; a < nf; ++a) {
        b[a] += J[a] * r;
        for (int c = 0; c < nf; ++c) A[a][c] += J[a] * J[c];
      }
    }
    bool better = false;
    for (int tries = 0; tries < 30 && !better; ++tries) {
      Mat10 M = A;
      Vec10 d = b;
      for (int a = 0; a < nf; ++a) M[a][a] *= 1.0 + lambda;
      // Gaussian elimination with partial pivoting on the nf x nf system.
      bool singular = false;
      for (int c = 0; c < nf && !singular; ++c) {
        int piv = c;
        for (int r = c + 1; r < nf; ++r)
          if (std::fabs(M[r][c]) > std::fabs(M[piv][c])) piv = r;
        if (std::fabs(M[piv][c]) < 1e-300) {
          singular = true;
          break;
        }
        std::swap(M[piv], M[c]);
        std::swap(d[piv], d[c]);
        for (int r = c + 1; r < nf; ++r) {
          const double q = M[r][c] / M[c][c];
          for (int k = c; k < nf; ++k) M[r][k] -= q * M[c][k];
          d[r] -= q * d[c];
        }
      }
      if (!singular)
        for (int c = nf - 1; c >= 0; --c) {
          for (int k = c + 1; k < nf; ++k) d[c] -= M[c][k] * d[k];
          d[c] /= M[c][c];
        }
      Vec10 q = p;
      for (int a = 0; a < nf && !singular; ++a) q[a] += d[a];
      const double Fq = singular ? F : residual(q);
      if (!singular && std::isfinite(Fq) && Fq < F) {
        better = true;
        const bool done = F - Fq <= 1e-15 * F;
        p = q;
        F = Fq;
        lambda = std::max(lambda * 0.3, 1e-12);
        if (done) return;
      } else {
        lambda *= 10.0;
      }
    }
    if (!better) return;
  }
}

Vec10 widen(const vx::rt::FVec<float, N_Fit>& p) {
  Vec10 v{};
  for (int i = 0; i < N_Fit; ++i) v[static_cast<size_t>(i)] = p(i + 1);
  return v;
}

}  // namespace

void Reset_Scattering_Fit_Variables() { V = Scattering_Fit_Variables{}; }

void Gaussian_Fit_Residual(const vx::rt::FVec<float, N_Fit>& p, float& F) { F = static_cast<float>(residual(widen(p))); }

void Gaussian_Fit_Gradient(const vx::rt::FVec<float, N_Fit>& p, vx::rt::FVec<float, N_Fit>& g) {
  Vec10 gd{};
  gradient(widen(p), gd);
  for (int i = 0; i < N_Fit; ++i) g(i + 1) = static_cast<float>(gd[static_cast<size_t>(i)]);
}

void Minimise_Gaussian_Fit(vx::rt::FVec<float, N_Fit>& p, int iterations, int n) {
  if (n != N_Fit) return;
  Vec10 v = widen(p), g{};
  Mat10 H{};
  identity(H);
  gradient(v, g);
  for (int it = 0; it < iterations; ++it)
    if (!step(v, g, H)) break;
  for (int i = 0; i < N_Fit; ++i) p(i + 1) = static_cast<float>(v[static_cast<size_t>(i)]);
}

void Fit_Scattering_Coefficients(Vardex_Run_Data::Scattering_Entry& species, int n, int pattern) {
  V.Fit_Error = false;
  V.Fit_Error_Message.clear();
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || n < 1 || n > N_Curve) {
    V.Fit_Error = true;
    V.Fit_Error_Message = " => No Gaussian fit: the curve needs 1 to 60 points of a pattern's species";
    return;
  }
  V.N_Points = n;
  for (int i = 1; i <= n; ++i) {
    const float s = V.Curve_S(i, pattern);
    V.X(i) = s * s;
    V.Y(i) = V.Curve_F(i, pattern);
  }
  const int nf = free_parameters();
  Vec10 p{};
  for (int k = 0; k < nf; ++k) p[static_cast<size_t>(k)] = k + 1;
  if (!std::isfinite(residual(p))) {
    V.Fit_Error = true;
    V.Fit_Error_Message = " => No Gaussian fit: the residual of the curve is not a finite number";
    return;
  }
  // The variable metric from the given start, then damped Gauss-Newton steps to the minimum: the metric alone
  // creeps along the valleys of a sum of exponentials. A sum of exponentials has local minima, so the damped steps
  // also start from widths spread over the range of atomic factors, and the lowest residual wins.
  Vec10 g{};
  Mat10 H{};
  identity(H);
  gradient(p, g);
  for (int it = 0; it < 3; ++it)
    if (!step(p, g, H)) break;
  polish(p);
  const double y0 = static_cast<double>(V.Y(1));
  const double widths[3][4] = {{0.3, 3.0, 15.0, 60.0}, {1.0, 8.0, 25.0, 80.0}, {0.5, 5.0, 20.0, 50.0}};
  for (const auto& w : widths) {
    Vec10 q{};
    for (int k = 0; k < nf; ++k) q[static_cast<size_t>(k)] = k % 2 == 0 ? y0 / 5.0 : w[k / 2];
    polish(q);
    if (residual(q) < residual(p)) p = q;
  }
  if (!std::isfinite(residual(p))) {
    V.Fit_Error = true;
    V.Fit_Error_Message = " => No Gaussian fit: the residual of the curve is not a finite number";
    return;
  }
  if (std::fabs(p[2]) <= 1e-10) p[2] = -1e-6;
  Vardex_Run_Data::Scattering_Entry& e = species;
  for (int k = 0; k < 8; ++k) e.Table(k + 1) = static_cast<float>(p[static_cast<size_t>(k)]);
  e.Table(9) = static_cast<float>(p[8]);
  e.Table(10) = e.Table(1) + e.Table(3) + e.Table(5) + e.Table(7) + e.Table(9);
}

}  // namespace Vardex_Scattering_Fit
