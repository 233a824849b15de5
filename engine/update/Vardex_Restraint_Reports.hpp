// Restraint reports and the closing Chi2 lines of the cycle report.
#pragma once

namespace Vardex_Restraint_Reports {

// The global user-weighted Chi2 of the cycle on the listing, the summary and the screen.
void Write_Chi2_Lines(bool listing, bool summary);

}  // namespace Vardex_Restraint_Reports
