// Structure factor of a symmetry-mode phase: the nuclear kernel on the effective positions, its coordinate
// derivatives routed to the mode amplitudes.
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "dimensions/Vardex_Dimensions_structure_factors.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Symmetry_Mode_Structure_Factor {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Structure_Factor_Writes;
namespace SM = Vardex_Symmetry_Modes;
namespace NK = Vardex_Nuclear_Structure_Factor::detail;

namespace {

// How amplitude m moves an atom: dx/dA(m), dy/dA(m), dz/dA(m) (the sum of c (dx, dy, dz) over its records).
struct Mode_Term {
  int M = 0;
  float D[3] = {};
};

// The tables of one phase: positions, and per atom the terms of the refined amplitudes that move it (the
// derivative table, kept sparse: only the modes that name the atom).
struct Phase_Tables {
  int Offset = -1, Nat = 0;
  std::vector<float> X[3];
  std::vector<std::vector<Mode_Term>> Terms;
  // Magnetic modes (Jbt -6): per atom the moment added in lattice units and the terms of the refined magnetic
  // amplitudes (M counts the amplitudes from the first displacive one).
  int Moment_Offset = -1, Moment_Nat = 0;
  std::vector<float> U[3];
  std::vector<std::vector<Mode_Term>> Moment_Terms;
};
std::vector<Phase_Tables> Tables;  // by phase, made on first use

Phase_Tables& tables_of(int phase) {
  if (Tables.size() < static_cast<size_t>(D::NPHT)) Tables.resize(static_cast<size_t>(D::NPHT));
  return Tables[static_cast<size_t>(phase - 1)];
}

bool same_label(const vx::rt::Text<6>& a, const vx::rt::Text<6>& b) { return a.view() == b.view(); }

// Amplitude m of the phase: its slot in the first pattern's block, 0 beyond the amplitudes read.
int amplitude_slot(int phase, int m) {
  const int na = SM::Phases(phase).N_Amplitudes;
  if (m < 1 || m > na || RD::slot::Last_Fixed + m > D::MPAR) return 0;
  return RD::slot::Last_Fixed + m;
}

int refined_number(int phase, int s) {
  if (s == 0) return 0;
  const int n = RD::Phase_Pattern(phase, 1).Num(s);
  if (n <= 0 || n > RD::Run.N_Refined || !D::DERIV.allocated() || n > D::DERIV.ubound() || n < D::DERIV.lbound())
    return 0;
  return n;
}

// Adds record r's share to amplitude m's term in an atom's sparse list; positions and moments keep their terms
// alike, so they share it.
void add_term(std::vector<Mode_Term>& terms, int m, const SM::Mode_Record& r) {
  auto it = std::find_if(terms.begin(), terms.end(), [&](const Mode_Term& e) { return e.M == m; });
  if (it == terms.end()) it = terms.insert(terms.end(), Mode_Term{m, {}});
  for (int k = 0; k < 3; ++k) it->D[k] += r.Coeff * r.V(k + 1);
}

// The effective positions of the phase's atoms, and the terms of the refined amplitudes; only this phase's rows
// are made again.
void build(int phase, int nat, int offset, bool with_terms) {
  Phase_Tables& t = tables_of(phase);
  const size_t n = static_cast<size_t>(nat);
  t.Offset = offset;
  t.Nat = nat;
  for (std::vector<float>& x : t.X) x.assign(n, 0.0f);
  t.Terms.assign(n, {});
  const SM::Mode_Phase& mp = SM::Phases(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    const size_t i = static_cast<size_t>(j - 1);
    float x[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    for (const SM::Mode_Record& r : mp.Vector_Modes) {
      if (!same_label(r.Atm, at.Atom)) continue;
      const int s = amplitude_slot(phase, r.Nm);
      const float a = s > 0 ? pp.Val(s) : 0.0f;
      for (int k = 0; k < 3; ++k) x[k] += a * r.Coeff * r.V(k + 1);
      if (!with_terms || refined_number(phase, s) == 0) continue;
      add_term(t.Terms[i], r.Nm, r);
    }
    for (int k = 0; k < 3; ++k) t.X[k][i] = x[k];
  }
}

// The moments added by the magnetic modes and the terms of their refined amplitudes, for the atoms that carry a
// moment (N_t 1 or 3).
void build_moments(int phase, int nat, int offset) {
  Phase_Tables& t = tables_of(phase);
  const size_t n = static_cast<size_t>(nat);
  t.Moment_Offset = offset;
  t.Moment_Nat = nat;
  for (std::vector<float>& u : t.U) u.assign(n, 0.0f);
  t.Moment_Terms.assign(n, {});
  const SM::Mode_Phase& mp = SM::Phases(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  const int na = mp.N_Amplitudes;
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    if (at.N_t != 1 && at.N_t != 3) continue;
    const size_t i = static_cast<size_t>(j - 1);
    for (const SM::Mode_Record& r : mp.Magnetic_Modes) {
      if (!same_label(r.Atm, at.Atom)) continue;
      const int m = r.Nm >= 1 && r.Nm <= mp.N_Mag_Amplitudes ? na + r.Nm : 0;
      const int s = m > 0 && RD::slot::Last_Fixed + m <= D::MPAR ? RD::slot::Last_Fixed + m : 0;
      const float a = s > 0 ? pp.Val(s) : 0.0f;
      for (int k = 0; k < 3; ++k) t.U[k][i] += a * r.Coeff * r.V(k + 1);
      if (refined_number(phase, s) == 0) continue;
      add_term(t.Moment_Terms[i], m, r);
    }
  }
}

// DERIV of every refined amplitude that the terms name: the free derivatives through the terms, times the
void route(int phase, const std::vector<std::vector<Mode_Term>>& terms, const std::vector<float> (&free)[3],
           size_t n) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  for (size_t j = 0; j < n && j < terms.size(); ++j)
    for (const Mode_Term& m : terms[j]) {
      const int s = RD::slot::Last_Fixed + m.M <= D::MPAR ? RD::slot::Last_Fixed + m.M : 0;
      const int p = refined_number(phase, s);
      if (p == 0) continue;
      const float d = m.D[0] * free[0][j] + m.D[1] * free[1][j] + m.D[2] * free[2][j];
      D::DERIV(p) += Vardex_Code_Multiplier::multiplier(pp.Code(s)) * d;
    }
}

// The fast kernel's own coordinates of one phase, never those the refinement kernel made.
struct Fast_Positions {
  int Offset = -1, Nat = 0;
  std::vector<float> X[3];
};
std::vector<Fast_Positions> Fast;  // by phase, made on first use

const Fast_Positions& fast_positions(int phase, int nat, int offset) {
  if (Fast.size() < static_cast<size_t>(D::NPHT)) Fast.resize(static_cast<size_t>(D::NPHT));
  Fast_Positions& t = Fast[static_cast<size_t>(phase - 1)];
  if (SM::Valid.Fast_Positions(phase) && t.Offset == offset && t.Nat == nat) return t;
  const size_t n = static_cast<size_t>(nat);
  t.Offset = offset;
  t.Nat = nat;
  for (std::vector<float>& x : t.X) x.assign(n, 0.0f);
  const SM::Mode_Phase& mp = SM::Phases(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
    float x[3] = {at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
    for (const SM::Mode_Record& r : mp.Vector_Modes) {
      if (!same_label(r.Atm, at.Atom)) continue;
      const int s = amplitude_slot(phase, r.Nm);
      const float a = s > 0 ? pp.Val(s) : 0.0f;
      for (int k = 0; k < 3; ++k) x[k] += a * r.Coeff * r.V(k + 1);
    }
    for (int k = 0; k < 3; ++k) t.X[k][static_cast<size_t>(j - 1)] = x[k];
  }
  SM::Mark_Mode_Table(SM::Mode_Table::Fast_Positions, phase);
  return t;
}

}  // namespace

void Strf_Symmetry_Modes_Fast(int pattern, int last, int refl, int phase, int nsym, int nat, int offset, int cen,
                              const V3<float>& h, float s2, float& f2) {
  f2 = 0.0f;
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT) return;
  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  // The fast nuclear kernel itself, on the effective positions, so that the two never drift apart.
  Vardex_Fast_Structure_Factor::Strf_Nuclear_Fast_At(pattern, last, refl, phase, nsym, nat, offset, cen, h, s2,
                                                     fast_positions(phase, nat, offset).X, f2);
}

void Strf_Magnetic_Modes(int pattern, int refl, int phase, int nat, int offset, int cen, const V3<float>& h,
                         float s2, float& f2n, float& f2m,
                         const Vardex_Magnetic_Structure_Factor::Magnetic_Domain* domain) {
  f2n = 0.0f;
  f2m = 0.0f;
  if (phase < 1 || phase > D::NPHT) return;
  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  Phase_Tables& t = tables_of(phase);
  if (!SM::Valid.Refinement_Positions(phase) || !SM::Valid.Derivatives(phase) || t.Offset != offset ||
      t.Nat != nat) {
    build(phase, nat, offset, true);
    SM::Mark_Mode_Table(SM::Mode_Table::Refinement_Positions, phase);
    SM::Mark_Mode_Table(SM::Mode_Table::Derivatives, phase);
  }
  if (!SM::Valid.Moments(phase) || t.Moment_Offset != offset || t.Moment_Nat != nat) {
    build_moments(phase, nat, offset);
    SM::Mark_Mode_Table(SM::Mode_Table::Moments, phase);
  }
  const size_t n = static_cast<size_t>(nat);
  static std::vector<float> free_x[3], free_m[3];
  namespace NM = Vardex_Nuclear_Magnetic_Structure_Factor::detail;
  NM::Mode_Source source;
  for (int k = 0; k < 3; ++k) {
    source.X[k] = t.X[k].data();
    source.U[k] = t.U[k].data();
    if (free_x[k].size() < n) free_x[k].resize(n);
    if (free_m[k].size() < n) free_m[k].resize(n);
    std::fill_n(free_x[k].begin(), n, 0.0f);
    std::fill_n(free_m[k].begin(), n, 0.0f);
    source.Free_Position[k] = free_x[k].data();
    source.Free_Moment[k] = free_m[k].data();
  }
  NM::Modes = &source;
  Vardex_Nuclear_Magnetic_Structure_Factor::Strf_Nuclear_Magnetic(pattern, refl, phase, nat, offset, cen, h, s2, f2n,
                                                                  f2m, domain);
  NM::Modes = nullptr;
  if (RD::Run.N_Refined == 0 || !D::DERIV.allocated()) return;
  route(phase, t.Terms, free_x, n);
  route(phase, t.Moment_Terms, free_m, n);
}

void Strf_Symmetry_Modes(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                         const V3<float>& h, float s2, float& f2) {
  f2 = 0.0f;
  if (phase < 1 || phase > D::NPHT) return;
  offset = std::clamp(offset, 0, D::NATS);
  nat = std::clamp(nat, 0, D::NATS - offset);
  Phase_Tables& t = tables_of(phase);
  const bool deriv = RD::Run.N_Refined != 0 && D::DERIV.allocated();
  if (!SM::Valid.Refinement_Positions(phase) || !SM::Valid.Derivatives(phase) || t.Offset != offset ||
      t.Nat != nat) {
    build(phase, nat, offset, true);
    SM::Mark_Mode_Table(SM::Mode_Table::Refinement_Positions, phase);
    SM::Mark_Mode_Table(SM::Mode_Table::Derivatives, phase);
  }
  const size_t n = static_cast<size_t>(nat);
  // The work of one call, kept between calls only to avoid allocating at every reflection.
  static std::vector<float> free[3];
  NK::Position_Source source;
  for (int k = 0; k < 3; ++k) {
    source.X[k] = t.X[k].data();
    if (free[k].size() < n) free[k].resize(n);
    if (deriv) std::fill_n(free[k].begin(), n, 0.0f);
    source.Free_Derivative[k] = free[k].data();
  }
  NK::Positions = &source;
  Vardex_Nuclear_Structure_Factor::Strf_Nuclear(pattern, refl, phase, nsym, nat, offset, cen, h, s2, f2);
  NK::Positions = nullptr;
  if (!deriv) return;
  route(phase, t.Terms, free, n);
}

V3<float> Effective_Position(int phase, int j) {
  const int offset = RD::Atom_Offset(phase);
  const RD::Control_Atom_Record& at = RD::Atoms(offset + j);
  V3<float> x{at.Val(RD::atom::X), at.Val(RD::atom::Y), at.Val(RD::atom::Z)};
  if (phase < 1 || phase > D::NPHT || !SM::Valid.Refinement_Positions(phase)) return x;
  const Phase_Tables& t = tables_of(phase);
  if (j < 1 || j > t.Nat) return x;
  for (int k = 0; k < 3; ++k) x(k + 1) = t.X[k][static_cast<size_t>(j - 1)];
  return x;
}

}  // namespace Vardex_Symmetry_Mode_Structure_Factor
