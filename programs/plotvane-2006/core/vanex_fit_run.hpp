// The plotting program's steps that its constant-wavelength and time-of-flight peak fits of profile 1 run alike.
#pragma once

#include <string>
#include <string_view>

#include "core/vanex_fit_talk.hpp"
#include "fitting/ORVL_Least_Squares.hpp"
#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace vanex_fit_run {

// The line end of the files a fit writes, that of the system the program runs on.
std::string Line_End();

// A value and its standard deviation as the reports show them.
std::string Value_Sigma(float value, float sigma);

// The number of the job's peaks that the fit uses.
int Active_Peaks();

// A fit's listing: its unit, -1 until opened.
struct Listing {
  int unit = -1;
  void line(std::string_view s) const { vx::rt::write_line(unit, s); }
};

// Opens the listing as a new file name; false, with the reason told as an error, when it cannot be made.
bool Open_Listing(Listing& l, const std::string& name, const vanex_fit_talk::Fit_Talk& talk);

// Frees the fitted points.
void Release_Points();

// Fills the fitted points with those of the pattern strictly within the job's range; m becomes their number. false,
// with alloc_message told as an error, the points freed and the listing closed, when the work arrays cannot be had.
// A point without a usable variance is counted in the listing.
bool Fill_Points(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern, const Listing& l,
                 const std::string& alloc_message, int& m, const vanex_fit_talk::Fit_Talk& talk);

// Runs the minimiser on the job's vector over m points, asking the talk whether to go on while it has not
// converged; the models tell it their improved chi-squares meanwhile.
void Minimise(ORVL_Least_Squares::LSQ_Model_Jacobian model, int m, float& chi2, vx::rt::Text<256>& info,
              const vanex_fit_talk::Fit_Talk& talk);

// The calculated profile of the fitted pattern, profile 1 of the store, stored there: the fitted values within the
// job's range, the observed ones outside.
void Copy_Calculated(const ORVL_Diffraction_Patterns::Diffraction_Pattern& pattern);

// The plot's range, curves and difference line after a fit of m points, and one phase of na reflections marking
// the peaks' positions: the position of peak k at first + stride * (k - 1) of the job's vector.
void Mark_Fitted_Plot(int m, int na, int first, int stride);

// The factor that brings the largest of na intensities, that of peak k at first + stride * (k - 1) of the job's
// vector, down to 10000 in the final report, told there when it is not 1; the job keeps its own values.
float Report_Intensity_Scale(int na, int first, int stride, const vanex_fit_talk::Fit_Talk& talk);

}  // namespace vanex_fit_run
