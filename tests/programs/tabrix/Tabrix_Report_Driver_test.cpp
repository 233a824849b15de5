// The structural report's kinds, file names, headers and closing steps, with the outside programs as stubs.
#include "report/Tabrix_Report_Driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/Tabrix_Report_Frame.hpp"
#include "rt/system.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace {

namespace RD = Tabrix_Report_Driver;
namespace fs = std::filesystem;
using vxtest::Lines;

// Puts all the shared report state back to its defaults: options, archive name, file names and
// texts. It lives at namespace level and outlives a test, so what one case switches on would
// otherwise still be there for the next.
void clear_report() {
  Tabrix_Report_Requests::Test_Writes::report_options = {};
  Tabrix_Report_Requests::Test_Writes::archive_CIF_name.clear();
  Tabrix_Report_Driver::Test_Writes::report_files = {};
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
}

TEST(TabrixReportDriver, ReportFilesAreNamedFromTheArchiveUpToItsLastPoint) {
  struct Case {
    std::string archive, html, pdf;
  };
  // The stem is what stands before the last point of the whole string: "run.2/x.y.cif" gives
  // "run.2/x.y", so earlier points in folder or file name stay. "archive" has no point and ".cif"
  // has it at the very start, so both leave an empty stem and the bare "_structural_report" names.
  for (const Case& c : {Case{"archive.cif", "archive_structural_report.html", "archive_structural_report.pdf"},
                        Case{"C:\\data\\x12.cif", "C:\\data\\x12_structural_report.html", "C:\\data\\x12_structural_report.pdf"},
                        Case{"run.2/x.y.cif", "run.2/x.y_structural_report.html", "run.2/x.y_structural_report.pdf"},
                        Case{"archive", "_structural_report.html", "_structural_report.pdf"},
                        Case{".cif", "_structural_report.html", "_structural_report.pdf"}}) {
    const RD::Report_Files f = RD::report_file_names(c.archive);
    EXPECT_EQ(f.HTML_file, c.html) << c.archive;
    EXPECT_EQ(f.PDF_file, c.pdf) << c.archive;
  }
  // The text and LaTeX names are built from the same stem, here "x"; the LaTeX file ends in
  // ".ltx".
  EXPECT_EQ(RD::report_file_names("x.cif").TXT_file, "x_structural_report.txt");
  EXPECT_EQ(RD::report_file_names("x.cif").LATEX_file, "x_structural_report.ltx");
}

TEST(TabrixReportDriver, TheCommandLineAndTheKeywordChooseTheKinds) {
  struct Line {
    std::string first, second, archive;
    bool long_report, HTML, TXT, LATEX;
  };
  // REPORT alone gives the short report; the longer words all set long_report. REPORT_TXT,
  // REPORT_TEXT and REPORT_TEX choose the text kind, and REPORT_LATEX is the word for LaTeX. The
  // case of the word does not matter, and an empty second argument falls back to "archive.cif".
  for (const Line& c : {Line{"REPORT", "", "archive.cif", false, true, false, false},
                        Line{"report_long", "my.cif", "my.cif", true, true, false, false},
                        Line{"REPORT_TXT", "x.cif", "x.cif", true, false, true, false},
                        Line{"REPORT_TEXT", "", "archive.cif", true, false, true, false},
                        Line{"REPORT_TEX", "", "archive.cif", true, false, true, false},
                        Line{"REPORT_LATEX", "x.cif", "x.cif", true, false, false, true}}) {
    // Keeps the rows independent: a kind left on by an earlier row, such as TXT before the
    // REPORT_LATEX row, would fail the checks below.
    clear_report();
    RD::set_command_line_report(c.first, c.second);
    const RD::Report_Options& o = RD::report_options;
    EXPECT_TRUE(o.report_requested);
    EXPECT_EQ(RD::archive_CIF_name, c.archive) << c.first;
    EXPECT_EQ(o.long_report, c.long_report) << c.first;
    EXPECT_EQ(o.HTML_report, c.HTML) << c.first;
    EXPECT_EQ(o.TXT_report, c.TXT) << c.first;
    EXPECT_EQ(o.LATEX_report, c.LATEX) << c.first;
  }

  struct Keyword {
    std::vector<std::string> typed;
    std::string archive;
    bool long_report, HTML, TXT, LATEX;
  };
  // No word at all means HTML on "archive.cif". A length word alone ("extended", "long") sets
  // long_report and chooses no kind. Two archive names are refused together with the words beside
  // them: {"txt", "b.cif", "c.cif"} leaves the name as it was and gives the plain HTML report,
  // without TXT.
  for (const Keyword& c : {Keyword{{}, "archive.cif", false, true, false, false},
                           Keyword{{"txt"}, "archive.cif", true, false, true, false},
                           Keyword{{"extended"}, "archive.cif", true, false, false, false},
                           Keyword{{"My.cif"}, "My.cif", false, true, false, false},
                           Keyword{{"LATEX", "a.cif"}, "a.cif", true, false, false, true},
                           Keyword{{"b.cif", "long"}, "b.cif", true, false, false, false},
                           Keyword{{"b.cif", "c.cif"}, "before.cif", false, true, false, false},
                           Keyword{{"txt", "b.cif", "c.cif"}, "before.cif", false, true, false, false}}) {
    clear_report();
    // A name different from the default tells the two outcomes apart: "before.cif" afterwards
    // means the call left the name alone, "archive.cif" means it set the default.
    Tabrix_Report_Requests::Test_Writes::archive_CIF_name = "before.cif";
    std::vector<std::string> upper;
    for (const std::string& w : c.typed) upper.push_back(vx::rt::upper(w));
    // Both lists hold the same words in the same order. The upper-case one lets "txt" count as
    // TXT, while the typed one keeps the file name's own case, as "My.cif" shows.
    RD::set_keyword_report(upper, c.typed);
    const RD::Report_Options& o = RD::report_options;
    // front() on an empty vector is undefined, so the row without words gets a label of its own.
    const std::string what = c.typed.empty() ? std::string("(none)") : c.typed.front();
    EXPECT_TRUE(o.report_requested);
    EXPECT_EQ(RD::archive_CIF_name, c.archive) << what;
    EXPECT_EQ(o.long_report, c.long_report) << what;
    EXPECT_EQ(o.HTML_report, c.HTML) << what;
    EXPECT_EQ(o.TXT_report, c.TXT) << what;
    EXPECT_EQ(o.LATEX_report, c.LATEX) << what;
  }
  // Text and LaTeX once asked for stay on for the later reports of the session.
  clear_report();
  RD::set_keyword_report({"TXT"}, {"TXT"});
  // LONG chooses no kind by itself, so TXT_report can be true below because the call before left
  // it on. A clear_report() between the two would defeat the check.
  RD::set_keyword_report({"LONG"}, {"LONG"});
  EXPECT_TRUE(RD::report_options.TXT_report && RD::report_options.long_report);
}

// Fixture for the tests that write files. Reports, scripts and argument records go to the current
// folder under fixed names such as "browser.args", so that folder must belong to the test alone.
class TabrixReportFiles : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportFiles() : ClearedFolderListingTest("tabrix_report_driver_") {}
  // Model, report state and environment all start from a known point. TABRIX is unset so that a
  // value from the user's shell cannot bring logos from a real installation into the LaTeX header.
  void Reset() override {
    tabrix_test::reset_structure();
    clear_report();
    ::unsetenv("TABRIX");
  }
  // A fixed time handed to create_report_header, so the header lines can be compared exactly. Day,
  // month, hour, minute and second have one digit each to show the zero padding: "07-03-2026  at
  // 09:05:04".
  static vx::rt::Date_Time clock() {
    vx::rt::Date_Time t;
    t.year = 2026, t.month = 3, t.day = 7, t.hour = 9, t.minute = 5, t.second = 4;
    return t;
  }
  // A stub program that records its arguments, one a line, and optionally makes a file.
  std::string Stub(const std::string& name, const std::string& makes = "") {
    // The path is absolute, so the script is found and its record lands in this folder wherever it
    // is started from.
    const fs::path p = fs::current_path() / name;
    std::ofstream s(p);
    // The quoted "$@" keeps each argument whole, so a name with a blank in it is one line of the
    // record and not two. The single ">" starts the record anew at each run. Loop and printf are
    // built into the shell, so the script also runs when PATH holds nothing but the test folder.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (fs::current_path() / (name + ".args")).string()
      << "'\n";
    // Makes an empty file, which is enough where its existence is what counts. The single quotes
    // keep the blank and the semicolon of "my data;x" inside the name.
    if (!makes.empty()) s << ": > '" << makes << "'\n";
    // Closed before it is started: text still in the buffer would be missing from the script, and
    // Linux can refuse to execute a file that is open for writing.
    s.close();
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  static Lines Read(const std::string& file) { return vxtest::ReadLines(file); }
};

TEST_F(TabrixReportFiles, TheHeaderBlockNamesUserDateFolderArchiveAndVersion) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.USER_name = "curie";
  s.USER_first_name = "marie";
  s.USER_team = "R&D";
  RD::set_command_line_report("REPORT", "x.cif");
  // REPORT has switched on HTML; adding LaTeX here lets one header call fill both texts.
  Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = true;
  RD::create_report_header(clock());
  const RD::Report_Texts& t = RD::report_texts;
  const Tabrix_Report_Frame::Version_Texts v = Tabrix_Report_Frame::version_texts();
  const std::string version = v.release_text + " [" + v.credit_text + "]";
  const std::string folder = Tabrix_Outside_Programs::get_current_folder();
  // Taken from the end, so the check does not depend on how many lines the page head has. The text
  // must hold at least seven lines for the iterator to be valid.
  const Lines html_tail(t.HTML.end() - 7, t.HTML.end());
  // "marie" and "curie" shrink to the initials M.C., and the "&" of the team is escaped for each
  // markup: "&amp;" here, "\&" in the LaTeX line below.
  EXPECT_EQ(html_tail, (Lines{"<hr>",
                              "<p class=\"header\">HTML report created by M.C. [R&amp;D]  -   Date: 07-03-2026  at 09:05:04<br>",
                              "Working directory: <font face=\"courier\">" + folder + "</font><br>",
                              "Input CIF file : x.cif<br>", "TABRIX version : " + version, "</p>", "<hr>"}));
  EXPECT_EQ(t.HTML[8].substr(0, 14), "<!DOCTYPE HTML");
  // The charset has to agree with the bytes written: the report texts hold single Latin-1 bytes
  // such as 0xC5 for the ångström sign.
  EXPECT_EQ(t.HTML[11], "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">");
  const Lines latex_tail(t.LATEX.end() - 7, t.LATEX.end());
  EXPECT_EQ(latex_tail[0], "\\header{\\LaTeX report created by M.C. [R\\&D]  -   Date: 07-03-2026  at 09:05:04} \\\\");
  EXPECT_EQ(latex_tail[2], "\\header{Input CIF file : x.cif} \\\\");
  EXPECT_EQ(latex_tail[4], "\\rule{\\linewidth}{0.5pt}");

  // Without both user names the date line stands alone; without the header switch nothing of the block is written.
  s.USER_first_name = "?";
  // A "?" counts as a name not given. The reference t follows the driver's texts, so it shows the
  // result of this new call.
  RD::create_report_header(clock());
  EXPECT_NE(std::find(t.HTML.begin(), t.HTML.end(), " <p class=\"header\"> Date: 07-03-2026  at 09:05:04<br>"), t.HTML.end());
  EXPECT_NE(std::find(t.LATEX.begin(), t.LATEX.end(), "\\header{Date: 07-03-2026  at 09:05:04} \\\\"), t.LATEX.end());
  s.report_header = false;
  RD::create_report_header(clock());
  EXPECT_EQ(t.HTML.back(), "<BODY BGCOLOR='#FFFFFF' style='font-family:Times new roman; font-size:14; line-height:150%'>");
  EXPECT_EQ(t.LATEX.back(), "");
  // 70 lines are the bare preamble, the length latex_preambule returns without logos. It is the
  // third header call in this test, so the count also shows that each call starts the LaTeX text
  // anew instead of adding to it.
  EXPECT_EQ(t.LATEX.size(), 70u);
}

TEST_F(TabrixReportFiles, TheClosingStepsWriteEachFileWholeAndStartTheProgramsWithTheFileAsOneArgument) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  // A shell given this name without quotes would split it at the blank and end the command at the
  // semicolon. The recorded arguments further down show that it arrives in one piece.
  const std::string archive = "my data;x.cif";
  RD::set_command_line_report("REPORT", archive);
  Tabrix_Report_Requests::Test_Writes::report_options.TXT_report = true;
  Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = true;
  RD::create_report_header(clock());
  Tabrix_Report_Driver::Test_Writes::report_texts.HTML.emplace_back("<div class='cadre'>");
  Tabrix_Report_Driver::Test_Writes::report_texts.TXT.emplace_back("text");
  const RD::Report_Files& f = RD::report_files;

  // No programs named and no pdflatex on PATH: the files and the two lines that say so.
  const std::string path = vx::rt::get_environment_variable("PATH");
  ::setenv("PATH", fs::current_path().string().c_str(), 1);
  // PATH holds just the test folder here, and no script has been put there yet. A pdflatex
  // installed on the machine is thus out of reach and the outcome does not depend on it.
  Lines said = Capture(6, [] { EXPECT_TRUE(RD::close_report()); });
  EXPECT_TRUE(fs::exists(f.HTML_file) && fs::exists(f.TXT_file) && fs::exists(f.LATEX_file));
  // The text kind gets neither header nor closing lines: the one line added above is the whole
  // file.
  EXPECT_EQ(Read(f.TXT_file), Lines{"text"});
  EXPECT_EQ(Read(f.HTML_file).back(), "</HTML>");
  EXPECT_EQ(Read(f.LATEX_file).back(), "\\end{document}");
  EXPECT_TRUE(tabrix_test::said(said, "    >>> my data;x_structural_report.txt file has been created."));
  EXPECT_TRUE(tabrix_test::said(said, "  No browser defined in the " + vx::rt::trim(s.TABRIX_ini) + " setting file !!"));
  EXPECT_TRUE(tabrix_test::said(said, "  No LATEX to PDF convertor defined in the " + vx::rt::trim(s.TABRIX_ini) +
                                          " setting file !!"));

  // Without a setting, pdflatex on PATH makes the PDF.
  Stub("pdflatex", f.PDF_file);
  // The viewer is looked up on PATH too, so this script takes its place and records the file it is
  // asked to show.
  Stub("xdg-open");
  RD::create_report_header(clock());
  said = Capture(6, [] { RD::close_report(); });
  // With nonstopmode pdflatex runs past errors instead of waiting for an answer at the terminal;
  // with no-shell-escape the document cannot start programs.
  EXPECT_EQ(Read("pdflatex.args"), (Lines{"-interaction=nonstopmode", "-no-shell-escape", f.LATEX_file}));
  EXPECT_EQ(Read("xdg-open.args"), Lines{f.PDF_file});
  EXPECT_FALSE(tabrix_test::said(said, "  No LATEX to PDF convertor defined in the " + vx::rt::trim(s.TABRIX_ini) +
                                           " setting file !!"));
  // Both leftovers must go: an old record would look like a viewer started in the next step, and
  // an old PDF like one just made.
  fs::remove("xdg-open.args");
  fs::remove(f.PDF_file);

  // A pdflatex that makes no PDF: no viewer. One that does: the viewer on it.
  s.browser = {Stub("browser"), true};
  // Stub overwrites the script of the same name, so from here on pdflatex makes no PDF, whether
  // reached by the setting or by PATH.
  s.pdflatex = {Stub("pdflatex"), true};
  ::setenv("PATH", (fs::current_path().string() + ":" + path).c_str(), 1);
  // The test folder comes first on PATH, before the restored entries, so xdg-open still means the
  // script and not an installed viewer.
  RD::create_report_header(clock());
  said = Capture(6, [] { RD::close_report(); });
  EXPECT_EQ(Read("browser.args"), Lines{f.HTML_file});
  EXPECT_EQ(Read("pdflatex.args"), (Lines{"-interaction=nonstopmode", "-no-shell-escape", f.LATEX_file}));
  EXPECT_FALSE(fs::exists("xdg-open.args"));
  EXPECT_TRUE(tabrix_test::said(said, " => The PDF file " + f.PDF_file + " has not been made: it is not shown."));
  s.pdflatex = {Stub("pdflatex", f.PDF_file), true};
  RD::create_report_header(clock());
  said = Capture(6, [] { RD::close_report(); });
  ::setenv("PATH", path.c_str(), 1);
  // PATH belongs to the whole process and has been put back by now. The checks before that point
  // are EXPECT and not ASSERT: a failed ASSERT would leave the test early and skip the restoring.
  EXPECT_EQ(Read("xdg-open.args"), Lines{f.PDF_file});
}

TEST_F(TabrixReportFiles, TheHtmlFrameIsValidForTidy) {
  // Tidy is an outside tool, so a machine without it skips the test instead of failing it.
  if (!vx::rt::file_exists("/usr/bin/tidy")) GTEST_SKIP() << "tidy is not installed";
  Tabrix_Test_Access::settings.USER_name = "curie";
  Tabrix_Test_Access::settings.USER_first_name = "marie";
  RD::set_command_line_report("REPORT", "x.cif");
  RD::create_report_header(clock());
  // close_report ends the page with the closing tags, so the block they belong to is opened by
  // hand; an unpaired tag would make tidy warn.
  Tabrix_Report_Driver::Test_Writes::report_texts.HTML.emplace_back("<div class='cadre'>");
  Capture(6, [] { RD::close_report(); });
  // Tidy exits with 0 when it has neither errors nor warnings, so a mere warning fails the test
  // too. Its messages come on the error stream, hence the redirection into the file that is read
  // back for the failure text.
  const int status = std::system("/usr/bin/tidy -q -e x_structural_report.html > tidy.txt 2>&1");
  std::string report;
  for (const std::string& l : Read("tidy.txt")) report.append(l).append("\n");
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
