/*
 * Runs the core's constant-wavelength fit and writes its report, handing each a Window_Talk so
 * that what they tell reaches the window.
 */
#include "vanex_peaksolve.hpp"

#include "vanex_fit_window_talk.hpp"

namespace vanex_peaksolve {

void Write_CW_Fit_Report() { vanex_cw_fit::Write_CW_Fit_Report(vanex_fit_window_talk::Window_Talk()); }

void Run_Peaksolve(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error) {
  vanex_cw_fit::Run_CW_Fit(file_name, pattern, error, vanex_fit_window_talk::Window_Talk());
}

}  // namespace vanex_peaksolve
