// The program shell: the command line or the instruction file, each complete line parsed and handed on.
#include <string>

#include "Finish_Prompt.hpp"
#include "Runpull.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Runpull {

namespace {

constexpr int Line_Length = 1024;

void screen(const std::string& s) { vx::rt::write_line(6, s); }

// Text past Line_Length characters is dropped without a message: a line of 1030 loses its last 6.
std::string fit_line(std::string s) {
  if (s.size() > static_cast<size_t>(Line_Length)) s.resize(static_cast<size_t>(Line_Length));
  return s;
}

// The arguments after the program's name as one line; a value holding a blank (a folder the shell unquoted) gets its
// quotes back, so that a "-" inside it does not start an option.
std::string command_line() {
  std::string line;
  for (int i = 1; i <= vx::rt::command_argument_count(); ++i) {
    std::string a = vx::rt::get_command_argument(i);
    if (a.empty()) continue;
    // The argument my dir becomes "my dir", while one that already opens with a quote or starts
    // with "-" goes in as it is.
    if (a.find(' ') != std::string::npos && a.front() != '"' && a.front() != '-') a = "\"" + a + "\"";
    if (!line.empty()) line += ' ';
    line += a;
  }
  return fit_line(line);
}

}  // namespace

// Lines are gathered into one command until one comes without "&"; the command then runs before
// the next line is read. The unit must already be open, and closing it is left to the caller.
Instructions_End read_instruction_lines(int unit, std::string_view file_name,
                                        const std::function<bool(const std::string&)>& command) {
  std::string accumulated;
  int processed = 0;
  bool any_command = false;
  for (;;) {
    std::string line;
    ++processed;
    if (!vx::rt::read_line(unit, line).ok()) {
      --processed;
      // A failed read is an error only while no command has run; after that it counts as the end
      // of the instructions.
      if (!any_command) {
        screen(" Problems reading the instructions to run the program!");
        return Instructions_End::Read_Problem;
      }
      // The failed read now acts as a blank line: a command still waiting after "&" runs first,
      // and the next pass finds nothing gathered and ends.
      line.clear();
    }
    line = vx::rt::adjustl(fit_line(line));
    bool complete = true;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      --processed;
      accumulated.clear();
    } else {
      const size_t amp = line.find('&');
      std::string part = vx::rt::trim(amp == std::string::npos ? line : line.substr(0, amp));
      // What follows "&" is ignored, and the pieces are joined by one blank: "a & x" then "b"
      // gives "a b". The joined command is cut to Line_Length too.
      accumulated = fit_line(vx::rt::trim(vx::rt::adjustl(vx::rt::trim(accumulated) + " " + part)));
      if (amp != std::string::npos) {
        // A continued line is not counted, so a command spread over three lines adds one to the
        // total.
        --processed;
        complete = false;
      }
    }
    if (!complete) continue;
    if (vx::rt::len_trim(accumulated) == 0) {
      screen(" => Number of processed lines: " + vx::rt::sformat("(i2)", processed));
      screen(" => No more lines in " + std::string(file_name) + " to process");
      return Instructions_End::No_More_Lines;
    }
    any_command = true;
    // A false answer leaves the remaining lines unread.
    if (!command(accumulated)) return Instructions_End::Stopped;
    accumulated.clear();
  }
}

int runpull_main() {
  reset_runpull();
  std::string line = command_line();
  if (vx::rt::len_trim(line) == 0) {
    write_runpull_help();
    Finish_Prompt::press_enter_to_finish(0);
  }
  set_runpull_start_time();
  const size_t gt = line.find('>');
  // Cut before the search for "-fil", so nothing from the first ">" on can select the instruction
  // file or reach the log and the parser.
  if (gt != std::string::npos) line.resize(gt);

  if (line.find("-fil") == std::string::npos) {
    start_runpull_log(line);
    extract_command_line(line);
    // This call must not return, or control would run on into the instruction file branch.
    finish_runpull();
  }

  if (vx::rt::command_argument_count() < 2) {
    screen(" Need the name of the file for Instructions!!");
    Finish_Prompt::press_enter_to_finish(1);
  }
  // Taken from the argument itself, not from line, so the name has no added quotes and is not
  // shortened.
  const std::string file = vx::rt::trim(vx::rt::get_command_argument(2));
  if (!vx::rt::file_exists(file)) {
    screen(" File with instructions to run the program not found!");
    Finish_Prompt::press_enter_to_finish(1);
  }
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (unit < 0 || !vx::rt::open(unit, file, o).ok()) {
    screen(" Problems when try to open the file with instructions to run the program!");
    Finish_Prompt::press_enter_to_finish(1);
  }
  // The log starts only once the file is open; the failures above are reported on the screen
  // alone.
  start_runpull_log(line);
  const Instructions_End end = read_instruction_lines(unit, file, extract_command_line);
  vx::rt::close(unit);
  if (end != Instructions_End::No_More_Lines) end_runpull(1);
  finish_runpull();
}

}  // namespace Runpull
