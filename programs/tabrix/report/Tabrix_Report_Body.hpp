// The structural report's run and body: the title, the experimental paragraph with its references and the
// structural data table, then the tables, the picture and the closing steps.
#pragma once

#include <optional>
#include <string_view>

#include "rt/clock.hpp"

namespace Tabrix_Report_Body {

// The citations and the acknowledgement the experimental paragraph refers to.
inline constexpr std::string_view WinGX_citation = "L. J. Farrugia, J. Appl. Cryst. (2012), 45, 849-854.";
inline constexpr std::string_view BYPASS_citation = "P. van der Sluis and A. L. Spek, Acta Cryst. (1990) A46, 194-201.";
inline constexpr std::string_view PLATON_citation = "A. L. Spek, J. Appl. Cryst. (2003), 36, 7-13.";
inline constexpr std::string_view Acknowledgement_text =
    "The data were collected on the D8 VENTURE diffractometer of the crystallography service.";

// Reads the archive CIF, writes the header with the time given (the clock's when none is), the body and the
// closing steps. False when the archive CIF is missing (said, before any report file exists) or a report file
// could not be written.
bool create_structural_report(std::optional<vx::rt::Date_Time> now = std::nullopt);

// The body into the report texts of the kinds that are on, in order, then the closing steps of the driver.
bool create_report();

// The structural data table alone, in its short or long form for HTML and always long in LaTeX and text.
void write_data_table();

// The title block, the experimental paragraph and the references (HTML and LaTeX only).
void write_title_and_experimental();

}  // namespace Tabrix_Report_Body
