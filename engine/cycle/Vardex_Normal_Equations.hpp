// Solution of the normal equations of a cycle: listings of the matrix, completion, inversion, covariance, damping; owner of Normal_Equations_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Normal_Equations {

struct Normal_Equations_Access;  // this module's write key, defined where it writes

struct Normal_Equations_Variables {
  // Infinity-norm condition number of the last solved normal matrix.
  float Condition_Number = 0.0f;
};

// Written only by this module's files and by the tests' key.
using Normal_Equations_Store = 
    vx::rt::Owned_State<Normal_Equations_Variables, Normal_Equations_Access, ::Vardex_Test_Access>;

inline constexpr const float& Condition_Number = Normal_Equations_Store::View.Condition_Number;

// Restores the variables above to their defaults.
void Reset_Normal_Equations_Variables();

// Listings of RJAC and VX on the listing by the run's Mat: before_restraints selects the first listing of Mat 3;
// otherwise Mat 2 gives the diagonal and Mat 3 the whole matrix again.
void List_Normal_Matrix(bool before_restraints, int cycle, int n);

// Completes, checks, inverts and scales the normal equations of order n (RJAC, VX); chi2 is the cycle's global
// Chi2. Returns false when a diagonal element is below 1e-30: the singular lines are written, the fatal stop is
// called with flag 0 and the caller gives the run up.
bool Solve_Cycle(int n, float chi2);

// Inverse of a and solution of a x = b in place (order n >= 2), by row-scaled Gauss-Jordan elimination in double
// precision; returns the condition number, also left in condition.
float Solve_Normal_Equations(vx::rt::Mat<float>& a, vx::rt::Vec<float>& b, int n, float& condition);

// Halves every shift of VX whose sign differs from the parameter's last applied, non-zero shift and whose size is
// at least 0.75 of it; previous keeps the shift each parameter was last given, halved or not (0 before its first).
void Damp_Oscillating_Shifts(int n, vx::rt::Vec<float>& previous);

}  // namespace Vardex_Normal_Equations
