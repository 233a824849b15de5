// Magnetic structure factor of one reflection of a magnetic phase given by helix amplitudes and angles, with the
// derivatives of the magnetic intensity.
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"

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
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Magnetic_Centric_Structure_Factor {

namespace CE = Vardex_Cell_Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace MK = Vardex_Magnetic_Structure_Factor;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Rad_Per_Deg_F;
using Vardex_Constants::Two_Pi_F;
using C = std::complex<float>;
using CV = std::array<C, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;
using CMat = std::array<std::array<C, 3>, 3>;

// Kept in double so that the atom's prefactor is multiplied in double and rounded to float once.
// The half value offsets the doubling of centric sums: 2 x 0.134771 = 0.269542.
constexpr double R0 = 0.269542;
constexpr double R0_Half = 0.134771;

// The moments of an atom along the unit cell axes and their derivatives by Chi, Phi and Theta (per degree), real
// component first; the derivatives by Mr and Mi are the components for unit amplitudes.
struct Helix_Moment {
  V3<float> R{}, I{}, R1{}, I1{};
  std::array<V3<float>, 3> dR{}, dI{};  // by Chi, Phi, Theta
};

// Made at the first use: a job without such a phase never writes its 100 KB.
std::vector<Helix_Moment>& moments() {
  // One entry more than NATS, so that global atom rows, which start at 1, index the table
  // directly.
  static std::vector<Helix_Moment> table(Vardex_Dimensions::NATS + 1);
  return table;
}

// Local components and their angle derivatives (radians) for unit amplitudes.
void local(float chi, float phi, float theta, V3<float>& x, V3<float>& y, std::array<V3<float>, 3>& dx,
           std::array<V3<float>, 3>& dy) {
  // x and y are the first two unit axes turned by chi about z, then theta about y, then phi about
  // z, so they stay perpendicular unit vectors. All angles zero give (1,0,0) and (0,1,0); chi = 90
  // degrees alone gives (0,1,0) and (-1,0,0).
  const float c = std::cos(chi), s = std::sin(chi), cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta),
              st = std::sin(theta);
  x = {cp * ct * c - sp * s, sp * ct * c + cp * s, -st * c};
  y = {-cp * ct * s - sp * c, cp * c - sp * ct * s, st * s};
  // Turning by chi moves x towards y and y towards -x, so these two rows are y and -x again.
  dx[0] = {-cp * ct * s - sp * c, -sp * ct * s + cp * c, st * s};
  dy[0] = {-cp * ct * c + sp * s, -cp * s - sp * ct * c, st * c};
  // A turn about z maps (v1, v2, v3) to the slope (-v2, v1, 0), hence the zero third component.
  dx[1] = {-sp * ct * c - cp * s, cp * ct * c - sp * s, 0.0f};
  dy[1] = {sp * ct * s - cp * c, -sp * c - cp * ct * s, 0.0f};
  dx[2] = {-cp * st * c, -sp * st * c, -ct * c};
  dy[2] = {cp * st * s, sp * st * s, ct * s};
}

// Fills the helix table rows of one phase from the atoms' current values, with the cell of the
// pattern passed in. The reflection routine runs it only while the phase's moments are not marked
// ready, so later changes of the atom values are not seen until that mark is cleared.
void prepare(int pattern, int phase, int nat, int offset) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const CE::Cell_Values derived = CE::Derive_Cell(pp.Cell, CE::Frame::Z_Along_C);
  const vx::rt::M3<float>& T = derived.Metrics.Orth_Cr_cel;
  const float len[3] = {pp.Cell(1), pp.Cell(2), pp.Cell(3)};
  // T turns Cartesian components into fractions of the cell edges; multiplying by the edge length
  // gives components along unit vectors. On an orthogonal cell with a = 5, r = (1,0,0) becomes 5 x
  // 0.2 = 1 along a.
  const auto axes = [&](const V3<float>& r, float scale) {
    V3<float> m{};
    for (int i = 1; i <= 3; ++i) m(i) = scale * len[i - 1] * (T(i, 1) * r(1) + T(i, 2) * r(2) + T(i, 3) * r(3));
    return m;
  };
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    Helix_Moment& m = moments()[static_cast<size_t>(offset + j)];
    // Five consecutive atom fields are read from Moment_First on: the two amplitudes, then chi,
    // phi and theta in degrees.
    const float mr = at.Val(RD::atom::Moment_First), mi = at.Val(RD::atom::Moment_First + 1);
    V3<float> x{}, y{};
    std::array<V3<float>, 3> dx{}, dy{};
    local(at.Val(RD::atom::Moment_First + 2) * Rad_Per_Deg_F, at.Val(RD::atom::Moment_First + 3) * Rad_Per_Deg_F,
          at.Val(RD::atom::Moment_First + 4) * Rad_Per_Deg_F, x, y, dx, dy);
    // The unit-amplitude vectors are stored separately rather than divided out of R and I, so the
    // derivatives by the amplitudes also exist when an amplitude is zero.
    m.R1 = axes(x, 1.0f);
    m.I1 = axes(y, 1.0f);
    m.R = axes(x, mr);
    m.I = axes(y, mi);
    for (size_t a = 0; a < 3; ++a) {
      // The refined angles are in degrees while local() differentiates by radians, hence the extra
      // factor.
      m.dR[a] = axes(dx[a], mr * Rad_Per_Deg_F);
      m.dI[a] = axes(dy[a], mi * Rad_Per_Deg_F);
    }
  }
}

// Loads the standard rotation |n|, negated for negative n. Zero or a number beyond 36 returns
// false and leaves r untouched.
bool rotation(int n, Mat3& r) {
  const int idx = std::abs(n);
  if (idx < 1 || idx > 36) return false;
  const float s = n < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1][j - 1] = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return true;
}

// Vek 0 takes part in every reflection, a positive Vek only in those of its own vector, a negative
// one also in those of a partner. With Nvk = 4 and Vek = -1 the partner is vector 3 when Nvk_Sign
// is "Y", otherwise vector 2.
bool vector_matches(const RD::Phase_Record& ph, const RD::Control_Atom_Record& at, int ivk) {
  if (at.Vek == 0) return true;
  const int v = std::abs(at.Vek);
  if (ivk == v) return true;
  if (at.Vek > 0) return false;
  const int partner = ph.Nvk_Sign.view() == "Y" ? v + ph.Nvk / 2 : v + 1;
  return ivk == partner;
}

CV times(const CMat& g, const V3<float>& v) {
  CV r{};
  for (size_t i = 0; i < 3; ++i) r[i] = g[i][0] * v(1) + g[i][1] * v(2) + g[i][2] * v(3);
  return r;
}

// What the atom loop needs of one operator: U = H R, Tau = H t, and for each matrix set the
// magnetic matrix with its phase Psi in cycles. When ok is false the other fields may be left from
// an earlier reflection and must not be read.
struct Operator_Terms {
  bool ok = false;
  float U[3] = {}, Tau = 0.0f;
  std::array<Mat3, Vardex_Dimensions::NMAGM> MR{};
  std::array<float, Vardex_Dimensions::NMAGM> Psi{};
  std::array<bool, Vardex_Dimensions::NMAGM> Has_MR{};
};

std::vector<Operator_Terms> Ops;

// The sums of one contributing atom, kept for the derivative pass. p holds the amplitude constant,
// form factor, Biso factor and occupancy; p_occ is the same without the occupancy.
struct Atom_Sums {
  int row = 0;
  float p = 0.0f, p_occ = 0.0f;
  CMat G{};                  // sum over g of T_g exp(i phi_g) M_g
  std::array<CMat, 9> dG{};  // and by each position coordinate, then by the six betas where they are refined
};

// Filled only when derivatives are wanted, and emptied at every call before the atom loop.
std::vector<Atom_Sums> Terms;

}  // namespace

void Helix_Components(float mr, float mi, float chi, float phi, float theta, V3<float>& re, V3<float>& im) {
  V3<float> x{}, y{};
  std::array<V3<float>, 3> dx{}, dy{};
  local(chi * Rad_Per_Deg_F, phi * Rad_Per_Deg_F, theta * Rad_Per_Deg_F, x, y, dx, dy);
  for (int i = 1; i <= 3; ++i) {
    re(i) = mr * x(i);
    im(i) = mi * y(i);
  }
}

void Strf_Magnetic_Centric(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                           const V3<float>& h, float s2, float& f2, const Call_Options& o) {
  f2 = 0.0f;
  // Out-of-range numbers leave f2 at zero and touch neither Mhv nor DERIV.
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Run_Record& run = RD::Run;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // The offset is limited first because the room left for nat depends on it.
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  const bool deriv = !o.Value_Only && run.N_Refined != 0 && std::abs(run.Cry) < 2 && !RD::is_true(ph.Fixed_Structure) &&
                     D::DERIV.allocated();
  // Prepare_Moments marks the phase ready, so the helix table has to be filled in the same branch.
  // It also supplies the reduced MagPh and settles which propagation vectors equal their
  // opposites.
  if (MK::Moments_Ready(phase) == 0) {
    prepare(pattern, phase, nat, offset);
    MK::Prepare_Moments(pattern, phase, nat, offset);
  }

  // A negative Ivk asks for the vector number stored in IHKL. Outside that table it becomes 0,
  // which leaves only atoms with Vek 0.
  int ivk = o.Ivk;
  if (ivk < 0) {
    const bool inside = D::IHKL.allocated() && refl >= D::IHKL.lbound(1) && refl <= D::IHKL.ubound(1) &&
                        pattern >= D::IHKL.lbound(2) && pattern <= D::IHKL.ubound(2);
    ivk = inside ? D::IHKL(refl, pattern) : 0;
  }
  V3<float> H = h;
  // Mode 'T' turns the indices, H = h D; every other mode leaves them alone and turns the magnetic
  // matrices below instead.
  if (o.Domain && o.Domain->Mode == 'T')
    for (int j = 1; j <= 3; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 3; ++k) v += h(k) * static_cast<float>(o.Domain->Matrix(k, j));
      H(j) = v;
    }
  nsym = std::clamp(nsym, 0, Vardex_Dimensions::N_EQ);
  int icent = cen == 2 ? 2 : 1;
  const int jbt = std::abs(ph.Jbt);
  // Entry nsym + 1 follows the summed operators, hence the bound check. If it carries time
  // reversal, the cosine-only shortcut does not hold and the full complex sums are used.
  if ((jbt == 10 || jbt == 15) && nsym + 1 <= Vardex_Dimensions::N_EQ && ph.Time_Reversal(nsym + 1) == -1) icent = 1;
  const int keq = ivk >= 1 && ivk <= Vardex_Dimensions::N_EQ ? MK::K_Equiv(phase, ivk) : 1;
  // +1 only in the second half of the vector list and only for a vector not equivalent to its
  // opposite. With Nvk = 2 and inequivalent vectors, vector 1 gives -1 and vector 2 gives +1.
  // Chirality reverses sigma, the sign of the imaginary moment, but not hs, the sign of the
  // magnetic phases.
  const float hs = ivk > ph.Nvk / 2 && keq == 0 ? 1.0f : -1.0f;
  const float sigma = o.Chirality ? -hs : hs;
  const float len[3] = {pp.Cell(1), pp.Cell(2), pp.Cell(3)};
  const vx::rt::FVec<float, 3> cosines = CE::Angle_Cosines(pp.Cell);
  const float ca = cosines(1), cb = cosines(2), cg = cosines(3);

  const int nmat = std::clamp(ph.MagMat, 0, Vardex_Dimensions::NMAGM);
  const bool turn = o.Domain && o.Domain->Mode != 'T';
  Ops.resize(static_cast<size_t>(nsym));
  for (int g = 1; g <= nsym; ++g) {
    Operator_Terms& t = Ops[static_cast<size_t>(g - 1)];
    Mat3 r{};
    // Operator 1 takes standard rotation 1 and no translation without consulting Op(1); its
    // magnetic matrices still come from MagM.
    t.ok = g == 1 ? rotation(1, r) : rotation(ph.Op(g).Rot, r);
    if (!t.ok) continue;
    for (int i = 0; i < 3; ++i) t.U[i] = H(1) * r[0][i] + H(2) * r[1][i] + H(3) * r[2][i];
    t.Tau = g == 1 ? 0.0f : H(1) * ph.Op(g).Tr(1) + H(2) * ph.Op(g).Tr(2) + H(3) * ph.Op(g).Tr(3);
    for (int q = 1; q <= nmat; ++q) {
      const size_t iq = static_cast<size_t>(q - 1);
      Mat3 m{};
      t.Has_MR[iq] = rotation(ph.MagM(q, g).Rot, m);
      t.Psi[iq] = ph.MagM(q, g).Ph;
      if (t.Has_MR[iq] && turn) {
        Mat3 md{};
        // The domain matrix multiplies from the right, so it acts on the moment before the
        // operator's magnetic matrix does.
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) md[i][j] += m[i][k] * static_cast<float>(o.Domain->Matrix(k + 1, j + 1));
        m = md;
      }
      t.MR[iq] = m;
    }
  }

  const double cm = (jbt == 10 || jbt == 15) && icent == 2 ? R0_Half : R0;
  const bool translated = o.Domain && o.Domain->Has_Translation;
  // The atom's Fourier component (R - i sigma I)/2; a centric set keeps twice the real part of the real component.
  const auto component = [&](const CMat& g, float p, const V3<float>& r, const V3<float>& i) {
    // The result is linear in g, p, r and i. The derivative pass relies on this: it replaces one
    // of them by its derivative and calls the same function.
    const CV gr = times(g, r), gi = times(g, i);
    CV f{};
    for (size_t c = 0; c < 3; ++c)
      f[c] = icent == 1 ? 0.5f * p * (gr[c] - C(0.0f, sigma) * gi[c])
                        : C(0.5f * p * static_cast<float>(icent) * gr[c].real(), 0.0f);
    return f;
  };
  CV F{};
  Terms.clear();
  for (int j = 1; j <= nat; ++j) {
    const int row = offset + j;
    const RD::Control_Atom_Record& at = RD::Atoms(row);
    if (at.N_t == 0 || at.N_t == 2) continue;
    if (!vector_matches(ph, at, ivk)) continue;
    const int q = at.Mag;
    // Sets above nmat were not filled for this reflection and may hold old values, so such atoms
    // must be skipped.
    if (q < 1 || q > nmat) continue;
    const size_t iq = static_cast<size_t>(q - 1);
    float x[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    // Moves only the local copy; the stored coordinates keep their values.
    if (translated) o.Domain->Move(x);
    float beta[6];
    for (int i = 0; i < 6; ++i) beta[i] = at.Val(RD::atom::Beta_First + i);
    const float magph = MK::Moments(row).MagPh;
    // The betas are differentiated only for an atom whose N_t is above 1, as in the nuclear kernel: the atoms of a
    // purely magnetic phase (N_t 1) get none, and their refined betas meet the singular matrix.
    bool betas = false;
    for (int i = 0; i < 6 && deriv && at.N_t > 1; ++i) betas |= at.Num(RD::atom::Beta_First + i) > 0;
    Atom_Sums a;
    a.row = row;
    for (const Operator_Terms& t : Ops) {
      if (!t.ok || !t.Has_MR[iq]) continue;
      const float* u = t.U;
      // Psi and MagPh count in cycles: with hs = -1, a MagPh of 0.25 shifts the phase by -90
      // degrees.
      const float phi = Two_Pi_F * (u[0] * x[0] + u[1] * x[1] + u[2] * x[2] + t.Tau + hs * (t.Psi[iq] + magph));
      const float Q = beta[0] * u[0] * u[0] + beta[1] * u[1] * u[1] + beta[2] * u[2] * u[2] +
                      2.0f * beta[3] * u[0] * u[1] + 2.0f * beta[4] * u[0] * u[2] + 2.0f * beta[5] * u[1] * u[2];
      const C e = std::exp(-Q) * C(std::cos(phi), std::sin(phi));
      for (size_t i = 0; i < 3; ++i)
        for (size_t k = 0; k < 3; ++k) {
          const C w = e * t.MR[iq][i][k];
          a.G[i][k] += w;
          // Q does not depend on the position, so each coordinate only brings down a factor i 2 pi
          // U.
          if (deriv)
            for (size_t r = 0; r < 3; ++r) a.dG[r][i][k] += C(0.0f, Two_Pi_F * u[r]) * w;
          // d/dbeta of exp(-Q): -dQ/dbeta exp(-Q), the off-diagonal betas counted twice in Q.
          if (betas) {
            const float dq[6] = {u[0] * u[0], u[1] * u[1], u[2] * u[2], 2.0f * u[0] * u[1], 2.0f * u[0] * u[2],
                                 2.0f * u[1] * u[2]};
            for (size_t b = 0; b < 6; ++b) a.dG[3 + b][i][k] += -dq[b] * w;
          }
        }
    }
    const float f = SD::Magnetic_Form_Factor(pattern, SD::Atom_Mag_Species(row, pattern), s2);
    const double tb = std::exp(-static_cast<double>(s2) * static_cast<double>(at.Val(RD::atom::Biso)));
    // Without the occupancy this is the derivative of p by Occ, which stays usable when Occ is
    // zero.
    a.p_occ = static_cast<float>(tb * cm * static_cast<double>(f));
    a.p = static_cast<float>(tb * cm * static_cast<double>(at.Val(RD::atom::Occ)) * static_cast<double>(f));
    const Helix_Moment& m = moments()[static_cast<size_t>(row)];
    const CV fi = component(a.G, a.p, m.R, m.I);
    for (size_t c = 0; c < 3; ++c) F[c] += fi[c];
    if (deriv) Terms.push_back(a);
  }

  const float m2 = static_cast<float>(ph.Multiplicity);
  float re[3], im[3];
  for (size_t i = 0; i < 3; ++i) {
    re[i] = F[i].real();
    im[i] = F[i].imag();
  }
  // Written for value-only calls too, and silently left out for reflections outside the array.
  if (D::Mhv.allocated() && refl >= D::Mhv.lbound(2) && refl <= D::Mhv.ubound(2))
    for (int k = 1; k <= 3; ++k) D::Mhv(k, refl) = F[static_cast<size_t>(k - 1)] * ph.Multiplicity_R;
  // Squared length of a vector given along the unit cell axes, which need not be perpendicular.
  // For w = (1,1,0) and gamma = 120 degrees it is 1 + 1 - 1 = 1.
  const auto metric = [&](const float* w) {
    return w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + 2.0f * (cg * w[0] * w[1] + cb * w[0] * w[2] + ca * w[1] * w[2]);
  };
  const auto along = [&](const float* w) { return H(1) * w[0] / len[0] + H(2) * w[1] / len[1] + H(3) * w[2] / len[2]; };
  const float pr = along(re), pi = along(im);
  // Removes the part along H, using |H|^2 = 4 s2; s2 must not be zero. For H = (1,0,0), a = 5 on
  // an orthogonal cell, s2 = 0.01 and a moment (1,0,0): 1 - 0.25 x 0.04 / 0.01 = 0, as a moment
  // parallel to H gives no intensity.
  f2 = m2 * (metric(re) + metric(im) - 0.25f * (pr * pr + pi * pi) / s2);

  if (!deriv) return;
  float dre[3], dim[3];
  // Gradient of the perpendicular square by the three components of w, without the intensity
  // factor m2, which add() applies.
  const auto slope = [&](const float* w, float p, float* d) {
    d[0] = 2.0f * (w[0] + cg * w[1] + cb * w[2] - 0.25f * p * (H(1) / len[0]) / s2);
    d[1] = 2.0f * (w[1] + cg * w[0] + ca * w[2] - 0.25f * p * (H(2) / len[1]) / s2);
    d[2] = 2.0f * (w[2] + cb * w[0] + ca * w[1] - 0.25f * p * (H(3) / len[2]) / s2);
  };
  slope(re, pr, dre);
  slope(im, pi, dim);
  // Chain rule: the slopes at the total F times the change of F. They need the finished sum over
  // all atoms, so derivatives cannot be gathered in the atom loop.
  const auto project = [&](const CV& w) {
    float s = 0.0f;
    for (size_t i = 0; i < 3; ++i) s += dre[i] * w[i].real() + dim[i] * w[i].imag();
    return s;
  };
  for (const Atom_Sums& a : Terms) {
    const RD::Control_Atom_Record& at = RD::Atoms(a.row);
    const Helix_Moment& m = moments()[static_cast<size_t>(a.row)];
    // A parameter number of zero or below means not refined. Values are accumulated because
    // several fields may share one parameter, each with its own multiplier.
    const auto add = [&](int k, float value) {
      const int np = at.Num(k);
      if (np <= 0 || np > run.N_Refined || np < D::DERIV.lbound() || np > D::DERIV.ubound()) return;
      D::DERIV(np) += multiplier(at.Code(k)) * m2 * value;
    };
    float dpos[3];
    // All three slopes come first, since with a domain translation each stored coordinate mixes
    // them through the domain matrix.
    for (size_t r = 0; r < 3; ++r) dpos[r] = project(component(a.dG[r], a.p, m.R, m.I));
    for (int k = 0; k < 3; ++k) {
      add(RD::atom::X + k, translated ? o.Domain->Stored_Derivative(dpos, k) : dpos[k]);
    }
    const float full = project(component(a.G, a.p, m.R, m.I));
    // Biso enters only as exp(-s2 Biso), so its derivative is the atom's whole contribution times
    // -s2.
    add(RD::atom::Biso, -s2 * full);
    add(RD::atom::Occ, project(component(a.G, a.p_occ, m.R, m.I)));
    const V3<float> zero{};
    add(RD::atom::Moment_First, project(component(a.G, a.p, m.R1, zero)));
    add(RD::atom::Moment_First + 1, project(component(a.G, a.p, zero, m.I1)));
    // An angle turns both components at once, so the real and imaginary derivatives go in
    // together.
    for (int k = 0; k < 3; ++k)
      add(RD::atom::Moment_First + 2 + k,
          project(component(a.G, a.p, m.dR[static_cast<size_t>(k)], m.dI[static_cast<size_t>(k)])));
    CMat gp{};
    // MagPh adds the same phase at every operator, so its derivative is G times i 2 pi hs and
    // needs no sum of its own.
    for (size_t i = 0; i < 3; ++i)
      for (size_t k = 0; k < 3; ++k) gp[i][k] = C(0.0f, Two_Pi_F * hs) * a.G[i][k];
    add(RD::atom::MagPh, project(component(gp, a.p, m.R, m.I)));
    // For an atom whose beta sums were not accumulated these matrices are still zero, and so is
    // what is added.
    for (int b = 0; b < 6; ++b)
      if (at.Num(RD::atom::Beta_First + b) > 0)
        add(RD::atom::Beta_First + b, project(component(a.dG[static_cast<size_t>(3 + b)], a.p, m.R, m.I)));
  }
}

}  // namespace Vardex_Magnetic_Centric_Structure_Factor
