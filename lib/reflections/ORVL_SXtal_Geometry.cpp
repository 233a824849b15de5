// Diffractometer frames, axis rotations, scattering vectors, d-spacings and the triads of the orientation code.
#include "reflections/ORVL_SXtal_Geometry.hpp"

#include <cmath>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"

namespace ORVL_SXtal_Geometry {

namespace MG = orvl_math_general;

namespace {

// A matrix from its rows.
M3f rows(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33) {
  // The brace list fills M3f column by column, so the row-wise arguments are reordered here;
  // passing them straight through would build the transpose and reverse the sense of each
  // rotation.
  return M3f{a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

float dot(const V3f& a, const V3f& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

V3f cross(const V3f& a, const V3f& b) { return ORVL_Vector_Geometry::Cross_Product_R(a, b); }

}  // namespace

float Angle_Mod_180(float a) {
  // Whole turns at once, so that any finite angle ends in one step.
  if (!std::isfinite(a)) return a;
  // The count of turns is rounded up so that the result lands at or below 180: 190 gives
  // ceil(10/360) = 1 turn and -170, while 900 gives ceil(720/360) = 2 turns and 180.
  if (a > 180.0f) a -= 360.0f * std::ceil((a - 180.0f) / 360.0f);
  else if (a < -180.0f) a += 360.0f * std::ceil((-180.0f - a) / 360.0f);
  return a;
}

void Normalise_Vector(V3f& v, bool& err) {
  const float n2 = dot(v, v);
  // Written as a negated comparison so that a NaN component is reported as well as a zero vector.
  err = !(n2 > 0.0f);
  if (err) return;
  const float n = std::sqrt(n2);
  for (int i = 1; i <= 3; ++i) v(i) /= n;
}

void Polar_Angles_Of_Vector(const V3f& v, float& chi, float& phi) {
  // On the z axis phi is undetermined and is set to 0; chi is then 90 or -90 by the sign of z, and
  // a zero vector yields 90.
  if (v(1) == 0.0f && v(2) == 0.0f) {
    phi = 0.0f;
    chi = v(3) < 0.0f ? -90.0f : 90.0f;
    return;
  }
  phi = MG::atan2d(v(2), v(1));
  // The horizontal length is never negative, so chi stays between -90 and 90 and phi alone carries
  // the direction around z.
  chi = MG::atan2d(v(3), std::sqrt(v(1) * v(1) + v(2) * v(2)));
}

// Turns vectors clockwise seen from +z: at a = 90 the vector (1,0,0) becomes (0,-1,0). Being
// orthogonal, its transpose is its inverse, which the frame conversions below rely on.
M3f Phi_Matrix(float a) {
  const float c = MG::cosd(a), s = MG::sind(a);
  return rows(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

// At a = 90 the vector (0,0,1) becomes (1,0,0), so a vector on the crystal's z axis is brought
// into the horizontal plane.
M3f Chi_Matrix(float a) {
  const float c = MG::cosd(a), s = MG::sind(a);
  return rows(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

M3f X_Axis_Matrix(float a) {
  const float c = MG::cosd(a), s = MG::sind(a);
  return rows(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

void B_Matrix_From_Cell(const ORVL_Cell_Metrics::Cell_Type& cell, M3f& b) {
  const V3f& r = cell.Rec_Lengths;
  const V3f& ra = cell.Rec_Angles;
  // Clearing first leaves the elements below the diagonal at zero: a* lies along x, b* in the x-y
  // plane, and only c* has a z component, equal to 1/c.
  b = M3f{};
  b(1, 1) = r(1);
  b(1, 2) = r(2) * MG::cosd(ra(3));
  b(1, 3) = r(3) * MG::cosd(ra(2));
  b(2, 2) = r(2) * MG::sind(ra(3));
  b(2, 3) = -r(3) * MG::sind(ra(2)) * MG::cosd(cell.Angles(1));
  b(3, 3) = 1.0f / cell.Lengths(3);
}

void Z2_From_Z4(const V3f& z4, float chi, float phi, V3f& z2) {
  // Phi acts before chi, since phi is the circle nearest the crystal; the two rotations do not
  // commute.
  z2 = vx::rt::matmul(Chi_Matrix(chi), vx::rt::matmul(Phi_Matrix(phi), z4));
}

void Z4_From_Z2(const V3f& z2, float chi, float phi, V3f& z4) {
  // Undoes Z2_From_Z4 with the transposes in the opposite order, chi first.
  z4 = vx::rt::matmul(vx::rt::transpose(Phi_Matrix(phi)), vx::rt::matmul(vx::rt::transpose(Chi_Matrix(chi)), z2));
}

void Z2_From_Z1(const V3f& z1, float omega, V3f& z2) { z2 = vx::rt::matmul(vx::rt::transpose(Phi_Matrix(omega)), z1); }

void Z1_From_Z2(const V3f& z2, float omega, V3f& z1) { z1 = vx::rt::matmul(Phi_Matrix(omega), z2); }

void Z4_From_Z1(const V3f& z1, float omega, float chi, float phi, V3f& z4) {
  V3f z2;
  Z2_From_Z1(z1, omega, z2);
  Z4_From_Z2(z2, chi, phi, z4);
}

void Z1_From_Z4(const V3f& z4, float omega, float chi, float phi, V3f& z1) {
  V3f z2;
  Z2_From_Z4(z4, chi, phi, z2);
  Z1_From_Z2(z2, omega, z1);
}

void Z1_From_Gamma_Nu(float lambda, float gamma, float nu, V3f& z1) {
  const float cn = MG::cosd(nu);
  // The unit vector towards the detector minus the unit vector (0,1,0) of the beam, over lambda.
  // For lambda 1, gamma 90 and nu 0 this is (1,-1,0), hence |z| = 1.414 and d = 0.707. The direct
  // beam gives zero; lambda must not be zero.
  z1 = V3f{MG::sind(gamma) * cn / lambda, (MG::cosd(gamma) * cn - 1.0f) / lambda, MG::sind(nu) / lambda};
}

// Stops at the omega frame, so the result is the crystal-frame vector only when chi and phi are
// both 0; the routine with chi and phi continues from it.
void Z4_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, V3f& z) {
  V3f z1;
  Z1_From_Gamma_Nu(lambda, gamma, nu, z1);
  Z2_From_Z1(z1, omega, z);
}

void Z1_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, V3f& z1) {
  // The right-handed turn by omega, Rz(omega), is the transpose of the module's omega matrix.
  V3f z;
  Z1_From_Gamma_Nu(lambda, gamma, nu, z);
  z1 = vx::rt::matmul(vx::rt::transpose(Phi_Matrix(omega)), z);
}

void Z4_From_Gamma_Omega_Nu_Chi_Phi(float lambda, float chi, float phi, float gamma, float omega, float nu, V3f& z4) {
  V3f z2;
  Z4_From_Gamma_Omega_Nu(lambda, gamma, omega, nu, z2);
  Z4_From_Z2(z2, chi, phi, z4);
}

void Z4_From_Gamma_Omega_Chi_Phi(float lambda, float gamma, float omega, float chi, float phi, V3f& z4) {
  Z4_From_Gamma_Omega_Nu_Chi_Phi(lambda, chi, phi, gamma, omega, 0.0f, z4);
}

void Z4_From_TwoTheta_Omega_Chi_Phi(float lambda, float two_theta, float omega, float chi, float phi, V3f& z4) {
  const float t = two_theta * 0.5f;
  const float k = 2.0f * MG::sind(t) / lambda;
  // With the detector in the plane, z in the omega frame is k (cos w, sin w, 0), and the lines
  // below are that vector taken back through chi and phi. In the bisecting setting omega equals
  // theta, so w = 0 and the sw terms vanish.
  const float w = omega - t;
  const float cp = MG::cosd(phi), sp = MG::sind(phi), cc = MG::cosd(chi), sc = MG::sind(chi);
  const float cw = MG::cosd(w), sw = MG::sind(w);
  z4 = V3f{k * (cp * cc * cw - sp * sw), k * (sp * cc * cw + cp * sw), k * sc * cw};
}

void Dspacing_Theta_From_Cell(float lambda, const V3f& hkl, const vx::rt::FVec<float, 6>& cell, float& d, float& theta,
                              int& ierr) {
  const float ca = MG::cosd(cell(4)), cb = MG::cosd(cell(5)), cg = MG::cosd(cell(6));
  // The squared volume of a cell with these angles and unit edges: 1 for right angles, 0 when the
  // axes are coplanar. It divides the sum below, hence the test for zero.
  const float v2 = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (v2 == 0.0f || cell(1) == 0.0f || cell(2) == 0.0f || cell(3) == 0.0f) {
    d = 0.0f;
    theta = 0.0f;
    ierr = -1;
    return;
  }
  const float x = hkl(1) / cell(1), y = hkl(2) / cell(2), w = hkl(3) / cell(3);
  // This is 1/d squared. A cubic cell of edge 4 with hkl = (2,0,0) has x = 0.5 and s = 0.25, so d
  // = 2, and lambda 1 then gives sin(theta) = 0.25.
  const float s = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + w * w * (1.0f - cg * cg) +
                   2.0f * x * y * (ca * cb - cg) + 2.0f * x * w * (ca * cg - cb) + 2.0f * y * w * (cg * cb - ca)) /
                  v2;
  if (!(s > 0.0f)) {
    d = s;
    theta = 0.0f;
    ierr = 1;
    return;
  }
  d = 1.0f / std::sqrt(s);
  const float st = lambda / (2.0f * d);
  if (std::fabs(st) <= 1.0f) {
    theta = MG::asind(st);
  } else {
    // The reflection exists but lambda exceeds 2d; d keeps its valid value and only theta is
    // cleared.
    theta = 0.0f;
    ierr = 2;
  }
}

void Dspacing_Theta_From_Z(float lambda, const V3f& z, float& dinv, float& theta, int& ierr) {
  const float n = std::sqrt(dot(z, z));
  if (n > 1.0e-4f) {
    dinv = 1.0f / n;
    const float st = lambda * n * 0.5f;
    if (std::fabs(st) <= 1.0f) {
      theta = MG::asind(st);
      ierr = 0;
    } else {
      theta = 0.0f;
      ierr = 2;
    }
  } else {
    dinv = 0.0f;
    theta = 0.0f;
    ierr = 1;
  }
}

void Orthonormal_Triad(V3f& a, V3f& b, M3f& t, bool& err) {
  bool bad_a = false;
  Normalise_Vector(a, bad_a);
  // The normal c comes first and is then crossed with a, which gives the part of b perpendicular
  // to a, on b's side. For a = (2,0,0) and b = (1,1,0): c = (0,0,1) and bb = (0,1,0). A parallel
  // pair makes c zero and is caught by Normalise_Vector.
  V3f c = cross(a, b);
  Normalise_Vector(c, err);
  V3f bb = cross(c, a);
  bool bad_b = false;
  Normalise_Vector(bb, bad_b);
  if (bad_b || bad_a || err) {
    // On failure b is zeroed, while a has already been overwritten by its normalised form.
    b = V3f{};
    err = true;
    return;
  }
  b = bb;
  err = false;
  for (int i = 1; i <= 3; ++i) {
    t(i, 1) = a(i);
    t(i, 2) = b(i);
    t(i, 3) = c(i);
  }
}

void Reference_Vectors(const V3f& h, const M3f& m, V3f& r, V3f& e, bool& err) {
  err = std::fabs(h(1)) + std::fabs(h(2)) + std::fabs(h(3)) < 1.0e-4f;
  if (err) return;
  e = E_Z;
  const V3f x = cross(h, E_Z);
  // The cross product is (h2, -h1, 0), so it vanishes when h lies along z. Column 3 of m is then
  // no usable reference across h, and column 2 replaces it.
  const int col = std::fabs(x(1)) + std::fabs(x(2)) + std::fabs(x(3)) <= 1.0e-4f ? 2 : 3;
  for (int i = 1; i <= 3; ++i) r(i) = m(i, col);
}

}  // namespace ORVL_SXtal_Geometry
