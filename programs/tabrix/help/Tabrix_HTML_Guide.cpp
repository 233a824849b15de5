// Builds the HTML guide from the help tables, so that the guide and the built-in help never differ.
#include "help/Tabrix_HTML_Guide.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

// Writes the HTML user's guide, tabrix.html, from the same tables as the text help, and supplies
// the style sheet lines for the guide and for reports. create_TABRIX_HTML opens the file on a free
// unit, keeps that unit in the shared HTML_unit while write_guide runs from the head to the
// closing tag, then clears it and commits the file. The guide's own lines go through put, which
// writes nothing while HTML_unit is 0; the style sheet and the news are handed the unit. Help
// tables are filled just before they are read. The style sheet comes from the settings' file if
// that yields lines, otherwise from a built-in one.
struct Tabrix_HTML_Guide::HTML_Guide_Access {
  static constexpr HTML_Guide_Variables& Values = HTML_Guide_Store::Values;
};

namespace {
// The writable name of the module's state, through which create_TABRIX_HTML sets and clears
// HTML_unit.
auto& V = Tabrix_HTML_Guide::HTML_Guide_Access::Values;
}  // namespace

namespace Tabrix_HTML_Guide {

namespace {

using Tabrix_Screen::write_info;

// The folders of the makers' site that the guide links to.
constexpr std::string_view Site = "https://vardex-viduv.org/";
// These folders end with "/" because link_item receives them with a bare file name appended.
constexpr std::string_view Download_Folder = "https://vardex-viduv.org/progs/tabrix/";
constexpr std::string_view Linux_Folder = "https://vardex-viduv.org/progs/tabrix/linux/";
constexpr std::string_view Guide_Page = "https://vardex-viduv.org/tabrix/tabrix.html";
constexpr std::string_view Repository = "https://vardex-viduv.org/orvalib";
constexpr std::string_view Newsletter_Article = "https://vardex-viduv.org/orvalib/newsletter.html";
constexpr std::string_view Signature = "the Vardex Viduv developers";

// Its target is the tabrix_main anchor that write_guide puts in the head; the two names must stay
// the same.
constexpr std::string_view Return_Line = "<A HREF=\"#tabrix_main\">[return]</a>";

// A fixed line, exactly as given.
void put(std::string_view text) {
  // Without a unit the line is dropped silently. The status of the write is dropped as well:
  // create_TABRIX_HTML judges the file by the status of Commit.
  if (HTML_unit > 0) (void)vx::rt::write_line(HTML_unit, text);
}

// A line taken from a table or the settings: without its trailing blanks, its markup characters shown as text.
void put_text(std::string_view text) { put(escaped(vx::rt::trim(text))); }

std::string trimmed(std::string_view s) { return vx::rt::trim(s); }

// One setting of the example: the key padded to the section's "=" column, the value, and the comment when there is
// one.
std::string setting(std::string_view key, std::size_t column, std::string_view value, std::size_t comment_column = 0,
                    std::string_view comment = {}) {
  // Columns are counted from the start of the line, with the four blanks included. For
  // get_sample_ID with column 19, the 17 characters get 2 blanks, "= 0" brings the line to 22, and
  // 7 more blanks put " ! " at column 29.
  std::string l = std::string("    ").append(key);
  // Guards against shortening: resize would cut a key that is longer than its column, whereas here
  // the "=" just moves to the right. The comment column below works the same way.
  if (l.size() < column) l.resize(column, ' ');
  l.append("= ").append(value);
  if (!comment.empty()) {
    if (l.size() < comment_column) l.resize(comment_column, ' ');
    l.append(" ! ").append(comment);
  }
  return l;
}

// The name goes into the markup as given, without escaping, so it must be plain text; the callers
// pass literals.
void section(std::string_view name) { put(std::string("    <font color=\"darkred\">[").append(name).append("]</font>")); }

// Writes a sample tabrix.ini. The values are mostly fixed examples, but a few addresses come from
// the program's constants, and the matrices and shortcuts at the end are those of the settings now
// loaded. Lines built from loaded settings are escaped, since their text can hold markup
// characters.
void settings_example() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  section("EXTERNAL APPLICATIONS");
  put(setting("browser", 15, "\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\""));
  put(setting("editor", 15, "\"C:\\Program Files\\Notepad++\\notepad++.exe\""));
  put("");
  section("WEB ADDRESS");
  const auto web = [](std::string_view name, std::string_view address) {
    std::string l = std::string("    ").append(name);
    // Unlike setting, this pads or cuts to exactly 15 characters, four of them the indent, so a
    // name has room for 11.
    l.resize(15, ' ');
    return l.append("= ").append(address);
  };
  put(web("vxsu", "https://vardex-viduv.org/vxsu"));
  put(web("tamsel", trimmed(Tabrix_Output_Requests::Centre_Web_Address)));
  put(escaped(web("tabrix", trimmed(Tabrix_Screen::program_web_address))));
  put(web("vx_progs", std::string(Site).append("progs")));
  put("");
  section("DEVICE");
  put(setting("diffractometer", 21, "APEXII AXS Bruker"));
  put("    !diffractometer = KCCD Nonius");
  put("    !diffractometer = Bruker SMART X2S benchtop");
  put(setting("laboratory", 21, "Vardex Viduv diffraction laboratory"));
  put(setting("radiation", 21, "X_Mo"));
  put(setting("wave_A", 21, "0.71073"));
  put(setting("temperature", 21, "150(2)"));
  put("");
  section("USER");
  put(setting("name", 15, "DEVELOPER"));
  put(setting("first_name", 15, "Tabrix"));
  put(setting("address", 15, "Vardex Viduv crystallography laboratories"));
  put(setting("email", 15, "tabrix@vardex-viduv.org"));
  put(setting("web", 15, "https://vardex-viduv.org"));
  put(setting("team", 15, "Vardex Viduv developers"));
  put("");
  section("ARRAYS DIMENSIONS");
  put("    hkl_reflections = 200000       ! max. number of hkl reflections in a file");
  put("");
  section("CREATE INS");
  put(setting("get_sample_ID", 19, "0", 29, "get sample ID, default=job"));
  put(setting("temperature", 19, "100K", 29, "experimental temperature value"));
  put(setting("u_threshold", 19, "0.1", 29, "atoms with U_iso > U_threshold will be excluded"));
  put("");
  section("PARAMETERS");
  put(setting("i_sig", 16, "3.", 26, "used in the SEARCH_GROUP procedure"));
  put(setting("threshold", 16, "0.03", 26, "used in the SEARCH_GROUP procedure"));
  put(setting("d_max_A", 16, "3.5", 26, "used with the CONN keyword"));
  put("");
  section("COMMAND LINE ARGUMENTS");
  put(setting("create_ACE", 22, "1", 27, ".ACE file for Carine"));
  put(setting("create_CEL", 22, "1", 27, ".CEL file for PowderCELL"));
  put(setting("create_QVL", 22, "1", 27, ".QVL input file for Tabrix"));
  put(setting("create_INS", 22, "1", 27, ".INS file for SHELXL"));
  put(setting("create_SVZ", 22, "1", 27, ".SVZ file for Strucvue"));
  put(setting("create_CIF_pymol", 22, "0", 27, "X_pml.CIF for PYMOL"));
  put(setting("create_PAT_PRF", 22, "1", 27, ".PRF file for Vardex"));
  put("");
  section("PROGRAMS");
  put(setting("structure_solution_name", 36, "SHELXT"));
  put(setting("structure_solution_reference", 36, "Sheldrick G.M., Acta Cryst. A71 (2015), 3-8"));
  put(setting("structure_solution_cif_ref", 36, "SHELXT (Sheldrick, 2015)"));
  put(setting("structure_refinement_name", 36, "SHELXL-2014"));
  put(setting("structure_refinement_reference", 36, "Sheldrick G.M., Acta Cryst. C71 (2015), 3-8"));
  put(setting("structure_refinement_cif_ref", 36, "SHELXL-2014 (Sheldrick, 2015)"));
  put(setting("absorption_correction_name", 36, "SADABS"));
  put(setting("absorption_correction_reference", 36,
              "Krause L., Herbst-Irmer R., Sheldrick G.M., Stalke D., J. Appl. Cryst. 48 (2015), 3-10"));
  put(setting("absorption_correction_cif_ref", 36, "SADABS (Bruker, 2014)"));
  put("");
  section("OPTIONS");
  put(setting("LOCK_wave_value", 26, "0.02"));
  put(setting("CIF_format80", 26, "0"));
  put(setting("CIF_torsion_limit", 26, "170."));
  put(setting("include_RES_file", 26, "1", 38, "include the .RES file in archive_tabrix.cif"));
  put(setting("include_HKL_file", 26, "1", 38, "include the .HKL file in archive_tabrix.cif"));
  put(setting("update_parameters", 26, "1"));
  put(setting("report_header", 26, "1"));
  put(setting("skip_start_menu", 26, "1"));
  put(setting("hkl_statistics", 26, "1"));
  put(setting("hkl_format", 26, "3I4,2F8.2"));
  put(setting("cartesian_frame_type", 26, "A", 38, "A: x//a ; C: x //c"));
  put(setting("pdp_beam", 26, "X", 38, "N for neutrons, X for X-rays"));
  put(setting("pdp_wave", 26, "1.5406"));
  put("");
  put("    <font color=\"darkred\">[PATTERN SIMULATION (Pseudo-Voigt profile)]  </font>");
  const char* caglioti = "FWHM2 = U*TAN**2(theta) + V*TAN(theta) + W";
  const char* eta = "Lorentzian component eta = eta0 + 2theta * eta1";
  // One pass for X-rays and one for neutrons, with the letter as the prefix of each key: the first
  // pass writes X_profile_U = 0.0055, the second N_profile_U = 0.0146. Entries without a choice on
  // X are the same for both.
  for (const char x : {'X', 'N'}) {
    const bool X = x == 'X';
    const std::string p(1, x);
    put(setting(p + "_profile_U", 27, X ? "0.0055" : "0.0146", 38, caglioti));
    put(setting(p + "_profile_V", 27, X ? "-0.0015" : "-0.0375", 38, caglioti));
    put(setting(p + "_profile_W", 27, X ? "0.0036" : "0.0475", 38, caglioti));
    put(setting(p + "_profile_eta0", 27, X ? "0.3" : "0.01", 38, eta));
    put(setting(p + "_profile_eta1", 27, "0.", 38, eta));
    put(setting(p + "_pattern_step", 27, X ? "0.01" : "0.025"));
    put(setting(p + "_pattern_xmin", 27, "0."));
    put(setting(p + "_pattern_xmax", 27, "120."));
    put(setting(p + "_pattern_scale", 27, "100."));
    put(setting(p + "_pattern_background", 27, "50."));
  }
  put("");
  if (s.user_matrix_count > 0) {
    section("USER TRANSFORMATION MATRICES");
    // The loop is bounded by the stored count and by the size of the array, so a count above
    // Max_User_Matrices cannot read past the end. n is the number shown in MAT_n; the arrays start
    // at 0, hence n - 1.
    for (int n = 1; n <= s.user_matrix_count && n <= Tabrix_Settings::Max_User_Matrices; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      std::string l = std::string("    MAT_").append(vx::rt::sformat("(i1)", n)).append(24, ' ').append("= ");
      // The nine values go on one line, row after row, with two blanks before each row and four
      // columns for each number.
      for (const auto& row : s.user_matrices[i]) {
        l.append("  ");
        for (const float v : row) l.append(vx::rt::sformat("(f4.0)", v));
      }
      put(escaped(l.append("   !  ").append(trimmed(s.user_matrix_texts[i]))));
    }
    put("");
  }
  put("");
  if (s.shortcut_count > 0) {
    section("USER SHORTCUTS");
    for (int k = 0; k < s.shortcut_count && k < Tabrix_Settings::Max_Shortcuts; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // Cut to 20 characters and then padded to 20, so that the "=" signs line up whatever the
      // length of the name.
      std::string name = s.shortcut_name[i].substr(0, 20);
      name.resize(20, ' ');
      put(escaped(std::string("    ").append(name).append(" = ").append(trimmed(s.shortcut_text[i]))));
    }
    put("");
  }
}

// One item of the link lists: a blank, the item, the link and its text.
std::string link_item(std::string_view address, std::string_view text) {
  // Address and text are inserted unescaped, so that callers can pass markup; text from a table or
  // the settings has to be escaped before it comes here.
  return std::string(" <li class=\"item\"><a href=\"").append(address).append("\">").append(text).append("</a>");
}

// Writes the page in one pass, in the order of its contents list, on the unit already held in
// HTML_unit. Each "#" target of that list is the name of an anchor written further down, so a
// renamed anchor has to be changed in both places.
void write_guide() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const std::string version = trimmed(Tabrix_Screen::program_version);
  namespace KH = Tabrix_Keyword_Help;
  namespace CH = Tabrix_Command_Line_Help;

  // Head.
  put("<!-- Tabrix user's guide (HTML file) created by Tabrix.exe");
  put(std::string("     Web site : ").append(Guide_Page));
  // Version and author are escaped even inside the HTML comment, because a stray end mark in
  // either text would close it early.
  put(std::string("     Version : ").append(escaped(version)));
  put(std::string("     Author  : ").append(escaped(trimmed(s.program_author))));
  put("!-->");
  put("<HTML>");
  put("<HEAD>");
  // Must stay inside the head. The mode "tabrix" selects the guide's sheet; "report" would select
  // the one for reports.
  write_HTML_css(HTML_unit, "tabrix");
  put("<A NAME=\"tabrix_main\"></A>");
  put("<TITLE>Tabrix user's guide</TITLE>");
  put("</HEAD>");
  put("<BODY BGCOLOR=\"#FFFFFF\">");
  put("<br><br>");

  // Title and contents.
  put("<p class='title_main'>Tabrix</p>");
  put("<pre style='font-size:14' class='color_grey1'>");
  put("<center>");
  for (const auto& l : Tabrix_Banner::banner_lines) put_text(l);
  put("</center>");
  put("");
  put("<ul>");
  put("<li class=\"item_2\"><A HREF=\"#intro\">&nbsp;&nbsp;Introduction</A>");
  put("<li class=\"item_2\"><A HREF=\"#kw_list\">&nbsp;&nbsp;List of Tabrix keywords</A>");
  put("<li class=\"item_2\"><A HREF=\"#kw_details\">&nbsp;&nbsp;Details of Tabrix keywords</A>");
  put("<li class=\"item_2\"><A HREF=\"#cla_section\">&nbsp;&nbsp;List of Tabrix command line arguments</A>");
  put("<li class='item_2'><A HREF='#tabrix_news'>&nbsp;&nbsp;What's new ?</A>");
  put("<li class=\"item_2\"><A HREF=\"#tabrix_ini\">&nbsp;&nbsp;<font face=\"courier\"><b>tabrix.ini</b></font> "
      "setting file</A>");
  put("<li class=\"item_2\"><A HREF=\"#tabrix_qvl\">&nbsp;&nbsp;Examples of <b><font face=\"courier\"><b>.QVL</b>"
      "</font></b> input files</A>");
  put("<li class=\"item_2\"><A HREF=\"#tabrix_links\">&nbsp;&nbsp;Tabrix download and links</a>");
  put("<li class=\"item_2\"><A HREF=\"#tabrix_linux\">&nbsp;&nbsp;Linux version</a>");
  put("</ul>");
  put("");
  put("</p>");

  // Introduction.
  put("<A NAME=\"intro\"></A><p class=\"title_1\">&nbsp;&nbsp;Introduction :<br></p>");
  // Has to run before the loop below, which reads about_lines.
  Tabrix_Banner::set_about_lines();
  for (const auto& l : Tabrix_Banner::about_lines) put_text(l);
  put("");
  put(Return_Line);
  put("</pre>");

  // List of keywords.
  put("<A NAME=\"kw_list\"></A><p class=\"title_1\">&nbsp;&nbsp;List of Tabrix keywords :<br></p>");
  put("<ul><ul>");
  for (const auto& n : Tabrix_Keyword_Vocabulary::keyword_table.name) {
    // The link target is the keyword, trimmed and escaped. topic_anchors builds its anchor names
    // in the same way, and a change to one of them alone would break the links.
    const std::string name = escaped(n.trimmed());
    put(vx::rt::trim(std::string("   <li class=\"item\"><A HREF=\"#").append(name).append("\">").append(name).append(
        "</A>")));
  }
  put("</ul></ul><br>");
  put("<pre style='font-size:14' class='color_grey1'> ");
  // Prepares HELP_keyword_lines for the details section. It writes nothing to the page by itself
  // here, but has to come before the loop over the topics.
  KH::fill_keyword_help();
  put(Return_Line);

  // Details of keywords.
  put("<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of Tabrix keywords :<br></p>");
  for (int t = 1; t <= KH::Help_Topic_Count; ++t) {
    // The anchors come before the title, so that a link from the keyword list lands on the heading
    // of the topic.
    put(topic_anchors(t));
    put(std::string("<p class='title_3'>")
            .append(escaped(KH::HELP_keyword_lines.line(t, 2).trimmed()))
            .append("</p> <pre style='font-size:14' class='color_grey1'>"));
    for (int i = 4; i <= KH::HELP_keyword_lines.count(t) && i <= KH::Help_Entry_Lines; ++i) {
      put_text(KH::HELP_keyword_lines.line(t, i));
    }
    put("<A HREF=\"#kw_list\">[return to keywords list]</a>");
    put("<hr></pre>");
  }
  // Fills the table that the section on arguments reads through CH::CLA_help_lines.
  CH::set_CLA_help_lines();
  put(Return_Line);

  // Command-line arguments.
  put("<A NAME=\"cla_section\"></A><p class=\"title_1\"> List of Tabrix command line arguments :<br></p>");
  for (int a = 0; a < CH::CLA_Entry_Count; ++a) {
    const auto e = static_cast<std::size_t>(a);
    const auto& lines = CH::CLA_help_lines.lines[e];
    put(std::string("<p class='title_3'>")
            .append(escaped(lines[0].trimmed()))
            .append("</p><pre style='font-size:14' class='color_grey1'>"));
    // i counts from 1 while the array starts at 0. The MAN entry has a count of 3: lines[0] is
    // already the title, and i = 2 and 3 write lines[1] and lines[2].
    for (int i = 2; i <= CH::CLA_help_lines.count[e] && i <= static_cast<int>(lines.size()); ++i) {
      put_text(lines[static_cast<std::size_t>(i - 1)]);
    }
    put("</pre>");
  }
  put(Return_Line);
  put("</pre>");
  put("<br>");

  // News.
  put("<A NAME='tabrix_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in Tabrix ?<br></p>");
  put("<pre>");
  // The news module writes its own lines, so it is lent the guide's unit for this one call.
  // Setting it back to 0 afterwards keeps later news from going to a unit that the guide no longer
  // holds.
  Tabrix_News::set_html_unit(V.HTML_unit);
  Tabrix_News::write_tabrix_news("HTML", Tabrix_Request_Keywords::requests.news_choice);
  Tabrix_News::set_html_unit(0);
  put("");
  put(Return_Line);
  put("</pre>");
  put("<br>");

  // Settings file.
  put("<A NAME=\"tabrix_ini\"></A><p class=\"title_1\">&nbsp;&nbsp;<font face=\"courier\"><b>tabrix.ini</b></font> "
      "setting file :<br></p>");
  put("<p class=\"retrait_1\">");
  put("A setting file may define the external applications that Tabrix launches (browser, editor)");
  put("and default values: the diffractometer, the author of the experiment and the programs used");
  put("for the structure solution and refinement.");
  put("This file is called <font face=\"courier\"><b>tabrix.ini</b></font>");
  put("and it must lie in the folder named by the environment variable");
  put("<font face=\"courier\"><b>TABRIX</b></font>.");
  put("</p>");
  put("<p class=\"retrait_1\">Example of setting file:</p>");
  put("<pre>");
  settings_example();
  put(Return_Line);
  put("</pre>");
  put("<br>");

  // Example input files.
  put("<A NAME=\"tabrix_qvl\"></A><p class=\"title_1\">&nbsp;&nbsp;Examples of <font face=\"courier\"><b>.QVL</b>"
      "</font> input files :<br></p>");
  put("<ul>");
  const std::vector<std::pair<std::string_view, std::string_view>> examples = {
      {"rint.qvl", "Calculation of internal R factor from hkl data included in a import.cif file"},
      {"tabrix_pnma.qvl", "Pnma space group information"},
      {"tabrix_pbnm_pnma.qvl", "Transformation from Pbnm to Pnma space group"},
      {"tabrix_si_x.qvl", "Simulation of a X-ray diffraction pattern for Si"},
      {"tabrix_si_x_100.qvl", "Simulation of a X-ray diffraction pattern for Si (particles size=100A)"},
      {"tabrix_si_n.qvl", "Simulation of a neutron diffraction pattern for Si"},
      {"tabrix_y2o3.qvl", "Atom connectivity in Y2O3"},
      {"tabrix_y2o3_bvs.qvl", "Bond valence calculation in Y2O3"},
      {"tabrix_ambi_mu.qvl", "X-ray absorption coefficient calculation (case of ammonium bitartrate)"}};
  for (std::size_t k = 0; k < examples.size(); ++k) {
    std::string l = link_item(std::string(Download_Folder).append(examples[k].first),
                              std::string("  ").append(examples[k].second));
    // Each entry but the last carries its paragraph mark on its own line; the mark after the last
    // one is written separately below the loop.
    put(k + 1 < examples.size() ? l.append("<p>") : l);
  }
  put("<p>");
  put("</ul>");
  put("<br>");

  // Links.
  put("<A NAME=\"tabrix_links\"></A><p class=\"title_1\">&nbsp;&nbsp;Tabrix links :<br></p>");
  put("<ul>");
  const std::vector<std::pair<std::string_view, std::string_view>> links = {
      {"tabrix.exe", "Tabrix.exe (for Windows)"},
      {"tabrix.ini", "Example of Tabrix setting file"},
      {"tabrix.css", "Example of CSS file for HTML user's guide"},
      {"tabrix_report.css", "Example of CSS file for HTML structural report"}};
  for (const auto& [file, text] : links) {
    put(link_item(std::string(Download_Folder).append(file), text));
    put("<p>");
  }
  put(std::string(" <li class=\"item\"><a href=\"").append(Repository).append(
      "\" target=\"_blank\">ORVALIB repository</a>"));
  put("<p>");
  put(std::string(" <li class=\"item\"><a href=\"").append(Newsletter_Article).append("\" target=\"_blank\">Orvalib:</a>"));
  put("<font color=\"black\">Orvalib, the crystallographic library of the Vardex Viduv suite, by its authors</font>");
  put("</ul>");
  put("");
  put("<br>");

  // Linux.
  put("<A NAME=\"tabrix_linux\"></A><p class=\"title_1\">&nbsp;&nbsp;Tabrix under Linux:<br></p>");
  put("<ul>");
  const std::vector<std::pair<std::string_view, std::string_view>> linux_files = {
      {"readme.txt", " Readme.txt"},
      {"cleaned.sh", " Script for compilation"},
      {"tabrix_init_linux.cpp", "tabrix_init_linux.cpp"},
      {"tabrix_linux", "tabrix_linux (executable)"}};
  for (const auto& [file, text] : linux_files) {
    put(link_item(std::string(Linux_Folder).append(file), text));
    put("<p>");
  }
  put("</ul>");
  put("");

  // Closing.
  put("<br><br><hr>");
  // The version stands here in place of a date, so the same version, settings and tables give the
  // same closing line.
  put(std::string("<p class='retrait_2'>last updated: <i>")
          .append(Signature)
          .append(" - ")
          .append(escaped(version))
          .append("</i></P>"));
  put("</BODY>");
  put("</HTML>");
}

}  // namespace

// Gives the path of the sheet set for the mode, or an empty string when none is set or the file
// does not exist; css_lines then uses the built-in sheet. The mode is compared without regard to
// case or outer blanks, and anything but "report" means the guide's sheet.
std::string style_sheet_path(std::string_view mode) {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const std::string path = vx::rt::trim(vx::rt::lower(vx::rt::trim(mode)) == "report" ? s.TABRIX_report_css : s.TABRIX_css);
  if (path.empty() || !vx::rt::file_exists(path)) return {};
  // The settings join the folder with "\": the file is opened by the name the system knows.
  return vx::rt::native(path);
}

// Returns the lines of the user's sheet, or the built-in sheet when there is no path, no free
// unit, a failed opening or no line kept. Copied lines get no style tag added, while the built-in
// sheet brings its own opening and closing tags.
std::vector<std::string> css_lines(std::string_view mode) {
  Tabrix_Debug::trace_routine(std::string("write_HTML_css (").append(vx::rt::trim(mode)).append(")"));
  const std::string path = style_sheet_path(mode);
  std::vector<std::string> copied;
  if (!path.empty()) {
    const int in = vx::rt::free_unit();
    if (in > 0 && !vx::rt::open(in, path, {.status = "old", .action = "read"}).error()) {
      std::string line;
      // Stops at the first status other than 0, be it the end of the file or an error; the lines
      // read up to then are kept.
      while (vx::rt::read_line(in, line).code == 0) {
        // A line counts up to its first 1024 characters, and the rest is dropped.
        if (line.size() > 1024) line.resize(1024);
        const std::string l = vx::rt::trim(line);
        const std::size_t first = l.find_first_not_of(' ');
        // Looks only at the first character that is not blank: a line starting with "/" or "*" is
        // taken as a comment and left out whole, as are blank lines. Testing npos first keeps the
        // index valid.
        if (first == std::string::npos || l[first] == '/' || l[first] == '*') continue;
        copied.push_back(l);
      }
      (void)vx::rt::close(in);
    }
  }
  // A sheet that holds nothing but comments would leave the document without any style.
  if (!copied.empty()) return copied;
  // The class names used by write_guide, such as title_main, title_1, title_3, item, item_2,
  // retrait_1, retrait_2 and color_grey1, are defined here; renaming one means changing the page
  // too.
  std::vector<std::string> lines;
  const auto out = [&lines](std::string_view l) { lines.emplace_back(l); };
  out("<style TYPE='text/css'>");
  out("  .title_main { font-family:'Trebuchet MS',Arial; font-size:24px; color:#AA0000; margin-left:50px; "
      "margin-right:50px; text-align:center; font-weight:bold; }");
  out("  .title_1    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:20px; "
      "background-color:#f5f5f5; }");
  out("  .title_2    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:50px; "
      "margin-right:50px; background-color:#f5f5f5; }");
  out("  .title_3    { font-family:'Courier new';        font-size:14px; color:#660000; font-weight:bold; "
      "margin-left:30px;}");
  out("  .founds   { color:#AAAAAA; font-size:12px;}");
  out("  .header   { font-family:'Trebuchet MS',Arial; font-size:10px; color:#CCCCCC; margin-left:50px; "
      "line-height: 10pt;}");
  out("  .retrait_1  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; "
      "text-align:justify; line-height:18.0pt;  }");
  out("  .retrait_2  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; "
      "text-align:justify; line-height:18.0pt; color:#AAAAAA; }");
  out("  .item       { font-family:'Trebuchet MS',Arial; font-size:14px; color:#aa0000;}");
  out("  .item_2     { font-family:'Trebuchet MS',Arial; font-size:16px; color:#aa0000;}");
  out("  .ligne_1    { background-color : #FAFAFA;}");
  out("  .ligne_2    { background-color : #EEEEEE;}");
  out("  .color_grey1{color:#323232;}");
  out("  .cadre { background:#fafafa; border: 1px solid #F9F9F9;");
  out("           margin-top: 0px; margin-left: 25px; margin-right: 25px; padding-right: 0px;");
  out("           -moz-border-radius: 10px;");
  out("    -webkit-border-radius: 10px;");
  out("           border-radius: 10px;}");
  out("  hr {border-color: #CCC; background-color: #CCC; height:1px; padding: 0; border:0; margin-left:50px; "
      "margin-right:50px;}");
  out("");
  out(" a:link,");
  out("  a:active");
  out("    { color:#666666;");
  out("      text-decoration:none;");
  out("      background-color:transparent;}");
  out("  a:visited");
  out("    { color:#666666;");
  out("      text-decoration:none;");
  out("      background-color:transparent;}");
  out("  a:hover");
  out("    { color:rgb(92,92,92);");
  out("      text-decoration:none;");
  out("      font-weight:bold;");
  out("      background-color:transparent;}");
  out("</style>");
  return lines;
}

// Takes the unit as an argument and not from HTML_unit, so it can serve a document other than the
// guide. The status of each write is dropped.
void write_HTML_css(int unit, std::string_view mode) {
  for (const std::string& l : css_lines(mode)) (void)vx::rt::write_line(unit, l);
}

// Returns, on one line, an anchor for each keyword whose help lies in this topic. When two
// keywords share a topic, both anchors stand side by side and both links lead to the same text.
std::string topic_anchors(int topic) {
  namespace KH = Tabrix_Keyword_Help;
  std::string line;
  const auto anchor = [&line](std::string_view name) {
    line.append("<A NAME=\"").append(escaped(name)).append("\"></A>");
  };
  for (const auto& n : Tabrix_Keyword_Vocabulary::keyword_table.name) {
    const std::string name = n.trimmed();
    if (KH::help_topic(name) == topic) anchor(name);
  }
  // A topic that no keyword of the table leads to still gets an anchor, under its first help name,
  // so the line is not left empty.
  if (line.empty()) anchor(KH::first_help_name(topic));
  return line;
}

bool create_TABRIX_HTML() {
  Tabrix_Debug::trace_routine("create_TABRIX_HTML");
  // The guide takes its name only whole: one that cannot be written leaves an earlier one as it was.
  const int unit = vx::rt::free_unit();
  // A missing free unit is turned into a status of the same type as a failed opening, so that one
  // branch below reports both.
  const vx::rt::IoStatus opened =
      unit < 0 ? vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"} : Staged_Output::Open(unit, "tabrix.html");
  if (!opened.ok()) {
    write_info("");
    write_info(std::string("   The Tabrix user's guide (tabrix.html) could not be created (")
                   .append(Staged_Output::Cause(opened)).append(")."));
    write_info("");
    Tabrix_Screen::refuse_path();
    return false;
  }
  // Opens the way for put, which drops its lines while the unit is 0. It must be set after the
  // opening has succeeded and before write_guide.
  V.HTML_unit = unit;
  write_guide();
  // Cleared before the commit, so that a later put cannot write to a unit that has been given up.
  V.HTML_unit = 0;
  // Only here does the page take the name tabrix.html. The note of success and the browser come
  // after this test, so neither can refer to a guide that failed.
  if (const vx::rt::IoStatus st = Staged_Output::Commit(unit, "tabrix.html"); !st.ok()) {
    write_info("");
    write_info(std::string("   The Tabrix user's guide (tabrix.html) could not be written completely (")
                   .append(Staged_Output::Cause(st)).append(")."));
    write_info("");
    Tabrix_Screen::refuse_path();
    return false;
  }
  write_info("");
  write_info("   The Tabrix user's guide (tabrix.html) in HTML format has been created.");
  write_info("");
  // The browser starts only when it was asked for and the settings define one; without a defined
  // browser the guide is still created and the result is still true.
  if (Tabrix_Request_Keywords::requests.MAN_HTML_browse && Tabrix_Settings::settings.browser.defined) {
    Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, "tabrix.html");
  }
  return true;
}

void write_tabrix_HTML() {
  Tabrix_Debug::trace_routine("write_tabrix_HTML");
  const bool written = create_TABRIX_HTML();
  write_info("");
  write_info("");
  // A guide that could not be opened or committed ends the run with status 1, so a calling script
  // can tell.
  Tabrix_Screen::end_program(written ? 0 : 1);
}

}  // namespace Tabrix_HTML_Guide
