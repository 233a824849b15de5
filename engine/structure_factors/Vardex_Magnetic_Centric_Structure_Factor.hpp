// Magnetic structure factor of one reflection of a magnetic phase whose moments are given by the amplitudes of two
// perpendicular components and three angles (helices, Hel 2), with the derivatives of the magnetic intensity.
#pragma once

#include "rt/array.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"

namespace Vardex_Magnetic_Centric_Structure_Factor {

using vx::rt::V3;
using Vardex_Magnetic_Structure_Factor::Call_Options;
using Vardex_Magnetic_Structure_Factor::Magnetic_Domain;

// The real and imaginary moment components (Cartesian, Bohr magnetons) of an atom with amplitudes mr, mi and the
// angles chi, phi, theta (degrees): mr Rz(phi) Ry(theta) Rz(chi) x and mi Rz(phi) Ry(theta) Rz(chi) y.
void Helix_Components(float mr, float mi, float chi, float phi, float theta, V3<float>& re, V3<float>& im);

// Magnetic intensity |M_perp|^2 times the phase's intensity factor of reflection refl of the phase in the pattern,
// summed over nsym operators (the phase's Op and MagM tables) for its nat atoms (global rows offset+1..offset+nat),
// each atom's Fourier component being (R - i sigma I)/2 with R, I from Mr, Mi, Chi, Phi, Theta; h: the indices plus
// the signed propagation vector; s2: (sin theta / lambda)^2 > 0. A centric set (cen 2) takes twice the cosine sums
// of the real component alone. Mhv(1:3, refl) receives the vector times the amplitude factor. During a refinement
// the derivatives of f2 with respect to x, y, z, Biso, Occ, Mr, Mi, Chi, Phi, Theta and MagPh of every atom, times
// their multipliers, are added to DERIV. The first call of a cycle for the phase prepares its moments.
void Strf_Magnetic_Centric(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                           const V3<float>& h, float s2, float& f2, const Call_Options& options = {});

}  // namespace Vardex_Magnetic_Centric_Structure_Factor
