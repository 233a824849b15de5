// Magnetic structure factor of one reflection of a magnetic phase from its magnetic rotation matrices, with the derivatives of the magnetic intensity; owner of Magnetic_Structure_Factor_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Magnetic_Structure_Factor {

using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::V3;

struct Magnetic_Structure_Factor_Access;  // this module's write key, defined where it writes

// What the moment preparation keeps of one atom for the rest of the cycle.
struct Prepared_Moment {
  V3<float> Re{}, Im{};  // components along the unit cell axes
  float MagPh = 0.0f;    // the magnetic phase as used: its fractional part (sign kept) when refined
  // Spherical description: the real and imaginary parts for unit modulus and their derivatives with respect to
  // the two angles, turned to components along the axes: Re1, dRe/dRphi, dRe/dRtheta, Im1, dIm/dIphi, dIm/dItheta.
  FVec<V3<float>, 6> Spherical{};
};

struct Magnetic_Structure_Factor_Variables {
  // 1 once the moments of the phase are prepared for the current cycle.
  FVec<int, Vardex_Dimensions::NPHT> Moments_Ready{};
  // The prepared moments of every atom (numbered through all phases).
  FVec<Prepared_Moment, Vardex_Dimensions::NATS> Moments{};
  // Non-zero when -k is equivalent to k for propagation vector n of the phase, as the vectors were given.
  FMat<int, Vardex_Dimensions::NPHT, Vardex_Dimensions::N_EQ> K_Equiv{};
  // 1 once K_Equiv holds the phase's vectors of this job.
  FVec<int, Vardex_Dimensions::NPHT> K_Equiv_Settled{};
};

// Written only by this module's files and by the tests' key.
using Magnetic_Structure_Factor_Store =
    vx::rt::Owned_State<Magnetic_Structure_Factor_Variables, Magnetic_Structure_Factor_Access, ::Vardex_Test_Access>;

inline constexpr const FVec<int, Vardex_Dimensions::NPHT>& Moments_Ready =
    Magnetic_Structure_Factor_Store::View.Moments_Ready;
inline constexpr const FVec<Prepared_Moment, Vardex_Dimensions::NATS>& Moments =
    Magnetic_Structure_Factor_Store::View.Moments;
inline constexpr const FMat<int, Vardex_Dimensions::NPHT, Vardex_Dimensions::N_EQ>& K_Equiv =
    Magnetic_Structure_Factor_Store::View.K_Equiv;
inline constexpr const FVec<int, Vardex_Dimensions::NPHT>& K_Equiv_Settled =
    Magnetic_Structure_Factor_Store::View.K_Equiv_Settled;

// Restores the variables above to their defaults.
void Reset_Magnetic_Structure_Factor_Variables();

// The cycle's shifts are applied: every phase prepares its moments again at its next call.
void Clear_Moments_Ready();

// Whether each propagation vector of the phase is equivalent to its opposite, decided once per job from the
// vectors as the job gives them. A refined vector keeps that decision: a k refined onto a value equivalent to -k
// stays one half of its (k, -k) pair, so the model, its derivatives and the listings stay those of the pair the
// job started from. The set-up settles every phase with vectors; a kernel called before it settles its phase.
void Settle_Vector_Equivalence(int phase);
// A new job: every phase decides again.
void Forget_Vector_Equivalence();

// The moments of the phase's nat atoms (rows offset+1..offset+nat) for the cycle, with the cell of the pattern: the
// moment columns along the axes, the refined magnetic phases folded to their fractional part (and the -k
// equivalence of each propagation vector, when not settled yet). Every magnetic kernel calls it at its first call
// of a cycle for the phase.
void Prepare_Moments(int pattern, int phase, int nat, int offset);

// A magnetic domain of a call: its matrix, its translation when the domain list gives one, and the mode ('T':
// the scattering vector is turned, otherwise the magnetic matrices and, with a translation, the positions).
struct Magnetic_Domain {
  M3<int> Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool Has_Translation = false;
  V3<float> Translation{};
  char Mode = 'N';
  // The position x of an atom in this domain, x' = D x + t.
  void Move(float (&x)[3]) const;
  // The derivative with respect to the stored coordinate k (0-2) of what has the derivatives d along x'.
  float Stored_Derivative(const float (&d)[3], int k) const;
};

// The optional tail of a call: the chiral partner, a domain, the propagation-vector number of the
// reflection (negative: read from IHKL), and a call for the value alone (no derivatives, even in a refinement).
struct Call_Options {
  bool Chirality = false;
  const Magnetic_Domain* Domain = nullptr;
  int Ivk = -1;
  bool Value_Only = false;
};

// Magnetic intensity |M_perp|^2 times the phase's intensity factor of reflection refl of the phase in the
// pattern, summed over nsym operators (the phase's Op and MagM tables) for its nat atoms, global rows
// offset+1..offset+nat; h: the indices plus the signed propagation vector; s2: (sin theta / lambda)^2 > 0.
// Mhv(1:3, refl) receives the magnetic structure-factor vector (Re, Im) times the amplitude factor. During a
// refinement (refined parameters, |Cry| < 2, a phase with refined atom parameters) the derivative of f2 with
// respect to every refined atom parameter (x, y, z, Biso, Occ, the six moment columns, MagPh) times its
// multiplier is added to DERIV. The first call of a cycle for the phase prepares its moments.
void Strf_Magnetic(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                   float s2, float& f2, const Call_Options& options = {});

// The same value and Mhv entries without derivatives; the form factor of the phase's j-th atom is
// VAR(nat (i0 - refl) + j, 2) (1 where that lies outside VAR), the propagation-vector number IHKL(refl).
void Strf_Magnetic_Fast(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen,
                        const V3<float>& h, float s2, float& f2, const Call_Options& options = {});

}  // namespace Vardex_Magnetic_Structure_Factor
