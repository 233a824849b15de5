// Run set-up: the report of the mode vectors and amplitudes of a symmetry-mode phase, with the check of the atom
// labels its vectors name.
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data;
namespace SM = Vardex_Symmetry_Modes;
namespace FE = Vardex_Front_End;
using Vardex_Constants::Listing_Unit;

bool label_in_phase(int phase, const vx::rt::Text<6>& label) {
  const int f = RD::Atom_Offset(phase);
  for (int i = 1; i <= RD::Phase(phase).Nat; ++i)
    if (RD::Atoms(f + i).Atom.view() == label.view()) return true;
  return false;
}

// Returns the number of vectors whose label names no atom of the phase.
int vectors(int phase, const std::vector<SM::Mode_Record>& recs, const char* title, const char* count,
            const char* components, const char* kind) {
  vx::rt::write(Listing_Unit, "(/,a)", title);
  vx::rt::write(Listing_Unit, "(a,i4)", count, static_cast<int>(recs.size()));
  vx::rt::write(Listing_Unit, "(/,a)",
                std::string(" NumMode    Atom_Label    Mode_label              ") + components + "       Coeff");
  for (const SM::Mode_Record& r : recs)
    vx::rt::write(Listing_Unit, "(i8,8x,a,8x,a,2x,3f10.6,f12.6)", r.Nm, r.Atm, r.Irrep, r.V(1), r.V(2), r.V(3), r.Coeff);
  // A vector that names no atom of the asymmetric unit would move nothing: the kernels find no atom to apply it
  // to, and the refined model would silently lack that mode's contribution.
  int missing = 0;
  for (const SM::Mode_Record& r : recs) {
    if (label_in_phase(phase, r.Atm)) continue;
    ++missing;
    vx::rt::write(Listing_Unit, "(/,a)", std::string("  W A R N I N G! The following ") + kind + " contribution not applied ");
    vx::rt::write(Listing_Unit, "(i8,8x,a,8x,a,2x,3f10.6)", r.Nm, r.Atm, r.Irrep, r.V(1), r.V(2), r.V(3));
    vx::rt::write(Listing_Unit, "(3a)", "  The atom label ", r.Atm, " is not in the asymmetric unit! ");
    FE::Write_Line(std::string("  W A R N I N G! The atom label ").append(r.Atm.view()).append(" is not in the asymmetric unit! "));
  }
  return missing;
}

void amplitudes(int phase, int first, int n, const char* title) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, 1);
  vx::rt::write(Listing_Unit, "(/,a)", title);
  vx::rt::write(Listing_Unit, "(a,i4)", "       Number of independent modes: ", n);
  vx::rt::write(Listing_Unit, "(/,a)", "   Amplitude_Name         Amplitude_value      Refinement_code     ");
  for (int k = first; k < first + n && RD::slot::Last_Fixed + k <= Vardex_Dimensions::MPAR; ++k) {
    const int s = RD::slot::Last_Fixed + k;
    const bool named = ph.Slot_Names.allocated() && k >= ph.Slot_Names.lbound() && k <= ph.Slot_Names.ubound();
    const vx::rt::Text<14> name = named ? ph.Slot_Names(k) : vx::rt::Text<14>();
    vx::rt::write(Listing_Unit, "(6x,a,3x,f14.6,10x,f10.4)", name, pp.Val(s), pp.Code(s));
  }
}

}  // namespace

void Report_Symmetry_Modes(int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) != 6) return;
  const SM::Mode_Phase& mp = SM::Phases(phase);
  int missing = vectors(phase, mp.Vector_Modes, " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
                        "      Number of vector modes: ", "Vx        Vy        Vz", "polarisation vector");
  amplitudes(phase, 1, mp.N_Amplitudes, " ==>   Amplitudes of Symmetry Modes  ");
  if (ph.Jbt == -6) {
    missing += vectors(phase, mp.Magnetic_Modes, " ==>  Basis Vectors of Magnetic Symmetry Modes for each atom ",
                       "      Number of magnetic vector modes: ", "Mx        My        Mz", "basis vector");
    amplitudes(phase, mp.N_Amplitudes + 1, mp.N_Mag_Amplitudes, " ==>   Amplitudes of Magnetic Symmetry Modes  ");
  }
  // The whole report is listed first, so that every wrong label is named before the run ends.
  if (missing > 0)
    FE::Fatal_Stop(" => Symmetry-mode vectors name atoms that are not in the asymmetric unit of phase " +
                       std::to_string(phase),
                   1);
}

}  // namespace Vardex_Setup::detail
