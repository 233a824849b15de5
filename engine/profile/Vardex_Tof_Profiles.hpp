// Time-of-flight peak kernels: back-to-back exponentials convoluted with a Gaussian or pseudo-Voigt, the moderator function, erfc and exp(z)E1(z); owner of Tof_Profiles_Store.
#pragma once

#include <complex>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Tof_Profiles {

struct Tof_Profiles_Access;  // this module's write key, defined where it writes
struct Tof_Profiles_Variables {
  int Tof_Lorentz_Flag = 0;  // bit 0 set: the kernels add the Lorentzian part
};
// Written only by this module's files and by the tests' key.
using Tof_Profiles_Store = vx::rt::Owned_State<Tof_Profiles_Variables, Tof_Profiles_Access, ::Vardex_Test_Access>;
inline constexpr const int& Tof_Lorentz_Flag = Tof_Profiles_Store::View.Tof_Lorentz_Flag;
void Reset_Tof_Profiles_Variables();
// The time-of-flight point routine sets it before each reflection: -1 with a Lorentzian part, 0 without.
void Set_Tof_Lorentz_Flag(int flag);

// d/d alpha, d/d beta, d/d delta, d/d sigma^2, d/d FWHM, d/d eta, d/d kappa.
using Tof_Shape_Derivs = vx::rt::FVec<float, 7>;

float Erfc_Approx(float x);
float Erfc_Derivative(float x);
double Erfc_Approx_Dp(double x);
double Erfc_Derivative_Dp(double x);

// exp(z) E1(z) of a complex argument, within 1e-11 of the exact value relative to it: the principal branch, on the
// negative real axis (Im z = +0) the value from above; 1e300 at z = 0.
std::complex<double> Exp_E1_Complex(std::complex<double> z);

// Profiles 9 and 10: delta in microseconds, alpha and beta in 1/microseconds, the FWHM of the Gaussian (and of the
// Lorentzian part when the flag is set) in microseconds. The record gets its first six elements.
void Tof_B2b_Gauss(float delta, float alpha, float beta, float fwhm, float eta, float& value,
                   Tof_Shape_Derivs* derivs = nullptr);
// What Tof_B2b_Gauss makes of a reflection's rates and FWHM before it takes delta (the variance, sqrt(2 sigma^2) and
// its inverse, the rates' normalisation), made once for all the points of the reflection.
struct B2b_Frame {
  double a = 0.0, b = 0.0, h = 0.0, sigma2 = 0.0, s = 0.0, n = 0.0, inv_s = 0.0;
};
B2b_Frame Tof_B2b_Frame(float alpha, float beta, float fwhm);
// The same from the frame: bit for bit the values of the call with its rates and FWHM.
void Tof_B2b_Gauss(float delta, const B2b_Frame& frame, float eta, float& value, Tof_Shape_Derivs* derivs = nullptr);

// Profile 13: the Ikeda-Carpenter moderator function (kappa in meV, d in angstroms, the bank's 2 sin theta) with a
// pseudo-Voigt. The record gets all seven elements.
void Tof_B2b_Voigt(float delta, float d, float alpha, float beta, float fwhm, float eta, float kappa, float two_sin,
                   float& value, Tof_Shape_Derivs* derivs = nullptr);

// The Gaussian part of Tof_B2b_Gauss from the variance; the record gets its first five elements.
void Tof_B2b_Gauss_Sigma(float delta, float alpha, float beta, float sigma2, float& value,
                         Tof_Shape_Derivs* derivs = nullptr);

}  // namespace Vardex_Tof_Profiles
