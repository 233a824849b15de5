// Cell constraints by crystal system: the cell values and codes a phase's Laue class allows, and its reciprocal metric.
#pragma once

namespace Vardex_Cell_Constraints {

// Constrains the cell of the cell work record and the codes of slots 6 to 11 of (phase, pattern) to the
// crystal system of the phase. With a parameter counter, codes that carry no parameter number get one
// and the routine stops there. Without it, the reciprocal-metric coefficients of the constrained cell
// go into Q of the work record and the first such cell of the phase becomes its cell record; a cell
// the metric routine rejects leaves ORVL_Cell_Metrics::Cell_Error set, Q and the cell record untouched.
void Cell_Constraints_By_System(int phase, int pattern, int* counter = nullptr);

}  // namespace Vardex_Cell_Constraints
