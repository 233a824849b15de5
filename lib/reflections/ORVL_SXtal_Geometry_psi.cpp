// Azimuthal rotation about the scattering vector: settings at an azimuth, the azimuth of a setting, a setting
// about a direct axis, and psi scans within the motor limits.
#include <algorithm>
#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"

namespace ORVL_SXtal_Geometry {

namespace MG = orvl_math_general;
namespace GC = ORVL_Geometry_Calculations;
using vx::rt::matmul;
using vx::rt::transpose;

namespace {

// Zero counts as positive, so a factor such as 90 sign(u(3)) never vanishes.
float sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// Removes whole turns in one step: 270 gives trunc(450 / 360) = 1 and so -90. The ends change
// sign, 180 to -180 and -180 to 180.
float reduce(float a) {
  if (!std::isfinite(a)) return a;
  const float k = std::trunc((a + 180.0f * sign(a)) / 360.0f);
  return a - 360.0f * k;
}

float to_180(float a) {
  // Taking 360 from an infinite angle changes nothing, so the loops below would not end. Unlike
  // reduce, they leave 180 and -180 as they are.
  if (!std::isfinite(a)) return a;
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

// Phi acts first, then chi, then omega. euler_angles takes this same product apart, so the two
// must keep one order.
M3f setting_matrix(float omega, float chi, float phi) {
  return matmul(Phi_Matrix(omega), matmul(Chi_Matrix(chi), Phi_Matrix(phi)));
}

// T1 along z4 with the reference vector of h, T2 along z1 = R z4 in the vertical plane; false when one fails.
bool triads(const V3f& h, const V3f& z4, const M3f& ub, const M3f& r, M3f& t1, M3f& t2) {
  V3f ref, e;
  bool err = false;
  Reference_Vectors(h, ub, ref, e, err);
  if (err) return false;
  V3f a = z4, b = ref;
  Orthonormal_Triad(a, b, t1, err);
  if (err) return false;
  V3f c = matmul(r, z4), d = E_Z;
  Orthonormal_Triad(c, d, t2, err);
  return !err;
}

// The angles of a rotation, with the case of chi 0 or 180 taken from the vector's laboratory direction.
void euler_angles(const M3f& r, const V3f& z1, float& omega, float& chi, float& phi) {
  if (std::fabs(r(3, 3)) < 1.0f) {
    // The third column carries omega and the third row phi, both scaled by sin chi. The root is
    // not negative, which puts chi between 0 and 180.
    omega = MG::atan2d(-r(2, 3), r(1, 3));
    chi = MG::atan2d(std::sqrt(r(1, 3) * r(1, 3) + r(2, 3) * r(2, 3)), r(3, 3));
    phi = MG::atan2d(-r(3, 2), -r(3, 1));
    return;
  }
  // Omega and phi now turn about one line, and the matrix fixes only their sum or difference.
  // Omega is taken from z1 and phi gets the rest: a matrix angle of 90 with omega 30 gives phi 60
  // at chi 0 and -60 at chi 180.
  omega = MG::atan2d(-z1(2), z1(1)) + 90.0f;
  chi = r(3, 3) > 0.0f ? 0.0f : 180.0f;
  phi = reduce((MG::atan2d(r(1, 2), r(2, 2)) - omega) * sign(r(3, 3)));
}

}  // namespace

// The angles are input as well as output: the setting passed in fixes the laboratory direction to
// be kept. On an error they stay unchanged.
void Angles_From_Psi(const V3f& h, const V3f& z4, float psi, const M3f& ub, float& omega, float& chi, float& phi,
                     bool& err) {
  const M3f r_in = setting_matrix(omega, chi, phi);
  M3f t1{}, t2{};
  err = !triads(h, z4, ub, r_in, t1, t2);
  if (err) return;
  // From the right: the vector goes onto x, turns by psi about it, and x goes onto z1. The
  // vector's direction therefore does not depend on psi.
  const M3f r = matmul(matmul(t2, X_Axis_Matrix(psi)), transpose(t1));
  euler_angles(r, matmul(r_in, z4), omega, chi, phi);
}

void Psi_From_Angles(const V3f& h, const V3f& z4, float omega, float chi, float phi, const M3f& ub, float& psi,
                     bool& err) {
  const M3f r = setting_matrix(omega, chi, phi);
  M3f t1{}, t2{};
  err = !triads(h, z4, ub, r, t1, t2);
  if (err) return;
  // Solves the product in Angles_From_Psi for its middle factor, a turn about x whose second row
  // holds cos psi and -sin psi.
  const M3f q = matmul(matmul(transpose(t2), r), t1);
  psi = MG::atan2d(-q(2, 3), q(2, 2));
}

void Setting_About_Direct_Axis(float lambda, const V3f& z4, const M3f& ub, V3f& uvw, float& rot, float& chi,
                               float& phi, float& d1, float& omega, float& d2, int& err) {
  rot = chi = phi = d1 = omega = d2 = 0.0f;
  // Clears the results but not uvw, which stays reversed if the sign change below has already been
  // made.
  auto fail = [&](int code) {
    rot = chi = phi = d1 = omega = d2 = 0.0f;
    err = code;
  };
  // A direct axis transforms with the inverse transpose of the matrix that serves for reciprocal
  // indices.
  V3f u = matmul(ORVL_Vector_Geometry::Inverse_R3(transpose(ub)), uvw);
  bool bad = false;
  Normalise_Vector(u, bad);
  if (bad) return fail(-1);
  float p = u(1) * z4(1) + u(2) * z4(2) + u(3) * z4(3);
  if (p < 0.0f) {
    for (int i = 1; i <= 3; ++i) {
      u(i) = -u(i);
      uvw(i) = -uvw(i);
    }
    p = -p;
  }
  const float n = std::sqrt(z4(1) * z4(1) + z4(2) * z4(2) + z4(3) * z4(3));
  if (n <= 1.0e-4f) return fail(1);
  if (std::fabs(lambda * n * 0.5f) > 1.0f) return fail(2);
  const float theta = MG::asind(lambda * n * 0.5f);
  if (lambda * p > 1.0f) return fail(-1);
  float a1 = MG::asind(lambda * p);
  // Above 45 degrees cos 2 theta is negative, and the obtuse a1 keeps the quotient q positive.
  // Theta 60 with lambda p = 0.5 gives a1 = 150, q = -0.5 / -0.866 = 0.577 and a2 = 54.7.
  if (std::fabs(theta) > 45.0f) a1 = 180.0f - a1;
  float a2 = 0.0f;
  // At lambda p = 1 the cosine of a1 is zero, so the division is skipped and a2 stays 0.
  if (lambda * p < 1.0f) {
    const float q = MG::cosd(2.0f * theta) / MG::cosd(a1);
    if (std::fabs(q) > 1.0f) return fail(-2);
    a2 = MG::acosd(q);
  }
  float c = 0.0f, f = 0.0f;
  if (u(1) == 0.0f && u(2) == 0.0f) {
    f = 0.0f;
    c = 90.0f * sign(u(3));
  } else {
    f = MG::atan2d(u(2), u(1));
    c = MG::atan2d(u(3), std::sqrt(u(1) * u(1) + u(2) * u(2)));
  }
  float psi0 = 0.0f;
  Psi_From_Angles(uvw, u, a1, c, f, ub, psi0, bad);
  if (bad) return fail(-1);
  V3f z2, z1, w;
  Z2_From_Z4(z4, c, f, z2);
  const float az = MG::atan2d(z2(3), z2(2));
  Z1_From_Gamma_Nu(lambda, a1, a2, z1);
  Z2_From_Z1(z1, a1, w);
  const float aw = MG::atan2d(w(3), w(2));
  // The starting azimuth plus the turn about the axis that takes the reflection from az to aw: 10
  // - 170 - 170 = -330 reduces to 30.
  const float turn = reduce(psi0 - az + aw);
  V3f ref, e;
  Reference_Vectors(uvw, ub, ref, e, bad);
  if (bad) return fail(-1);
  M3f t1{}, t2{};
  V3f a = u, b = ref;
  Orthonormal_Triad(a, b, t1, bad);
  if (bad) return fail(-1);
  V3f u2;
  Z2_From_Z4(u, c, f, u2);
  V3f cc = matmul(Phi_Matrix(a1), u2), dd = E_Z;
  Orthonormal_Triad(cc, dd, t2, bad);
  if (bad) return fail(-1);
  // The same construction as in Angles_From_Psi, with the direct axis in place of the scattering
  // vector.
  const M3f r = matmul(matmul(t2, X_Axis_Matrix(turn)), transpose(t1));
  float om = 0.0f, ch = c, ph = f;
  euler_angles(r, matmul(setting_matrix(a1, c, f), u), om, ch, ph);
  rot = turn;
  d1 = a1;
  d2 = a2;
  omega = om;
  chi = ch;
  phi = ph;
  err = 0;
}

void Psi_Scan(const V3f& z, float alpha, float psi_start, float psi_end, int n_steps,
              const vx::rt::FMat<float, 2, 3>& limits, vx::rt::Vec<float>& psi, vx::rt::Vec<float>& omega,
              vx::rt::Vec<float>& chi, vx::rt::Vec<float>& phi, vx::rt::Vec<std::uint8_t>& inside, M3f* r0) {
  psi.fill_zero();
  omega.fill_zero();
  chi.fill_zero();
  phi.fill_zero();
  inside.fill_zero();
  const V3f n{0.0f, MG::sind(alpha), MG::cosd(alpha)};
  M3f r{};
  GC::Rotation_Between_Vectors(z, n, r);
  if (r0) *r0 = r;
  if (n_steps <= 0) return;
  // A single step stands at the start.
  const float step = n_steps > 1 ? (psi_end - psi_start) / static_cast<float>(n_steps - 1) : 0.0f;
  const int stored = std::min({n_steps, psi.size(), omega.size(), chi.size(), phi.size(), inside.size()});
  for (int i = 1; i <= n_steps; ++i) {
    // Both ends are included: 0 to 90 in 10 steps advances by 10. Each angle is computed from the
    // start, so rounding does not build up.
    const float p = psi_start + static_cast<float>(i - 1) * step;
    const M3f m = ORVL_Cell_Metrics::Axis_Rotation_Matrix(n, p);
    float om = 0.0f, ch = 0.0f, ph = 0.0f;
    // Each step is judged on its own: a failure of one leaves the next ones to be computed.
    GC::init_err_geom_calc();
    GC::Get_OmegaChiPhi(matmul(m, r), om, ch, ph, "D");
    if (GC::Err_Geom_Calc) {
      vx::rt::write(6, "(a)", GC::Err_Geom_Calc_Mess.trimmed());
      continue;
    }
    // Steps beyond the shortest array are still computed, so their error messages appear, but
    // nothing is stored.
    if (i > stored) continue;
    vx::rt::V3<float> v{om, ch, ph};
    bool in = MG::in_limits_sp(3, limits, v);
    if (!in) {
      // The same orientation reached with chi reversed: (100, 60, -30) becomes (-80, -60, 150).
      const vx::rt::V3<float> other{to_180(om + 180.0f), to_180(-ch), to_180(ph + 180.0f)};
      if (MG::in_limits_sp(3, limits, other)) {
        v = other;
        in = true;
      }
    }
    // When neither setting fits the limits, the first one is stored with inside 0. A failed step
    // keeps the zeros set at the start.
    psi(i) = p;
    omega(i) = v(1);
    chi(i) = v(2);
    phi(i) = v(3);
    inside(i) = in ? 1 : 0;
  }
}

}  // namespace ORVL_SXtal_Geometry
