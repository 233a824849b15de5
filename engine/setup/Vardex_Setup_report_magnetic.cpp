// Run set-up: the initial-parameter tables of magnetic phases (moments given per atom) and of crystal-and-magnetic
// phases (nuclear atoms with the moment lines of the magnetic ones).
#include <cmath>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
using Vardex_Constants::Listing_Unit;

// Fractional coordinates packed for Position_Multiplicity; both atom tables take the site from
// here, so they judge it from the same three value slots.
vx::rt::V3<float> position(const RD::Control_Atom_Record& a) {
  return {a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
}

// Values (or codes) of seven consecutive slots from first.
void seven(std::string_view fmt, std::string_view label, const RD::Control_Atom_Record& a, int first, bool codes) {
  // Val and Code share slot numbers, so one index reaches a parameter and its code. The caller
  // must leave six more valid slots after first.
  const auto& v = codes ? a.Code : a.Val;
  vx::rt::write(Listing_Unit, fmt, label, v(first), v(first + 1), v(first + 2), v(first + 3), v(first + 4),
                v(first + 5), v(first + 6));
}

// Same as seven but ending at first + 5; the format passed in must hold a label and six numbers.
void six(std::string_view fmt, std::string_view label, const RD::Control_Atom_Record& a, int first, bool codes) {
  const auto& v = codes ? a.Code : a.Val;
  vx::rt::write(Listing_Unit, fmt, label, v(first), v(first + 1), v(first + 2), v(first + 3), v(first + 4),
                v(first + 5));
}

// Fills the set-up record of one atom row: covalent radius, site multiplicity and chemical
// occupancy. The row is the global atom index, not the atom's number within its phase.
void set_multiplicity(const RD::Phase_Record& ph, int row) {
  const RD::Control_Atom_Record& a = RD::Atoms(row);
  RD::Atom_Setup_Record& s = RD::Atom_Setup(row);
  // With N_t 1, 4 or 5 the radius is looked up by the atom's label; any other N_t uses its type
  // name.
  const bool by_label = a.N_t == 1 || a.N_t == 4 || a.N_t == 5;
  s.Covalent_Radius = ORVL_Chemical_Tables::Covalent_Radius_Of(by_label ? a.Atom.view() : a.Typ.view());
  s.Mult = CS::Position_Multiplicity(position(a), ph.SpG);
  const float g = static_cast<float>(ph.SpG.Multiplicity);
  // Occ is rescaled by general over site multiplicity: Occ 0.25 with 8 general positions and a
  // site of 4 gives 0.25 * 8 / 4 = 0.5. A multiplicity of zero gives 0 and avoids the division.
  s.Chem_Occ = s.Mult > 0 ? a.Val(RD::atom::Occ) * g / static_cast<float>(s.Mult) : 0.0f;
}

}  // namespace

// Label of an atom's second value line. The test on Jbt comes first, so Jbt of 5 or -5 wins
// whatever Isy and Hel hold. Each label is seven characters wide, like "Codes: ", which keeps the
// value and code columns aligned.
std::string Moment_Line_Label(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) == 5) return "P9-15->";
  if (ph.Isy == -2 || ph.Hel == 2) return "       ";
  return " Imm-> ";
}

// Chooses a heading from Jbt, Hel and Isy, then prints four lines per atom from the same slots in
// every case; only the heading and the label tell what the slots mean. A Jbt other than 1, -1, 5
// or -5 gets no heading, but its atoms are still listed.
void Report_Magnetic_Atom_Table(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int jbt = ph.Jbt;
  if (std::abs(jbt) == 5) {
    vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters ==>",
                  " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
                  "                            THETA       PHI       P11       P13       P14       P15       P12");
  } else if (jbt == -1 && ph.Hel != 2) {
    vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters ==>",
                  " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
                  "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase");
  } else if (jbt == -1) {
    // Reached only when Jbt is -1 and Hel is 2, since the branch above takes the other values of
    // Hel.
    vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters ==>",
                  " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
                  "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase");
  } else if (jbt == 1 && ph.Isy != -2) {
    vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters ==>",
                  " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
                  "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase");
  } else if (jbt == 1) {
    // Jbt 1 with Isy -2: Rx to Rz are read as C1 to C3, Ix to Iz as C4 to C6, and Beta11 to Beta33
    // as C7 to C9.
    vx::rt::write(Listing_Unit, "(/,a,/,a,/,a)", " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
                  " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
                  "                              C4        C5        C6        C7        C8       C9     MagPhase");
  }
  const std::string label = Moment_Line_Label(phase);
  // Atom rows of all phases share one 1-based table: an offset of 10 with Nat 3 covers rows 11 to
  // 13.
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    // Stored in the set-up record only; this table has no column for it.
    RD::Atom_Setup(f + i).Mult = CS::Position_Multiplicity(position(a), ph.SpG);
    using namespace RD::atom;
    vx::rt::write(Listing_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5)", a.Atom.view(), a.Typ.view(), a.Mag, a.Vek,
                  a.Val(X), a.Val(Y), a.Val(Z), a.Val(Biso), a.Val(Occ), a.Val(Rx), a.Val(Ry), a.Val(Rz));
    vx::rt::write(Listing_Unit, "(17x,a,8f10.2)", "Codes: ", a.Code(X), a.Code(Y), a.Code(Z), a.Code(Biso),
                  a.Code(Occ), a.Code(Rx), a.Code(Ry), a.Code(Rz));
    // The imaginary components first, then the phase of the moment.
    for (const bool codes : {false, true}) {
      // Values go first, then codes, through one format, so these codes show five decimals where
      // the first code line shows two.
      const auto& v = codes ? a.Code : a.Val;
      vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", codes ? std::string("Codes: ") : label, v(Ix), v(Iy), v(Iz),
                    v(Beta11), v(Beta22), v(Beta33), v(MagPh));
    }
  }
}

void Report_Combined_Atom_Table(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  vx::rt::write(Listing_Unit, "(/,a,/,a)", " => Initial parameters ==>",
                " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const int row = f + i;
    // Must precede the atom's line below, which prints the Mult stored here.
    set_multiplicity(ph, row);
    if (RD::Run.Sym == 1) Report_Site_Information(phase, row);
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    using namespace RD::atom;
    vx::rt::write(Listing_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", a.Atom.view(), a.Typ.view(), a.Mag, a.Vek,
                  a.Val(X), a.Val(Y), a.Val(Z), a.Val(Biso), a.Val(Occ), a.N_t, a.Spc, RD::Atom_Setup(row).Mult);
    vx::rt::write(Listing_Unit, "(17x,a,5f10.2)", "Codes: ", a.Code(X), a.Code(Y), a.Code(Z), a.Code(Biso),
                  a.Code(Occ));
    // N_t picks the extra lines: 1 moments, 2 betas, 3 both, 4 the density model, 5 betas and then
    // the density model. Any other value leaves just the two lines above.
    const int icod = a.N_t;
    if (icod == 1 || icod == 3) {
      seven("(16x,a,7f10.5)", "Mag Par ", a, RD::atom::Moment_First, false);
      seven("(17x,a,7f10.2)", "Codes: ", a, RD::atom::Moment_First, true);
    }
    if (icod == 2 || icod == 3 || icod == 5) {
      six("(17x,a,6f10.5)", "Betas: ", a, RD::atom::Beta_First, false);
      six("(17x,a,6f10.2)", "Codes: ", a, RD::atom::Beta_First, true);
    }
    if (icod == 4 || icod == 5) Report_Density_Model(row);
  }
}

}  // namespace Vardex_Setup::detail
