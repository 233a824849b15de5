// Nuclear and magnetic structure factors of one reflection of a crystal-and-magnetic phase given by its magnetic
// group (Jbt 10 or -10 with Isy 2), summed over the group's whole operator list, with their derivatives.
#pragma once

#include "rt/array.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"

namespace Vardex_Nuclear_Magnetic_Structure_Factor {

// F2n (the Friedel average of the nuclear part) and F2m (|M_perp|^2) of reflection refl of the phase in the
// pattern, from the phase's nat atoms (global rows offset+1..offset+nat) and every operator of its magnetic
// group with its moment matrix; h: the indices, s2: (sin theta / lambda)^2. IHKL(refl) chooses the parts: 0 the
// nuclear part alone, 1 the magnetic part alone, 2 both (MAG_ONLY leaves the nuclear part out). ASFA and BSFA
// receive the nuclear structure factor, Mhv(1:3, refl) the magnetic structure-factor vector. The moments are
// taken with the cell of the phase in that pattern at every call. During a refinement (refined parameters,
// |Cry| <= 1, a phase with refined atom parameters) the derivatives of f2n + f2m with respect to every refined
// position, Biso, Occ, moment and beta of the phase's atoms, times their multipliers, are added to DERIV.
// A domain turns the indices (mode 'T', h D), or else every moment matrix K into K D; its translation moves every
// position to D x + t, the position derivatives being those of the stored coordinates.
void Strf_Nuclear_Magnetic(int pattern, int refl, int phase, int nat, int offset, int cen, const vx::rt::V3<float>& h,
                           float s2, float& f2n, float& f2m,
                           const Vardex_Magnetic_Structure_Factor::Magnetic_Domain* domain = nullptr);

}  // namespace Vardex_Nuclear_Magnetic_Structure_Factor
