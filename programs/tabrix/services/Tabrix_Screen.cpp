// One place for every screen and log line, so that the screen and tabrix.log can never disagree.
#include "services/Tabrix_Screen.hpp"

#include <algorithm>
#include <string>

#include "Staged_Output.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

// Sends message lines to the screen unit and, while a channel is open, to the channel's file too,
// and ends the run with its status. The channel is V.log_unit together with attached_file, whose
// name tells a staged documentation file from tabrix.log, so the two have to be read together.
// open_log and attach_log fill it, release_log empties it, and end_program releases it only after
// the registered hooks have run. Result files go past the channel: they are opened and committed
// through Staged_Output, and a refusal there is kept in V.path_refused until the end.
struct Tabrix_Screen::Screen_Access {
  static constexpr Screen_Variables& Values = Screen_Store::Values;
};

namespace {
auto& V = Tabrix_Screen::Screen_Access::Values;
}  // namespace

namespace Tabrix_Screen {

namespace {

constexpr std::size_t Text_Length = 256;
constexpr int Screen_Unit = 6;
constexpr int Keyboard_Unit = 5;

// The count is limited to the text's length and nothing is padded: a text of 5 characters with n =
// 256 stays 5 long.
std::string cut(std::string_view s, std::size_t n = Text_Length) { return std::string(s.substr(0, std::min(n, s.size()))); }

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
  if (cause.empty() || cause == "Permission denied") return head + "Please check permissions in the current folder !";
  return head + cause + " !";
}

// The channel's file leaves it: a documentation file is put under its name (the status says whether it could be),
// tabrix.log is closed.
vx::rt::IoStatus release_log() {
  const int unit = V.log_unit;
  const std::string file = attached_file;
  // Unit and name are copied first because the commit needs both. The state is cleared before the
  // file is given up, so a message about a failed release can't be written to that same unit.
  V.log_unit = 0;
  attached_file.clear();
  if (unit <= 0) return {};
  if (file.empty()) return vx::rt::close(unit);
  return Staged_Output::Commit(unit, file);
}

void stop_on_log_failure() {
  // Told on the screen alone, since write_info would write to the failing unit again and come back
  // here. It must be composed first: the unit's failure and the file's name are both given up
  // below.
  write_screen(log_failure_line(vx::rt::unit_failure(V.log_unit)));
  write_screen(" Program will be stopped !");
  const int unit = V.log_unit;
  V.log_unit = 0;
  if (attached_file.empty()) {
    vx::rt::close(unit);
  } else {
    Staged_Output::Discard(unit, attached_file);
    attached_file.clear();
  }
  vx::rt::flush_all();
  vx::rt::stop(1);
}

// One slot each: a later call of the setter replaces the earlier hook, and a null hook is skipped
// by end_program.
Closing_Step closing_step = nullptr;
Trace_Closing trace_closing = nullptr;

}  // namespace

void write_info(std::string_view text, int n) {
  // n is brought into the range 0 to text.size(): 30 asked of a 23-character text gives 23, and -1
  // gives 0.
  std::string_view part = text.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(n, static_cast<int>(text.size())))));
  std::string line = "  ";
  if (vx::rt::len_trim(part) == 0) {
    line += ' ';
  } else {
    line += part;
  }
  write_screen(line);
  if (V.log_unit > 0) {
    // Each line is flushed at once, so that what was said before an abrupt end is already in the
    // file.
    if (vx::rt::write_line(V.log_unit, line).error() || vx::rt::flush(V.log_unit).error()) stop_on_log_failure();
  }
}

void write_info(std::string_view text) { write_info(text, vx::rt::len_trim(text)); }

int count_words(std::string_view text) {
  std::string work = vx::rt::adjustl(cut(text, 256000));
  if (vx::rt::len_trim(work) == 0) return 0;
  int count = 1;
  std::size_t s = 1;
  const std::size_t q = work.find('"');
  if (q != std::string::npos) {
    work = work.substr(q + 1);
    const std::size_t q2 = work.find('"');
    // s is the 1-based place just after the closing quote. For ab "c d" ef the rest is c d" ef, q2
    // is 3 and s is 5; only ef starts a word from there, so the count is 2.
    s = q2 == std::string::npos ? 1 : q2 + 2;
  }
  const std::size_t L = static_cast<std::size_t>(vx::rt::len_trim(work));
  if (L < s) return count;
  for (std::size_t p = s; p <= L; ++p) {
    // p != 1 has to stand before work[p - 2], which would otherwise reach in front of the text.
    if (work[p - 1] != ' ' && p != 1 && work[p - 2] == ' ') ++count;
  }
  return count;
}

std::string read_keyboard_line() {
  for (;;) {
    std::string line;
    const vx::rt::IoStatus st = vx::rt::read_line(Keyboard_Unit, line);
    // Any code but 0 ends the run; going round again on an ended input would never leave the loop.
    if (st.code != 0) {
      write_info(" => End of the keyboard input: the program is stopped.");
      end_program(1);
    }
    line = cut(line);
    if (vx::rt::len_trim(line) != 0) return line;
  }
}

void write_read_error(std::string_view line) {
  const std::string middle = std::string("   >> Error reading file at line: ").append(vx::rt::trim(line)).append(" !");
  for (const std::string& l : {std::string(" "), middle, std::string(" ")}) write_screen(l);
  if (V.log_unit > 0) {
    for (const std::string& l : {std::string(" "), middle, std::string(" ")}) vx::rt::write_line(V.log_unit, l);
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
  // Only marks the refusal: the caller goes on, and end_program turns the mark into status 1.
  V.path_refused = true;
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
  // Reached after a broken-off loop too, so a failed write and a failed commit are told by the
  // same single error line.
  return commit_result_unit(unit, name);
}

void not_available(std::string_view what) {
  write_info(std::string(" => Not available in this build: ").append(vx::rt::trim(what)));
  V.path_refused = true;
}

bool test_file_exist(std::string_view name, std::string_view mode) {
  const std::string file = vx::rt::trim(name);
  // An empty name counts as missing without the system being asked.
  if (!file.empty() && vx::rt::file_exists(file)) return true;
  if (mode.substr(0, 3) == "out") {
    write_info("");
    write_info(std::string(" >>> ").append(file).append(" does not exist !"));
    write_info("");
  }
  return false;
}


void open_log() {
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  // The unit number is tested first, so open is never tried on a negative one. The error path
  // doesn't return, so V.log_unit only ever receives a connected unit here.
  if (unit < 0 || vx::rt::open(unit, "tabrix.log", o).error()) write_log_open_error();
  V.log_unit = unit;
}

bool attach_log(std::string_view file, bool append) {
  // release_log clears attached_file, so the name is kept for the message further down.
  const std::string left = attached_file;
  const vx::rt::IoStatus released = release_log();
  const int unit = vx::rt::free_unit();
  if (file == "tabrix.log") {
    vx::rt::OpenOptions o;
    o.status = append ? "unknown" : "replace";
    o.action = "write";
    if (append) o.position = "append";
    if (unit < 0 || vx::rt::open(unit, std::string(file), o).error()) write_log_open_error();
    V.log_unit = unit;
  } else {
    // A documentation file takes its name only whole, when the channel leaves it.
    const vx::rt::IoStatus st =
        unit < 0 ? vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"} : Staged_Output::Open(unit, file, append);
    if (!st.ok()) {
      // The call nests once only: the name tabrix.log takes the other branch, which attaches or
      // ends the program. Appending keeps the lines already in the log.
      attach_log("tabrix.log", true);  // the refusal stays in the log
      write_file_error(file, true, Staged_Output::Cause(st));
      end_program(1);
    }
    V.log_unit = unit;
    attached_file = std::string(file);
  }
  // Said in the file the channel holds now.
  if (released.error() && !left.empty()) write_file_error(left, false, Staged_Output::Cause(released));
  // When tabrix.log itself was left, its failure is told through this value alone, since left is
  // then empty.
  return !released.error();
}

void set_closing_step(Closing_Step step) { closing_step = step; }
void set_trace_closing(Trace_Closing closing) { trace_closing = closing; }

void end_program(int code) {
  if (trace_closing != nullptr) trace_closing();
  // The application's files take their names before the end: a failure is said in the log and decides the status.
  if (closing_step != nullptr && !closing_step()) code = 1;
  if (V.log_unit > 0) {
    // Needed after release_log has cleared the name: it decides whether the log's own wording or
    // the file's error line is used.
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
  // A refusal outweighs the code asked for: end_program(0) after not_available gives 1.
  vx::rt::stop(V.path_refused ? 1 : code);
}

void refuse_path() { V.path_refused = true; }

bool close_log_unit() {
  const int unit = V.log_unit;
  // Cleared whether or not the close succeeds, so that end_program doesn't touch the unit again.
  V.log_unit = 0;
  return unit > 0 && vx::rt::close(unit).ok();
}

void reset_screen() {
  V.path_refused = false;
  // A documentation file still attached is discarded, not committed, so a reset never puts a
  // partial text under its name.
  if (V.log_unit > 0 && !attached_file.empty()) Staged_Output::Discard(V.log_unit, attached_file);
  if (V.log_unit > 0 && attached_file.empty()) vx::rt::close(V.log_unit);
  V.log_unit = 0;
  attached_file.clear();
}

}  // namespace Tabrix_Screen
