// Every screen and log line goes through here, so the listing and the log file stay alike.
#include "shell/Tabrix_Shell.hpp"

#include <string>

#include "cif_writers/Tabrix_Archive_Assembly.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "cif_writers/Tabrix_SHELXL_Job.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_HTML_Guide.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Batch.hpp"
#include "keywords/Tabrix_Interactive.hpp"
#include "keywords/Tabrix_Keyword_Files.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "readers/Tabrix_Archive_Completion.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "reflections/Tabrix_Reflection_Import.hpp"
#include "report/Tabrix_Report_Body.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "shell/Tabrix_Debug.hpp"
#include "Staged_Output.hpp"
#include "shell/Tabrix_File_Names.hpp"
#include "shell/Tabrix_Outside_Programs.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Tabrix_Shell {

namespace {

// Takes a session from the command line to the exit status. tabrix_main resets the state, sorts
// the typed words into command and switches, reads the settings, has decide_main_word pick one
// Main_Word, opens the log, and then does that job or enters start_menu. Lines said through
// write_info go to the screen and, while log_unit is above 0, to the file the channel holds, which
// attached_file names unless it is tabrix.log. Endings go through end_program, which closes the
// files and lets path_refused force status 1; only a failing log stops the run directly.
constexpr std::size_t Text_Length = 256;
constexpr int Max_Arguments = 10;
constexpr int Screen_Unit = 6;
constexpr int Keyboard_Unit = 5;

std::string cut(std::string_view s, std::size_t n = Text_Length) { return std::string(s.substr(0, std::min(n, s.size()))); }

// A word shorter than the head compares as different, so no length test is needed: "PA" doesn't
// begin with "PAT".
bool begins_with(std::string_view word, std::string_view head) { return word.substr(0, head.size()) == head; }

// The three characters after the last point; a word without a point gives its first three.
std::string extension3(std::string_view word) {
  // The last point counts: "A.B.P4P" gives P4P and "X.RAWS" gives RAW. Since a word without a
  // point gives its first three characters, the bare word RAW also reads as RAW.
  const std::size_t p = word.rfind('.');
  if (p == std::string_view::npos) return cut(word, 3);
  return cut(word.substr(p + 1), 3);
}

// The text between the first and the last double quote, when the word holds two at different places.
std::string without_quotes(const std::string& word) {
  const std::size_t a = word.find('"');
  const std::size_t b = word.rfind('"');
  // a == b means a single quote, which encloses nothing; the word then stays as it is. With two,
  // "my file.cif" loses its quotes and keeps its blank.
  if (a == std::string::npos || a == b) return word;
  return word.substr(a + 1, b - a - 1);
}

void write_screen(std::string_view line) { vx::rt::write_line(Screen_Unit, line); }

// The documentation file the output channel holds in place of tabrix.log (written through its work file, put under
// its name when the channel leaves it); empty while the channel holds tabrix.log.
std::string attached_file;

std::string log_name() { return attached_file.empty() ? std::string("tabrix.log") : attached_file; }

// The log's failure as the user can act on it: a refusal of the folder asks to check its permissions, any other
// cause (a full disk) is named.
std::string log_failure_line(const vx::rt::IoStatus& st) {
  const std::string cause = Staged_Output::Cause(st);
  const std::string head = std::string(" Unable to write in ").append(log_name()).append(" file. ");
  // An unknown cause takes the permission wording too, so the line never ends on an empty reason.
  if (cause.empty() || cause == "Permission denied") return head + "Please check permissions in the current folder !";
  return head + cause + " !";
}

// The channel's file leaves it: a documentation file is put under its name (the status says whether it could be),
// tabrix.log is closed.
vx::rt::IoStatus release_log() {
  // Both halves of the channel's state are copied and then cleared before the file is closed or
  // committed. A caller that reports a failure afterwards therefore doesn't write into the file
  // just given up, but it must have kept the name itself.
  const int unit = log_unit;
  const std::string file = attached_file;
  log_unit = 0;
  attached_file.clear();
  // Nothing is attached, so there is nothing to close and the default status goes back.
  if (unit <= 0) return {};
  if (file.empty()) return vx::rt::close(unit);
  return Staged_Output::Commit(unit, file);
}

void stop_on_log_failure() {
  // The message needs log_unit and attached_file as they are, so it comes before both are cleared.
  // It can't use write_info, which would fail on the same unit and call this function again.
  write_screen(log_failure_line(vx::rt::unit_failure(log_unit)));
  write_screen(" Program will be stopped !");
  const int unit = log_unit;
  log_unit = 0;
  if (attached_file.empty()) {
    vx::rt::close(unit);
  } else {
    // The text is incomplete after a failed write, so the work file is dropped and not put under
    // the document's name.
    Staged_Output::Discard(unit, attached_file);
    attached_file.clear();
  }
  vx::rt::flush_all();
  // Stops here and not through end_program, whose closing steps may still say something through
  // the channel that has just failed.
  vx::rt::stop(1);
}

}  // namespace

void write_info(std::string_view text, int n) {
  // The count is clamped to the text, so a caller may ask for more characters than there are; a
  // negative count gives an empty part and thus the line of three blanks.
  std::string_view part = text.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(n, static_cast<int>(text.size())))));
  std::string line = "  ";
  if (vx::rt::len_trim(part) == 0) {
    line += ' ';
  } else {
    line += part;
  }
  write_screen(line);
  if (log_unit > 0) {
    // The flush follows only a good write, and a failure of either ends the run in
    // stop_on_log_failure.
    if (vx::rt::write_line(log_unit, line).error() || vx::rt::flush(log_unit).error()) stop_on_log_failure();
  }
}

void write_info(std::string_view text) { write_info(text, vx::rt::len_trim(text)); }

int count_words(std::string_view text) {
  // adjustl moves the first word to the front, so the count can start at 1 for it and the loop
  // only has to find later starts.
  std::string work = vx::rt::adjustl(cut(text, 256000));
  if (vx::rt::len_trim(work) == 0) return 0;
  int count = 1;
  std::size_t s = 1;
  const std::size_t q = work.find('"');
  if (q != std::string::npos) {
    work = work.substr(q + 1);
    const std::size_t q2 = work.find('"');
    // Without a closing quote the scan covers the whole rest: for a "b c the rest is b c, s is 1,
    // and the c found at place 3 makes the count 2.
    s = q2 == std::string::npos ? 1 : q2 + 2;
  }
  const std::size_t L = static_cast<std::size_t>(vx::rt::len_trim(work));
  // The closing quote ended the line, so no word can follow and the first count stands.
  if (L < s) return count;
  for (std::size_t p = s; p <= L; ++p) {
    if (work[p - 1] != ' ' && p != 1 && work[p - 2] == ' ') ++count;
  }
  return count;
}

std::string read_keyboard_line() {
  for (;;) {
    std::string line;
    const vx::rt::IoStatus st = vx::rt::read_line(Keyboard_Unit, line);
    if (st.code != 0) {
      write_info(" => End of the keyboard input: the program is stopped.");
      end_program(1);
    }
    // Cut before the blank test, so a line whose first 256 characters are blank is skipped like an
    // empty one.
    line = cut(line);
    if (vx::rt::len_trim(line) != 0) return line;
  }
}

void write_read_error(std::string_view line) {
  const std::string middle = std::string("   >> Error reading file at line: ").append(vx::rt::trim(line)).append(" !");
  // Written without write_info, so these lines lack its two leading blanks; the same three go to
  // the channel below.
  for (const std::string& l : {std::string(" "), middle, std::string(" ")}) write_screen(l);
  if (log_unit > 0) {
    for (const std::string& l : {std::string(" "), middle, std::string(" ")}) vx::rt::write_line(log_unit, l);
  }
}

void write_alloc_error(std::string_view name) {
  write_info(std::string("! Problem to allocate memory for ").append(vx::rt::trim(name)).append(" array. Program will be stopped!"));
  end_program(1);
}

void write_log_open_error() {
  write_info("");
  write_info("  !! Problem opening tabrix.log file. Please exit other instances of TABRIX. !!");
  write_info("  !! Program will be stopped. !!");
  write_info("");
  end_program(1);
}

void write_file_error(std::string_view name, bool opening, std::string_view cause) {
  write_info(std::string(opening ? "Error opening the file: " : "Error writing the file: ")
                 .append(vx::rt::trim(name)).append(" (").append(cause).append(")"));
  // The run isn't stopped here: the mark waits for end_program, which then gives status 1.
  path_refused = true;
}

int open_result_unit(const std::string& name, bool append) {
  const int unit = vx::rt::free_unit();
  if (unit < 0) {
    write_file_error(name, true, "no free unit");
    return -1;
  }
  const vx::rt::IoStatus opened = Staged_Output::Open(unit, name, append);
  if (!opened.ok()) {
    write_file_error(name, true, Staged_Output::Cause(opened));
    return -1;
  }
  return unit;
}

// Must get the name that open_result_unit was given for this unit, as write_result_file does.
bool commit_result_unit(int unit, const std::string& name) {
  const vx::rt::IoStatus st = Staged_Output::Commit(unit, name);
  if (!st.ok()) write_file_error(name, false, Staged_Output::Cause(st));
  return st.ok();
}

bool write_result_file(const std::string& name, const std::vector<std::string>& lines, bool append) {
  const int unit = open_result_unit(name, append);
  if (unit < 0) return false;
  for (const std::string& l : lines) {
    if (!vx::rt::write_line(unit, l).ok()) break;  // the unit keeps its failure for the commit
  }
  // Also called when the loop broke off: the commit then fails on the unit's kept failure and
  // writes the one error line for the file.
  return commit_result_unit(unit, name);
}

void not_available(std::string_view what) {
  write_info(std::string(" => Not available in this build: ").append(vx::rt::trim(what)));
  path_refused = true;
}

bool test_file_exist(std::string_view name, std::string_view mode) {
  const std::string file = vx::rt::trim(name);
  if (!file.empty() && vx::rt::file_exists(file)) return true;
  // The report is asked for by the mode; any other mode, an empty one included, makes this a
  // silent test.
  if (mode.substr(0, 3) == "out") {
    write_info("");
    write_info(std::string(" >>> ").append(file).append(" does not exist !"));
    write_info("");
  }
  return false;
}

void end_program(int code) {
  // The trace, the CIF result file and the session record are closed while the channel is still
  // open, so that what they say can reach the log. Releasing the channel earlier would leave such
  // lines on the screen only.
  Tabrix_Debug::close_debug_file();
  // tabrix.cif takes its name before the end: a failure is said in the log and decides the status.
  if (!Tabrix_CIF_Output::close_CIF_result_file()) code = 1;
  Tabrix_Interactive::close_record_file();
  if (log_unit > 0) {
    // Kept because release_log clears attached_file. The name picks the wording below, and by then
    // the channel is empty, so either message appears on the screen alone.
    const std::string file = attached_file;
    if (const vx::rt::IoStatus st = release_log(); st.error()) {
      if (file.empty()) {
        write_screen(log_failure_line(st));
      } else {
        write_file_error(file, false, Staged_Output::Cause(st));
      }
      code = 1;
    }
  }
  vx::rt::flush_all();
  // path_refused wins over the code, so a refusal met early in a run that otherwise went well
  // still gives 1.
  vx::rt::stop(path_refused ? 1 : code);
}

void reset_shell() {
  // take_command_line changes only the switches its words name, so all of them must start from
  // their defaults.
  command = Command_Line_Record{};
  switches = Command_Line_Switches{};
  path_refused = false;
  // The two conditions exclude each other: a staged document is discarded, while tabrix.log is
  // simply closed and keeps its lines.
  if (log_unit > 0 && !attached_file.empty()) Staged_Output::Discard(log_unit, attached_file);
  if (log_unit > 0 && attached_file.empty()) vx::rt::close(log_unit);
  log_unit = 0;
  attached_file.clear();
}

bool take_command_line(const std::vector<std::string>& words) {
  // Ten words pass and eleven are refused. The test comes before anything is stored, so a refused
  // line leaves command and switches as they were.
  if (words.size() > static_cast<std::size_t>(Max_Arguments)) {
    write_info("");
    write_info(" Number of arguments in the command line too large (max. = 10) !");
    write_info(" Program will be stopped.");
    write_info("");
    return false;
  }
  Command_Line_Record& c = command;
  Command_Line_Switches& s = switches;
  c.command_argument.clear();
  c.command_line = ' ';
  for (const std::string& w : words) {
    c.command_argument.push_back(cut(w));
    // The line starts as one blank that trim removes, and a blank is put before each word, so the
    // words a and b give " a b".
    c.command_line = vx::rt::trim(c.command_line).append(" ").append(vx::rt::trim(c.command_argument.back()));
  }
  c.command_argument_count = static_cast<int>(words.size());
  // Kept as given for the trace, because command_line is built again further down without the
  // option words.
  c.full_command_line = c.command_line;

  // The last word of each group that is taken out of the line.
  enum Group { Debug, No_Out, Hkl, Cifdep, Acta, Pymol, Squeeze, Groups };
  // Positions count from 1, so 0 can mean that no word of the group was met.
  int last[Groups] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= c.command_argument_count; ++i) {
    // The typed word is kept beside its capitals: the comparisons use w, while file names are cut
    // from typed and keep their spelling.
    const std::string& typed = c.command_argument[static_cast<std::size_t>(i - 1)];
    const std::string w = vx::rt::trim(vx::rt::upper(typed));
    if ((begins_with(w, "DEBUG") && w.size() >= 5) || w == "LOG") {
      s.debug_mode = s.debug_level_1 = true;
      // The levels add up: DEBUG sets level 1, DEBUG_2 levels 1 and 2, DEBUG_3 all three.
      if (w == "DEBUG_2") s.debug_level_2 = true;
      if (w == "DEBUG_3") s.debug_level_2 = s.debug_level_3 = true;
      last[Debug] = i;
    } else if (w == "NO_OUT") {
      s.results_output = false;
      last[No_Out] = i;
    } else if (w == "NO_HKL" || w == "INCLUDE_HKL") {
      // The later word decides: NO_HKL followed by INCLUDE_HKL leaves the switch true.
      s.include_HKL_file = w == "INCLUDE_HKL";
      s.include_HKL_from_command_line = 1;
      last[Hkl] = i;
    } else if (w == "CIFDEP") {
      s.CIF_deposition = true;
      last[Cifdep] = i;
    } else if (w == "ACTA") {
      s.CIF_publication_text = true;
      last[Acta] = i;
    } else if (w == "PYMOL") {
      s.create_CIF_PYMOL = true;
      last[Pymol] = i;
    } else if (w == "NO_SQUEEZE" || w == "NO_SQZ") {
      s.include_SQUEEZE = false;
      last[Squeeze] = i;
    } else if (begins_with(w, "RAW=")) {
      // 4 is the length of "RAW=", as of the other three prefixes: RAW=My.raw gives My.raw. These
      // words get no place in last, so they stay in command_line.
      s.import_RAW_file_name = vx::rt::trim(typed.substr(4));
      s.RAW = true;
    } else if (begins_with(w, "ABS=")) {
      s.import_ABS_file_name = vx::rt::trim(typed.substr(4));
    } else if (begins_with(w, "HKL=")) {
      s.import_HKL_file_name = vx::rt::trim(typed.substr(4));
      // Tested in capitals, so crystal_4.hkl is recognised as well; the stored name keeps its own
      // case.
      if (vx::rt::upper(s.import_HKL_file_name).find("_4.HKL") != std::string::npos) {
        s.TWINABS_file = true;
        s.absorption_program = "TWINABS";
      }
      s.HKL_given = true;
    } else if (begins_with(w, "P4P=")) {
      s.p4p_file_name = vx::rt::trim(typed.substr(4));
      s.P4P = true;
    } else if (begins_with(w, "PAT")) {
      // PAT alone leaves pdp_beam as it was; only PAT_X and PAT_N choose a beam.
      s.command_line_create_PAT_PRF = s.create_PAT_PRF = true;
      if (w == "PAT_X") s.pdp_beam = "x-rays";
      if (w == "PAT_N") s.pdp_beam = "neutrons";
    }
  }
  bool any = false;
  for (int g : last) any = any || g != 0;
  // When no option word was met, the line and its count stay as first built.
  if (any) {
    c.command_line = ' ';
    for (int i = 1; i <= c.command_argument_count; ++i) {
      bool out = false;
      // The word's place is compared with each group's last place; the zeros of unused groups
      // never match, since i starts at 1.
      for (int g : last) out = out || g == i;
      if (out) continue;
      c.command_line = vx::rt::trim(c.command_line).append(" ").append(vx::rt::trim(c.command_argument[static_cast<std::size_t>(i - 1)]));
      write_screen(std::string(" ").append(vx::rt::trim(c.command_line)));
    }
    c.command_argument_count = count_words(c.command_line);
  }
  // Only this copy is in capitals, for the comparisons in decide_main_word; command_argument[0]
  // keeps the spelling that a file name needs.
  c.first_argument = c.command_argument.empty() ? std::string() : vx::rt::trim(vx::rt::upper(c.command_argument[0]));
  return true;
}

Main_Word decide_main_word() {
  Command_Line_Record& c = command;
  // Also the case when the line held nothing but option words: DEBUG alone is taken out, the line
  // is blank and the menu comes up.
  if (vx::rt::len_trim(c.command_line) == 0) return Main_Word::None;
  const std::string& w = c.first_argument;
  // The whole words are tested before the extension, so that P4P typed alone isn't mistaken for a
  // file with that ending.
  if (w == "HELP" || w == "MAN") return Main_Word::Help;
  if (begins_with(w, "HTML")) return Main_Word::Html;
  if (w == "NEWS") return Main_Word::News;
  if (w == "KEY" || w == "KEYS") return Main_Word::Keys;
  if (w == "CLA") return Main_Word::Cla;
  if (w == "P4P") return Main_Word::P4P;
  // The option form is caught here as well: a first word RAW=DATA.RAW ends in RAW and starts the
  // conversion.
  const std::string ext = extension3(w);
  if (ext == "P4P") return Main_Word::P4P_File;
  if (ext == "RAW") return Main_Word::Raw_File;
  // Longer words that begin with REPORT are accepted; first_argument is handed on whole to the
  // report driver, so the rest of the word isn't lost.
  if (begins_with(w, "REPORT")) return Main_Word::Report;
  if (begins_with(w, "ARCHIVE.CIF")) return Main_Word::Archive_Cif;
  if (begins_with(w, "CREATE_ARCHIVE")) return Main_Word::Create_Archive;
  if (begins_with(w, "SOLVE_TO_INS") || begins_with(w, "CREATE_INS")) return Main_Word::Solve_To_Ins;

  // A keyword or structure file: the name keeps the spelling it was typed with, the system being case-sensitive.
  std::string name = vx::rt::trim(c.command_argument[0]);
  if (name.find('.') != std::string::npos) {
    name = without_quotes(name);
  } else {
    // A name without a point is taken as a keyword file: data becomes data.qvl.
    name += ".qvl";
  }
  const std::string found = Tabrix_File_Names::resolve_file_name(name);
  if (found.empty()) test_file_exist(name, "out");  // says that it does not exist
  // Empty when nothing was found. Input_File is returned all the same, and the reader then gets
  // the empty name.
  c.input_file_name = found;
  return Main_Word::Input_File;
}

void open_log() {
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // write_log_open_error ends the program, so the assignment below is reached only with a
  // connected unit.
  if (unit < 0 || vx::rt::open(unit, "tabrix.log", o).error()) write_log_open_error();
  log_unit = unit;
}

bool attach_log(std::string_view file, bool append) {
  // Taken before release_log, which clears attached_file; it is empty when the channel held
  // tabrix.log or nothing.
  const std::string left = attached_file;
  // The file held until now is committed or closed before the next one is opened, so the channel
  // never holds two files.
  const vx::rt::IoStatus released = release_log();
  const int unit = vx::rt::free_unit();
  if (file == "tabrix.log") {
    vx::rt::OpenOptions o;
    // "unknown" accepts a log that exists or not, and with the position set below, its lines are
    // kept; "replace" starts an empty one.
    o.status = append ? "unknown" : "replace";
    o.action = "write";
    if (append) o.position = "append";
    if (unit < 0 || vx::rt::open(unit, std::string(file), o).error()) write_log_open_error();
    log_unit = unit;
  } else {
    // A documentation file takes its name only whole, when the channel leaves it.
    const vx::rt::IoStatus st =
        unit < 0 ? vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"} : Staged_Output::Open(unit, file, append);
    if (!st.ok()) {
      // Goes into the branch above, which either attaches the log or ends the program, so the call
      // can't nest further.
      attach_log("tabrix.log", true);  // the refusal stays in the log
      write_file_error(file, true, Staged_Output::Cause(st));
      end_program(1);
    }
    log_unit = unit;
    // The name is set only after a good opening: a name without its unit would make a later
    // release treat the channel as a staged document.
    attached_file = std::string(file);
  }
  // Said in the file the channel holds now.
  if (released.error() && !left.empty()) write_file_error(left, false, Staged_Output::Cause(released));
  // Lets the caller hold back its message about a stored file when the commit failed, as the news
  // choice of start_menu does.
  return !released.error();
}

void write_argument_echo() {
  const Command_Line_Record& c = command;
  if (c.command_argument_count == 0) return;
  write_info("");
  // The text is exactly 23 characters long, so its last blank is kept; the form without a count
  // would trim it.
  write_info("  . TABRIX arguments : ", 23);
  // The count may come from count_words on the rebuilt line, where one argument with blanks inside
  // counts as several. The second bound keeps the index within the stored words.
  for (int i = 1; i <= c.command_argument_count && i <= static_cast<int>(c.command_argument.size()); ++i) {
    const std::string n = vx::rt::sformat("(i2)", i);
    write_info(std::string("     . arg. ").append(n).append(": ").append(vx::rt::trim(c.command_argument[static_cast<std::size_t>(i - 1)])));
  }
  write_info("");
  if (!switches.p4p_file_name.empty()) write_info(std::string("       P4P file name : ").append(switches.p4p_file_name));
  if (!switches.import_HKL_file_name.empty()) write_info(std::string("       HKL file name : ").append(switches.import_HKL_file_name));
  if (!switches.import_ABS_file_name.empty()) write_info(std::string("       ABS file name : ").append(switches.import_ABS_file_name));
  if (switches.CREATE_ARCHIVE) {
    write_info("  . Create_archive options  : ", 30);
    write_info(std::string("        - include hkl file   : ").append(switches.include_HKL_file ? "Y" : "N"));
    write_info(std::string("        - include squeeze    : ").append(switches.include_SQUEEZE ? "Y" : "N"));
  }
}

namespace {

// Gives the wording for the refusal at the end of tabrix_main. A word without a phrase here gives
// an empty text, not a null pointer.
const char* one_shot_name(Main_Word w) {
  switch (w) {
    case Main_Word::Help: return "the user's guide (HELP/MAN)";
    case Main_Word::Html: return "the HTML user's guide";
    case Main_Word::News: return "the news (NEWS)";
    case Main_Word::Keys: return "the keyword list (KEYS)";
    case Main_Word::Cla: return "the command-line help (CLA)";
    case Main_Word::P4P:
    case Main_Word::P4P_File: return "the import of a P4P file";
    case Main_Word::Raw_File: return "the conversion of a RAW file";
    case Main_Word::Report: return "the structural report (REPORT)";
    case Main_Word::Archive_Cif: return "the archive completion (ARCHIVE.CIF)";
    case Main_Word::Create_Archive: return "the archive assembly (CREATE_ARCHIVE)";
    case Main_Word::Solve_To_Ins: return "the SHELXL input from a solution (SOLVE_TO_INS)";
    default: return "";
  }
}

}  // namespace

void start_menu() {
  // Runs until something ends the program: every choice that returns brings the menu back.
  for (;;) {
    std::string choice;
    if (switches.skip_start_menu) {
      choice = '1';
      // Cleared at once, so the menu is skipped a single time; left set, interactive mode would
      // start again each time it returned.
      switches.skip_start_menu = false;
    } else {
      write_info("");
      write_info("  ****           TABRIX main menu          ****");
      write_info("");
      write_info("     1. Interactive mode");
      write_info("     2. Read keywords list from input file");
      write_info("     3. User's guide");
      write_info("     4. List of keywords");
      write_info("     5. List of command line arguments");
      write_info("     6. What's new in Tabrix ?");
      write_info("     7. Tabrix web site");
      write_info("     0. Stop");
      write_info("");
      write_info("    Enter your choice [def=1] : ", 32);
      std::string line;
      // The end of the input at the menu ends the session as a stop word does.
      if (vx::rt::read_line(Keyboard_Unit, line).code != 0) end_program(0);
      // Only the first four characters are looked at: "  3" gives 3, and a blank line falls to the
      // default 1.
      choice = vx::rt::trim(vx::rt::adjustl(cut(line, 4)));
      if (choice.empty()) choice = '1';
    }
    if (choice == "0" || choice == "x" || choice == "X" || choice == "xx" || choice == "XX" || choice == "xX" ||
        choice == "Xx") {
      end_program(0);
    }
    // An answer that fits none of the branches does nothing, and the menu is shown again.
    if (choice == "1") {
      Tabrix_Interactive::interactive_mode();
    } else if (choice == "2") {
      Tabrix_Interactive::keyboard_mode = false;
      // The requests are run only when the reader says true; otherwise the menu returns.
      if (Tabrix_Keyword_Files::read_keywords_from_file("")) Tabrix_Batch::run_keywords();
    } else if (choice == "3") {
      Tabrix_Command_Line_Help::manual_file(true);
    } else if (choice == "4") {
      Tabrix_Command_Line_Help::keys_file(true);
    } else if (choice == "5") {
      Tabrix_Command_Line_Help::CLA_file(true);
    } else if (choice == "6") {
      // From here the lines of write_info go to the screen and into the news file, no longer into
      // tabrix.log.
      attach_log("tabrix_news.txt", false);
      Tabrix_Banner::write_manual_header();
      write_info("");
      Tabrix_News::write_tabrix_news("screen", Tabrix_Request_Keywords::requests.news_choice);
      // Going back to the log is what commits the news file, so its success is known only now.
      // Appending keeps the lines the log already had.
      const bool stored = attach_log("tabrix.log", true);
      write_info("");
      if (stored) write_info("   TABRIX news in TABRIX_news.txt file. ");
      write_info("");
    } else if (choice == "7") {
      Tabrix_Outside_Programs::launch_browser(program_web_address);
    }
  }
}

namespace {

// The command line in the trace: as given, word by word, then without the option words.
void write_command_line_trace() {
  Tabrix_Debug::open_debug_file();
  if (!switches.debug_mode) return;  // the trace could not be opened
  const Command_Line_Record& c = command;
  Tabrix_Debug::write_debug_line(std::string(" COMMAND LINE : ").append(vx::rt::trim(c.full_command_line)));
  for (std::size_t i = 0; i < c.command_argument.size(); ++i) {
    Tabrix_Debug::write_debug_line(std::string("  . arg_")
                                                      .append(vx::rt::sformat("(i1)", static_cast<int>(i + 1)))
                                                      .append(" : ")
                                                      .append(vx::rt::trim(c.command_argument[i])));
  }
  Tabrix_Debug::write_debug_line(" ");
  Tabrix_Debug::write_debug_line(std::string(" NEW COMMAND LINE : ").append(vx::rt::trim(c.command_line)));
}

}  // namespace

int tabrix_main() {
  reset_shell();
  Tabrix_Settings::set_global_defaults();
  std::vector<std::string> words;
  const int n = vx::rt::command_argument_count();
  // Argument 0 would be the program itself, so the words start at 1.
  for (int i = 1; i <= n; ++i) words.push_back(vx::rt::get_command_argument(i));
  if (!take_command_line(words)) {
    write_info("  Press <Enter> to stop.");
    std::string line;
    // Waits for a key and ignores the result: an ended input goes on to the stop in the same way.
    vx::rt::read_line(Keyboard_Unit, line);
    end_program(1);
  }
  if (switches.debug_mode) write_command_line_trace();
  Tabrix_Settings::read_setting_file();
  const Main_Word word = decide_main_word();
  take_main_word_decisions(word);
  // Lines said before this point by take_command_line and decide_main_word reach the screen only,
  // since log_unit is still 0.
  open_log();
  // Said once the log is open, so that the refusal stays in it.
  write_argument_echo();
  // Keys, Cla, Help and News finish in end_program, which doesn't return, so no break is needed
  // after them.
  switch (word) {
    case Main_Word::Keys:
      Tabrix_Command_Line_Help::keys_file(false);
      end_program(0);
    case Main_Word::Cla:
      Tabrix_Command_Line_Help::CLA_file(false);
      end_program(0);
    case Main_Word::Help:
      Tabrix_Command_Line_Help::manual_file(false);
      end_program(0);
    case Main_Word::News:
      // The channel stays on the news file until end_program commits it, so the closing remark
      // below is written into that file too.
      attach_log("tabrix_news.txt", false);
      Tabrix_Banner::write_manual_header();
      Tabrix_News::write_tabrix_news("text", Tabrix_Request_Keywords::requests.news_choice);
      write_info("");
      write_info("TABRIX news are stored in the TABRIX_news.txt file.");
      write_info("");
      end_program(0);
    case Main_Word::Html:
      Tabrix_Banner::write_manual_header();
      Tabrix_HTML_Guide::write_tabrix_HTML();
    default: break;
  }
  Tabrix_Banner::write_manual_header();
  switch (word) {
    case Main_Word::None: start_menu(); break;
    case Main_Word::P4P:
    case Main_Word::P4P_File: Tabrix_Import_CIF::run_P4P_import();
    case Main_Word::Raw_File:
      Tabrix_Data_Stores::allocate_HKL_arrays();
      Tabrix_Reflection_Import::READ_RAW_FILE("1");
      end_program(0);
    case Main_Word::Archive_Cif: {
      // The word is taken in capitals; the file is the folder's, in whatever case it has there.
      std::string archive = Tabrix_File_Names::resolve_file_name(vx::rt::trim(command.input_file_name));
      if (archive.empty()) archive = vx::rt::trim(command.input_file_name);
      // Said before the archive check makes its output files: a missing archive leaves nothing behind.
      if (!test_file_exist(archive, "out")) end_program(1);
      Tabrix_Keyword_Files::read_keywords_from_file(archive);
      Tabrix_Batch::run_keywords();
      // Runs after the keywords read from the same archive have been carried out; a false result
      // ends the run with status 1.
      if (!Tabrix_Archive_Completion::READ_AND_MODIF_ARCHIVE(archive)) end_program(1);
      write_info("");
      write_info(std::string("   >> ").append(Tabrix_Archive_Completion::completed_archive_name()).append(" file has been created."));
      Tabrix_Interactive::write_output_files_notes();
    }
    case Main_Word::Create_Archive:
      Tabrix_Archive_Assembly::create_archive_CIF_file();
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Input_File:
      // A missing file has been reported: its name is asked for.
      // A keyword file read into requests is run too, so that none of them is dropped unsaid.
      if (Tabrix_Keyword_Files::read_keywords_from_file(command.input_file_name)) Tabrix_Batch::run_keywords();
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Solve_To_Ins:
      Tabrix_Input_Files::input_files.solve_to_ins_anis = switches.ANIS;
      // A run that made no SHELXL file ends as a failure, so that a script never takes it for a job.
      if (!Tabrix_SHELXL_Job::create_INS_file_from_solve()) end_program(1);
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Report: {
      // The size is tested before the second word is read: REPORT alone gives an empty name,
      // REPORT "my file.cif" gives the name without quotes.
      const std::string archive = command.command_argument.size() >= 2 ? without_quotes(vx::rt::trim(command.command_argument[1])) : std::string();
      Tabrix_Report_Driver::set_command_line_report(command.first_argument, archive);
      if (!Tabrix_Report_Body::create_structural_report()) end_program(1);
      Tabrix_Interactive::write_output_files_notes();
    }
    default:
      // not_available also sets path_refused, so the run would end with status 1 even with another
      // code below.
      not_available(one_shot_name(word));
      end_program(1);
  }
  end_program(0);
}

}  // namespace Tabrix_Shell
