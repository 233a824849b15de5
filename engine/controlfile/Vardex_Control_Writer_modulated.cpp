// Control-file writer: the atom lines of modulated phases with their displacement-wave terms.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "controlfile/Vardex_Control_Writer.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"

namespace Vardex_Control_Writer::detail {

// Each atom becomes an atom line with its code line, the lines its N_t calls for, then one value
// line and one code line per wave term. Atom_Slots takes values and codes from the same slot
// range, so the two lines of a pair stay in step.
void Write_Modulated_Atoms(Writer_State& w, int ph, int row0) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  w.out.put("(A,A,A,/,A)", "!Atom   Typ    Mag Vek      X         Y    ", "     Z       Biso      Occ    N_type", " Nki",
            "!Line below:Codes");
  // The sign of Jbt changes only the heading: the values below come from the same slots either
  // way.
  if (phase.Jbt == 15)
    w.out.put("(A,A,A,/,A)", "!       Rx       Ry        Rz        Ix   ", "     Iy        Iz      MagPh", "  Dep  Dvek",
              "!Line below:Codes ");
  else
    w.out.put("(A,A,A,/,A)", "!       Rm      Rphi   Rtheta        Im   ", "    Rphi     Rtheta      MagPh", "  Dep  Dvek",
              "!Line below:Codes");
  w.out.put("(A,A)", "!      beta11   beta22   beta33   beta12", "   beta13   beta23  /Line below:Codes");
  // Rows count from 1 after the offset: row0 10 with Nat 4 gives rows 11 to 14.
  const int last = std::min(row0 + phase.Nat, D::NATS);
  for (int r = row0 + 1; r <= last; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(r);
    // The limited count is both printed on the atom line and used for the loop over the waves, so
    // the file announces as many pairs as follow.
    const int terms = std::clamp(a.N_Terms, 0, RD::atom::Wave_Max_Terms);
    w.out.put("(A,1X,A,3X,I4,1X,I2,1X,5F10.5,2I5,2X,A)", a.Atom, a.Typ, a.Mag, a.Vek,
              Atom_Slots(a, RD::atom::X, RD::atom::Occ, false), a.N_t, terms, trim(a.Comment.view()));
    w.out.put("(22X,5F10.2)", Atom_Slots(a, RD::atom::X, RD::atom::Occ, true));
    // The lines the reader takes for the atom's N_type, in its order: form-factor pairs (and for 5 the betas),
    // the betas alone (2), nothing (0) or the moments.
    if (a.N_t == 4 || a.N_t == 5) {
      for (int j = 0; j < 2; ++j) {
        const int f = RD::atom::Form_First + 7 * j;
        w.out.put("(7F10.5)", Atom_Slots(a, f, f + 6, false));
        w.out.put("(7F10.2)", Atom_Slots(a, f, f + 6, true));
      }
    }
    if (a.N_t == 2 || a.N_t == 5) {
      w.out.put("(6F10.5,A)", Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, false), " <-Betas");
      w.out.put("(6F10.2)", Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true));
    } else if (a.N_t != 0 && a.N_t != 4) {
      // Reached for 1, 3 and other values, negative ones included; 5 has already written its betas
      // above.
      w.out.put("(7F10.5,A)", Atom_Slots(a, RD::atom::Moment_First, RD::atom::MagPh, false), " <-MagPar");
      w.out.put("(7F10.2)", Atom_Slots(a, RD::atom::Moment_First, RD::atom::MagPh, true));
    }
    for (int j = 1; j <= terms; ++j) {
      const int f = RD::atom::Wave(j, 1);
      w.out.put("(7F10.5,2I5,A)", Atom_Slots(a, f, f + 6, false), a.Dep(j), a.Dvek(j), " <-DepPar");
      w.out.put("(7F10.2)", Atom_Slots(a, f, f + 6, true));
    }
  }
}

}  // namespace Vardex_Control_Writer::detail
