// Background parameters of a powder pattern in the cycle report: listing, summary and .rpa lines by background kind.
#pragma once

namespace Vardex_Background_Listing {

// The background section of pattern p after its global parameters have been shifted: the rows of every kind of
// background the pattern uses, and the limits of its transforming coefficients. Lines go to .out when `listing`,
// to .sum when `summary`, and to .rpa when `summary` and the run asks for .rpa records.
void Write_Background_Report(int p, bool listing, bool summary);

}  // namespace Vardex_Background_Listing
