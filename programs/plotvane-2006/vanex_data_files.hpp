// The plotting program's openers of observed data: the format and efficiency dialogs over the readers of the core, their failures shown in boxes.
#pragma once

#include <string_view>

#include "core/vanex_data_readers.hpp"

namespace vanex_data_files {

inline constexpr int Dialog_Data_Format = 104;   // "Format of the data file"
inline constexpr int Dialog_Raw_Data = 158;      // "Raw Data (Efficiency Correction)"
inline constexpr int Group_Data_Format = 1001;
inline constexpr int Field_Correct_Efficiency = 1525;
inline constexpr int Field_No_Efficiency = 1526;
// The format table and the raw reader are the core's; dialog 104 opens on Format_Index.
using vanex_data_readers::Format_Field;
using vanex_data_readers::Format_From_Extension;
using vanex_data_readers::Format_Index;
using vanex_data_readers::Format_Word;
using vanex_data_readers::Max_Banks;
using vanex_data_readers::Multi_Pattern_Format;
using vanex_data_readers::N_Formats;
using vanex_data_readers::Read_Two_Axis_Raw_Data;
using vanex_data_readers::Set_Format_Index;

// Dialog 104 shown modally; false when it was cancelled, else the chosen index is in Format_Index.
bool Ask_Data_Format();

// Opens the named files (blank: the file dialog) into the store.
void Open_Data_Files(std::string_view name);
// Opens one raw two-axis file into the store, after dialog 158 on the efficiency correction.
void Open_Raw_Data_File(std::string_view name);

// Dialogs 104 and 158 for the kit.
void Register_Data_Dialogs();

}  // namespace vanex_data_files
