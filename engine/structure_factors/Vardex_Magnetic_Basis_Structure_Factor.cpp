// Magnetic structure factor of one reflection of a magnetic phase given by basis functions of irreducible
// representations, with the derivatives of the magnetic intensity.
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Magnetic_Basis_Structure_Factor {

namespace CE = Vardex_Cell_Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace BF = Vardex_Magnetic_Basis_Functions;

int Coefficient_Column(int m) {
  if (m >= 1 && m <= 6) return RD::atom::Moment_First + m - 1;
  if (m >= 7 && m <= 9) return RD::atom::Beta_First + m - 7;
  return 0;
}

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Two_Pi_F;
using C = std::complex<float>;
using CV = std::array<C, 3>;

// Magnetic scattering amplitude per Bohr magneton (gamma r_e / 2, in 10^-12 cm); half of it where a combined
// phase lists only half of its operators beside an ordinary inversion centre.
constexpr double R0 = 0.26954200863838196;
constexpr double R0_Half = 0.13477100431919098;

// The atoms carry nine coefficients.
constexpr int Max_Coefficients = 9;

// What an operator makes of the reflection: H R and H t.
struct Operator_Terms {
  float U[3] = {}, Tau = 0.0f;
};

// The per-atom sums of one call that the derivatives need.
struct Atom_Sums {
  int row = 0;
  float f = 0.0f, f_occ = 0.0f;  // the amplitude, and the amplitude per unit occupancy
  CV A{};                        // sum over g of M'(g) e(g)
  std::array<CV, 3> P{};         // sum over g of 2 pi i (H R_g)_k M'(g) e(g)
  std::array<CV, Max_Coefficients> Dk{};  // sum over g of z_k e(g) B_k(g), turned by the domain matrix
};

std::vector<Operator_Terms> Ops;  // the work of one call, kept only to avoid allocating at every reflection
std::vector<Atom_Sums> Terms;
// The basis vectors of the call's representations at every operator, conjugated for the chiral partner and
// turned by the domain matrix: element (g - 1) * nbas + k - 1 of a representation's block. The atoms of one
// representation share them, so an operator-atom term is one phase factor times a few products.
std::vector<CV> Basis;
std::vector<char> Basis_Ready;

// Does the atom take part in the reflection of propagation vector ivk?
bool vector_matches(const RD::Phase_Record& ph, const RD::Control_Atom_Record& at, int ivk) {
  if (at.Vek == 0) return true;
  const int v = std::abs(at.Vek);
  if (ivk == v) return true;
  if (at.Vek > 0) return false;
  const int partner = ph.Nvk_Sign.view() == "Y" ? v + ph.Nvk / 2 : v + 1;
  return ivk == partner;
}

CV turned(const float T[3][3], const CV& m) {
  CV r{};
  for (int i = 0; i < 3; ++i) r[static_cast<size_t>(i)] = T[i][0] * m[0] + T[i][1] * m[1] + T[i][2] * m[2];
  return r;
}

void strf(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
          float s2, float& f2, const Call_Options& o, bool fast) {
  f2 = 0.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Run_Record& run = RD::Run;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  const bool deriv = !fast && !o.Value_Only && run.N_Refined != 0 && std::abs(run.Cry) < 2 &&
                     !RD::is_true(ph.Fixed_Structure) && D::DERIV.allocated();
  if (MK::Moments_Ready(phase) == 0) MK::Prepare_Moments(pattern, phase, nat, offset);

  // The reflection's vector number, scattering vector and moment transformation.
  int ivk = o.Ivk;
  if (ivk < 0) {
    const bool inside = D::IHKL.allocated() && refl >= D::IHKL.lbound(1) && refl <= D::IHKL.ubound(1) &&
                        pattern >= D::IHKL.lbound(2) && pattern <= D::IHKL.ubound(2);
    ivk = inside ? D::IHKL(refl, pattern) : 0;
  }
  V3<float> H = h;
  float T[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  if (o.Domain && o.Domain->Mode == 'T') {
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += h(k) * static_cast<float>(o.Domain->Matrix(k, j));
      H(j) = v;
    }
  } else if (o.Domain) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i][j] = static_cast<float>(o.Domain->Matrix(i + 1, j + 1));
  }
  nsym = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);

  // The representations of the earlier phases come first in the tables.
  int rep0 = 0;
  for (int p = 1; p < phase; ++p) rep0 += std::abs(RD::Phase(p).MagMat);
  const int nrep = std::abs(ph.MagMat);

  // A time-reversed inversion makes the listed operators an acentric set; their number and the amplitude stay.
  int cf = cen == 2 ? 2 : 1;
  const int jbt = std::abs(ph.Jbt);
  if ((jbt == 10 || jbt == 15) && nsym + 1 <= Vardex_Dimensions::N_EQ && ph.Time_Reversal(nsym + 1) == -1) cf = 1;
  const int keq = ivk >= 1 && ivk <= Vardex_Dimensions::N_EQ ? MK::K_Equiv(phase, ivk) : 1;
  float v = 1.0f;
  if (ph.Nvk != 0) v = ph.Hel == 1 || keq == 0 ? 0.5f : 1.0f;
  const float R = ivk > ph.Nvk / 2 && keq == 0 ? 1.0f : -1.0f;
  const float S = o.Chirality ? -R : R;
  const float len[3] = {pp.Cell(1), pp.Cell(2), pp.Cell(3)};
  const vx::rt::FVec<float, 3> cosines = CE::Angle_Cosines(pp.Cell);
  const float ca = cosines(1), cb = cosines(2), cg = cosines(3);

  Ops.resize(static_cast<size_t>(nsym));
  for (int g = 1; g <= nsym; ++g) {
    Operator_Terms& t = Ops[static_cast<size_t>(g - 1)];
    if (g == 1) {
      for (int i = 0; i < 3; ++i) t.U[i] = H(i + 1);
      t.Tau = 0.0f;
      continue;
    }
    const int idx = std::abs(ph.Op(g).Rot);
    const float sgn = ph.Op(g).Rot < 0 ? -1.0f : 1.0f;
    for (int i = 1; i <= 3; ++i) {
      float u = 0.0f;
      if (idx >= 1 && idx <= 36)
        for (int a = 1; a <= 3; ++a) u += H(a) * sgn * static_cast<float>(CS::Standard_Rotations(idx, a, i));
      t.U[i - 1] = u;
    }
    t.Tau = H(1) * ph.Op(g).Tr(1) + H(2) * ph.Op(g).Tr(2) + H(3) * ph.Op(g).Tr(3);
  }

  const int nbas = std::clamp(ph.N_Bas, 0, Max_Coefficients);
  const bool complex_basis = ph.MagMat < 0;
  const double cm = (jbt == 10 || jbt == 15) && cf == 2 ? R0_Half : R0;
  const bool translated = o.Domain && o.Domain->Has_Translation;
  const size_t block = static_cast<size_t>(nsym) * static_cast<size_t>(nbas);
  Basis.resize(static_cast<size_t>(nrep) * block);
  Basis_Ready.assign(static_cast<size_t>(nrep), 0);
  const auto basis_of = [&](int mag) -> const CV* {
    CV* b = Basis.data() + static_cast<size_t>(mag - 1) * block;
    if (Basis_Ready[static_cast<size_t>(mag - 1)] != 0) return b;
    const int rep = rep0 + mag;
    for (int g = 1; g <= nsym; ++g)
      for (int k = 1; k <= nbas; ++k) {
        CV B{};
        for (int c = 1; c <= 3; ++c) {
          const float im = complex_basis ? BF::Basis_Imag(c, k, rep, g) : 0.0f;
          B[static_cast<size_t>(c - 1)] = C(BF::Basis_Real(c, k, rep, g), -S * im);
        }
        b[static_cast<size_t>(g - 1) * static_cast<size_t>(nbas) + static_cast<size_t>(k - 1)] = turned(T, B);
      }
    Basis_Ready[static_cast<size_t>(mag - 1)] = 1;
    return b;
  };
  CV F{};
  Terms.clear();
  for (int j = 1; j <= nat; ++j) {
    const int row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    if (at.N_t == 0 || at.N_t == 2) continue;
    if (!vector_matches(ph, at, ivk)) continue;
    if (at.Mag < 1 || at.Mag > nrep) continue;
    const CV* basis = basis_of(at.Mag);
    float x[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    if (translated) o.Domain->Move(x);
    // The coefficient record carries the Fourier factor once.
    std::array<C, Max_Coefficients> coef{};
    std::array<C, Max_Coefficients> z{};
    for (int k = 1; k <= nbas; ++k) {
      const size_t ik = static_cast<size_t>(k - 1);
      z[ik] = ph.Ci(k) == 1 ? C(0.0f, -R) : C(1.0f, 0.0f);
      coef[ik] = v * at.Val(Coefficient_Column(k)) * z[ik];
    }
    float fmag = 1.0f;
    if (fast) {
      const int iv = nat * (i0 - refl) + j;
      const bool inside = D::VAR.allocated() && iv >= D::VAR.lbound(1) && iv <= D::VAR.ubound(1) &&
                          2 >= D::VAR.lbound(2) && 2 <= D::VAR.ubound(2);
      if (inside) fmag = D::VAR(iv, 2);
    } else {
      fmag = SD::Magnetic_Form_Factor(pattern, SD::Atom_Mag_Species(row, pattern), s2);
    }
    const double tb = std::exp(-static_cast<double>(s2) * static_cast<double>(at.Val(RD::atom::Biso)));
    Atom_Sums a;
    a.row = row;
    a.f_occ = static_cast<float>(cm * tb * static_cast<double>(fmag));
    a.f = static_cast<float>(static_cast<double>(at.Val(RD::atom::Occ)) * cm * tb * static_cast<double>(fmag));
    const float shift = R * MK::Moments(row).MagPh;
    // E_k = sum over g of e(g) B_k(g): the value needs only these, A = sum over k of coef_k E_k.
    std::array<CV, Max_Coefficients> E{};
    for (int g = 1; g <= nsym; ++g) {
      const Operator_Terms& t = Ops[static_cast<size_t>(g - 1)];
      const float phi = Two_Pi_F * (t.U[0] * x[0] + t.U[1] * x[1] + t.U[2] * x[2] + shift + t.Tau);
      const float ec = std::cos(phi), es = std::sin(phi);
      const CV* B = basis + static_cast<size_t>(g - 1) * static_cast<size_t>(nbas);
      if (complex_basis) {
        for (int k = 0; k < nbas; ++k)
          for (size_t c = 0; c < 3; ++c) {
            const C b = B[k][c];
            E[static_cast<size_t>(k)][c] += C(b.real() * ec - b.imag() * es, b.real() * es + b.imag() * ec);
          }
      } else {
        // Real basis vectors (the domain matrix is real): a real times the phase factor.
        for (int k = 0; k < nbas; ++k)
          for (size_t c = 0; c < 3; ++c) {
            const float b = B[k][c].real();
            E[static_cast<size_t>(k)][c] += C(b * ec, b * es);
          }
      }
      if (deriv) {
        // The position slopes weigh each operator's moment by its own H R.
        CV M{};
        for (int k = 0; k < nbas; ++k)
          for (size_t c = 0; c < 3; ++c) M[c] += coef[static_cast<size_t>(k)] * B[k][c];
        const C e(ec, es);
        for (size_t c = 0; c < 3; ++c) {
          const C me = M[c] * e;
          for (size_t k = 0; k < 3; ++k) a.P[k][c] += C(0.0f, Two_Pi_F * t.U[k]) * me;
        }
      }
    }
    for (int k = 0; k < nbas; ++k)
      for (size_t c = 0; c < 3; ++c) a.A[c] += coef[static_cast<size_t>(k)] * E[static_cast<size_t>(k)][c];
    for (size_t c = 0; c < 3; ++c) F[c] += a.f * a.A[c];
    if (deriv) {
      for (int k = 0; k < nbas; ++k)
        for (size_t c = 0; c < 3; ++c)
          a.Dk[static_cast<size_t>(k)][c] = z[static_cast<size_t>(k)] * E[static_cast<size_t>(k)][c];
      Terms.push_back(a);
    }
  }

  // A centric set of half the operators: its inversion partners add the same real part and cancel the imaginary.
  const auto centric = [&](CV& w) {
    if (cf == 1) return;
    for (C& c : w) c = C(static_cast<float>(cf) * c.real(), 0.0f);
  };
  centric(F);

  const float m2 = static_cast<float>(ph.Multiplicity);
  float re[3], im[3];
  for (int i = 0; i < 3; ++i) {
    re[i] = F[static_cast<size_t>(i)].real();
    im[i] = F[static_cast<size_t>(i)].imag();
  }
  if (D::Mhv.allocated() && refl >= D::Mhv.lbound(2) && refl <= D::Mhv.ubound(2))
    for (int m = 1; m <= 3; ++m) D::Mhv(m, refl) = F[static_cast<size_t>(m - 1)] * ph.Multiplicity_R;

  // |F|^2 - (q.F)^2/|q|^2 in the axes of the cell, q.F = sum H_a F_a / len_a and |q|^2 = 4 s2.
  const auto metric = [&](const float* w) {
    return w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + 2.0f * cg * w[0] * w[1] + 2.0f * cb * w[0] * w[2] +
           2.0f * ca * w[1] * w[2];
  };
  const auto along = [&](const float* w) { return H(1) * w[0] / len[0] + H(2) * w[1] / len[1] + H(3) * w[2] / len[2]; };
  const float pr = along(re), pi = along(im);
  float I = metric(re) - 0.25f * pr * pr / s2;
  if (cf == 1) I += metric(im) - 0.25f * pi * pi / s2;
  f2 = m2 * I;

  if (!deriv) return;
  float dre[3], dim[3];
  const auto slope = [&](const float* w, float p, float* d) {
    d[0] = 2.0f * (w[0] + cg * w[1] + cb * w[2] - 0.25f * (H(1) / len[0]) * p / s2);
    d[1] = 2.0f * (w[1] + cg * w[0] + ca * w[2] - 0.25f * (H(2) / len[1]) * p / s2);
    d[2] = 2.0f * (w[2] + cb * w[0] + ca * w[1] - 0.25f * (H(3) / len[2]) * p / s2);
  };
  slope(re, pr, dre);
  slope(im, pi, dim);
  if (cf != 1) std::fill(dim, dim + 3, 0.0f);
  const auto project = [&](CV w) {
    centric(w);
    float s = 0.0f;
    for (size_t i = 0; i < 3; ++i) s += dre[i] * w[i].real() + dim[i] * w[i].imag();
    return s;
  };
  const auto scaled = [](C s, const CV& w) {
    CV r{};
    for (size_t i = 0; i < 3; ++i) r[i] = s * w[i];
    return r;
  };
  for (const Atom_Sums& a : Terms) {
    const RD::Control_Atom_Record& at = RD::Atoms(a.row);
    const auto add = [&](int k, float value) {
      const int np = at.Num(k);
      if (np <= 0 || np > run.N_Refined || np < D::DERIV.lbound() || np > D::DERIV.ubound()) return;
      D::DERIV(np) += multiplier(at.Code(k)) * m2 * value;
    };
    // Positions through the phases; with a domain translation, by the stored coordinates (x' = D x + t).
    float dpos[3];
    for (size_t k = 0; k < 3; ++k) dpos[k] = project(scaled(C(a.f, 0.0f), a.P[k]));
    for (int k = 0; k < 3; ++k) {
      add(RD::atom::X + k, translated ? o.Domain->Stored_Derivative(dpos, k) : dpos[k]);
    }
    add(RD::atom::Biso, project(scaled(C(-s2 * a.f, 0.0f), a.A)));
    add(RD::atom::Occ, project(scaled(C(a.f_occ, 0.0f), a.A)));
    for (int k = 1; k <= nbas; ++k) add(Coefficient_Column(k), project(scaled(C(v * a.f, 0.0f), a.Dk[static_cast<size_t>(k - 1)])));
    add(RD::atom::MagPh, project(scaled(C(0.0f, Two_Pi_F * R * a.f), a.A)));
  }
}

}  // namespace

void Strf_Magnetic_Basis(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                         float s2, float& f2, const Call_Options& options) {
  strf(pattern, 0, refl, phase, nsym, nat, offset, cen, h, s2, f2, options, false);
}

void Strf_Magnetic_Basis_Fast(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen,
                              const V3<float>& h, float s2, float& f2, const Call_Options& options) {
  Call_Options o = options;
  o.Ivk = -1;
  strf(pattern, i0, refl, phase, nsym, nat, offset, cen, h, s2, f2, o, true);
}

}  // namespace Vardex_Magnetic_Basis_Structure_Factor
