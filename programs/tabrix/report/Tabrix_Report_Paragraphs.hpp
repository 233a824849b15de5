// The running text of the structural report: the cell-parameter part of its crystal-data sentence and the
// crystal-study paragraph of the SMART X2S benchtop system.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Report_Paragraphs {

// The cell lengths and angles the crystal system leaves free, then the volume, into the HTML ("HTML") or LaTeX
// ("LATEX") report; the volume line is left open for the caller's next words. Any other kind writes nothing.
void report_cell_parameters(std::string_view kind);

// The crystal-study paragraph of the device "X2S" into the HTML and LaTeX reports that are on; any other device
// writes nothing.
void report_crystal_study(std::string_view device);

// The ratio of the smallest to the largest transmission in percent, F5.1; "?" when either is unknown, is not a
// number or the largest is 0, and 100.0 when both are "?".
std::string transmission_ratio(std::string_view T_min, std::string_view T_max);

}  // namespace Tabrix_Report_Paragraphs
