// The per-cycle update of the magnetic slots of a phase's atoms (moments, magnetic phase) with their listings and the phase's moment-restraint report.
#pragma once

#include <vector>

#include "rt/array.hpp"
#include "update/Vardex_Restraint_Reports.hpp"

namespace Vardex_Magnetic_Parameters {

// A moment of the phase's list: components along the cell axes (Bohr magnetons) and their deviations.
struct Moment_Entry {
  vx::rt::V3<float> M{}, S{};
};

// The moments of the phase's magnetic atoms in their order, as last listed with component or spherical rows
// (room for the phase's atoms); the model files read them after the run. Empty for a phase never listed.
const std::vector<Moment_Entry>& Moment_List(int phase);

// Shifts the refined magnetic slots (6 to 12) of every magnetic atom of the phase under the common rule, keeps
// the angles, the spherical modulus and the magnetic phase in their ranges, ties the imaginary part to the
// real part where the phase asks for it, and writes the moment table on the listing and the summary as the
// flags ask, then the moment-restraint report of the phase (weighed against the cycle's chi2) and, with the
// summary, the magnetization per cell of a phase given by its magnetic group.
void Write_Magnetic_Parameters(int phase, bool listing, bool summary, const Vardex_Restraint_Reports::Cycle_Chi2& chi2);

}  // namespace Vardex_Magnetic_Parameters
