// The analysis of the refinement of a powder pattern in the summary (and the .rpa records): indicators, effective
// reflections, the classes of the refined parameters, corrected standard deviations and the advice.
#pragma once

#include <vector>

namespace Vardex_Refinement_Analysis {

// What the advice rests on.
struct Advice_Inputs {
  int Distinct_Kind_Parameters = 0;  // parameters found in slots of more than one kind
  float Chi2 = 0.0f;                 // reduced chi-square of the pattern
  bool Preferred_Orientation_Job1 = false;  // Pref1/Pref2 refined on a pattern of |Job| 1
  float RBragg_Weighted = 0.0f;
  float Eclectic_Ratio = 0.0f;  // effective reflections per intensity parameter at p = 1/2
};

// The numbers (51 to 62) of the advice records written, in their order.
std::vector<int> Advice_Records(const Advice_Inputs& in);

// Appends the analysis of pattern n to the summary, and its records to .rpa when Rpa > 0.
void Write_Refinement_Analysis(int n);

}  // namespace Vardex_Refinement_Analysis
