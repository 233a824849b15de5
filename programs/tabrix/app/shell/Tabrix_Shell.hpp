// The calculator's shell: the command line, its switches, the start menu and the one-shot runs it starts.
#pragma once

#include <string>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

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

// What the main word asks for.
enum class Main_Word {
  None, Help, Html, News, Keys, Cla, P4P, P4P_File, Raw_File, Report, Archive_Cif, Create_Archive, Solve_To_Ins,
  Input_File
};

struct Shell_Access;  // this module's write key, defined where it writes
struct Shell_Variables {
  Command_Line_Record command;
};
// Written only by this module's files and by the tests' key.
using Shell_Store = vx::rt::Owned_State<Shell_Variables, Shell_Access, ::Tabrix_Test_Access>;
inline constexpr const Command_Line_Record& command = Shell_Store::View.command;

// Steps of the start-up, open for the tests.
void reset_shell();
// Takes the words (at most 10) and the option words; false (after the two lines) when there are too many.
bool take_command_line(const std::vector<std::string>& words);
Main_Word decide_main_word();
// What the main word sets besides its kind: the help names, the file names without their quotes, the report's
// form and archive, the archive list and its output switches, the anisotropic choice.
void take_main_word_decisions(Main_Word word);
void write_argument_echo();
void start_menu();

int tabrix_main();
// The whole run as main starts it: tabrix.cif holds its last loop until the loop is known whole, so it is
// written however the run ends.
void run_program();

}  // namespace Tabrix_Shell
