// Vector kernels of the nuclear structure factor: its phase arguments, the cosines, sines and exponentials of all
// its terms at once, and the sums over the operators; and its variant for a phase with form-factor objects.
#pragma once

#include "math/ORVL_Vector_Functions.hpp"
#include "rt/array.hpp"

namespace Vardex_Nuclear_Structure_Factor::detail {

// Positions of the atoms of a call taken from a table of the caller instead of the atom rows (the effective
// positions of a symmetry-mode phase), atom j of the call at index j - 1. The derivative of f2 with respect to a
// coordinate that has no parameter number of its own is added to Free_Derivative[k][j - 1] (k = 0, 1, 2), the
// multiplier not applied, for the caller to route.
struct Position_Source {
  const float* X[3] = {};
  float* Free_Derivative[3] = {};
};
// Set by the caller for its call of Strf_Nuclear only.
inline const Position_Source* Positions = nullptr;

// Whether a structure kernel adds its derivatives for the phase in this cycle: parameters refined, a
// least-squares run, the structure not held fixed and DERIV made. One test, so every kernel agrees on it.
bool Structure_Derivatives(int phase);

// Strf_Nuclear for a phase with form-factor objects (same arguments and effects): each atom and operator takes
// the object's complex factor, and the derivatives are those of the squared modulus returned, the objects' rows
// 19-64 included. Returns the slope of f2 in s2.
float Strf_Nuclear_Objects(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                           const vx::rt::V3<float>& h, float s2, float& f2);

// The C library's cosf, sinf and expf of whole arrays, bit for bit.
using ORVL_Vector_Functions::Cos_Sin;
using ORVL_Vector_Functions::Exp;
// Cosines and sines rounded once from double, without the library's lanes, and in single precision: the phases of
// the sums.
using ORVL_Vector_Functions::Cos_Sin_Rounded;
using ORVL_Vector_Functions::Cos_Sin_Single;
// Exponentials in single precision: the species' Gaussians and the isotropic factors.
using ORVL_Vector_Functions::Exp_Single;

// phi[j] = 2 pi (hr[0] x1[j] + hr[1] x2[j] + hr[2] x3[j] + ht[0] + ht[1] + ht[2]) for j < n, added in that order:
// the phase of atom j under an operator (h R and h t given).
void Phase_Arguments(int n, const float hr[3], const float ht[3], const float* x1, const float* x2, const float* x3,
                     float* phi);

// Phase_Arguments of n_ops operators at once: operator s takes hr[4s..4s+2] and ht[4s..4s+2] (each operator's
// values four floats apart, as made four lanes at a time) and writes phi[s n..s n + n - 1].
void Phase_Arguments_Of_Operators(int n_ops, int n, const float* hr, const float* ht, const float* x1,
                                  const float* x2, const float* x3, float* phi);

// Phase_Arguments_Of_Operators for fewer than eight atoms (0 < n < 8), each operator's phases made as one group
// of eight lanes: x1, x2 and x3 are read to index 7 and phi is written to index (n_ops - 1) n + 7. The lanes
// beyond the atoms land where the next operator's phases go, which overwrite them; the last operator's stay
// beyond n_ops n, for the caller to clear or ignore.
void Phase_Arguments_Of_Few_Atoms(int n_ops, int n, const float* hr, const float* ht, const float* x1,
                                  const float* x2, const float* x3, float* phi);

// arg[j] = -(b11 u0 + b22 u1 + b33 u2 + 2 b12 u3 + 2 b13 u4 + 2 b23 u5) for j < n, b the six arrays of betas in
// that order and u the products of h R: the argument of atom j's anisotropic factor under an operator.
void Anisotropic_Arguments(int n, const float u[6], const float* const beta[6], float* arg);

// sum[j] += (t[j] v[j]) factor for j < n (t[j] = 1 when t is null), the term of operator o for each atom; with
// first and last given, an atom whose range first[j]..last[j] does not hold o adds +0 instead, which leaves a
// sum that started at +0 as it is.
void Add_Terms(int n, int o, const int* first, const int* last, const float* t, const float* v, float factor,
               float* sum);

// sum[j] = +0, then Add_Terms with factor 1 for n_ops operators in their order, the same additions: the s-th is
// operator o[s] and takes t (when given) and v from s n on.
void Sum_Operator_Terms(int n_ops, int n, const int* o, const int* first, const int* last, const float* t,
                        const float* v, float* sum);

// Sum_Operator_Terms of fewer than eight atoms (0 < n < 8) that take every operator, without factors:
// sum[j] = +0 + v[j] + v[n + j] + ... for j < n, the sums of all atoms as one group of eight lanes. v is read to
// index (n_ops - 1) n + 7, and sum is written to index 7 (the lanes beyond the atoms hold what they add up to).
void Sum_Operator_Terms_Of_Few_Atoms(int n_ops, int n, const float* v, float* sum);

// The sums over the atoms of the products with the real sums over the operators and with the imaginary one (the
// same for every atom): sums = {sum p re, sum p im, sum q re, sum q im} over j < n, each as eight chains (atom j
// in chain j mod 8, the chains then added as a fixed tree), so not in the atoms' order.
void Sum_Atom_Terms(int n, const float* p, const float* q, const float* re, float im, float sums[4]);

// arg[j] = -b[j] s2 for j < n: the arguments of the atoms' isotropic factors.
void Isotropic_Arguments(int n, const float* b, float s2, float* arg);

// p[j] = occ[j] (tiso[j] f[place[j]]) and q[j] = occ[j] (tiso[j] fpp[place[j]]) for j < n: the atoms' terms, f and
// fpp the factors of the species by place (n_f of them, every place below n_f).
void Atom_Terms(int n, const float* occ, const float* tiso, const int* place, int n_f, const float* f,
                const float* fpp, float* p, float* q);

}  // namespace Vardex_Nuclear_Structure_Factor::detail
