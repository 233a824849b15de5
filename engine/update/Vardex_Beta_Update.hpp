// Anisotropic betas of a phase in the cycle: their update, listings and the principal axes of each tensor.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Beta_Update {

// The six betas of every atom of `phase` moved by their shifts (relaxation R_an), listed in the .out and summed
// up in the .sum with the principal-axis analysis; for a phase that has anisotropic atoms (displacement kind 1,
// 3 or 4, or a magnetic phase with an atom of N_t 3).
void Update_Phase_Betas(int phase, bool listing, bool summary);

// The slots 9 to 15 of the atoms first + 1 .. first + nat of a rigid-body phase (r9, the10, phi11, Xo12, Yo13,
// Zo14, Chi15) moved by their shifts (relaxation R_an) and listed, the angles of a group kept in radians listed
// in degrees; Update_Phase_Betas hands a rigid-body phase to it.
void Update_Rigid_Body_Coordinates(int phase, int first, int nat, bool listing, bool summary);

// Principal axes of the displacement tensor of six betas times 1E04 (b11, b22, b33, b12, b13, b23) in the cell
// of `phase`, written to the .out: eigenvalues and vectors, Uequiv and Bequiv, and, for a positive-definite
// tensor, the R.M.S. amplitudes with their angles to a, b, c.
void Thermal_Ellipsoid_Report(int phase, const vx::rt::FVec<float, 6>& betas);

}  // namespace Vardex_Beta_Update
