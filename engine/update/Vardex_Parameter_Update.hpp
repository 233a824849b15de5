// The per-cycle parameter update: the common shift rule of every refinable value, box limits and the cycle listing.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Vardex_Parameter_Update {

namespace D = Vardex_Dimensions;

// Work state of one call of Write_New_Parameters.
inline vx::rt::Vec<int> Stored_Flags;  // 1 .. MaxPARAM: the parameter's value, sigma and shift are recorded
inline int Out_Of_Limit_Count = 0;
inline vx::rt::FVec<vx::rt::Text<4>, D::NPATT> Fit_Method_Text{};
inline bool Listing_Flag = false;
inline bool Summary_Flag = false;

// Applies the solution of cycle `cycle` to every refinable value and writes the cycle's listings; state is 0 in
// an ordinary cycle and 123 in the pass after convergence.
void Write_New_Parameters(int cycle, int state);

// Moves value by shift within the box limits of parameter p; count is the out-of-limit counter.
void Apply_Limited_Shift(float& value, float shift, float multiplier, int p, int& count);

// The out-of-limit report of the cycle.
void Report_Out_Of_Limits(bool summary, int count, int n);

// The common rule for one refinable value v with parameter number p and multiplier m under relaxation factor
// relax: moves v, records VALX/SVALX/DVX once per cycle, and returns the shift and the standard deviation.
void Apply_Common_Rule(float& v, int p, float m, float relax, float& shift, float& sigma);

}  // namespace Vardex_Parameter_Update
