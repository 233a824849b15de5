// The plotting program's constant-wavelength peak fit of profile 1: the run with its listing and files, its final report, and the root search that splits the widths.
#pragma once

#include <functional>
#include <string_view>

#include "core/vanex_fit_talk.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_cw_fit {

// Target eta minus the pseudo-Voigt mixing of the Lorentzian share q of the width.
float Tch_Eta_Residual(float q);
// Target FWHM minus the total width of Gaussian width g and the Lorentzian width Tch_Lorentz_Width.
float Tch_Fwhm_Residual(float g);

// A zero of f in [x1, x2] by Brent's method, to tol (at most 100 steps); bracketed tells whether f(x1) and f(x2)
// differ in sign, the search running either way.
float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed);

// The final values and standard deviations of the job's vector, told as lines of the information window.
void Write_CW_Fit_Report(const vanex_fit_talk::Fit_Talk& talk);

// Fits the job to profile 1 (its file name without folder and its pattern): the listing stem_pf.out, the optional
// resolution file stem_pf.irf and single-peak profiles, the calculated profile, the plot, the refined job and its
// .pik file. error becomes 1 when the run could not be made (work arrays or listing); otherwise it is unchanged.
// Its progress, report, boxes, question and plot go to talk.
void Run_CW_Fit(std::string_view file_name, const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, int& error,
                const vanex_fit_talk::Fit_Talk& talk);

// The pseudo-Voigt targets of the last peak conversion; only this module sets them.
struct CW_Fit_State {
  // The targets the two width residuals read, set by the caller before a root search.
  float Tch_Target_Eta = 0.0f;
  float Tch_Target_Fwhm = 0.0f;
  float Tch_Lorentz_Width = 0.0f;
};
struct CW_Fit_Access;  // this module's write key, defined in vanex_cw_fit.cpp
using CW_Fit_Record = vx::rt::Owned_State<CW_Fit_State, CW_Fit_Access, ::Vanex_Test_Access>;
inline const CW_Fit_State& State() { return CW_Fit_Record::View; }

}  // namespace vanex_cw_fit
