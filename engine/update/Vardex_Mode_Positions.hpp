// The final positions of a symmetry-mode phase, stored into its atoms at the end of a run so that every later
// model file shows the distorted structure.
#pragma once

#include <vector>

#include "rt/array.hpp"

namespace Vardex_Mode_Positions {

// Replaces X, Y, Z of the atoms of phase l, in order, by the given positions (no more than the phase's atoms).
void Store_Final_Positions(int l, const std::vector<vx::rt::V3<float>>& x);

}  // namespace Vardex_Mode_Positions
