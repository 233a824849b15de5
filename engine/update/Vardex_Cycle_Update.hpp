// The update that closes each refinement cycle: every refinable value of each kind in the listing's order, with the cycle's listing and summary.
#pragma once

#include "update/Vardex_Restraint_Reports.hpp"

namespace Vardex_Cycle_Update {

// Applies the solution of cycle `cycle` to every refinable value and writes the cycle's listings, its restraints
// weighed against the cycle's chi2; state is 0 in an ordinary cycle and 123 in the pass after convergence.
void Write_New_Parameters(int cycle, int state, const Vardex_Restraint_Reports::Cycle_Chi2& chi2);

}  // namespace Vardex_Cycle_Update
