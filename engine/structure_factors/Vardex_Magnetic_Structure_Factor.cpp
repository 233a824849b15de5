// Magnetic structure factor of one reflection of a magnetic phase from its magnetic rotation matrices, with the
// derivatives of the magnetic intensity.
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "reflections/ORVL_Propagation_Vectors.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Magnetic_Structure_Factor::Magnetic_Structure_Factor_Access {
  static constexpr Magnetic_Structure_Factor_Variables& Values = Magnetic_Structure_Factor_Store::Values;
};
namespace {
auto& V = Vardex_Magnetic_Structure_Factor::Magnetic_Structure_Factor_Access::Values;
}

namespace Vardex_Magnetic_Structure_Factor {

void Reset_Magnetic_Structure_Factor_Variables() { V = Magnetic_Structure_Factor_Variables{}; }

void Clear_Moments_Ready() { V.Moments_Ready.fill(0); }

namespace CE = Vardex_Cell_Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Rad_Per_Deg_F;
using Vardex_Constants::Two_Pi_F;

// Magnetic scattering amplitude per Bohr magneton (gamma r_e / 2, in 10^-12 cm); half of it where a combined
// phase lists only half of its operators beside an ordinary inversion centre.
constexpr float R0 = 0.269542f;
constexpr float R0_Half = 0.134771f;

using Mat3 = std::array<std::array<float, 3>, 3>;  // [row][column]

// The signed standard rotation n (|n| 1..36), false for any other number.
bool rotation(int n, Mat3& r) {
  const int idx = std::abs(n);
  if (idx < 1 || idx > 36) return false;
  const float s = n < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return true;
}

V3<float> times(const Mat3& m, const V3<float>& v) {
  V3<float> r{};
  for (int i = 0; i < 3; ++i) r(i + 1) = m[i][0] * v(1) + m[i][1] * v(2) + m[i][2] * v(3);
  return r;
}

// What an operator makes of the reflection: h R, h t and, per matrix set, the magnetic matrix and its phase.
struct Operator_Terms {
  bool Has_Rotation = false;
  float U[3] = {}, Tau = 0.0f;
  std::array<Mat3, Vardex_Dimensions::NMAGM> MR{};
  std::array<float, Vardex_Dimensions::NMAGM> Psi{};
  std::array<bool, Vardex_Dimensions::NMAGM> Has_MR{};
};

// The per-atom sums of one call: C and S with their derivatives by each position coordinate and by MagPh.
struct Atom_Sums {
  Mat3 C{}, S{};
  // By x, y, z (the coordinates the phases use), MagPh and the six betas (these only where the atom's betas are
  // refined).
  std::array<Mat3, 10> dC{}, dS{};
};

std::vector<Operator_Terms> Ops;  // the work of one call, kept only to avoid allocating at every reflection

// The reflection context of step 1.
struct Context {
  int ivk = 0, nsym = 0, icent = 1;
  float e = 1.0f, hsign = -1.0f, sigma = -1.0f;
  V3<float> H{};
  float a[3] = {1.0f, 1.0f, 1.0f};
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
};

int k_equiv(int phase, int ivk) {
  // A fundamental reflection is its own opposite.
  if (ivk < 1 || ivk > Vardex_Dimensions::N_EQ) return 1;
  return V.K_Equiv(phase, ivk);
}

// Moments along the axes from the atom rows, once per cycle, with the cell of the pattern of the first call.
void prepare_moments(int pattern, int phase, int nat, int offset) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const CE::Cell_Values derived = CE::Derive_Cell(pp.Cell, CE::Frame::Z_Along_C);
  const M3<float>& T = derived.Metrics.Orth_Cr_cel;
  const float len[3] = {pp.Cell(1), pp.Cell(2), pp.Cell(3)};
  // Cartesian r to components along the unit axes: a (T r)_1, b (T r)_2, c (T r)_3.
  const auto axes = [&](const V3<float>& r) {
    V3<float> m{};
    for (int i = 1; i <= 3; ++i) m(i) = len[i - 1] * (T(i, 1) * r(1) + T(i, 2) * r(2) + T(i, 3) * r(3));
    return m;
  };
  for (int j = 1; j <= nat; ++j) {
    const int row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    Prepared_Moment& pm = V.Moments(row);
    const float magph = at.Val(RD::atom::MagPh);
    pm.MagPh = at.Num(RD::atom::MagPh) != 0 ? magph - std::trunc(magph) : magph;
    if (ph.Jbt < 1) {
      // Spherical description: modulus and the angles phi, theta in degrees, real then imaginary part.
      for (int part = 0; part < 2; ++part) {
        const int first = part == 0 ? RD::atom::Rm : RD::atom::Im;
        const float m = at.Val(first);
        const float phi = at.Val(first + 1) * Rad_Per_Deg_F, theta = at.Val(first + 2) * Rad_Per_Deg_F;
        const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
        const V3<float> unit{st * cp, st * sp, ct};
        const V3<float> d_phi{-m * Rad_Per_Deg_F * st * sp, m * Rad_Per_Deg_F * st * cp, 0.0f};
        const V3<float> d_theta{m * Rad_Per_Deg_F * ct * cp, m * Rad_Per_Deg_F * ct * sp, -m * Rad_Per_Deg_F * st};
        const V3<float> full{m * unit(1), m * unit(2), m * unit(3)};
        (part == 0 ? pm.Re : pm.Im) = axes(full);
        pm.Spherical(3 * part + 1) = axes(unit);
        pm.Spherical(3 * part + 2) = axes(d_phi);
        pm.Spherical(3 * part + 3) = axes(d_theta);
      }
    } else {
      pm.Re = V3<float>{at.Val(RD::atom::Rx), at.Val(RD::atom::Ry), at.Val(RD::atom::Rz)};
      pm.Im = V3<float>{at.Val(RD::atom::Ix), at.Val(RD::atom::Iy), at.Val(RD::atom::Iz)};
    }
  }
  if (V.K_Equiv_Settled(phase) == 0) Settle_Vector_Equivalence(phase);
  V.Moments_Ready(phase) = 1;
}

Context context(int pattern, int refl, int phase, int nsym, int cen, const V3<float>& h, const Call_Options& o) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  Context c;
  c.ivk = o.Ivk;
  if (c.ivk < 0) {
    const bool inside = D::IHKL.allocated() && refl >= D::IHKL.lbound(1) && refl <= D::IHKL.ubound(1) &&
                        pattern >= D::IHKL.lbound(2) && pattern <= D::IHKL.ubound(2);
    c.ivk = inside ? D::IHKL(refl, pattern) : 0;
  }
  const float s = o.Chirality ? -1.0f : 1.0f;
  c.H = h;
  if (o.Domain && o.Domain->Mode == 'T') {
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += h(k) * static_cast<float>(o.Domain->Matrix(k, j));
      c.H(j) = v;
    }
  }
  c.nsym = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);
  c.icent = cen;
  const int jbt = std::abs(ph.Jbt);
  if ((jbt == 10 || jbt == 15) && c.nsym + 1 <= Vardex_Dimensions::N_EQ && ph.Time_Reversal(c.nsym + 1) == -1) {
    // The inversion carries time reversal: the inversion-related operators that follow the reduced set are
    // summed explicitly.
    c.icent = 1;
    c.nsym = std::min(2 * c.nsym, Vardex_Dimensions::N_EQ);
    c.e = 0.5f;
  }
  const int keq = k_equiv(phase, c.ivk);
  if (ph.Nvk != 0 && (ph.Hel == 1 || keq == 0)) c.e = 0.5f;
  c.hsign = c.ivk > ph.Nvk / 2 && keq == 0 ? 1.0f : -1.0f;
  c.sigma = s * c.hsign;
  for (int i = 0; i < 3; ++i) c.a[i] = pp.Cell(i + 1);
  const vx::rt::FVec<float, 3> cosines = CE::Angle_Cosines(pp.Cell);
  c.ca = cosines(1);
  c.cb = cosines(2);
  c.cg = cosines(3);
  return c;
}

void operator_terms(const RD::Phase_Record& ph, const Context& c, const Call_Options& o) {
  Ops.resize(static_cast<size_t>(c.nsym));
  const int nmat = std::clamp(ph.MagMat, 0, Vardex_Dimensions::NMAGM);
  const bool turn_matrices = o.Domain && o.Domain->Mode != 'T';
  for (int g = 1; g <= c.nsym; ++g) {
    Operator_Terms& t = Ops[static_cast<size_t>(g - 1)];
    Mat3 r{};
    t.Has_Rotation = rotation(ph.Op(g).Rot, r);
    if (!t.Has_Rotation) continue;
    for (int i = 0; i < 3; ++i) t.U[i] = c.H(1) * r[0][i] + c.H(2) * r[1][i] + c.H(3) * r[2][i];
    t.Tau = c.H(1) * ph.Op(g).Tr(1) + c.H(2) * ph.Op(g).Tr(2) + c.H(3) * ph.Op(g).Tr(3);
    for (int q = 1; q <= nmat; ++q) {
      const size_t iq = static_cast<size_t>(q - 1);
      Mat3 m{};
      t.Has_MR[iq] = rotation(ph.MagM(q, g).Rot, m);
      t.Psi[iq] = ph.MagM(q, g).Ph;
      if (t.Has_MR[iq] && turn_matrices) {
        Mat3 md{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            md[i][j] = m[i][0] * static_cast<float>(o.Domain->Matrix(1, j + 1)) +
                       m[i][1] * static_cast<float>(o.Domain->Matrix(2, j + 1)) +
                       m[i][2] * static_cast<float>(o.Domain->Matrix(3, j + 1));
        m = md;
      }
      t.MR[iq] = m;
    }
  }
}

// Does the atom take part in the reflection of propagation vector ivk?
bool vector_matches(const RD::Phase_Record& ph, const RD::Control_Atom_Record& at, int ivk) {
  if (at.Vek == 0) return true;
  const int v = std::abs(at.Vek);
  if (ivk == v) return true;
  if (at.Vek > 0) return false;
  const int partner = ph.Nvk_Sign.view() == "Y" ? v + ph.Nvk / 2 : v + 1;
  return ivk == partner;
}

// The sums of step 4 for one atom at x with matrix set q, and (with deriv) their derivatives.
void atom_sums(const Context& c, const float x[3], const float beta[6], float magph, int q, bool deriv, bool betas,
               Atom_Sums& a) {
  a = Atom_Sums{};
  const size_t iq = static_cast<size_t>(q - 1);
  const float f = c.icent == 1 ? 1.0f : static_cast<float>(c.icent);
  // Without betas the anisotropic factor is exp(-0) = 1 exactly.
  bool aniso = false;
  for (int i = 0; i < 6; ++i) aniso |= beta[i] != 0.0f;
  // The phases of every operator first, their cosines and sines in one pass of the vector kernel (the C
  // library's values bit for bit).
  static std::vector<float> phis, coss, sins;
  const size_t nops = Ops.size();
  if (phis.size() < nops) {
    phis.resize(nops);
    coss.resize(nops);
    sins.resize(nops);
  }
  for (size_t g = 0; g < nops; ++g) {
    const Operator_Terms& t = Ops[g];
    const float* u = t.U;
    phis[g] = t.Has_Rotation ? Two_Pi_F * (u[0] * x[0] + u[1] * x[1] + u[2] * x[2] + t.Tau +
                                           c.hsign * (magph + t.Psi[iq]))
                             : 0.0f;
  }
  Vardex_Nuclear_Structure_Factor::detail::Cos_Sin(static_cast<int>(nops), phis.data(), coss.data(), sins.data(),
                                                   true);
  for (size_t g = 0; g < nops; ++g) {
    const Operator_Terms& t = Ops[g];
    if (!t.Has_Rotation || !t.Has_MR[iq]) continue;
    const float* u = t.U;
    float tq = 1.0f;
    if (aniso) {
      const float Q = beta[0] * u[0] * u[0] + beta[1] * u[1] * u[1] + beta[2] * u[2] * u[2] +
                      2.0f * beta[3] * u[0] * u[1] + 2.0f * beta[4] * u[0] * u[2] + 2.0f * beta[5] * u[1] * u[2];
      tq = std::exp(-Q);
    }
    const float cg = tq * coss[g], sg = tq * sins[g];
    const Mat3& m = t.MR[iq];
    const float dirs[4] = {Two_Pi_F * u[0], Two_Pi_F * u[1], Two_Pi_F * u[2], Two_Pi_F * c.hsign};
    // d/dbeta of exp(-Q): -dQ/dbeta exp(-Q), the off-diagonal betas counted twice in Q.
    const float dq[6] = {u[0] * u[0], u[1] * u[1], u[2] * u[2], 2.0f * u[0] * u[1], 2.0f * u[0] * u[2],
                         2.0f * u[1] * u[2]};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        a.C[i][j] += cg * m[i][j];
        a.S[i][j] += sg * m[i][j];
        if (!deriv) continue;
        for (int d = 0; d < 4; ++d) {
          a.dC[d][i][j] += -sg * dirs[d] * m[i][j];
          a.dS[d][i][j] += cg * dirs[d] * m[i][j];
        }
        for (int b = 0; b < 6 && betas; ++b) {
          a.dC[4 + b][i][j] += -dq[b] * cg * m[i][j];
          a.dS[4 + b][i][j] += -dq[b] * sg * m[i][j];
        }
      }
  }
  // A centrosymmetric phase lists half of its operators: twice the cosine sums, no sine part in the value.
  if (c.icent != 1)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        a.C[i][j] *= f;
        for (int d = 0; d < (betas ? 10 : 4); ++d) a.dC[d][i][j] *= f;
      }
}

// w e (C + iS)(mR - i sigma mI), the imaginary part only for acentric sums.
void contribution(const Context& c, const Mat3& C, const Mat3& S, const V3<float>& mR, const V3<float>& mI, float we,
                  float re[3], float im[3]) {
  const bool acentric = c.icent == 1;
  const V3<float> CR = times(C, mR), CI = times(C, mI);
  const V3<float> SR = acentric ? times(S, mR) : V3<float>{}, SI = acentric ? times(S, mI) : V3<float>{};
  for (int i = 0; i < 3; ++i) {
    re[i] = we * (CR(i + 1) + c.sigma * SI(i + 1));
    im[i] = acentric ? we * (SR(i + 1) - c.sigma * CI(i + 1)) : 0.0f;
  }
}

void strf(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
          float s2, float& f2, const Call_Options& o, bool fast) {
  f2 = 0.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Run_Record& run = RD::Run;
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  const bool deriv = !fast && !o.Value_Only && run.N_Refined != 0 && std::abs(run.Cry) < 2 && !RD::is_true(ph.Fixed_Structure) &&
                     D::DERIV.allocated();
  if (V.Moments_Ready(phase) == 0) prepare_moments(pattern, phase, nat, offset);
  const Context c = context(pattern, refl, phase, nsym, cen, h, o);
  operator_terms(ph, c, o);
  const int nmat = std::clamp(ph.MagMat, 0, Vardex_Dimensions::NMAGM);
  const float r0 = (std::abs(ph.Jbt) == 10 || std::abs(ph.Jbt) == 15) && c.icent == 2 ? R0_Half : R0;
  const bool translated = o.Domain && o.Domain->Has_Translation;

  // The atoms that contribute, with what their derivatives need.
  struct Term {
    int row;
    Atom_Sums sums;
    float w, w_occ;
  };
  static std::vector<Term> terms;
  terms.clear();
  float re[3] = {}, im[3] = {};
  for (int j = 1; j <= nat; ++j) {
    const int row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    if (at.N_t == 0 || at.N_t == 2) continue;
    if (!vector_matches(ph, at, c.ivk)) continue;
    const int q = at.Mag;
    if (q < 1 || q > nmat) continue;
    float x[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    if (translated) o.Domain->Move(x);
    float beta[6];
    for (int i = 0; i < 6; ++i) beta[i] = at.Val(RD::atom::Beta_First + i);
    Term t{row, {}, 0.0f, 0.0f};
    // The betas are differentiated only for an atom whose N_t is above 1, as in the nuclear kernel: the atoms of a
    // purely magnetic phase (N_t 1) get none, and their refined betas meet the singular matrix.
    bool betas = false;
    for (int i = 0; i < 6 && deriv && at.N_t > 1; ++i) betas |= at.Num(RD::atom::Beta_First + i) > 0;
    atom_sums(c, x, beta, V.Moments(row).MagPh, q, deriv, betas, t.sums);
    float f = 1.0f;
    if (fast) {
      const int iv = nat * (i0 - refl) + j;
      const bool inside = D::VAR.allocated() && iv >= D::VAR.lbound(1) && iv <= D::VAR.ubound(1) &&
                          2 >= D::VAR.lbound(2) && 2 <= D::VAR.ubound(2);
      if (inside) f = D::VAR(iv, 2);
    } else {
      f = SD::Magnetic_Form_Factor(pattern, SD::Atom_Mag_Species(row, pattern), s2);
    }
    const double tb = static_cast<double>(std::exp(-s2 * at.Val(RD::atom::Biso)));
    t.w_occ = static_cast<float>(tb * static_cast<double>(r0) * static_cast<double>(f));
    t.w = static_cast<float>(tb * static_cast<double>(r0) * static_cast<double>(at.Val(RD::atom::Occ)) *
                             static_cast<double>(f));
    float ar[3], ai[3];
    const Prepared_Moment& pm = V.Moments(row);
    contribution(c, t.sums.C, t.sums.S, pm.Re, pm.Im, t.w * c.e, ar, ai);
    for (int i = 0; i < 3; ++i) {
      re[i] += ar[i];
      im[i] += ai[i];
    }
    if (deriv) terms.push_back(t);
  }

  // |M|^2 - (H.M)^2/|H|^2 in the axes of the cell.
  const float w12 = 2.0f * c.cg, w13 = 2.0f * c.cb, w23 = 2.0f * c.ca;
  const auto pr = [&](int m, int n) { return re[m] * re[n] + im[m] * im[n]; };
  const float P = pr(0, 0) + pr(1, 1) + pr(2, 2) + w12 * pr(0, 1) + w13 * pr(0, 2) + w23 * pr(1, 2);
  const float H[3] = {c.H(1), c.H(2), c.H(3)};
  const float* a = c.a;
  const float Qp = H[0] * H[0] * pr(0, 0) / (a[0] * a[0]) + H[1] * H[1] * pr(1, 1) / (a[1] * a[1]) +
                   H[2] * H[2] * pr(2, 2) / (a[2] * a[2]) + 2.0f * H[0] * H[1] * pr(0, 1) / (a[0] * a[1]) +
                   2.0f * H[0] * H[2] * pr(0, 2) / (a[0] * a[2]) + 2.0f * H[1] * H[2] * pr(1, 2) / (a[1] * a[2]);
  const float m2 = static_cast<float>(ph.Multiplicity);
  f2 = (P - 0.25f * Qp / s2) * m2;
  if (D::Mhv.allocated() && refl >= D::Mhv.lbound(2) && refl <= D::Mhv.ubound(2))
    for (int m = 1; m <= 3; ++m)
      D::Mhv(m, refl) = std::complex<float>(re[m - 1], im[m - 1]) * ph.Multiplicity_R;

  if (!deriv) return;
  const float rho = 0.25f / s2;
  float dre[3], dim[3];
  const auto slope = [&](const float* v, float* d) {
    const float G = H[0] * v[0] / a[0] + H[1] * v[1] / a[1] + H[2] * v[2] / a[2];
    d[0] = 2.0f * (v[0] + c.cg * v[1] + c.cb * v[2] - rho * (H[0] / a[0]) * G);
    d[1] = 2.0f * (v[1] + c.cg * v[0] + c.ca * v[2] - rho * (H[1] / a[1]) * G);
    d[2] = 2.0f * (v[2] + c.cb * v[0] + c.ca * v[1] - rho * (H[2] / a[2]) * G);
  };
  slope(re, dre);
  slope(im, dim);
  if (c.icent != 1) std::fill(dim, dim + 3, 0.0f);
  const auto project = [&](const float* vr, const float* vi) {
    return dre[0] * vr[0] + dre[1] * vr[1] + dre[2] * vr[2] + dim[0] * vi[0] + dim[1] * vi[1] + dim[2] * vi[2];
  };
  const bool spherical = ph.Jbt < 1;
  for (const Term& t : terms) {
    const RD::Control_Atom_Record& at = RD::Atoms(t.row);
    const Prepared_Moment& pm = V.Moments(t.row);
    const auto add = [&](int k, float value) {
      const int np = at.Num(k);
      if (np <= 0 || np > run.N_Refined || np < D::DERIV.lbound() || np > D::DERIV.ubound()) return;
      D::DERIV(np) += multiplier(at.Code(k)) * m2 * value;
    };
    const float we = t.w * c.e;
    float vr[3], vi[3];
    // Positions, through the phases; with a domain translation, by the stored coordinates (x' = D x + t).
    float dpos[3];
    for (int d = 0; d < 3; ++d) {
      contribution(c, t.sums.dC[d], t.sums.dS[d], pm.Re, pm.Im, we, vr, vi);
      dpos[d] = project(vr, vi);
    }
    for (int k = 0; k < 3; ++k) {
      add(RD::atom::X + k, translated ? o.Domain->Stored_Derivative(dpos, k) : dpos[k]);
    }
    contribution(c, t.sums.C, t.sums.S, pm.Re, pm.Im, we, vr, vi);
    add(RD::atom::Biso, -s2 * project(vr, vi));
    contribution(c, t.sums.C, t.sums.S, pm.Re, pm.Im, t.w_occ * c.e, vr, vi);
    add(RD::atom::Occ, project(vr, vi));
    for (int k = 0; k < 6; ++k) {
      V3<float> mr{}, mi{};
      V3<float>& target = k < 3 ? mr : mi;
      if (spherical) {
        target = pm.Spherical(k + 1);
      } else {
        target(k % 3 + 1) = 1.0f;
      }
      contribution(c, t.sums.C, t.sums.S, mr, mi, we, vr, vi);
      add(RD::atom::Moment_First + k, project(vr, vi));
    }
    contribution(c, t.sums.dC[3], t.sums.dS[3], pm.Re, pm.Im, we, vr, vi);
    add(RD::atom::MagPh, project(vr, vi));
    for (int b = 0; b < 6; ++b) {
      if (at.Num(RD::atom::Beta_First + b) <= 0) continue;
      contribution(c, t.sums.dC[static_cast<size_t>(4 + b)], t.sums.dS[static_cast<size_t>(4 + b)], pm.Re, pm.Im, we,
                   vr, vi);
      add(RD::atom::Beta_First + b, project(vr, vi));
    }
  }
}

}  // namespace

void Magnetic_Domain::Move(float (&x)[3]) const {
  float y[3];
  for (int i = 0; i < 3; ++i)
    y[i] = static_cast<float>(Matrix(i + 1, 1)) * x[0] + static_cast<float>(Matrix(i + 1, 2)) * x[1] +
           static_cast<float>(Matrix(i + 1, 3)) * x[2] + Translation(i + 1);
  std::copy(y, y + 3, x);
}

float Magnetic_Domain::Stored_Derivative(const float (&d)[3], int k) const {
  float v = 0.0f;
  for (int i = 0; i < 3; ++i) v += d[i] * static_cast<float>(Matrix(i + 1, k + 1));
  return v;
}

void Forget_Vector_Equivalence() { V.K_Equiv_Settled.fill(0); }

void Settle_Vector_Equivalence(int phase) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  for (int n = 1; n <= Vardex_Dimensions::N_EQ; ++n) {
    int equivalent = 0;
    if (n <= nvk) {
      const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(n);
      equivalent = ORVL_Propagation_Vectors::Is_K_Equivalent_To_Minus_K(V3<float>{kv.K(1), kv.K(2), kv.K(3)},
                                                                        ph.SpG.Lattice_Letter.view())
                       ? 1
                       : 0;
    }
    V.K_Equiv(phase, n) = equivalent;
  }
  V.K_Equiv_Settled(phase) = 1;
}

void Prepare_Moments(int pattern, int phase, int nat, int offset) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  prepare_moments(pattern, phase, nat, offset);
}

void Strf_Magnetic(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                   float s2, float& f2, const Call_Options& options) {
  strf(pattern, 0, refl, phase, nsym, nat, offset, cen, h, s2, f2, options, false);
}

void Strf_Magnetic_Fast(int pattern, int i0, int refl, int phase, int nsym, int nat, int offset, int cen,
                        const V3<float>& h, float s2, float& f2, const Call_Options& options) {
  Call_Options o = options;
  o.Ivk = -1;
  strf(pattern, i0, refl, phase, nsym, nat, offset, cen, h, s2, f2, o, true);
}

}  // namespace Vardex_Magnetic_Structure_Factor
