// General linear restraints of the run: their weighted residuals and gradients in the normal equations of a cycle.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Linear_Restraints {

struct Linear_Restraints_Access;  // this module's write key, defined where it writes

struct Linear_Restraints_Variables {
  // Calculated value of each restraint at the last call (the combination of the parameters' values).
  vx::rt::FVec<float, Vardex_Dimensions::N_LINC> Linear_Restraint_Value{};
  // Sum over the restraints of w r^2 at the last call; 0 without restraints.
  float Linear_Restraint_Sum = 0.0f;
};

// Written only by this module's files and by the tests' key.
using Linear_Restraints_Store =
    vx::rt::Owned_State<Linear_Restraints_Variables, Linear_Restraints_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::N_LINC>& Linear_Restraint_Value =
    Linear_Restraints_Store::View.Linear_Restraint_Value;
inline constexpr const float& Linear_Restraint_Sum = Linear_Restraints_Store::View.Linear_Restraint_Sum;

// Restores the variables above to their defaults.
void Reset_Linear_Restraints_Variables();

// Adds every restraint of the run to VX and the upper triangle of RJAC with weight chi2 / sigma^2, and records
// each restraint's calculated value and the sum of w r^2; refined is the number of refined parameters (the
// order of the equations). A term on a parameter number outside 1 to refined is inert in the equations but
// counts in the value; a number outside VALX counts as the value 0. A restraint with sigma <= 0 (refused when
// the control file is read) adds nothing.
void Add_Linear_Restraints(float chi2, int refined);

}  // namespace Vardex_Linear_Restraints
