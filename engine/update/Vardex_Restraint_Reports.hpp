// Restraint reports and the closing Chi2 lines of the cycle report.
#pragma once

namespace Vardex_Restraint_Reports {

// The cycle's global Chi2 and its sum of W_PAT x each pattern's Chi2 sum, against which the restraints are weighed:
// the cycles that compute them hand them to the reports.
struct Cycle_Chi2 {
  float Chi2 = 0.0f;
  float Weighted_Sum = 0.0f;
};

// The distance and angle restraints of phase ph: rows of target, calculated value and difference over sigma,
// then the summary, on the listing and the summary as the flags ask; nothing for a kind the phase has not.
void Write_Restraint_Report(int ph, bool listing, bool summary, const Cycle_Chi2& chi2);

// The moment restraints of phase ph: their summary block (" => Restraints(mag):"), as the flags ask.
void Write_Moment_Restraint_Report(int ph, bool listing, bool summary, const Cycle_Chi2& chi2);

// The general linear restraints of the cycle: their rows and equation lines on the listing, and their summary
// on the listing and the summary as the flags ask; nothing without restraints.
void Write_Linear_Restraint_Report(bool listing, bool summary, const Cycle_Chi2& chi2);

// The global user-weighted Chi2 of the cycle on the listing, the summary and the screen.
void Write_Chi2_Lines(bool listing, bool summary, const Cycle_Chi2& chi2);

}  // namespace Vardex_Restraint_Reports
