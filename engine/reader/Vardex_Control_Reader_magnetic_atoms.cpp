// Control-file reader: the atom lines of magnetic phases and of crystal-and-magnetic phases.
#include <cmath>
#include <cstdlib>
#include <string>

#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Control_Reader::detail {

namespace {

// The values of an atom line that the readers only report; the texts keep their spellings.
void check_position(const RD::Phase_Record& phase, const RD::Control_Atom_Record& atom, bool always,
                    std::string_view word) {
  // With `always` false, a nonzero Layer_Axis skips the coordinate test altogether. The limit
  // applies to the absolute value, so -1.3 is reported and 1.1 is not, and one atom can give up to
  // three warnings, one per coordinate. The value itself stays as read.
  if (always || phase.Layer_Axis == 0)
    for (int i = RD::atom::X; i <= RD::atom::Z; ++i)
      if (std::fabs(atom.Val(i)) > 1.2f)
        warn(" Warning!!, Fractional " + std::string(word) + " of atom ", atom, " exceeds 1.2!");
  if (atom.Val(RD::atom::Biso) < -1.0f)
    warn(" Warning!!, Isotropic temperature factor of atom ", atom, " is strongly negative !");
  if (atom.Val(RD::atom::Occ) < 0.0f) warn(" Warning!!, Occupation factor of atom ", atom, " is negative !");
}

// The magnetic matrix set and the propagation vector of the atom must exist in the phase: the structure factors
// index their tables with them.
bool check_moment_indices(const RD::Phase_Record& phase, RD::Control_Atom_Record& a, int ph) {
  // Must come before the Vek range test: in a phase without propagation vectors a leftover Vek
  // such as 1 is cleared here, where the test below would otherwise reject the atom.
  if (phase.Nvk == 0) a.Vek = 0;
  // Basis functions count their representations, negative when they are complex.
  const int sets = phase.Isy == -2 ? std::abs(phase.MagMat) : phase.MagMat;
  // Zero is accepted as well as the set numbers. With Isy -2 and MagMat -2, sets becomes 2, so Mag
  // 0, 1 and 2 pass and 3 stops the reading.
  if (a.Mag < 0 || a.Mag > sets) {
    set_error(100, {" Magnetic matrix set (Mag) of atom " + a.Atom.trimmed() + " out of range 0 to " +
                    i0(sets) + " in phase: " + i0(ph)});
    return false;
  }
  // The sign of Vek is left out of the test and kept in the record: with Nvk 2, both 2 and -2 pass
  // and -3 fails.
  if (std::abs(a.Vek) > phase.Nvk) {
    set_error(100, {" Propagation vector (Vek) of atom " + a.Atom.trimmed() + " out of range 1 to " +
                    i0(phase.Nvk) + " in phase: " + i0(ph)});
    return false;
  }
  return true;
}

}  // namespace

// Fills atoms r0+1 to r0+n from four data lines each: values, their codes, further values, their
// codes. The first failed read or index check ends the loop with false, leaving the atoms before
// it filled. With n zero nothing is read and the result is true.
bool Read_Magnetic_Atom_Lines(int ph, int r0, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    auto& v = a.Val;
    auto& c = a.Code;
    // This layout has no N_t field, so the value is set here instead of being read.
    a.N_t = 1;
    Line line;
    if (!read_data_line_kept(line, "64iiffffffff", a.Atom, a.Typ, a.Mag, a.Vek, v(RD::atom::X), v(RD::atom::Y),
                             v(RD::atom::Z), v(RD::atom::Biso), v(RD::atom::Occ), v(RD::atom::Rx), v(RD::atom::Ry),
                             v(RD::atom::Rz)))
      return false;
    Keep_Comment(line, a);
    // Checked as soon as Mag and Vek are known, so a bad index stops before the atom's remaining
    // three lines are taken.
    if (!check_moment_indices(phase, a, ph)) return false;
    // Codes stand in the same column order as the values above; a change to one list needs the
    // same change in the other.
    if (!read_data_line("ffffffff", c(RD::atom::X), c(RD::atom::Y), c(RD::atom::Z), c(RD::atom::Biso),
                        c(RD::atom::Occ), c(RD::atom::Rx), c(RD::atom::Ry), c(RD::atom::Rz)))
      return false;
    // The second line gives MagPh last, after three betas.
    if (!read_data_line("fffffff", v(RD::atom::Ix), v(RD::atom::Iy), v(RD::atom::Iz), v(RD::atom::Beta11),
                        v(RD::atom::Beta22), v(RD::atom::Beta33), v(RD::atom::MagPh)))
      return false;
    if (!read_data_line("fffffff", c(RD::atom::Ix), c(RD::atom::Iy), c(RD::atom::Iz), c(RD::atom::Beta11),
                        c(RD::atom::Beta22), c(RD::atom::Beta33), c(RD::atom::MagPh)))
      return false;
    check_position(phase, a, false, "coordidate");
    // The test is on the signed Jbt, so a phase with Jbt -1 gets no moment warning. It has to wait
    // until both value lines are in.
    if (phase.Jbt == 1)
      for (int k = RD::atom::Moment_First; k <= RD::atom::Moment_Last; ++k)
        if (std::fabs(v(k)) > 14.0f) warn(" Warning!!, Some magnetic moment component of atom ", a, " exceeds 14 muB!");
    Check_Betas(a);
  }
  return true;
}

// N_t decides which lines follow an atom's value and code lines, so a wrong N_t shifts the reading
// of all later atoms. N_t 1 adds a moment pair, 2 a beta pair, and 3 both, moments first, which
// makes six lines for that atom.
bool Read_Nuclear_Magnetic_Atoms(int ph, int r0, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  for (int i = 1; i <= n; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(r0 + i);
    auto& v = a.Val;
    auto& c = a.Code;
    Line line;
    if (!read_data_line_kept(line, "64iifffffii", a.Atom, a.Typ, a.Mag, a.Vek, v(RD::atom::X), v(RD::atom::Y),
                             v(RD::atom::Z), v(RD::atom::Biso), v(RD::atom::Occ), a.N_t, a.Spc))
      return false;
    Keep_Comment(line, a);
    check_position(phase, a, true, "coordinate");
    const bool moment = a.N_t == 1 || a.N_t == 3;
    if (moment) {
      if (!check_moment_indices(phase, a, ph)) return false;
    } else if (phase.Nvk == 0) {
      // An atom without a moment skips the index checks, so its Mag and Vek may hold any number;
      // only the clearing of Vek is repeated here.
      a.Vek = 0;
    }
    if (!read_data_line("fffff", c(RD::atom::X), c(RD::atom::Y), c(RD::atom::Z), c(RD::atom::Biso), c(RD::atom::Occ)))
      return false;
    if (moment) {
      if (!read_data_line("fffffff", v(RD::atom::Rx), v(RD::atom::Ry), v(RD::atom::Rz), v(RD::atom::Ix),
                          v(RD::atom::Iy), v(RD::atom::Iz), v(RD::atom::MagPh)))
        return false;
      if (!read_data_line("fffffff", c(RD::atom::Rx), c(RD::atom::Ry), c(RD::atom::Rz), c(RD::atom::Ix),
                          c(RD::atom::Iy), c(RD::atom::Iz), c(RD::atom::MagPh)))
        return false;
    }
    if (a.N_t == 2 || a.N_t == 3) {
      if (!read_data_line("ffffff", v(RD::atom::Beta11), v(RD::atom::Beta22), v(RD::atom::Beta33),
                          v(RD::atom::Beta12), v(RD::atom::Beta13), v(RD::atom::Beta23)))
        return false;
      Check_Betas(a);
      if (!read_data_line("fffffff", c(RD::atom::Beta11), c(RD::atom::Beta22), c(RD::atom::Beta33),
                          c(RD::atom::Beta12), c(RD::atom::Beta13), c(RD::atom::Beta23)))
        return false;
    }
    // The order of the blocks is fixed: form factor lines, then those the type word calls for,
    // then betas. N_t -5 and 4 end before the betas, which only 5 reads.
    if (a.N_t == 4 || a.N_t == 5 || a.N_t == -5) {
      if (!Read_Form_Factor_Lines(a, Orbital_Form_Factor_Pairs(a.Typ.view()))) return false;
      if (a.Typ.view() == "SASH" && !Read_Sash_Lines(a)) return false;
      if (Is_Orbital_Keyword(a.Typ.view()) && !Read_Orbital_Lines(a)) return false;
      if (a.N_t == 5) {
        if (!read_data_line("ffffff", v(RD::atom::Beta11), v(RD::atom::Beta22), v(RD::atom::Beta33),
                            v(RD::atom::Beta12), v(RD::atom::Beta13), v(RD::atom::Beta23)))
          return false;
        Check_Betas(a);
        if (!read_data_line("ffffff", c(RD::atom::Beta11), c(RD::atom::Beta22), c(RD::atom::Beta33),
                            c(RD::atom::Beta12), c(RD::atom::Beta13), c(RD::atom::Beta23)))
          return false;
      }
    }
  }
  return true;
}

}  // namespace Vardex_Control_Reader::detail
