// The calculator's scattering variables of reflections: the d-spacings of HKL with satellites and absences, the
// conversion tables of STL, D_HKL, D_STAR, Q_HKL, THETA and 2THETA, and the angles of the reflection store.
#pragma once

#include <array>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Reflection_Geometry {

// a*, b*, c* (A-1) and the cosines of the reciprocal angles of the current cell.
struct Reciprocal_Cell {
  float a_star = 0.f, b_star = 0.f, c_star = 0.f, cos_alpha_star = 0.f, cos_beta_star = 0.f, cos_gamma_star = 0.f;
};
struct Reflection_Geometry_Access;  // this module's write key, defined where it writes
struct Reflection_Geometry_Variables {
  Reciprocal_Cell reciprocal_cell{};
  bool theta_computed = false;
};
// Written only by this module's files and by the tests' key.
using Reflection_Geometry_Store =
    vx::rt::Owned_State<Reflection_Geometry_Variables, Reflection_Geometry_Access, ::Tabrix_Test_Access>;
inline constexpr const Reciprocal_Cell& reciprocal_cell = Reflection_Geometry_Store::View.reciprocal_cell;
inline constexpr const bool& theta_computed = Reflection_Geometry_Store::View.theta_computed;
// The store's theta values no longer those of the cell and wavelength (a new file or cell), or, by a reader that
// computed them itself, those again.
void set_theta_computed(bool computed);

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
// sin(theta)/lambda, d and theta of the first count reflections of the store (never past its arrays).
void calcul_theta(int count);

}  // namespace Tabrix_Reflection_Geometry
