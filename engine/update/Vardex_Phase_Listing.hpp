// Phase listing of the cycle report: block header, scale, profile, cell, propagation vectors and integrated data.
#pragma once

namespace Vardex_Phase_Listing {

// The header of the block of phase `phase` in pattern `pattern`: to .out when `listing`, to .sum when `summary`.
void Write_Phase_Header(int pattern, int phase, bool listing, bool summary);

// Scale, profile, cell, propagation vectors and integrated-intensity parameters of the block after its update:
// value, shift and sigma in .out when `listing`; value and sigma in .sum, and the .rpa records when the run asks
// for them, when `summary`.
void Write_Phase_Listing(int pattern, int phase, bool listing, bool summary);

// Whether propagation vector k of the phase is equivalent to its opposite in the phase's lattice, as the job
// decided it for the vectors it gave (a refined vector keeps the decision).
bool K_Equivalent_To_Minus_K(int phase, int k);

}  // namespace Vardex_Phase_Listing
