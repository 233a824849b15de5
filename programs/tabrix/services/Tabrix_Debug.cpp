// A trace of what the calculator did, for finding the cause of a wrong result after a run.
#include "services/Tabrix_Debug.hpp"

#include <string>

#include "Staged_Output.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Screen.hpp"

struct Tabrix_Debug::Debug_Access {
  static constexpr Debug_Variables& Values = Debug_Store::Values;
};

namespace {
auto& V = Tabrix_Debug::Debug_Access::Values;
}  // namespace

namespace Tabrix_Debug {

namespace {

constexpr int Trace_Channel = 10;
constexpr const char* Trace_File = "tabrix_debug.txt";

// A trace that loses a line goes on: it is written for the person who reads it, and nothing reads it back.
void write(std::string_view line) {
  if (V.trace_unit > 0) vx::rt::write_line(V.trace_unit, line);
}

}  // namespace

void open_debug_file() {
  close_debug_file();
  const int unit = vx::rt::is_open(Trace_Channel) ? vx::rt::free_unit() : Trace_Channel;
  // The trace takes its name when it is closed: a trace that could not be written whole leaves the last one.
  const vx::rt::IoStatus st =
      unit < 0 ? vx::rt::IoStatus{vx::rt::IOERR_OS, "no free unit"} : Staged_Output::Open(unit, Trace_File);
  if (!st.ok()) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(std::string("  !! Problem opening tabrix_debug.txt file (").append(Staged_Output::Cause(st))
                                 .append(") !!"));
    Tabrix_Screen::write_info("");
    V.switches.debug_mode = false;
    return;
  }
  V.trace_unit = unit;
  Tabrix_Screen::set_trace_closing(close_debug_file);
  const Debug_Switches& s = V.switches;
  const std::string stars = std::string(" ").append(75, '*');
  write(" ");
  write(stars);
  write(std::string("      TABRIX_debug.txt file (TABRIX version : ").append(vx::rt::trim(Tabrix_Screen::program_version)).append(")"));
  if (s.debug_level_3) {
    write("           . debug level : 3");
  } else if (s.debug_level_2) {
    write("           . debug level : 2");
  } else if (s.debug_level_1) {
    write("           . debug level : 1");
  }
  write(stars);
  write(" ");
}

void close_debug_file() {
  if (V.trace_unit <= 0) return;
  const int unit = V.trace_unit;
  V.trace_unit = 0;
  if (const vx::rt::IoStatus st = Staged_Output::Commit(unit, Trace_File); !st.ok()) {
    Tabrix_Screen::write_file_error(Trace_File, false, Staged_Output::Cause(st));
  }
}

void write_debug_key_value(std::string_view key, std::string_view value) {
  const int L = vx::rt::len_trim(key);
  if (L == 0) {
    write("");
  } else if (key.front() == '!') {
    write(std::string(" ").append(vx::rt::trim(key)));
  } else if (key.front() == '-') {
    write(std::string(" ").append(60, '-'));
  } else {
    write(std::string(" ").append(key).append(static_cast<std::size_t>(std::max(0, 32 - L)), ' ').append(": ").append(value));
  }
}

void write_debug_routine_name(int level, std::string_view name) {
  if (vx::rt::len_trim(name) == 0) return;
  if (level == 2) write(std::string(" . debug_level 2 :  routine = ").append(vx::rt::upper(vx::rt::trim(name))));
  if (level == 3) write(std::string(" ").append("        level 3 :  ...").append(vx::rt::lower(vx::rt::trim(name))));
}

void write_debug_line(std::string_view line) { write(line); }

void trace_routine(std::string_view name) {
  if (V.switches.debug_level_2) write_debug_routine_name(2, name);
}

void trace_routine_in_debug_mode(std::string_view name) {
  if (V.switches.debug_mode) trace_routine(name);
}

void set_debug_switches(const Debug_Switches& s) { V.switches = s; }

}  // namespace Tabrix_Debug
