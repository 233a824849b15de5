// Decides what a command line asks for before anything runs, so a run started with arguments needs no prompt.
#include <algorithm>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Batch.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Request_Keywords_keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "rt/text.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Shell_internal.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Request_Keywords::Keyword_Writes {
static auto& requests = Request_Keywords_Access::values().requests;
}  // namespace Tabrix_Request_Keywords::Keyword_Writes
namespace Tabrix_Settings::Keyword_Writes {
static auto& settings = Keyword_Access::settings();
static auto& switches = Keyword_Access::switches();
}  // namespace Tabrix_Settings::Keyword_Writes

namespace {
// The writable way to the shell's values, used here only to set the input file name; everything
// else about the command line is just read.
auto& V = Tabrix_Shell::Shell_Access::values();
}  // namespace

namespace Tabrix_Shell {

using Tabrix_Settings::Command_Line_Switches;
using Tabrix_Settings::Keyword_Writes::switches;

namespace {

// A word shorter than head compares unequal, so no length test is needed. Only the start counts:
// "REPORT_TEXT" begins with "REPORT_TEX".
bool begins(std::string_view w, std::string_view head) { return w.substr(0, head.size()) == head; }

// The text between the first and the last double quote, when the word holds two at different places.
std::string unquoted(const std::string& word) {
  const std::size_t a = word.find('"');
  const std::size_t b = word.rfind('"');
  if (a == std::string::npos || a == b) return word;
  return word.substr(a + 1, b - a - 1);
}

// Free-format text items: blanks, commas and slashes end them; a slash ends the list.
std::vector<std::string> text_items(std::string_view text) {
  // "a,,b c/d" gives a, b and c: separators in a row make no empty item, and nothing behind the
  // slash is read.
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
    if (at >= text.size() || text[at] == '/') break;
    std::size_t e = at;
    while (e < text.size() && text[e] != ' ' && text[e] != ',' && text[e] != '/') ++e;
    items.emplace_back(text.substr(at, e - at));
    at = e;
  }
  return items;
}

// Arguments count from 1, and argument 1 is the main word itself. A number outside the list gives
// an empty text, so callers need no test of their own.
std::string argument(int i) {
  const std::vector<std::string>& a = command.command_argument;
  return i >= 1 && static_cast<std::size_t>(i) <= a.size() ? vx::rt::trim(a[static_cast<std::size_t>(i - 1)]) : "";
}

void help_names() {
  const std::string line = vx::rt::trim(vx::rt::adjustl(command.command_line));
  const std::size_t blank = line.find(' ');
  const std::vector<std::string> items =
      blank == std::string::npos ? std::vector<std::string>{} : text_items(std::string_view(line).substr(blank + 1));
  if (items.empty()) return;  // all 151
  const int n = std::min(static_cast<int>(items.size()), Tabrix_Keyword_Vocabulary::Keyword_Count);
  // The count is set first, held to the size of the vocabulary, then the names from index 0, in
  // capitals and cut to 19 characters. "HELP cell wave" sets 2, then CELL and WAVE.
  Tabrix_Keyword_Vocabulary::set_requested_count(n);
  for (int i = 0; i < n; ++i) {
    Tabrix_Keyword_Vocabulary::set_requested_name(static_cast<std::size_t>(i),
                                                  vx::rt::upper(items[static_cast<std::size_t>(i)].substr(0, 19)));
  }
}

void report_form() {
  Tabrix_Request_Keywords::Report_Request& r = Tabrix_Request_Keywords::Keyword_Writes::requests.report_request;
  const std::string& w = command.first_argument;
  Tabrix_Request_Keywords::add_request("CREATE_REPORT");
  // All four flags are set anew, so nothing stays from an earlier request. The plain word gives
  // the short HTML form and REPORT_LONG the long one; the text and LaTeX forms are long too and
  // turn HTML off.
  r.html_form = true;
  r.long_form = r.text_form = r.latex_form = false;
  if (begins(w, "REPORT_LONG")) r.long_form = true;
  if (begins(w, "REPORT_TEX") || begins(w, "REPORT_TXT")) {
    r.long_form = r.text_form = true;
    r.html_form = false;
  }
  if (begins(w, "REPORT_LATEX")) {
    r.long_form = r.latex_form = true;
    r.html_form = false;
  }
  // The count includes the main word, so below 2 no archive was named. A second argument that
  // yields no item leaves the name as it was.
  if (command.command_argument_count < 2) {
    r.archive_name = "archive.cif";
  } else {
    const std::vector<std::string> items = text_items(argument(2));
    if (!items.empty()) r.archive_name = items.front();
  }
}

void archive_list() {
  Command_Line_Switches& s = switches;
  s.CREATE_ARCHIVE = true;
  s.archive_CIF_list.clear();
  const int n = command.command_argument_count;
  if (n < 2) {
    s.archive_CIF_list = {"job.cif", "import.cif"};
  } else {
    // Name k is argument k + 1, and at most nine names are taken.
    for (int k = 1; k <= n - 1 && k < 10; ++k) {
      std::string name = argument(k + 1);
      const std::size_t point = name.find('.');
      if (point != std::string::npos) name.resize(point);
      s.archive_CIF_list.push_back(name + ".cif");
    }
    // A single name gets import.cif as its partner: "job1.res" gives job1.cif and import.cif,
    // while two or more names are taken as they come.
    if (n == 2) s.archive_CIF_list.push_back("import.cif");
  }
  Tabrix_Settings::Settings_Record& settings = Tabrix_Settings::Keyword_Writes::settings;
  // The request moves from results_output to archive_output. A second call would find
  // results_output already off and clear archive_output, so this must run once per command line.
  if (s.results_output) {
    s.results_output = false;
    settings.archive_output = true;
  } else {
    settings.archive_output = false;
  }
}

}  // namespace

// Only records what is wanted, in the shared switches, settings and keyword requests.
void take_main_word_decisions(Main_Word word) {
  Command_Line_Switches& s = switches;
  switch (word) {
    case Main_Word::Help:
      Tabrix_Request_Keywords::add_request("MAN");
      help_names();
      break;
    case Main_Word::Html:
      Tabrix_Request_Keywords::add_request("MAN_HTML");
      Tabrix_Request_Keywords::Keyword_Writes::requests.MAN_HTML_browse = begins(command.first_argument, "HTML_BROWSE");
      break;
    case Main_Word::News: s.NEWS = true; break;
    case Main_Word::Keys: Tabrix_Request_Keywords::add_request("LIST_KEYS"); break;
    case Main_Word::Cla: s.CLA = true; break;
    case Main_Word::P4P:
      s.P4P = true;
      // The bare word forgets any name, whereas P4P_File keeps one already set and takes the first
      // argument only when there is none.
      s.p4p_file_name.clear();
      break;
    case Main_Word::P4P_File:
      s.P4P = true;
      if (s.p4p_file_name.empty()) s.p4p_file_name = unquoted(argument(1));
      break;
    case Main_Word::Raw_File:
      s.RAW = true;
      s.import_RAW_file_name = unquoted(argument(1));
      break;
    case Main_Word::Report: report_form(); break;
    case Main_Word::Archive_Cif:
      s.ARCHIVE_CIF = true;
      // Eleven characters hold "archive.cif" exactly, so whatever follows them in the word is
      // dropped. The report request gets the same name.
      V.command.input_file_name = command.first_argument.substr(0, 11);
      Tabrix_Request_Keywords::Keyword_Writes::requests.report_request.archive_name = command.first_argument.substr(0, 11);
      break;
    case Main_Word::Create_Archive: archive_list(); break;
    case Main_Word::Solve_To_Ins:
      s.SOLVE_TO_INS = true;
      // Four letters in either case decide, so "anis" and "Anisotropic" both turn it on; without a
      // second argument it is turned off.
      s.ANIS = command.command_argument_count >= 2 && vx::rt::upper(argument(2).substr(0, 4)) == "ANIS";
      break;
    default: break;
  }
}

}  // namespace Tabrix_Shell
