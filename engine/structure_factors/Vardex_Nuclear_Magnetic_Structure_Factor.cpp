// Nuclear and magnetic structure factors of one reflection of a crystal-and-magnetic phase given by its magnetic
// group, with their derivatives.
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor_internal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Phase_Angle.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace Vardex_Nuclear_Magnetic_Structure_Factor {

namespace {

namespace CE = Vardex_Cell_Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace A = Vardex_Run_Data::atom;

using vx::rt::V3;
using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Rad_Per_Deg_F;
using Vardex_Constants::Two_Pi_F;

// Magnetic scattering amplitude per Bohr magneton (gamma r_e / 2, in 10^-12 cm).
constexpr double R0 = 0.26954200863838196;

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<Vec3, 3>;  // [row][column]

// What one operator of the group makes of the reflection: u = h R, h t, and the moment matrix.
struct Operator_Terms {
  Vec3 u{};
  float tau = 0.0f;
  Mat3 K{};
};

// The nine directions a per-atom sum is differentiated along: x, y, z, then the six betas.
constexpr int N_Dir = 9;

// The per-atom operator sums of the value and of its derivatives.
struct Atom_Sums {
  float C = 0.0f, S = 0.0f;
  std::array<float, N_Dir> dC{}, dS{};
  Mat3 U{}, V{};
  std::array<Mat3, N_Dir> dU{}, dV{};
};

Vec3 times(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Nuclear scattering factor f and f'' of species k in the pattern (no object species here: they are refused
// when the phase is set up).
void nuclear_factor(int pattern, int k, float s2, float& f, float& fpp) {
  f = 0.0f;
  fpp = 0.0f;
  if (k < 1 || k > Vardex_Dimensions::N_SPE) return;
  const int nsc = RD::Pattern(pattern).Nsc;
  if (nsc < 0 && k <= -nsc && SD::Species_Node_Count(k, pattern) > 0) {
    float fi = 0.0f;
    SD::Scattering_Factor_Interp(pattern, 2000.0f * std::sqrt(s2), k, fi);
    f = fi + SD::Species_Fp(k, pattern);
  } else {
    float fx = 0.0f;
    for (int i = 0; i < 4; ++i)
      fx += SD::Species_Coef(2 * i + 1, k, pattern) * std::exp(-SD::Species_Coef(2 * i + 2, k, pattern) * s2);
    f = fx + SD::Species_Coef(9, k, pattern) + SD::Species_Fp(k, pattern);
  }
  fpp = SD::Species_Fpp(k, pattern);
}

std::vector<Operator_Terms> Ops;  // the work of one call, kept only to avoid allocating at every reflection

}  // namespace

void Strf_Nuclear_Magnetic(int pattern, int refl, int phase, int nat, int offset, int cen, const V3<float>& h_in,
                           float s2, float& f2n, float& f2m,
                           const Vardex_Magnetic_Structure_Factor::Magnetic_Domain* domain) {
  f2n = 0.0f;
  f2m = 0.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Run_Record& run = RD::Run;
  const auto& g = ph.MGp;
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  int nall = g.Multiplicity;
  nall = std::min(nall, g.Operators.allocated() ? g.Operators.ubound() : 0);
  nall = std::min(nall, g.Magnetic_Operators.allocated() ? g.Magnetic_Operators.ubound() : 0);
  nall = std::max(nall, 0);

  const bool ihkl_inside = D::IHKL.allocated() && refl >= D::IHKL.lbound(1) && refl <= D::IHKL.ubound(1) &&
                           pattern >= D::IHKL.lbound(2) && pattern <= D::IHKL.ubound(2);
  const int ihkl = ihkl_inside ? D::IHKL(refl, pattern) : 2;
  const bool nuclear = (ihkl == 0 || ihkl == 2) && !RD::is_true(ph.MAG_ONLY);
  const bool magnetic = ihkl != 0 && s2 > 0.0f;
  const bool acentric = cen == 1;
  const bool deriv = run.N_Refined != 0 && std::abs(run.Cry) <= 1 && !RD::is_true(ph.Fixed_Structure) &&
                     D::DERIV.allocated();
  const detail::Mode_Source* const modes = detail::Modes;
  // A twin law acts on the indices (h D); any other domain turns the moment matrices.
  V3<float> h = h_in;
  if (domain && domain->Mode == 'T')
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += h_in(k) * static_cast<float>(domain->Matrix(k, j));
      h(j) = v;
    }
  const bool turn_matrices = domain && domain->Mode != 'T';
  const bool translated = domain && domain->Has_Translation;

  // The cell of the phase in this pattern: the moments turn with it.
  const CE::Cell_Values derived = CE::Derive_Cell(pp.Cell, CE::Frame::Z_Along_C);
  const vx::rt::M3<float>& T = derived.Metrics.Orth_Cr_cel;
  const Vec3 len{pp.Cell(1), pp.Cell(2), pp.Cell(3)};
  const float ca = derived.Angle_Cosines(1), cb = derived.Angle_Cosines(2), cg = derived.Angle_Cosines(3);
  // Cartesian r to components along the unit axes: a (T r)_1, b (T r)_2, c (T r)_3.
  const auto axes = [&](const Vec3& r) {
    Vec3 m{};
    for (int i = 1; i <= 3; ++i)
      m[i - 1] = len[i - 1] * (T(i, 1) * r[0] + T(i, 2) * r[1] + T(i, 3) * r[2]);
    return m;
  };

  Ops.resize(static_cast<size_t>(nall));
  for (int s = 1; s <= nall; ++s) {
    Operator_Terms& t = Ops[static_cast<size_t>(s - 1)];
    const auto& op = g.Operators(s);
    const auto& mo = g.Magnetic_Operators(s);
    for (int i = 1; i <= 3; ++i) {
      t.u[i - 1] = h(1) * static_cast<float>(op.Rotation(1, i)) + h(2) * static_cast<float>(op.Rotation(2, i)) +
                   h(3) * static_cast<float>(op.Rotation(3, i));
      for (int j = 1; j <= 3; ++j) t.K[i - 1][j - 1] = static_cast<float>(mo.Moment_Rotation(i, j));
    }
    if (turn_matrices) {
      const Mat3 k = t.K;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          t.K[i][j] = k[i][0] * static_cast<float>(domain->Matrix(1, j + 1)) +
                      k[i][1] * static_cast<float>(domain->Matrix(2, j + 1)) +
                      k[i][2] * static_cast<float>(domain->Matrix(3, j + 1));
    }
    t.tau = h(1) * op.Translation(1) + h(2) * op.Translation(2) + h(3) * op.Translation(3);
  }

  // Per atom: its sums, weights and moment, kept for the derivatives.
  struct Term {
    int row = 0;
    bool mag = false, aniso = false;
    float w = 0.0f, wpp = 0.0f, w_occ = 0.0f, wpp_occ = 0.0f;  // nuclear weights, and per unit occupancy
    float p = 0.0f, p_occ = 0.0f;                              // magnetic amplitude, and per unit occupancy
    Vec3 u{};                                                  // the moment in lattice units (R_k / c_k)
    std::array<Vec3, 3> du{};                                  // its derivatives by the three moment values
    Atom_Sums sums;
  };
  static std::vector<Term> terms;
  terms.clear();
  terms.reserve(static_cast<size_t>(nat));
  float Ap = 0.0f, App = 0.0f, Bp = 0.0f, Bpp = 0.0f;
  Vec3 Mr{}, Mi{};
  for (int j = 1; j <= nat; ++j) {
    const int row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    Term t;
    t.row = row;
    t.mag = magnetic && (at.N_t == 1 || at.N_t == 3);
    if (!nuclear && !t.mag) continue;
    const size_t jm = static_cast<size_t>(j - 1);
    float x[3] = {modes ? modes->X[0][jm] : at.Val(A::X), modes ? modes->X[1][jm] : at.Val(A::Y),
                  modes ? modes->X[2][jm] : at.Val(A::Z)};
    if (translated) domain->Move(x);
    float beta[6];
    for (int i = 0; i < 6; ++i) {
      beta[i] = at.Val(A::Beta_First + i);
      t.aniso = t.aniso || beta[i] != 0.0f || at.Num(A::Beta_First + i) != 0;
    }
    const float tiso = std::exp(-at.Val(A::Biso) * s2);
    const float occ = at.Val(A::Occ);
    if (nuclear) {
      float f = 0.0f, fpp = 0.0f;
      nuclear_factor(pattern, SD::Atom_Species(row, pattern), s2, f, fpp);
      t.w_occ = f * tiso;
      t.wpp_occ = fpp * tiso;
      t.w = t.w_occ * occ;
      t.wpp = t.wpp_occ * occ;
    }
    if (t.mag) {
      const float j0 = SD::Magnetic_Form_Factor(pattern, SD::Atom_Mag_Species(row, pattern), s2);
      t.p_occ = static_cast<float>(R0 * static_cast<double>(tiso) * static_cast<double>(j0));
      t.p = static_cast<float>(static_cast<double>(occ) * R0 * static_cast<double>(tiso) * static_cast<double>(j0));
      Vec3 R{};
      std::array<Vec3, 3> dR{};
      // The moments of mode phases (Jbt -6) are given along the axes, as those of Jbt 10.
      if (ph.Jbt < 1 && ph.Jbt != -6) {
        const float m = at.Val(A::Rm);
        const float phi = at.Val(A::Rphi) * Rad_Per_Deg_F, theta = at.Val(A::Rtheta) * Rad_Per_Deg_F;
        const float st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
        const Vec3 unit{st * cp, st * sp, ct};
        R = axes(Vec3{m * unit[0], m * unit[1], m * unit[2]});
        dR[0] = axes(unit);
        dR[1] = axes(Vec3{-m * Rad_Per_Deg_F * st * sp, m * Rad_Per_Deg_F * st * cp, 0.0f});
        dR[2] = axes(Vec3{m * Rad_Per_Deg_F * ct * cp, m * Rad_Per_Deg_F * ct * sp, -m * Rad_Per_Deg_F * st});
      } else {
        R = Vec3{at.Val(A::Rx), at.Val(A::Ry), at.Val(A::Rz)};
        for (int k = 0; k < 3; ++k) dR[k][k] = 1.0f;
      }
      for (int i = 0; i < 3; ++i) {
        t.u[i] = R[i] / len[i] + (modes ? modes->U[i][jm] : 0.0f);
        for (int k = 0; k < 3; ++k) t.du[k][i] = dR[k][i] / len[i];
      }
    }

    Atom_Sums& a = t.sums;
    for (const Operator_Terms& o : Ops) {
      const float* u = o.u.data();
      float ts = 1.0f;
      float q[6] = {};
      if (t.aniso) {
        q[0] = u[0] * u[0];
        q[1] = u[1] * u[1];
        q[2] = u[2] * u[2];
        q[3] = 2.0f * u[0] * u[1];
        q[4] = 2.0f * u[0] * u[2];
        q[5] = 2.0f * u[1] * u[2];
        float arg = 0.0f;
        for (int i = 0; i < 6; ++i) arg += beta[i] * q[i];
        ts = std::exp(-arg);
      }
      const float phi = Two_Pi_F * (u[0] * x[0] + u[1] * x[1] + u[2] * x[2] + o.tau);
      const float c = ts * std::cos(phi), sn = ts * std::sin(phi);
      // d/dx_k of (c, s): 2 pi u_k (-s, c); d/dbeta_m: -q_m (c, s).
      float gc[N_Dir], gs[N_Dir];
      const int ndir = t.aniso ? N_Dir : 3;
      for (int k = 0; k < 3; ++k) {
        gc[k] = -sn * Two_Pi_F * u[k];
        gs[k] = c * Two_Pi_F * u[k];
      }
      for (int m = 0; m < 6 && t.aniso; ++m) {
        gc[3 + m] = -q[m] * c;
        gs[3 + m] = -q[m] * sn;
      }
      a.C += c;
      if (acentric) a.S += sn;
      if (deriv)
        for (int d = 0; d < ndir; ++d) {
          a.dC[d] += gc[d];
          if (acentric) a.dS[d] += gs[d];
        }
      if (!t.mag) continue;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
          const float K = o.K[i][k];
          if (K == 0.0f) continue;
          a.U[i][k] += c * K;
          a.V[i][k] += sn * K;
          if (deriv)
            for (int d = 0; d < ndir; ++d) {
              a.dU[d][i][k] += gc[d] * K;
              a.dV[d][i][k] += gs[d] * K;
            }
        }
    }
    if (nuclear) {
      Ap += t.w * a.C;
      App += t.wpp * a.C;
      Bp += t.w * a.S;
      Bpp += t.wpp * a.S;
    }
    if (t.mag) {
      const Vec3 ur = times(a.U, t.u), ui = times(a.V, t.u);
      for (int i = 0; i < 3; ++i) {
        Mr[i] += t.p * len[i] * ur[i];
        Mi[i] += t.p * len[i] * ui[i];
      }
    }
    if (deriv) terms.push_back(t);
  }

  // Nuclear results: the structure factor with its anomalous part, and the Friedel average of its square.
  float gA_p = 0.0f, gA_pp = 0.0f, gB_p = 0.0f, gB_pp = 0.0f;
  if (nuclear) {
    const float Af = Ap - Bpp, Bf = Bp + App;
    const bool inside = D::ASFA.allocated() && refl >= D::ASFA.lbound(1) && refl <= D::ASFA.ubound(1) &&
                        pattern >= D::ASFA.lbound(2) && pattern <= D::ASFA.ubound(2);
    if (inside) {
      D::ASFA(refl, pattern) = Af;
      D::BSFA(refl, pattern) = Bf;
      Vardex_Structure_Factors::Keep_Phase_Angle(refl, pattern, phase, Af, Bf);
    }
    f2n = Ap * Ap + Bp * Bp + App * App + Bpp * Bpp;
    gA_p = 2.0f * Ap;
    gA_pp = 2.0f * App;
    gB_p = 2.0f * Bp;
    gB_pp = 2.0f * Bpp;
  }

  // Magnetic results: the squared interaction vector, the moment sum less its part along the scattering vector.
  Vec3 gr{}, gi{};
  if (D::Mhv.allocated() && refl >= D::Mhv.lbound(2) && refl <= D::Mhv.ubound(2))
    for (int m = 1; m <= 3; ++m) D::Mhv(m, refl) = magnetic ? std::complex<float>(Mr[m - 1], Mi[m - 1]) : std::complex<float>{};
  if (magnetic) {
    const float rho = 0.25f / s2;
    const auto metric = [&](const Vec3& v, int i) {
      switch (i) {
        case 0: return v[0] + cg * v[1] + cb * v[2];
        case 1: return cg * v[0] + v[1] + ca * v[2];
        default: return cb * v[0] + ca * v[1] + v[2];
      }
    };
    const auto part = [&](const Vec3& M, Vec3& grad) {
      const float qv = h(1) * M[0] / len[0] + h(2) * M[1] / len[1] + h(3) * M[2] / len[2];
      float sum = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const float GM = metric(M, i);
        sum += M[i] * GM;
        grad[i] = 2.0f * (GM - (h(i + 1) / len[i]) * qv * rho);
      }
      return sum - qv * qv * rho;
    };
    f2m = part(Mr, gr);
    if (acentric) f2m += part(Mi, gi);
  }

  if (!deriv) return;
  for (const Term& t : terms) {
    const RD::Control_Atom_Record& at = RD::Atoms(t.row);
    const size_t jm = static_cast<size_t>(t.row - offset - 1);
    const auto own = [&](int k) {
      const int np = at.Num(k);
      return np > 0 && np <= run.N_Refined && np >= D::DERIV.lbound() && np <= D::DERIV.ubound();
    };
    const auto add = [&](int k, float value) {
      if (own(k)) {
        D::DERIV(at.Num(k)) += multiplier(at.Code(k)) * value;
      } else if (modes && k >= A::X && k <= A::Z) {
        modes->Free_Position[k - A::X][jm] += value;
      }
    };
    const Atom_Sums& a = t.sums;
    // Nuclear: dF2/dC and dF2/dS of the atom's sums.
    const float nC = gA_p * t.w + gA_pp * t.wpp, nS = gB_p * t.w + gB_pp * t.wpp;
    const float nC_occ = gA_p * t.w_occ + gA_pp * t.wpp_occ, nS_occ = gB_p * t.w_occ + gB_pp * t.wpp_occ;
    // Magnetic: dF2/dMr and dF2/dMi weighted by the atom's amplitude and the cell lengths.
    Vec3 mr{}, mi{}, mr_occ{}, mi_occ{};
    if (t.mag)
      for (int i = 0; i < 3; ++i) {
        mr[i] = gr[i] * t.p * len[i];
        mi[i] = gi[i] * t.p * len[i];
        mr_occ[i] = gr[i] * t.p_occ * len[i];
        mi_occ[i] = gi[i] * t.p_occ * len[i];
      }
    const auto mag_of = [&](const Mat3& U, const Mat3& V, const Vec3& u, const Vec3& wr, const Vec3& wi) {
      return dot(wr, times(U, u)) + dot(wi, times(V, u));
    };
    const int ndir = t.aniso ? N_Dir : 3;
    float dpos[3] = {};
    for (int d = 0; d < ndir; ++d) {
      float v = nC * a.dC[d] + nS * a.dS[d];
      if (t.mag) v += mag_of(a.dU[d], a.dV[d], t.u, mr, mi);
      if (d < 3)
        dpos[d] = v;
      else
        add(A::Beta_First + (d - 3), v);
    }
    // A translated domain sums at D x + t: the stored coordinates take the derivatives back through D.
    for (int k = 0; k < 3; ++k) add(A::X + k, translated ? domain->Stored_Derivative(dpos, k) : dpos[k]);
    const float total = nC * a.C + nS * a.S + (t.mag ? mag_of(a.U, a.V, t.u, mr, mi) : 0.0f);
    add(A::Biso, -s2 * total);
    add(A::Occ, nC_occ * a.C + nS_occ * a.S + (t.mag ? mag_of(a.U, a.V, t.u, mr_occ, mi_occ) : 0.0f));
    if (t.mag)
      for (int k = 0; k < 3; ++k) {
        add(A::Moment_First + k, mag_of(a.U, a.V, t.du[k], mr, mi));
        if (modes && !own(A::Moment_First + k)) {
          Vec3 e{};
          e[static_cast<size_t>(k)] = 1.0f;
          modes->Free_Moment[k][jm] += mag_of(a.U, a.V, e, mr, mi);
        }
      }
  }
}

}  // namespace Vardex_Nuclear_Magnetic_Structure_Factor
