// The calculator's start: the command line, the start menu and the one-shot runs it starts.
#include "app/shell/Tabrix_Shell.hpp"

#include <string>

#include "Staged_Output.hpp"
#include "app/keywords/Tabrix_Batch.hpp"
#include "app/keywords/Tabrix_Interactive.hpp"
#include "app/keywords/Tabrix_Keyword_Files.hpp"
#include "app/shell/Tabrix_Archive_Completion.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "cif_writers/Tabrix_Archive_Assembly.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "cif_writers/Tabrix_SHELXL_Job.hpp"
#include "help/Tabrix_Banner.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_Command_Line_Help.hpp"
#include "help/Tabrix_HTML_Guide.hpp"
#include "help/Tabrix_News.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "reflections/Tabrix_Reflection_Import.hpp"
#include "report/Tabrix_Report_Body.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "app/shell/Tabrix_Shell_internal.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Settings::Keyword_Writes {
// Turns the command line into one run of the calculator. tabrix_main resets the state, sets the
// defaults, takes the words, reads the settings file and lets the first word pick a Main_Word,
// which then opens the start menu or starts a single job. take_command_line, decide_main_word and
// the jobs share two records, the command line's and the switches, which are bound here as
// writable references. Most ways through end in end_program rather than in a return, so the
// closing work hangs on the closing step set by reset_shell and on run_program.
static auto& switches = Keyword_Access::switches();
}  // namespace Tabrix_Settings::Keyword_Writes


namespace {
// The writable side of the record that the header shows as the constant `command`. Functions that
// change the words write through V, and those that only print them read `command`.
auto& V = Tabrix_Shell::Shell_Access::values();
}  // namespace

namespace Tabrix_Shell {

using Tabrix_Settings::Command_Line_Switches;
using Tabrix_Settings::Keyword_Writes::switches;

using Tabrix_Screen::attach_log;
using Tabrix_Screen::count_words;
using Tabrix_Screen::end_program;
using Tabrix_Screen::not_available;
using Tabrix_Screen::open_log;
using Tabrix_Screen::program_web_address;
using Tabrix_Screen::test_file_exist;
using Tabrix_Screen::write_info;

namespace {

constexpr std::size_t Text_Length = 256;
// take_command_line refuses an eleventh word. Its message carries the 10 as plain text, so a new
// limit has to be changed there as well.
constexpr int Max_Arguments = 10;
constexpr int Screen_Unit = 6;
constexpr int Keyboard_Unit = 5;

// A text shorter than n comes back whole. The length counts bytes, so a multi-byte character at
// the limit can be split.
std::string cut(std::string_view s, std::size_t n = Text_Length) { return std::string(s.substr(0, std::min(n, s.size()))); }

// A word shorter than the head gives a shorter piece and compares unequal, so no length test is
// needed: "PA" does not begin with "PAT".
bool begins_with(std::string_view word, std::string_view head) { return word.substr(0, head.size()) == head; }

// The three characters after the last point; a word without a point gives its first three.
std::string extension3(std::string_view word) {
  // Only the last point counts, so "A.B.P4P" gives "P4P". A longer ending is cut, so "X.RAWDATA"
  // gives "RAW".
  const std::size_t p = word.rfind('.');
  if (p == std::string_view::npos) return cut(word, 3);
  return cut(word.substr(p + 1), 3);
}

// The text between the first and the last double quote, when the word holds two at different places.
std::string without_quotes(const std::string& word) {
  // Text outside the quotes is dropped as well: x"ab"y gives ab. A single quote mark has a equal
  // to b and leaves the word as it is, and an empty pair gives an empty text.
  const std::size_t a = word.find('"');
  const std::size_t b = word.rfind('"');
  if (a == std::string::npos || a == b) return word;
  return word.substr(a + 1, b - a - 1);
}

void write_screen(std::string_view line) { vx::rt::write_line(Screen_Unit, line); }

}  // namespace


// The files the layers above the screen keep open, closed at the end of the run: tabrix.cif takes its name first.
bool close_application_files() {
  // The result is kept first so that the record file is closed even when tabrix.cif could not be
  // stored. The return value speaks for tabrix.cif alone.
  const bool stored = Tabrix_CIF_Output::close_CIF_result_file();
  Tabrix_Interactive::close_record_file();
  return stored;
}

// Assigning fresh records puts each field back to its own initial value, so a second start in the
// same process, as in the tests, keeps no words or switches from the first.
void reset_shell() {
  V.command = Command_Line_Record{};
  switches = Command_Line_Switches{};
  Tabrix_Debug::set_debug_switches(Tabrix_Debug::Debug_Switches{});
  Tabrix_Screen::reset_screen();
  // Handed over as a function because the files it closes belong to layers above the screen. It
  // comes after reset_screen, so that the reset cannot undo it.
  Tabrix_Screen::set_closing_step(close_application_files);
}

// Works in two passes: the first stores the words, recognises the options and notes where some of
// them stand, the second joins the line again without those. Too many words are refused before
// anything is changed, so the record and the switches then keep their former values.
bool take_command_line(const std::vector<std::string>& words) {
  if (words.size() > static_cast<std::size_t>(Max_Arguments)) {
    write_info("");
    write_info(" Number of arguments in the command line too large (max. = 10) !");
    write_info(" Program will be stopped.");
    write_info("");
    return false;
  }
  Command_Line_Record& c = V.command;
  Command_Line_Switches& s = switches;
  c.command_argument.clear();
  // The line starts as one blank, and each step trims its end before adding a blank and a word: "
  // " becomes " A", then " A B". An empty word adds just a blank, which the next trim takes away.
  c.command_line = ' ';
  for (const std::string& w : words) {
    c.command_argument.push_back(cut(w));
    c.command_line = vx::rt::trim(c.command_line).append(" ").append(vx::rt::trim(c.command_argument.back()));
  }
  c.command_argument_count = static_cast<int>(words.size());
  c.full_command_line = c.command_line;

  // The last word of each group that is taken out of the line.
  enum Group { Debug, No_Out, Hkl, Cifdep, Acta, Pymol, Squeeze, Groups };
  // Positions count from 1, so 0 means that the group was not given. With two words of one group,
  // such as DEBUG then LOG, last[Debug] ends at 2 and word 2 is the one that leaves the line.
  int last[Groups] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= c.command_argument_count; ++i) {
    const std::string& typed = c.command_argument[static_cast<std::size_t>(i - 1)];
    // Options are matched in capitals, while file names are cut from the word as typed, since case
    // matters in file names.
    const std::string w = vx::rt::trim(vx::rt::upper(typed));
    if ((begins_with(w, "DEBUG") && w.size() >= 5) || w == "LOG") {
      // Starts from the switches in effect, so levels add up over several words: LOG after DEBUG_2
      // leaves level 2 on. DEBUG_3 brings level 2 with it.
      Tabrix_Debug::Debug_Switches d = Tabrix_Debug::switches;
      d.debug_mode = d.debug_level_1 = true;
      if (w == "DEBUG_2") d.debug_level_2 = true;
      if (w == "DEBUG_3") d.debug_level_2 = d.debug_level_3 = true;
      Tabrix_Debug::set_debug_switches(d);
      last[Debug] = i;
    } else if (w == "NO_OUT") {
      s.results_output = false;
      last[No_Out] = i;
    } else if (w == "NO_HKL" || w == "INCLUDE_HKL") {
      // Both words write the switch, so the later one on the line wins. The mark set next tells
      // that the choice was typed, also when it was a no.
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
      // The prefix has matched, so substr(4) stays in range, and "RAW=" alone gives an empty name.
      // The words with a file name have no entry in `last`: they stay in the command line and
      // count as arguments.
      s.import_RAW_file_name = vx::rt::trim(typed.substr(4));
      s.RAW = true;
    } else if (begins_with(w, "ABS=")) {
      s.import_ABS_file_name = vx::rt::trim(typed.substr(4));
    } else if (begins_with(w, "HKL=")) {
      s.import_HKL_file_name = vx::rt::trim(typed.substr(4));
      // The mark is looked for in capitals anywhere in the name, so "sample_4.hkl" selects
      // TWINABS, while "sample_1.hkl" leaves the absorption program alone.
      if (vx::rt::upper(s.import_HKL_file_name).find("_4.HKL") != std::string::npos) {
        s.TWINABS_file = true;
        s.absorption_program = "TWINABS";
      }
      s.HKL_given = true;
    } else if (begins_with(w, "P4P=")) {
      s.p4p_file_name = vx::rt::trim(typed.substr(4));
      s.P4P = true;
    } else if (begins_with(w, "PAT")) {
      // Any word that starts with PAT asks for the pattern, but only the exact words PAT_X and
      // PAT_N choose the beam. Another ending leaves the beam as it was.
      s.command_line_create_PAT_PRF = s.create_PAT_PRF = true;
      if (w == "PAT_X") s.pdp_beam = "x-rays";
      if (w == "PAT_N") s.pdp_beam = "neutrons";
    }
  }
  bool any = false;
  for (int g : last) any = any || g != 0;
  // Without a word to take out, the line and the count from the first pass stand as they are.
  if (any) {
    c.command_line = ' ';
    for (int i = 1; i <= c.command_argument_count; ++i) {
      bool out = false;
      for (int g : last) out = out || g == i;
      if (out) continue;
      c.command_line = vx::rt::trim(c.command_line).append(" ").append(vx::rt::trim(c.command_argument[static_cast<std::size_t>(i - 1)]));
      write_screen(std::string(" ").append(vx::rt::trim(c.command_line)));
    }
    // Only the line and its count shrink. command_argument still holds the option words, so the
    // count and the size of the list can differ from here on.
    c.command_argument_count = count_words(c.command_line);
  }
  // Taken from the stored list, which still has the option words in it, so the main word is
  // expected to be typed first.
  c.first_argument = c.command_argument.empty() ? std::string() : vx::rt::trim(vx::rt::upper(c.command_argument[0]));
  return true;
}

// The first test that fits wins, and a word that fits none is taken for a file name. Besides
// choosing the kind, the last branch fills input_file_name, so the call has a side effect and must
// follow take_command_line.
Main_Word decide_main_word() {
  Command_Line_Record& c = V.command;
  // A line that held nothing but option words is blank by now: "DEBUG" alone leads to the start
  // menu with the trace on.
  if (vx::rt::len_trim(c.command_line) == 0) return Main_Word::None;
  const std::string& w = c.first_argument;
  if (w == "HELP" || w == "MAN") return Main_Word::Help;
  if (begins_with(w, "HTML")) return Main_Word::Html;
  if (w == "NEWS") return Main_Word::News;
  if (w == "KEY" || w == "KEYS") return Main_Word::Keys;
  if (w == "CLA") return Main_Word::Cla;
  if (w == "P4P") return Main_Word::P4P;
  // A word without a point is judged by its first three characters, so "RAW=FRAME" as the first
  // word gives RAW and chooses the RAW conversion. P4P alone has been caught above, as its own
  // kind.
  const std::string ext = extension3(w);
  if (ext == "P4P") return Main_Word::P4P_File;
  if (ext == "RAW") return Main_Word::Raw_File;
  if (begins_with(w, "REPORT")) return Main_Word::Report;
  // Has to stand before the file branch, which would otherwise take archive.cif for an ordinary
  // input file.
  if (begins_with(w, "ARCHIVE.CIF")) return Main_Word::Archive_Cif;
  if (begins_with(w, "CREATE_ARCHIVE")) return Main_Word::Create_Archive;
  if (begins_with(w, "SOLVE_TO_INS") || begins_with(w, "CREATE_INS")) return Main_Word::Solve_To_Ins;

  // A keyword or structure file: the name keeps the spelling it was typed with, the system being case-sensitive.
  std::string name = vx::rt::trim(c.command_argument[0]);
  // "sample" becomes "sample.qvl", while "sample.cif" keeps its ending and only loses its quotes.
  if (name.find('.') != std::string::npos) {
    name = without_quotes(name);
  } else {
    name += ".qvl";
  }
  const std::string found = Tabrix_File_Names::resolve_file_name(name);
  if (found.empty()) test_file_exist(name, "out");  // says that it does not exist
  // Stays empty when no file was found. tabrix_main then passes the empty name to
  // read_keywords_from_file, just as menu choice 2 does.
  c.input_file_name = found;
  return Main_Word::Input_File;
}


void write_argument_echo() {
  const Command_Line_Record& c = command;
  if (c.command_argument_count == 0) return;
  write_info("");
  write_info("  . TABRIX arguments : ", 23);
  // The count may come from count_words on the rebuilt line instead of from the list, so the
  // second bound keeps the index inside the list.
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

// The text for not_available, used when the second switch of tabrix_main has no case for a word.
// None and Input_File have no text of their own and give an empty one.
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

// The loop has no exit of its own: it ends through end_program or through a called function that
// does not come back. An answer that fits no choice, such as "12", just brings the menu again.
void start_menu() {
  for (;;) {
    std::string choice;
    if (switches.skip_start_menu) {
      choice = '1';
      // Cleared at once, so the menu is skipped a single time and appears after interactive mode
      // returns.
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
      // Only the first four characters are looked at, leading blanks included: "  2" gives 2,
      // while an empty or blank answer becomes the default 1.
      choice = vx::rt::trim(vx::rt::adjustl(cut(line, 4)));
      if (choice.empty()) choice = '1';
    }
    if (choice == "0" || choice == "x" || choice == "X" || choice == "xx" || choice == "XX" || choice == "xX" ||
        choice == "Xx") {
      end_program(0);
    }
    if (choice == "1") {
      Tabrix_Interactive::interactive_mode();
    } else if (choice == "2") {
      // The keywords come from a file here, so keyboard mode is off before the first one is read.
      // They are run only when the reading reports success.
      Tabrix_Settings::set_keyboard_mode(false);
      if (Tabrix_Keyword_Files::read_keywords_from_file("")) Tabrix_Batch::run_keywords();
    } else if (choice == "3") {
      Tabrix_Command_Line_Help::manual_file(true);
    } else if (choice == "4") {
      Tabrix_Command_Line_Help::keys_file(true);
    } else if (choice == "5") {
      Tabrix_Command_Line_Help::CLA_file(true);
    } else if (choice == "6") {
      attach_log("tabrix_news.txt", false);
      Tabrix_Banner::write_manual_header();
      write_info("");
      Tabrix_News::write_tabrix_news("screen", Tabrix_Request_Keywords::requests.news_choice);
      // Turns the output back to tabrix.log, so the news text has to be written between the two
      // attach_log calls. The result decides whether the news file is announced.
      const bool stored = attach_log("tabrix.log", true);
      write_info("");
      if (stored) write_info("   TABRIX news in TABRIX_news.txt file. ");
      write_info("");
    } else if (choice == "7") {
      Tabrix_Outside_Programs::launch_browser(Tabrix_Settings::settings.browser.name, program_web_address);
    }
  }
}

namespace {

// The command line in the trace: as given, word by word, then without the option words.
void write_command_line_trace() {
  Tabrix_Debug::open_debug_file();
  if (!Tabrix_Debug::switches.debug_mode) return;  // the trace could not be opened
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

// The first switch serves the help words, which write their text and mostly end there; the second
// runs the jobs. Cases without a break count on the call before them not returning, as end_program
// does not, and the same holds for the missing return at the end. A new case needs one or the
// other.
int tabrix_main() {
  reset_shell();
  Tabrix_Start_Values::set_global_defaults();
  std::vector<std::string> words;
  const int n = vx::rt::command_argument_count();
  for (int i = 1; i <= n; ++i) words.push_back(vx::rt::get_command_argument(i));
  if (!take_command_line(words)) {
    // The pause keeps the message readable in a console window that closes together with the
    // program.
    write_info("  Press <Enter> to stop.");
    std::string line;
    vx::rt::read_line(Keyboard_Unit, line);
    end_program(1);
  }
  if (Tabrix_Debug::switches.debug_mode) write_command_line_trace();
  // Must follow set_global_defaults, whose resets would wipe out what the file sets.
  Tabrix_Start_Values::read_setting_file();
  const Main_Word word = decide_main_word();
  // Comes before the echo, which prints switches that this call sets, such as those of the
  // archive.
  take_main_word_decisions(word);
  open_log();
  // Said once the log is open, so that the refusal stays in it.
  write_argument_echo();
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
      // Unlike menu choice 6, nothing turns the output back to tabrix.log, since the run ends
      // right after the news.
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
      // Falls back to the name as given, so that the message about a missing file can name it.
      if (archive.empty()) archive = vx::rt::trim(command.input_file_name);
      // Said before the archive check makes its output files: a missing archive leaves nothing behind.
      if (!test_file_exist(archive, "out")) end_program(1);
      Tabrix_Keyword_Files::read_keywords_from_file(archive);
      Tabrix_Batch::run_keywords();
      if (!Tabrix_Archive_Completion::READ_AND_MODIF_ARCHIVE(archive)) end_program(1);
      write_info("");
      write_info(std::string("   >> ").append(Tabrix_Archive_Completion::completed_archive_name()).append(" file has been created."));
      Tabrix_Interactive::write_output_files_notes();
    }
    case Main_Word::Create_Archive:
      // The result needs no test: a failed assembly ends the run itself, and the function returns
      // nothing but true.
      Tabrix_Archive_Assembly::create_archive_CIF_file();
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Input_File:
      // A missing file has been reported: its name is asked for.
      // A keyword file read into requests is run too, so that none of them is dropped unsaid.
      if (Tabrix_Keyword_Files::read_keywords_from_file(command.input_file_name)) Tabrix_Batch::run_keywords();
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Solve_To_Ins:
      Tabrix_Input_Files::set_solve_to_ins_anis(switches.ANIS);
      // A run that made no SHELXL file ends as a failure, so that a script never takes it for a job.
      if (!Tabrix_SHELXL_Job::create_INS_file_from_solve()) end_program(1);
      Tabrix_Interactive::write_output_files_notes();
    case Main_Word::Report: {
      // The archive name is optional: "REPORT x.cif" gives x.cif, REPORT alone an empty name. The
      // whole first word is passed on too, because anything that begins with REPORT gets here and
      // its ending would otherwise be lost.
      const std::string archive = command.command_argument.size() >= 2 ? without_quotes(vx::rt::trim(command.command_argument[1])) : std::string();
      Tabrix_Report_Driver::set_command_line_report(command.first_argument, archive);
      if (!Tabrix_Report_Body::create_structural_report()) end_program(1);
      Tabrix_Interactive::write_output_files_notes();
    }
    default:
      not_available(one_shot_name(word));
      end_program(1);
  }
  end_program(0);
}

void run_program() {
  // Closes tabrix.cif when a stop is thrown through this function, where the lines after
  // tabrix_main are skipped. A destructor cannot hand back a result, so on a normal return the
  // explicit close below reports a failure. The destructor then closes again, so
  // close_CIF_result_file must bear a second call.
  struct Finish {
    Finish() = default;
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;
    ~Finish() { Tabrix_CIF_Output::close_CIF_result_file(); }
  } finish;
  tabrix_main();
  if (!Tabrix_CIF_Output::close_CIF_result_file()) vx::rt::stop(1);
}

}  // namespace Tabrix_Shell
