// The per-cycle update of the magnetic slots of a phase's atoms (moments, magnetic phase) with their listings and the phase's moment-restraint report.
#pragma once

namespace Vardex_Magnetic_Parameters {

// Shifts the refined magnetic slots (6 to 12) of every magnetic atom of the phase under the common rule, keeps
// the angles, the spherical modulus and the magnetic phase in their ranges, ties the imaginary part to the
// real part where the phase asks for it, and writes the moment table on the listing and the summary as the
// flags ask, then the moment-restraint report of the phase.
void Write_Magnetic_Parameters(int phase, bool listing, bool summary);

}  // namespace Vardex_Magnetic_Parameters
