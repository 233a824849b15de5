// Form-factor parameters of the atoms of a phase in the cycle: their update with the runaway guard, listings and the moments of model atoms.
#pragma once

namespace Vardex_Form_Factor_Update {

// For a phase of displacement kind 3 or 4: slots 19-64 of its atoms (in a rigid-body phase only those of N_t 4
// or more) moved by their shifts (relaxation R_an), a shift above 10 refused with a warning; slots 13-18, which
// the betas' section moves, listed from this cycle's shifts; the .out and .sum blocks and the moments of the
// magnetic models.
void Update_Phase_Form_Factors(int phase, bool listing, bool summary);

}  // namespace Vardex_Form_Factor_Update
