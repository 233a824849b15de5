// Background of a powder pattern at the start of a cycle: the polynomial and the point list evaluated into BK.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Cycle_Background {

// Terms of the cosine series (Nba -4) and of the Chebychev series (Nba -5).
inline constexpr int Cosine_Terms = 18;
inline constexpr int Chebychev_Terms = 24;

// Fills BK of pattern p for its points from the current values of its background slots: the polynomial, the
// polynomial with the Debye-like terms, the cosine and the Chebychev series, or the point list. The point list
// joins its points by straight lines, taking as many intervals forward per point as the abscissa needs; a list
// that stops short of Thmax continues with its last height (kept locally: the pattern's list and slots stay as
// they are). The user-given background profiles (More 2 or 3) add their weighted sum. Backgrounds from a file or
// by Fourier filtering are left alone.
void Evaluate_Background(int p);

// The straight lines between the background points of pattern p into BK, as Evaluate_Background draws them;
// the set-up draws the initial background of a point list with it too.
void Interpolate_Lines(int p);

// The derivatives of BK(i) of pattern p, as Evaluate_Background computes it, with respect to the values of the
// background slots: the slot numbers in slot(1..count) and the derivatives in value(1..count); returns count
// (0 for a background not evaluated here and for a point whose background was dropped to 0). The point list
// gives the two heights of the point's interval, found by searching as many intervals forward as needed.
// (at most the 24 Chebychev terms, the Debye-like kind's twelve polynomial terms and two per term, and the
// coefficients of up to ten background profiles).
using Derivative_Slots = vx::rt::FVec<int, 34>;
using Derivative_Values = vx::rt::FVec<float, 34>;
int Background_Derivatives(int p, int i, Derivative_Slots& slot, Derivative_Values& value);

}  // namespace Vardex_Cycle_Background
