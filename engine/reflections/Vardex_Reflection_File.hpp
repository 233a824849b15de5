// A phase's reflection list read from a file of Miller indices instead of generated from its space group.
#pragma once

namespace Vardex_Reflections {

// Reads the reflection file of phase in pattern (its FILE_HKL name, else the job's hkl file) and appends the
// reflections inside the pattern's range after the entries of the phases before it, one entry per wavelength,
// then sorts the phase's block by position. The layout follows the phase's Irf (1: h k l mult, 2: ... F,
// 3: ... A B; -2 and -3 are read as 2 and 3). A missing or malformed file stops the run.
void Read_Reflection_File(int pattern, int max_reflections, int phase);

}  // namespace Vardex_Reflections
