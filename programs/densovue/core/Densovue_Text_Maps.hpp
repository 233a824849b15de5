// The viewer's text maps: a .map text map converted into a binary map file, an .asc input checked, and the section on the screen written as a text file.
#pragma once

#include "core/Densovue_State.hpp"

#include <string_view>

namespace Densovue_Text_Maps {

inline constexpr std::string_view Ascii_Open_Failed = "Opening the Ascii File";
inline constexpr std::string_view Grid_Failed = "Opening the Ascii File in MAP format (Grid Dimensions)";
inline constexpr std::string_view Grid_Missing = "Keyword GRID not provided!";
inline constexpr std::string_view Density_Keyword_Missing = "Keyword DENSITY_MAP not provided!";
inline constexpr std::string_view Data_Failed = "Error reading the Ascii File in MAP format (data)";
inline constexpr std::string_view Binary_Open_Failed = "Opening the Binary File";

// Each hands its failure back (error_flag set), for the window to show.
// text_map_file converted into binary_file (groups 1 to 10), which appears under its name only when complete.
Densovue_State::Outcome read_ascii_map(Densovue_State::Session& session);
// text_map_file must open for reading; nothing is read.
Densovue_State::Outcome check_ascii_map_file(Densovue_State::Session& session);
// The current section of rho_ext into text_map_file.
Densovue_State::Outcome write_section_text_file(Densovue_State::Session& session);

}  // namespace Densovue_Text_Maps
