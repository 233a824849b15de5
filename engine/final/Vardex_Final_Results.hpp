// The end-of-run output of a job: final listing sections, the rewritten control file, reflection and profile files.
#pragma once

namespace Vardex_Final_Results {

// Refuses, before any cycle runs, the output flags whose files this build does not write, so that no
// refinement is lost at its end.
void Check_Output_Flags();

// Everything a job writes after its last cycle; nph is the largest number of phases (16).
void Write_Final_Results(int nph);

}  // namespace Vardex_Final_Results
