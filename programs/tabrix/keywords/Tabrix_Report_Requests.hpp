// The structural report as the REPORT keywords and the command line ask for it: the kinds and the archive CIF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Report_Requests {

// Kept for the whole run: a later CREATE_REPORT of the session only ever adds kinds.
struct Report_Options {
  bool report_requested = false, long_report = false, HTML_report = false, TXT_report = false, LATEX_report = false;
};
struct Report_Requests_Access;  // this module's write key, defined where it writes
struct Report_Requests_Variables {
  Report_Options report_options;
  std::string archive_CIF_name;
};
// Written only by this module's files and by the tests' key.
using Report_Requests_Store =
    vx::rt::Owned_State<Report_Requests_Variables, Report_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Report_Options& report_options = Report_Requests_Store::View.report_options;
inline constexpr const std::string& archive_CIF_name = Report_Requests_Store::View.archive_CIF_name;

// The command line's REPORT, REPORT_LONG, REPORT_TXT/REPORT_TEXT/REPORT_TEX and REPORT_LATEX: first is the first
// argument, archive the second ("" when there is none: archive.cif).
void set_command_line_report(std::string_view first, std::string_view archive);
// CREATE_REPORT and REPORT with the words after the keyword, upper-cased for the kind words, as typed for a name.
// Without a kind word the HTML page is written, as from the command line; a single word that is no kind word
// names the archive CIF.
void set_keyword_report(const std::vector<std::string>& words, const std::vector<std::string>& typed);

}  // namespace Tabrix_Report_Requests
