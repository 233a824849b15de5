// Produces the structural report of an archive CIF in the kinds the user asks for.
#include "report/Tabrix_Report_Driver.hpp"

#include "help/Tabrix_HTML_Guide.hpp"
#include "model/Tabrix_Settings.hpp"
#include "reflections/Tabrix_Reflection_Reader.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

// Builds a structural report in memory as separate line lists for HTML, plain text and LaTeX, then
// writes the lists out and shows the results. create_report_header starts a run: it derives the
// file names from the archive name, empties the texts and lays down the HTML head and the LaTeX
// preamble. report_line then adds body text, and close_report appends the endings, writes the
// files of the kinds that are on and launches the browser, the LaTeX convertor and the PDF viewer.
// The texts and names persist between these calls in one shared store, so the header has to come
// first and the closing last.
struct Tabrix_Report_Driver::Report_Driver_Access {
  static constexpr Report_Driver_Variables& Values = Report_Driver_Store::Values;
};

namespace {
// A reference, not a copy: whatever is changed through V stays in the store for the next call.
auto& V = Tabrix_Report_Driver::Report_Driver_Access::Values;
}  // namespace

namespace Tabrix_Report_Driver {

namespace {

using Tabrix_Screen::write_info;
namespace RF = Tabrix_Report_Frame;

std::string two(int v) { return vx::rt::sformat("(i2.2)", v); }

// The result starts with a blank, which the LaTeX branch of create_report_header cuts off again.
// Day comes before month, and the fields are zero-padded: 5 March 2024, 9:07:02 gives " Date:
// 05-03-2024  at 09:07:02".
std::string date_and_time_text(const vx::rt::Date_Time& t) {
  return std::string(" Date: ")
      .append(two(t.day)).append("-").append(two(t.month)).append("-").append(vx::rt::sformat("(i4.4)", t.year))
      .append("  at ").append(two(t.hour)).append(":").append(two(t.minute)).append(":").append(two(t.second));
}

// Leading blanks are shifted away first, so "  anna" gives 'A'. A blank string gives a space,
// which keeps the [0] access off an empty string.
char first_upper(const std::string& s) {
  const std::string t = vx::rt::trim(vx::rt::adjustl(s));
  return t.empty() ? ' ' : static_cast<char>(vx::rt::upper(t.substr(0, 1))[0]);
}

// A lone question mark is the CIF notation for an unknown value, so it counts as not given, just
// like blank text.
bool given(const std::string& s) {
  const std::string t = vx::rt::trim(s);
  return !t.empty() && t != "?";
}

void said_created(const std::string& file) {
  write_info("");
  write_info(std::string("    >>> ").append(file).append(" file has been created."));
  write_info("");
}

}  // namespace

// Each kind remembers whether its last line was left open. With leave_open true the next call for
// that kind continues the same line: "a" left open, then "b" closed, then "c" gives the two lines
// "ab" and "c". Nothing here looks at the report options, so text is stored even for a kind that
// is off.
void report_line(Kind kind, std::string_view text, bool leave_open) {
  Report_Texts& t = V.report_texts;
  std::vector<std::string>& lines = kind == Kind::HTML ? t.HTML : kind == Kind::TXT ? t.TXT : t.LATEX;
  bool& open = kind == Kind::HTML ? t.HTML_open : kind == Kind::TXT ? t.TXT_open : t.LATEX_open;
  // The flag alone is not enough: back() on an empty list is undefined, so the first text starts a
  // line in either case.
  if (open && !lines.empty()) {
    lines.back().append(text);
  } else {
    lines.emplace_back(text);
  }
  open = leave_open;
}

// Only the last point separates the extension: "x.1.cif" gives "x.1_structural_report.html". With
// no point, or with the only point in first place as in ".cif", the stem is empty and the names
// begin with "_structural_report".
Report_Files report_file_names(std::string_view archive) {
  const std::string name = vx::rt::trim(archive);
  const std::size_t point = name.rfind('.');
  const std::string stem = point == std::string::npos || point == 0 ? std::string() : name.substr(0, point);
  return {stem + "_structural_report.html", stem + "_structural_report.txt", stem + "_structural_report.ltx",
          stem + "_structural_report.pdf"};
}

void create_report_header(const vx::rt::Date_Time& now) {
  Tabrix_Debug::trace_routine("create_report_header");
  const Report_Options& o = report_options;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const RF::Version_Texts v = RF::version_texts();
  const std::string version = std::string(v.release_text).append(" [").append(v.credit_text).append("]");
  V.report_files = report_file_names(archive_CIF_name);
  // Replacing the whole record drops the lines of an earlier run, which would otherwise end up in
  // this report.
  V.report_texts = {};
  std::vector<std::string>& html = V.report_texts.HTML;
  std::vector<std::string>& latex = V.report_texts.LATEX;
  if (o.HTML_report) {
    const std::string css = vx::rt::trim(Tabrix_HTML_Guide::style_sheet_path("report"));
    html = {"<!-- Structural report (HTML file) created by TABRIX.exe",
            std::string("      Starting CIF file : ").append(vx::rt::trim(archive_CIF_name)),
            "",
            std::string("     Web site : ").append(v.web_site),
            std::string("     Version : ").append(version),
            "",
            css.empty() ? std::string("     Default css style") : std::string("     css file : ").append(css),
            "!-->",
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
            "<HTML>",
            "<HEAD>",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">"};
    const std::vector<std::string> style = Tabrix_HTML_Guide::css_lines("report");
    html.insert(html.end(), style.begin(), style.end());
    html.push_back(std::string("<TITLE>Structural report [")
                       .append(RF::escaped_value(vx::rt::trim(s.USER_team), RF::Markup::HTML))
                       .append("]</TITLE>"));
    html.emplace_back("</HEAD>");
    html.emplace_back("<BODY BGCOLOR='#FFFFFF' style='font-family:Times new roman; font-size:14; line-height:150%'>");
  }
  // This assigns the whole list, so it has to stay ahead of the LaTeX lines pushed below.
  if (o.LATEX_report) latex = RF::latex_preambule(archive_CIF_name);
  // Only the visible block with creator, date, folder and version is optional; the HTML head and
  // LaTeX preamble are already in place, so the documents stay complete without it.
  if (!s.report_header) return;

  const std::string when = date_and_time_text(now);
  const std::string team = vx::rt::trim(s.USER_team);
  if (given(s.USER_name) && given(s.USER_first_name)) {
    // First name leads: "anna" and "Berg" give "A.B.". Both passed given(), so neither letter can
    // be the blank fallback.
    const std::string initials = std::string(1, first_upper(s.USER_first_name)).append(".").append(1, first_upper(s.USER_name)).append(".");
    if (o.HTML_report) {
      html.emplace_back("<hr>");
      html.push_back(std::string("<p class=\"header\">HTML report created by ")
                         .append(RF::escaped_value(initials, RF::Markup::HTML)).append(" [")
                         .append(RF::escaped_value(team, RF::Markup::HTML)).append("]  -  ").append(when).append("<br>"));
    }
    if (o.LATEX_report) {
      latex.push_back(std::string("\\header{\\LaTeX report created by ")
                          .append(RF::escaped_value(initials, RF::Markup::LaTeX)).append(" [")
                          .append(RF::escaped_value(team, RF::Markup::LaTeX)).append("]  -  ").append(when).append("} \\\\"));
    }
  } else {
    if (o.HTML_report) {
      html.emplace_back("<hr>");
      html.push_back(std::string(" <p class=\"header\">").append(when).append("<br>"));
    }
    // substr(1) drops the leading blank of the date text; that text is never empty, so the
    // position is valid.
    if (o.LATEX_report) latex.push_back(std::string("\\header{").append(when.substr(1)).append("} \\\\"));
  }
  const std::string folder = Tabrix_Outside_Programs::get_current_folder();
  if (o.HTML_report) {
    html.push_back(std::string("Working directory: <font face=\"courier\">")
                       .append(RF::escaped_value(folder, RF::Markup::HTML)).append("</font><br>"));
    html.push_back(std::string("Input CIF file : ")
                       .append(RF::escaped_value(vx::rt::trim(archive_CIF_name), RF::Markup::HTML)).append("<br>"));
    html.push_back(std::string("TABRIX version : ").append(version));
    html.emplace_back("</p>");
    html.emplace_back("<hr>");
  }
  if (o.LATEX_report) {
    latex.push_back(std::string("\\header{Working directory: ").append(RF::latex_file_name(folder)).append("} \\\\"));
    latex.push_back(std::string("\\header{Input CIF file : ").append(RF::latex_file_name(archive_CIF_name)).append("} \\\\"));
    latex.push_back(std::string("\\header{TABRIX version : ").append(version).append("} \\\\"));
    latex.emplace_back("\\rule{\\linewidth}{0.5pt}");
    latex.emplace_back("\\vspace{1.0cm}");
    latex.emplace_back("");
  }
}

// Relies on the file names set by create_report_header. The endings are appended to the stored
// texts, which are not emptied here, so a second call without a new header would repeat them. The
// result covers only the writing of the report files: a missing browser or a failed PDF conversion
// does not make it false.
bool close_report() {
  const Report_Options& o = report_options;
  const Report_Files& f = report_files;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const RF::Version_Texts v = RF::version_texts();
  bool written = true;
  if (o.HTML_report) {
    std::vector<std::string>& html = V.report_texts.HTML;
    // create_report_header opens no div, so the closing one here counts on the body having left
    // one open.
    html.insert(html.end(),
                {"<HR>", "</div>", "<p class='retrait_1'>",
                 std::string("<i>This HTML report has been created through <A HREF='http://")
                     .append(v.web_address).append("'>TABRIX</A> (").append(v.release_text).append(")."),
                 std::string("Please report bugs and problems to <A HREF='mailto:")
                     .append(v.contact_email).append("'>").append(v.contact_email).append("</A></i></p>"),
                 "</BODY>", "</HTML>"});
    // The write stands left of the && on purpose: with the operands swapped, one failed file would
    // short-circuit and the remaining kinds would not be written.
    written = Tabrix_Reflection_Reader::write_text_file(f.HTML_file, html) && written;
  }
  if (o.LATEX_report) {
    const std::vector<std::string> end = RF::latex_end();
    V.report_texts.LATEX.insert(V.report_texts.LATEX.end(), end.begin(), end.end());
    written = Tabrix_Reflection_Reader::write_text_file(f.LATEX_file, report_texts.LATEX) && written;
  }
  if (o.TXT_report) {
    written = Tabrix_Reflection_Reader::write_text_file(f.TXT_file, report_texts.TXT) && written;
    if (vx::rt::file_exists(f.TXT_file)) said_created(f.TXT_file);
  }
  if (o.HTML_report && vx::rt::file_exists(f.HTML_file)) said_created(f.HTML_file);
  if (o.HTML_report && o.LATEX_report && vx::rt::file_exists(f.LATEX_file)) said_created(f.LATEX_file);

  const std::string ini = vx::rt::trim(s.TABRIX_ini);
  if (o.HTML_report && vx::rt::file_exists(f.HTML_file)) {
    if (s.browser.defined) {
      Tabrix_Outside_Programs::launch_browser(s.browser.name, f.HTML_file);
      write_info("");
      write_info("  Please wait. Your browser will be launched to display the HTML report.");
      write_info("");
    } else {
      write_info("");
      write_info(std::string("  No browser defined in the ").append(ini).append(" setting file !!"));
      write_info("");
    }
  }
  if (o.LATEX_report && vx::rt::file_exists(f.LATEX_file)) {
    // Without a convertor in the settings, the platform's pdflatex makes the PDF.
    const bool convertor = s.pdflatex.defined ||
                           (vx::rt::trim(s.pdflatex.name).empty() && !Tabrix_Outside_Programs::default_pdflatex().empty());
    // A convertor name that is filled in but not marked as defined gets no fallback to the
    // platform's program; it ends in the message of the else branch.
    if (convertor) {
      write_info("");
      write_info("  Please wait. Your LATEX to PDF convertor will be launched.");
      write_info("");
      const int status = Tabrix_Outside_Programs::laucnh_pdflatex(s.pdflatex.name, f.LATEX_file);
      write_info(std::string(" LATEX pdf : ").append(f.PDF_file));
      // Both tests matter: a PDF left from an earlier run can exist although this conversion
      // failed, and a zero status alone does not show that the file is there.
      if (status == 0 && vx::rt::file_exists(f.PDF_file)) {
        (void)Tabrix_Outside_Programs::launch_pdf_viewer(f.PDF_file);
      } else {
        write_info(std::string(" => The PDF file ").append(f.PDF_file).append(" has not been made: it is not shown."));
      }
    } else {
      write_info("");
      write_info(std::string("  No LATEX to PDF convertor defined in the ").append(ini).append(" setting file !!"));
      write_info("");
    }
  }
  // The copied logos are deleted only after the conversion step, so they are still on disk while
  // the convertor runs. A failed deletion is ignored, and the list is emptied after the loop that
  // reads it, so a later run does not try the same names again.
  for (const std::string& logo : RF::copied_logos) (void)vx::rt::remove_file(logo);
  RF::forget_copied_logos();
  return written;
}

}  // namespace Tabrix_Report_Driver
