// The radial functions and shapes behind the form factors of scattering objects, shared by its sources and tests.
#pragma once

#include <string_view>

#include "constants/Vardex_Constants.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"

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

// The values alone of sinc, the solid sphere and the disc, and of the three shapes below, by the same operations
// as the forms with slopes.
double sinc_value(double x);
double sphere_value(double x);
double disc_value(double u);
double Box_Value(const double qp[3], const double half[3]);
double Spheroid_Value(const double qp[3], const double radius[3], double eps, const double rho[3]);
double Cylinder_Value(const double qp[3], double r_in, double r_out, double h, const double rho[2]);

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
// Fills the radial table of an oriented shape whose kind, dimensions and contrasts are set.
void Fill_Radial_Table(Vardex_Form_Factor::Oriented_Shape& s);
// 1 for ELLI, 2 CYLI, 3 PARA, 0 for any other keyword.
int Shape_Kind(std::string_view keyword);
// R = Rz(phi) Ry(theta) Rz(chi) as R[row][column] and, when dR is given, its derivatives with respect to the
// three angles.
void Rotation(double phi, double theta, double chi, double R[3][3], double dR[3][3][3]);

}  // namespace Vardex_Form_Factor::detail
