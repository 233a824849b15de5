// The oriented shapes of scattering objects: boxes, layered spheroids and hollow cylinders, as functions of the
// scattering vector in the object's frame, with their derivatives.
#include <algorithm>
#include <cmath>
#include <vector>

#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Form_Factor_internal.hpp"

namespace Vardex_Form_Factor {

namespace detail {

namespace {

// sum c_n t^n for n = 0..count-1.
// One form for both precisions, so the double and float values sum their terms alike.
template <typename T>
T series_t(const T* c, int count, T t) {
  T s = T(0);
  for (int n = count - 1; n >= 0; --n) s = s * t + c[n];
  return s;
}
double series(const double* c, int count, double t) { return series_t(c, count, t); }

// sin x / x and the sphere's 3 (sin x - x cos x) / x^3, by their first terms series below the point where the
// quotients lose digits; the double and float values differ only in precision and in the number of terms.
template <typename T>
[[gnu::always_inline]] inline T sinc_t(const T* c, int terms, T x) {
  if (std::fabs(x) < T(1)) return series_t(c, terms, x * x);
  return std::sin(x) / x;
}
template <typename T>
T sphere_t(const T* c, int terms, T x) {
  if (std::fabs(x) < T(2)) return series_t(c, terms, x * x);
  return T(3) * (std::sin(x) - x * std::cos(x)) / (x * x * x);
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

namespace {

// J0 and J1 on a grid of step 1/256 up to 32, filled once from the library's Bessel functions; between nodes a
// cubic Hermite interpolation with the exact slopes (J0' = -J1, J1' = J0 - J1/u) keeps the error below 1e-12.
// Beyond the grid Hankel's expansion to the eighth order is good to 1e-14.
constexpr int Grid_Per_Unit = 256;
constexpr double Grid_End = 32.0;
constexpr int Grid_Nodes = static_cast<int>(Grid_End) * Grid_Per_Unit + 1;

struct Bessel_Node {
  double J0, J1, dJ1;  // dJ1 = J1'(u) = J0 - J1/u, 1/2 at u = 0
};

const Bessel_Node* bessel_grid() {
  static const std::vector<Bessel_Node> g = [] {
    std::vector<Bessel_Node> b(static_cast<size_t>(Grid_Nodes));
    for (int i = 0; i < Grid_Nodes; ++i) {
      const double u = static_cast<double>(i) / Grid_Per_Unit;
      const double j0 = std::cyl_bessel_j(0.0, u), j1 = std::cyl_bessel_j(1.0, u);
      b[static_cast<size_t>(i)] = {j0, j1, i == 0 ? 0.5 : j0 - j1 / u};
    }
    return b;
  }();
  return g.data();
}

// The first grid node below u (u < Grid_End) and the cubic Hermite weights of u between it and the next.
struct Grid_Weights {
  int i = 0;
  double h00 = 0.0, h10 = 0.0, h01 = 0.0, h11 = 0.0;
};
Grid_Weights grid_weights(double u) {
  Grid_Weights w;
  w.i = std::min(static_cast<int>(u * Grid_Per_Unit), Grid_Nodes - 2);
  const double u0 = static_cast<double>(w.i) * (1.0 / Grid_Per_Unit), t = (u - u0) * Grid_Per_Unit;
  w.h00 = (1.0 + 2.0 * t) * (1.0 - t) * (1.0 - t);
  w.h10 = t * (1.0 - t) * (1.0 - t);
  w.h01 = t * t * (3.0 - 2.0 * t);
  w.h11 = t * t * (t - 1.0);
  return w;
}

// J0(u) and J1(u) for u >= 0.
void bessel_j01(double u, double& j0, double& j1) {
  if (u < Grid_End) {
    const Bessel_Node* g = bessel_grid();
    const double step = 1.0 / Grid_Per_Unit;
    const Grid_Weights h = grid_weights(u);
    const int i = h.i;
    const double h00 = h.h00, h10 = h.h10, h01 = h.h01, h11 = h.h11;
    const double a0 = g[i].J0, b0 = g[i + 1].J0, a1 = g[i].J1, b1 = g[i + 1].J1;
    const double da1 = g[i].dJ1, db1 = g[i + 1].dJ1;
    j0 = h00 * a0 + h10 * step * (-a1) + h01 * b0 + h11 * step * (-b1);
    j1 = h00 * a1 + h10 * step * da1 + h01 * b1 + h11 * step * db1;
    return;
  }
  const double z = 8.0 * u;
  const double amp = std::sqrt(2.0 / (Vardex_Constants::Pi * u));
  double out[2];
  for (int n = 0; n < 2; ++n) {
    const double mu = 4.0 * n * n;
    // P = sum (-1)^k a_2k / z^2k, Q = sum (-1)^k a_2k+1 / z^2k+1, a_m = prod_{j<=m} (mu - (2j-1)^2) / m!
    double a = 1.0, P = 1.0, Q = 0.0;
    for (int m = 1; m <= 8; ++m) {
      a *= (mu - static_cast<double>((2 * m - 1) * (2 * m - 1))) / (static_cast<double>(m) * z);
      const double sign = ((m + 1) / 2) % 2 == 0 ? 1.0 : -1.0;  // m = 1: +, 2: -, 3: -, 4: +, ...
      if (m % 2 == 0) P += sign * a;
      else Q -= sign * a;
    }
    const double chi = u - (0.5 * n + 0.25) * Vardex_Constants::Pi;
    out[n] = amp * (P * std::cos(chi) - Q * std::sin(chi));
  }
  j0 = out[0];
  j1 = out[1];
}

// J1(u) alone for u >= 0, by the same operations as bessel_j01.
double bessel_j1(double u) {
  if (u < Grid_End) {
    const Bessel_Node* g = bessel_grid();
    const double step = 1.0 / Grid_Per_Unit;
    const Grid_Weights h = grid_weights(u);
    const int i = h.i;
    const double h00 = h.h00, h10 = h.h10, h01 = h.h01, h11 = h.h11;
    const double a1 = g[i].J1, b1 = g[i + 1].J1;
    const double da1 = g[i].dJ1, db1 = g[i + 1].dJ1;
    return h00 * a1 + h10 * step * da1 + h01 * b1 + h11 * step * db1;
  }
  double j0 = 0.0, j1 = 0.0;
  bessel_j01(u, j0, j1);
  return j1;
}

}  // namespace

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
  double j0 = 0.0, j1 = 0.0;
  bessel_j01(u, j0, j1);
  const double v = 2.0 * j1 / u;
  const double d = 2.0 * (j0 / u - 2.0 * j1 / (u * u));
  return {v, d, d / u};
}

double sinc_value(double x) { return sinc_t(tables().Sinc, 10, x); }

double sphere_value(double x) { return sphere_t(tables().Sphere, 12, x); }

double disc_value(double u) {
  u = std::fabs(u);
  if (u < 2.0) return series(tables().Disc, 12, 0.25 * u * u);
  return 2.0 * bessel_j1(u) / u;
}

namespace {

// Single precision forms of the same functions, for the values alone: as many series terms as a float holds,
// and the grid's J1 and slope rounded once.
struct Float_Tables {
  float Sinc[12], Sphere[12], Disc[12];
};
const Float_Tables& float_tables() {
  static const Float_Tables t = [] {
    Float_Tables f{};
    for (int n = 0; n < 12; ++n) {
      f.Sinc[n] = static_cast<float>(tables().Sinc[n]);
      f.Sphere[n] = static_cast<float>(tables().Sphere[n]);
      f.Disc[n] = static_cast<float>(tables().Disc[n]);
    }
    return f;
  }();
  return t;
}

struct Float_Node {
  float J1, dJ1;
};
const Float_Node* float_grid() {
  static const std::vector<Float_Node> g = [] {
    std::vector<Float_Node> f(static_cast<size_t>(Grid_Nodes));
    const Bessel_Node* b = bessel_grid();
    for (int i = 0; i < Grid_Nodes; ++i) f[static_cast<size_t>(i)] = {static_cast<float>(b[i].J1), static_cast<float>(b[i].dJ1)};
    return f;
  }();
  return g.data();
}

float series_f(const float* c, int count, float t) { return series_t(c, count, t); }

[[gnu::always_inline]] inline float sinc_f(float x) { return sinc_t(float_tables().Sinc, 7, x); }

float sphere_f(float x) { return sphere_t(float_tables().Sphere, 10, x); }

float disc_f(float u) {
  u = std::fabs(u);
  if (u < 2.0f) return series_f(float_tables().Disc, 9, 0.25f * u * u);
  if (!(u < static_cast<float>(Grid_End))) return static_cast<float>(2.0 * bessel_j1(static_cast<double>(u)) / static_cast<double>(u));
  const Float_Node* g = float_grid();
  const float step = 1.0f / Grid_Per_Unit;
  const int i = std::min(static_cast<int>(u * Grid_Per_Unit), Grid_Nodes - 2);
  const float t = (u - static_cast<float>(i) * step) * Grid_Per_Unit;
  const float h00 = (1.0f + 2.0f * t) * (1.0f - t) * (1.0f - t), h10 = t * (1.0f - t) * (1.0f - t);
  const float h01 = t * t * (3.0f - 2.0f * t), h11 = t * t * (t - 1.0f);
  const float j1 = h00 * g[i].J1 + h10 * step * g[i].dJ1 + h01 * g[i + 1].J1 + h11 * step * g[i + 1].dJ1;
  return 2.0f * j1 / u;
}

// The radial sum at argument p from the shape's table, or summed directly beyond it.
constexpr int Radial_Per_Unit = 64;  // nodes per 1/R of the largest shell
constexpr int Radial_Units = 32;

[[gnu::always_inline]] inline float radial_f(const Oriented_Shape& s, float p) {
  const float x = p * s.Inv_Step;
  if (!(x < static_cast<float>(s.Nodes - 1))) return -1.0e30f;  // the caller sums directly
  const int i = static_cast<int>(x);
  const float t = x - static_cast<float>(i);
  const float h00 = (1.0f + 2.0f * t) * (1.0f - t) * (1.0f - t), h10 = t * (1.0f - t) * (1.0f - t);
  const float h01 = t * t * (3.0f - 2.0f * t), h11 = t * t * (t - 1.0f);
  const float* n = s.Radial.data() + 2 * i;
  return h00 * n[0] + h10 * s.Step * n[1] + h01 * n[2] + h11 * s.Step * n[3];
}

[[gnu::always_inline]] inline float box_f(const float qp[3], const float half[3]) {
  return 8.0f * half[0] * half[1] * half[2] * sinc_f(qp[0] * half[0]) * sinc_f(qp[1] * half[1]) *
         sinc_f(qp[2] * half[2]);
}

[[gnu::always_inline]] inline float spheroid_f(const Oriented_Shape& s, const float qp[3], const float radius[3], float eps, const float rho[3]) {
  const float w = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1] + eps * eps * qp[2] * qp[2]);
  float value = s.Radial.empty() ? -1.0e30f : radial_f(s, w);
  if (value > -1.0e29f) return value * (4.0f * Vardex_Constants::Pi_F / 3.0f * eps);
  value = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float r = radius[i];
    value += rho[i] * r * r * r * sphere_f(w * r);
  }
  return value * (4.0f * Vardex_Constants::Pi_F / 3.0f * eps);
}

[[gnu::always_inline]] inline float cylinder_f(const Oriented_Shape& s, const float qp[3], float r_in, float r_out, float h, const float rho[2]) {
  const float perp = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1]);
  float disc_sum = s.Radial.empty() ? -1.0e30f : radial_f(s, perp);
  if (disc_sum < -1.0e29f)
    disc_sum = rho[0] * r_in * r_in * disc_f(perp * r_in) + rho[1] * r_out * r_out * disc_f(perp * r_out);
  return Vardex_Constants::Pi_F * h * sinc_f(qp[2] * h) * disc_sum;
}

}  // namespace

double Box_Value(const double qp[3], const double half[3]) {
  const double s0 = sinc_value(qp[0] * half[0]), s1 = sinc_value(qp[1] * half[1]), s2 = sinc_value(qp[2] * half[2]);
  const double vol = 8.0 * half[0] * half[1] * half[2];
  return vol * s0 * s1 * s2;
}

double Spheroid_Value(const double qp[3], const double radius[3], double eps, const double rho[3]) {
  const double w = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1] + eps * eps * qp[2] * qp[2]);
  const double k = 4.0 * Vardex_Constants::Pi / 3.0;
  double value = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double r = radius[i], r3 = r * r * r;
    value += rho[i] * r3 * sphere_value(w * r);
  }
  return value * (k * eps);
}

double Cylinder_Value(const double qp[3], double r_in, double r_out, double h, const double rho[2]) {
  const double perp = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1]);
  const double sz = sinc_value(qp[2] * h);
  const double r[2] = {r_in, r_out};
  double disc_sum = 0.0;
  for (int i = 0; i < 2; ++i) disc_sum += rho[i] * (r[i] * r[i]) * disc_value(perp * r[i]);
  return Vardex_Constants::Pi * h * sz * disc_sum;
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

namespace {

// The value of shape kind (1 ELLI, 2 CYLI, 3 PARA) at qp of its frame, its gradient in qp and its derivatives with
// respect to the dimensions (P19-P24, the axial ratio in the fourth for ELLI) and the contrasts.
void shape_core(int kind, const double qp[3], const double dim[6], double eps, const double rho[3], bool deriv,
                double& value, double gq[3], double gd[6], double gr[3]) {
  if (!deriv) {
    // The value alone, by the same operations as with the derivatives.
    if (kind == 1) value = detail::Spheroid_Value(qp, dim, eps, rho);
    else if (kind == 2) value = detail::Cylinder_Value(qp, dim[0], dim[1], dim[2], rho);
    else if (kind == 3) value = rho[0] * detail::Box_Value(qp, dim) + rho[1] * detail::Box_Value(qp, dim + 3);
    else value = 0.0;
    return;
  }
  value = 0.0;
  for (int i = 0; i < 3; ++i) gq[i] = gr[i] = 0.0;
  for (int i = 0; i < 6; ++i) gd[i] = 0.0;
  if (kind == 1) {
    double d_eps = 0.0;
    detail::Spheroid(qp, dim, eps, rho, value, gq, gd, d_eps, gr);
    gd[3] = d_eps;
  } else if (kind == 2) {
    detail::Cylinder(qp, dim[0], dim[1], dim[2], rho, value, gq, gd, gr);
  } else if (kind == 3) {
    double v1 = 0.0, v2 = 0.0, gq1[3], gq2[3], gd1[3], gd2[3];
    detail::Box(qp, dim, v1, gq1, gd1);
    detail::Box(qp, dim + 3, v2, gq2, gd2);
    value = rho[0] * v1 + rho[1] * v2;
    for (int i = 0; i < 3; ++i) {
      gq[i] = rho[0] * gq1[i] + rho[1] * gq2[i];
      gd[i] = rho[0] * gd1[i];
      gd[3 + i] = rho[1] * gd2[i];
    }
    gr[0] = v1;
    gr[1] = v2;
  }
}

}  // namespace

void detail::Fill_Radial_Table(Oriented_Shape& s) {
  s.Radial.clear();
  s.Step = s.Inv_Step = 0.0f;
  s.Nodes = 0;
  const int shells = s.Kind == 1 ? 3 : s.Kind == 2 ? 2 : 0;
  double rmax = 0.0;
  for (int i = 0; i < shells; ++i) rmax = std::max(rmax, std::fabs(s.Dim[i]));
  if (shells == 0 || !(rmax > 0.0) || !std::isfinite(rmax)) return;
  const double step = 1.0 / (Radial_Per_Unit * rmax);
  s.Step = static_cast<float>(step);
  const int nodes = Radial_Per_Unit * Radial_Units + 1;
  s.Radial.resize(2 * static_cast<size_t>(nodes));
  s.Nodes = nodes;
  s.Inv_Step = 1.0f / s.Step;
  for (int n = 0; n < nodes; ++n) {
    // Nodes at the rounded step, as the lookup finds them.
    const double p = static_cast<double>(n) * static_cast<double>(s.Step);
    double v = 0.0, d = 0.0;
    for (int i = 0; i < shells; ++i) {
      const double r = s.Dim[i];
      const Radial f = s.Kind == 2 ? detail::disc(p * r) : detail::sphere(p * r);
      const double w = s.Kind == 2 ? s.Rho[i] * r * r : s.Rho[i] * r * r * r;
      v += w * f.V;
      d += w * r * f.D;
    }
    s.Radial[2 * static_cast<size_t>(n)] = static_cast<float>(v);
    s.Radial[2 * static_cast<size_t>(n) + 1] = static_cast<float>(d);
  }
}

int detail::Shape_Kind(std::string_view keyword) {
  if (keyword.starts_with("ELLI")) return 1;
  if (keyword.starts_with("CYLI")) return 2;
  if (keyword.starts_with("PARA")) return 3;
  return 0;
}

namespace {

// g of the shape: the orientation moves q' = R^T n (n the scattering vector of modulus Q), then the dimensions
// and contrasts.
void shape_rows(const double dR[3][3][3], const double n[3], bool turned, const double gq[3], const double gd[6],
                const double gr[3], FVec<float, 12>& g) {
  for (int a = 0; a < 3; ++a) {
    double s = 0.0;
    if (turned)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += gq[j] * dR[a][i][j] * n[i];
    g(1 + a) = static_cast<float>(s);
  }
  for (int i = 0; i < 6; ++i) g(4 + i) = static_cast<float>(gd[i]);
  for (int i = 0; i < 3; ++i) g(10 + i) = static_cast<float>(gr[i]);
}

}  // namespace

void Shape_Form_Factor(std::string_view keyword, float phi, float theta, float chi, float Q, float p19, float p20,
                       float p21, float p22, float p23, float p24, float eps, float rho1, float rho2, float rho3,
                       float theta_q, float phi_q, int deriv_flag, const V3<float>& q, float& fr, FVec<float, 12>& g) {
  for (int i = 1; i <= 12; ++i) g(i) = 0.0f;
  const int kind = detail::Shape_Kind(keyword);
  if (kind == 0) return;
  const double st = std::sin(theta_q), ct = std::cos(theta_q), sp = std::sin(phi_q), cp = std::cos(phi_q);
  const double qm = Q;
  const double qp[3] = {qm * st * cp, qm * st * sp, qm * ct};
  const double dim[6] = {p19, p20, p21, p22, p23, p24}, rho[3] = {rho1, rho2, rho3};
  double value = 0.0, gq[3], gd[6], gr[3];
  shape_core(kind, qp, dim, eps, rho, deriv_flag != 0, value, gq, gd, gr);
  fr = static_cast<float>(value);
  if (deriv_flag == 0) return;
  const double qc[3] = {q(1), q(2), q(3)};
  const double len = std::sqrt(qc[0] * qc[0] + qc[1] * qc[1] + qc[2] * qc[2]);
  double n[3] = {0.0, 0.0, 0.0}, R[3][3], dR[3][3][3];
  if (len > 0.0) {
    for (int i = 0; i < 3; ++i) n[i] = qm * qc[i] / len;
    detail::Rotation(phi, theta, chi, R, dR);
  }
  shape_rows(dR, n, len > 0.0, gq, gd, gr, g);
}

void Oriented_Shape_Factor(const Oriented_Shape& s, const double qc[3], double Q, bool deriv, float& fr,
                           FVec<float, 12>& g) {
  // The vector of modulus Q along qc, turned into the object's frame once for the value and its rows.
  const double len = std::sqrt(qc[0] * qc[0] + qc[1] * qc[1] + qc[2] * qc[2]);
  double n[3] = {0.0, 0.0, 0.0}, qp[3] = {0.0, 0.0, 0.0};
  if (len > 0.0 && Q > 1.0e-8) {
    const double scale = Q / len;
    for (int i = 0; i < 3; ++i) n[i] = scale * qc[i];
    for (int j = 0; j < 3; ++j) qp[j] = s.R[0][j] * n[0] + s.R[1][j] * n[1] + s.R[2][j] * n[2];
  } else {
    qp[2] = Q;  // no direction: along the frame's axis, as the polar angles 0 give
  }
  double value = 0.0, gq[3], gd[6], gr[3];
  shape_core(s.Kind, qp, s.Dim, s.Eps, s.Rho, deriv, value, gq, gd, gr);
  fr = static_cast<float>(value);
  if (deriv) shape_rows(s.dR, n, len > 0.0, gq, gd, gr, g);
}

void Scattering_Vector(const float qc[3], float Q, float n[3], bool& along_axis) {
  const float len = std::sqrt(qc[0] * qc[0] + qc[1] * qc[1] + qc[2] * qc[2]);
  along_axis = !(len > 0.0f && Q > 1.0e-8f);
  const float scale = along_axis ? 0.0f : Q / len;
  for (int i = 0; i < 3; ++i) n[i] = along_axis ? 0.0f : scale * qc[i];
  if (along_axis) n[2] = Q;
}

namespace {

[[gnu::always_inline]] inline void shape_value_f(const Oriented_Shape& s, const float n[3], float& fr) {
  float qp[3];
  for (int j = 0; j < 3; ++j) qp[j] = s.Rf[0][j] * n[0] + s.Rf[1][j] * n[1] + s.Rf[2][j] * n[2];
  if (s.Kind == 1) fr = detail::spheroid_f(s, qp, s.Dimf, s.Epsf, s.Rhof);
  else if (s.Kind == 2) fr = detail::cylinder_f(s, qp, s.Dimf[0], s.Dimf[1], s.Dimf[2], s.Rhof);
  else if (s.Kind == 3) fr = s.Rhof[0] * detail::box_f(qp, s.Dimf) + s.Rhof[1] * detail::box_f(qp, s.Dimf + 3);
}

}  // namespace

void Oriented_Shape_Value(const Oriented_Shape& s, const float n[3], float& fr) { shape_value_f(s, n, fr); }

void Oriented_Shape_Values(const Oriented_Shape& s, float Q, int count, const float* unit, const unsigned char* none,
                           float* fr) {
  const bool no_modulus = !(Q > 1.0e-8f);
  for (int i = 0; i < count; ++i) {
    const bool axis = none[i] != 0 || no_modulus;
    const float* u = unit + 3 * i;
    const float n[3] = {axis ? 0.0f : Q * u[0], axis ? 0.0f : Q * u[1], axis ? Q : Q * u[2]};
    shape_value_f(s, n, fr[i]);
  }
}

namespace {

// The batch's work arrays, kept between calls so that a reflection allocates nothing: the axial arguments and
// their sines.
std::vector<float> Batch_Args, Batch_Sin;

}  // namespace

void Oriented_Shape_Batch(float Q, const Shape_Job* jobs, int n_jobs, const float* unit, const unsigned char* none) {
  const bool no_modulus = !(Q > 1.0e-8f);
  // A cylinder takes one sine (its axial sinc), a box pair six; a spheroid none.
  size_t n_args = 0;
  for (int k = 0; k < n_jobs; ++k) {
    const int kind = jobs[k].Shape->Kind;
    n_args += static_cast<size_t>(jobs[k].Count) * (kind == 2 ? 1u : kind == 3 ? 6u : 0u);
  }
  if (Batch_Args.size() < n_args) {
    Batch_Args.resize(n_args);
    Batch_Sin.resize(n_args);
  }
  // First the turned vectors, the radial sums and the sines' arguments; the part before the sines is kept in Out.
  size_t a = 0;
  for (int k = 0; k < n_jobs; ++k) {
    const Shape_Job& jb = jobs[k];
    const Oriented_Shape& sh = *jb.Shape;
    for (int o = jb.First; o < jb.First + jb.Count; ++o) {
      const bool axis = none[o] != 0 || no_modulus;
      const float* u = unit + 3 * o;
      const float n[3] = {axis ? 0.0f : Q * u[0], axis ? 0.0f : Q * u[1], axis ? Q : Q * u[2]};
      float qp[3];
      for (int j = 0; j < 3; ++j) qp[j] = sh.Rf[0][j] * n[0] + sh.Rf[1][j] * n[1] + sh.Rf[2][j] * n[2];
      if (sh.Kind == 1) {
        jb.Out[o] = detail::spheroid_f(sh, qp, sh.Dimf, sh.Epsf, sh.Rhof);
      } else if (sh.Kind == 2) {
        const float perp = std::sqrt(qp[0] * qp[0] + qp[1] * qp[1]);
        float disc_sum = sh.Radial.empty() ? -1.0e30f : detail::radial_f(sh, perp);
        if (disc_sum < -1.0e29f)
          disc_sum = sh.Rhof[0] * sh.Dimf[0] * sh.Dimf[0] * detail::disc_f(perp * sh.Dimf[0]) +
                     sh.Rhof[1] * sh.Dimf[1] * sh.Dimf[1] * detail::disc_f(perp * sh.Dimf[1]);
        jb.Out[o] = disc_sum;
        Batch_Args[a++] = qp[2] * sh.Dimf[2];
      } else if (sh.Kind == 3) {
        for (int b = 0; b < 6; ++b) Batch_Args[a++] = qp[b % 3] * sh.Dimf[b];
      }
    }
  }
  // So few sines a reflection are quicker one by one than through the vector call, and only those past the series.
  for (size_t i = 0; i < n_args; ++i) Batch_Sin[i] = std::fabs(Batch_Args[i]) < 1.0f ? 0.0f : std::sin(Batch_Args[i]);
  // sin x / x as sinc_f forms it, from the vector sine (the C library's value).
  const float* c = detail::float_tables().Sinc;
  auto sinc = [&](size_t i) {
    const float x = Batch_Args[i];
    return std::fabs(x) < 1.0f ? detail::series_t(c, 7, x * x) : Batch_Sin[i] / x;
  };
  a = 0;
  for (int k = 0; k < n_jobs; ++k) {
    const Shape_Job& jb = jobs[k];
    const Oriented_Shape& sh = *jb.Shape;
    if (sh.Kind != 2 && sh.Kind != 3) continue;
    for (int o = jb.First; o < jb.First + jb.Count; ++o) {
      if (sh.Kind == 2) {
        jb.Out[o] = Vardex_Constants::Pi_F * sh.Dimf[2] * sinc(a) * jb.Out[o];
        ++a;
      } else {
        const float* d = sh.Dimf;
        const float b0 = 8.0f * d[0] * d[1] * d[2] * sinc(a) * sinc(a + 1) * sinc(a + 2);
        const float b1 = 8.0f * d[3] * d[4] * d[5] * sinc(a + 3) * sinc(a + 4) * sinc(a + 5);
        jb.Out[o] = sh.Rhof[0] * b0 + sh.Rhof[1] * b1;
        a += 6;
      }
    }
  }
}

}  // namespace Vardex_Form_Factor
