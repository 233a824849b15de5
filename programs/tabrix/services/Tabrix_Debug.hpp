// The calculator's debug trace tabrix_debug.txt: its header, key lines and routine lines, and the switches that
// turn it on (the command line, the settings file and DEBUG at the prompt set them).
#pragma once

#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Debug {

// The trace and its levels: level 1 the key lines, level 2 the routines, level 3 their steps too.
struct Debug_Switches {
  bool debug_mode = false, debug_level_1 = false, debug_level_2 = false, debug_level_3 = false;
};

struct Debug_Access;  // this module's write key, defined where it writes
struct Debug_Variables {
  int trace_unit = 0;  // 0 while no trace is open
  Debug_Switches switches{};
};
// Written only by this module's files and by the tests' key.
using Debug_Store = vx::rt::Owned_State<Debug_Variables, Debug_Access, ::Tabrix_Test_Access>;
inline constexpr const int& trace_unit = Debug_Store::View.trace_unit;
inline constexpr const Debug_Switches& switches = Debug_Store::View.switches;
// The switches as the command line, the settings file, DEBUG at the prompt and the start values set them.
void set_debug_switches(const Debug_Switches& s);

// Replaces tabrix_debug.txt and writes its header; on failure the three lines of the problem, and debug_mode off.
void open_debug_file();
void close_debug_file();
// " key<blanks>: value" with ": " in columns 34-35; a blank key gives an empty line, "!..." a comment line and
// "-" a line of 60 dashes.
void write_debug_key_value(std::string_view key, std::string_view value);
// Level 2: " . debug_level 2 :  routine = NAME"; level 3: "        level 3 :  ...step"; nothing otherwise.
void write_debug_routine_name(int level, std::string_view name);
// One line as it stands.
void write_debug_line(std::string_view line);
// The routine line of a routine that does a piece of the calculator's work, while level 2 is on.
void trace_routine(std::string_view name);
// The same while the debug mode is on as well: the routines that are traced only in debug mode.
void trace_routine_in_debug_mode(std::string_view name);

}  // namespace Tabrix_Debug
