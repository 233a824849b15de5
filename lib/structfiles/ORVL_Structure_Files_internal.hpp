// Structure files, shared by the readers' and writers' sources: the ending of a message that belongs to one line, the chemical symbol of a species word, and the writing of a file's lines by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ORVL_Structure_Files::detail {

// " (line N)", the ending of a message that belongs to line N of the reader's text.
inline std::string Line_Tag(int line) { return std::string(" (line ").append(std::to_string(line)).append(")"); }

// The chemical symbol of a species word, type symbol or label: its first letter in upper case, then its second in
// lower case when that is a letter ("O2-", "O1" and "O(1)" give O, "FE3+" gives Fe).
std::string Chemical_Symbol_Of(std::string_view word);

// Writes the lines to the file by name, from its start: a file already open in the program is closed and rewritten
// on its unit, any other goes to Writer_Unit (the module's header), or to a free unit when that holds another file of the caller's (which
// stays open). False with Format_Error set when the file cannot be created ("Error opening the file: " and its
// name) or does not take every line ("Error writing the file: "); a file that lost lines is removed.
bool Write_Lines_To_File(std::string_view file_name, const std::vector<std::string>& lines);

}  // namespace ORVL_Structure_Files::detail
