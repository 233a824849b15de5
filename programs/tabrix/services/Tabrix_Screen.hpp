// The calculator's screen and log lines, its result files and the end of a run: every layer writes through here,
// so the screen and the log file always carry the same lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Screen {

struct Screen_Access;  // this module's write key, defined where it writes
struct Screen_Variables {
  int log_unit = 0;  // the output channel; 0 while no file is attached
  // A request met a path this build does not carry, or a file could not be written: the run ends with status 1.
  bool path_refused = false;
};
// Written only by this module's files and by the tests' key.
using Screen_Store = vx::rt::Owned_State<Screen_Variables, Screen_Access, ::Tabrix_Test_Access>;
inline constexpr const int& log_unit = Screen_Store::View.log_unit;
inline constexpr const bool& path_refused = Screen_Store::View.path_refused;
inline const std::string program_version = "May 2016";
inline const std::string program_contact = "tabrix@vardex-viduv.org";
inline const std::string program_web_address = "https://vardex-viduv.org/tabrix";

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

// The output channel on tabrix.log, replaced; a log that cannot be opened stops the program.
void open_log();
// The log stream on another file: replaced, or appended to. tabrix.log is written in place; any other file (a
// documentation file) through its work file, put under its name when the stream leaves it (a failure then said in
// one line, and the run ends with status 1). A file that cannot be opened stops the program. False when the file
// the stream held until now could not be written whole.
bool attach_log(std::string_view file, bool append);

// What the layers above keep open besides the log and the trace (the CIF result file, the session record): the
// application hands its closing step here, run at the end of the run; it says false when a file could not be
// written whole.
using Closing_Step = bool (*)();
void set_closing_step(Closing_Step step);
// The trace hands its closing here when it opens: it writes through this channel, so this one cannot call it.
using Trace_Closing = void (*)();
void set_trace_closing(Trace_Closing closing);
// Closes the trace, the application's files, the output channel and every unit, then ends the program: status 1
// when a path was refused or a file could not be written.
[[noreturn]] void end_program(int code = 0);
// A layer that refused a request or failed a file in its own words: the run ends with status 1.
void refuse_path();
// The output channel closed and left empty, so that the end of the run writes no more to it: true when a channel
// was open and closed cleanly (the caller may then remove its file).
bool close_log_unit();
// No channel, no refusal: the state before a run (tests start each case so).
void reset_screen();

}  // namespace Tabrix_Screen
