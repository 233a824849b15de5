// Fast structure factors without derivatives: the atom-by-reflection scattering table and the nuclear kernel.
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Fast_Structure_Factor {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
using Vardex_Dimensions::MaxPOINT;
using Vardex_Dimensions::N_SPE;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace FE = Vardex_Front_End;

namespace {

using Vardex_Constants::Two_Pi_F;

// Indices h, k, l of a packed reflection code (its sign ignored).
void unpack(int code, int& h, int& k, int& l) {
  const int u = std::abs(code);
  h = (u / 65536) % 256 - 128;
  k = (u / 256) % 256 - 128;
  l = u % 256 - 128;
}

// The wavelength of the phase's integrated-intensity data in the pattern: the simulation's own when it has one.
float phase_wavelength(int pattern) {
  if (RD::Run.SC_Lambda > 0.0f) return RD::Run.SC_Lambda;
  return RD::Pattern(pattern).Lambda1;
}

bool species_slot(int k) { return k >= 1 && k <= N_SPE; }

// Scattering factor of chemical species s at s2: tabulated nodes when the pattern interpolates that slot, else
// the four Gaussians, with f' (or the neutron length); electrons by Mott-Bethe from the Gaussians only.
float species_factor(int pattern, int phase, int s, float s2) {
  if (s <= 0 || !species_slot(s)) return 0.0f;
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && s <= -nsc && SD::Species_Node_Count(s, pattern) > 0) {
    float f = 0.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), s, f);
    return f + SD::Species_Fp(s, pattern);
  }
  float f = 0.0f;
  for (int i = 0; i < 4; ++i)
    f += SD::Species_Coef(2 * i + 1, s, pattern) * std::exp(-SD::Species_Coef(2 * i + 2, s, pattern) * s2);
  f += SD::Species_Coef(9, s, pattern) + SD::Species_Fp(s, pattern);
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4) f = 0.023934f * (SD::Species_Coef(11, s, pattern) - f) / s2;
  return f;
}

// Magnetic form factor <j0> of magnetic species w at s2. A negative w (a multipole object) takes the <j0> of its
// radial slot |w|.
float magnetic_factor(int pattern, int w, float s2) {
  w = std::abs(w);
  if (!species_slot(w)) return 0.0f;
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && w <= -nsc) {
    float g = 0.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), w, g);
    return g;
  }
  auto c = [&](int i) { return SD::Species_Coef(i, w, pattern); };
  return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
}

// The cosine alone, kept out of line so that the compiler does not fuse it with the sine of the acentric loop into
// one sincosf call.
[[gnu::noinline]] float cos_only(float a) { return std::cos(a); }

}  // namespace

void Set_Scattering_Table(int pattern, int phase, int offset, int last, int first, const M3<float>& q,
                          const Extinction_Call& extinction) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const int nat = std::max(RD::Phase(phase).Nat, 0);
  const std::int64_t nref = static_cast<std::int64_t>(last) - first + 1;
  const std::int64_t entries = nref * nat;
  if (entries > MaxPOINT) {
    const int shown = static_cast<int>(std::min<std::int64_t>(entries, std::numeric_limits<int>::max()));
    FE::Write_Message("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", shown, 0.0f, 1);
    FE::Fatal_Stop(" To overcome this problem increase MaxPOINT above NATM x NREF in vardex.dim", 1);
    return;
  }
  if (last < first) return;
  // Reflections outside the pattern's arrays have no entry to read; their table rows are left as they are.
  const int top = std::min(last, D::IREFS.ubound(1));
  const int bottom = std::max(first, D::IREFS.lbound(1));
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const float phase_lambda = phase_wavelength(pattern);
  const float m11 = q(1, 1), m22 = q(2, 2), m33 = q(3, 3), m12 = q(1, 2), m13 = q(1, 3), m23 = q(2, 3);
  for (int r = top; r >= bottom; --r) {
    int n = D::IHKL(r, pattern);
    float e = 1.0f;
    if (n == 0) {
      e = 0.0f;
      n = 1;
    }
    n = std::clamp(n, 1, Vardex_Dimensions::N_EQ);
    int h, k, l;
    unpack(D::IREFS(r, pattern), h, k, l);
    const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(n);
    const V3<float> hr{static_cast<float>(h) + e * kv.K(1), static_cast<float>(k) + e * kv.K(2),
                       static_cast<float>(l) + e * kv.K(3)};
    const float H = hr(1), K = hr(2), L = hr(3);
    const float s2 = 0.25f * (m11 * H * H + m22 * K * K + m33 * L * L + m12 * H * K + m13 * H * L + m23 * K * L);
    const float lambda = pp.Jtyp == -1 ? D::REFS(r, 5, pattern) : phase_lambda;
    if (extinction) extinction(pattern, r, phase, hr, s2, lambda);
    int row = static_cast<int>((static_cast<std::int64_t>(last) - r) * nat);
    for (int j = 1; j <= nat; ++j) {
      ++row;
      const int a = offset + j;
      if (a < 1 || a > Vardex_Dimensions::NATS) continue;
      D::VAR(row, 1) = species_factor(pattern, phase, SD::Atom_Species(a, pattern), s2);
      const int w = SD::Atom_Mag_Species(a, pattern);
      if (w != 0) D::VAR(row, 2) = magnetic_factor(pattern, w, s2);
    }
  }
}

void Prepare_Reflection_Operators(int phase, int nsym, const V3<float>& h, Reflection_Operators& ops) {
  ops.Count = 0;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  nsym = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);
  for (int i = 1; i <= nsym; ++i) {
    const RD::Operator_Record& op = ph.Op(i);
    const int rot = std::abs(op.Rot);
    if (rot < 1 || rot > 36) continue;
    const float sg = op.Rot < 0 ? -1.0f : 1.0f;
    float* hp = ops.Hp[ops.Count];
    for (int c = 1; c <= 3; ++c)
      hp[c - 1] = sg * (h(1) * static_cast<float>(CS::Standard_Rotations(rot, 1, c)) +
                        h(2) * static_cast<float>(CS::Standard_Rotations(rot, 2, c)) +
                        h(3) * static_cast<float>(CS::Standard_Rotations(rot, 3, c)));
    for (int c = 1; c <= 3; ++c) ops.Ht[ops.Count][c - 1] = h(c) * op.Tr(c);
    ++ops.Count;
  }
}

Nuclear_Atom_Parts Nuclear_Atom_Sums(const Reflection_Operators& ops, int pattern, int atom, const float (&x)[3],
                                     float f, float s2, bool sines) {
  Nuclear_Atom_Parts p;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || atom < 1 || atom > Vardex_Dimensions::NATS) return p;
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  const float b11 = at.Val(RD::atom::Beta_First), b22 = at.Val(RD::atom::Beta_First + 1),
              b33 = at.Val(RD::atom::Beta_First + 2), b12 = at.Val(RD::atom::Beta_First + 3),
              b13 = at.Val(RD::atom::Beta_First + 4), b23 = at.Val(RD::atom::Beta_First + 5);
  // An isotropic atom has T = exp(-0) = 1 at every operator: the exponential is left out, with the same bits.
  const bool anisotropic = b11 != 0.0f || b22 != 0.0f || b33 != 0.0f || b12 != 0.0f || b13 != 0.0f || b23 != 0.0f;
  const float dw = std::exp(-at.Val(RD::atom::Biso) * s2);
  const float w = at.Val(RD::atom::Occ) * dw;
  const int m = std::abs(SD::Atom_Species(atom, pattern));
  const float fpp = m != 0 && species_slot(m) ? w * SD::Species_Fpp(m, pattern) : 0.0f;
  // T at operator i, and psi = 2 pi (h'.x + h.t) summed left to right as written.
  auto T = [&](const float* hp) {
    return anisotropic ? std::exp(-(b11 * hp[0] * hp[0] + b22 * hp[1] * hp[1] + b33 * hp[2] * hp[2] +
                                    2.0f * b12 * hp[0] * hp[1] + 2.0f * b13 * hp[0] * hp[2] +
                                    2.0f * b23 * hp[1] * hp[2]))
                       : 1.0f;
  };
  auto psi = [&](int i) {
    const float* hp = ops.Hp[i];
    const float* ht = ops.Ht[i];
    return Two_Pi_F * (hp[0] * x[0] + hp[1] * x[1] + hp[2] * x[2] + ht[0] + ht[1] + ht[2]);
  };
  float C = 0.0f, S = 0.0f;
  if (sines) {
    for (int i = 0; i < ops.Count; ++i) {
      const float t = T(ops.Hp[i]), a = psi(i);
      C += t * std::cos(a);
      S += t * std::sin(a);
    }
  } else {
    // A centric phase needs no sine: cosf alone gives the bits of the cosine of sincosf, at less cost.
    for (int i = 0; i < ops.Count; ++i) C += T(ops.Hp[i]) * cos_only(psi(i));
  }
  p.A = C * f * w;
  p.A2 = C * fpp;
  if (sines) {
    p.B = S * f * w;
    p.B2 = S * fpp;
  }
  return p;
}

float Nuclear_Intensity(int pattern, int refl, int phase, float A, float B, float A2, float B2) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return 0.0f;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  if (refl >= D::ASFA.lbound(1) && refl <= D::ASFA.ubound(1)) {
    if (pp.Irf == 3 || pp.Irf == -4) {
      // The fixed parts are read on the scale of the whole structure factor, which the multiplicity applied below
      // restores: added undivided they would count Multiplicity_R times (twice in a centrosymmetric phase).
      const float m = ph.Multiplicity_R;
      A += m != 0.0f ? D::ASFA(refl, pattern) / m : 0.0f;
      B += m != 0.0f ? D::BSFA(refl, pattern) / m : 0.0f;
    } else {
      D::ASFA(refl, pattern) = A - B2;
      D::BSFA(refl, pattern) = A2 + B;
    }
  }
  float F2 = A * A + B * B + A2 * A2 + B2 * B2;
  // The cross term gives the reflection's own modulus; without it F2 is the mean over the Friedel pair.
  if (std::abs(pp.Irf) == 4 && std::abs(RD::Run.ipow) < 2) F2 += 2.0f * (A2 * B - B2 * A);
  return static_cast<float>(ph.Multiplicity) * F2;
}

namespace {

// One kernel for the atoms' own positions (xyz null) and for positions derived elsewhere, so that both give the
// same bits from the same operations. The operators' products with h are formed once per reflection, not per atom.
void nuclear_fast(int pattern, int r_top, int refl, int phase, int nsym, int nat, int offset, int cen,
                  const V3<float>& h, float s2, const std::vector<float> (*xyz)[3], float& f2) {
  f2 = 0.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  if (xyz)
    for (const std::vector<float>& c : *xyz)
      if (c.size() < static_cast<size_t>(nat)) return;
  const bool sines = cen == 1;
  thread_local Reflection_Operators ops;
  Prepare_Reflection_Operators(phase, nsym, h, ops);
  float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
  for (int j = 1; j <= nat; ++j) {
    const int n = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(n);
    const size_t i = static_cast<size_t>(j - 1);
    const float x[3] = {xyz ? (*xyz)[0][i] : at.Val(RD::atom::X), xyz ? (*xyz)[1][i] : at.Val(RD::atom::Y),
                        xyz ? (*xyz)[2][i] : at.Val(RD::atom::Z)};
    const std::int64_t row = (static_cast<std::int64_t>(r_top) - refl) * nat + j;
    const float f = row >= D::VAR.lbound(1) && row <= D::VAR.ubound(1) ? D::VAR(static_cast<int>(row), 1) : 0.0f;
    const Nuclear_Atom_Parts p = Nuclear_Atom_Sums(ops, pattern, n, x, f, s2, sines);
    A += p.A;
    A2 += p.A2;
    if (sines) {
      B += p.B;
      B2 += p.B2;
    }
  }
  f2 = Nuclear_Intensity(pattern, refl, phase, A, B, A2, B2);
}

}  // namespace

void Strf_Nuclear_Fast(int pattern, int r_top, int refl, int phase, int nsym, int nat, int offset, int cen,
                       const V3<float>& h, float s2, float& f2) {
  nuclear_fast(pattern, r_top, refl, phase, nsym, nat, offset, cen, h, s2, nullptr, f2);
}

void Strf_Nuclear_Fast_At(int pattern, int r_top, int refl, int phase, int nsym, int nat, int offset, int cen,
                          const V3<float>& h, float s2, const std::vector<float> (&xyz)[3], float& f2) {
  nuclear_fast(pattern, r_top, refl, phase, nsym, nat, offset, cen, h, s2, &xyz, f2);
}

}  // namespace Vardex_Fast_Structure_Factor
