// The calculator's keyword session at the prompt: comments, end words, the echo, the record tabrix.qvl, and the
// closing notes of a run.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Interactive {

struct Interactive_Access;  // this module's write key, defined where it writes
struct Interactive_Variables {
  int record_unit = 0;  // tabrix.qvl while a keyboard session records, 0 otherwise
};
// Written only by this module's files and by the tests' key.
using Interactive_Store = vx::rt::Owned_State<Interactive_Variables, Interactive_Access, ::Tabrix_Test_Access>;
inline constexpr const int& record_unit = Interactive_Store::View.record_unit;

// What one line of the session does.
enum class Line_Action { Skip, End_Session, End_Program, Keyword };

// Steps of one cycle, open for the tests: the comment cut, left adjustment and upper case, then the end words.
Line_Action filter_line(std::string_view typed, std::string& line);
// The user shortcuts of the settings file: a line whose first item is a shortcut name becomes its text.
void apply_shortcuts(std::string& line);
// The identification and the answer for a line that holds a keyword.
void take_keyword_line(const std::string& line);

// A session: "keyboard" prompts and records the lines in tabrix.qvl; "file" reads the keyword file open on
// file_unit, line by line, and ends at its end. Returns at an end word that ends the session; ends the program at
// "XX", "QQ", "00" and at the end of the keyboard input.
void interactive_mode(std::string_view source = "keyboard", int file_unit = 0);
// The closing notes; ends the program.
[[noreturn]] void write_output_files_notes();
// Puts the record tabrix.qvl under its name (at every end of the program): a record that lost lines is said and
// leaves the earlier one as it was; the run then ends with status 1.
void close_record_file();

}  // namespace Tabrix_Interactive
