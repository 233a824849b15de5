// Tells a user what the command line accepts, without starting a session.
#include "help/Tabrix_Command_Line_Help.hpp"

#include <string>
#include <vector>

#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_Keyword_Help.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Fills a fixed table with the help of the command-line arguments and writes it, with the version
// lines and the keyword help, through write_info to whatever file the log stream is on. The
// functions that make a file first attach the log to it, then write the banner and the body, and
// for the start menu put the log back on tabrix.log. From the command line, the manual and the
// keyword list end the run inside write_help and write_keys_file, while CLA_file returns to its
// caller. The table lives in the module's owned state and is refilled before it is written.
struct Tabrix_Command_Line_Help::Command_Line_Help_Access {
  static constexpr Command_Line_Help_Variables& Values = Command_Line_Help_Store::Values;
};

namespace {
// The writable name of the module's state. In this source only set_CLA_help_lines writes through
// it; the reading code uses the const CLA_help_lines of the header.
auto& V = Tabrix_Command_Line_Help::Command_Line_Help_Access::Values;
}  // namespace

namespace Tabrix_Command_Line_Help {

namespace {

using Tabrix_Screen::write_info;

// The first string of an entry is its heading, which the HTML guide sets as a title, and the rest
// is its body. The table must hold at least CLA_Entry_Count entries, because set_CLA_help_lines
// indexes it by the size of its destination.
const std::vector<std::vector<std::string_view>>& CLA_entries() {
  // Built once, at the first call. The views point at string literals, which live as long as the
  // program, so the returned reference stays valid.
  static const std::vector<std::vector<std::string_view>> entries = {
      {"   > MAN  : ", "       creates the user's guide in text format ('tabrix_manual.txt' file)",
       "       ex : > tabrix man"},
      {"   > HTML  : ", "       creates the user's guide 'tabrix.html' in HTML format", "       ex : > tabrix HTML"},
      {"   > HTML_BROWSE  : ", "       creates the user's guide 'tabrix.html' in HTML format and starts the",
       "       browser defined in the settings file 'tabrix.ini'", "       ex : > tabrix HTML_BROWSE"},
      {"   > KEY/KEYS : ", "        creates the 'tabrix_keys.txt' file with the list of the keywords",
       "        ex : > tabrix KEYS"},
      {"   > P4P  : ", "        . lists the .P4P files of the current folder", "        . selects one of them",
       "        . looks for the matching .HKL file and the SADABS output file",
       "          to create an 'import.cif' file", "        ex : > tabrix P4P"},
      {"   > filename.P4P : ", "         looks for the matching .HKL file and the SADABS output file",
       "         to create an 'import.cif' file. A RAW file can be given as well:",
       "         its reflections are then taken",
       "         ex : > tabrix mycrystal.P4P", "         ex : > tabrix mycrystal.P4P RAW=mycrystal.RAW"},
      {"   > filename.RAW : ", "         reads the .RAW file of SAINT and creates",
       "        a HKL file with the SHELX format (3I4,2F8.2).", "         ex : > tabrix mytabrix.RAW"},
      {"   > REPORT/REPORT_LONG : ", "         creates a structural report in HTML format from the 'archive.cif'",
       "         file or from the CIF file given as second argument", "         ex : > tabrix report",
       "         ex : > tabrix report my_archive.cif"},
      {"   > REPORT_TXT : ", "         creates the same structural report as a text file (.TXT) from the",
       "         'archive.cif' file or from the CIF file given as second argument",
       "         ex : > tabrix report_txt", "         ex : > tabrix report_txt my_archive.cif"},
      {"   > ARCHIVE.CIF : ", "       . Read the 'archive.cif' file created by the refinement program",
       "       . Complete this 'archive.cif' with additionnal CIF fields related to",
       "         absorption correction, squeeze procedure, hydrogen treatment,",
       "         diffractometer and structure-solution program.",
       "         A new 'tabrix_archive.cif' file is then created.",
       "       Remark: the diffractometer and the structure-solution program are",
       "       defined in the [DEVICE] and [PROGRAMS] parts of the 'tabrix.ini'", "       settings file."},
      {"   > CREATE_ARCHIVE : ", "       . creates a global 'tabrix_archive.cif' file from the CIF files given",
       "         as arguments, the first one being the structural-parameter file",
       "         of the refinement program", "       Example : TABRIX ambi struct"},
      {"   > CIFDEP : ", "       Combined with 'ARCHIVE.CIF' argument, this optional argument",
       "       completes the 'tabrix_archive.cif' file with the CIF fields of the",
       "       depositing author (name, address) taken from the [AUTHOR/USER] part",
       "       of the 'tabrix.ini' settings file."},
      {"   > SOLVE_TO_INS/CREATE_INS : ", "       . reads STRUCT.CIF for the cell parameters with their esd's",
       "       . reads the import.RES file of SIRxx or SHELXS",
       "       . creates the job.INS file for SHELXL with correct esd's and useful",
       "         SHELXL keywords (ACTA, BOND$H ...)"},
      {"   > DEBUG: ", "       optional argument, combined with any argument above:",
       "       creates the 'tabrix_debug.txt' file holding the values of some",
       "       variables during the run, which helps to find the origin",
       "       of a crash of the program", "       (the file is written in the working folder)"},
      {"   > NO_OUT : ", "       optional argument, combined with any argument above:",
       "       no result lines are written on the screen and in the", "       'tabrix.log' file"},
  };
  return entries;
}

// A file the log stream writes into, begun with the banner; from the start menu the log goes back to tabrix.log
// afterwards and says where the lines are.
void documentation_file(std::string_view file, bool from_menu, void (*body)(), std::string_view stored_line,
                        bool two_empty_lines) {
  // The false begins the file anew, where the true used for tabrix.log appends. The banner must
  // come after this call, or it would go to the file the log was on before.
  Tabrix_Screen::attach_log(file, false);
  Tabrix_Banner::write_manual_header();
  // A plain function pointer, so only a free function or a lambda without captures can be passed.
  // It needs no file name, since its lines follow the log.
  body();
  // From the menu the file takes its name before the note says it is stored.
  const bool stored = !from_menu || Tabrix_Screen::attach_log("tabrix.log", true);
  write_info("");
  if (two_empty_lines) write_info("");
  // From the command line the log stays on the new file, so this note becomes part of it. From the
  // menu it goes to tabrix.log, and is left out when attach_log reports that the log could not go
  // back there.
  if (stored) write_info(stored_line);
  write_info("");
  if (from_menu) Tabrix_Banner::write_manual_header();
}

}  // namespace

void set_CLA_help_lines() {
  CLA_Help_Lines& t = V.CLA_help_lines;
  const auto& entries = CLA_entries();
  for (std::size_t e = 0; e < t.lines.size(); ++e) {
    // Clears all ten slots, so that an entry with fewer lines leaves empty texts behind its count.
    for (auto& l : t.lines[e]) l = "";
    // The ARCHIVE.CIF entry has 9 strings, so n is min(9, 10) = 9; an eleventh string in an entry
    // would be dropped here.
    const std::size_t n = std::min(entries[e].size(), t.lines[e].size());
    for (std::size_t i = 0; i < n; ++i) t.lines[e][i] = entries[e][i];
    t.count[e] = static_cast<int>(n);
  }
}

void write_CLA_help() {
  // Refilling at each call means that no caller has to prepare the table first.
  set_CLA_help_lines();
  for (std::size_t e = 0; e < CLA_help_lines.lines.size(); ++e) {
    for (int i = 0; i < CLA_help_lines.count[e]; ++i) write_info(CLA_help_lines.lines[e][static_cast<std::size_t>(i)].trimmed());
    write_info("");
  }
}

void write_version_info() {
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const auto item = [](std::string_view name, std::string_view value) {
    std::string label = std::string("   > ").append(name);
    // Puts the colons in one column: "   > Author" has 11 characters and gets 16 blanks. A name of
    // more than 22 characters would be cut, as the prefix takes 5 of the 27.
    label.resize(27, ' ');
    write_info(label.append(": ").append(vx::rt::trim(value)));
  };
  write_info("");
  item("TABRIX version", Tabrix_Screen::program_version);
  item("Author", s.program_author);
  // The stamps of this build, made by the compiler that built it.
  item("Compilation date", std::string(__DATE__).append("  at ").append(__TIME__));
#if defined(__clang__)
  // Clang defines __GNUC__ too, so its own macro has to be tested first, or a clang build would be
  // reported as g++.
  item("C++ compiler", std::string("clang++ ").append(__clang_version__));
#elif defined(__GNUC__)
  item("C++ compiler", std::string("g++ ").append(__VERSION__));
#else
  item("C++ compiler", "?");
#endif
  // The test for empty comes first because front() needs at least one character. A text that
  // begins with "?" counts as not set and gives no line.
  if (!s.compiler_option.empty() && s.compiler_option.front() != '?') item("Option", s.compiler_option);
  item("ORVL version", "5.0 (VX)");
  write_info("");
}

namespace {

// With only some keywords requested this is false: write_help then leaves out the about text and
// the argument list, manual_file only the about text.
bool all_keywords_requested() {
  return Tabrix_Keyword_Vocabulary::keyword_table.requested_count == Tabrix_Keyword_Vocabulary::Keyword_Count;
}

}  // namespace

void write_help() {
  Tabrix_Debug::trace_routine("write_help");
  const bool all = all_keywords_requested();
  if (all) Tabrix_Keyword_Help::write_about();
  Tabrix_Keyword_Help::write_keywords_help();
  if (all) {
    write_info(" >>> List of TABRIX commands line arguments :");
    write_info("     ----------------------------------------");
    write_info("");
    write_CLA_help();
    write_info("");
    write_info("");
    write_info("   TABRIX manual stored in TABRIX_manual.txt file. ");
    write_info("");
  }
  // The header declares this function as one that does not return, and this call is what keeps
  // that promise.
  Tabrix_Screen::end_program(0);
}

void manual_file(bool from_menu) {
  Tabrix_Screen::attach_log("tabrix_manual.txt", false);
  Tabrix_Banner::write_manual_header();
  // write_help ends the run, so everything below is reached from the start menu only. There the
  // argument list is written whatever keywords are requested.
  if (!from_menu) write_help();
  if (all_keywords_requested()) Tabrix_Keyword_Help::write_about();
  Tabrix_Keyword_Help::write_keywords_help();
  write_info("");
  write_info(" >>> List of TABRIX commands line arguments :");
  write_info("     -----------------------------------------");
  write_info("");
  write_CLA_help();
  // The log goes back before the note is written, so the note lands in tabrix.log and not in the
  // manual.
  const bool stored = Tabrix_Screen::attach_log("tabrix.log", true);
  write_info("");
  if (stored) write_info("   TABRIX manual stored in TABRIX_manual.txt file. ");
  write_info("");
  Tabrix_Banner::write_manual_header();
}

void write_keys_file() {
  // Writes to the log as it stands; keys_file attaches tabrix_keys.txt before it comes here.
  Tabrix_Keyword_Vocabulary::keys_on_line();
  write_info("");
  write_info("");
  write_info("   TABRIX keys stored in TABRIX_KEYS.txt file. ");
  write_info("");
  Tabrix_Screen::end_program(0);
}

void keys_file(bool from_menu) {
  if (!from_menu) {
    Tabrix_Screen::attach_log("tabrix_keys.txt", false);
    Tabrix_Banner::write_manual_header();
    // Does not return, so the call below serves the start menu alone and can pass a fixed true.
    write_keys_file();
  }
  documentation_file("tabrix_keys.txt", true, &Tabrix_Keyword_Vocabulary::keys_on_line,
                     "   TABRIX keys stored in TABRIX_keys.txt file. ", true);
}

void CLA_file(bool from_menu) {
  const auto body = [] {
    write_info("");
    write_info(" >>> List of TABRIX commands line arguments :");
    write_info("     ----------------------------------------");
    write_info("");
    write_CLA_help();
  };
  if (from_menu) {
    documentation_file("tabrix_cla.txt", true, body, "   TABRIX commands line arguments stored in TABRIX_cla.txt file. ",
                       false);
  } else {
    // The command line frames the list with 41 hyphens and its own closing line.
    documentation_file(
        "tabrix_cla.txt", false,
        [] {
          write_info("");
          write_info(" >>> List of TABRIX commands line arguments :");
          write_info("     -----------------------------------------");
          write_info("");
          write_CLA_help();
        },
        "TABRIX commands line arguments are stored in the TABRIX_cla.txt file.", false);
  }
}

}  // namespace Tabrix_Command_Line_Help
