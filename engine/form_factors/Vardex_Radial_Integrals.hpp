// Radial integrals <jL>(Q) of the normalised hydrogen-like and Slater-type functions of magnetic orbitals, and the
// s-p cross integral <j1> of one shell, each with its derivative in the function's exponent.
#pragma once

#include <string_view>

#include "rt/array.hpp"

namespace Vardex_Radial_Integrals {

// Bohr radius in angstroms, the only physical constant of the radial functions.
inline constexpr float Bohr_Radius_F = 0.52917725f;

// The stop of a radial function whose effective charge or exponent is at or below zero, the same for every model.
inline constexpr std::string_view Zeff_Message = "Zeff smaller or equal zero in hydrogen-like radial function";

// Entry k of the result arrays is the order L = 2(k - 1): <j0>, <j2>, <j4>, <j6>; the derivative arrays hold
// d/dZeff (hydrogen-like) or d/dzeta (Slater-type) of the same entry. Every entry of both arrays is cleared
// first; entries above floor(lmax / 2) + 1 stay 0.

// R_nl of effective charge zeff; q in reciprocal angstroms. l >= n and zeff <= 0 stop the run.
template <int N>
void Hydrogen_Radial_Integrals(int n, int l, int lmax, float zeff, float q, vx::rt::FVec<float, N>& jl,
                               vx::rt::FVec<float, N>& djl);

// N r^n exp(-zeta r), normalised; the member is chosen by the length of the arrays (2, 3 or 4 entries for the
// p, d and f orbitals). zeta is not tested: the caller keeps it positive.
template <int N>
void Slater_Jl_Integrals(int n, int lmax, float zeta, float q, vx::rt::FVec<float, N>& jl,
                         vx::rt::FVec<float, N>& djl);

// <j1> of R_n0(zeff_s) R_n1(zeff_p) into j1(1); dj1(1) its derivative in zeff_p, dj1(2) in zeff_s.
// n < 2 and a zeff at or below 0 stop the run.
void Hydrogen_SP_Cross_Integral(int n, float zeff_p, float zeff_s, float q, vx::rt::FVec<float, 2>& j1,
                                vx::rt::FVec<float, 2>& dj1);

extern template void Hydrogen_Radial_Integrals<1>(int, int, int, float, float, vx::rt::FVec<float, 1>&,
                                                  vx::rt::FVec<float, 1>&);
extern template void Hydrogen_Radial_Integrals<2>(int, int, int, float, float, vx::rt::FVec<float, 2>&,
                                                  vx::rt::FVec<float, 2>&);
extern template void Hydrogen_Radial_Integrals<3>(int, int, int, float, float, vx::rt::FVec<float, 3>&,
                                                  vx::rt::FVec<float, 3>&);
extern template void Hydrogen_Radial_Integrals<4>(int, int, int, float, float, vx::rt::FVec<float, 4>&,
                                                  vx::rt::FVec<float, 4>&);
extern template void Slater_Jl_Integrals<2>(int, int, float, float, vx::rt::FVec<float, 2>&, vx::rt::FVec<float, 2>&);
extern template void Slater_Jl_Integrals<3>(int, int, float, float, vx::rt::FVec<float, 3>&, vx::rt::FVec<float, 3>&);
extern template void Slater_Jl_Integrals<4>(int, int, float, float, vx::rt::FVec<float, 4>&, vx::rt::FVec<float, 4>&);

}  // namespace Vardex_Radial_Integrals
