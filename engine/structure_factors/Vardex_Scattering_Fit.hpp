// Gaussian fit of a tabulated scattering curve: the analytic coefficients of a species from pairs of sin(theta)/lambda and factor; owner of Scattering_Fit_Store.
#pragma once

#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "run_data/Vardex_Run_Data.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Scattering_Fit {

inline constexpr int N_Curve = 60;  // points of a tabulated curve
inline constexpr int N_Fit = 10;    // a1, b1, .. a5, b5

struct Scattering_Fit_Access;  // this module's write key, defined where it writes

struct Scattering_Fit_Variables {
  // The tabulated curve of each pattern: sin(theta)/lambda and the factor.
  vx::rt::FMat<float, N_Curve, Vardex_Dimensions::NPATT> Curve_S{}, Curve_F{};
  // The data set of the fit: its points x = (sin(theta)/lambda)^2 and y.
  int N_Points = 0;
  vx::rt::FVec<float, N_Curve> X{}, Y{};
  bool Fit_Error = false;
  std::string Fit_Error_Message;
};

// Written only by this module's files and by the tests' key.
using Scattering_Fit_Store = vx::rt::Owned_State<Scattering_Fit_Variables, Scattering_Fit_Access, ::Vardex_Test_Access>;

inline constexpr const Scattering_Fit_Variables& Fit_State = Scattering_Fit_Store::View;

// Restores the variables above to their defaults.
void Reset_Scattering_Fit_Variables();

// The first n points of the pattern's tabulated curve fitted by a1 exp(-b1 s^2) + .. + a4 exp(-b4 s^2) + c into words
// 1-10 of the species' coefficients (a1, b1, .. a4, b4, c, f(0)). The species is the pattern's slot, lent by the
// set-up that owns it. The fit runs to its minimum. A call that cannot fit (no points, more than the curve holds,
// or a residual that is not a finite number) leaves the species as it was and sets Fit_Error with one line that
// says why.
void Fit_Scattering_Coefficients(Vardex_Run_Data::Scattering_Entry& species, int n, int pattern);

// iterations steps of the variable-metric minimisation of the residual over the module's data set, from and into
// the n = 10 parameters p (a1, b1, .. a5, b5); the parameters beyond min(points, 9) stay as they are.
void Minimise_Gaussian_Fit(vx::rt::FVec<float, N_Fit>& p, int iterations, int n);

// Sum over the data set of (y - f(x))^2, f(x) = sum a_k exp(-b_k x) over the free terms.
void Gaussian_Fit_Residual(const vx::rt::FVec<float, N_Fit>& p, float& F);

// The gradient of the residual in the ten parameters (0 beyond the free ones).
void Gaussian_Fit_Gradient(const vx::rt::FVec<float, N_Fit>& p, vx::rt::FVec<float, N_Fit>& g);

}  // namespace Vardex_Scattering_Fit
