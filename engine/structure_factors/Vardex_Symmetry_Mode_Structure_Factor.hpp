// Structure factor of a phase described by the amplitudes of its displacive symmetry modes (Jbt 6), with the
// derivatives of its squared modulus routed to the refined amplitudes.
#pragma once

#include "rt/array.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"

namespace Vardex_Symmetry_Mode_Structure_Factor {

using vx::rt::V3;

// The arguments and results of Vardex_Nuclear_Structure_Factor::Strf_Nuclear, for a mode phase: the atoms sit at
// their refined coordinates plus the displacements of the V_MODES vectors scaled by the amplitudes, made once per
// phase while its table is valid (Vardex_Symmetry_Modes::Clear_Mode_Tables makes them again). The derivative of
// f2 with respect to a coordinate without a parameter number of its own goes to every refined amplitude whose
// vectors move it, times the amplitude's multiplier.
void Strf_Symmetry_Modes(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                         const V3<float>& h, float s2, float& f2);

// The arguments and result of Vardex_Fast_Structure_Factor::Strf_Nuclear_Fast, for a mode phase (Jbt 6 or -6) in
// the single-crystal simulation: no derivatives, the scattering factors read from the table that
// Set_Scattering_Table filled for the block ending at reflection last, the atoms at their effective positions
// (a table of its own, made once while its flag is valid). Only the nuclear part is summed.
void Strf_Symmetry_Modes_Fast(int pattern, int last, int refl, int phase, int nsym, int nat, int offset, int cen,
                              const V3<float>& h, float s2, float& f2);

// The arguments and results of Vardex_Nuclear_Magnetic_Structure_Factor::Strf_Nuclear_Magnetic, for a phase of
// displacive and magnetic modes (Jbt -6): the positions as above, and the moments of the magnetic atoms their
// refined values plus the M_MODES basis vectors (per cell length) scaled by the magnetic amplitudes, which follow
// the displacive ones. The derivatives go to the refined displacive and magnetic amplitudes, times their
// multipliers. A domain acts as in Strf_Nuclear_Magnetic.
void Strf_Magnetic_Modes(int pattern, int refl, int phase, int nat, int offset, int cen, const V3<float>& h,
                         float s2, float& f2n, float& f2m,
                         const Vardex_Magnetic_Structure_Factor::Magnetic_Domain* domain = nullptr);

// The effective position of atom j (1 .. Nat) of a mode phase as the refinement kernel last made it; the refined
// coordinates when its table is not valid.
V3<float> Effective_Position(int phase, int j);

}  // namespace Vardex_Symmetry_Mode_Structure_Factor
