// The plotting program's detection commands: dialogs 148 and 149 for the search settings, then the detection of peaks, satellites or background points on profile 1.
#pragma once

#include "core/vanex_peak_detection.hpp"
#include "rt/text.hpp"

namespace vanex_detection {

// Dialogs and their fields.
inline constexpr int Dialog_Peak_Detection = 148;        // "Peaks detection condition"
inline constexpr int Dialog_Background_Detection = 149;  // "Background detect condition"
inline constexpr int Field_Peak_Threshold = 1356;        // 148
inline constexpr int Field_Shoulder_Threshold = 1357;    // 148
inline constexpr int Field_Bkg_Threshold = 1358;         // 148, 149
inline constexpr int Field_Iterations = 1359;            // 148, 149
inline constexpr int Label_Peak_Threshold = 1008;
inline constexpr int Label_Shoulder_Threshold = 1031;
inline constexpr int Label_Bkg_Threshold = 1010;
inline constexpr int Label_Iterations = 1011;
inline constexpr int Group_Peak_Type = 1001;             // 148
inline constexpr int Radio_Single_Peaks = 1020;          // 148: 1020 to 1023 are peak types 1 to 4
inline constexpr int Radio_Cu_Doublets = 1021;
inline constexpr int Radio_Mo_Doublets = 1022;
inline constexpr int Radio_Co_Doublets = 1023;

void Register_Detection_Dialogs();

// Dialog 148 shows the search settings and the peak type (a type outside 1..4 selects single peaks); OK stores what
// the user typed, unvalidated, and gives true; any other way of closing it keeps the settings and gives false.
bool Edit_Peak_Search_Settings();
// Lambda1, Lambda2 and ratio of the fitting job for the peak type: profile 1's wavelength for single peaks, the
// copper, molybdenum and cobalt K-alpha pairs for 2, 3 and 4, the copper K-alpha1 line for any other value.
void Set_Wavelengths_From_Peak_Type();

// Each sets status 0 when the search over the plot's x limits replaced the peak list (background: the
// background-point list) and -1 otherwise, message then telling why ("Cancelled" when the dialog was not confirmed).
void Peak_Detection_Dialog(int& status, vx::rt::TextRef message);
void Satellite_Detection_Dialog(int& status, vx::rt::TextRef message);
void Background_Detection_Dialog(int& status, vx::rt::TextRef message);

}  // namespace vanex_detection
