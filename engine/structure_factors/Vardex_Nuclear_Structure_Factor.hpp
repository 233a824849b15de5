// Nuclear structure factor of one reflection of a crystal phase, with the derivatives of its squared modulus; owner of Nuclear_Structure_Factor_Store.
#pragma once

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Nuclear_Structure_Factor {

using vx::rt::V3;

struct Nuclear_Structure_Factor_Access;  // this module's write key, defined where it writes

struct Nuclear_Structure_Factor_Variables {
  // Derivative of the last f2 with respect to s2, left by every call during a refinement (0 otherwise).
  float dF2_dS2 = 0.0f;
};

// Written only by this module's files and by the tests' key.
using Nuclear_Structure_Factor_Store = 
    vx::rt::Owned_State<Nuclear_Structure_Factor_Variables, Nuclear_Structure_Factor_Access, ::Vardex_Test_Access>;

inline constexpr const float& dF2_dS2 = Nuclear_Structure_Factor_Store::View.dF2_dS2;

// Restores the variables above to their defaults.
void Reset_Nuclear_Structure_Factor_Variables();

// Structure factor of reflection refl of the phase in the pattern, summed over the phase's nsym operators
// (or each atom's own In..Fin) for its nat atoms, global rows offset+1..offset+nat.
// h: the indices as reals; s2: (sin theta / lambda)^2; f2 receives the squared modulus times m^2.
// ASFA and BSFA of the reflection receive m (A, B), unless the reflections carry partial structure factors
// (Irf 3 or -4), which are added instead and kept; FHASEN receives the phase angle when a Fourier file or
// the run-parameter forms ask for it. During a refinement the derivative of f2 with respect to every
// refined atom parameter (x, y, z, Biso, Occ and, for N_t > 1, the betas) times its multiplier is added
// to DERIV; atoms that stand for form-factor objects take their complex factor per operator, and the rows of
// their object parameters too.
void Strf_Nuclear(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                  float s2, float& f2);

// Strf_Nuclear with the sums over the operators in closed form where the phase's rotations are signed permutations
// and its translations quarters (the groups in the standard axes of every system but the hexagonal family), its
// atoms isotropic and taking every operator, and h whole: per atom one cosine and sine of each index times
// coordinate, whose products give every operator's term (kept per coordinate and whole index from call to call while
// the positions keep their bits). Strf_Nuclear takes the same closed forms but for a group of the identity alone
// (where they gain nothing) and for positions handed in by a caller; everything else as Strf_Nuclear.
void Strf_Nuclear_Closed_Forms(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                               const V3<float>& h, float s2, float& f2);

}  // namespace Vardex_Nuclear_Structure_Factor
