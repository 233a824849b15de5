// Automatic constraints of a phase's codes: the phase commands, the cell codes of the Laue class and the site codes.
#pragma once

#include <string_view>

#include "rt/array.hpp"

namespace Vardex_Symmetry_Constraints {

// The VARY, FIX, FIX_ and SAME items of the phase name and command lines (and the DLIM items of the command
// lines), the cell codes by Laue class and the atom codes by site symmetry, for one phase. Run with automatic
// numbering only; the library tolerance is the caller's (0.001 while the constraints run).
void Constrain_Phase_Codes(int phase);

// Isotropic Biso of the phase's cell as the six betas; the codes ask for numbers of their own, tied later by the
// site, and are all 0 when Biso is not refined.
void Biso_To_Betas(int phase, float biso, float biso_code, vx::rt::FVec<float, 6>& betas,
                   vx::rt::FVec<float, 6>& codes);

namespace detail {
// One DLIM item: pattern number and d-spacing limit read from the text after the keyword and one character.
void Apply_Dlim(int phase, std::string_view text);
}  // namespace detail

}  // namespace Vardex_Symmetry_Constraints
