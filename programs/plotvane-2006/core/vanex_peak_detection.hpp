// The plotting program's automatic detection of peaks, satellites and background points over the plot's x limits, which replaces the main window's lists, and the wavelengths of each peak type.
#pragma once

#include "core/vanex_profile_store.hpp"
#include "rt/text.hpp"

namespace vanex_detection {

// The wavelengths and ratio the fitting job takes for a peak type.
struct Peak_Type_Lines {
  float lambda1 = 0.0f;
  float lambda2 = 0.0f;
  float ratio = 1.0f;
};
// The pattern's wavelength for single peaks (1), the copper, molybdenum and cobalt K-alpha pairs for 2, 3 and 4,
// the copper K-alpha1 line for any other value.
Peak_Type_Lines Peak_Type_Wavelengths(int type, const vanex_profile_store::Diffraction_Pattern& pattern);

// The search of pattern over the plot's x limits with the search settings as they stand: status 0 when it replaced
// the peak list (satellites true: the search for satellites) or the background-point list, -1 otherwise with
// message telling why (the search's own message, or a list that would be too long).
void Detect_Peaks(const vanex_profile_store::Diffraction_Pattern& pattern, bool satellites, int& status,
                  vx::rt::TextRef message);
void Detect_Background(const vanex_profile_store::Diffraction_Pattern& pattern, int& status,
                       vx::rt::TextRef message);

}  // namespace vanex_detection
