// Magnetic structure factor of one reflection of a magnetic phase whose moments are combinations of the basis
// functions of irreducible representations, with the derivatives of the magnetic intensity.
#pragma once

#include "rt/array.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"

namespace Vardex_Magnetic_Basis_Structure_Factor {

using vx::rt::V3;
using Vardex_Magnetic_Structure_Factor::Call_Options;
using Vardex_Magnetic_Structure_Factor::Magnetic_Domain;

// Coefficient m (1..9) of a basis-function atom: its column in the atom's rows (C1..C6 before MagPh, C7..C9 after
// it); 0 for any other m.
int Coefficient_Column(int m);

// Magnetic intensity |M_perp|^2 times the phase's intensity factor of reflection refl of the phase in the pattern,
// summed over nsym operators for its nat atoms (global rows offset+1..offset+nat), each atom's moment at operator g
// being the sum over the phase's N_Bas basis functions of its representation (atom field Mag) weighted by its
// coefficients C1..C9 (real, or times i where the phase's indicator Ci is 1), with its magnetic phase MagPh;
// h: the indices plus the signed propagation vector; s2: (sin theta / lambda)^2 > 0. A centric phase (cen 2, no
// time-reversed inversion) lists half of its operators: the real parts of the sums count twice and the imaginary
// ones not at all. Mhv(1:3, refl) receives the magnetic structure-factor vector times the amplitude factor. During
// a refinement the derivatives of f2 with respect to x, y, z, Biso, Occ, C1..C9 and MagPh of every atom, times
// their multipliers, are added to DERIV. The first call of a cycle for the phase prepares its moments.
void Strf_Magnetic_Basis(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                         float s2, float& f2, const Call_Options& options = {});

// The same value and Mhv entries without derivatives; the form factor of the phase's j-th atom is
// VAR(nat (i0 - refl) + j, 2) (1 where that lies outside VAR), the propagation-vector number IHKL(refl).
void Strf_Magnetic_Basis_Fast(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen,
                              const V3<float>& h, float s2, float& f2, const Call_Options& options = {});

}  // namespace Vardex_Magnetic_Basis_Structure_Factor
