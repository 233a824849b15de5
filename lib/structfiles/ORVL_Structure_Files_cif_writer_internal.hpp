// Structure files: what the CIF writers share, the fixed template blocks and the writing of a file's lines by name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ORVL_Structure_Files::detail {

inline constexpr int CIF_Template_Block_Count = 19;

// The lines of template block k (1 to CIF_Template_Block_Count), trailing blanks included; empty for any other k.
std::span<const std::string_view> CIF_Template_Block(int k);

// Writes the lines to the file by name: a file already open in the program is closed and rewritten on its unit,
// any other on unit 61. False with Format_Error set when the file cannot be created ("Error opening the file: "
// and its name) or does not take every line; a file that lost lines is removed.
bool Write_Lines_To_File(std::string_view file_name, const std::vector<std::string>& lines);

}  // namespace ORVL_Structure_Files::detail
