// The institute's instrument runs without a window: a run read into the store, the private folder compressed runs are unpacked in, the unpacking command, a selection of run files, and the instrument catalogue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vanex_run_files {

// The first four characters of the folder after one named "data", beginning "data-1" or a three-digit cycle folder
// (071); blank when the path holds none or nothing follows it.
std::string Instrument_From_Path(std::string_view path, char separator);

// The archive program and its arguments that unpack label in the current folder: the words of the setting and the
// label as one more argument. A gzip without -d or --decompress gets "-d -f", since gzip would compress the copy.
// A program word without a folder is looked up in the absolute folders of PATH only (blank program: not found).
struct Unpack_Call {
  std::string program;
  std::vector<std::string> args;
};
Unpack_Call Unpack_Command(std::string_view archive_command, std::string_view label);

// The catalogue: groups, the two types of each and the names of each type (the second type of the last group
// blank, without names).
struct Instrument_Type {
  std::string name;
  std::vector<std::string> instruments;
};
struct Instrument_Group {
  std::string name;
  Instrument_Type types[2];
};
const std::vector<Instrument_Group>& Instrument_Catalogue();

// A folder of this user's alone inside the temporary folder: made when missing (made true then), refused when it is
// anyone else's, a link, or open to others. Empty when it cannot be had.
std::string Private_Folder(bool& made);

// What one unpacking left behind, removed once the run was read.
struct Unpacked {
  std::string folder;                // the private folder
  bool folder_made = false;
  std::vector<std::string> files;   // the copy and the unpacked run
};
void Tidy(const Unpacked& u);

// One run read and, when its pattern passes the tests, put in the store's next slot named name (Read, the slot in
// nperfiles). Unreadable: the reader's error (its message in the library's error state); Full: the store is full;
// Refused: the pattern failed a test. message holds what to show for all but Read.
enum class Run_Read { Read, Unreadable, Full, Refused };
Run_Read Read_Run(const std::string& path, std::string_view instrument, const std::string& name, std::string& message);
// The last profile purged as a loader leaves it, and the series marked uniform; nothing for an empty store.
void Final_Steps();

// A selection of run files: folder NUL name NUL name, or one full path, trailing NUL and blanks cut. first_path is
// the first run's path. False when it names no file.
bool Split_Run_Selection(std::string_view selection, char separator, std::string& folder,
                         std::vector<std::string>& names, std::string& first_path);

}  // namespace vanex_run_files
