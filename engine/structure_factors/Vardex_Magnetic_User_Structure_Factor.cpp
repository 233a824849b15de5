// Magnetic structure factor of the user's conical model, the magnetic supercell and the moment at a translation.
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Cell_Values.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace Vardex_Magnetic_User_Structure_Factor {

namespace CE = Vardex_Cell_Values;
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SD = Vardex_Scattering_Data;
namespace MK = Vardex_Magnetic_Structure_Factor;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Rad_Per_Deg_F;
using Vardex_Constants::Two_Pi_F;

// Enters the weight of each atom once, so the intensity carries its square; the product stays in
// double and is rounded to float only at the end.
constexpr double R0 = 0.269542;

// The atom columns of the conical model.
constexpr int Mom = RD::atom::Moment_First, Phic = Mom + 1, Cone_Phase = Mom + 2, Axis_Phi = Mom + 3,
              Axis_Theta = Mom + 4;

// The cone axis of each phase for the cycle (components along a, b, c of the Cartesian unit axis) and its
// derivatives by the two angles (per degree).
struct Cone_Frame {
  V3<float> u{}, du_phi{}, du_theta{};
};
// Indexed by the phase number itself, which starts at 1, so entry 0 stays unused; prepare fills
// the entry that the kernel reads.
Cone_Frame Frames[Vardex_Dimensions::NPHT + 1];
// The phases of the rotating components as used in the cycle: their fractional part (sign kept) when refined.
std::vector<float> Folded_Phase(Vardex_Dimensions::NATS + 1);

// Components along the cell axes let the kernel form the scalar product with the indices h
// directly, without a metric matrix.
V3<float> to_crystal(const vx::rt::M3<float>& T, const V3<float>& n) {
  V3<float> r{};
  for (int i = 1; i <= 3; ++i) r(i) = T(i, 1) * n(1) + T(i, 2) * n(2) + T(i, 3) * n(3);
  return r;
}

// A wrong cen or nsym only gives a warning: the kernel sums the listed atoms and applies no
// operators in either case.
void prepare(int pattern, int phase, int nsym, int nat, int offset, int cen) {
  if (cen != 1) vx::rt::write(Listing_Unit, "(a)", " Warning! ICENT should be equal to 1");
  if (nsym != 0) vx::rt::write(Listing_Unit, "(a)", " Warning! NSYM should be equal to 0");
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  // With z along c, Axis_Theta is the angle from c: at theta = 0 the cone axis lies along c
  // whatever phi is.
  const CE::Cell_Values derived = CE::Derive_Cell(pp.Cell, CE::Frame::Z_Along_C);
  const vx::rt::M3<float>& T = derived.Metrics.Orth_Cr_cel;
  Cone_Frame& f = Frames[phase];
  f = Cone_Frame{};
  if (nat >= 1) {
    // The whole phase has one cone axis, read from its first atom; these two columns of the other
    // atoms are not used.
    const RD::Control_Atom_Record& first = RD::Atoms(offset + 1);
    const float p = first.Val(Axis_Phi) * Rad_Per_Deg_F, t = first.Val(Axis_Theta) * Rad_Per_Deg_F;
    const float sp = std::sin(p), cp = std::cos(p), st = std::sin(t), ct = std::cos(t);
    f.u = to_crystal(T, V3<float>{st * cp, st * sp, ct});
    f.du_phi = to_crystal(T, V3<float>{-Rad_Per_Deg_F * st * sp, Rad_Per_Deg_F * st * cp, 0.0f});
    f.du_theta = to_crystal(T, V3<float>{Rad_Per_Deg_F * ct * cp, Rad_Per_Deg_F * ct * sp, -Rad_Per_Deg_F * st});
  }
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    const float v = at.Val(Cone_Phase);
    // Whole turns do not change the sine or cosine: 1.25 becomes 0.25 and -1.25 becomes -0.25. A
    // phase that is not refined is used as given.
    Folded_Phase[static_cast<size_t>(offset + j)] = at.Num(Cone_Phase) != 0 ? v - std::trunc(v) : v;
  }
  // The -k equivalences, shared with the other magnetic kernels.
  MK::Prepare_Moments(pattern, phase, nat, offset);
}

}  // namespace

// Sums w t M exp(i phi) over the atoms into A + iB and multiplies A^2 + B^2 by the orientation
// factor F. A second pass over the stored terms then adds the derivatives to DERIV.
void Strf_Magnetic_User(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                        const V3<int>& hkl, const V3<float>& h, float s2, float& f2, int ivk, bool value_only) {
  f2 = 0.0f;
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || phase < 1 || phase > Vardex_Dimensions::NPHT) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Run_Record& run = RD::Run;
  // The offset is limited first because the limit of nat depends on it; together they keep the
  // rows offset+1..offset+nat within NATS.
  offset = std::clamp(offset, 0, Vardex_Dimensions::NATS);
  nat = std::clamp(nat, 0, Vardex_Dimensions::NATS - offset);
  const bool deriv = !value_only && run.N_Refined != 0 && std::abs(run.Cry) < 2 &&
                     !RD::is_true(ph.Fixed_Structure) && D::DERIV.allocated();
  if (ivk < 0) {
    const bool inside = D::IHKL.allocated() && refl >= D::IHKL.lbound(1) && refl <= D::IHKL.ubound(1) &&
                        pattern >= D::IHKL.lbound(2) && pattern <= D::IHKL.ubound(2);
    ivk = inside ? D::IHKL(refl, pattern) : 0;
  }
  // Must come before K_Equiv, Frames and Folded_Phase are read below.
  if (MK::Moments_Ready(phase) == 0) prepare(pattern, phase, nsym, nat, offset, cen);
  const int keq = ivk >= 1 && ivk <= Vardex_Dimensions::N_EQ ? MK::K_Equiv(phase, ivk) : 1;
  // Sign of the rotating phase: +1 only for a vector in the second half of the list whose opposite
  // is not equivalent. With Nvk = 2 and keq = 0, vector 1 gives -1 and vector 2 gives +1.
  const float hs = ivk > ph.Nvk / 2 && keq == 0 ? 1.0f : -1.0f;
  const Cone_Frame& fr = Frames[phase];
  // q = 2 sin(theta)/lambda is the length of the scattering vector, so c is the cosine of its
  // angle to the cone axis. It divides here and in the axis derivatives, so s2 must be above zero.
  const float q = 2.0f * std::sqrt(s2);
  const float c = (fr.u(1) * h(1) + fr.u(2) * h(2) + fr.u(3) * h(3)) / q;
  const bool satellite = ivk != 0;
  // With the axis along the scattering vector (c = 1) a satellite has F = 0.5 and a fundamental
  // reflection 0; with the axis perpendicular (c = 0) they have 0.25 and 1.
  const float F = satellite ? (1.0f + c * c) / 4.0f : std::fabs(1.0f - c * c);

  // Every atom enters as listed.
  struct Term {
    float w_full, w, cosphi, sinphi, t, alpha, mom, occ;
  };
  // Static to keep its capacity from call to call; the calls share it, so the kernel must not run
  // in two threads at once.
  static std::vector<Term> terms;
  terms.clear();
  float A = 0.0f, B = 0.0f;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    const float alpha = at.Val(Phic) * Rad_Per_Deg_F;
    // Satellites see the component rotating about the axis, fundamentals the one along it: at a
    // cone angle of 90 degrees only satellites remain.
    const float t = satellite ? std::sin(alpha) : std::cos(alpha);
    const float chi = satellite ? hs * Folded_Phase[static_cast<size_t>(offset + j)] : 0.0f;
    // The positions enter with the integer indices; the propagation vector acts only through h in
    // c.
    const float phi = Two_Pi_F * (static_cast<float>(hkl(1)) * at.Val(RD::atom::X) +
                                  static_cast<float>(hkl(2)) * at.Val(RD::atom::Y) +
                                  static_cast<float>(hkl(3)) * at.Val(RD::atom::Z) + chi);
    const float f = SD::Magnetic_Form_Factor(pattern, SD::Atom_Mag_Species(offset + j, pattern), s2);
    const double tb = std::exp(-static_cast<double>(s2) * static_cast<double>(at.Val(RD::atom::Biso)));
    const float w = static_cast<float>(tb * R0 * static_cast<double>(at.Val(RD::atom::Occ)) * static_cast<double>(f));
    const float cp = std::cos(phi), sp = std::sin(phi);
    A += w * t * at.Val(Mom) * cp;
    B += w * t * at.Val(Mom) * sp;
    // w_full leaves out the occupancy, so its derivative needs no division and also holds at zero
    // occupancy.
    if (deriv)
      terms.push_back({static_cast<float>(tb * R0 * static_cast<double>(f)), w, cp, sp, t, alpha, at.Val(Mom),
                       at.Val(RD::atom::Occ)});
  }
  const float Z = A * A + B * B;
  f2 = F * Z;
  if (!deriv) return;
  // Needs a second loop because every derivative contains the complete sums A and B.
  for (int j = 1; j <= nat && static_cast<size_t>(j) <= terms.size(); ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    const Term& e = terms[static_cast<size_t>(j - 1)];
    const auto add = [&](int k, float value) {
      const int np = at.Num(k);
      if (np <= 0 || np > run.N_Refined || np < D::DERIV.lbound() || np > D::DERIV.ubound()) return;
      // Added, not assigned: several atom parameters may share one refined parameter number.
      D::DERIV(np) += multiplier(at.Code(k)) * value;
    };
    const float Ai = e.w * e.t * e.mom * e.cosphi, Bi = e.w * e.t * e.mom * e.sinphi;
    // A coordinate changes only phi: dA = -2 pi h Bi and dB = 2 pi h Ai, which gives the factor B
    // Ai - A Bi.
    for (int k = 0; k < 3; ++k)
      add(RD::atom::X + k, 2.0f * F * Two_Pi_F * static_cast<float>(hkl(k + 1)) * (B * Ai - A * Bi));
    add(RD::atom::Biso, -s2 * 2.0f * F * (A * Ai + B * Bi));
    // Occupancy and moment enter the terms as factors.
    const float ao = e.w_full * e.t * e.mom;
    add(RD::atom::Occ, 2.0f * F * ao * (A * e.cosphi + B * e.sinphi));
    const float am = e.w * e.t;
    add(Mom, 2.0f * F * am * (A * e.cosphi + B * e.sinphi));
    add(Phic, 2.0f * F * (A * e.cosphi + B * e.sinphi) * e.w * e.mom * Rad_Per_Deg_F *
                  (satellite ? std::cos(e.alpha) : -std::sin(e.alpha)));
    if (satellite) add(Cone_Phase, 2.0f * F * Two_Pi_F * hs * (B * Ai - A * Bi));
    // The axis angles act through F alone, so Z is a constant here, and they are counted once, for
    // the atom that supplied them.
    if (j == 1) {
      // Derivative of F by c; the second case follows the sign change of the absolute value when
      // rounding takes c beyond 1.
      const float dF = satellite ? c / 2.0f : (1.0f - c * c >= 0.0f ? -2.0f * c : 2.0f * c);
      const auto along = [&](const V3<float>& du) { return (du(1) * h(1) + du(2) * h(2) + du(3) * h(3)) / q; };
      add(Axis_Phi, Z * dF * along(fr.du_phi));
      add(Axis_Theta, Z * dF * along(fr.du_theta));
    }
  }
}

// Takes the least common multiple over all vectors along each axis: components 0.5 and 0.25 on one
// axis give 4 cells. A phase number out of range returns true with 1 x 1 x 1.
bool Magnetic_Supercell_Factors(int phase, V3<int>& m, std::string& message) {
  m = {1, 1, 1};
  message.clear();
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return true;
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, Vardex_Dimensions::N_EQ);
  for (int n = 1; n <= nvk; ++n) {
    const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(n);
    for (int i = 1; i <= 3; ++i) {
      // The error of g k is that of the whole supercell, not of one cell: the smallest g with g k near an integer.
      const double k = std::fabs(static_cast<double>(kv.K(i)));
      int g = 0;
      for (int t = 1; t <= 1000 && g == 0; ++t) {
        const double x = t * k;
        // A zero component passes at t = 1 and so leaves the factor unchanged; 0.3333 passes at t
        // = 3, where 0.9999 is within 0.001 of 1.
        if (std::fabs(x - std::round(x)) < 0.001) g = t;
      }
      if (g == 0) {
        message = std::string(" => No magnetic supercell for the propagation vector ")
                      .append(std::to_string(n))
                      .append(" of phase ")
                      .append(std::to_string(phase))
                      .append(": component ")
                      .append(std::to_string(i))
                      .append(" is not commensurate within 1000 cells");
        // Drops the factors already gathered from earlier components, so a failure never returns a
        // partial supercell.
        m = {1, 1, 1};
        return false;
      }
      m(i) = std::lcm(m(i), g);
    }
  }
  return true;
}

// The moment is Re cos(arg) + Im sin(arg) with arg = 2 pi (k.t + MagPh): for k = 0.5 along a, one
// cell along a and zero phase it is -Re. The row is numbered through all phases.
V3<float> Moment_At_Translation(int phase, int row, const V3<int>& t) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT || row < 1 || row > Vardex_Dimensions::NATS) return {};
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (MK::Moments_Ready(phase) == 0) MK::Prepare_Moments(1, phase, ph.Nat, RD::Atom_Offset(phase));
  const MK::Prepared_Moment& pm = MK::Moments(row);
  if (ph.Nvk < 1) return pm.Re;
  // The sign of Vek is ignored and 0 selects vector 1; the return above for Nvk < 1 keeps the
  // upper limit at 1 or more.
  const int v = std::clamp(std::abs(RD::Atoms(row).Vek), 1, std::min(ph.Nvk, Vardex_Dimensions::N_EQ));
  const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(v);
  const double arg = 2.0 * Vardex_Constants::Pi *
                     (static_cast<double>(kv.K(1)) * t(1) + static_cast<double>(kv.K(2)) * t(2) +
                      static_cast<double>(kv.K(3)) * t(3) + static_cast<double>(pm.MagPh));
  const float c = static_cast<float>(std::cos(arg)), s = static_cast<float>(std::sin(arg));
  V3<float> m{};
  for (int i = 1; i <= 3; ++i) m(i) = pm.Re(i) * c + pm.Im(i) * s;
  return m;
}

}  // namespace Vardex_Magnetic_User_Structure_Factor
