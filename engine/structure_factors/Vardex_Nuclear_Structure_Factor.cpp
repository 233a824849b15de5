// Nuclear structure factor of one reflection of a crystal phase, with the derivatives of its squared modulus.
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Nuclear_Structure_Factor::Nuclear_Structure_Factor_Access {
  static constexpr Nuclear_Structure_Factor_Variables& Values = Nuclear_Structure_Factor_Store::Values;
};
namespace {
auto& V = Vardex_Nuclear_Structure_Factor::Nuclear_Structure_Factor_Access::Values;
}

namespace Vardex_Nuclear_Structure_Factor {

void Reset_Nuclear_Structure_Factor_Variables() { V = Nuclear_Structure_Factor_Variables{}; }

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace FE = Vardex_Front_End;

namespace {

using Vardex_Constants::Pi_F;
using Vardex_Constants::Two_Pi_F;
// Rows of the derivative tables: 1-3 positions, 13-18 betas (4-12 stay unused; 19-64 belong to objects).
constexpr int N_Rows = 18;

using Vardex_Code_Multiplier::multiplier;

// Per-atom sums of one call; kept between calls only to avoid allocating at every reflection.
struct Atom_Sums {
  float Ar = 0.0f, Ai = 0.0f, Br = 0.0f, Bi = 0.0f;
  float P = 0.0f, Q = 0.0f;    // occ Tiso f, occ Tiso f''
  float Pf = 0.0f, Qf = 0.0f;  // Tiso f, Tiso f'': their derivatives with respect to the occupancy
  float dP = 0.0f, dQ = 0.0f;  // derivatives of P and Q with respect to s2
};
// The atom's sums of the derivative rows, cleared and filled during a refinement only. Without objects the
// imaginary object rows (RAi, RBi) stay zero: they are the one zero row No_Object_Rows.
struct Atom_Rows {
  float RAr[N_Rows + 1] = {}, RBr[N_Rows + 1] = {};
};
constexpr float No_Object_Rows[N_Rows + 1] = {};
std::vector<Atom_Sums> Work;
// What the sums read of atom j of the call.
struct Atom_Data {
  float X[3] = {}, Beta[6] = {}, Biso = 0.0f, Occ = 0.0f;
  bool Aniso = false;  // any beta not zero
  int First = 1, Last = 0;  // operator range
};
std::vector<Atom_Data> Atom_Work;
std::vector<Atom_Rows> Row_Work;

// The phase arguments 2 pi (h R x + h t) of every atom and operator of the call, one after another, with their
// cosines and sines; the arguments -B s2 of the isotropic factors with their exponentials.
std::vector<float> Phi, Cos_Phi, Sin_Phi, Tiso_Arg, Tiso;

// The form factor of each species, evaluated once per call (all atoms of a call share s2).
struct Species_Factor {
  unsigned Stamp = 0;
  float F = 1.0f, Fpp = 0.0f, Df = 0.0f;
};
std::vector<Species_Factor> Species_Work;

// Scattering factor f and f'' of the atom's species in the pattern at s2; df receives df/ds2 when given.
void species_factor(int pattern, int phase, int k, float s2, float& f, float& fpp, float* df = nullptr) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  if (df) *df = 0.0f;
  if (k <= 0) {
    f = 1.0f;
    fpp = 0.0f;
    return;
  }
  const int nsc = pat.Nsc;
  if (nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0) {
    float fi = 1.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    f = fi + SD::Species_Fp(k, pattern);
    fpp = SD::Species_Fpp(k, pattern);
    if (df) {
      // The table is interpolated: its slope is taken over a small interval of s2.
      const float h = std::max(1.0e-3f * s2, 1.0e-6f);
      float fp = 0.0f, fm = 0.0f;
      SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2 + h), k, fp);
      SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(std::max(s2 - h, 0.0f)), k, fm);
      *df = (fp - fm) / (s2 + h - std::max(s2 - h, 0.0f));
    }
    return;
  }
  float e[4];
  for (int i = 0; i < 4; ++i) e[i] = std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
  float fx = 0.0f;
  for (int i = 0; i < 4; ++i) fx += SD::Species_Coef(2 * i + 1, k, pattern) * e[i];
  fx += SD::Species_Coef(9, k, pattern);
  f = fx + SD::Species_Fp(k, pattern);
  fpp = SD::Species_Fpp(k, pattern);
  float dfx = 0.0f;
  if (df)
    for (int i = 0; i < 4; ++i)
      dfx -= SD::Species_Coef(2 * i + 1, k, pattern) * SD::Species_Coef(2 * i + 2, k, pattern) * e[i];
  if (std::abs(RD::Phase_Pattern(phase, pattern).Jtyp) == 4) {
    f = 0.023934f * (SD::Species_Coef(11, k, pattern) - f) / s2;
    dfx = -0.023934f * dfx / s2 - f / s2;
  }
  if (df) *df = dfx;
}

// Rotation of signed standard-rotation number n; false when it has none.
bool rotation(int n, int r[3][3]) {
  const int idx = std::abs(n);
  if (idx < 1 || idx > 36) return false;
  const int s = n < 0 ? -1 : 1;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = s * CS::Standard_Rotations(idx, i, j);
  return true;
}

// The signed standard rotations as floats, made once from the library's table: entry 36 + n for rotation
// number n (-36..36, 0 and out-of-range numbers have none).
struct Float_Rotations {
  bool Has[73] = {};
  float R[73][3][3] = {};
};
const Float_Rotations& float_rotations() {
  static const Float_Rotations table = [] {
    Float_Rotations t;
    for (int n = -36; n <= 36; ++n) {
      int r[3][3];
      t.Has[n + 36] = rotation(n, r);
      if (!t.Has[n + 36]) continue;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.R[n + 36][i][j] = static_cast<float>(r[i][j]);
    }
    return t;
  }();
  return table;
}

// What an operator makes of the reflection, the same for every atom: h R, its products and the products of h
// with the translation (kept apart: the phase adds them one by one after the atom's terms).
struct Operator_Terms {
  unsigned Stamp = 0;
  bool Has_Rotation = false;
  bool U_Finite = true;  // the products of h R are finite: zero betas then give exp(-0) = 1
  float Hr[3] = {}, U[6] = {}, Ht[3] = {};
};
std::vector<Operator_Terms> Op_Work;
unsigned Op_Stamp = 0;

void fill_operator_terms(Operator_Terms& t, const RD::Phase_Record& ph, int o, const V3<float>& h);

// The terms of operator o for this call's reflection, made on first use.
inline const Operator_Terms& operator_terms(const RD::Phase_Record& ph, int o, const V3<float>& h) {
  Operator_Terms& t = Op_Work[static_cast<size_t>(o)];
  if (t.Stamp != Op_Stamp) fill_operator_terms(t, ph, o, h);
  return t;
}

void fill_operator_terms(Operator_Terms& t, const RD::Phase_Record& ph, int o, const V3<float>& h) {
  t.Stamp = Op_Stamp;
  const int n = ph.Op(o).Rot;
  t.Has_Rotation = n >= -36 && n <= 36 && float_rotations().Has[n + 36];
  if (!t.Has_Rotation) return;
  const float(&r)[3][3] = float_rotations().R[n + 36];
  float* hr = t.Hr;
  for (int i = 0; i < 3; ++i) hr[i] = h(1) * r[0][i] + h(2) * r[1][i] + h(3) * r[2][i];
  t.U[0] = hr[0] * hr[0];
  t.U[1] = hr[1] * hr[1];
  t.U[2] = hr[2] * hr[2];
  t.U[3] = hr[0] * hr[1];
  t.U[4] = hr[0] * hr[2];
  t.U[5] = hr[1] * hr[2];
  t.U_Finite = std::isfinite(t.U[0]) && std::isfinite(t.U[1]) && std::isfinite(t.U[2]);
  const RD::Operator_Record& op = ph.Op(o);
  for (int i = 0; i < 3; ++i) t.Ht[i] = h(i + 1) * op.Tr(i + 1);
}

// Parameter number of atom slot k when it receives a derivative, else 0.
int refined_number(const RD::Control_Atom_Record& at, int k) {
  const int n = at.Num(k);
  if (n <= 0 || n > RD::Run.N_Refined || n > D::DERIV.ubound() || n < D::DERIV.lbound()) return 0;
  return n;
}

}  // namespace

void Strf_Nuclear(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                  float s2, float& f2) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Run_Record& run = RD::Run;

  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  nsym = std::clamp(nsym, 0, D::N_EQ);
  const bool sines = cen == 1;
  const bool deriv = run.N_Refined != 0 && std::abs(run.Cry) < 2 && !RD::is_true(ph.Fixed_Structure) &&
                     D::DERIV.allocated();

  if (static_cast<int>(Work.size()) < nat) Work.resize(static_cast<size_t>(nat));
  if (deriv && static_cast<int>(Row_Work.size()) < nat) Row_Work.resize(static_cast<size_t>(nat));
  if (static_cast<int>(Op_Work.size()) < D::N_EQ + 1) Op_Work.resize(static_cast<size_t>(D::N_EQ) + 1);
  if (static_cast<int>(Species_Work.size()) < D::N_SPE + 1) Species_Work.resize(static_cast<size_t>(D::N_SPE) + 1);
  // The operator terms and form factors of the last reflection are stale; a stamp that wraps round starts the
  // tables afresh.
  if (++Op_Stamp == 0) {
    for (Operator_Terms& t : Op_Work) t.Stamp = 0;
    for (Species_Factor& sf : Species_Work) sf.Stamp = 0;
    Op_Stamp = 1;
  }

  for (int o = 1; o <= nsym; ++o) operator_terms(ph, o, h);
  const Operator_Terms* const ops = Op_Work.data();

  // What the sums read of each atom, gathered once (the atom rows are large), with the arguments 2 pi (h R x + h t)
  // of every cosine and sine of the sums; then their values and the isotropic factors all at once (the vector
  // kernels), then the sums themselves in the order of the atoms and operators.
  if (Atom_Work.size() < static_cast<size_t>(nat)) Atom_Work.resize(static_cast<size_t>(nat));
  if (Tiso_Arg.size() < static_cast<size_t>(nat)) {
    Tiso_Arg.resize(static_cast<size_t>(nat));
    Tiso.resize(static_cast<size_t>(nat));
  }
  size_t n_phi = 0;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    Atom_Data& ad = Atom_Work[static_cast<size_t>(j - 1)];
    for (int i = 0; i < 3; ++i) ad.X[i] = at.Val(RD::atom::X + i);
    for (int i = 0; i < 6; ++i) ad.Beta[i] = at.Val(RD::atom::Beta_First + i);
    ad.Biso = at.Val(RD::atom::Biso);
    ad.Occ = at.Val(RD::atom::Occ);
    // Without betas the anisotropic factor exp(-(h R) beta (h R)) is exp(-0) = 1 exactly.
    ad.Aniso = (ad.Beta[0] != 0.0f) | (ad.Beta[1] != 0.0f) | (ad.Beta[2] != 0.0f) | (ad.Beta[3] != 0.0f) |
               (ad.Beta[4] != 0.0f) | (ad.Beta[5] != 0.0f);
    ad.First = 1;
    ad.Last = nsym;
    if (at.In != 0 && at.Fin != 0) {
      ad.First = std::max(at.In, 1);
      ad.Last = std::min(at.Fin, D::N_EQ);
      for (int o = ad.First; o <= ad.Last; ++o) operator_terms(ph, o, h);
    }
    Tiso_Arg[static_cast<size_t>(j - 1)] = -ad.Biso * s2;

    const size_t range = static_cast<size_t>(std::max(ad.Last - ad.First + 1, 0));
    if (Phi.size() < n_phi + range) {
      const size_t size = std::max(n_phi + range, std::max(2 * Phi.size(), static_cast<size_t>(nat) * range));
      Phi.resize(size);
      Cos_Phi.resize(size);
      Sin_Phi.resize(size);
    }
    float* const phi = Phi.data();
    const float x1 = ad.X[0], x2 = ad.X[1], x3 = ad.X[2];
    for (int o = ad.First; o <= ad.Last; ++o) {
      const Operator_Terms& ot = ops[o];
      if (!ot.Has_Rotation) continue;
      const float* hr = ot.Hr;
      phi[n_phi++] = Two_Pi_F * (hr[0] * x1 + hr[1] * x2 + hr[2] * x3 + ot.Ht[0] + ot.Ht[1] + ot.Ht[2]);
    }
  }
  detail::Cos_Sin(static_cast<int>(n_phi), Phi.data(), Cos_Phi.data(), Sin_Phi.data(), sines || deriv);
  detail::Exp(nat, Tiso_Arg.data(), Tiso.data());

  float a = 0.0f, q = 0.0f, e = 0.0f, d = 0.0f, p = 0.0f, b = 0.0f, c = 0.0f, g = 0.0f;
  size_t i_phi = 0;
  for (int j = 1; j <= nat; ++j) {
    const int at_row = offset + j;
    const Atom_Data& ad = Atom_Work[static_cast<size_t>(j - 1)];
    Atom_Sums& w = Work[static_cast<size_t>(j - 1)];
    const float biso = ad.Biso, occ = ad.Occ;
    const float b11 = ad.Beta[0], b22 = ad.Beta[1], b33 = ad.Beta[2];
    const float b12 = ad.Beta[3], b13 = ad.Beta[4], b23 = ad.Beta[5];
    const float tiso = Tiso[static_cast<size_t>(j - 1)];

    const int k = SD::Atom_Species(at_row, pattern);
    // Form factors of scattering objects belong to kernels this build does not carry.
    if (k < 0)
      FE::Stop_Not_Available("form-factor objects in the nuclear structure factor (" + RD::Atoms(at_row).Typ.trimmed() +
                             ")");
    float f = 1.0f, fpp = 0.0f, df = 0.0f;
    if (k > 0 && k <= D::N_SPE) {
      Species_Factor& sf = Species_Work[static_cast<size_t>(k)];
      if (sf.Stamp != Op_Stamp) {
        sf.Stamp = Op_Stamp;
        species_factor(pattern, phase, k, s2, sf.F, sf.Fpp, &sf.Df);
      }
      f = sf.F;
      fpp = sf.Fpp;
      df = sf.Df;
    } else {
      species_factor(pattern, phase, k, s2, f, fpp, &df);
    }

    Atom_Rows* rows = nullptr;
    if (deriv) {
      rows = &Row_Work[static_cast<size_t>(j - 1)];
      *rows = Atom_Rows{};
    }
    const bool betas_refined = deriv && RD::Atoms(at_row).N_t > 1;
    const bool aniso = ad.Aniso;
    const float* const cos_phi = Cos_Phi.data();
    const float* const sin_phi = Sin_Phi.data();
    float ar = 0.0f, br = 0.0f;
    for (int o = ad.First; o <= ad.Last; ++o) {
      const Operator_Terms& ot = ops[o];
      if (!ot.Has_Rotation) continue;
      const float* hr = ot.Hr;
      const float* u = ot.U;
      const float tn = aniso || !ot.U_Finite
                           ? std::exp(-(b11 * u[0] + b22 * u[1] + b33 * u[2] + 2.0f * b12 * u[3] +
                                        2.0f * b13 * u[4] + 2.0f * b23 * u[5]))
                           : 1.0f;
      const float cs = cos_phi[i_phi], sn = sin_phi[i_phi];
      ++i_phi;
      // Without objects fr = 1 and fi = 0: the imaginary object sums stay zero.
      const float tc = tn * cs, ts = tn * sn;
      ar += tc;
      if (sines) br += ts;
      if (!deriv) continue;
      for (int i = 1; i <= 3; ++i) {
        rows->RAr[i] += ts * hr[i - 1];
        if (sines) rows->RBr[i] += tc * hr[i - 1];
      }
      if (betas_refined) {
        for (int i = 0; i < 6; ++i) {
          rows->RAr[RD::atom::Beta_First + i] += tc * u[i];
          if (sines) rows->RBr[RD::atom::Beta_First + i] += ts * u[i];
        }
      }
    }
    w = Atom_Sums{};
    w.Ar = ar;
    w.Br = br;
    w.Pf = tiso * f;
    w.Qf = tiso * fpp;
    w.P = occ * w.Pf;
    w.Q = occ * w.Qf;
    w.dP = occ * tiso * (df - biso * f);
    w.dQ = -biso * w.Q;
    a += w.P * w.Ar;
    q += w.P * w.Ai;
    e += w.Q * w.Ar;
    d += w.Q * w.Ai;
    if (sines) {
      p += w.P * w.Br;
      b += w.P * w.Bi;
      c += w.Q * w.Br;
      g += w.Q * w.Bi;
    }
  }

  float A = a - b - c - d;
  float B = e - g + p + q;
  const float m = ph.Multiplicity_R;
  const float m2 = static_cast<float>(ph.Multiplicity);
  if (pp.Irf == 3 || pp.Irf == -4) {
    // Partial structure factors read with the reflections join the calculated sums.
    const float ap = m != 0.0f ? D::ASFA(refl, pattern) / m : 0.0f;
    const float bp = m != 0.0f ? D::BSFA(refl, pattern) / m : 0.0f;
    A += ap;
    a += ap;
    B += bp;
    e += bp;
  } else {
    D::ASFA(refl, pattern) = A * m;
    D::BSFA(refl, pattern) = B * m;
  }

  float S = a * a + b * b + c * c + d * d + e * e + g * g + p * p + q * q +
            2.0f * (b * c - g * p - a * d + q * e);

  if (pat.Fou != 0 || run.Rpa == -1 || run.Rpa == -4 || run.Rpa == -5) {
    const float s = A * A + B * B;
    float sphi = std::fabs(s) < 1.0e-5f ? 0.0f : B / std::sqrt(s);
    sphi = std::clamp(sphi, -1.0f, 1.0f);
    float phase_angle = std::fabs(s) >= 1.0e-6f ? std::asin(sphi) : 0.0f;
    if (A < 0.0f) phase_angle = Pi_F - phase_angle;
    if (phase_angle < 0.0f) phase_angle += 2.0f * Pi_F;
    D::FHASEN(refl, pattern) = phase_angle;
  }

  // Separate Friedel observations: the squared modulus of this reflection alone.
  const bool friedel_apart = std::abs(pp.Irf) == 4 && std::abs(run.ipow) < 2;
  if (friedel_apart) S = A * A + B * B;
  f2 = S * m2;

  // The cell moves s2: the slope of f2 in s2 serves its derivatives, whether the structure is refined or not.
  V.dF2_dS2 = 0.0f;
  if (run.N_Refined != 0) {
    float t = 0.0f;
    for (int j = 1; j <= nat; ++j) {
      const Atom_Sums& w = Work[static_cast<size_t>(j - 1)];
      if (!friedel_apart) {
        const float sp = a * w.Ar + b * w.Bi + p * w.Br + q * w.Ai;
        const float sq = e * w.Ar + g * w.Bi + c * w.Br + d * w.Ai;
        t += sp * w.dP + sq * w.dQ;
      } else {
        const float U = w.Ar - w.Bi, V = w.Br + w.Ai;
        t += (A * U + B * V) * w.dP + (B * U - A * V) * w.dQ;
      }
    }
    V.dF2_dS2 = 2.0f * m2 * t;
  }

  if (!deriv) return;
  for (int j = 1; j <= nat; ++j) {
    const int at_row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(at_row);
    const Atom_Sums& w = Work[static_cast<size_t>(j - 1)];
    const Atom_Rows& rw = Row_Work[static_cast<size_t>(j - 1)];
    const float* RAr = rw.RAr;
    const float* RBr = rw.RBr;
    const float* RAi = No_Object_Rows;
    const float* RBi = No_Object_Rows;
    const float P = w.P, Q = w.Q;
    auto add = [&](int slot, float value) {
      const int n = refined_number(at, slot);
      if (n > 0) D::DERIV(n) += multiplier(at.Code(slot)) * value;
    };
    if (!friedel_apart) {
      for (int r = RD::atom::X; r <= RD::atom::Z; ++r) {
        const float t = P * (-a * RAr[r] + b * RBi[r] + p * RBr[r] - q * RAi[r]) +
                        Q * (-e * RAr[r] + g * RBi[r] + c * RBr[r] - d * RAi[r]);
        add(r, 2.0f * Two_Pi_F * m2 * t);
      }
      const float sp = a * w.Ar + b * w.Bi + p * w.Br + q * w.Ai;
      const float sq = e * w.Ar + g * w.Bi + c * w.Br + d * w.Ai;
      add(RD::atom::Biso, -2.0f * s2 * m2 * (P * sp + Q * sq));
      // The finite form of the occupancy derivative holds at occ = 0 as well.
      add(RD::atom::Occ, 2.0f * m2 * (w.Pf * sp + w.Qf * sq));
      if (at.N_t > 1) {
        for (int r = RD::atom::Beta_First; r <= RD::atom::Beta_Last; ++r) {
          const float wt = r >= RD::atom::Beta12 ? 2.0f : 1.0f;
          const float t = P * (a * RAr[r] + b * RBi[r] + p * RBr[r] + q * RAi[r]) +
                          Q * (e * RAr[r] + g * RBi[r] + c * RBr[r] + d * RAi[r]);
          add(r, -2.0f * m2 * wt * t);
        }
      }
    } else {
      const float U = w.Ar - w.Bi, V = w.Br + w.Ai;
      for (int r = RD::atom::X; r <= RD::atom::Z; ++r) {
        const float ru = RAr[r] + RBi[r], rv = RBr[r] - RAi[r];
        add(r, 2.0f * Two_Pi_F * m2 * (-A * (P * ru + Q * rv) - B * (Q * ru - P * rv)));
      }
      add(RD::atom::Biso, 2.0f * s2 * m2 * (-A * (P * U - Q * V) - B * (Q * U + P * V)));
      add(RD::atom::Occ, 2.0f * m2 * (A * (w.Pf * U - w.Qf * V) + B * (w.Qf * U + w.Pf * V)));
      if (at.N_t > 1) {
        for (int r = RD::atom::Beta_First; r <= RD::atom::Beta_Last; ++r) {
          const float wt = r >= RD::atom::Beta12 ? 2.0f : 1.0f;
          const float ru = RAr[r] - RBi[r], rv = RBr[r] + RAi[r];
          add(r, 2.0f * m2 * wt * (-A * (P * ru - Q * rv) - B * (Q * ru + P * rv)));
        }
      }
    }
  }
}

}  // namespace Vardex_Nuclear_Structure_Factor
