// The orbital (p, d, f), sp-hybrid and multipole form-factor models, the <jl> model and their dispatch.
#include "form_factors/Vardex_Magnetic_Form_Factors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "constants/Vardex_Constants.hpp"
#include "form_factors/Vardex_Radial_Integrals.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Harmonics.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "utilities/ORVL_Console_Messages.hpp"

namespace Vardex_Magnetic_Form_Factors {

namespace {

// The orbital phases are parameters of the run: their reduced values go back into the atom's slots.
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace RI = Vardex_Radial_Integrals;
namespace SD = Vardex_Scattering_Data;
namespace FE = Vardex_Front_End;
namespace A = Vardex_Run_Data::atom;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Rad_Per_Deg_F;
using RI::Bohr_Radius_F;
using RI::Zeff_Message;

// The factor serves twice: it turns s2 into |Q| by q = 4 pi sqrt(s2), so s2 = 0.25 gives q =
// 6.283, and it is the 4 pi in front of the harmonic sums below.
constexpr float Four_Pi_F = 4.0f * Pi_F;
constexpr int F0 = A::Form_First;  // FF1

const char* const Zero_Norm = "Zero norm of an orbital, nothing is calculated";

// Sets all requested outputs to zero after the message, so the caller of a model with vanishing
// amplitudes goes on with defined values.
void zero_norm(float& fre, float& fim, Slot_Derivatives* dre, Slot_Derivatives* dim) {
  ORVL_Console_Messages::Print_Error_Report(Zero_Norm, 6);
  fre = fim = 0.0f;
  if (dre != nullptr) dre->fill(0.0f);
  if (dim != nullptr) dim->fill(0.0f);
}

// The number picks the radial function in orbital_form: 0 to l takes the tabulated integrals, a
// value above l the hydrogen-like function with that n, a negative one the Slater function with
// power -v. An atom without a species record gives 0 and so falls under the tabulated case.
int radial_model(int atom) {
  const int spc = RD::Atoms(atom).Spc;
  return spc >= 1 && spc <= RD::N_OBJECTS ? RD::Orbitals(spc).Ints(2) : 0;
}

// The 0 returned for a pattern out of range is refused by Species_Jl_Integrals, which then yields
// zero integrals.
int magnetic_species(int pattern, int atom) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT) return 0;
  return std::abs(SD::Atom_Mag_Species(atom, pattern));
}

// The real harmonics y(l, m, kind) of one direction for every l up to 6, as Real_Spherical_Harmonic defines them
// (the same normalisation of the direction, Legendre recurrence and normalisation; cos(m phi) and sin(m phi) from the
// direction cosines rather than from its angle), all at once: a model needs up to 28 of them per operator.
struct Harmonic_Values {
  // y(l, m, +) at l^2 + l + m, y(l, m, -) at l^2 + l - m for m > 0, and a 0 for the kind - of m = 0 last;
  // harmonic_values sets the orders it is asked for, no others.
  std::array<float, 50> Y;
  // Orders 0 to 6 fill elements 0 to 48, since (6 + 1)^2 = 49, which leaves element 49 free for
  // the constant 0.
  static constexpr int Zero = 49;
  // For l = 2 the centre is element 6: (2, 1, +) is 7, (2, 1, -) is 5, and (2, 0, -) goes to Zero
  // because sin(0 phi) vanishes.
  static int index(int l, int m, int kind) { return kind >= 1 ? l * l + l + m : m == 0 ? Zero : l * l + l - m; }
  float operator()(int l, int m, int kind) const { return Y[static_cast<size_t>(index(l, m, kind))]; }
};

// The loop builds (l - m)!/(l + m)! by division instead of forming the factorials. For l = 2, m =
// 1 it divides by 2 and 3, so the ratio is 1/6 and the result sqrt(5/12)/sqrt(pi) = 0.3642. Orders
// m > 0 carry an extra sqrt(2), as the real cosine and sine harmonics need.
double normalisation(int l, int m) {
  const double sqrt_pi = std::sqrt(Vardex_Constants::Pi);
  if (m == 0) return std::sqrt(static_cast<double>(2 * l + 1)) / (2.0 * sqrt_pi);
  double ratio = 1.0;
  for (int k = l - m + 1; k <= l + m; ++k) ratio /= static_cast<double>(k);
  return std::sqrt(static_cast<double>(2 * l + 1) * ratio / 2.0) / sqrt_pi;
}

void harmonic_values(int lmax, const V3<float>& r, Harmonic_Values& h) {
  // The tables norm and rec and the array Y all end at order 6.
  lmax = std::min(lmax, 6);
  // Only the orders up to lmax are read back.
  std::fill_n(h.Y.begin(), (lmax + 1) * (lmax + 1), 0.0f);
  // The fill above reaches element 48 at most, so this element has to be set by itself; a term of
  // kind - with m = 0 would otherwise read an unset value.
  h.Y[Harmonic_Values::Zero] = 0.0f;
  // y(0, 0) does not depend on the direction, so it is set before the early returns; a zero vector
  // then still has its spherical part while the higher orders stay 0.
  h.Y[0] = 0.28209478f;
  const float q = r(1) * r(1) + r(2) * r(2) + r(3) * r(3);
  V3<float> u = r;
  if (std::fabs(q - 1.0f) > 2.0e-5f) {
    // A vector shorter than about 0.003 has no usable direction, and dividing by its length would
    // only amplify rounding.
    if (q <= 1.0e-5f) return;
    u = r / std::sqrt(q);
  }
  const float ct = u(3);
  if (std::fabs(ct) > 1.0f) return;
  // cos(m phi) and sin(m phi) by the angle-addition recurrence from the direction itself (phi = 0 on the axis).
  float cphi = 1.0f, sphi = 0.0f;
  // Close to the polar axis u(1) and u(2) are rounding noise and their ratio to rho has no
  // meaning, so the azimuth stays at 0.
  if (!(std::fabs(1.0f - ct) < 1.0e-5f || std::fabs(1.0f + ct) < 1.0e-5f)) {
    const float rho = std::sqrt(u(1) * u(1) + u(2) * u(2));
    if (rho > 0.0f) cphi = u(1) / rho, sphi = u(2) / rho;
  }
  static const auto norm = [] {
    std::array<std::array<float, 7>, 7> t{};
    for (int l = 0; l <= 6; ++l)
      for (int m = 0; m <= l; ++m) t[static_cast<size_t>(l)][static_cast<size_t>(m)] = static_cast<float>(normalisation(l, m));
    return t;
  }();
  // The product form keeps its digits when ct is close to 1 or -1, where 1 - ct * ct would lose
  // them.
  const float st = std::sqrt((1.0f - ct) * (1.0f + ct));
  // Stores one P_l^m as the pair of cosine and sine harmonics around the centre l * l + l; for m =
  // 0 there is no sine partner to store.
  auto put = [&](int l, int m, float p, float c, float sn) {
    const float pn = p * norm[static_cast<size_t>(l)][static_cast<size_t>(m)];
    h.Y[static_cast<size_t>(l * l + l + m)] = pn * c;
    if (m > 0) h.Y[static_cast<size_t>(l * l + l - m)] = pn * sn;
  };
  if (lmax <= 2) {
    // The dipoles and quadrupoles, the orders most models stop at, written out: P_l^m of the recurrence below.
    if (lmax >= 1) {
      put(1, 0, ct, 1.0f, 0.0f);
      put(1, 1, -st, cphi, sphi);
    }
    // The factors stand in the order in which the general recurrence would multiply them, so both
    // paths should be changed together. For u = (0.6, 0, 0.8), ct = 0.8 and st = 0.6 give P =
    // 0.46, -1.44 and 1.08 for m = 0, 1 and 2.
    if (lmax == 2) {
      const float c2 = cphi * cphi - sphi * sphi, s2 = sphi * cphi + cphi * sphi;
      put(2, 0, ct * 1.5f * ct - 0.5f, 1.0f, 0.0f);
      put(2, 1, ct * 3.0f * -st, cphi, sphi);
      put(2, 2, -st * (-3.0f * st), c2, s2);
    }
    return;
  }
  // The recurrence's two factors (2l - 1)/(l - m) and (l + m - 1)/(l - m), formed once.
  static const auto rec = [] {
    std::array<std::array<std::array<float, 2>, 7>, 7> t{};
    // The inner loop stops at m = l - 2 because the two lowest orders for a given m come from
    // closed forms; the denominators l - m are therefore at least 2.
    for (int l = 2; l <= 6; ++l)
      for (int m = 0; m <= l - 2; ++m)
        t[static_cast<size_t>(l)][static_cast<size_t>(m)] = {static_cast<float>(2 * l - 1) / static_cast<float>(l - m),
                                                             static_cast<float>(l + m - 1) / static_cast<float>(l - m)};
    return t;
  }();
  // P_l^m for l = m .. lmax in one pass of the recurrence Associated_Legendre runs for each l.
  float cm = 1.0f, sm = 0.0f;
  float pmm = 1.0f;
  // The outer loop steps P_m^m and the pair cos(m phi), sin(m phi) from m - 1 to m, so the orders
  // m must be taken in rising sequence. The inner loop then climbs in l with m held.
  for (int m = 0; m <= lmax; ++m) {
    if (m > 0) {
      pmm *= -static_cast<float>(2 * m - 1) * st;
      // The new cosine waits in c1 because the sine on the next line still needs the old one.
      const float c1 = cm * cphi - sm * sphi;
      sm = sm * cphi + cm * sphi;
      cm = c1;
    }
    // p0 and p1 start as P_m^m and P_(m+1)^m, the two values from which the recurrence makes order
    // m + 2; after that they slide up by one order per step.
    float p0 = pmm, p1 = ct * static_cast<float>(2 * m + 1) * pmm;
    for (int l = m; l <= lmax; ++l) {
      float plm = p0;
      if (l == m + 1) plm = p1;
      if (l >= m + 2) {
        // Within this block r is the pair of recurrence factors and hides the direction passed in.
        const auto& r = rec[static_cast<size_t>(l)][static_cast<size_t>(m)];
        const float p2 = ct * r[0] * p1 - r[1] * p0;
        p0 = p1;
        p1 = p2;
        plm = p2;
      }
      if (l == 0) continue;
      put(l, m, plm, cm, sm);
    }
  }
}

// The factor that turns y(l, m) into the density harmonic of the library (|d| integrates to 2, d(0,0) = 1/(4 pi)).
double density_factor(int l, int m) {
  // The two harmonic definitions differ by a constant for given l and m, so one quotient taken at
  // a suitable direction holds for all directions. The table is formed once, from the kind +
  // alone, and mult_form applies the factor to both kinds.
  static const auto table = [] {
    std::array<std::array<double, 7>, 7> t{};
    // Three unit vectors, because a harmonic can vanish at one of them: the last has x = 0, where
    // cos(phi) and with it the m = 1 cosine harmonic is 0. The direction with the largest |y| is
    // used, which keeps the quotient away from a division by a value near zero.
    const std::array<V3<float>, 3> probe{V3<float>{0.48f, 0.36f, 0.8f}, V3<float>{0.8f, 0.0f, 0.6f},
                                         V3<float>{0.0f, 0.6f, 0.8f}};
    for (int l2 = 0; l2 <= 6; ++l2)
      for (int m2 = 0; m2 <= l2; ++m2) {
        float best = 0.0f, dh = 0.0f;
        for (const V3<float>& v : probe) {
          const float y = ORVL_Harmonics::Real_Spherical_Harmonic(l2, m2, 1, v);
          if (std::fabs(y) > std::fabs(best)) best = y, dh = ORVL_Harmonics::Density_Harmonic(l2, m2, 1, v);
        }
        t[static_cast<size_t>(l2)][static_cast<size_t>(m2)] = best != 0.0f ? static_cast<double>(dh) / static_cast<double>(best) : 0.0;
      }
    return t;
  }();
  return table[static_cast<size_t>(l)][static_cast<size_t>(m)];
}

// The radial integrals of one atom at one |Q| serve every operator of a reflection: the last ones are kept with
// everything they depend on (the atom, the pattern, s2 and the radial parameters), per model.
template <int N>
struct Radial_Memo {
  int Atom = 0;
  std::array<float, N> Key{};
  // Exact comparison of floats is meant here: equal inputs give equal keys, and the smallest
  // change of a parameter forces a new calculation.
  bool matches(int atom, const std::array<float, N>& key) const { return atom == Atom && key == Key; }
  void keep(int atom, const std::array<float, N>& key) {
    Atom = atom;
    Key = key;
  }
  // Nothing kept while the values are rewritten: a stop in the middle leaves no key over half-written values.
  void forget() { Atom = -1; }
};

// Slots of component k (k >= 2 has a phase) of the orbital's parameter list.
int amplitude_slot(int k) { return k == 1 ? F0 + 1 : F0 + 2 + 2 * (k - 2); }
// The list runs occupation, first amplitude, then pairs of amplitude and phase: component 2 has F0
// + 2 and F0 + 3, component 3 has F0 + 4 and F0 + 5. Component 1 has no phase because it is the
// reference for the others.
int phase_slot(int k) { return F0 + 3 + 2 * (k - 2); }

// Builds the orbital's form: each harmonic of the coupling table is one term, its derivatives by the occupation, the
// amplitudes, the phases and the exponent carried beside it. Amplitudes without a norm leave the form empty.
void orbital_form(int l, int pattern, int atom, float s2, bool deriv, Harmonic_Form& f) {
  // There are 3, 5 or 7 components for l = 1, 2, 3, and the exponent follows the last phase. That
  // makes 2 nc + 1 slots, 7, 11 or 15, which has to agree with Model_Slot_Count.
  const int nc = 2 * l + 1;
  const int zeff_slot = F0 + 2 * nc;
  // The density is a product of two functions of order l, so its harmonics reach order 2l at most.
  f.reset(2 * l, F0, 2 * nc + 1);
  RD::Control_Atom_Record& a = RD::Atoms(atom);
  // This writes to the atom's own slots, so building a form changes run data even when no
  // derivatives are asked for.
  for (int k = 2; k <= nc; ++k) a.Val(phase_slot(k)) = Reduce_Phase(a.Val(phase_slot(k)));
  const float occ = a.Val(F0);
  std::array<float, 7> amp{}, ph{}, un{};
  float n2 = 0.0f;
  for (int k = 1; k <= nc; ++k) {
    amp[static_cast<size_t>(k - 1)] = a.Val(amplitude_slot(k));
    ph[static_cast<size_t>(k - 1)] = k == 1 ? 0.0f : a.Val(phase_slot(k)) * Rad_Per_Deg_F;
    n2 += amp[static_cast<size_t>(k - 1)] * amp[static_cast<size_t>(k - 1)];
  }
  const float norm = std::sqrt(n2);
  // The form has already been reset, so evaluate finds no terms and returns 0 for the value and
  // for the derivatives of the model's slots.
  if (norm <= 0.00001f) {
    ORVL_Console_Messages::Print_Error_Report(Zero_Norm, 6);
    return;
  }
  // With unit amplitudes the size of the moment rests on the occupation alone: amplitudes 3 and 4
  // with the rest 0 become 0.6 and 0.8, exactly as 6 and 8 would.
  for (int k = 0; k < nc; ++k) un[static_cast<size_t>(k)] = amp[static_cast<size_t>(k)] / norm;
  const float q = Four_Pi_F * std::sqrt(std::max(s2, 0.0f));
  const float zeff = a.Val(zeff_slot);
  const int v = radial_model(atom);
  const int species = v >= 0 && v <= l ? magnetic_species(pattern, atom) : 0;
  struct Orbital_Radial {
    Radial_Memo<5> Memo;
    vx::rt::FVec<float, 4> Jl{}, dJl{};
  };
  thread_local Orbital_Radial memo;
  // One memo serves the p, d and f models of a thread, hence l in the key. Pattern and species
  // share one element, for example 203 for pattern 2 and species 3.
  const std::array<float, 5> key{static_cast<float>(l), static_cast<float>(v), static_cast<float>(pattern * 100 + species),
                                 s2, zeff};
  vx::rt::FVec<float, 4>& jl = memo.Jl;
  vx::rt::FVec<float, 4>& djl = memo.dJl;
  // The tabulated integrals are read afresh: their coefficients are the species table's, not the atom's.
  const bool tabulated = v >= 0 && v <= l;
  const bool kept = !tabulated && memo.Memo.matches(atom, key);
  if (!kept) memo.Memo.forget();
  if (kept) {
    // kept from the previous call
  } else if (tabulated) {
    // The derivatives come back as 0 here, so the exponent slot has no effect and no derivative
    // with tabulated integrals.
    Species_Jl_Integrals(pattern, species, s2, jl, djl);
  } else if (v > l) {
    // A hydrogen-like function of order l exists for n of at least l + 1, which is why v > l
    // selects this branch.
    RI::Hydrogen_Radial_Integrals(v, l, 2 * l, zeff, q, jl, djl);
  } else {
    // The Slater exponent divides the derivative: a value at or below zero is refused as the hydrogen one is.
    if (!(zeff > 0.0f)) FE::Fatal_Stop(Zeff_Message, 1);
    // The integrals wanted are those of orders 0, 2, .. 2l, that is l + 1 of them: two for p,
    // three for d and four for f. The shorter results are copied to the front of the common
    // arrays, and the elements behind them are not set.
    if (l == 1) {
      vx::rt::FVec<float, 2> j{}, dj{};
      RI::Slater_Jl_Integrals(-v, 2 * l, zeff, q, j, dj);
      for (int k = 1; k <= 2; ++k) jl(k) = j(k), djl(k) = dj(k);
    } else if (l == 2) {
      vx::rt::FVec<float, 3> j{}, dj{};
      RI::Slater_Jl_Integrals(-v, 2 * l, zeff, q, j, dj);
      for (int k = 1; k <= 3; ++k) jl(k) = j(k), djl(k) = dj(k);
    } else {
      RI::Slater_Jl_Integrals(-v, 2 * l, zeff, q, jl, djl);
    }
  }
  // The shared arrays now hold tabulated values, so they are filed under atom 0 instead of the
  // real atom, which keeps a later call from taking them for that atom's hydrogen-like or Slater
  // integrals.
  if (tabulated) memo.Memo.keep(0, key);
  else memo.Memo.keep(atom, key);
  const Orbital_Coupling& c = Coupling_Coefficients(l);
  // cos and sin of the phase differences, once per pair and kept while the phases stay.
  struct Phase_Terms {
    Radial_Memo<8> Memo;
    std::array<std::array<float, 7>, 7> cs{}, sn{};
  };
  thread_local Phase_Terms trig;
  std::array<float, 8> pkey{};
  // The order l is part of the key because the unused phases of a smaller model are padded with 0
  // and could otherwise look like those of a larger one.
  pkey[0] = static_cast<float>(l);
  for (int k = 0; k < nc; ++k) pkey[static_cast<size_t>(k + 1)] = ph[static_cast<size_t>(k)];
  auto& cs = trig.cs;
  auto& sn = trig.sn;
  if (!trig.Memo.matches(atom, pkey)) {
    // Just the pairs with i <= j are filled. The coupling entries read element [K1 - 1][K2 - 1],
    // so the code relies on K1 <= K2 in that table.
    for (int i = 0; i < nc; ++i)
      for (int j = i; j < nc; ++j) {
        cs[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::cos(ph[static_cast<size_t>(i)] - ph[static_cast<size_t>(j)]);
        sn[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::sin(ph[static_cast<size_t>(i)] - ph[static_cast<size_t>(j)]);
      }
    trig.Memo.keep(atom, pkey);
  }
  const float scale = Four_Pi_F * occ;
  for (const Coupling_Harmonic& h : c.Harmonics) {
    // This is i^L of the plane-wave expansion for even L: +1, -1, +1, -1 for L = 0, 2, 4, 6. The
    // integral of order L sits at L/2 + 1, so L = 4 reads jl(3).
    const float sign = (h.L / 2) % 2 == 0 ? 1.0f : -1.0f;
    const float e = sign * jl(h.L / 2 + 1);
    // d: the harmonic's weight in the density; gk, gp: its derivatives by the normalised amplitudes and the phases.
    float d = 0.0f;
    std::array<float, 7> gk{}, gp{};
    for (const Coupling_Entry& t : h.Entries) {
      const size_t i = static_cast<size_t>(t.K1 - 1), j = static_cast<size_t>(t.K2 - 1);
      if (i == j) {
        d += un[i] * un[i] * t.G;
        gk[i] += 2.0f * un[i] * t.G;
      } else {
        // A mixed pair appears once in the table and stands for both orders of its two components,
        // hence the factor 2. With un = 0.6 and 0.8, equal phases and G = 0.5 it adds 0.48 to d.
        d += 2.0f * un[i] * un[j] * cs[i][j] * t.G;
        gk[i] += 2.0f * un[j] * cs[i][j] * t.G;
        gk[j] += 2.0f * un[i] * cs[i][j] * t.G;
        // The weight depends on the difference of the two phases, so the derivatives by them are
        // equal and opposite.
        const float dp = -2.0f * un[i] * un[j] * sn[i][j] * t.G;
        gp[i] += dp;
        gp[j] -= dp;
      }
    }
    const int term = f.add_term(h.L, h.M, h.Kind, scale * e * d, 0.0f);
    if (!deriv) continue;
    // The derivative is formed without the occupation instead of dividing the value by it, so it
    // stays right at occupation 0.
    f.add_slot(F0, term, Four_Pi_F * e * d, 0.0f);
    for (int j = 1; j <= nc; ++j) {
      float s = 0.0f;
      for (int k = 1; k <= nc; ++k) {
        // Derivative of normalised amplitude k by raw amplitude j. For raw amplitudes 3 and 4 the
        // norm is 5, and by the first one they are (1 - 0.36)/5 = 0.128 and -0.48/5 = -0.096. A
        // common scale of the amplitudes changes nothing, so the derivatives weighted with the
        // amplitudes sum to 0.
        const float jac = ((k == j ? 1.0f : 0.0f) - un[static_cast<size_t>(k - 1)] * un[static_cast<size_t>(j - 1)]) / norm;
        s += gk[static_cast<size_t>(k - 1)] * jac;
      }
      f.add_slot(amplitude_slot(j), term, scale * e * s, 0.0f);
      // The phases are refined in degrees while gp is per radian, which explains the extra factor.
      if (j >= 2) f.add_slot(phase_slot(j), term, Rad_Per_Deg_F * scale * e * gp[static_cast<size_t>(j - 1)], 0.0f);
    }
    f.add_slot(zeff_slot, term, scale * sign * djl(h.L / 2 + 1) * d, 0.0f);
  }
}

// The form at one direction: the value, and with both arrays the derivatives of the model's slots.
void evaluate(const Harmonic_Form& f, const V3<float>& u, float& fre, float& fim, Slot_Derivatives* dre,
              Slot_Derivatives* dim) {
  // The buffer is fixed, so a form may hold at most Max_Form_Terms terms.
  std::array<float, Max_Form_Terms> y{};
  Form_Harmonics(f, u, y.data());
  fre = fim = 0.0f;
  for (size_t t = 0; t < f.Terms.size(); ++t) fre += f.Terms[t].Re * y[t], fim += f.Terms[t].Im * y[t];
  if (dre == nullptr || dim == nullptr) return;
  // Just the slots of this model are cleared; the rest of the arrays is left to the caller, and
  // Multipole_Form_Factor clears them beforehand.
  for (int j = f.First_Slot; j < f.First_Slot + f.Slot_Count; ++j) (*dre)(j) = (*dim)(j) = 0.0f;
  for (const Slot_Term& s : f.Slots) {
    (*dre)(s.Slot) += s.Re * y[static_cast<size_t>(s.Term)];
    (*dim)(s.Slot) += s.Im * y[static_cast<size_t>(s.Term)];
  }
}

void orbital(int l, int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
             Slot_Derivatives* dre, Slot_Derivatives* dim) {
  // The form keeps the storage of its vectors between calls, and being local to the thread it can
  // be rebuilt without locking.
  thread_local Harmonic_Form f;
  const bool deriv = dre != nullptr && dim != nullptr;
  orbital_form(l, pattern, atom, s2, deriv, f);
  evaluate(f, u, fre, fim, dre, dim);
}

float ipow(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

}  // namespace

// The remainder keeps the sign of the angle: 370 becomes 10, -370 becomes -10 and 360 becomes 0.
// Cosine and sine are unaffected by the reduction.
float Reduce_Phase(float degrees) { return std::fmod(degrees, 360.0f); }

void Dipo_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre, Slot_Derivatives* dim) {
  orbital(1, pattern, atom, s2, u, fre, fim, dre, dim);
}
void Quad_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre, Slot_Derivatives* dim) {
  orbital(2, pattern, atom, s2, u, fre, fim, dre, dim);
}
void Hxap_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                      Slot_Derivatives* dre, Slot_Derivatives* dim) {
  orbital(3, pattern, atom, s2, u, fre, fim, dre, dim);
}

template <int N>
void Species_Jl_Integrals(int pattern, int species, float s2, vx::rt::FVec<float, N>& jl, vx::rt::FVec<float, N>& djl) {
  // A species or pattern out of range leaves these zeros as the result, as does an integral beyond
  // the fourth when N is 5. The derivatives stay 0 because tabulated integrals have no exponent to
  // refine.
  for (int k = 1; k <= N; ++k) jl(k) = djl(k) = 0.0f;
  if (species < 1 || species > Vardex_Dimensions::N_SPE || pattern < 1 || pattern > Vardex_Dimensions::NPATT) return;
  for (int k = 1; k <= std::min(N, 4); ++k) {
    // Each integral owns seven consecutive coefficients: the first uses 1 to 7, the second 8 to
    // 14, the third 15 to 21.
    const auto c = [&](int i) { return SD::Species_Coef(7 * (k - 1) + i, species, pattern); };
    const float g = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
    // The factor s2 makes the integrals above <j0> vanish at Q = 0, where <j0> itself is the sum
    // of coefficients 1, 3, 5 and 7.
    jl(k) = k == 1 ? g : s2 * g;
  }
}
template void Species_Jl_Integrals<3>(int, int, float, vx::rt::FVec<float, 3>&, vx::rt::FVec<float, 3>&);
template void Species_Jl_Integrals<4>(int, int, float, vx::rt::FVec<float, 4>&, vx::rt::FVec<float, 4>&);
template void Species_Jl_Integrals<5>(int, int, float, vx::rt::FVec<float, 5>&, vx::rt::FVec<float, 5>&);

// Returns the lowest even order up to highest_order whose seven coefficients are all exactly 0, or
// -1 if there is none. Orders above 6 are not looked at, and pattern and species must already be
// in range.
int Missing_Jl_Order(int pattern, int species, int highest_order) {
  for (int L = 0; L <= std::min(highest_order, 6); L += 2) {
    bool zero = true;
    for (int i = 1; i <= 7; ++i) zero = zero && SD::Species_Coef(7 * (L / 2) + i, species, pattern) == 0.0f;
    if (zero) return L;
  }
  return -1;
}

// ---------------------------------------------------------------- DISP
void Disp_Form_Factor(int atom, float s2, const V3<float>& u, float& fre, float& fim, Slot_Derivatives* dre,
                      Slot_Derivatives* dim) {
  fre = fim = 0.0f;
  RD::Control_Atom_Record& at = RD::Atoms(atom);
  // a, b and c weight the three p components and d the s function. The phases p1, p2 and p3 belong
  // to b, c and d, while a is the reference and has none.
  const int s_occ = F0, s_a = F0 + 1, s_b = F0 + 2, s_p1 = F0 + 3, s_c = F0 + 4, s_p2 = F0 + 5, s_d = F0 + 6,
            s_p3 = F0 + 7, s_zp = F0 + 8, s_zs = F0 + 9;
  for (const int s : {s_p1, s_p2, s_p3}) at.Val(s) = Reduce_Phase(at.Val(s));
  const float p1 = at.Val(s_p1) * Rad_Per_Deg_F, p2 = at.Val(s_p2) * Rad_Per_Deg_F, p3 = at.Val(s_p3) * Rad_Per_Deg_F;
  const float q = Four_Pi_F * std::sqrt(std::max(s2, 0.0f));
  const std::array<float, 4> A{at.Val(s_a), at.Val(s_b), at.Val(s_c), at.Val(s_d)};
  const float norm = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]);
  if (norm <= 1e-5f) {
    zero_norm(fre, fim, dre, dim);
    return;
  }
  const float a = A[0] / norm, b = A[1] / norm, c = A[2] / norm, d = A[3] / norm;
  const float occ = at.Val(s_occ), zp = at.Val(s_zp), zs = at.Val(s_zs);
  const int spc = at.Spc;
  const bool has_rec = spc >= 1 && spc <= RD::N_OBJECTS;
  const int np = has_rec ? std::abs(RD::Orbitals(spc).Ints(1)) : 0;
  const int ns = has_rec ? std::abs(RD::Orbitals(spc).Ints(2)) : 0;
  const bool slater = has_rec && RD::Orbitals(spc).Ints(3) < 0;
  struct Disp_Radial {
    Radial_Memo<6> Memo;
    vx::rt::FVec<float, 2> jp{}, djp{}, js{}, djs{}, j1{}, dj1{};
  };
  thread_local Disp_Radial memo;
  const std::array<float, 6> key{static_cast<float>(np), static_cast<float>(ns), slater ? 1.0f : 0.0f, s2, zp, zs};
  vx::rt::FVec<float, 2>&jp = memo.jp, &djp = memo.djp, &js = memo.js, &djs = memo.djs, &j1 = memo.j1, &dj1 = memo.dj1;
  const bool kept = memo.Memo.matches(atom, key);
  if (!kept) memo.Memo.forget();
  if (kept) {
    // kept from the previous operator
  } else if (!slater) {
    // The cross integral of the hydrogen-like functions is written for one shell.
    if (np != ns)
      FE::Fatal_Stop("DISP with hydrogen-like functions needs the same n for p and s (np = " + std::to_string(np) +
                         ", ns = " + std::to_string(ns) + ")",
                     1);
    // The p part needs orders 0 and 2, held in jp(1) and jp(2); the s part needs order 0 alone.
    // The cross integral is of order 1, with its derivatives by zp and zs in dj1(1) and dj1(2).
    RI::Hydrogen_Radial_Integrals(np, 1, 2, zp, q, jp, djp);
    RI::Hydrogen_Radial_Integrals(ns, 0, 0, zs, q, js, djs);
    RI::Hydrogen_SP_Cross_Integral(ns, zp, zs, q, j1, dj1);
  } else {
    if (!(zp > 0.0f) || !(zs > 0.0f)) FE::Fatal_Stop(Zeff_Message, 1);
    RI::Slater_Jl_Integrals(np, 2, zp, q, jp, djp);
    RI::Slater_Jl_Integrals(ns, 0, zs, q, js, djs);
    const float npf = static_cast<float>(np), nsf = static_cast<float>(ns);
    // Np and Ns normalise r^n exp(-z r), whose square integrates with r^2 to (2n + 2)!/(2z)^(2n +
    // 3). For n = 1 and z = 1 this gives 2^2.5/sqrt(24) = 1.1547. The product of both functions
    // has power np + ns and exponent zp + zs, as passed on below.
    const float Np = std::pow(2.0f * zp, npf + 1.5f) / std::sqrt(static_cast<float>(orvl_math_general::factorial(2 * np + 2)));
    const float Ns = std::pow(2.0f * zs, nsf + 1.5f) / std::sqrt(static_cast<float>(orvl_math_general::factorial(2 * ns + 2)));
    j1(1) = Np * Ns * ORVL_Harmonics::Slater_Radial_Integral(np + ns, 1, zp + zs, q);
    // Differentiating the exponential by either exponent brings down -r, which is the same
    // integral with the power raised by one. The other part of dj1 comes from the normalisation,
    // whose logarithmic derivative is (n + 1.5)/z.
    const float k1 = Np * Ns * ORVL_Harmonics::Slater_Radial_Integral(np + ns + 1, 1, zp + zs, q);
    dj1(1) = zp > 1e-4f ? ((npf + 1.5f) / zp) * j1(1) - k1 : 0.0f;
    dj1(2) = zs > 1e-4f ? ((nsf + 1.5f) / zs) * j1(1) - k1 : 0.0f;
  }
  memo.Memo.keep(atom, key);
  Harmonic_Values yv;
  harmonic_values(2, u, yv);
  const float y22m = yv(2, 2, -1), y21m = yv(2, 1, -1), y20 = yv(2, 0, 1), y21p = yv(2, 1, 1), y22p = yv(2, 2, 1),
              y11m = yv(1, 1, -1), y10 = yv(1, 0, 1), y11p = yv(1, 1, 1);
  const float c1 = std::cos(p1), c2 = std::cos(p2), c3 = std::cos(p3), c12 = std::cos(p1 - p2),
              c13 = std::cos(p1 - p3), c23 = std::cos(p2 - p3);
  const float g2 = 0.4370194f, g22 = 0.2185097f, g20a = 0.12615664f, g20c = 0.2523133f, g1 = 0.56418955f;
  // The weights of the quadrupole harmonics from pairs of p components, followed by those of the
  // dipole harmonics from p with s. With a = b = c both C22c and C20 cancel, since g20c is twice
  // g20a, and just the mixed terms remain.
  const float C22c = g22 * (a * a - b * b), C20 = -g20a * (a * a + b * b) + g20c * c * c, C21c = g2 * a * c * c2,
              C21s = g2 * b * c * c12, C22s = g2 * a * b * c1, C11c = g1 * d * a * c3, C10 = g1 * d * c * c23,
              C11s = g1 * d * b * c13;
  const float Q2 = C22s * y22m + C21s * y21m + C20 * y20 + C21c * y21p + C22c * y22p;
  const float Q1 = C11s * y11m + C10 * y10 + C11c * y11p;
  const float pp = a * a + b * b + c * c;
  // The p-p quadrupole has the factor i^2 and enters the real part with a minus sign; the p-s
  // dipole has the factor i and makes up the whole imaginary part. As pp + d * d = 1, the
  // spherical part is a weighted mean of the two radial integrals.
  const float bre = pp * jp(1) + d * d * js(1) - Four_Pi_F * jp(2) * Q2;
  const float bim = Four_Pi_F * j1(1) * Q1;
  fre = occ * bre;
  fim = occ * bim;
  if (dre == nullptr || dim == nullptr) return;
  Slot_Derivatives& dr = *dre;
  Slot_Derivatives& di = *dim;
  dr(s_occ) = bre;
  di(s_occ) = bim;
  // Partial derivatives in the normalised amplitudes a, b, c, d.
  const std::array<float, 4> dQ2{2.0f * g22 * a * y22p - 2.0f * g20a * a * y20 + g2 * c * c2 * y21p + g2 * b * c1 * y22m,
                                 -2.0f * g22 * b * y22p - 2.0f * g20a * b * y20 + g2 * c * c12 * y21m + g2 * a * c1 * y22m,
                                 2.0f * g20c * c * y20 + g2 * a * c2 * y21p + g2 * b * c12 * y21m, 0.0f};
  const std::array<float, 4> dQ1{g1 * d * c3 * y11p, g1 * d * c13 * y11m, g1 * d * c23 * y10,
                                 g1 * (a * c3 * y11p + c * c23 * y10 + b * c13 * y11m)};
  const std::array<float, 4> un{a, b, c, d};
  std::array<float, 4> dre_u{}, dim_u{};
  // These derivatives treat a, b, c and d as independent; the loop further down applies the
  // normalisation. The first three go with the p integral, the last with the s one.
  for (size_t k = 0; k < 4; ++k) {
    dre_u[k] = occ * ((k < 3 ? 2.0f * un[k] * jp(1) : 2.0f * d * js(1)) - Four_Pi_F * jp(2) * dQ2[k]);
    dim_u[k] = occ * Four_Pi_F * j1(1) * dQ1[k];
  }
  const std::array<int, 4> amp_slots{s_a, s_b, s_c, s_d};
  for (size_t j = 0; j < 4; ++j) {
    float sr = 0.0f, si = 0.0f;
    for (size_t k = 0; k < 4; ++k) {
      const float jac = ((k == j ? 1.0f : 0.0f) - un[k] * un[j]) / norm;
      sr += dre_u[k] * jac;
      si += dim_u[k] * jac;
    }
    dr(amp_slots[j]) = sr;
    di(amp_slots[j]) = si;
  }
  const float s1 = std::sin(p1), s2p = std::sin(p2), s3 = std::sin(p3), s12 = std::sin(p1 - p2),
              s13 = std::sin(p1 - p3), s23 = std::sin(p2 - p3);
  const float dQ2_1 = -g2 * b * c * s12 * y21m - g2 * a * b * s1 * y22m;
  const float dQ2_2 = -g2 * a * c * s2p * y21p + g2 * b * c * s12 * y21m;
  const float dQ1_1 = -g1 * d * b * s13 * y11m;
  const float dQ1_2 = -g1 * d * c * s23 * y10;
  const float dQ1_3 = g1 * d * (-a * s3 * y11p + c * s23 * y10 + b * s13 * y11m);
  dr(s_p1) = -Rad_Per_Deg_F * occ * Four_Pi_F * jp(2) * dQ2_1;
  dr(s_p2) = -Rad_Per_Deg_F * occ * Four_Pi_F * jp(2) * dQ2_2;
  // The s phase enters through the p-s products alone, so the real part does not depend on it.
  dr(s_p3) = 0.0f;
  di(s_p1) = Rad_Per_Deg_F * occ * Four_Pi_F * j1(1) * dQ1_1;
  di(s_p2) = Rad_Per_Deg_F * occ * Four_Pi_F * j1(1) * dQ1_2;
  di(s_p3) = Rad_Per_Deg_F * occ * Four_Pi_F * j1(1) * dQ1_3;
  // Each exponent acts on its own spherical integral, zp also on the quadrupole, and both act on
  // the cross integral in the imaginary part.
  dr(s_zp) = occ * (pp * djp(1) - Four_Pi_F * djp(2) * Q2);
  dr(s_zs) = occ * d * d * djs(1);
  di(s_zp) = occ * Four_Pi_F * dj1(1) * Q1;
  di(s_zs) = occ * Four_Pi_F * dj1(2) * Q1;
}

// ---------------------------------------------------------------- MULT
namespace {

// Builds the multipole form: one term per population of orders 4 to 1 whose exponent is positive, and the spherical
// one for both monopole terms.
void mult_form(int atom, float s2, bool deriv, Harmonic_Form& f) {
  f.reset(4, F0, 32);
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  const int spc = at.Spc;
  const bool has_rec = spc >= 1 && spc <= RD::N_OBJECTS;
  const auto power = [&](int i) { return has_rec ? RD::Orbitals(spc).Ints(i) : 0; };
  const float q = Four_Pi_F * std::sqrt(std::max(s2, 0.0f));
  // The six radial terms (orders 4, 3, 2, 1, the second and the first spherical one), kept per atom and |Q|.
  struct Mult_Radial {
    Radial_Memo<13> Memo;
    std::array<float, 6> J{}, dJ{};
  };
  thread_local Mult_Radial memo;
  // The three lists run in parallel, from order 4 down to the first spherical term. Later code
  // addresses memo.J by these positions, so their sequence must match the table of orders and the
  // indices 4 and 5 of the spherical terms.
  const std::array<int, 6> zed_slots{F0 + 31, F0 + 21, F0 + 13, F0 + 7, F0 + 3, F0 + 1};
  const std::array<int, 6> orders_l{4, 3, 2, 1, 0, 0};
  const std::array<int, 6> power_index{6, 5, 4, 3, 2, 1};
  std::array<float, 13> key{};
  key[0] = s2;
  for (size_t t = 0; t < 6; ++t) {
    key[1 + t] = at.Val(zed_slots[t]);
    key[7 + t] = static_cast<float>(power(power_index[t]));
  }
  if (!memo.Memo.matches(atom, key)) {
    memo.Memo.forget();
    for (size_t t = 0; t < 6; ++t) {
      // A term whose exponent is not positive is switched off: its integrals stay 0 and the loops
      // below skip it.
      memo.J[t] = memo.dJ[t] = 0.0f;
      const float zed = at.Val(zed_slots[t]);
      if (!(zed > 0.0f)) continue;
      const int n = power(power_index[t]);
      const float z = zed / Bohr_Radius_F;
      // Normalises r^n exp(-z r) itself, not its square, since a multipole is a density: the
      // integral with r^2 is (n + 2)!/z^(n + 3). For n = 2 and z = 1 the factor is 1/24.
      const float nf = ipow(z, n + 3) / static_cast<float>(orvl_math_general::factorial(n + 2));
      memo.J[t] = nf * ORVL_Harmonics::Slater_Radial_Integral(n, orders_l[t], z, q);
      // The first part comes from z^(n + 3) in the normalisation, the second from the exponential,
      // which raises the power by one. The final division is the chain rule from z back to the
      // refined exponent.
      memo.dJ[t] = ((static_cast<float>(n + 3) / z) * memo.J[t] -
                    nf * ORVL_Harmonics::Slater_Radial_Integral(n + 1, orders_l[t], z, q)) /
                   Bohr_Radius_F;
    }
    memo.Memo.keep(atom, key);
  }
  static const auto factors = [] {
    std::array<std::array<float, 7>, 7> t{};
    for (int l = 0; l <= 4; ++l)
      for (int m = 0; m <= l; ++m) t[static_cast<size_t>(l)][static_cast<size_t>(m)] = static_cast<float>(density_factor(l, m));
    return t;
  }();
  // Orders 4, 3, 2, 1: first population slot, exponent slot, sign, real part.
  struct Order {
    int L, first, zed;
    float sign;
    bool real;
  };
  // Sign and real part together are i^L: +1 for 4, -i for 3, -1 for 2 and +i for 1. An order has
  // 2L + 1 populations followed by its exponent, so order 2 takes F0 + 8 to F0 + 12 and then F0 +
  // 13.
  const std::array<Order, 4> orders{{{4, F0 + 22, F0 + 31, 1.0f, true},
                                     {3, F0 + 14, F0 + 21, -1.0f, false},
                                     {2, F0 + 8, F0 + 13, -1.0f, true},
                                     {1, F0 + 4, F0 + 7, 1.0f, false}}};
  for (size_t t = 0; t < orders.size(); ++t) {
    const Order& o = orders[t];
    if (!(at.Val(o.zed) > 0.0f)) continue;
    const float J = memo.J[t], dJ = memo.dJ[t];
    for (int m = -o.L; m <= o.L; ++m) {
      // The populations run from m = -L to L, negative m being the sine harmonic. Order 2 with m =
      // -1 is slot F0 + 9.
      const int slot = o.first + m + o.L;
      const float fac = Four_Pi_F * o.sign * factors[static_cast<size_t>(o.L)][static_cast<size_t>(std::abs(m))];
      const float v = fac * J * at.Val(slot);
      const int term = f.add_term(o.L, std::abs(m), m < 0 ? -1 : 1, o.real ? v : 0.0f, o.real ? 0.0f : v);
      if (!deriv) continue;
      // The derivative by the population is free of the population, so a multipole that starts at
      // 0 can still be refined.
      const float dp = fac * J, dz = fac * at.Val(slot) * dJ;
      f.add_slot(slot, term, o.real ? dp : 0.0f, o.real ? 0.0f : dp);
      f.add_slot(o.zed, term, o.real ? dz : 0.0f, o.real ? 0.0f : dz);
    }
  }
  // The two spherical terms: population slot, exponent slot, radial term.
  const float f00 = Four_Pi_F * factors[0][0];
  int spherical = -1;
  // Each triple holds the population slot, the exponent slot and the position in memo.J. Both
  // terms have the same harmonic, so whichever is active first creates the term and the other adds
  // to it.
  for (const std::array<int, 3> t : {std::array<int, 3>{F0 + 2, F0 + 3, 4}, std::array<int, 3>{F0, F0 + 1, 5}}) {
    if (!(at.Val(t[1]) > 0.0f)) continue;
    const float J = memo.J[static_cast<size_t>(t[2])], dJ = memo.dJ[static_cast<size_t>(t[2])];
    if (spherical < 0) spherical = f.add_term(0, 0, 1, 0.0f, 0.0f);
    f.Terms[static_cast<size_t>(spherical)].Re += f00 * J * at.Val(t[0]);
    if (!deriv) continue;
    f.add_slot(t[0], spherical, f00 * J, 0.0f);
    f.add_slot(t[1], spherical, f00 * at.Val(t[0]) * dJ, 0.0f);
  }
}

}  // namespace

void Mult_Form_Factor(int atom, float s2, const V3<float>& u, float& fre, float& fim, Slot_Derivatives* dre,
                      Slot_Derivatives* dim) {
  thread_local Harmonic_Form f;
  mult_form(atom, s2, dre != nullptr && dim != nullptr, f);
  evaluate(f, u, fre, fim, dre, dim);
}

// ---------------------------------------------------------------- linear forms
void Harmonic_Form::reset(int lmax, int first_slot, int slot_count) {
  // The vectors are emptied but keep their storage, which matters because forms are rebuilt for
  // many reflections.
  Lmax = lmax;
  First_Slot = first_slot;
  Slot_Count = slot_count;
  Terms.clear();
  Slots.clear();
}

// Returns the position of the new term, which add_slot needs to tie a derivative to it. The index
// of the harmonic is worked out here once, so evaluating a direction is a plain lookup.
int Harmonic_Form::add_term(int l, int m, int kind, float re, float im) {
  Terms.push_back({l, m, kind, re, im, Harmonic_Values::index(l, m, kind)});
  return static_cast<int>(Terms.size()) - 1;
}

void Harmonic_Form::add_slot(int slot, int term, float re, float im) { Slots.push_back({slot, term, re, im}); }

// y must have room for as many values as the form has terms. No term may have an order above
// form.Lmax, because harmonic_values leaves higher orders unset.
void Form_Harmonics(const Harmonic_Form& form, const V3<float>& u, float* y) {
  Harmonic_Values yv;
  harmonic_values(form.Lmax, u, yv);
  for (size_t t = 0; t < form.Terms.size(); ++t) y[t] = yv.Y[static_cast<size_t>(form.Terms[t].Index)];
}

// Adds to yc and ys without clearing them, so the caller starts them at 0 and can sum over many
// directions, each with its own pair of factors c and s.
void Add_Form_Harmonics(const Harmonic_Form& form, const V3<float>& u, float c, float s, float* yc, float* ys) {
  Harmonic_Values yv;
  harmonic_values(form.Lmax, u, yv);
  for (size_t t = 0; t < form.Terms.size(); ++t) {
    const float y = yv.Y[static_cast<size_t>(form.Terms[t].Index)];
    yc[t] += y * c, ys[t] += y * s;
  }
}

bool Multipole_Harmonic_Form(int pattern, int atom, float s2, bool derivatives, Harmonic_Form& form) {
  // DISP is not among the types here, so it returns false like an unknown type, and the form is
  // then left as it was passed in.
  const std::string_view typ = RD::Atoms(atom).Typ.view();
  if (typ == "DIPO") orbital_form(1, pattern, atom, s2, derivatives, form);
  else if (typ == "QUAD") orbital_form(2, pattern, atom, s2, derivatives, form);
  else if (typ == "HXAP") orbital_form(3, pattern, atom, s2, derivatives, form);
  else if (typ == "MULT") mult_form(atom, s2, derivatives, form);
  else return false;
  for (Harmonic_Term& t : form.Terms) t.Re *= Magnetic_Length_F, t.Im *= Magnetic_Length_F;
  // A fixed slot has no derivative, whichever line of the model it is on. Terms that carry nothing (a zero
  // population without a refined slot) are left out, and the harmonics are evaluated only up to the highest order
  // still used: each operator pays for what the atom has.
  const RD::Control_Atom_Record& at = RD::Atoms(atom);
  std::array<bool, Max_Form_Terms> used{};
  for (size_t t = 0; t < form.Terms.size(); ++t) used[t] = form.Terms[t].Re != 0.0f || form.Terms[t].Im != 0.0f;
  size_t slots = 0;
  for (const Slot_Term& s : form.Slots) {
    if (at.Num(s.Slot) == 0 || (s.Re == 0.0f && s.Im == 0.0f)) continue;
    // The kept slots are moved to the front in place; the write position never passes the read
    // position. A term with a refined slot is marked as used even if its value is 0, as its
    // derivative is still needed.
    form.Slots[slots++] = {s.Slot, s.Term, s.Re * Magnetic_Length_F, s.Im * Magnetic_Length_F};
    used[static_cast<size_t>(s.Term)] = true;
  }
  form.Slots.resize(slots);
  std::array<int, Max_Form_Terms> kept{};
  size_t n = 0;
  form.Lmax = 0;
  for (size_t t = 0; t < form.Terms.size(); ++t) {
    // Maps old term positions to new ones: with three terms and the middle one unused it is 0, -1,
    // 1. A surviving slot cannot meet the -1, because it marked its term as used above.
    kept[t] = used[t] ? static_cast<int>(n) : -1;
    if (!used[t]) continue;
    form.Lmax = std::max(form.Lmax, form.Terms[t].L);
    form.Terms[n++] = form.Terms[t];
  }
  if (n < form.Terms.size()) {
    form.Terms.resize(n);
    for (Slot_Term& s : form.Slots) s.Term = kept[static_cast<size_t>(s.Term)];
  }
  return true;
}

// ---------------------------------------------------------------- dispatch
bool Has_Model_Routine(std::string_view typ) {
  return typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP" || typ == "MULT";
}
// OCTU counts as a model atom although it has no routine here: dispatch returns false for it and
// its slot count is 0.
bool Is_Model_Atom(std::string_view typ) { return Has_Model_Routine(typ) || typ == "OCTU"; }
int Model_Slot_Count(std::string_view typ) {
  if (typ == "DIPO") return 7;
  if (typ == "QUAD") return 11;
  if (typ == "HXAP") return 15;
  if (typ == "DISP") return 10;
  if (typ == "MULT") return 32;
  return 0;
}

namespace {

// For a type it does not know it returns false and leaves fre, fim and the arrays untouched.
bool dispatch(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim, Slot_Derivatives* dre,
              Slot_Derivatives* dim) {
  const std::string_view typ = RD::Atoms(atom).Typ.view();
  if (typ == "DIPO") Dipo_Form_Factor(pattern, atom, s2, u, fre, fim, dre, dim);
  else if (typ == "QUAD") Quad_Form_Factor(pattern, atom, s2, u, fre, fim, dre, dim);
  else if (typ == "HXAP") Hxap_Form_Factor(pattern, atom, s2, u, fre, fim, dre, dim);
  else if (typ == "DISP") Disp_Form_Factor(atom, s2, u, fre, fim, dre, dim);
  else if (typ == "MULT") Mult_Form_Factor(atom, s2, u, fre, fim, dre, dim);
  else return false;
  return true;
}

}  // namespace

void Model_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim) {
  dispatch(pattern, atom, s2, u, fre, fim, nullptr, nullptr);
  fre *= Magnetic_Length_F;
  fim *= Magnetic_Length_F;
}

void Multipole_Form_Factor(int pattern, int atom, float s2, const V3<float>& u, float& fre, float& fim,
                           Slot_Derivatives* dre, Slot_Derivatives* dim) {
  if (dre != nullptr) dre->fill(0.0f);
  if (dim != nullptr) dim->fill(0.0f);
  // The models form derivatives for both arrays or for neither, so a caller that passes one array
  // gets it back filled with 0.
  const bool both = dre != nullptr && dim != nullptr;
  const bool called = dispatch(pattern, atom, s2, u, fre, fim, both ? dre : nullptr, both ? dim : nullptr);
  // A fixed slot has no derivative, whichever line of the model it is on; beyond the model's slots every entry is
  // 0 already.
  const int last = called ? F0 + Model_Slot_Count(RD::Atoms(atom).Typ.view()) - 1 : 0;
  for (int j = F0; j <= last; ++j) {
    if (RD::Atoms(atom).Num(j) != 0) continue;
    if (dre != nullptr) (*dre)(j) = 0.0f;
    if (dim != nullptr) (*dim)(j) = 0.0f;
  }
  // The models work in units of the moment; value and derivatives take the same factor here, so
  // they stay consistent.
  fre *= Magnetic_Length_F;
  fim *= Magnetic_Length_F;
  for (Slot_Derivatives* d : {dre, dim})
    if (d != nullptr)
      for (int j = F0; j <= last; ++j) (*d)(j) *= Magnetic_Length_F;
}

namespace {

// FF1..FF4 against <j0>..<j6> of the species, with the integrals for the derivatives.
void jl_form_factor(int pattern, int species, int atom, float s2, float& fre, float& fim, vx::rt::FVec<float, 4>& jl) {
  // The local derivatives are needed by the call but carry nothing, as tabulated integrals have no
  // exponent.
  vx::rt::FVec<float, 4> djl{};
  Species_Jl_Integrals(pattern, species, s2, jl, djl);
  const RD::Control_Atom_Record& a = RD::Atoms(atom);
  float s = 0.0f;
  for (int k = 1; k <= 4; ++k) s += a.Val(F0 + k - 1) * jl(k);
  fre = Magnetic_Length_F * s;
  fim = 0.0f;
}

}  // namespace

void Jl_Form_Factor_Value(int pattern, int species, int atom, float s2, float& fre, float& fim) {
  vx::rt::FVec<float, 4> jl{};
  jl_form_factor(pattern, species, atom, s2, fre, fim, jl);
}

void Jl_Form_Factor(int pattern, int species, int atom, float s2, float& fre, float& fim, Slot_Derivatives* dre,
                    Slot_Derivatives* dim) {
  vx::rt::FVec<float, 4> jl{};
  jl_form_factor(pattern, species, atom, s2, fre, fim, jl);
  if (dre != nullptr) {
    dre->fill(0.0f);
    // The value is linear in the four coefficients, so each derivative is the scaled integral
    // itself and does not depend on the coefficient. Fixed coefficients keep the 0 from the fill.
    for (int k = 1; k <= 4; ++k)
      if (RD::Atoms(atom).Num(F0 + k - 1) != 0) (*dre)(F0 + k - 1) = Magnetic_Length_F * jl(k);
  }
  if (dim != nullptr) dim->fill(0.0f);
}

}  // namespace Vardex_Magnetic_Form_Factors
