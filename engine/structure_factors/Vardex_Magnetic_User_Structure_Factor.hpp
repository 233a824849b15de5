// Magnetic structure factor of one reflection of a phase given by the user's conical model (Jbt 5 and -5), with the
// derivatives of its intensity; the supercell of a phase's propagation vectors and the moment of an atom at a
// lattice translation.
#pragma once

#include <string>

#include "rt/array.hpp"

namespace Vardex_Magnetic_User_Structure_Factor {

using vx::rt::V3;

// Magnetic intensity of reflection refl of a conical phase in the pattern: every one of its nat atoms (global rows
// offset+1..offset+nat; no operator) has the moment Mom at the half-angle Phic of one cone axis (Phi, Theta of the
// phase's first atom): the component along the axis at the nuclear reflections (ivk 0), the rotating one, with the
// atom's Phase, at the satellites. hkl: the integer indices; h: the scattering vector with the signed propagation
// vector; s2: (sin theta / lambda)^2 > 0; ivk < 0: read from IHKL. cen other than 1 and nsym other than 0 are named
// in the listing once per cycle and change nothing. During a refinement the derivatives with respect to x, y, z,
// Biso, Occ, Mom, Phic, Phase and the axis angles, times their multipliers, are added to DERIV; value_only leaves
// DERIV alone (the slopes in a refined propagation vector difference the value).
void Strf_Magnetic_User(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                        const V3<int>& hkl, const V3<float>& h, float s2, float& f2, int ivk = -1,
                        bool value_only = false);

// Per axis, the smallest common multiple over the phase's propagation vectors of the smallest g (1..1000) for which
// g times the vector's component lies within 0.001 of an integer: the magnetic supercell. All 1 without vectors.
// False, with the message, when a component has no such g.
bool Magnetic_Supercell_Factors(int phase, V3<int>& m, std::string& message);

// The moment (components along the unit cell axes, as the magnetic kernels prepare them with the cell of the first
// pattern) of the atom in global row `row` of the phase at the lattice translation t: the real part R and imaginary
// part I of its Fourier component of propagation vector k (the atom's vector, the first one for Vek 0) give
// R cos 2 pi (k.t + MagPh) + I sin 2 pi (k.t + MagPh), the pair +-k together; without vectors R everywhere.
V3<float> Moment_At_Translation(int phase, int row, const V3<int>& t);

}  // namespace Vardex_Magnetic_User_Structure_Factor
