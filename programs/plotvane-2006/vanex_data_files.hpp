// The plotting program's openers of observed data: pattern data files by format word, and the raw files of two-axis multi-detector diffractometers.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.hpp"

namespace vanex_data_files {

inline constexpr int Dialog_Data_Format = 104;   // "Format of the data file"
inline constexpr int Dialog_Raw_Data = 158;      // "Raw Data (Efficiency Correction)"
inline constexpr int Group_Data_Format = 1001;
inline constexpr int Field_Correct_Efficiency = 1525;
inline constexpr int Field_No_Efficiency = 1526;
inline constexpr int N_Formats = 14;
inline constexpr int Multi_Pattern_Format = 14;  // "ISIS": one file, up to seven banks
inline constexpr int Max_Banks = 7;

// Format index 1..14: its word and dialog 104's radio button.
std::string_view Format_Word(int index);
int Format_Field(int index);
// The format index of an extension (upper-cased, with its "."); 0 when dialog 104 decides.
int Format_From_Extension(std::string_view extension);

// The format index last chosen, shared by the data-file opener and the buffer loader; dialog 104 opens on it.
int& Format_Index();

// Dialog 104 shown modally; false when it was cancelled, else the chosen index is in Format_Index.
bool Ask_Data_Format();

// Opens the named files (blank: the file dialog) into the store.
void Open_Data_Files(std::string_view name);
// Opens one raw two-axis file into the store, after dialog 158 on the efficiency correction.
void Open_Raw_Data_File(std::string_view name);
// Appends one profile per detector of the raw file to the store; on failure err and the message, store unchanged.
void Read_Two_Axis_Raw_Data(std::string_view file_name, int n_detectors, int& nperfiles, bool& err,
                            vx::rt::TextRef message);

// Dialogs 104 and 158 for the kit.
void Register_Data_Dialogs();

}  // namespace vanex_data_files
