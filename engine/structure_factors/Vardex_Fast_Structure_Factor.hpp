// Fast structure factors without derivatives for the single-crystal simulation and the annealing search: the
// atom-by-reflection scattering table and the nuclear kernel that reads it.
#pragma once

#include <functional>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"

namespace Vardex_Fast_Structure_Factor {

using vx::rt::M3;
using vx::rt::V3;

// The extinction factor of reflection refl of the phase in the pattern, with its indices as reals, its s2 and the
// wavelength: what the table's filling calls for every reflection of the block (it writes CORR).
using Extinction_Call = std::function<void(int pattern, int refl, int phase, const V3<float>& h, float s2, float lambda)>;

// The scattering factor of every atom of the phase (global rows offset+1..offset+Nat) at every reflection of the
// block last down to first of the pattern, into column 1 of VAR, and the magnetic form factor of the atoms that
// have a magnetic species into column 2, at row (last - r) Nat + j. q holds the reciprocal quadratic form:
// s2 = (q11 H^2 + q22 K^2 + q33 L^2 + q12 HK + q13 HL + q23 KL) / 4. The extinction call, when given, is made for
// every reflection of the block. A block of more than MaxPOINT entries stops the run.
void Set_Scattering_Table(int pattern, int phase, int offset, int last, int first, const M3<float>& q,
                          const Extinction_Call& extinction = {});

// Squared nuclear structure factor times the phase's intensity multiplier of reflection refl of the phase in the
// pattern, for its nat atoms (global rows offset+1..offset+nat) and nsym operators, the scattering factors read
// from column 1 of VAR at row (r_top - refl) nat + j. h: the scattering vector; s2: (sin theta / lambda)^2.
// ASFA and BSFA of the reflection receive A - B'' and A'' + B, unless the reflections carry a fixed contribution
// (Irf 3 or -4), which is added to A and B instead (divided by the phase's Multiplicity_R, as the refinement's
// kernel adds it) and kept.
void Strf_Nuclear_Fast(int pattern, int r_top, int refl, int phase, int nsym, int nat, int offset, int cen,
                       const V3<float>& h, float s2, float& f2);

// The same kernel on positions given apart from the atoms' records: x, y, z of atom j in xyz[0..2][j - 1] (a phase
// whose positions are derived, as by symmetry modes). Columns shorter than nat give f2 = 0.
void Strf_Nuclear_Fast_At(int pattern, int r_top, int refl, int phase, int nsym, int nat, int offset, int cen,
                          const V3<float>& h, float s2, const std::vector<float> (&xyz)[3], float& f2);

// The pieces of the nuclear kernel, for a caller that keeps each atom's sums and recomputes only the atoms that moved
// (the annealing's incremental cost): the same operations as the kernel, so the same bits.
// The phase's operators applied to one reflection's h, formed once for all atoms: h' = h.R_i (with the operator's
// sign) and the products h_c t_c of its translation, for the operators that have a rotation.
struct Reflection_Operators {
  int Count = 0;
  float Hp[Vardex_Dimensions::N_EQ][3];
  float Ht[Vardex_Dimensions::N_EQ][3];
};
void Prepare_Reflection_Operators(int phase, int nsym, const V3<float>& h, Reflection_Operators& ops);
// One atom's terms of the sums: C f w, C f'' w, S f w, S f'' w (the sines only when sines), C and S summed over the
// operators, f the atom's scattering factor at the reflection, x its position.
struct Nuclear_Atom_Parts {
  float A = 0.0f, A2 = 0.0f, B = 0.0f, B2 = 0.0f;
};
Nuclear_Atom_Parts Nuclear_Atom_Sums(const Reflection_Operators& ops, int pattern, int atom, const float (&x)[3],
                                     float f, float s2, bool sines);
// The kernel's end from the sums over the atoms: ASFA and BSFA (or the fixed contribution added), the squared
// structure factor and the intensity multiplier.
float Nuclear_Intensity(int pattern, int refl, int phase, float A, float B, float A2, float B2);

}  // namespace Vardex_Fast_Structure_Factor
