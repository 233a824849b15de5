// The radial functions and shapes behind the form factors of scattering objects, shared by its sources and tests.
#pragma once

#include "constants/Vardex_Constants.hpp"

namespace Vardex_Form_Factor::detail {

// A radial function at x: its value, its slope and the slope divided by x (finite at x = 0).
struct Radial {
  double V = 0.0, D = 0.0, Over = 0.0;
};

// sin x / x.
Radial sinc(double x);
// 3 (sin x - x cos x) / x^3, the solid sphere (1 at x = 0).
Radial sphere(double x);
// 60 (2x + x cos x - 3 sin x) / x^5, the sphere of the second radial profile (1 at x = 0).
Radial profile2(double x);
// 2 J1(u) / u, the disc (1 at u = 0).
Radial disc(double u);

// The box of half-edges half at the scattering vector qp of its frame: value, gradient in qp and derivatives with
// respect to the half-edges.
void Box(const double qp[3], const double half[3], double& value, double grad_q[3], double grad_dim[3]);
// The layered spheroid (equatorial radii, axial ratio eps, contrasts) at qp: value, gradient in qp, derivatives
// with respect to the radii, eps and the contrasts.
void Spheroid(const double qp[3], const double radius[3], double eps, const double rho[3], double& value,
              double grad_q[3], double grad_r[3], double& d_eps, double d_rho[3]);
// The hollow cylinder (radii r_in, r_out, half-height h, contrasts) at qp: value, gradient in qp, derivatives with
// respect to r_in, r_out, h and the contrasts.
void Cylinder(const double qp[3], double r_in, double r_out, double h, const double rho[2], double& value,
              double grad_q[3], double grad_dim[3], double d_rho[2]);
// R = Rz(phi) Ry(theta) Rz(chi) as R[row][column] and, when dR is given, its derivatives with respect to the
// three angles.
void Rotation(double phi, double theta, double chi, double R[3][3], double dR[3][3][3]);

}  // namespace Vardex_Form_Factor::detail
