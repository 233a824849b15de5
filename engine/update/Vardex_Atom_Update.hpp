// Atom parameters of a phase in the cycle: coordinates, displacement and occupancy, with their listings.
#pragma once

namespace Vardex_Atom_Update {

// Phase set-up, headers, reflection counts, the phase's .rpa records and the atom loop of phase `phase`.
void Update_Phase_Atoms(int phase, bool listing, bool summary);

}  // namespace Vardex_Atom_Update
