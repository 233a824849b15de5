// Vector kernels of the nuclear structure factor: the loops over the atoms that make its phase arguments and add
// its terms (its cosines, sines and exponentials are the library's vector functions).
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"

#include <cstddef>
#include <cstring>

#include "constants/Vardex_Constants.hpp"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_STRF_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_STRF_SIMD
#endif

namespace Vardex_Nuclear_Structure_Factor::detail {

namespace {

using Vardex_Constants::Two_Pi_F;

}  // namespace

// The loops over the atoms below take one operator at a time: each value takes the operations of its formula in
// their order, whatever the vector width.
namespace {

[[gnu::always_inline]] inline void phase_arguments(int n, const float hr[3], const float ht[3],
                                                   const float* __restrict x1, const float* __restrict x2,
                                                   const float* __restrict x3, float* __restrict phi) {
  const float h1 = hr[0], h2 = hr[1], h3 = hr[2], t1 = ht[0], t2 = ht[1], t3 = ht[2];
  for (int j = 0; j < n; ++j) phi[j] = Two_Pi_F * (h1 * x1[j] + h2 * x2[j] + h3 * x3[j] + t1 + t2 + t3);
}

// With Fresh, the sums start from +0 here instead of being read: the same additions as clearing them first, without
// a separate pass over them.
template <bool Fresh>
[[gnu::always_inline]] inline void add_terms(int n, int o, const int* __restrict first, const int* __restrict last,
                                             const float* __restrict t, const float* __restrict v, float factor,
                                             float* __restrict sum) {
  const auto start = [sum](int j) { return Fresh ? 0.0f : sum[j]; };
  if (!first) {
    if (t)
      for (int j = 0; j < n; ++j) sum[j] = start(j) + (t[j] * v[j]) * factor;
    else
      for (int j = 0; j < n; ++j) sum[j] = start(j) + v[j] * factor;
    return;
  }
  for (int j = 0; j < n; ++j) {
    const float term = (t ? t[j] * v[j] : v[j]) * factor;
    sum[j] = start(j) + (first[j] <= o && o <= last[j] ? term : 0.0f);
  }
}

}  // namespace

VX_STRF_SIMD void Phase_Arguments(int n, const float hr[3], const float ht[3], const float* __restrict x1,
                                  const float* __restrict x2, const float* __restrict x3, float* __restrict phi) {
  phase_arguments(n, hr, ht, x1, x2, x3, phi);
}

// A small structure has few atoms per operator: one call for all its operators saves a call per operator.
VX_STRF_SIMD void Phase_Arguments_Of_Operators(int n_ops, int n, const float* hr, const float* ht,
                                               const float* __restrict x1, const float* __restrict x2,
                                               const float* __restrict x3, float* __restrict phi) {
  for (int s = 0; s < n_ops; ++s)
    phase_arguments(n, hr + 4 * s, ht + 4 * s, x1, x2, x3, phi + static_cast<std::size_t>(s) * static_cast<std::size_t>(n));
}

namespace {

// Eight floats in the compiler's vector type (one AVX register, two SSE2 ones in the plain form): lane by lane the
// plain operations.
using F8 = float __attribute__((vector_size(32)));

}  // namespace

// A structure of a few atoms leaves the loop over the atoms to its scalar tail, once per operator: one group of
// eight lanes per operator instead, each lane the formula of phase_arguments in its order. The groups are stored
// overlapping, in the operators' order, so the phases lie as the loop over the atoms leaves them.
VX_STRF_SIMD void Phase_Arguments_Of_Few_Atoms(int n_ops, int n, const float* hr, const float* ht,
                                               const float* __restrict x1, const float* __restrict x2,
                                               const float* __restrict x3, float* __restrict phi) {
  F8 v1, v2, v3;
  std::memcpy(&v1, x1, sizeof v1);
  std::memcpy(&v2, x2, sizeof v2);
  std::memcpy(&v3, x3, sizeof v3);
  for (int s = 0; s < n_ops; ++s) {
    const float h1 = hr[4 * s], h2 = hr[4 * s + 1], h3 = hr[4 * s + 2], t1 = ht[4 * s], t2 = ht[4 * s + 1],
                t3 = ht[4 * s + 2];
    const F8 p = Two_Pi_F * (h1 * v1 + h2 * v2 + h3 * v3 + t1 + t2 + t3);
    std::memcpy(phi + static_cast<std::size_t>(s) * static_cast<std::size_t>(n), &p, sizeof p);
  }
}

VX_STRF_SIMD void Anisotropic_Arguments(int n, const float u[6], const float* const beta[6], float* __restrict arg) {
  const float* __restrict b11 = beta[0];
  const float* __restrict b22 = beta[1];
  const float* __restrict b33 = beta[2];
  const float* __restrict b12 = beta[3];
  const float* __restrict b13 = beta[4];
  const float* __restrict b23 = beta[5];
  const float u0 = u[0], u1 = u[1], u2 = u[2], u3 = u[3], u4 = u[4], u5 = u[5];
  for (int j = 0; j < n; ++j)
    arg[j] = -(b11[j] * u0 + b22[j] * u1 + b33[j] * u2 + 2.0f * b12[j] * u3 + 2.0f * b13[j] * u4 + 2.0f * b23[j] * u5);
}

VX_STRF_SIMD void Add_Terms(int n, int o, const int* __restrict first, const int* __restrict last,
                            const float* __restrict t, const float* __restrict v, float factor, float* __restrict sum) {
  add_terms<false>(n, o, first, last, t, v, factor, sum);
}

VX_STRF_SIMD void Sum_Operator_Terms(int n_ops, int n, const int* o, const int* __restrict first,
                                     const int* __restrict last, const float* __restrict t, const float* __restrict v,
                                     float* __restrict sum) {
  if (n_ops <= 0) {
    for (int j = 0; j < n; ++j) sum[j] = 0.0f;
    return;
  }
  const std::size_t step = static_cast<std::size_t>(n);
  // A few atoms leave the vector loop over the atoms unused: each atom's chain of additions is then run whole,
  // down its column of terms, which saves a pass over the sums per operator.
  if (n < 8 && !first && !t) {
    for (int j = 0; j < n; ++j) {
      const float* __restrict column = v + j;
      float a = 0.0f;
      for (int s = 0; s < n_ops; ++s) a += column[static_cast<std::size_t>(s) * step];
      sum[j] = a;
    }
    return;
  }
  add_terms<true>(n, o[0], first, last, t, v, 1.0f, sum);
  for (int s = 1; s < n_ops; ++s) {
    const std::size_t at = static_cast<std::size_t>(s) * step;
    add_terms<false>(n, o[s], first, last, t ? t + at : nullptr, v + at, 1.0f, sum);
  }
}

// Each atom's chain of additions runs in its lane: the operators' terms of all atoms are one unaligned group of
// eight a step.
VX_STRF_SIMD void Sum_Operator_Terms_Of_Few_Atoms(int n_ops, int n, const float* __restrict v,
                                                  float* __restrict sum) {
  F8 a = {};
  for (int s = 0; s < n_ops; ++s) {
    F8 terms;
    std::memcpy(&terms, v + static_cast<std::size_t>(s) * static_cast<std::size_t>(n), sizeof terms);
    a = a + terms;
  }
  // The whole group is stored: a loop over the atoms' lanes alone becomes a call of memcpy.
  std::memcpy(sum, &a, sizeof a);
}

namespace {

// The eight lanes of v added as a fixed tree, the same in either form.
[[gnu::always_inline]] inline float lane_total(const F8& v) {
  return ((v[0] + v[4]) + (v[2] + v[6])) + ((v[1] + v[5]) + (v[3] + v[7]));
}

}  // namespace

// Eight chains a sum, atom j in chain j mod 8, added as a fixed tree at the end: one chain in the atoms' order
// would wait on each addition in turn, which set the time of a large structure.
VX_STRF_SIMD void Sum_Atom_Terms(int n, const float* __restrict p, const float* __restrict q,
                                 const float* __restrict re, float im, float sums[4]) {
  F8 pr = {}, pi = {}, qr = {}, qi = {};
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    F8 pv, qv, rv;
    std::memcpy(&pv, p + j, sizeof pv);
    std::memcpy(&qv, q + j, sizeof qv);
    std::memcpy(&rv, re + j, sizeof rv);
    pr += pv * rv;
    pi += pv * im;
    qr += qv * rv;
    qi += qv * im;
  }
  if (j < n) {
    // The last atoms as one more group, its spare lanes zero (which adds +0 to chains that start at +0).
    float pt[8] = {}, qt[8] = {}, rt[8] = {};
    for (int l = 0; j + l < n; ++l) {
      pt[l] = p[j + l];
      qt[l] = q[j + l];
      rt[l] = re[j + l];
    }
    F8 pv, qv, rv;
    std::memcpy(&pv, pt, sizeof pv);
    std::memcpy(&qv, qt, sizeof qv);
    std::memcpy(&rv, rt, sizeof rv);
    pr += pv * rv;
    pi += pv * im;
    qr += qv * rv;
    qi += qv * im;
  }
  sums[0] = lane_total(pr);
  sums[1] = lane_total(pi);
  sums[2] = lane_total(qr);
  sums[3] = lane_total(qi);
}

VX_STRF_SIMD void Isotropic_Arguments(int n, const float* __restrict b, float s2, float* __restrict arg) {
  for (int j = 0; j < n; ++j) arg[j] = -b[j] * s2;
}

VX_STRF_SIMD void Atom_Terms(int n, const float* __restrict occ, const float* __restrict tiso,
                             const int* __restrict place, int n_f, const float* __restrict f,
                             const float* __restrict fpp, float* __restrict p, float* __restrict q) {
  int j = 0;
  if (n_f <= 8) {
    // Up to eight factors fit one register each: eight atoms take theirs by one permutation of its lanes rather than
    // by a gather from memory.
    using I8 = int __attribute__((vector_size(32)));
    float ft[8] = {}, fppt[8] = {};
    for (int i = 0; i < n_f; ++i) {
      ft[i] = f[i];
      fppt[i] = fpp[i];
    }
    F8 fv, fppv;
    std::memcpy(&fv, ft, sizeof fv);
    std::memcpy(&fppv, fppt, sizeof fppv);
    for (; j + 8 <= n; j += 8) {
      I8 k;
      F8 o, t;
      std::memcpy(&k, place + j, sizeof k);
      std::memcpy(&o, occ + j, sizeof o);
      std::memcpy(&t, tiso + j, sizeof t);
      const F8 pv = o * (t * __builtin_shuffle(fv, k));
      const F8 qv = o * (t * __builtin_shuffle(fppv, k));
      std::memcpy(p + j, &pv, sizeof pv);
      std::memcpy(q + j, &qv, sizeof qv);
    }
  }
  for (; j < n; ++j) {
    const int k = place[j];
    p[j] = occ[j] * (tiso[j] * f[k]);
    q[j] = occ[j] * (tiso[j] * fpp[k]);
  }
}

}  // namespace Vardex_Nuclear_Structure_Factor::detail
