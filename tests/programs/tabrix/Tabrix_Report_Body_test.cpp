// The structural report's body: title, experimental paragraph, data table, whole reports against golden files,
// valid HTML and compiling LaTeX, and the report's gates on the command line and at the prompt.
#include "report/Tabrix_Report_Body.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Frame.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"
#include "tabrix_run_support.hpp"

namespace {

namespace RD = Tabrix_Report_Driver;
namespace RB = Tabrix_Report_Body;
namespace fs = std::filesystem;
using vxtest::Lines;

// Checks the structural report from the archive CIF to the finished file. Most tests go through
// Report, which copies an archive into the working folder, sets the user and device, picks the
// kind by its command word and runs create_structural_report; Read then returns the written lines
// with the folder masked. The settings, requests and archive fields are shared state, so tests
// that make several reports call Reset between them. The results are compared with golden files,
// with the CIF's own values, or by passages that must or must not appear, and are also given to
// tidy and pdflatex. The last fixture runs the program itself.
const fs::path Data = fs::path(VX_TEST_DATA_DIR) / "tabrix" / "report";

// The search goes line by line, so a passage that the report breaks over two lines is not found.
bool has(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class TabrixReportBody : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportBody() : ClearedFolderListingTest("tabrix_report_body_") {}
  // Puts the structure, the report requests, the collected files and texts and the archive fields
  // back to their start. Without it the kind or the archive values of one report could reach the
  // next one made in the same test.
  void Reset() override {
    tabrix_test::reset_structure();
    Tabrix_Report_Requests::Test_Writes::report_options = {};
    Tabrix_Report_Requests::Test_Writes::archive_CIF_name.clear();
    Tabrix_Report_Driver::Test_Writes::report_files = {};
    Tabrix_Report_Driver::Test_Writes::report_texts = {};
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    ::unsetenv("TABRIX");
  }
  // The time is handed to create_structural_report as an argument, so the output does not depend
  // on when the test runs. Month, day, hour, minute and second have one digit each, so a change in
  // zero padding would show.
  static vx::rt::Date_Time clock() {
    vx::rt::Date_Time t;
    t.year = 2026, t.month = 3, t.day = 7, t.hour = 9, t.minute = 5, t.second = 4;
    return t;
  }
  // One report of the archive (a path below the report fixtures, copied here under its file name), the kind chosen
  // by the command-line word, with the clock fixed.
  void Report(const std::string& word, const std::string& path, const std::string& device = "'D8 VENTURE'") {
    // Only the file name is kept, so ../archive/golden/tabrix_archive.cif becomes
    // tabrix_archive.cif in the working folder, and the report is named after that.
    const std::string archive = fs::path(path).filename().string();
    // Loops ask for the same archive more than once, and without overwriting the second copy would
    // throw.
    fs::copy_file(Data / path, archive, fs::copy_options::overwrite_existing);
    Tabrix_Test_Access::settings.USER_name = "curie";
    Tabrix_Test_Access::settings.USER_first_name = "marie";
    Tabrix_Test_Access::settings.USER_team = "LCS";
    // The default device carries its own single quotes, as a setting may; the report is expected
    // to print the name without them.
    Tabrix_Test_Access::device.texts[Tabrix_Settings::MEASUREMENT_device_type] = device;
    RD::set_command_line_report(word, archive);
    // The listing is captured only to keep it out of the test's output. The expectation on the
    // result sits inside, so a failed report is noted here, before its file is read.
    Capture(6, [] { EXPECT_TRUE(RB::create_structural_report(clock())); });
  }
  // The lines of a report file with the working folder, which changes from run to run, as FOLDER.
  static Lines Read(const std::string& file) {
    const std::string folder = Tabrix_Outside_Programs::get_current_folder();
    Lines lines = vxtest::ReadLines(file);
    for (std::string& l : lines) {
      // The folder can stand in the report as it is or in the spelling that latex_file_name gives
      // it, so both are masked.
      for (const std::string& f : {folder, Tabrix_Report_Frame::latex_file_name(folder)}) {
        // An empty name would be found at position 0 and put FOLDER in front of the line, hence
        // the guard. One occurrence of each spelling is replaced per line.
        if (const std::size_t at = l.find(f); !f.empty() && at != std::string::npos) l.replace(at, f.size(), "FOLDER");
      }
    }
    return lines;
  }
};

void expect_golden(const Lines& ours, const std::string& golden) {
  const Lines expected = vxtest::ReadLines((Data / golden).string());
  // A different line count ends this function before the loop, which would otherwise index past
  // the shorter list. The calling test still goes on with its next case.
  ASSERT_EQ(ours.size(), expected.size()) << golden;
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], expected[i]) << golden << " line " << i + 1;
}

TEST_F(TabrixReportBody, WholeReportsEqualTheirGoldenFiles) {
  struct Case {
    std::string word, file, golden;
  };
  // REPORT and REPORT_LONG write the same HTML file name, so each report has to be read and
  // compared before the next one is made.
  for (const Case& c : {Case{"REPORT", "archive_x_1_structural_report.html", "archive_x_1_short.html"},
                        Case{"REPORT_LONG", "archive_x_1_structural_report.html", "archive_x_1_long.html"},
                        Case{"REPORT_TXT", "archive_x_1_structural_report.txt", "archive_x_1.txt"},
                        Case{"REPORT_LATEX", "archive_x_1_structural_report.ltx", "archive_x_1.ltx"}}) {
    Reset();
    Report(c.word, "archive_x_1.cif");
    expect_golden(Read(c.file), c.golden);
  }
  // The archive the calculator assembles for the experiment folder: every table of the text report.
  Reset();
  Report("REPORT_TXT", "../archive/golden/tabrix_archive.cif");
  expect_golden(Read("tabrix_archive_structural_report.txt"), "tabrix_archive.txt");
}

// The archive's items by tag (lower case), as the library's CIF tokeniser reads them.
std::map<std::string, std::string> CIF_items(const std::string& file) {
  ORVL_Structure_Files::File_Lines text;
  ORVL_Structure_Files::Load_Text_File(file, text);
  ORVL_Structure_Files::CIF_Token_List tokens;
  ORVL_Structure_Files::Read_CIF_Tokens(text.Lines, 1, text.Count, tokens);
  std::map<std::string, std::string> items;
  // The tokens count from 1, and the loop stops one short of the last because each step also looks
  // at the token after it.
  for (int i = 1; i < tokens.Count; ++i) {
    const ORVL_Structure_Files::CIF_Token& t = tokens.Tokens(i);
    const ORVL_Structure_Files::CIF_Token& v = tokens.Tokens(i + 1);
    // A tag followed by another tag has no value of its own and is left out. In a loop's header
    // only the last tag stands next to a value, so it is stored with the loop's first value and
    // the others are missing.
    if (t.Kind == ORVL_Structure_Files::CIF_Token_Kind::Tag && v.Kind != ORVL_Structure_Files::CIF_Token_Kind::Tag) {
      // The keys are lower case, so lookups must be too, as in _space_group_name_h-m_alt. A tag
      // that comes twice keeps its later value.
      items[vx::rt::lower(t.Text)] = v.Text;
    }
  }
  return items;
}

TEST_F(TabrixReportBody, EveryValueOfTheTextTableIsTheCIFsText) {
  Report("REPORT_TXT", "archive_x_1.cif");
  const Lines table = Read("archive_x_1_structural_report.txt");
  // The values are read from the fixture itself and by another route than the report's, so that a
  // mistake in the report is not repeated in what is expected.
  std::map<std::string, std::string> cif = CIF_items((Data / "archive_x_1.cif").string());
  ASSERT_FALSE(cif.empty());
  // A tag that the archive lacks makes at throw, which fails the test instead of comparing with an
  // empty value.
  const auto item = [&](const char* tag) { return cif.at(tag); };
  const auto value_of = [&](const std::string& label) {
    for (const std::string& l : table) {
      // A row has 10 blanks, then the label, and its value from column 49. The match is on the
      // start of the line and the first hit wins, so a label must not be the beginning of an
      // earlier row's label.
      if (l.compare(0, 10 + label.size(), std::string(10, ' ') + label) == 0) return l.substr(49);
    }
    // This text equals no expected value, so a missing row fails with a message that says so.
    return std::string("(no row)");
  };
  struct Row {
    std::string label, value;
  };
  // The expected texts are in Latin-1 bytes. In the volume row the 3 is a separate literal because
  // a hex escape takes in the hex digits that follow it; before -3 in the density row no split is
  // needed.
  for (const Row& r : std::vector<Row>{
           {"Empirical formula", item("_chemical_formula_sum")},
           {"Formula weight", item("_chemical_formula_weight")},
           {"Temperature", item("_diffrn_ambient_temperature") + " K"},
           {"Crystal system, space group", item("_space_group_crystal_system") + ", " + item("_space_group_name_h-m_alt")},
           {"Volume", item("_cell_volume") + " \xC5" "3"},
           {"Z, Calculated density", item("_cell_formula_units_z") + ", " + item("_exptl_crystal_density_diffrn") + " (g.cm-3)"},
           {"Absorption coefficient", item("_exptl_absorpt_coefficient_mu") + " mm-1"},
           {"F(000)", item("_exptl_crystal_f_000")},
           {"Crystal size", item("_exptl_crystal_size_max") + " x " + item("_exptl_crystal_size_mid") + " x " +
                                item("_exptl_crystal_size_min") + " mm"},
           {"Crystal color", item("_exptl_crystal_colour")},
           {"Theta range for data collection",
            item("_diffrn_reflns_theta_min") + " to " + item("_diffrn_reflns_theta_max") + " \xB0"},
           {"h_min, h_max", item("_diffrn_reflns_limit_h_min") + ", " + item("_diffrn_reflns_limit_h_max")},
           {"k_min, k_max", item("_diffrn_reflns_limit_k_min") + ", " + item("_diffrn_reflns_limit_k_max")},
           {"l_min, l_max", item("_diffrn_reflns_limit_l_min") + ", " + item("_diffrn_reflns_limit_l_max")},
           {"Reflections collected / unique", item("_diffrn_reflns_number") + " / " + item("_reflns_number_total") +
                                                  " [R(int) = " + item("_diffrn_reflns_av_r_equivalents") + "]"},
           {"Reflections [I>2sigma(I)]", item("_reflns_number_gt")},
           {"Completeness to theta_max", item("_diffrn_measured_fraction_theta_max")},
           {"Max. and min. transmission",
            item("_exptl_absorpt_correction_t_max") + " , " + item("_exptl_absorpt_correction_t_min")},
           {"Data / restraints / parameters", item("_reflns_number_total") + " / " +
                                                  item("_refine_ls_number_restraints") + " / " +
                                                  item("_refine_ls_number_parameters")},
           {"Goodness-of-fit", item("_refine_ls_goodness_of_fit_ref")},
           {"Flack parameter", item("_refine_ls_abs_structure_flack")},
           {"Final R indices", "R1a = " + item("_refine_ls_r_factor_gt") + ", wR2b = " + item("_refine_ls_wr_factor_gt")},
           {"R indices (all data)",
            "R1a = " + item("_refine_ls_r_factor_all") + ", wR2b = " + item("_refine_ls_wr_factor_ref")},
           {"Largest diff. peak and hole",
            item("_refine_diff_density_max") + " and " + item("_refine_diff_density_min") + "  e.\xC5-3"},
       }) {
    EXPECT_EQ(value_of(r.label), r.value) << r.label;
  }
}

TEST_F(TabrixReportBody, TheDataTableRowsFollowTheFormAndTheValues) {
  struct Case {
    std::string word, file;
    std::vector<std::string> present, absent;
  };
  // The label is padded to column 49, so the number added to it is checked for its place as well
  // as its value.
  const std::string short_rows = "          Unique reflections                     ";
  // The passages in present mostly join label and value, while those in absent are bare labels, so
  // that a row counts as printed whatever its value is.
  for (const Case& c : {
           // The short HTML form has neither rows 13 to 28 nor the Flack row, but keeps the footnotes.
           Case{"REPORT", "archive_x_1_structural_report.html",
                {short_rows + "2201", "          Refined parameters                     137", "<sup><i>d</i></sup>"},
                {"Crystal size", "Flack parameter", "Goodness-of-fit"}},
           Case{"REPORT_LONG", "archive_x_1_structural_report.html",
                {"          Flack parameter                        0.02(4)",
                 "          Max. and min. transmission             0.801 , 0.712", "Extended  formula"},
                {"Unique reflections"}},
           // The text form: the Flack row after the goodness of fit, never the extended formula.
           Case{"REPORT_TXT", "archive_x_1_structural_report.txt",
                {"          Flack parameter                        0.02(4)"}, {"Extended  formula"}},
           // LaTeX never has a Flack row.
           Case{"REPORT_LATEX", "archive_x_1_structural_report.ltx", {"Goodness-of-fit"}, {"Flack"}},
       }) {
    Reset();
    Report(c.word, "archive_x_1.cif");
    const Lines l = Read(c.file);
    for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << c.word << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(l, a)) << c.word << ": " << a;
  }
  // Flack "?", correction "none" and moiety "?": none of their rows, in any kind.
  for (const std::string word : {"REPORT_LONG", "REPORT_TXT", "REPORT_LATEX"}) {
    Reset();
    Report(word, "archive_specials.cif");
    const Lines l = Read(word == "REPORT_LONG" ? "archive_specials_structural_report.html"
                         : word == "REPORT_TXT" ? "archive_specials_structural_report.txt"
                                                : "archive_specials_structural_report.ltx");
    for (const char* a : {"Flack", "Max. and min. transmission", "Extended  formula"}) {
      EXPECT_FALSE(has(l, a)) << word << ": " << a;
    }
    // The row of the correction type stays and says none; it is the transmission row that goes.
    EXPECT_TRUE(has(l, "Absorption correction type             none")) << word;
  }
}

TEST_F(TabrixReportBody, CIFValuesAreEscapedWhereTheyGo) {
  Report("REPORT_LONG", "archive_specials.cif");
  Tabrix_Report_Requests::Test_Writes::report_options = {};
  const Lines html = Read("archive_specials_structural_report.html");
  // The markup in the CIF value has to arrive as entities, so that a browser shows it as text and
  // does not run it.
  EXPECT_TRUE(has(html, "<i>M</i> = &lt;script&gt;.&nbsp;"));
  // Only the ampersand changes here. The other characters are special in LaTeX but not in HTML and
  // have to pass through as they are.
  EXPECT_TRUE(has(html, "a &amp; b ~ c ^ d _ e $ / ?"));
  EXPECT_FALSE(has(html, "<script>"));
  EXPECT_TRUE(has(html, "<p class='title_main'><i>s%1#2</i>: Crystal structure report</p><br>"));
  Reset();
  Report("REPORT_LATEX", "archive_specials.cif");
  const Lines latex = Read("archive_specials_structural_report.ltx");
  // An unescaped percent sign would start a LaTeX comment and lose the rest of the line with its
  // closing brace, and a bare # is an error in ordinary text.
  EXPECT_TRUE(has(latex, "\\titre{s\\%1\\#2: Crystal structure report}"));
  EXPECT_TRUE(has(latex, "\\textbackslash{}input\\{x\\}"));
  EXPECT_TRUE(has(latex, "a \\& b \\textasciitilde{} c \\textasciicircum{} d \\_ e \\$ / ?"));
  // The backslash and both braces are escaped, so LaTeX prints the command and does not try to
  // read a file named x.
  EXPECT_FALSE(has(latex, "\\input{x}"));
  // The text report prints the values as the CIF gives them.
  Reset();
  Report("REPORT_TXT", "archive_x_1.cif");
  // The underscore of x_1 stays bare: plain text needs no escape.
  EXPECT_TRUE(has(Read("archive_x_1_structural_report.txt"), "  Table 1. Crystal data and structure refinement for x_1."));
}

TEST_F(TabrixReportBody, TheExperimentalParagraphFollowsDeviceRadiationAndArchiveMarks) {
  struct Case {
    std::string archive, device;
    bool WinGX;
    std::vector<std::string> present, absent;
  };
  // The WINGX case shows the numbering of the references: the program takes [3], so the reference
  // that closes the list moves from [4] to [5]. With SMART X2S neither the usual device sentence
  // nor a reference [1] is expected.
  for (const Case& c : {
           Case{"archive_x_1.cif", "'D8 VENTURE'", false,
                {"263.17.&nbsp;D8 VENTURE diffractometer", " [*],&nbsp;Mo-K&alpha; radiation (&lambda; = 0.71073 \xC5),",
                 "[3] &nbsp; P. van der Sluis", "[4] &nbsp; A. L. Spek", "<br><span class=\"founds\">[*] "},
                {"Except", "WINGX"}},
           Case{"archive_x_1.cif", "SMART APEX", true,
                {"SMART APEX diffractometer,", " ,&nbsp;Mo-K&alpha;", "<i>WINGX</i> [3] program.",
                 "[3] &nbsp; L. J. Farrugia", "[5] &nbsp; A. L. Spek", "algorithm [4]"},
                {"[*]"}},
           Case{"archive_specials.cif", "SMART X2S", false, {"X2S"}, {"diffractometer,", "[1] &nbsp;"}},
           Case{"archive_specials.cif", "KappaCCD", false,
                {"synchrotron radiation(&lambda;", "Except <span style='color:red'><b>XXX</b></span>"}, {"SQUEEZE"}},
       }) {
    Reset();
    // This has to stand between Reset, which clears the archive fields, and Report, which writes
    // the paragraph from them.
    Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.WinGX_archive = c.WinGX;
    Report("REPORT", c.archive, c.device);
    // Dropping the 4 characters of .cif leaves the stem from which the report's name is made.
    const Lines l = Read(c.archive.substr(0, c.archive.size() - 4) + "_structural_report.html");
    for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << c.device << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(l, a)) << c.device << ": " << a;
  }
}

TEST_F(TabrixReportBody, TheDiffractometerAndTheSolutionProgramAreTheArchivesOwn) {
  // The settings' device and program stand in only where the archive's items are absent or '?'.
  struct Case {
    std::string archive;
    std::vector<std::string> present, absent;
  };
  // The settings hold SMART APEX in all three cases, so APEXII can only come from the archive. The
  // unknown archive must fall back to the settings and not print its question mark as a name.
  for (const Case& c : {
           Case{"archive_programs_named.cif",
                {"263.17.&nbsp;Bruker APEXII CCD diffractometer", "using the <i>SHELXT</i> program [1]",
                 "[1] &nbsp; SHELXT (Sheldrick, 2015)<br>"},
                {"SMART APEX", "SIR97"}},
           Case{"archive_programs_unknown.cif",
                {"263.17.&nbsp;SMART APEX diffractometer", "using the <i>SIR97</i> program [1]"},
                {"APEXII", "SHELXT", "? diffractometer"}},
           Case{"archive_x_1.cif", {"SMART APEX diffractometer", "using the <i>SIR97</i> program [1]"}, {"APEXII"}},
       }) {
    Reset();
    Report("REPORT", c.archive, "SMART APEX");
    const Lines l = Read(c.archive.substr(0, c.archive.size() - 4) + "_structural_report.html");
    for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << c.archive << ": " << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(l, a)) << c.archive << ": " << a;
  }
  // The same order of preference is checked in LaTeX, for the paragraph and for the reference
  // list.
  Reset();
  Report("REPORT_LATEX", "archive_programs_named.cif", "SMART APEX");
  const Lines l = Read("archive_programs_named_structural_report.ltx");
  EXPECT_TRUE(has(l, "Bruker APEXII CCD diffractometer"));
  EXPECT_TRUE(has(l, "using the SHELXT program [1]"));
  EXPECT_TRUE(has(l, "\\item SHELXT (Sheldrick, 2015)"));
  EXPECT_FALSE(has(l, "SIR97"));
}

TEST_F(TabrixReportBody, AMissingArchiveWritesNoReportFile) {
  RD::set_command_line_report("REPORT_LATEX", "missing.cif");
  // The word asks for LaTeX, and these two flags add the other kinds, so that the loop below tests
  // three files that were really requested.
  Tabrix_Report_Requests::Test_Writes::report_options.HTML_report = true;
  Tabrix_Report_Requests::Test_Writes::report_options.TXT_report = true;
  const Lines said = Capture(6, [] { EXPECT_FALSE(RB::create_structural_report(clock())); });
  EXPECT_TRUE(has(said, "missing.cif"));
  for (const char* f : {"missing_structural_report.html", "missing_structural_report.txt", "missing_structural_report.ltx"}) {
    EXPECT_FALSE(fs::exists(f)) << f;
  }
  // No HTML text was collected either, so nothing is left over for a later report to pick up.
  EXPECT_TRUE(RD::report_texts.HTML.empty());
}

// tidy reads UTF-8 unless told otherwise; the report's bytes are Latin-1 as its META line says.
TEST_F(TabrixReportBody, EveryHtmlReportPassesTidy) {
  if (!vx::rt::file_exists("/usr/bin/tidy")) GTEST_SKIP() << "tidy is not installed: the HTML reports are not checked";
  // The archive the calculator assembles for the experiment folder holds every table of the report.
  for (const auto& [word, path] : {std::pair{"REPORT", "archive_x_1.cif"}, std::pair{"REPORT_LONG", "archive_x_1.cif"},
                                   std::pair{"REPORT_LONG", "archive_specials.cif"},
                                   std::pair{"REPORT_LONG", "../archive/golden/tabrix_archive.cif"}}) {
    Reset();
    const std::string archive = fs::path(path).stem().string();
    // The word is a plain character pointer here, so it is compared as a std::string; comparing
    // the pointers would test addresses. The short report takes the SMART X2S device, which gives
    // another experimental paragraph.
    Report(word, path, word == std::string("REPORT") ? "SMART X2S" : "'D8 VENTURE'");
    const std::string cmd = std::string("/usr/bin/tidy -q -e -latin1 ") + archive + "_structural_report.html > tidy.txt 2>&1";
    // tidy returns 1 for warnings and 2 for errors, so requiring 0 rejects both. The captured text
    // is added to the message to show what tidy objected to.
    const int status = std::system(cmd.c_str());
    std::string out;
    for (const std::string& l : vxtest::ReadLines("tidy.txt")) out.append(l).append("\n");
    EXPECT_EQ(status, 0) << word << " " << archive << "\n" << out;
    EXPECT_TRUE(out.empty()) << out;
  }
}

TEST_F(TabrixReportBody, TheLaTeXReportCompiles) {
  if (!vx::rt::file_exists("/usr/bin/pdflatex")) GTEST_SKIP() << "pdflatex is not installed: the LaTeX report is not compiled";
  for (const std::string path : {"archive_x_1.cif", "archive_specials.cif", "../archive/golden/tabrix_archive.cif"}) {
    Reset();
    const std::string archive = fs::path(path).stem().string();
    Report("REPORT_LATEX", path);
    // Input comes from /dev/null, so a question from TeX cannot hang the test, and
    // -no-shell-escape keeps the document from starting commands.
    const std::string cmd = "/usr/bin/pdflatex -interaction=nonstopmode -no-shell-escape " + archive +
                            "_structural_report.ltx < /dev/null > pdflatex.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << archive;
    const Lines log = vxtest::ReadLines("pdflatex.txt");
    // TeX begins its error messages with an exclamation mark. Checking the log line by line puts
    // the message itself into the test's output, which the exit status would not give.
    for (const std::string& l : log) EXPECT_NE(l.substr(0, 1), "!") << archive << ": " << l;
    EXPECT_TRUE(fs::exists(archive + "_structural_report.pdf")) << archive;
  }
}

// These tests start the program with arguments or typed input and judge it by its exit status and
// the files in work_, where the fixture above calls the report routine directly.
class TabrixReportRun : public tabrix_test::RunTest {
 protected:
  TabrixReportRun() : RunTest("tabrix_report_run_", false) {}
};

TEST_F(TabrixReportRun, TheCommandLineAndThePromptWriteTheReport) {
  // The blank and the semicolon must survive as part of one argument, and the report's name has to
  // keep them.
  fs::copy_file(Data / "archive_x_1.cif", work_ / "x 1;a.cif");
  tabrix_test::Run r = Tabrix({"REPORT_TXT", "x 1;a.cif"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(work_ / "x 1;a_structural_report.txt"));
  // The text kind was asked for alone, so no HTML page may appear beside it.
  EXPECT_FALSE(fs::exists(work_ / "x 1;a_structural_report.html"));

  // The prompt: the page is written and the session goes on.
  fs::copy_file(Data / "archive_x_1.cif", work_ / "archive.cif");
  // Without a name the command takes archive.cif, which is why the copy above has that name.
  r = Tabrix({}, "create_report\nxx\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(work_ / "archive_structural_report.html"));

  // A name at the prompt keeps its typed spelling; a kind word alone leaves the page off.
  fs::copy_file(Data / "archive_x_1.cif", work_ / "My.cif");
  // The second command has a kind but no name, so it goes back to archive.cif from the step before
  // and not to My.cif.
  r = Tabrix({}, "create_report My.cif\ncreate_report txt\nxx\n");
  EXPECT_EQ(r.status, 0);
  // On a file system that tells upper from lower case, this fails if the name was folded on its
  // way from the prompt.
  EXPECT_TRUE(fs::exists(work_ / "My_structural_report.html"));
  EXPECT_TRUE(fs::exists(work_ / "archive_structural_report.txt"));

  // A missing archive: status 1 and no report file, on the command line and at the prompt.
  r = Tabrix({"REPORT", "none.cif"});
  EXPECT_EQ(r.status, 1);
  r = Tabrix({}, "create_report none.cif\nxx\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(work_ / "none_structural_report.html"));
}

}  // namespace
