// Structure factor of a commensurately modulated phase, summed over its explicit supercell, with the derivatives of its squared modulus; owner of Modulated_Structure_Factor_Store.
#pragma once

#include <string>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Modulated_Structure_Factor {

using vx::rt::V3;

struct Modulated_Structure_Factor_Access;  // this module's write key, defined where it writes

struct Modulated_Structure_Factor_Variables {
  // Per phase: 1 while the images of its atoms in every cell of the supercell are prepared for the current
  // values. Cleared by the refinement cycle and by any change of the phase's atoms, cell or operators; never the
  // magnetic kernels' flag, so that their moments follow their own refined values.
  vx::rt::FVec<int, Vardex_Dimensions::NPHT> Modulated_Ready{};
};

// Written only by this module's files and by the tests' key.
using Modulated_Structure_Factor_Store =
    vx::rt::Owned_State<Modulated_Structure_Factor_Variables, Modulated_Structure_Factor_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<int, Vardex_Dimensions::NPHT>& Modulated_Ready =
    Modulated_Structure_Factor_Store::View.Modulated_Ready;

// Restores the variables above to their defaults.
void Reset_Modulated_Structure_Factor_Variables();
// Marks every phase's images to be prepared again at its next call (each refinement cycle).
void Clear_Modulated_Ready();

// The supercell N1 x N2 x N3 of the phase: per axis the least common multiple of the smallest g (1 to 1000) for
// which g k lies within 0.001 of an integer, over the propagation vectors that carry a displacement wave (a vector
// only the moments use does not enlarge it). False, with the axis and component in why, when some component has
// no such g.
bool Supercell(int phase, V3<int>& n, std::string* why = nullptr);

// Structure factor of reflection refl of the modulated phase (Jbt 15, -15) in the pattern: every image of every
// listed operator in every cell of the supercell, displaced by the atom's waves there, summed over the cells and
// divided by their number (the image under the centre for Cen 2). h: the scattering vector (h + k for a
// satellite); s2: (sin theta / lambda)^2; f2 receives the squared modulus times the phase's multiplicity: the
// mean over the Friedel mates, or |F(h)|^2 alone for integrated intensities of the mates apart (|Irf| 4 with
// |ipow| < 2). ASFA and BSFA receive the structure factor (added to, with Irf 3 or -4), FHASEN its angle where
// asked. The first call of a cycle for the phase reduces every refined atom phase (column 12) to its fractional
// part, sign kept. During a refinement the derivatives of f2 by x, y, z, Biso, Occ, the betas and the seven values
// of every wave term enter DERIV, each times its multiplier's value.
void Strf_Modulated(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                    float s2, float& f2);

}  // namespace Vardex_Modulated_Structure_Factor
