// Run set-up: turns a control file just read into a run ready for the cycles, with the conditions report.
#pragma once

#include <string_view>

namespace Vardex_Setup {

// The whole set-up of one job; stops the program on the input errors it finds, or returns early with the
// reader's error state set when the codes are inconsistent after modification.
void Treat_Control_Content();

// Mass of the cell content of the phase and its ATZ from site multiplicities, occupancies and atomic
// weights; sets the phase's occupancy normaliser and the atoms' normalised occupancies; with list, one
// line per atom on the listing.
void List_Atom_Masses(int phase, float& total, float& atz, bool list = false);
// At the end of a run: the mass of each phase's cell content again, from the refined occupancies, and the
// phase's ATZ from it.
void Renew_Cell_Mass(int phase);

// Names the external list of sample temperatures that the set-up reads for every pattern after its data (a
// sequential run); a blank name reads none.
void Set_Sample_Temperature_File(std::string_view name);

}  // namespace Vardex_Setup
