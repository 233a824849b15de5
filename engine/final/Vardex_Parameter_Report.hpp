// The refined parameters as a whole in the final listing: inverse matrix with the last shifts, correlations, names.
#pragma once

namespace Vardex_Parameter_Report {

// With at least two refined parameters and Mat not 0: the inverse of the normal matrix with the last shifts
// (Mat 3 only) and the pairs correlated above 50%.
void Write_Matrix_And_Correlations(int unit);

// The refined parameters by symbolic name with their final values and standard deviations (after simulated
// annealing, their averages); the head is written also when nothing was refined.
void Write_Symbolic_Names(int unit);

}  // namespace Vardex_Parameter_Report
