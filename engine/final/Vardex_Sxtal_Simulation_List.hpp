// End of a simulation of single-crystal intensities (Cry 4): the list of each generated set and its .int file.
#pragma once

#include "final/Vardex_Sxtal_Lists.hpp"

namespace Vardex_Sxtal_Simulation_List {

// What the lists need of the phase's generated set in the pattern: its kind and power, its place among the sets
// of the earlier phases, and the statistics its generation left.
Vardex_Sxtal_Lists::Set_Record Simulated_Set_Record(int pattern, int phase);

// The final list of the phase's simulated set: its reflections on the listing, its factors, and the set written as
// the job's .int file, which the engine reads back as observed data.
void Write_Simulated_Set(int pattern, int phase);

}  // namespace Vardex_Sxtal_Simulation_List
