// The calculator's shell: screen and log lines, the command line, the start menu and the refusals of paths not built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Shell {

// The words of the command line as the system gave them, each cut at 256 characters.
struct Command_Line_Record {
  std::vector<std::string> command_argument;  // at most 10
  int command_argument_count = 0;
  std::string command_line;    // " A B C": a blank, then the words kept, joined by single blanks
  std::string full_command_line;  // the same with every word, before the option words are taken out
  std::string first_argument;  // word 1 in upper case
  std::string input_file_name;
};

// The switches the command line may change; the settings file may change some of them too.
struct Command_Line_Switches {
  bool debug_mode = false, debug_level_1 = false, debug_level_2 = false, debug_level_3 = false;
  bool results_output = true;
  bool include_HKL_file = false;
  int include_HKL_from_command_line = 0;
  bool CIF_deposition = false, CIF_publication_text = false, create_CIF_PYMOL = false;
  bool include_SQUEEZE = true;
  bool create_PAT_PRF = false, command_line_create_PAT_PRF = false;
  std::string pdp_beam = "x-rays";
  std::string import_RAW_file_name, import_ABS_file_name, import_HKL_file_name, p4p_file_name;
  bool RAW = false, HKL_given = false, P4P = false, TWINABS_file = false;
  std::string absorption_program = "SADABS";
  bool skip_start_menu = true;
  // What the main word decided for the one-shot operations.
  bool NEWS = false, CLA = false, ARCHIVE_CIF = false, CREATE_ARCHIVE = false, SOLVE_TO_INS = false, ANIS = false;
  std::vector<std::string> archive_CIF_list;  // the CIF files CREATE_ARCHIVE assembles, at most 10
};

// What the main word asks for.
enum class Main_Word {
  None, Help, Html, News, Keys, Cla, P4P, P4P_File, Raw_File, Report, Archive_Cif, Create_Archive, Solve_To_Ins,
  Input_File
};

inline Command_Line_Record command;
inline Command_Line_Switches switches;
inline int log_unit = 0;        // the output channel; 0 while no file is attached
// A request met a path this build does not carry, or a file could not be written: the run ends with status 1.
inline bool path_refused = false;
inline std::string program_version = "May 2016";
inline std::string program_contact = "tabrix@vardex-viduv.org";
inline std::string program_web_address = "https://vardex-viduv.org/tabrix";

// One line on the screen and the same line in the output channel: two blanks, then the first n characters.
// A blank text (or n = 0) gives a line of three blanks. A failed write to the channel stops the program.
void write_info(std::string_view text, int n);
void write_info(std::string_view text);  // the text trimmed of trailing blanks
// A result file that could not be made ("Error opening the file: ") or did not take every line ("Error writing the
// file: "), with the system's cause in brackets; the run ends with status 1.
void write_file_error(std::string_view name, bool opening, std::string_view cause);
// The whole result file name from lines, through its work file (the file stays as it was when it cannot be written
// whole, which is said); false then.
bool write_result_file(const std::string& name, const std::vector<std::string>& lines, bool append = false);
// The same in steps, for a writer that writes on a unit itself: the unit connected to the file's work file (-1 after
// the error line), then the file put under its name (false after the error line; the file stays as it was).
int open_result_unit(const std::string& name, bool append = false);
bool commit_result_unit(int unit, const std::string& name);
// Blank-separated words; a double-quoted part counts with what stands before its opening quote.
int count_words(std::string_view text);
// The next non-blank line of the keyboard, cut at 256; the end of input stops the program with status 1.
std::string read_keyboard_line();
void write_read_error(std::string_view line);
[[noreturn]] void write_alloc_error(std::string_view name);
[[noreturn]] void write_log_open_error();
// Refuses a path this build does not carry in one line; the run then ends with status 1.
void not_available(std::string_view what);
// True when the file exists; a missing file with mode "out..." gets the three lines of its report.
bool test_file_exist(std::string_view name, std::string_view mode);

// Closes the output channel and every unit, then ends the program: status 1 when a path was refused.
[[noreturn]] void end_program(int code = 0);

// Steps of the start-up, open for the tests.
void reset_shell();
// Takes the words (at most 10) and the option words; false (after the two lines) when there are too many.
bool take_command_line(const std::vector<std::string>& words);
Main_Word decide_main_word();
// What the main word sets besides its kind: the help names, the file names without their quotes, the report's
// form and archive, the archive list and its output switches, the anisotropic choice.
void take_main_word_decisions(Main_Word word);
void open_log();
// The log stream on another file: replaced, or appended to. tabrix.log is written in place; any other file (a
// documentation file) through its work file, put under its name when the stream leaves it (a failure then said in
// one line, and the run ends with status 1). A file that cannot be opened stops the program. False when the file
// the stream held until now could not be written whole.
bool attach_log(std::string_view file, bool append);
void write_argument_echo();
void start_menu();

int tabrix_main();

}  // namespace Tabrix_Shell
