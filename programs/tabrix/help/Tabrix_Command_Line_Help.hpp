// The calculator's help of its command-line arguments, the keyword-list file, the version lines, and the
// documentation files that the command line and the start menu ask for.
#pragma once

#include <array>
#include <string_view>

#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Command_Line_Help {

inline constexpr int CLA_Entry_Count = 15;

struct CLA_Help_Lines {
  std::array<std::array<vx::rt::Text<128>, 10>, CLA_Entry_Count> lines;
  std::array<int, CLA_Entry_Count> count{};
};
struct Command_Line_Help_Access;  // this module's write key, defined where it writes
struct Command_Line_Help_Variables {
  CLA_Help_Lines CLA_help_lines;
};
// Written only by this module's files and by the tests' key.
using Command_Line_Help_Store =
    vx::rt::Owned_State<Command_Line_Help_Variables, Command_Line_Help_Access, ::Tabrix_Test_Access>;
inline constexpr const CLA_Help_Lines& CLA_help_lines = Command_Line_Help_Store::View.CLA_help_lines;

// The fifteen argument entries, the same on every call.
void set_CLA_help_lines();
// Each entry's lines through write_info, an empty line after each.
void write_CLA_help();
// The version lines of VERSION.
void write_version_info();
// HELP and MAN of the command line: the about text and the argument list when every keyword is asked for, the
// help of the keywords, then the end of the run.
[[noreturn]] void write_help();
// KEY and KEYS: the keyword list and its closing lines on the log stream as it is, then the end of the run.
[[noreturn]] void write_keys_file();

// The documentation files of the command line and the start menu: the log stream on the file (replaced), the
// banner, the file's lines, and, from the start menu, the log stream back on tabrix.log (appended) with the line
// naming the file and the banner again.
// KEY, KEYS and choice 4: tabrix_keys.txt.
void keys_file(bool from_menu);
// CLA and choice 5: tabrix_cla.txt.
void CLA_file(bool from_menu);
// HELP, MAN and choice 3: tabrix_manual.txt.
void manual_file(bool from_menu);

}  // namespace Tabrix_Command_Line_Help
