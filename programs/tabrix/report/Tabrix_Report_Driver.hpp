// The structural report of an archive CIF: the kinds asked for, the report files, their headers and the closing
// steps that write them and start the browser, pdflatex and the PDF viewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keywords/Tabrix_Report_Requests.hpp"
#include "rt/clock.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Report_Driver {

// What the REPORT keywords and the command line asked for, kept with the requests.
using Tabrix_Report_Requests::archive_CIF_name;
using Tabrix_Report_Requests::Report_Options;
using Tabrix_Report_Requests::report_options;
using Tabrix_Report_Requests::set_command_line_report;
using Tabrix_Report_Requests::set_keyword_report;

struct Report_Files {
  std::string HTML_file, TXT_file, LATEX_file, PDF_file;
};
// The archive name up to its last "." (nothing when it has none or begins with it) and the kind's ending.
Report_Files report_file_names(std::string_view archive);

// The report's texts while it is made, one list per kind; each file is written whole by the closing steps. A line
// left open is continued by the next piece written to its kind.
struct Report_Texts {
  std::vector<std::string> HTML, TXT, LATEX;
  bool HTML_open = false, TXT_open = false, LATEX_open = false;
};
struct Report_Driver_Access;  // this module's write key, defined where it writes
struct Report_Driver_Variables {
  Report_Files report_files;
  Report_Texts report_texts;
};
// Written only by this module's files and by the tests' key.
using Report_Driver_Store = vx::rt::Owned_State<Report_Driver_Variables, Report_Driver_Access, ::Tabrix_Test_Access>;
inline constexpr const Report_Files& report_files = Report_Driver_Store::View.report_files;
inline constexpr const Report_Texts& report_texts = Report_Driver_Store::View.report_texts;

enum class Kind { HTML, TXT, LATEX };
// One piece of text into the kind's report: it ends its line, or with leave_open the next piece continues it.
void report_line(Kind kind, std::string_view text, bool leave_open = false);

// Names the files of the kinds that are on and starts their texts: the HTML head and the LaTeX preamble, then the
// header block (date and time of now, user, folder, archive and version) unless the settings turn it off.
void create_report_header(const vx::rt::Date_Time& now);

// The closing steps after the body: the ends of the HTML and LaTeX texts, each file written whole and said, then
// the browser on the HTML page, pdflatex on the LaTeX file and, when it made the PDF, the viewer on it; the logo
// copies of the preamble are removed. False when a report file could not be written.
bool close_report();

}  // namespace Tabrix_Report_Driver
