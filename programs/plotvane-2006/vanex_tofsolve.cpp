/*
 * Forwards the core's time-of-flight fit and its report, handing both the same Window_Talk through
 * which they speak to the user.
 */
#include "vanex_tofsolve.hpp"

#include "core/vanex_tof_fit.hpp"
#include "vanex_fit_window_talk.hpp"

namespace vanex_tofsolve {

void Write_Tof_Fit_Report() { vanex_tof_fit::Write_Tof_Fit_Report(vanex_fit_window_talk::Window_Talk()); }

void Run_Tofsolve(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error) {
  vanex_tof_fit::Run_Tof_Fit(file_name, pattern, error, vanex_fit_window_talk::Window_Talk());
}

}  // namespace vanex_tofsolve
