#include "cycle/Vardex_Soft_Restraints.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Vardex_Soft_Restraints::Soft_Restraints_Access {
  static constexpr Soft_Restraints_Variables& Values = Soft_Restraints_Store::Values;
  static constexpr Soft_Restraints_Tables& Tables = Soft_Restraints_Store::Tables;
};
namespace {
auto& V = Vardex_Soft_Restraints::Soft_Restraints_Access::Values;
auto& T = Vardex_Soft_Restraints::Soft_Restraints_Access::Tables;
}  // namespace

namespace Vardex_Soft_Restraints {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace CS = ORVL_Crystallographic_Symmetry;
using V3 = vx::rt::V3<double>;

void Reset_Soft_Restraints_Variables() { V = Soft_Restraints_Variables{}; }

namespace {

constexpr double Pi = Vardex_Constants::Pi;
constexpr double To_Degrees = 180.0 / Pi;

// The metric of unit vectors along the axes: its off-diagonal elements are the cosines of the cell angles.
struct Frame {
  V3 L{};                 // a, b, c
  double ca = 0, cb = 0, cg = 0;  // cos alpha, cos beta, cos gamma
  // M v: the row sums that the derivatives of the quadratic form take.
  V3 metric(const V3& v) const {
    return V3{v(1) + cg * v(2) + cb * v(3), v(2) + cg * v(1) + ca * v(3), v(3) + cb * v(1) + ca * v(2)};
  }
  double dot(const V3& u, const V3& v) const {
    const V3 m = metric(v);
    return u(1) * m(1) + u(2) * m(2) + u(3) * m(3);
  }
  // Fractional difference to the scaled vector of the form.
  V3 scaled(const V3& d) const { return V3{L(1) * d(1), L(2) * d(2), L(3) * d(3)}; }
};

Frame frame_of(const V3& lengths, const V3& angles) {
  Frame f;
  f.L = lengths;
  f.ca = std::cos(angles(1) * Pi / 180.0);
  f.cb = std::cos(angles(2) * Pi / 180.0);
  f.cg = std::cos(angles(3) * Pi / 180.0);
  return f;
}

// sign * R(k, m) of operator op, the identity for a number outside the table.
double rotation(int op, int k, int m) {
  const int n = op < 0 ? -op : op;
  if (n < 1 || n > 36) return k == m ? 1.0 : 0.0;
  return (op < 0 ? -1.0 : 1.0) * CS::Standard_Rotations(n, k, m);
}

V3 minus(const V3& a, const V3& b) { return V3{a(1) - b(1), a(2) - b(2), a(3) - b(3)}; }

// Gradient of the restraint's value with respect to coordinate m of a position placed by op: g(k) is the
// derivative with respect to coordinate k of the placed position.
V3 through(int op, const V3& g) {
  V3 r{};
  for (int m = 1; m <= 3; ++m)
    for (int k = 1; k <= 3; ++k) r(m) += g(k) * rotation(op, k, m);
  return r;
}

// The gradient of one restraint over the refined parameters it touches: at most 9 terms (3 atoms x 3).
struct Gradient {
  int n = 0;
  int p[9] = {};
  double g[9] = {};
  void add(int param, double m, double derivative, int refined) {
    if (param < 1 || param > refined || n >= 9) return;
    p[n] = param;
    g[n] = m * derivative;
    ++n;
  }
};

void add_to_equations(const Gradient& gr, double w, double r) {
  for (int i = 0; i < gr.n; ++i) {
    D::VX(gr.p[i]) += static_cast<float>(w * r * gr.g[i]);
    for (int j = 0; j < gr.n; ++j) D::RJAC(gr.p[i], gr.p[j]) += static_cast<float>(w * gr.g[i] * gr.g[j]);
  }
}

V3 position(int atom) {
  const RD::Control_Atom_Record& a = RD::Atoms(atom);
  return V3{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
}

// The coordinate terms of an atom given the derivatives with respect to its three coordinates.
void add_atom(Gradient& gr, int atom, const V3& d, int refined) {
  const RD::Control_Atom_Record& a = RD::Atoms(atom);
  for (int k = 1; k <= 3; ++k) {
    const int s = RD::atom::X - 1 + k;
    gr.add(a.Num(s), Vardex_Code_Multiplier::multiplier(a.Code(s)), d(k), refined);
  }
}

struct Sums {
  int n = 0;
  double wr2 = 0.0, r2 = 0.0;
  void take(double w, double r) {
    ++n;
    wr2 += w * r * r;
    r2 += r * r;
  }
  Restraint_Summary summary() const {
    Restraint_Summary s;
    s.N = n;
    if (n > 0) {
      s.SM = static_cast<float>(wr2 / n);
      s.Rms = static_cast<float>(std::sqrt(r2 / n));
    }
    return s;
  }
};

bool atom_in_table(int atom) { return atom >= 1 && atom <= D::NATS; }

void warn(const char* kind, int j) {
  FE::Write_Line(vx::rt::sformat("(a,i3,a)", kind, j, " not applied!"));
}

double sigma_weight(double chi2, float sigma) {
  const double s = sigma;
  return chi2 / (s * s);
}

void distances(int ph, const Frame& f, double chi2, int refined) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  Sums s;
  const int count = std::min(phase.Dis, D::NCONST);
  for (int j = 1; j <= count; ++j) {
    const RD::Distance_Restraint& d = rs.Dist(j);
    if (!atom_in_table(d.Atom1) || !atom_in_table(d.Atom2)) {
      warn(" => Warning distance constraint: ", j);
      continue;
    }
    const V3 x1 = position(d.Atom1);
    const V3 x2 = Operated(d.Op, position(d.Atom2), V3{d.Tr(1), d.Tr(2), d.Tr(3)});
    const V3 e = f.scaled(minus(x1, x2));
    const double dist = std::sqrt(std::max(0.0, f.dot(e, e)));
    T.Distance_Value(j, ph) = static_cast<float>(dist);
    const double w = sigma_weight(chi2, d.Sigma);
    const double r = static_cast<double>(d.Dist) - dist;
    s.take(w, r);
    if (dist <= 0.0) continue;
    const V3 q = f.metric(e);
    const V3 g1{f.L(1) * q(1) / dist, f.L(2) * q(2) / dist, f.L(3) * q(3) / dist};
    const V3 g2 = through(d.Op, V3{-g1(1), -g1(2), -g1(3)});
    Gradient gr;
    add_atom(gr, d.Atom1, g1, refined);
    add_atom(gr, d.Atom2, g2, refined);
    add_to_equations(gr, w, r);
  }
  V.Distances(ph) = s.summary();
}

void angles(int ph, const Frame& f, double chi2, int refined) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  Sums s;
  const int count = std::min(phase.Ang, D::NCONST);
  for (int j = 1; j <= count; ++j) {
    const RD::Angle_Restraint& a = rs.Angle(j);
    if (!atom_in_table(a.Atom1) || !atom_in_table(a.Atom2) || !atom_in_table(a.Atom3)) {
      warn(" => Warning angle constraint: ", j);
      continue;
    }
    const V3 pa = position(a.Atom1);
    const V3 pb = Operated(a.Op1, position(a.Atom2), V3{a.Tr(1), a.Tr(2), a.Tr(3)});
    const V3 pc = Operated(a.Op2, position(a.Atom3), V3{a.Tr(4), a.Tr(5), a.Tr(6)});
    const V3 u = f.scaled(minus(pa, pb)), v = f.scaled(minus(pc, pb));
    const double uu = f.dot(u, u), vv = f.dot(v, v);
    const double nu = std::sqrt(std::max(0.0, uu)), nv = std::sqrt(std::max(0.0, vv));
    double c = (nu > 0.0 && nv > 0.0) ? f.dot(u, v) / (nu * nv) : 1.0;
    c = std::clamp(c, -1.0, 1.0);
    const double theta = std::acos(c);
    T.Angle_Value(j, ph) = static_cast<float>(theta * To_Degrees);
    const double w = sigma_weight(chi2, a.Sigma);
    const double r = static_cast<double>(a.Angle) - theta * To_Degrees;
    s.take(w, r);
    const double sn = std::sin(theta);
    // At 0 or 180 degrees the angle has no gradient; the residual still counts.
    if (!(nu > 0.0 && nv > 0.0) || sn < 1.0e-8) continue;
    // d cos / dU and d cos / dV, then d theta (degrees) = -d cos / sin theta * 180 / pi.
    const V3 mu = f.metric(u), mv = f.metric(v);
    const double k = -To_Degrees / sn;
    V3 gu{}, gv{};
    for (int i = 1; i <= 3; ++i) {
      gu(i) = k * (mv(i) / (nu * nv) - c * mu(i) / uu);
      gv(i) = k * (mu(i) / (nu * nv) - c * mv(i) / vv);
    }
    const V3 ga{f.L(1) * gu(1), f.L(2) * gu(2), f.L(3) * gu(3)};
    const V3 gb = through(a.Op1, V3{-f.L(1) * (gu(1) + gv(1)), -f.L(2) * (gu(2) + gv(2)), -f.L(3) * (gu(3) + gv(3))});
    const V3 gc = through(a.Op2, V3{f.L(1) * gv(1), f.L(2) * gv(2), f.L(3) * gv(3)});
    Gradient gr;
    add_atom(gr, a.Atom1, ga, refined);
    add_atom(gr, a.Atom2, gb, refined);
    add_atom(gr, a.Atom3, gc, refined);
    add_to_equations(gr, w, r);
  }
  V.Angles(ph) = s.summary();
}

void moments(int ph, int offset, const Frame& f, double chi2, int refined) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  Sums s;
  const int count = std::min(phase.Mom, D::NCONST);
  // Phases of Jbt 1, 10 and 15 give the moment by its components along the axes; the others (spherical
  // moments among them, Jbt -1) give its size as the first moment parameter.
  const bool components = phase.Jbt == 1 || phase.Jbt == 10 || phase.Jbt == 15;
  const int last = std::min(offset + std::max(phase.Nat, 0), D::NATS);
  for (int i = offset + 1; i <= last; ++i) {
    const RD::Control_Atom_Record& at = RD::Atoms(i);
    if (at.N_t == 0 || at.N_t == 2) continue;
    for (int k = 1; k <= count; ++k) {
      const RD::Moment_Restraint& m = rs.Moment(k);
      if (m.Label.view() != at.Atom.view()) continue;
      // The reader keeps a moment's sigma as given: a sigma of 0 would be an infinite weight, so the restraint
      // is not applied.
      if (!(m.Sigma > 0.0f)) continue;
      const double w = sigma_weight(chi2, m.Sigma);
      Gradient gr;
      double r = 0.0;
      if (components) {
        const V3 mm{at.Val(RD::atom::Rx), at.Val(RD::atom::Ry), at.Val(RD::atom::Rz)};
        const double size = std::sqrt(std::max(0.0, f.dot(mm, mm)));
        r = static_cast<double>(m.Moment) - size;
        if (size > 0.0) {
          const V3 q = f.metric(mm);
          for (int c = 1; c <= 3; ++c) {
            const int slot = RD::atom::Rx - 1 + c;
            gr.add(at.Num(slot), Vardex_Code_Multiplier::multiplier(at.Code(slot)), q(c) / size, refined);
          }
        }
      } else {
        r = static_cast<double>(m.Moment) - static_cast<double>(at.Val(RD::atom::Rx));
        gr.add(at.Num(RD::atom::Rx), Vardex_Code_Multiplier::multiplier(at.Code(RD::atom::Rx)), 1.0, refined);
      }
      add_to_equations(gr, w, r);
      s.take(w, r);
    }
  }
  V.Moments(ph) = s.summary();
}

}  // namespace

V3 Operated(int op, const V3& x, const V3& t) {
  V3 r{};
  for (int k = 1; k <= 3; ++k) {
    for (int m = 1; m <= 3; ++m) r(k) += rotation(op, k, m) * x(m);
    r(k) += t(k);
  }
  return r;
}

double Metric_Distance(const V3& cell_lengths, const V3& cell_angles, const V3& x1, const V3& x2) {
  const Frame f = frame_of(cell_lengths, cell_angles);
  const V3 e = f.scaled(minus(x1, x2));
  return std::sqrt(std::max(0.0, f.dot(e, e)));
}

double Metric_Angle(const V3& cell_lengths, const V3& cell_angles, const V3& a, const V3& b, const V3& c) {
  const Frame f = frame_of(cell_lengths, cell_angles);
  const V3 u = f.scaled(minus(a, b)), v = f.scaled(minus(c, b));
  const double nu = std::sqrt(std::max(0.0, f.dot(u, u))), nv = std::sqrt(std::max(0.0, f.dot(v, v)));
  if (!(nu > 0.0 && nv > 0.0)) return 0.0;
  return std::acos(std::clamp(f.dot(u, v) / (nu * nv), -1.0, 1.0)) * To_Degrees;
}

void Add_Soft_Restraints(float chi2, int refined) {
  // The equations can only take what the arrays hold.
  const int n = std::max(0, std::min({refined, D::VX.ubound(), D::RJAC.rows(), D::RJAC.cols()}));
  int offset = 0;
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    const RD::Phase_Record& phase = RD::Phase(ph);
    V.Distances(ph) = Restraint_Summary{};
    V.Angles(ph) = Restraint_Summary{};
    V.Moments(ph) = Restraint_Summary{};
    const ORVL_Cell_Metrics::Cell_Type& cell = phase.Cell;
    const Frame f = frame_of(V3{cell.Lengths(1), cell.Lengths(2), cell.Lengths(3)},
                             V3{cell.Angles(1), cell.Angles(2), cell.Angles(3)});
    if (phase.Dis > 0) distances(ph, f, static_cast<double>(chi2), n);
    if (phase.Ang > 0) angles(ph, f, static_cast<double>(chi2), n);
    if (phase.Mom > 0) moments(ph, offset, f, static_cast<double>(chi2), n);
    offset += std::max(phase.Nat, 0);
  }
}

}  // namespace Vardex_Soft_Restraints
