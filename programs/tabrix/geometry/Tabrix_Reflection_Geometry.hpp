// The calculator's scattering variables of reflections: the d-spacings of HKL with satellites and absences, the
// conversion tables of STL, D_HKL, D_STAR, Q_HKL, THETA and 2THETA, and the angles of the reflection store.
#pragma once

#include <array>
#include <string_view>

namespace Tabrix_Reflection_Geometry {

// a*, b*, c* (A-1) and the cosines of the reciprocal angles of the current cell.
struct Reciprocal_Cell {
  float a_star = 0.f, b_star = 0.f, c_star = 0.f, cos_alpha_star = 0.f, cos_beta_star = 0.f, cos_gamma_star = 0.f;
};
inline Reciprocal_Cell reciprocal_cell;

// From the six parameters and the volume of the current cell (volume_calculation comes first).
void calcul_reciprocal_cell();
// 1/d^2 of h, k, l on reciprocal_cell.
float inverse_d2(const std::array<float, 3>& hkl);

// Every reflection of HKL: d, sin(theta)/lambda, Q and, with a wavelength, theta and 2theta with the 2theta shift.
void calcul_dhkl();
// The table of one kind: "STL", "DHKL", "DSTAR", "QHKL", "THETA" or "2THETA"; any other does nothing.
void X_space_calculation(std::string_view kind);
// 2theta (deg) of sin(theta)/lambda at the current wavelength; 180 when there is no reflection angle.
void calcul_2theta(float stl, float& two_theta);

// Whether the reflection store's theta values are those of the current cell and wavelength.
inline bool theta_computed = false;
// sin(theta)/lambda, d and theta of the first count reflections of the store (never past its arrays).
void calcul_theta(int count);

}  // namespace Tabrix_Reflection_Geometry
