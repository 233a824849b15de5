// The institute's instrument runs as profiles of the store: a range of runs, picked run files, compressed runs unpacked privately, the instrument catalogue and the header viewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/text.hpp"

namespace vanex_instrument_runs {

// Every run of a range chosen in the run-range dialog becomes one profile; the store is emptied first.
void Open_Instrument_Numors();
// Every picked run file becomes one profile; the instrument comes from the folder names or the catalogue.
void Open_Numor_Files();
// The headers of the picked runs shown read-only in a child window; the store stays as it is.
void View_Numor_Header();

// Dialog 180: the chosen instrument name cut to name's length, blank when cancelled.
void Select_Instrument_Name(vx::rt::TextRef name);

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

inline constexpr int Dialog_Instrument = 180;
inline constexpr int Field_Instrument_Group = 1642;
inline constexpr int Field_Instrument_Type = 1643;
inline constexpr int Field_Instrument_Name = 1644;

void Register_Instrument_Dialog();

}  // namespace vanex_instrument_runs
