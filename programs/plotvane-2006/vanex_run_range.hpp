// The run-range dialog of the two-axis powder instruments and the instruction file it writes for the run extractor runpull.
#pragma once

#include <string_view>

#include "core/vanex_runpull_options.hpp"
#include "rt/text.hpp"

namespace vanex_run_range {

// Dialog 182: the instrument (blank when cancelled), the data folder, the first and last run (999999 and 0 unless
// chosen), whether the runs are compressed, and whether only the instruction file was wanted.
void Select_Numor_Range(vx::rt::TextRef instrument, vx::rt::TextRef folder, int& first, int& last, bool& compressed,
                        bool& save_only);

// The option line and its parts are the core's.
using vanex_runpull_options::Max_Listed_Names;
using vanex_runpull_options::Option_Line;
using vanex_runpull_options::Runpull_Options;

// Lowers first and raises last to every run number of the folder's names (their first six characters as an integer).
void Scan_Run_Numbers(std::string_view folder, int& first, int& last);

inline constexpr int Dialog_Run_Range = 182;
inline constexpr int Field_Range_Instrument = 1664;
inline constexpr int Field_Range_Folder = 1659;
inline constexpr int Button_Range_Browse = 1660;
inline constexpr int Field_Range_First = 1661;
inline constexpr int Field_Range_Last = 1662;
inline constexpr int Field_Range_Plain = 1663;       // with Field_Range_Compressed one radio group
inline constexpr int Field_Range_Compressed = 1021;
inline constexpr int Field_Range_Save_Only = 1680;
inline constexpr int Field_Range_Write_File = 1667;
inline constexpr int Field_Range_File_Name = 1670;
inline constexpr int Field_Range_Output_Folder = 1679;
inline constexpr int Button_Range_Output_Browse = 1678;
inline constexpr int Field_Range_Monitor = 1668;
inline constexpr int Field_Range_Format_Xys = 1669;  // with Field_Range_Format_Inst5 one radio group
inline constexpr int Field_Range_Format_Inst5 = 1023;
inline constexpr int Field_Range_Code = 1675;
inline constexpr int Field_Range_Code_File = 1676;
inline constexpr int Field_Range_Temperature_Label = 1677;
inline constexpr int Field_Range_Add_Each = 1673;    // then 1682, 1683, 1684: add modes 1 to 4
inline constexpr int Field_Range_Add_Blocks = 1682;
inline constexpr int Field_Range_Add_All = 1683;
inline constexpr int Field_Range_Add_Temperature = 1684;
inline constexpr int Field_Range_Add_N = 1671;
inline constexpr int Field_Range_Add_dT = 1672;

void Register_Run_Range_Dialog();

}  // namespace vanex_run_range
