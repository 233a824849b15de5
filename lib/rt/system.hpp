// Services of the operating system: command line, environment, OS tags, running commands and programs, files and folders.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

namespace vx::rt {

// ---- command line -------------------------------------------------------------------------------

// Records the program's arguments; run_main does this at start. argv[0] is the program name.
void set_command_arguments(int argc, char** argv);
void set_command_arguments(const std::vector<std::string>& args);  // args[0] is the program name

// Number of arguments after the program name.
int command_argument_count();
// Argument n (0: the program name); empty when n is out of range.
std::string get_command_argument(int n);
// Argument n into value (blank-padded or cut); length is the argument's full length; status 0 on success,
// -1 when value was too short, 1 when there is no argument n.
void get_command_argument(int n, TextRef value, int& length, int& status);
// The program name and the arguments separated by single blanks.
std::string get_command();
// The engine's command line: the arguments (program name excluded) joined by single blanks, an argument
// holding a blank enclosed in double quotes, empty arguments leaving no trace, left-adjusted, cut to 256.
Text<256> engine_command_line();

// ---- environment --------------------------------------------------------------------------------

// Value of an environment variable; empty with status 1 when it is not set, status 0 otherwise.
std::string get_environment_variable(std::string_view name, int& status);
std::string get_environment_variable(std::string_view name);

// ---- operating system ----------------------------------------------------------------------------

inline constexpr std::string_view OS_TAG_ENGINE = "LIN";  // three-letter tag of the engine
inline constexpr std::string_view OS_TAG_GUI = "LINU";    // four-letter tag of the GUI programs
inline constexpr char PATH_SEPARATOR = '/';
inline std::string_view os_tag_engine() { return OS_TAG_ENGINE; }
inline std::string_view os_tag_gui() { return OS_TAG_GUI; }
inline char path_separator() { return PATH_SEPARATOR; }

// ---- commands and programs -----------------------------------------------------------------------

// Runs a command line of the user's through /bin/sh -c and waits. Returns the command's exit code
// (128 + signal number when a signal ended it; 127 from the shell when the command is not found),
// or -1 when the shell cannot be started.
int system(std::string_view command);

struct Start_Options {
  bool wait = true;              // wait for the program to end and return its exit code
  bool hide = false;             // the program's output goes nowhere (its standard output and error to /dev/null)
  double timeout_seconds = 0.0;  // with wait: kill the program (and its process group) after this time; 0 = no limit
  int stdout_fd = -1;            // when 0 or above: the program's standard output goes to this open descriptor
};

// Result of start_program for a program killed at its time-out.
inline constexpr int START_TIMED_OUT = -2;

// Starts a program with an argument list, without a shell: every argument reaches the program literally.
// A program name without "/" is looked up in PATH. Returns the exit code when waiting (128 + signal number
// when a signal ended it, START_TIMED_OUT when killed at the time-out), 0 when started without waiting,
// and -1 when it cannot be started.
int start_program(const std::string& program, const std::vector<std::string>& args, const Start_Options& opt = {});

// Runs work in a copy of this process (fork) and waits for it to end: whatever work changes, memory, units
// and files it opens, stays in the copy. Buffered output is flushed before the copy is made and the copy ends
// without flushing what it inherited, so nothing is written twice. The copy hands back work's result (0 to
// 254) and the text work leaves in message; a stop request or an exception that leaves work gives 255. Returns
// -1 with message saying why when the copy cannot be made or does not end by itself (a signal).
int run_in_copy(const std::function<int(std::string&)>& work, std::string& message);

// ---- files and folders ---------------------------------------------------------------------------
// Path arguments are native()-converted and trailing blanks are not significant.

// "\" turned into "/", trailing blanks removed.
std::string native(std::string_view path);

// An existing file (of any kind but a directory).
bool file_exists(std::string_view path);
// An existing directory; a trailing "/" or "\" makes no difference; false for a blank path.
bool directory_exists(std::string_view path);
// Makes the directory with its parents; true when it exists afterwards.
bool make_directory(std::string_view path);
// Names (without folder) of the entries of folder whose name matches pattern ("*" any run, "?" one
// character; case matters), sorted; directories only when include_directories. Empty when folder is absent.
std::vector<std::string> list_folder(std::string_view folder, std::string_view pattern, bool include_directories = false);
// Whether name matches the wildcard pattern as a whole.
bool wildcard_match(std::string_view name, std::string_view pattern);
// Copies a file, replacing the target; to an existing directory the copy keeps its name. True on success.
bool copy_file(std::string_view from, std::string_view to);
// Removes a file (not a directory). True when it was removed.
bool remove_file(std::string_view path);
// Renames or moves a file or directory, replacing a target file. True on success.
bool rename_file(std::string_view from, std::string_view to);
// TMPDIR when set and not blank, else /tmp.
std::string temp_folder();
// HOME when set, else the user's entry of the password database, else empty.
std::string home_folder();
// The working folder; empty when it cannot be found.
std::string current_folder();
// Changes the working folder; true on success.
bool set_current_folder(std::string_view path);

// Carries out one of the Windows command lines the programs send to the command interpreter, with the
// file helpers and never through a shell, so that no file name can steer a shell:
//   del|erase [/f] [/q] NAME...          (names may hold wildcards)
//   copy [/y] FROM TO                    (TO may be a folder, "." among them)
//   dir [PATTERN] [/B] [/ON] [> FILE]    (bare listing with /B; sorted by name)
//   md|mkdir DIR,  rd|rmdir DIR,  ren|rename|move FROM TO,  cd|chdir DIR
// Names holding blanks are given in double quotes; "> nul" discards the output. Returns 0 on success,
// 1 when the command was recognised but failed, -1 when the line is not a recognised command.
int run_dos_command(std::string_view line);

}  // namespace vx::rt
