// Profile calculation, shared by its sources: the point's closing step and the work helpers of the point routines.
#pragma once

namespace Vardex_Profile_Calculation::detail {

// Number of refined parameters that the run-sized arrays can hold.
int Refined_Count();
// Clears the entries of DERIV that the refined parameters use.
void Clear_Deriv();
// The overlap slot of reflection k.
int Slot_Of(int k);
// After the reflections of point i (abscissa x) of pattern n: the background derivatives, YC(i, n) = yc and, for
// observed data, the point's weight and its share of the normal equations.
void Finish_Point(int i, int n, float x, float yc, bool observed, int npar);

}  // namespace Vardex_Profile_Calculation::detail
