// The HTML report nreport.html of the Nonius data-collection software, shown in the browser or as plain text.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Nreport {

// The report of the working folder: in the browser of the settings file when READ_NREPORT BROWSE asked for it and
// a browser is named, otherwise each line as text on the screen and in the log. A missing report is said.
void READ_NREPORT_HTML();

// One line of the report as text: the upper-case tags and the three entities this report uses replaced or
// removed, a line holding an address made blank. Every other text is left as it stands.
std::string HTML_TO_TEXT(std::string_view line);

}  // namespace Tabrix_Nreport
