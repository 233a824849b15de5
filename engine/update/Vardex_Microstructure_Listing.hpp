// Phase listing of the cycle report: the peak-shift, strain and size models and the special reflections of a phase.
#pragma once

namespace Vardex_Microstructure_Listing {

// The model sections of phase `phase` in pattern `pattern` after its update, each when the phase's models select it:
// value, shift and sigma in .out when `listing`; value and sigma in .sum, and the strain records of the .rpa file
// when the run asks for them, when `summary`.
void Write_Microstructure_Listing(int pattern, int phase, bool listing, bool summary);

}  // namespace Vardex_Microstructure_Listing
