// The oriented shapes of scattering objects: boxes, layered spheroids and hollow cylinders, as functions of the
// scattering vector in the object's frame, with their derivatives.
#include <cmath>

#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Form_Factor_internal.hpp"

namespace Vardex_Form_Factor {

namespace detail {

namespace {

// sum c_n t^n for n = 0..count-1.
double series(const double* c, int count, double t) {
  double s = 0.0;
  for (int n = count - 1; n >= 0; --n) s = s * t + c[n];
  return s;
}

// Coefficients in t = x^2: sinc, and 3 j1(x)/x; in t = (u/2)^2: 2 J1(u)/u; in t = x^2: 60 (2x + x cos x - 3 sin x)/x^5.
struct Series_Tables {
  double Sinc[12], Sphere[12], Disc[12], Profile2[12];
};
const Series_Tables& tables() {
  static const Series_Tables t = [] {
    Series_Tables s{};
    double fact[28];
    fact[0] = 1.0;
    for (int i = 1; i < 28; ++i) fact[i] = fact[i - 1] * i;
    for (int n = 0; n < 12; ++n) {
      const double sign = n % 2 == 0 ? 1.0 : -1.0;
      s.Sinc[n] = sign / fact[2 * n + 1];
      s.Sphere[n] = 3.0 * sign * (2 * n + 2) / fact[2 * n + 3];
      s.Disc[n] = sign / (fact[n] * fact[n + 1]);
      const int m = n + 2;  // the series of the second profile starts at x^0 with the term n = 2 of its sum
      s.Profile2[n] = 60.0 * (m % 2 == 0 ? 1.0 : -1.0) * (2 * m - 2) / fact[2 * m + 1];
    }
    return s;
  }();
  return t;
}

// d/dx of sum c_n x^(2n), divided by x: sum 2n c_n x^(2n-2).
double series_slope_over_x(const double* c, int count, double t) {
  double s = 0.0;
  for (int n = count - 1; n >= 1; --n) s = s * t + 2.0 * n * c[n];
  return s;
}

}  // namespace

Radial sinc(double x) {
  // Below 1 the quotients lose digits to cancellation: the series takes over.
  if (std::fabs(x) < 1.0) {
    const double t = x * x;
    return {series(tables().Sinc, 10, t), x * series_slope_over_x(tables().Sinc, 10, t),
            series_slope_over_x(tables().Sinc, 10, t)};
  }
  const double v = std::sin(x) / x;
  const double d = (std::cos(x) - v) / x;
  return {v, d, d / x};
}

Radial sphere(double x) {
  if (std::fabs(x) < 2.0) {
    const double t = x * x;
    const double over = series_slope_over_x(tables().Sphere, 12, t);
    return {series(tables().Sphere, 12, t), x * over, over};
  }
  const double v = 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
  const double d = 3.0 * std::sin(x) / (x * x) - 3.0 * v / x;
  return {v, d, d / x};
}

Radial profile2(double x) {
  if (std::fabs(x) < 2.0) {
    const double t = x * x;
    const double over = series_slope_over_x(tables().Profile2, 12, t);
    return {series(tables().Profile2, 12, t), x * over, over};
  }
  const double x5 = x * x * x * x * x;
  const double n = 60.0 * (2.0 * x + x * std::cos(x) - 3.0 * std::sin(x));
  const double v = n / x5;
  const double d = (60.0 * (2.0 - 2.0 * std::cos(x) - x * std::sin(x)) - 5.0 * n / x) / x5;
  return {v, d, d / x};
}

Radial disc(double u) {
  u = std::fabs(u);
  if (u < 2.0) {
    // 2 J1(u)/u = sum a_n (u/2)^(2n): d/du = sum n a_n (u/2)^(2n-1), over u = sum n a_n (u/2)^(2n-2) / 2.
    const double t = 0.25 * u * u;
    double over = 0.0;
    for (int n = 11; n >= 1; --n) over = over * t + n * tables().Disc[n];
    over *= 0.5;
    return {series(tables().Disc, 12, t), u * over, over};
  }
  const double j0 = std::cyl_bessel_j(0.0, u), j1 = std::cyl_bessel_j(1.0, u);
  const double v = 2.0 * j1 / u;
  const double d = 2.0 * (j0 / u - 2.0 * j1 / (u * u));
  return {v, d, d / u};
}

void Box(const double qp[3], const double half[3], double& value, double grad_q[3], double grad_dim[3]) {
  Radial s[3];
  for (int i = 0; i < 3; ++i) s[i] = sinc(qp[i] * half[i]);
  const double vol = 8.0 * half[0] * half[1] * half[2];
  value = vol * s[0].V * s[1].V * s[2].V;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double rest = s[j].V * s[k].V;
    grad_q[i] = vol * half[i] * s[i].D * rest;
    // d/dX of X sinc(q X) is cos(q X).
    grad_dim[i] = 8.0 * std::cos(qp[i] * half[i]) * half[j] * half[k] * rest;
  }
}

void Spheroid(const double qp[3], const double radius[3], double eps, const double rho[3], double& value,
              double grad_q[3], double grad_r[3], double& d_eps, double d_rho[3]) {
  const double w = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1] + eps * eps * qp[2] * qp[2]);
  const double k = 4.0 * Vardex_Constants::Pi / 3.0;
  value = 0.0;
  d_eps = 0.0;
  double g_over = 0.0;  // sum rho R^5 Phi'(x)/x, the common factor of the gradient
  for (int i = 0; i < 3; ++i) {
    const double r = radius[i], r3 = r * r * r;
    const Radial p = sphere(w * r);
    value += rho[i] * r3 * p.V;
    d_rho[i] = k * eps * r3 * p.V;
    grad_r[i] = k * eps * rho[i] * (3.0 * r * r * p.V + r3 * p.D * w);
    g_over += rho[i] * r3 * r * r * p.Over;
  }
  d_eps = k * value + k * eps * g_over * eps * qp[2] * qp[2];
  value *= k * eps;
  grad_q[0] = k * eps * g_over * qp[0];
  grad_q[1] = k * eps * g_over * qp[1];
  grad_q[2] = k * eps * g_over * eps * eps * qp[2];
}

void Cylinder(const double qp[3], double r_in, double r_out, double h, const double rho[2], double& value,
              double grad_q[3], double grad_dim[3], double d_rho[2]) {
  const double perp = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1]);
  const double pi = Vardex_Constants::Pi;
  const Radial sz = sinc(qp[2] * h);
  const double r[2] = {r_in, r_out};
  double disc_sum = 0.0, over_sum = 0.0;
  for (int i = 0; i < 2; ++i) {
    const Radial d = disc(perp * r[i]);
    const double r2 = r[i] * r[i];
    disc_sum += rho[i] * r2 * d.V;
    over_sum += rho[i] * r2 * r2 * d.Over;
    d_rho[i] = pi * h * sz.V * r2 * d.V;
    grad_dim[i] = pi * h * sz.V * rho[i] * (2.0 * r[i] * d.V + r2 * d.D * perp);
  }
  value = pi * h * sz.V * disc_sum;
  grad_dim[2] = pi * std::cos(qp[2] * h) * disc_sum;
  grad_q[0] = pi * h * sz.V * over_sum * qp[0];
  grad_q[1] = pi * h * sz.V * over_sum * qp[1];
  grad_q[2] = pi * h * h * sz.D * disc_sum;
}

void Rotation(double phi, double theta, double chi, double R[3][3], double dR[3][3][3]) {
  const double cf = std::cos(phi), sf = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
  const double cc = std::cos(chi), sc = std::sin(chi);
  const double rz1[3][3] = {{cf, -sf, 0}, {sf, cf, 0}, {0, 0, 1}};
  const double drz1[3][3] = {{-sf, -cf, 0}, {cf, -sf, 0}, {0, 0, 0}};
  const double ry[3][3] = {{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}};
  const double dry[3][3] = {{-st, 0, ct}, {0, 0, 0}, {-ct, 0, -st}};
  const double rz2[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
  const double drz2[3][3] = {{-sc, -cc, 0}, {cc, -sc, 0}, {0, 0, 0}};
  auto product = [](const double a[3][3], const double b[3][3], const double c[3][3], double out[3][3]) {
    double ab[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ab[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = ab[i][0] * c[0][j] + ab[i][1] * c[1][j] + ab[i][2] * c[2][j];
  };
  product(rz1, ry, rz2, R);
  if (!dR) return;
  product(drz1, ry, rz2, dR[0]);
  product(rz1, dry, rz2, dR[1]);
  product(rz1, ry, drz2, dR[2]);
}

}  // namespace detail

void Box_Form_Factor(float& B, float Q, float X, float Y, float Z, float theta_q, float phi_q, float& dX, float& dY,
                     float& dZ, float& dtheta, float& dphi, bool deriv) {
  const double st = std::sin(theta_q), ct = std::cos(theta_q), sp = std::sin(phi_q), cp = std::cos(phi_q);
  const double q = Q;
  const double qp[3] = {q * st * cp, q * st * sp, q * ct};
  const double half[3] = {X, Y, Z};
  double value = 0.0, gq[3], gd[3];
  detail::Box(qp, half, value, gq, gd);
  B = static_cast<float>(value);
  dX = dY = dZ = dtheta = dphi = 0.0f;
  if (!deriv) return;
  dX = static_cast<float>(gd[0]);
  dY = static_cast<float>(gd[1]);
  dZ = static_cast<float>(gd[2]);
  dtheta = static_cast<float>(q * (gq[0] * ct * cp + gq[1] * ct * sp - gq[2] * st));
  dphi = static_cast<float>(q * (-gq[0] * st * sp + gq[1] * st * cp));
}

void Shape_Form_Factor(std::string_view keyword, float phi, float theta, float chi, float Q, float p19, float p20,
                       float p21, float p22, float p23, float p24, float eps, float rho1, float rho2, float rho3,
                       float theta_q, float phi_q, int deriv_flag, const V3<float>& q, float& fr, FVec<float, 12>& g) {
  for (int i = 1; i <= 12; ++i) g(i) = 0.0f;
  const bool elli = keyword.starts_with("ELLI"), cyli = keyword.starts_with("CYLI"), para = keyword.starts_with("PARA");
  if (!elli && !cyli && !para) return;
  const double st = std::sin(theta_q), ct = std::cos(theta_q), sp = std::sin(phi_q), cp = std::cos(phi_q);
  const double qm = Q;
  const double qp[3] = {qm * st * cp, qm * st * sp, qm * ct};
  double value = 0.0, gq[3] = {0, 0, 0}, gd[6] = {0, 0, 0, 0, 0, 0}, gr[3] = {0, 0, 0};
  if (elli) {
    const double radius[3] = {p19, p20, p21}, rho[3] = {rho1, rho2, rho3};
    double d_eps = 0.0;
    detail::Spheroid(qp, radius, eps, rho, value, gq, gd, d_eps, gr);
    gd[3] = d_eps;
  } else if (cyli) {
    const double rho[2] = {rho1, rho2};
    detail::Cylinder(qp, p19, p20, p21, rho, value, gq, gd, gr);
  } else {
    const double h1[3] = {p19, p20, p21}, h2[3] = {p22, p23, p24};
    double v1 = 0.0, v2 = 0.0, gq1[3], gq2[3], gd1[3], gd2[3];
    detail::Box(qp, h1, v1, gq1, gd1);
    detail::Box(qp, h2, v2, gq2, gd2);
    const double c1 = rho1, c2 = rho2;
    value = c1 * v1 + c2 * v2;
    for (int i = 0; i < 3; ++i) {
      gq[i] = c1 * gq1[i] + c2 * gq2[i];
      gd[i] = c1 * gd1[i];
      gd[3 + i] = c2 * gd2[i];
    }
    gr[0] = v1;
    gr[1] = v2;
  }
  fr = static_cast<float>(value);
  if (deriv_flag == 0) return;
  // The orientation moves q' = R^T n, n the scattering vector of modulus Q along q.
  const double qc[3] = {q(1), q(2), q(3)};
  const double len = std::sqrt(qc[0] * qc[0] + qc[1] * qc[1] + qc[2] * qc[2]);
  if (len > 0.0) {
    const double n[3] = {qm * qc[0] / len, qm * qc[1] / len, qm * qc[2] / len};
    double R[3][3], dR[3][3][3];
    detail::Rotation(phi, theta, chi, R, dR);
    for (int a = 0; a < 3; ++a) {
      double s = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += gq[j] * dR[a][i][j] * n[i];
      g(1 + a) = static_cast<float>(s);
    }
  }
  for (int i = 0; i < 6; ++i) g(4 + i) = static_cast<float>(gd[i]);
  for (int i = 0; i < 3; ++i) g(10 + i) = static_cast<float>(gr[i]);
}

}  // namespace Vardex_Form_Factor
