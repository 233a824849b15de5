// Becker-Coppens extinction factor of a reflection and the coefficients of the absorption of a cylindrical sample;
// owner of Intensity_Corrections_Store.
#pragma once

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Intensity_Corrections {

struct Intensity_Corrections_Access;  // this module's write key, defined where it writes
struct Intensity_Corrections_Variables {
  // c1..c10 of the cylinder absorption at the bank angle of the last time-of-flight phase set up for them.
  vx::rt::FVec<float, 10> Cylinder_Absorption_Set{};
};
// Written only by this module's files and by the tests' key.
using Intensity_Corrections_Store =
    vx::rt::Owned_State<Intensity_Corrections_Variables, Intensity_Corrections_Access, ::Vardex_Test_Access>;
inline constexpr const vx::rt::FVec<float, 10>& Cylinder_Absorption_Set =
    Intensity_Corrections_Store::View.Cylinder_Absorption_Set;
void Reset_Intensity_Corrections_Variables();

// Path-length factor T, a = lambda / sin 2theta and the angle-dependent Becker-Coppens coefficients A and B.
using Extinction_Coefficients = vx::rt::FVec<float, 4>;

// y of a reflection of squared structure factor f2 for the extinction parameters r and g, model 1 Gaussian and 2
// Lorentzian (any other model: y = 1); the derivatives are written only where asked for.
void Extinction_Becker_Coppens(float f2, const Extinction_Coefficients& coef, float r, float g, int model, float& y,
                               float* dy_dr = nullptr, float* dy_dg = nullptr);

// c1..c10 of the absorption of a cylinder at x = sin theta (0 <= x <= 1): c1 and c2 of the two-term form, c3..c10
// of the fitted form, whose variable is sin^2 theta (its first term, c3 = 16 / (3 pi), is the angle-free mean path).
using Cylinder_Coefficients = vx::rt::FVec<float, 10>;
Cylinder_Coefficients Cylinder_Absorption_At(float x);
// Those at x = sin theta of the bank into Cylinder_Absorption_Set.
void Cylinder_Absorption_Coefficients(float x);

// The fitted form's transmission of a cylinder of t = mu R by the coefficients c, and the slope of its logarithm
// in t.
struct Cylinder_Transmission {
  float A = 1.0f, Dlog_Dt = 0.0f;
};
Cylinder_Transmission Cylinder_Absorption(const Cylinder_Coefficients& c, float t);

}  // namespace Vardex_Intensity_Corrections
