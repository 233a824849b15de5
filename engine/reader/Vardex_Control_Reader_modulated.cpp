// Control-file reader: the atom lines of commensurately modulated phases and their displacement-wave terms.
#include <cmath>
#include <cstdlib>
#include <string>

#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader::detail {

namespace {

// The kernels index the phase's vector and matrix tables with these numbers: one outside them is refused here.
bool check_indices(const RD::Phase_Record& phase, const RD::Control_Atom_Record& a, int terms, int ph) {
  const std::string atom = a.Atom.trimmed();
  // The count is tested before the caller loops over it, since each term up to it indexes the wave
  // slots and the Dep and Dvek entries of the atom.
  if (terms < 0 || terms > RD::atom::Wave_Max_Terms) {
    set_error(100, {" Number of modulation terms of atom " + atom + " out of range 0 to " +
                    i0(RD::atom::Wave_Max_Terms) + " in phase: " + i0(ph)});
    return false;
  }
  if (a.Vek < 0 || a.Vek > phase.Nvk) {
    set_error(100, {" Propagation vector (Vek) of atom " + atom + " out of range 1 to " + i0(phase.Nvk) +
                    " in phase: " + i0(ph)});
    return false;
  }
  // Mag 0 passes even when the phase has no matrix set; with MagMat 1, for instance, only 0 and 1
  // are accepted.
  if (a.Mag < 0 || a.Mag > phase.MagMat) {
    set_error(100, {" Magnetic matrix set (Mag) of atom " + atom + " out of range 0 to " + i0(phase.MagMat) +
                    " in phase: " + i0(ph)});
    return false;
  }
  return true;
}

// Called once a term's value line has filled Dep(j) and Dvek(j). Unlike Dep, Dvek has no zero
// choice, so a phase with Nvk 0 refuses every term, and an atom there can only have a term count
// of 0.
bool check_term(const RD::Phase_Record& phase, const RD::Control_Atom_Record& a, int j, int ph) {
  const std::string atom = a.Atom.trimmed();
  if (a.Dvek(j) < 1 || a.Dvek(j) > phase.Nvk) {
    set_error(100, {" Propagation vector (Dvek) of term " + i0(j) + " of atom " + atom + " out of range 1 to " +
                    i0(phase.Nvk) + " in phase: " + i0(ph)});
    return false;
  }
  // Dep 0 marks a term that moves nothing; any other number names one of the operators' shift matrices.
  if (a.Dep(j) < 0 || a.Dep(j) > phase.DepMat) {
    set_error(100, {" Atomic shift matrix (Dep) of term " + i0(j) + " of atom " + atom + " out of range 0 to " +
                    i0(phase.DepMat) + " in phase: " + i0(ph)});
    return false;
  }
  return true;
}

}  // namespace

// Fills the atom records r0 + 1 to r0 + n in file order and stops at the first failing line or
// index; records filled up to then keep their values. An atom with N_t 5 and two terms takes its
// value and code lines, the form-factor lines, the beta lines, then four wave lines.
bool Read_Modulated_Atoms(int ph, int r0, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    auto& v = a.Val;
    auto& c = a.Code;
    int terms = 0;
    Line line;
    if (!read_data_line_kept(line, "44iifffffii", a.Atom, a.Typ, a.Mag, a.Vek, v(RD::atom::X), v(RD::atom::Y),
                             v(RD::atom::Z), v(RD::atom::Biso), v(RD::atom::Occ), a.N_t, terms))
      return false;
    Keep_Comment(line, a);
    check_atom_values(phase, a);
    if (!check_indices(phase, a, terms, ph)) return false;
    // The count goes through a local, so N_Terms only receives a number that passed the range
    // check.
    a.N_Terms = terms;
    if (!read_data_line("fffff", c(RD::atom::X), c(RD::atom::Y), c(RD::atom::Z), c(RD::atom::Biso), c(RD::atom::Occ)))
      return false;
    // N_t decides which lines stand between the atom's code line and its wave terms: 4 form
    // factor, 5 form factor then beta, 2 beta alone, 0 none, and any other value a moment line
    // with its codes.
    if (a.N_t == 4 || a.N_t == 5) {
      if (!Read_Form_Factor_Lines(a, 2)) return false;
      if (a.N_t == 5 && !Read_Beta_Lines(a)) return false;
    } else if (a.N_t == 2) {
      if (!Read_Beta_Lines(a)) return false;
    } else if (a.N_t != 0) {
      if (!read_data_line("fffffff", v(RD::atom::Rx), v(RD::atom::Ry), v(RD::atom::Rz), v(RD::atom::Ix),
                          v(RD::atom::Iy), v(RD::atom::Iz), v(RD::atom::MagPh)))
        return false;
      // A large component only draws a warning, one for each slot beyond the limit in either sign;
      // reading goes on.
      for (int k = RD::atom::Moment_First; k <= RD::atom::Moment_Last; ++k)
        if (std::fabs(v(k)) > 14.0f) warn(" Warning!!, Some magnetic moment component of atom ", a, " exceeds 14 muB!");
      if (!read_data_line("fffffff", c(RD::atom::Rx), c(RD::atom::Ry), c(RD::atom::Rz), c(RD::atom::Ix),
                          c(RD::atom::Iy), c(RD::atom::Iz), c(RD::atom::MagPh)))
        return false;
    }
    for (int j = 1; j <= terms; ++j) {
      // The seven values of a term lie in consecutive slots from f on, and its codes use the same
      // slot numbers in Code.
      const int f = RD::atom::Wave(j, 1);
      if (!read_data_line("fffffffii", v(f), v(f + 1), v(f + 2), v(f + 3), v(f + 4), v(f + 5), v(f + 6), a.Dep(j),
                          a.Dvek(j)))
        return false;
      // Checked before the code line is read, so a bad index is reported while its own value line
      // is the last one taken.
      if (!check_term(phase, a, j, ph)) return false;
      if (!read_data_line("fffffff", c(f), c(f + 1), c(f + 2), c(f + 3), c(f + 4), c(f + 5), c(f + 6))) return false;
    }
  }
  return true;
}

}  // namespace Vardex_Control_Reader::detail
