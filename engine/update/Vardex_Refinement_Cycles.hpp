// The refinement cycles of one engine job: background, reflections and calculated pattern of every point, statistics.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Vardex_Refinement_Cycles {

// Run state of the cycles, kept for the steps that follow them.
inline int Cycle_Counter = 0;             // number of the current cycle
inline float Chi2_Current = 0.0f;         // global Chi2 of the cycle
// The initial global Chi2 of the job: the control file's saved value (1.0E8 when it has none), replaced by
// cycle 1's Chi2 when below 1.0E-4; the end of the run compares the final Chi2 with it.
inline float Chi2_Initial = 1.0e8f;
inline float Weighted_Chi2_Sum = 0.0f;    // sum of W_PAT x the pattern's Chi2 sum
inline bool Negative_Fwhm_Warned = false;  // a negative-FWHM warning was printed in this call
// Entry 0: the job's control file; entry p: pattern p.
inline vx::rt::Vec<vx::rt::Text<512>> Title_Lines(0, Vardex_Dimensions::NPATT, vx::rt::Text<512>());

// Runs the cycles of the job. interrupted becomes 1 only when the run is given up without ending the program;
// count is the number of refined parameters.
void Refine_Cycles(int& interrupted, int count);

// The background and displacement flags of pattern p that its point loop reads, set before its first point.
void Set_Pattern_Flags(int p);

// The point loop of pattern p for one cycle: each reflection prepared once, before the first point that needs it.
void Point_Loop(int p, bool analytic_background, int& neg_gauss, int& neg_lorentz);

// The shift test of convergence: true when no shift exceeds Eps times its standard deviation (or nothing is
// refined); otherwise the screen shows the largest ratio.
bool Shift_Test(int count);

}  // namespace Vardex_Refinement_Cycles
