// Magnetic form factors of atoms described by a model (p, d and f orbitals, sp hybrid, multipoles with Slater
// radial functions, weighted <jl> of the species), their derivatives per parameter slot and their dispatch.
#pragma once

#include <string_view>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"

namespace Vardex_Magnetic_Form_Factors {

using vx::rt::V3;
// Derivatives of a form factor: element j for the atom's parameter slot j.
using Slot_Derivatives = vx::rt::FVec<float, Vardex_Dimensions::NAT_P>;

// Bohr magnetons to magnetic scattering length (10^-12 cm).
inline constexpr float Magnetic_Length_F = 0.269542f;

// ---------------------------------------------------------------- coupling coefficients of the orbitals
// G(k, k'; L, M, kind) = integral over the sphere of y_k y_k' y(L, M, kind) for the components k of the orbital of
// degree l (1..3), ordered (l,+), (l,-), (l-1,+), ..., (1,-), (0,+). Formed once, at first use, by a quadrature
// that is exact for these products; only the non-zero entries are kept.
struct Coupling_Entry {
  int K1 = 0, K2 = 0;  // components, K1 <= K2
  float G = 0.0f;
};
struct Coupling_Harmonic {
  int L = 0, M = 0, Kind = 1;          // kind 1 the cos(m phi) harmonic, -1 the sin(m phi) one
  std::vector<Coupling_Entry> Entries;  // non-zero G of this harmonic
};
struct Orbital_Coupling {
  int l = 0;
  int Components = 0;
  std::vector<Coupling_Harmonic> Harmonics;  // L = 0, 2, ..., 2l; M = 0..L; kinds + and - (only + for M = 0)
};
const Orbital_Coupling& Coupling_Coefficients(int l);
// M and kind of component k of the orbital of degree l.
void Component_Harmonic(int l, int k, int& m, int& kind);
// G of one triple, 0 when it vanishes.
float Coupling(int l, int k1, int k2, int L, int M, int kind);

// ---------------------------------------------------------------- the model routines (Bohr magnetons)
// u: the direction of the scattering vector in the atom's local Cartesian frame; (0, 0, 0) from a caller that has
// no direction (the set-up's listing) gives the spherical average. The orbital and sp-hybrid models reduce their
// phases modulo 360 (sign kept) and store them back into the atom's slots. Derivative arrays, when given, arrive
// cleared; the model fills its own slots.
void Dipo_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
void Quad_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
void Hxap_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
void Disp_Form_Factor(int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
void Mult_Form_Factor(int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);

// ---------------------------------------------------------------- the models as linear forms in the harmonics
// For one atom at one |Q| the orbital and multipole models are linear in the real harmonics y(l, m, kind) of the
// local direction: F(u) = sum_t (Re_t + i Im_t) y_t(u), and each slot derivative likewise. The operators of a
// reflection then only evaluate the harmonics, which is what the flipping-ratio kernel does.
struct Harmonic_Term {
  int L = 0, M = 0, Kind = 1;
  float Re = 0.0f, Im = 0.0f;
  int Index = 0;  // where the harmonic sits in the evaluated table
};
// The derivative by one slot carried by one term.
struct Slot_Term {
  int Slot = 0, Term = 0;
  float Re = 0.0f, Im = 0.0f;
};
struct Harmonic_Form {
  int Lmax = 0;
  int First_Slot = 0, Slot_Count = 0;  // the slots the model writes
  std::vector<Harmonic_Term> Terms;
  std::vector<Slot_Term> Slots;  // empty without derivatives
  void reset(int lmax, int first_slot, int slot_count);
  int add_term(int l, int m, int kind, float re, float im);
  void add_slot(int slot, int term, float re, float im);
};
// The largest number of terms of a form (the f orbital's harmonics up to order 6).
inline constexpr int Max_Form_Terms = 28;

// The form of Multipole_Form_Factor for DIPO, QUAD, HXAP and MULT atoms (scattering length units, fixed slots
// carry no derivative); false for any other model, which is evaluated per direction.
bool Multipole_Harmonic_Form(int pattern, int atom, float s2, bool derivatives, Harmonic_Form& form);
// The form's harmonics at the direction u, one per term, into y[0 .. Terms.size()).
void Form_Harmonics(const Harmonic_Form& form, const V3<float>& u, float* y);
// The same harmonics added into the two sums of an operator loop: yc[t] += c y_t, ys[t] += s y_t.
void Add_Form_Harmonics(const Harmonic_Form& form, const V3<float>& u, float c, float s, float* yc, float* ys);

// <j0>..<j6> of the tabulated coefficients of magnetic species k of the pattern into jl(1..N); djl all 0.
template <int N>
void Species_Jl_Integrals(int pattern, int species, float s2, vx::rt::FVec<float, N>& jl, vx::rt::FVec<float, N>& djl);

// ---------------------------------------------------------------- dispatch (scattering length units)
// True for DIPO, QUAD, HXAP, DISP and MULT, the keywords with a model routine (exact, upper case).
bool Has_Model_Routine(std::string_view typ);
// Parameter slots of a model from slot 19 on (DIPO 7, QUAD 11, HXAP 15, DISP 10, MULT 32; 0 for any other text):
// no model writes a derivative beyond them.
int Model_Slot_Count(std::string_view typ);
// True for those and OCTU: the atoms whose magnetic factor comes per operator from a model.
bool Is_Model_Atom(std::string_view typ);
// The model's value times 0.269542; without a model routine the caller's fre, fim times 0.269542.
void Model_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim);
// The same with derivatives (both arrays or neither reach the model). Fixed slots get 0.
void Multipole_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                           Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
// MPOL: 0.269542 (FF1 <j0> + FF2 <j2> + FF3 <j4> + FF4 <j6>) of the species; derivatives of refined FF1..FF4.
void Jl_Form_Factor(int pattern, int species, int atom, float s2, float& fre, float& fim,
                    Slot_Derivatives* dre = nullptr, Slot_Derivatives* dim = nullptr);
void Jl_Form_Factor_Value(int pattern, int species, int atom, float s2, float& fre, float& fim);

// The order (0, 2, 4, 6) of the first <jl> that an MPOL atom or a tabulated orbital of magnetic species k needs
// and whose seven coefficients are all zero in the pattern; -1 when every needed row is there.
int Missing_Jl_Order(int pattern, int species, int highest_order);

// Reduces an angle in degrees to its remainder modulo 360, the sign of the angle kept (400 -> 40, -400 -> -40).
float Reduce_Phase(float degrees);

}  // namespace Vardex_Magnetic_Form_Factors
