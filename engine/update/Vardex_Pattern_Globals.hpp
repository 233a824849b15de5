// Pattern global parameters in the cycle: shifts, wavelength copies, microabsorption checks and their listing.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"

namespace Vardex_Pattern_Globals {

namespace D = Vardex_Dimensions;

// Shift and standard deviation of every global slot of the pattern being treated.
inline vx::rt::FVec<float, D::NGL> Global_Shift{};
inline vx::rt::FVec<float, D::NGL> Global_Sigma{};

// Corrections made by the update of the pattern being treated, reported in its listing.
inline bool P0_Returned = false;        // P0 above 1 went back to its value before the shift
inline bool Negative_Returned = false;  // a negative microabsorption parameter went back likewise

void Update_Pattern_Globals(int p);
// The listing of pattern p, ending with its reliability factors.
void Write_Pattern_Globals(int p, bool listing, bool summary, int cycle);

// Gives a refined wavelength above 0 to Lambda1 and Lambda2 of pattern p, and a refined ratio above 0 to Ratio.
void Copy_Wavelengths(int p);
// Takes this cycle's shift back from a P0 above 1 and from the first negative microabsorption parameter,
// halving their multipliers; the screen is told at once, the listing through the two flags above.
void Check_Microabsorption(int p);
// A refined transforming coefficient of a background taken from a pattern (b beyond 0.1, c beyond 3) goes back
// to 0; the sigma it shows marks it. The listing of the pattern does it before it shows them.
void Limit_Transforming_Coefficients(int p);

}  // namespace Vardex_Pattern_Globals
