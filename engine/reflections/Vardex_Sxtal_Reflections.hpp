// Reflection list of a single-crystal phase without a data file: the independent reflections and satellites of
// the phase's symmetry in the window of pattern 1, for the single-crystal simulation.
#pragma once

#include <optional>

#include "rt/array.hpp"

namespace Vardex_Sxtal_Reflections {

using vx::rt::M3;

// The wavelength of the phase's integrated-intensity data: the simulation's own, else the pattern's first one.
float Sxtal_Wavelength(int pattern);

// Generates the reflections of the phase for pattern 1 after the entries of the phases before it: codes,
// multiplicities, propagation-vector numbers, sin(theta)/lambda (REFS 4), 2theta (REFS 2) and the orientation
// factor (GAM) from the UB matrix when one is given (1 otherwise); orders the block by 2theta and mirrors every
// entry n at capacity + 1 - n, with code 1 and sigma 0.1. The list stops growing at capacity / 2 - 1 entries;
// reflections with an index outside -128..127 are left out with one warning line.
void Generate_Sxtal_Reflections(int capacity, int phase, std::optional<M3<float>> ub = std::nullopt);

}  // namespace Vardex_Sxtal_Reflections
