// Set-up of commensurately modulated phases: the supercell their waves are summed over, their atom table.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"

namespace Vardex_Setup::detail {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace FE = Vardex_Front_End;

// Makes two checks on a modulated phase: that a supercell exists, and that no atom needs the same
// columns for two purposes.
void Check_Modulated_Phase(int phase) {
  vx::rt::V3<int> n{};
  std::string why;
  // Only success and the reason for a failure matter here; the cell counts put in n are not used
  // further.
  if (!Vardex_Modulated_Structure_Factor::Supercell(phase, n, &why))
    FE::Fatal_Stop(" => No commensurate supercell (up to 1000 cells along an axis) for " + why, 1);
  // An object's parameters fill the columns that hold a modulated atom's waves: one atom cannot carry both.
  const RD::Phase_Record& ph = RD::Phase(phase);
  // Atom i of the phase stands at f + i in the table shared by all phases, counted from 1. The
  // loop also stops at NATS, the bound set for that table.
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat && f + i <= Vardex_Dimensions::NATS; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    // Both conditions must hold, so a form-factor atom with no displacement terms passes.
    if ((a.N_t == 4 || a.N_t == 5) && a.N_Terms > 0)
      FE::Fatal_Stop(" => Atom " + a.Atom.trimmed() + " of phase " + std::to_string(phase) + ": N_t " +
                         std::to_string(a.N_t) + " (form-factor object) cannot be used with displacement terms (Nki " +
                         std::to_string(a.N_Terms) + ")",
                     1);
  }
}

}  // namespace Vardex_Setup::detail

namespace Vardex_Setup::detail {

using Vardex_Control_Writer::Atom_Slots;

// Writes for each atom its values and, beneath them, the codes of the same slots; the last
// argument of Atom_Slots chooses between the two.
void Report_Modulated_Atom_Table(int phase) {
  using Vardex_Constants::Listing_Unit;
  const RD::Phase_Record& ph = RD::Phase(phase);
  vx::rt::write(Listing_Unit, "(/,a,/,a)", " => Initial parameters ==>",
                " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat && f + i <= Vardex_Dimensions::NATS; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(f + i);
    // Limits both the printed count and the wave loop below, so a negative N_Terms shows as 0 and
    // a large one stops at Wave_Max_Terms.
    const int terms = std::clamp(a.N_Terms, 0, RD::atom::Wave_Max_Terms);
    vx::rt::write(Listing_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,i5,i5)", a.Atom.view(), a.Typ.view(), a.Mag, a.Vek,
                  Atom_Slots(a, RD::atom::X, RD::atom::Occ, false), a.N_t, terms, RD::Atom_Setup(f + i).Mult);
    vx::rt::write(Listing_Unit, "(17x,a,5f10.2)", "Codes: ", Atom_Slots(a, RD::atom::X, RD::atom::Occ, true));
    // The lines the atom's N_t reads: form factors (and for 5 the betas), betas (2), none (0), else the moments.
    if (a.N_t == 4 || a.N_t == 5)
      for (int first : {RD::atom::Form_First, RD::atom::Form_First + 7}) {
        // Fourteen form-factor slots go out in two rows of seven, the second starting at
        // Form_First + 7.
        vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", "Formf: ", Atom_Slots(a, first, first + 6, false));
        vx::rt::write(Listing_Unit, "(17x,a,7f10.5)", "Codes: ", Atom_Slots(a, first, first + 6, true));
      }
    // An atom with N_t 5 passes through the block above as well, and so lists form factors first
    // and betas after.
    if (a.N_t == 2 || a.N_t == 5) {
      vx::rt::write(Listing_Unit, "(17x,a,6f10.5)", "Betas: ", Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, false));
      vx::rt::write(Listing_Unit, "(17x,a,6f10.2)", "Codes: ", Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true));
    } else if (a.N_t != 0 && a.N_t != 4) {
      // Reached by any N_t other than 0, 2, 4 and 5.
      vx::rt::write(Listing_Unit, "(16x,a,7f10.5)", "Mag Par ", Atom_Slots(a, RD::atom::Moment_First, RD::atom::MagPh, false));
      vx::rt::write(Listing_Unit, "(17x,a,7f10.2)", "Codes: ", Atom_Slots(a, RD::atom::Moment_First, RD::atom::MagPh, true));
    }
    for (int j = 1; j <= terms; ++j) {
      // The slot of the term's first parameter; its seven parameters are read as consecutive
      // slots, w to w + 6.
      const int w = RD::atom::Wave(j, 1);
      // Dep and Dvek are integers kept per term and have no codes, so the line below has seven
      // fields without them.
      vx::rt::write(Listing_Unit, "(17x,a,7f10.5,2i4)", "depla: ", Atom_Slots(a, w, w + 6, false), a.Dep(j), a.Dvek(j));
      vx::rt::write(Listing_Unit, "(17x,a,7f10.2)", "Codes: ", Atom_Slots(a, w, w + 6, true));
    }
  }
}

}  // namespace Vardex_Setup::detail
