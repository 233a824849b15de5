// The end-of-run lists of a Laue set: its observed/calculated listing and the side files beside it.
#pragma once

namespace Vardex_Laue_Files {

// The final listing of the phase's Laue set in the pattern with its factors on the listing and the summary, the
// bad-reflection file (none under Cry 4), the profile file sorted by s (Prf not 0), the Fourier records (Fou not 0)
// with their merging after the last phase (Fou 5), the satellite merging (MAG_MERGE) and the table of corrections.
// Each side file appears under its name only when complete; one that cannot be written ends the run as failed.
void Write_Laue_Final_Lists(int pattern, int phase);

}  // namespace Vardex_Laue_Files
