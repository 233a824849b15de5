// Atom parameters of a phase in the cycle: coordinates, displacement and occupancy, with their listings.
#pragma once

namespace Vardex_Atom_Update {

// Phase set-up, headers, reflection counts, the phase's .rpa records and the atom loop of phase `phase`.
void Update_Phase_Atoms(int phase, bool listing, bool summary);
// The displacement waves of a modulated phase (Jbt +-15 with shift matrices): every term's seven values take the
// common rule with R_at, then their listing and summary rows.
void Update_Phase_Waves(int phase, bool listing, bool summary);

}  // namespace Vardex_Atom_Update
